/*
 * Holds the command-line side of the program: one option table, a raw scan that tells whether a
 * run needs no window, a parser that turns the arguments into a CommandLine with a mode and the
 * first refusal found, and the tasks those modes run. Both the scan and the parser read the table,
 * so an option's names and windowless flag live in one place. Each task reads initFile.vq, opens
 * the shop's database through shopDatabaseConnection, writes to the given streams and returns 0 on
 * success, 1 on a UserError or a failed check, 2 for a bad --admin name.
 */
#include "app/Startup.h"

#include "admin/BackupArchive.h"
#include "admin/BackupService.h"
#include "admin/ZipArchive.h"
#include "core/Errors.h"
#include "core/InitFile.h"
#include "data/Database.h"
#include "data/DatabaseCopy.h"
#include "data/Employee.h"
#include "data/ExclusiveHold.h"
#include "data/PasswordHash.h"
#include "data/Session.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "stock/StockCheckService.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>
#include <algorithm>

namespace {

// How often the option was given, under any of its names.
qsizetype timesGiven(const QCommandLineParser &parser, const QCommandLineOption &option) {
    // optionNames() lists a name once for each time it was given, while isSet only says whether it
    // was given at all; counting every name of the option also catches repeats under different
    // names, so '-v --version' gives 2.
    qsizetype times = 0;
    for (const QString &name : parser.optionNames())
        times += option.names().contains(name) ? 1 : 0;
    return times;
}

// The parser's option of that name in the table (every name asked for is there).
QCommandLineOption commandLineOption(const QString &name) {
    // Any of an entry's names finds it, so 'h' and 'help' give the same entry; an entry with a
    // value name becomes an option that takes a value, the others become flags. The assertion
    // stops a debug build on a name the table lacks.
    const auto &options = kovrel::programOptions();
    const auto found = std::find_if(options.cbegin(), options.cend(), [&](const auto &option) {
        return option.names.contains(name);
    });
    Q_ASSERT(found != options.cend());
    return found->valueName.isEmpty()
               ? QCommandLineOption(found->names, found->description)
               : QCommandLineOption(found->names, found->description, found->valueName);
}

const QStringList importModes = {"insert-or-update", "insert", "update"};

// The options of --import and what is wrong with them, or an empty text.
struct ImportOptionSet {
    // Each member is built from the option table; parseCommandLine adds equal options to the
    // parser through its loop over the table, and the parser is queried with these copies by their
    // names.
    QCommandLineOption import = commandLineOption("import");
    QCommandLineOption map = commandLineOption("map");
    QCommandLineOption dryRun = commandLineOption("dry-run");
    QCommandLineOption mode = commandLineOption("mode");
    QCommandLineOption createMissing = commandLineOption("create-missing");

    QList<QCommandLineOption> all() const { return {import, map, dryRun, mode, createMissing}; }

