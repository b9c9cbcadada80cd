#include "app/Startup.h"

#include "core/Errors.h"
#include "core/InitFile.h"
#include "data/Database.h"
#include "data/Employee.h"
#include "data/Session.h"

#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>

namespace {

// How often the option was given, under any of its names.
qsizetype timesGiven(const QCommandLineParser &parser, const QCommandLineOption &option) {
    qsizetype times = 0;
    for (const QString &name : parser.optionNames())
        times += option.names().contains(name) ? 1 : 0;
    return times;
}

// The reason a parsed command line is refused, or an empty text.
QString refusalOf(const QCommandLineParser &parser, const QList<QCommandLineOption> &options,
                  const QCommandLineOption &home, const QCommandLineOption &initDb,
                  const QCommandLineOption &admin) {
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument \"%1\".")
            .arg(parser.positionalArguments().constFirst());
    for (const QCommandLineOption &option : options)
        if (timesGiven(parser, option) > 1)
            return QStringLiteral("--%1 is given more than once.").arg(option.names().constLast());
    if (parser.isSet(home) && parser.value(home).trimmed().isEmpty())
        return QStringLiteral("--home needs a folder.");
    if (parser.isSet(admin) && !parser.isSet(initDb))
        return QStringLiteral("--admin goes only with --init-db.");
    return {};
}

} // namespace

kovrel::CommandLine kovrel::parseCommandLine(const QStringList &arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Kovrel: stock, sales and invoicing for a computer shop."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption home(QStringLiteral("home"),
                                  QStringLiteral("The installation folder (default: the "
                                                 "program's folder, or $KOVREL_HOME)."),
                                  QStringLiteral("DIR"));
    const QCommandLineOption initDb(
        QStringLiteral("init-db"),
        QStringLiteral("Create the database and its first administrator without a window; the "
                       "password is the first line of standard input."));
    const QCommandLineOption admin(QStringLiteral("admin"),
                                   QStringLiteral("User name of the first administrator."),
                                   QStringLiteral("NAME"));
    parser.addOptions({home, initDb, admin});

    CommandLine result;
    result.helpText = parser.helpText();
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    result.error = refusalOf(parser, {help, version, home, initDb, admin}, home, initDb, admin);
    result.home = parser.value(home);
    result.adminName = parser.value(admin);
    if (parser.isSet(help))
        result.mode = CommandLine::Mode::Help;
    else if (parser.isSet(version))
        result.mode = CommandLine::Mode::Version;
    else if (parser.isSet(initDb))
        result.mode = CommandLine::Mode::InitDatabase;
    return result;
}

QString kovrel::currentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("An unexpected error occurred.");
    }
}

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
    if (cleanAbsolute(folder) == cleanAbsolute(folders.database))
        connection.creation = DatabaseCreation::WithFolder;
    else if (use == DatabaseUse::Setup)
        connection.creation = DatabaseCreation::InExistingFolder;
    else
        connection.creation = DatabaseCreation::Never;
    return connection;
}

int kovrel::initDatabase(const QString &installationFolder, const QString &adminName,
                         QTextStream &input, QTextStream &output, QTextStream &errors) {
    const QString name = adminName.trimmed();
    if (name.isEmpty()) {
        errors << "kovrel: --init-db needs --admin NAME\n";
        return 2;
    }
    if (name.size() > maxUserNameLength) {
        errors << "kovrel: the user name is longer than " << maxUserNameLength << " characters.\n";
        return 2;
    }
    // The password is checked before anything is created.
    const QString password = input.readLine();
    if (password.trimmed().isEmpty()) {
        errors << "kovrel: the password (first line of standard input) is empty.\n";
        return 1;
    }
    const ProgramFolders folders = ProgramFolders::under(installationFolder);
    const InitFileResult settings =
        readInitFile(QDir(installationFolder).filePath(QStringLiteral("initFile.vq")));
    if (!settings.error.isEmpty()) // as at a normal start: reported, the defaults go on
        errors << "kovrel: error reading initFile.vq:" << settings.error << "\n";
    try {
        Database db(shopDatabaseConnection(settings.settings, folders, DatabaseUse::Setup),
                    QStringLiteral("init-db"));
        if (db.countEmployees() > 0) {
            errors << "kovrel: the database already has employees; nothing was changed.\n";
            return 1;
        }
        Employee admin;
        admin.setUsername(name);
        admin.setFirstName(name);
        db.insertFirstAdministrator(admin, password);
        output << "kovrel: created administrator \"" << name << "\" in " << db.conn().databaseName()
               << "\n";
        return 0;
    } catch (const UserError &e) {
        errors << "kovrel: " << e.message() << "\n";
        return 1;
    }
}
