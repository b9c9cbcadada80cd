#pragma once

#include "data/Database.h"

#include <QString>
#include <QStringList>
#include <memory>

// A synthetic large shop for the benchmarks, built through the program's own schema from a
// fixed seed: 100 000 components in 40 groups from 200 makers, 50 000 customers, 500
// suppliers, 20 000 goods receipts with 100 000 rows and 272 000 sale documents with
// 1 000 000 lines over three years. The file is built once and reused while it exists.
struct LargeShopSize {
    int components = 100000;
    int customers = 50000;
    int suppliers = 500;
    int receipts = 20000;
    int receiptRows = 100000;
    int sales = 272000;
    int saleLines = 1000000;

    // The owner, the groups and the makers only: a shop on its first day.
    static LargeShopSize firstDay() { return {0, 0, 0, 0, 0, 0, 0}; }
};

// The value after `option` on a benchmark's command line; empty when it is not given.
QString argumentAfter(const QStringList &args, const QString &option);

// The shop a benchmark works on: --shop-folder DIR, else large-shop/ in the current folder;
// --small takes a tenth of the large shop in large-shop-small/.
struct ShopArguments {
    QString folder;
    LargeShopSize size;
    static ShopArguments from(const QStringList &args);
};

class LargeShop {
public:
    static constexpr auto ownerPassword = "owner";
    enum class Statistics { None, Analyzed };

    // Opens the shop in folder, building it first when the folder holds none.
    static std::unique_ptr<Database> open(const QString &folder, const LargeShopSize &size = {});
    static void build(Database &db, const LargeShopSize &size);
    // The planner's statistics of the file: none (as a shop's file starts) or freshly taken.
    static void setStatistics(Database &db, Statistics statistics);
    // A copy of the shop's file in workFolder, opened: benchmarks that write (or whose
    // connection may write statistics as it closes) leave the shop itself untouched.
    static std::unique_ptr<Database> openCopy(const QString &folder, const QString &workFolder,
                                              const LargeShopSize &size = {});
    // Writes the shop's receipts and sales into the stock ledger when it holds less.
    static void giveLedgerHistory(Database &db);
    // A tenth of the large shop, for a quick run (--small).
    static LargeShopSize tenth();
};
