#include "app/FirstRunDialog.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "core/Errors.h"
#include "core/InitFile.h"
#include "data/Database.h"
#include "data/Employee.h"
#include "data/Session.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QTextStream>
#include <cstdio>
#include <memory>

namespace {

bool wantsWindowlessRun(int argc, char **argv) {
    for (int i = 1; i < argc; ++i) {
        const QByteArray arg(argv[i]);
        if (arg == "--init-db" || arg.startsWith("--copy-db-to") || arg == "--help" ||
            arg == "-h" || arg == "--version" || arg == "-v")
            return true;
    }
    return false;
}

int runProgram(const QString &home) {
    MainWindow form(home);
    if (!form.startupError().isEmpty()) {
        Dialogs::current().showPlainMessage(form.startupError());
        return 1;
    }
    std::unique_ptr<Database> db;
    try {
        db = std::make_unique<Database>(kovrel::shopDatabaseConnection(
            initSettings(), form.session().folders(), kovrel::DatabaseUse::Start));
        if (db->countEmployees() == 0) {
            FirstRunDialog firstRun;
            if (firstRun.exec() != QDialog::Accepted)
                return 0;
            const FirstAdministrator entries = firstRun.entries();
            Employee admin;
            admin.setUsername(entries.userName);
            admin.setFirstName(entries.firstName);
            admin.setLastName(entries.lastName);
            db->insertFirstAdministrator(admin, entries.password);
        }
    } catch (const UserError &e) {
        Dialogs::current().showPlainMessage(e.message());
        return 1;
    }
    form.show();
    const int code = QApplication::exec();
    db->closeAllQueries();
    return code;
}

} // namespace

int main(int argc, char **argv) {
    std::unique_ptr<QCoreApplication> app;
    if (wantsWindowlessRun(argc, argv))
        app = std::make_unique<QCoreApplication>(argc, argv);
    else
        app = std::make_unique<QApplication>(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("kovrel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Halvorn"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KOVREL_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Kovrel: stock, sales and invoicing for a computer shop."));
    parser.addHelpOption();
    parser.addVersionOption();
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
    const QCommandLineOption copyDbTo(
        QStringLiteral("copy-db-to"),
        QStringLiteral("Copy the shop's database into the empty database server database that "
                       "CONNECT-FILE (a connectString.vq) names, then switch the shop to it."),
        QStringLiteral("CONNECT-FILE"));
    parser.addOptions({home, initDb, admin, copyDbTo});
    parser.process(*app);

    const QString installation =
        kovrel::resolveInstallationFolder(parser.value(home), qEnvironmentVariable("KOVREL_HOME"),
                                          QCoreApplication::applicationDirPath());
    if (parser.isSet(initDb)) {
        QTextStream in(stdin), out(stdout), err(stderr);
        return kovrel::initDatabase(installation, parser.value(admin), in, out, err);
    }
    if (parser.isSet(copyDbTo)) {
        QTextStream out(stdout), err(stderr);
        return kovrel::copyDatabaseTo(installation, parser.value(copyDbTo), out, err);
    }
    return runProgram(installation);
}
