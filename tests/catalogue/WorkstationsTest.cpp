#include "catalogue/ComponentService.h"
#include "support/TestEngine.h"
#include "support/TestInstallation.h"

#include "data/Database.h"
#include "data/StockLedger.h"
#include "stock/StockCheckService.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

constexpr int workers = 4;
constexpr int rounds = 100; // three saves each: a few hundred writes per workstation

class Workstations : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};

    int addComponent(const QString &name, int number) {
        const int id = inst.db().insertRow("component", {{"comp_name", name},
                                                         {"number", number},
                                                         {"random", 1},
                                                         {"kreiraoId", inst.adminId()}});
        // The opening stock through the ledger, so the stock is proved from the start.
        stockledger::recordStockSet(inst.db(), id, number, {});
        return id;
    }
};

// Four processes save names and change the stock of the same components at once: every
// change lands, no name is saved twice, and no workstation meets a lock failure (the file's
// busy wait behind BEGIN IMMEDIATE, the server's retries of a conflicting transaction).
TEST_P(Workstations, FourProcessesWritingAtOnceLoseNothing) {
    const std::vector<int> ids = {addComponent("Disk", 1000), addComponent("Fan", 1000),
                                  addComponent("Case", 1000)};
    QStringList idList;
    for (int id : ids)
        idList << QString::number(id);
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int worker = 0; worker < workers; ++worker) {
        auto process = std::make_unique<QProcess>();
        process->start(KOVREL_WRITE_WORKER, {inst.folders().database, QString::number(worker),
                                             QString::number(rounds), idList.join(u',')});
        processes.push_back(std::move(process));
    }
    QMap<int, int> expected;
    for (int id : ids)
        expected[id] = 1000;
    for (auto &process : processes) {
        ASSERT_TRUE(process->waitForFinished(240000));
        ASSERT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        for (const QString &line :
             QString::fromUtf8(process->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
            expected[line.section(u' ', 0, 0).toInt()] += line.section(u' ', 1, 1).toInt();
    }
    Database &db = inst.db();
    for (int id : ids)
        EXPECT_EQ(db.scalar("SELECT number FROM component WHERE comp_id=:id", {{"id", id}}).toInt(),
                  expected[id])
            << id;
    EXPECT_EQ(db.scalar("SELECT count(*) FROM grupe").toInt(), workers * rounds + rounds);
    EXPECT_FALSE(db.firstRow("SELECT group_name_key FROM grupe GROUP BY group_name_key "
                             "HAVING count(*) > 1"));
    // Every movement of every workstation is in the ledger, each with its running balance.
    EXPECT_TRUE(StockCheckService(inst.db()).findDiscrepancies().isEmpty());
}

KOVREL_ON_EVERY_ENGINE(Workstations);

} // namespace
