#include "app/Startup.h"

#include "core/Errors.h"
#include "core/InitFile.h"
#include "data/Database.h"
#include "data/DatabaseCopy.h"
#include "data/Employee.h"
#include "data/Session.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>

QString kovrel::resolveInstallationFolder(const QString &homeOption, const QString &environment,
                                          const QString &executableFolder) {
    if (!homeOption.isEmpty())
        return QDir(homeOption).absolutePath();
    if (!environment.isEmpty())
        return QDir(environment).absolutePath();
    return executableFolder;
}

QString kovrel::databaseFolderFor(const InitSettings &settings, const ProgramFolders &folders) {
    if (!settings.useDatabaseFolder || settings.databaseFolder.isEmpty())
        return folders.database;
    return QDir(folders.program).absoluteFilePath(settings.databaseFolder);
}

namespace {
QString cleanAbsolute(const QString &folder) {
    return QDir::cleanPath(QDir(folder).absolutePath());
}
} // namespace

ConnectionSettings kovrel::shopDatabaseConnection(const InitSettings &settings,
                                                  const ProgramFolders &folders, DatabaseUse use) {
    const QString folder = databaseFolderFor(settings, folders);
    ConnectionSettings connection = Database::connectionSettingsFor(folder, folders.database);
    // A server database is given its tables by --init-db only: a normal start meeting an
    // empty one has most likely been pointed at the wrong database.
    if (connection.backend == SqlDialect::Backend::PostgreSQL)
        connection.creation = use == DatabaseUse::Setup ? DatabaseCreation::InExistingFolder
                                                        : DatabaseCreation::Never;
    else if (cleanAbsolute(folder) == cleanAbsolute(folders.database))
        connection.creation = DatabaseCreation::WithFolder;
    else if (use == DatabaseUse::Setup)
        connection.creation = DatabaseCreation::InExistingFolder;
    else
        connection.creation = DatabaseCreation::Never;
    return connection;
}

int kovrel::initDatabase(const QString &installationFolder, const QString &adminName,
                         QTextStream &input, QTextStream &output, QTextStream &errors) {
    if (adminName.trimmed().isEmpty()) {
        errors << "kovrel: --init-db needs --admin NAME\n";
        return 2;
    }
    const ProgramFolders folders = ProgramFolders::under(installationFolder);
    const InitFileResult settings =
        readInitFile(QDir(installationFolder).filePath(QStringLiteral("initFile.vq")));
    try {
        Database db(shopDatabaseConnection(settings.settings, folders, DatabaseUse::Setup),
                    QStringLiteral("init-db"));
        if (db.countEmployees() > 0) {
            errors << "kovrel: the database already has employees; nothing was changed.\n";
            return 1;
        }
        const QString password = input.readLine();
        if (password.isEmpty()) {
            errors << "kovrel: the password (first line of standard input) is empty.\n";
            return 1;
        }
        Employee admin;
        admin.setUsername(adminName.trimmed());
        admin.setFirstName(adminName.trimmed());
        db.insertFirstAdministrator(admin, password);
        output << "kovrel: created administrator \"" << adminName.trimmed() << "\" in "
               << db.conn().databaseName() << "\n";
        return 0;
    } catch (const UserError &e) {
        errors << "kovrel: " << e.message() << "\n";
        return 1;
    }
}

namespace {

QString readConnectFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()));
    return QString::fromUtf8(file.readAll());
}

// The former connectString.vq is kept beside as .bak; the new one lands whole or not at all.
void switchConnectString(const QString &databaseFolder, const QString &text) {
    const QString path = QDir(databaseFolder).filePath(QStringLiteral("connectString.vq"));
    const QString backup = path + QStringLiteral(".bak");
    if (QFile::exists(path)) {
        QFile::remove(backup);
        if (!QFile::copy(path, backup))
            throw UserError(QStringLiteral("Cannot keep a copy of %1 as %2.").arg(path, backup));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit())
        throw UserError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

} // namespace

int kovrel::copyDatabaseTo(const QString &installationFolder, const QString &connectFile,
                           QTextStream &output, QTextStream &errors) {
    const ProgramFolders folders = ProgramFolders::under(installationFolder);
    const InitFileResult settings =
        readInitFile(QDir(installationFolder).filePath(QStringLiteral("initFile.vq")));
    try {
        const QString text = readConnectFile(connectFile);
        ConnectionSettings target = Database::parseConnectString(text);
        if (target.backend != SqlDialect::Backend::PostgreSQL)
            throw UserError(connectFile + QStringLiteral(" names no database server "
                                                         "(Driver=PostgreSQL)."));
        const ConnectionSettings from =
            shopDatabaseConnection(settings.settings, folders, DatabaseUse::Start);
        if (from.backend != SqlDialect::Backend::SQLite)
            throw UserError(QStringLiteral("The shop's database is already on a server."));
        target.creation = DatabaseCreation::LeaveEmpty;
        qint64 rows = 0;
        {
            Database source(from, QStringLiteral("copy-source"));
            Database server(target, QStringLiteral("copy-target"));
            rows = databasecopy::copyAll(source, server);
        }
        switchConnectString(folders.database, text);
        output << "kovrel: copied " << rows << " rows to the " << target.server.shownName()
               << "; the shop now works on the server.\n";
        return 0;
    } catch (const UserError &e) {
        errors << "kovrel: " << e.message() << "\n";
        return 1;
    }
}
