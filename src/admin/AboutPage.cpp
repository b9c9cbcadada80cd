/*
 * Builds a page of caption and value labels in a form under a large name label, filling the
 * version and library lines once at construction. applyLanguage sets the captions by position and
 * then calls refresh. refresh reads the installation folder and a description of the open database
 * from the session each time it runs. A database that cannot be described puts the error's message
 * in the database line and leaves the schema line empty.
 */
#include "admin/AboutPage.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "data/DatabaseInfo.h"
#include "data/Schema.h"
#include "data/Session.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/WidgetHelpers.h"

#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <sodium.h>
#include <sqlite3.h>
#include <zlib.h>

namespace {

using kovrel::lang;
using kovrel::named;

// Joins the run-time versions reported by Qt, SQLite, libsodium and zlib with the minizip version
// fixed at build time into one line.
QString libraryVersions() {
    return QStringLiteral("Qt %1, SQLite %2, libsodium %3, minizip %4 (zlib %5)")
        .arg(QString::fromLatin1(qVersion()), QString::fromLatin1(sqlite3_libversion()),
             QString::fromLatin1(sodium_version_string()), QStringLiteral(KOVREL_MINIZIP_VERSION),
             QString::fromLatin1(zlibVersion()));
}

} // namespace

AboutPage::AboutPage(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("TabSheet5"));
    m_name = named<QLabel>(this, "labAboutName");
    m_name->setStyleSheet(QStringLiteral("font-size: 18pt; font-weight: bold;"));
    m_name->setText(QStringLiteral("Kovrel"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    auto *form = new QFormLayout;
    layout->addLayout(form);
    layout->addStretch();
    m_version = addLine(form, "labAboutVersionCaption", "labAboutVersion");
    m_database = addLine(form, "labAboutDatabaseCaption", "labAboutDatabase");
    m_schema = addLine(form, "labAboutSchemaCaption", "labAboutSchema");
    m_folder = addLine(form, "labAboutFolderCaption", "labAboutFolder");
    m_libraries = addLine(form, "labAboutLibrariesCaption", "labAboutLibraries");
    m_licence = addLine(form, "labAboutLicenceCaption", "labAboutLicence");
    m_version->setText(QStringLiteral(KOVREL_VERSION));
    m_libraries->setText(libraryVersions());
}

// Each call appends its caption to m_captions, so the order of calls in the constructor fixes
// which caption text applyLanguage gives each row.
QLabel *AboutPage::addLine(QFormLayout *form, const char *captionName, const char *valueName) {
    auto *caption = named<QLabel>(this, captionName);
    auto *value = named<QLabel>(this, valueName);
    value->setWordWrap(true);
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    form->addRow(caption, value);
    m_captions << caption;
    return value;
}

void AboutPage::applyLanguage() {
    // One line per addLine call, in the same order: the loop indexes this array by position in
    // m_captions, so the two must keep the same count.
    const LanguageLine captionLines[] = {
        LanguageLine::Version,     LanguageLine::Database,  LanguageLine::DatabaseLayoutVersion,
        LanguageLine::InstalledIn, LanguageLine::Libraries, LanguageLine::Licence};
    for (int row = 0; row < m_captions.size(); ++row)
        m_captions[row]->setText(lang(captionLines[row]));
    m_licence->setText(lang(LanguageLine::LicenceText));
    // Runs after the captions because the database and schema lines are also built from language
    // texts.
    refresh();
}

void AboutPage::refresh() {
    // Without a session there is no database or folder to show, so the lines keep the text they
    // had.
    if (!Session::hasInstance())
        return;
    m_folder->setText(QDir::toNativeSeparators(Session::instance().folders().program));
    try {
        const DatabaseDescription description = describeDatabase(Session::instance().db());
        m_database->setText(databaseText(description));
        // The first placeholder is the schema version the database was written with, the second
        // the version this program writes.
        m_schema->setText(lang(LanguageLine::VersionWrittenByProgram)
                              .arg(description.schemaVersion)
                              .arg(schema::currentVersion));
    } catch (const MessageError &e) {
        m_database->setText(e.message());
        m_schema->clear();
    }
}

QString AboutPage::databaseText(const DatabaseDescription &description) {
    // A SQLite database is described by engine version and file; a server one by version,
    // database, server and user, with an empty server name shown as the local-connection text.
    if (!description.onServer)
        return lang(LanguageLine::SQLiteVersionAndFile)
            .arg(description.engineVersion, description.file);
    return lang(LanguageLine::PostgreSQLConnectionDescription)
        .arg(description.engineVersion, description.database,
             description.server.isEmpty() ? lang(LanguageLine::LocalConnection)
                                          : description.server,
             description.user);
}