    // Without --import, the first companion option found is refused under its last name, so
    // '--dry-run' alone gives '--dry-run goes only with --import.'; with --import there must be
    // exactly one positional argument and --mode, when given, must be in importModes, so '--import
    // components a.csv b.csv' is refused.
    QString refusal(const QCommandLineParser &parser) const {
        if (!parser.isSet(import)) {
            for (const QCommandLineOption &option : {map, dryRun, mode, createMissing})
                if (parser.isSet(option))
                    return QStringLiteral("--%1 goes only with --import.")
                        .arg(option.names().constLast());
            return {};
        }
        if (parser.positionalArguments().size() != 1)
            return QStringLiteral("--import needs KIND and one FILE.");
        if (parser.isSet(mode) && !importModes.contains(parser.value(mode)))
            return QStringLiteral("--mode is one of %1.").arg(importModes.join(", "));
        return {};
    }
};

// The reason a parsed command line is refused, or an empty text.
QString refusalOf(const QCommandLineParser &parser, const QList<QCommandLineOption> &options,
                  const QCommandLineOption &home, const QCommandLineOption &initDb,
                  const QCommandLineOption &admin, const QCommandLineOption &copyDbTo,
                  const QCommandLineOption &backup, const QCommandLineOption &restore,
                  const QCommandLineOption &verifyStock, const ImportOptionSet &importing) {
    // The checks run in this order and the first that fails is returned, so a command line with
    // several faults reports only the earliest.
    const bool importsFile = parser.isSet(importing.import);
    if (importsFile && (parser.isSet(initDb) || parser.isSet(copyDbTo) || parser.isSet(backup) ||
                        parser.isSet(restore) || parser.isSet(verifyStock)))
        return QStringLiteral("--import cannot be given with --init-db, --copy-db-to, --backup, "
                              "--restore or --verify-stock.");
    if (!importing.refusal(parser).isEmpty())
        return importing.refusal(parser);
    // The only positional argument is the FILE of --import; any other is refused, naming the
    // first.
    if (!importsFile && !parser.positionalArguments().isEmpty())
        return QStringLiteral("unexpected argument \"%1\".")
            .arg(parser.positionalArguments().constFirst());
    // Every option may appear once, help and version included: '--home a --home b' is refused
    // here.
    for (const QCommandLineOption &option : options)
        if (timesGiven(parser, option) > 1)
            return QStringLiteral("--%1 is given more than once.").arg(option.names().constLast());
    if (parser.isSet(home) && parser.value(home).trimmed().isEmpty())
        return QStringLiteral("--home needs a folder.");
    if (parser.isSet(admin) && !parser.isSet(initDb))
        return QStringLiteral("--admin goes only with --init-db.");
    if (parser.isSet(copyDbTo) && parser.value(copyDbTo).trimmed().isEmpty())
        return QStringLiteral("--copy-db-to needs a connection file.");
    if (parser.isSet(copyDbTo) && parser.isSet(initDb))
        return QStringLiteral("--copy-db-to and --init-db cannot be given together.");
    if (parser.isSet(restore) && parser.value(restore).trimmed().isEmpty())
        return QStringLiteral("--restore needs an archive.");
    // Counts the windowless tasks given; --import was already kept apart from these, so '--init-db
    // --copy-db-to f' is caught above with its own text and '--backup --verify-stock' here, with
    // tasks at 2.
    int tasks = 0;
    for (const QCommandLineOption *task : {&initDb, &copyDbTo, &backup, &restore, &verifyStock})
        tasks += parser.isSet(*task) ? 1 : 0;
    if (tasks > 1)
        return QStringLiteral("--init-db, --copy-db-to, --backup, --restore and --verify-stock "
                              "are given one at a time.");
    return {};
}

} // namespace

// Each entry is names, value name, description and whether giving it means a run without a window.
// parseCommandLine adds an entry by its first name and refusals name it by its last; help and
// version have no description because the parser adds its own options for them.
const QList<kovrel::ProgramOption> &kovrel::programOptions() {
    static const QList<ProgramOption> options = {
        {{"?", "h", "help", "help-all"}, {}, {}, true},
        {{"v", "version"}, {}, {}, true},
        {{"home"},
         "DIR",
         "The installation folder (default: the program's folder, or $KOVREL_HOME).",
         false},
        {{"init-db"},
         {},
         "Create the database and its first administrator without a window; the password is "
         "the first line of standard input.",
         true},
        {{"admin"}, "NAME", "User name of the first administrator.", false},
        {{"copy-db-to"},
         "CONNECT-FILE",
         "Copy the shop's database into the empty server database that CONNECT-FILE (a "
         "connectString.vq) names, then switch the shop to it.",
         true},
        {{"backup"},
         {},
         "Back the shop's data up into a verified archive in the zip folder without a window, "
         "and print its path.",
         true},
        {{"restore"},
         "ARCHIVE",
         "Restore the shop's data from ARCHIVE, with every check of the backup page; the "
         "current data are backed up first.",
         true},
        {{"verify-stock"},
         {},
         "Check that every component's stock equals the sum of its stock ledger and that each "
         "balance in the ledger is the running sum; list each component that differs.",
         true},
        {{"import"},
         "KIND",
         "Import FILE (CSV or XLSX) into KIND: components, groups, manufacturers, companies or "
         "customers.",
         true},
        {{"map"}, "MAPFILE", "Use the column mapping saved in MAPFILE.", false},
        {{"dry-run"}, {}, "Check the import and report; change nothing.", false},
        {{"mode"}, "M", "insert-or-update (default), insert or update.", false},
        {{"create-missing"}, {}, "Create the groups and manufacturers the components name.", false},
    };
    return options;
}

