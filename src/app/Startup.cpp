#include "app/Startup.h"

#include "core/Errors.h"
#include "core/InitFile.h"
#include "data/Database.h"
#include "data/Employee.h"
#include "data/Session.h"

#include <QDir>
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
