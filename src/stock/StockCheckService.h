#pragma once

#include "data/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>

// A component whose stock the ledger does not prove.
struct StockDiscrepancy {
    int componentId = 0;
    QString componentName;
    int stock = 0;     // the stock stored with the component
    int ledgerSum = 0; // the sum of its ledger rows
    // The first ledger row whose balance is not the running sum of the rows up to it; when
    // every balance holds, 0 and the stock left the ledger after its last row.
    qint64 firstWrongRowId = 0;
    QDateTime firstWrongRowTime;
    int firstWrongBalance = 0;
    int runningSum = 0; // the balance that row should show
};

// Checks, for every component, that its stock equals the sum of its ledger rows and that each
// row's balance is the running sum up to it: one pass over the ledger, at one moment.
class StockCheckService {
public:
    explicit StockCheckService(Database &db);

    // The components the ledger does not prove, by name; empty when all stock is proved.
    QList<StockDiscrepancy> findDiscrepancies();
    // The components checked (every component in the catalogue).
    int componentCount();

private:
    Database &m_db;
};