bool kovrel::wantsWindowlessRun(const QStringList &arguments) {
    // Looks at the raw arguments before any parser runs, skipping the program name at index 0, and
    // returns true at the first windowless option found.
    for (const QString &argument : arguments.mid(1))
        for (const ProgramOption &option : programOptions()) {
            if (!option.windowless)
                continue;
            for (const QString &name : option.names) {
                // A one-letter name matches only as '-v'; a longer one as '--backup' or, with an
                // attached value, '--restore=a.zip'. '--restore a.zip' matches through its first
                // argument; combined flags such as '-hv' do not match.
                const QString given = QStringLiteral("-").repeated(name.size() == 1 ? 1 : 2) + name;
                if (argument == given || (name.size() > 1 && argument.startsWith(given + u'=')))
                    return true;
            }
        }
    return false;
}

kovrel::CommandLine kovrel::parseCommandLine(const QStringList &arguments) {
    // Builds one parser from the table, parses once and fills the result whether or not a refusal
    // is found, so result.error stands beside the values and the mode.
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Kovrel: stock, sales and invoicing for a computer shop."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    // These copies are never added to the parser themselves; the loop below adds equal options
    // from the table, and these serve only to query the result.
    const QCommandLineOption home = commandLineOption("home");
    const QCommandLineOption initDb = commandLineOption("init-db");
    const QCommandLineOption admin = commandLineOption("admin");
    const QCommandLineOption copyDbTo = commandLineOption("copy-db-to");
    const QCommandLineOption backup = commandLineOption("backup");
    const QCommandLineOption restore = commandLineOption("restore");
    const QCommandLineOption verifyStock = commandLineOption("verify-stock");
    for (const ProgramOption &option : programOptions())
        if (!option.description.isEmpty()) // the parser's own help and version are in already
            parser.addOption(commandLineOption(option.names.constFirst()));
    const ImportOptionSet importing;
    // The parser takes any number of positional arguments; refusalOf limits them to the one FILE
    // of --import.
    parser.addPositionalArgument(QStringLiteral("FILE"), QStringLiteral("The file of --import."),
                                 QStringLiteral("[FILE]"));

    CommandLine result;
    // Taken before parsing, when every option is already registered, so the help text is at hand
    // even when parse() fails.
    result.helpText = parser.helpText();
    // Unknown options and missing values end here with the parser's own text, leaving every other
    // field at its default.
    if (!parser.parse(arguments)) {
        result.error = parser.errorText();
        return result;
    }
    result.error =
        refusalOf(parser,
                  QList<QCommandLineOption>{help, version, home, initDb, admin, copyDbTo, backup,
                                            restore, verifyStock} +
                      importing.all(),
                  home, initDb, admin, copyDbTo, backup, restore, verifyStock, importing);
    result.home = parser.value(home);
    result.adminName = parser.value(admin);
    result.copyTarget = parser.value(copyDbTo);
    result.archive = parser.value(restore);
    result.importKind = parser.value(importing.import);
    result.importFile = parser.positionalArguments().value(0);
    result.importMap = parser.value(importing.map);
    // importMode keeps the CommandLine default unless --mode was given.
    if (parser.isSet(importing.mode))
        result.importMode = parser.value(importing.mode);
    result.importDryRun = parser.isSet(importing.dryRun);
    result.importCreateMissing = parser.isSet(importing.createMissing);
    // The mode follows a fixed priority, so '--init-db --help' gives Help; with a refusal set the
    // mode is still chosen, so '--backup --restore a.zip' gives Backup beside the error.
    if (parser.isSet(help))
        result.mode = CommandLine::Mode::Help;
    else if (parser.isSet(version))
        result.mode = CommandLine::Mode::Version;
    else if (parser.isSet(initDb))
        result.mode = CommandLine::Mode::InitDatabase;
    else if (parser.isSet(copyDbTo))
        result.mode = CommandLine::Mode::CopyDatabase;
    else if (parser.isSet(importing.import))
        result.mode = CommandLine::Mode::Import;
    else if (parser.isSet(backup))
        result.mode = CommandLine::Mode::Backup;
    else if (parser.isSet(restore))
        result.mode = CommandLine::Mode::Restore;
    else if (parser.isSet(verifyStock))
        result.mode = CommandLine::Mode::VerifyStock;
    return result;
}

