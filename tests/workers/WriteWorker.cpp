// One workstation of the test of several workstations writing at once: a process of its
// own that saves groups (one of its own and one every worker tries to save) and changes
// the stock of the test's components. Prints the stock changes it made, one line per
// component ("<id> <sum>"); exits 1 on any failure other than a refused taken name.
#include "catalogue/ComponentService.h"
#include "catalogue/NamedListService.h"
#include "core/Errors.h"
#include "data/Database.h"
#include "lang/LanguageTable.h"
#include "support/TestInstallation.h"

#include <QCoreApplication>
#include <QDir>
#include <QMap>
#include <QTextStream>

namespace {

bool isTakenRefusal(const UserError &e) {
    return e.message().startsWith(kovrel::lang(NamedListKind::groups().takenOnInsertLine));
}

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        QTextStream(stderr) << "usage: write-worker DATABASE-FOLDER WORKER ROUNDS COMPONENTS\n";
        return 2;
    }
    const QString folder = args.at(1);
    const int worker = args.at(2).toInt();
    const int rounds = args.at(3).toInt();
    const QStringList components = args.at(4).split(u',');
    TestInstallation::loadEnglish();
    QMap<int, int> changes;
    try {
        Database db(Database::connectionSettingsFor(folder, folder),
                    QStringLiteral("worker%1").arg(worker));
        GroupService groups(db);
        ComponentService stock(db);
        for (int round = 0; round < rounds; ++round) {
            groups.insertGroup(QStringLiteral("Worker %1 round %2").arg(worker).arg(round));
            try {
                groups.insertGroup(QStringLiteral("Shared %1").arg(round));
            } catch (const UserError &e) {
                if (!isTakenRefusal(e))
                    throw;
            }
            const int id = components.at(round % components.size()).toInt();
            const int delta = (round % 2 ? 1 : -1) * (worker + 1) * (round % 5 + 1);
            stock.changeStock(id, delta);
            changes[id] += delta;
        }
    } catch (const UserError &e) {
        QTextStream(stderr) << "worker " << worker << ": " << e.message() << "\n";
        return 1;
    }
    QTextStream out(stdout);
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        out << it.key() << ' ' << it.value() << "\n";
    return 0;
}
