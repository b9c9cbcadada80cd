// One workstation of the test of several workstations selling at once: a process of its own
// that saves sales of two components and deletes every fourth one again. Prints how many
// pieces of each component its kept sales took; exits 1 on any failure.
#include "core/Errors.h"
#include "data/Database.h"
#include "sales/SaleService.h"
#include "support/TestInstallation.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 7) {
        QTextStream(stderr) << "usage: sale-worker DATABASE-FOLDER WORKER ROUNDS COMPONENT "
                               "COMPONENT SELLER\n";
        return 2;
    }
    const QString folder = args.at(1);
    const int worker = args.at(2).toInt();
    const int rounds = args.at(3).toInt();
    const int first = args.at(4).toInt(), second = args.at(5).toInt();
    TestInstallation::loadEnglish();
    int kept = 0;
    try {
        Database db(Database::connectionSettingsFor(folder, folder),
                    QStringLiteral("seller%1").arg(worker));
        SaleService sales(db, args.at(6).toInt());
        for (int round = 0; round < rounds; ++round) {
            const int pieces = round % 3 + 1;
            SaleDocument sale;
            sale.saleDate = QDate(2024, 5, 1);
            sale.lines = {{first, pieces, 10, 0, {}}, {second, pieces, 20, 0, {}}};
            const SavedSale saved = sales.saveSale(sale, CustomerAnswer::LeaveCustomers);
            if (round % 4 == 3)
                sales.deleteSale(saved.saleId, saved.stamp);
            else
                kept += pieces;
        }
    } catch (const MessageError &e) {
        QTextStream(stderr) << "worker " << worker << ": " << e.message() << "\n";
        return 1;
    }
    QTextStream(stdout) << kept << "\n";
    return 0;
}