// Meant for a catch block: the bare throw rethrows the exception being handled, so a
// std::exception gives its what() text read as UTF-8 and anything else the language table's
// unexpected-error line; with no exception in flight it calls std::terminate.
QString kovrel::currentExceptionMessage() {
    try {
        throw;
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return kovrel::lang(LanguageLine::UnexpectedError);
    }
}

QString kovrel::resolveInstallationFolder(const QString &homeOption, const QString &environment,
                                          const QString &executableFolder) {
    // --home wins over the environment value, which wins over the executable's folder; the first
    // two are made absolute against the working directory, so --home shop run in /x gives /x/shop,
    // while the last is returned unchanged.
    if (!homeOption.isEmpty())
        return QDir(homeOption).absolutePath();
    if (!environment.isEmpty())
        return QDir(environment).absolutePath();
    return executableFolder;
}

QString kovrel::databaseFolderFor(const InitSettings &settings, const ProgramFolders &folders) {
    // A configured folder counts only when switched on and non-empty; a relative one is resolved
    // from the program folder, so 'data' under /p gives /p/data, and an absolute one stays as it
    // is.
    if (!settings.useDatabaseFolder || settings.databaseFolder.isEmpty())
        return folders.database;
    return QDir(folders.program).absoluteFilePath(settings.databaseFolder);
}

namespace {
// Both sides of the folder comparison in shopDatabaseConnection go through this, so 'x/../db' and
// 'db' name the same folder.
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
    const QString name = adminName.trimmed();
    if (name.isEmpty()) {
        errors << "kovrel: --init-db needs --admin NAME\n";
        return 2;
    }
    if (name.size() > maxUserNameLength) {
        errors << "kovrel: the user name is longer than " << maxUserNameLength << " characters.\n";
        return 2;
    }
    // The password is checked before anything is created, by the rule every password keeps.
    const QString password = input.readLine();
    try {
        kovrel::requireUsablePassword(password);
    } catch (const UserError &) {
        errors << "kovrel: the password (first line of standard input) is empty.\n";
        return 1;
    }
    // A missing or bad initFile.vq only adds a line to errors; the folders and settings it yields
    // still choose the database.
    const ProgramFolders folders = ProgramFolders::under(installationFolder);
    const InitFileResult settings =
        readInitFile(QDir(installationFolder).filePath(QStringLiteral("initFile.vq")));
    if (!settings.error.isEmpty()) // as at a normal start: reported, the defaults go on
        errors << "kovrel: error reading initFile.vq:" << settings.error << "\n";
    try {
        Database db(shopDatabaseConnection(settings.settings, folders, DatabaseUse::Setup),
                    QStringLiteral("init-db"));
        // Refusing once any employee exists makes the command one-shot: a second run changes
        // nothing and returns 1.
        if (db.countEmployees() > 0) {
            errors << "kovrel: the database already has employees; nothing was changed.\n";
            return 1;
        }
        Employee admin;
        admin.setUsername(name);
        admin.setFirstName(name);
        db.insertFirstAdministrator(admin, password);
        output << "kovrel: created administrator \"" << name << "\" in "
               << db.connection().databaseName() << "\n";
        return 0;
    } catch (const UserError &e) {
        errors << "kovrel: " << e.message() << "\n";
        return 1;
    }
}

