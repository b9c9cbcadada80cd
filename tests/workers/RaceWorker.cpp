// The other workstation of a test of two workstations meeting: a process of its own that
// makes one service call inside its write transaction, says "ready" when the call is done
// and holds the transaction open until a line arrives on its input; then it commits. A
// transaction the server makes fail as a whole runs again as the program runs it, without
// holding again. The last line tells what came of it: "done", or "refused" and the message.
//
//   race-worker DATABASE-FOLDER EMPLOYEE-ID CALL...   (the calls of support/RaceActions.h)
#include "core/Errors.h"
#include "data/Database.h"
#include "support/RaceActions.h"
#include "support/TestInstallation.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

namespace {

void holdUntilTold(QTextStream &out) {
    out << "ready" << Qt::endl;
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly))
        throw UserError(QStringLiteral("cannot read the input"));
    input.readLine();
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.size() < 4) {
        QTextStream(stderr) << "usage: race-worker DATABASE-FOLDER EMPLOYEE-ID CALL...\n";
        return 2;
    }
    TestInstallation::loadEnglish();
    const QString folder = args.at(1);
    const int userId = args.at(2).toInt();
    const QStringList call = args.mid(3);
    try {
        Database db(Database::connectionSettingsFor(folder, folder), QStringLiteral("held"));
        bool held = false;
        db.inTransaction([&] {
            race::run(db, userId, call);
            if (!held) {
                held = true;
                holdUntilTold(out);
            }
        });
        out << "done" << Qt::endl;
    } catch (const MessageError &e) {
        out << "refused\t" << QString(e.message()).replace(u'\n', u' ') << Qt::endl;
    } catch (const std::exception &e) {
        QTextStream(stderr) << "race-worker: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
