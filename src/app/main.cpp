/*
 * Starts the program by choosing a plain QCoreApplication for windowless options or the windowed
 * Application otherwise. It then sends the parsed command line either to one command-line task or
 * to the main window. All of this runs inside runGuarded, so an exception that escapes is reported
 * and gives exit code 1. A refused command line exits with 2, and help and version print their
 * text and exit with 0 before any installation folder is resolved.
 */
#include "admin/BackupArchive.h"
#include "admin/BackupService.h"
#include "app/Application.h"
#include "app/FirstRunDialog.h"
#include "app/ImportCommand.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "core/Dates.h"
#include "core/Errors.h"
#include "core/InitFile.h"
#include "data/Database.h"
#include "data/Session.h"
#include "ui/Dialogs.h"

#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {

using kovrel::CommandLine;

// The arguments as given, before any application object reads them.
QStringList argumentsOf(int argc, char **argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

int runProgram(const QString &home) {
    MainWindow form(home);
    if (!form.startupError().isEmpty()) {
        Dialogs::current().showPlainMessage(form.startupError());
        return 1;
    }
    // Declared outside the try so the database stays open through the event loop. Its queries are
    // closed after exec returns, before it is destroyed.
    std::unique_ptr<Database> db;
    try {
        db = std::make_unique<Database>(kovrel::shopDatabaseConnection(
            initSettings(), form.session().folders(), kovrel::DatabaseUse::Start));
        // When this returns false, the program ends with code 0 without showing the window.
        if (!askForFirstAdministrator(*db))
            return 0;
    } catch (const UserError &e) {
        Dialogs::current().showPlainMessage(e.message());
        return 1;
    }
    // The data a restore replaced are kept until the restored database has opened.
    backup::forgetReplacedFiles(BackupPlaces::of(*db, form.session().folders()).databaseFolder);
    form.show();
    const int code = QApplication::exec();
    db->closeAllQueries();
    return code;
}

int runCommandLine() {
    const CommandLine command = kovrel::parseCommandLine(QCoreApplication::arguments());
    QTextStream out(stdout), err(stderr);
    if (!command.error.isEmpty()) {
        err << "kovrel: " << command.error << "\nTry \"kovrel --help\".\n";
        return 2;
    }
    if (command.mode == CommandLine::Mode::Help) {
        out << command.helpText;
        return 0;
    }
    if (command.mode == CommandLine::Mode::Version) {
        out << QCoreApplication::applicationName() << ' ' << QCoreApplication::applicationVersion()
            << '\n';
        return 0;
    }
    const QString installation = kovrel::resolveInstallationFolder(
        command.home, qEnvironmentVariable("KOVREL_HOME"), QCoreApplication::applicationDirPath());
    if (command.mode == CommandLine::Mode::InitDatabase) {
        QTextStream in(stdin);
        return kovrel::initDatabase(installation, command.adminName, in, out, err);
    }
    if (command.mode == CommandLine::Mode::CopyDatabase)
        return kovrel::copyDatabaseTo(installation, command.copyTarget, out, err);
    if (command.mode == CommandLine::Mode::Import)
        return kovrel::importFromCommandLine(installation, command, out, err);
    if (command.mode == CommandLine::Mode::Backup)
        return kovrel::backupDatabase(installation, out, err);
    if (command.mode == CommandLine::Mode::VerifyStock)
        return kovrel::verifyStock(installation, out, err);
    if (command.mode == CommandLine::Mode::Restore)
        return kovrel::restoreDatabase(installation, command.archive, out, err);
    // Mode::Run, the default, opens the main window.
    return runProgram(installation);
}

// The last resort: an exception nobody caught is shown, and the program ends cleanly.
void reportFatalError(const QString &message) {
    QTextStream(stderr) << "kovrel: " << message << '\n';
    // A windowless run has no QApplication, so the message goes to stderr only.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    // An exception thrown by the dialog itself is swallowed, because this is the last handler and
    // nothing above it would catch it.
    try {
        Dialogs::current().showPlainMessage(message);
    } catch (...) {
    }
}

} // namespace

int main(int argc, char **argv) {
    kovrel::readLocalTimeZoneOnce();
    std::unique_ptr<QCoreApplication> app;
    // The arguments are read straight from argv because the kind of application object, which
    // would otherwise parse them, depends on them.
    if (kovrel::wantsWindowlessRun(argumentsOf(argc, argv)))
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<Application>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kovrel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOVREL_VERSION));
    return kovrel::runGuarded<int>(runCommandLine, reportFatalError, 1);
}
