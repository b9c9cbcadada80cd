#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

class Database;

// One service call a workstation makes, written as words so that a second process can make
// it too: "sale-delete 5 812". The calls of the tests of two workstations meeting:
//
//   sale-new COMPONENT QUANTITY NUMBER PROFORMA    a sale of one line (NUMBER "-": none)
//   sale-within-stock COMPONENT QUANTITY           a sale of one line, refused beyond the stock
//   sale-serial COMPONENT SERIAL                   a sale of the one piece with the serial
//   claim-open SERIAL NUMBER                       a claim taken in for the piece
//   sale-resave SALE STAMP QUANTITY                the stored sale with its lines' quantity
//   sale-delete SALE STAMP
//   proformas-delete                               every pro-forma invoice
//   credit-note SALE QUANTITY NUMBER               pieces of the sale's first line taken back
//   component-save COMPONENT STAMP QUANTITY        the components screen's save
//   component-new GROUP NAME
//   component-delete COMPONENT STAMP
//   group-delete GROUP STAMP
//   receipt-resave RECEIPT STAMP QUANTITY          the stored receipt with its rows' quantity
//   receipt-delete RECEIPT STAMP
//   customer-save CUSTOMER STAMP CITY
//   party-delete PARTY STAMP
//   debt-new PARTY AMOUNT
//   import-prices NAME SELL-PRICE                  a price list of one component
//
// STAMP is the version stamp the user saw. A refusal raises UserError or RowChangedError.
namespace race {

void run(Database &db, int userId, const QStringList &call);

// What came of a call: done, or refused with the message the user reads.
struct Outcome {
    bool done = false;
    QString message;

    static Outcome ofDone() { return {true, {}}; }
    static Outcome refusedWith(const QString &message) { return {false, message}; }
    bool operator==(const Outcome &) const = default;
};
void PrintTo(const Outcome &outcome, std::ostream *os);

// Runs the call and tells what came of it.
Outcome outcomeOf(Database &db, int userId, const QStringList &call);

} // namespace race
