#pragma once

#include "data/Database.h"

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>

class QTextStream;
struct InitSettings;
struct ProgramFolders;

// Program start outside the main window: the command line, where the installation lives,
// where the database is, the window-less creation of a first administrator and the last
// line of defence against an exception nobody caught.
namespace kovrel {

// What the command line asks for.
struct CommandLine {
    enum class Mode {
        Run,
        InitDatabase,
        CopyDatabase,
        Import,
        Backup,
        Restore,
        VerifyStock,
        Help,
        Version
    };
    Mode mode = Mode::Run;
    QString home;       // --home DIR; empty when not given
    QString adminName;  // --admin NAME
    QString copyTarget; // --copy-db-to CONNECT-FILE
    QString archive;    // --restore ARCHIVE
                        // why the command line is refused; empty when it is not
    // --import KIND FILE [--map MAPFILE] [--dry-run] [--mode M] [--create-missing]
    QString importKind;
    QString importFile;
    QString importMap;
    QString importMode = QStringLiteral("insert-or-update");
    bool importDryRun = false;
    bool importCreateMissing = false;
    QString error; // why the command line is refused; empty when it is not
    QString helpText;
};

// One option of the command line, as parsing and the help text read it.
struct ProgramOption {
    QStringList names;
    QString valueName;   // empty when the option takes no value
    QString description; // empty for the parser's own help and version options
    bool windowless;     // the program then runs without a window
};
// Every option of the program's command line.
const QList<ProgramOption> &programOptions();

// True when the arguments (the first is the program itself) name an option that runs without
// a window, so no window system is needed.
bool wantsWindowlessRun(const QStringList &arguments);

// Parses the program's arguments (the first is the program itself). Refuses unknown and
// repeated options, stray arguments, an empty --home, --admin without --init-db and
// --copy-db-to together with --init-db or without a file, --import without KIND and FILE or
// with an unknown mode, --restore without an archive, and more than one of --init-db,
// --copy-db-to, --import, --backup, --restore and --verify-stock.
CommandLine parseCommandLine(const QStringList &arguments);

// --home DIR, else $KOVREL_HOME, else the executable's folder.
QString resolveInstallationFolder(const QString &homeOption, const QString &environment,
                                  const QString &executableFolder);

// Settings line 5 when line 4 is on and line 5 names a folder (relative to the
// installation folder), otherwise the default database folder.
QString databaseFolderFor(const InitSettings &settings, const ProgramFolders &folders);

// Why the program opens the shop's database.
enum class DatabaseUse {
    Start, // a normal start: creates the database only in the default folder (first start)
    Setup, // --init-db: may also create it in a configured folder, when that folder exists
};

// Where the shop's database is and what opening it may create. A configured folder that is
// missing (an unmounted share) or holds no database is never given a new one at a normal
// start: that workstation would work alone in a shop of its own.
ConnectionSettings shopDatabaseConnection(const InitSettings &settings,
                                          const ProgramFolders &folders, DatabaseUse use);

// `kovrel --init-db --admin NAME`: creates the database when needed (in the default folder,
// or in a configured folder that exists) and its first administrator with the password read from
// the first line of `input`. Returns the exit code; messages go to `output` / `errors`.
int initDatabase(const QString &installationFolder, const QString &adminName, QTextStream &input,
                 QTextStream &output, QTextStream &errors);

// The message of the exception being handled (inside a catch block).
QString currentExceptionMessage();

// Runs `body` and returns its result. An exception that escapes it goes to `report` with its
// message, and `failed` is returned instead: nothing gets past main or the event loop.
template <typename Result>
Result runGuarded(const std::function<Result()> &body,
                  const std::function<void(const QString &)> &report, Result failed) {
    try {
        return body();
    } catch (...) {
        report(currentExceptionMessage());
        return failed;
    }
}

// `kovrel --copy-db-to CONNECT-FILE`: copies the shop's database file into the empty server
// database the connection file names (see databasecopy::copyAll), then makes that file the
// shop's connectString.vq, keeping a former one as connectString.vq.bak, and renames the
// database file to kovreldb.db.copied-to-server (with a number when that name is taken). The
// file is held exclusively throughout: the copy is refused while another workstation has it
// open. Returns the exit code; nothing is switched over when the copy fails, and a failure
// after the copy says which database the shop works on.
int copyDatabaseTo(const QString &installationFolder, const QString &connectFile,
                   QTextStream &output, QTextStream &errors);

// `kovrel --backup`: makes and verifies a backup archive as the backup tab does and prints
// its path. Returns the exit code.
int backupDatabase(const QString &installationFolder, QTextStream &output, QTextStream &errors);

// `kovrel --verify-stock`: checks the stock of every component against the stock ledger and
// lists each one that differs, with the first ledger row where it stops adding up. Returns 0
// when every stock is proved, 1 otherwise.
int verifyStock(const QString &installationFolder, QTextStream &output, QTextStream &errors);

// `kovrel --restore ARCHIVE`: restores the archive with every check of the backup tab.
// Returns the exit code; the database is unchanged when it is not 0.
int restoreDatabase(const QString &installationFolder, const QString &archive, QTextStream &output,
                    QTextStream &errors);

} // namespace kovrel