namespace {

// The former connectString.vq is kept beside as .bak; the new one lands whole or not at all.
void switchConnectString(const QString &databaseFolder, const QByteArray &bytes) {
    const QString path =
        QDir(databaseFolder).filePath(QString::fromLatin1(connectstring::fileName));
    const QString backup = path + QStringLiteral(".bak");
    // The old .bak is removed first because QFile::copy does not overwrite an existing file; a
    // failed copy throws before the live file is touched.
    if (QFile::exists(path)) {
        QFile::remove(backup);
        if (!QFile::copy(path, backup))
            throw UserError(QStringLiteral("Cannot keep a copy of %1 as %2.").arg(path, backup));
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so any failure
    // leaves the former file in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) < 0 || !file.commit())
        throw UserError(QStringLiteral("Cannot write %1: %2").arg(path, file.errorString()));
}

// The former database file gets a name no start opens; a file of that name is never
// replaced: the new name gets a number. Empty when the rename failed.
QString moveAside(const QString &file) {
    const QString base = file + QStringLiteral(".copied-to-server");
    QString aside = base;
    // Tries F.copied-to-server, then F.copied-to-server-2, -3 and so on; a dangling symbolic link
    // counts as taken, since exists() follows links and would report that name free.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = base + u'-' + QString::number(n);
    return QFile::rename(file, aside) ? aside : QString();
}

} // namespace

// The shop's file is held from before it is read until it has been renamed: what another
// workstation saved meanwhile would never reach the server, and a start after the copy
// must find the server, never the former file.
int kovrel::copyDatabaseTo(const QString &installationFolder, const QString &connectFile,
                           QTextStream &output, QTextStream &errors) {
    const ProgramFolders folders = ProgramFolders::under(installationFolder);
    const InitFileResult settings =
        readInitFile(QDir(installationFolder).filePath(QStringLiteral("initFile.vq")));
    try {
        // The file's bytes are read once, parsed here and written later as the shop's connection
        // file, so the shop switches to exactly the connection that was checked.
        const QByteArray text = connectstring::readFile(connectFile, connectFile);
        ConnectionSettings target = connectstring::parse(text, connectFile);
        if (target.backend != SqlDialect::Backend::PostgreSQL)
            throw UserError(connectFile + QStringLiteral(" names no database server "
                                                         "(Driver=PostgreSQL)."));
        ConnectionSettings from =
            shopDatabaseConnection(settings.settings, folders, DatabaseUse::Start);
        // Only a database file can be the source; its creation is set to Never so a missing file
        // fails rather than an empty one being created and copied.
        if (from.backend != SqlDialect::Backend::SQLite)
            throw UserError(QStringLiteral("The shop's database is already on a server."));
        from.creation = DatabaseCreation::Never; // only an existing shop is moved
        target.creation = DatabaseCreation::LeaveEmpty;
        const QString file = QFileInfo(from.sqliteFile).absoluteFilePath();
        Database source(from, QStringLiteral("copy-source"));
        // The hold is taken before any row is read; when another workstation has the file open,
        // nothing has been written anywhere yet.
        if (!ExclusiveHold::takeOn(source.connection()))
            throw UserError(QStringLiteral("Another workstation is using the database %1. Close "
                                           "Kovrel on every other workstation, then copy again. "
                                           "Nothing was changed.")
                                .arg(file));
        qint64 rows = 0;
        {
            Database server(target, QStringLiteral("copy-target"));
            rows = databasecopy::copyAll(source, server);
        }
        const QString shown = target.server.shownName();
        // From here on the server holds the rows, so a failure is rethrown with the state the shop
        // is in and the need to empty the server before copying again.
        try {
            switchConnectString(folders.database, text);
        } catch (const UserError &e) {
            throw UserError(QStringLiteral("The rows were copied to the %1, but the shop was not "
                                           "switched over to it: %2\nThe shop still works on its "
                                           "database file %3, which was left as it was. Empty "
                                           "the server database before copying again.")
                                .arg(shown, e.message(), file));
        }
        // The rename comes last: the connection file already points at the server, so a failed
        // rename only leaves the former file where it was, which the message names.
        const QString aside = moveAside(file);
        if (aside.isEmpty())
            throw UserError(QStringLiteral("The shop now works on the %1, but its former "
                                           "database file %2 could not be renamed. Move it away "
                                           "so that nobody works in it by mistake.")
                                .arg(shown, file));
        output << "kovrel: copied " << rows << " rows to the " << shown
               << "; the shop now works on the server. The former database file is kept as "
               << aside << ".\n";
        return 0;
    } catch (const UserError &e) {
        errors << "kovrel: " << e.message() << "\n";
        return 1;
    }
}

namespace {

// Runs a backup task on the shop's database as a normal start opens it.
int withBackupService(const QString &installationFolder, QTextStream &errors,
                      const std::function<void(BackupService &)> &task) {
    // Shared by --backup and --restore: the database is opened as at a normal start, the task runs
    // on a BackupService built for it, and 0 is returned once the task returns; a UserError from
    // the opening or the task gives 1.
    const ProgramFolders folders = ProgramFolders::under(installationFolder);
    const InitFileResult settings =
        readInitFile(QDir(installationFolder).filePath(QStringLiteral("initFile.vq")));
    try {
        Database db(
            kovrel::shopDatabaseConnection(settings.settings, folders, kovrel::DatabaseUse::Start),
            QStringLiteral("backup"));
        BackupService service(db, BackupPlaces::of(db, folders));
        task(service);
        return 0;
    } catch (const UserError &e) {
        errors << "kovrel: " << e.message() << "\n";
        return 1;
    }
}

// One component of --verify-stock's list.
QString describedDiscrepancy(const StockDiscrepancy &found) {
    QString text = QStringLiteral("%1 (id %2): stock %3, ledger sum %4; ")
                       .arg(found.componentName)
                       .arg(found.componentId)
                       .arg(found.stock)
                       .arg(found.ledgerSum);
    // Row id 0 means no ledger row had a wrong balance, so the stock moved after the last row, as
    // in 'Mouse (id 7): stock 5, ledger sum 4; the stock changed outside the ledger after its last
    // row'.
    if (found.firstWrongRowId == 0)
        return text + QStringLiteral("the stock changed outside the ledger after its last row");
    return text + QStringLiteral("first wrong ledger row %1 of %2: balance %3, running sum %4")
                      .arg(found.firstWrongRowId)
                      .arg(found.firstWrongRowTime.toString(Qt::ISODate))
                      .arg(found.firstWrongBalance)
                      .arg(found.runningSum);
}

} // namespace

int kovrel::backupDatabase(const QString &installationFolder, QTextStream &output,
                           QTextStream &errors) {
    return withBackupService(installationFolder, errors, [&](BackupService &service) {
        // Notes go to the error stream and only the archive path to the output stream, so that
        // stream holds nothing but the path.
        const BackupOutcome made = service.createBackup(backup::keptBackups());
        for (const QString &note : made.notes)
            errors << "kovrel: " << note << "\n";
        output << made.archive << "\n";
    });
}

int kovrel::verifyStock(const QString &installationFolder, QTextStream &output,
                        QTextStream &errors) {
    const ProgramFolders folders = ProgramFolders::under(installationFolder);
    const InitFileResult settings =
        readInitFile(QDir(installationFolder).filePath(QStringLiteral("initFile.vq")));
    try {
        Database db(shopDatabaseConnection(settings.settings, folders, DatabaseUse::Start),
                    QStringLiteral("verify-stock"));
        StockCheckService check(db);
        // Every differing component is listed, then a count line that says '1 differs' or 'N
        // differ'; the exit code is 1 when any component differs, so a script can test it.
        const QList<StockDiscrepancy> found = check.findDiscrepancies();
        for (const StockDiscrepancy &each : found)
            output << describedDiscrepancy(each) << "\n";
        output << "kovrel: " << check.componentCount() << " components checked, " << found.size()
               << (found.size() == 1 ? " differs" : " differ") << " from the stock ledger.\n";
        return found.isEmpty() ? 0 : 1;
    } catch (const UserError &e) {
        errors << "kovrel: " << e.message() << "\n";
        return 1;
    }
}

int kovrel::restoreDatabase(const QString &installationFolder, const QString &archive,
                            QTextStream &output, QTextStream &errors) {
    // The archive path is made absolute against the working directory before the database is
    // opened, and that same path is printed.
    const QString path = QFileInfo(archive).absoluteFilePath();
    return withBackupService(installationFolder, errors, [&](BackupService &service) {
        const BackupOutcome restored = service.restore(path);
        for (const QString &note : restored.notes)
            errors << "kovrel: " << note << "\n";
        output << "kovrel: restored " << path
               << "; the replaced files are kept as *.before-restore until the next start.\n";
    });
}
