#include "admin/AboutPage.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "data/DatabaseInfo.h"
#include "data/Schema.h"
#include "data/Session.h"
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
    const int captionLines[] = {398, 399, 400, 401, 402, 403};
    const char *builtIn[] = {"Version",      "Database",  "Database layout version",
                             "Installed in", "Libraries", "Licence"};
    for (int row = 0; row < m_captions.size(); ++row)
        m_captions[row]->setText(lang(captionLines[row], builtIn[row]));
    m_licence->setText(lang(404, "Kovrel: all rights reserved. Qt is used under the LGPL 3, "
                                 "SQLite is in the public domain, libsodium is under the ISC "
                                 "licence, minizip and zlib under the zlib licence."));
    refresh();
}

void AboutPage::refresh() {
    if (!Session::hasInstance())
        return;
    m_folder->setText(QDir::toNativeSeparators(Session::instance().folders().program));
    try {
        const DatabaseDescription description = describeDatabase(Session::instance().db());
        m_database->setText(databaseText(description));
        m_schema->setText(lang(405, "%1 (this program writes %2)")
                              .arg(description.schemaVersion)
                              .arg(schema::currentVersion));
    } catch (const MessageError &e) {
        m_database->setText(e.message());
        m_schema->clear();
    }
}

QString AboutPage::databaseText(const DatabaseDescription &description) {
    if (!description.onServer)
        return lang(406, "SQLite %1, file %2").arg(description.engineVersion, description.file);
    return lang(407, "PostgreSQL %1, database %2 on server %3, user %4")
        .arg(description.engineVersion, description.database,
             description.server.isEmpty() ? lang(408, "(local connection)") : description.server,
             description.user);
}
