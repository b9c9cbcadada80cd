#pragma once

#include "data/Database.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

// A creditor or debtor: the other side of the shop's debts and claims.
struct PartyRecord {
    static constexpr int newParty = -1234;

    int id = newParty;
    QString name;
    QString address;
    QString phone;
    QString city;
    QString email;
    QString country;
    bool active = true;
    int stamp = 0;
    // Claims less debts over every entry of the party, whatever its date or state.
    double balance = 0;
    QString nameSortKey;
};

struct PartySearch {
    QString pattern; // matched with LIKE as typed: the user adds any wildcard
    bool activeOnly = true;
};

// One debt or claim.
struct DebtEntry {
    static constexpr int newEntry = -1234;

    int id = newEntry;
    int partyId = 0;
    QString description;
    QDateTime date;
    double debt = 0;  // what the shop owes; 0 for a claim
    double claim = 0; // what is owed to the shop; 0 for a debt
    bool active = true;
    int creatorId = 0;
    QString creatorName; // the user name of the employee who last saved it
    int stamp = 0;
    QVariantList sortValues;
};

// An entry about to be saved, as the screen holds it.
struct DebtInput {
    int id = DebtEntry::newEntry;
    int partyId = PartyRecord::newParty;
    QString description;
    QDate date; // stored at 09:00:00
    double amount = 0;
    bool isClaim = false;
    bool active = true;
    int rememberedStamp = 0;
};

struct DebtFilter {
    // The orders of the sort list, by its entries.
    enum Sort { ById = 0, ByDate = 1, ByDebt = 2, ByClaim = 3, ByCreator = 4 };

    int partyId = PartyRecord::newParty; // none chosen: nothing is listed
    QString description;                 // matched with LIKE as typed; empty: every description
    QDate from;                          // whole days
    QDate to;
    bool activeOnly = false;
    int sort = ById;
};

// The sums of the listed entries. The debts screen's balance is debts less claims, the
// opposite sign of a party's balance.
struct DebtTotals {
    double debts = 0;
    double claims = 0;
    double balance() const { return debts - claims; }
};

// The ledger of debts and claims with creditors and debtors.
class DebtService {
public:
    DebtService(Database &db, int creatorId) : m_db(db), m_creatorId(creatorId) {}

    QList<DebtEntry> entriesPage(const DebtFilter &filter, const DebtEntry *after, int limit);
    QList<DebtEntry> entries(const DebtFilter &filter);
    DebtTotals totals(const DebtFilter &filter);

    // Refuses, in this order: no party (326), an amount not above 0 (307), an empty
    // description (308), a party another workstation deleted (477), a stored entry that
    // another employee saved (309); a changed or deleted entry raises RowChangedError.
    // Returns the entry's id.
    int saveDebt(const DebtInput &input);
    void deleteDebt(int id);

    QList<PartyRecord> partiesPage(const PartySearch &search, const PartyRecord *after, int limit);
    QList<PartyRecord> parties(const PartySearch &search);
    // The parties an entry may be written for: the active ones, by name.
    LookupList activeParties();
    // Refuses an empty name (325) and a name another party holds, letter case ignored (323).
    int saveParty(const PartyRecord &party);
    // The number of entries of the party, whatever their state.
    int entryCount(int partyId);
    // Deletes the party with every entry of it, in one transaction, while the party still
    // carries seenStamp (RowChangedError 260 or 261 otherwise).
    void deleteParty(int id, int seenStamp);

private:
    Database &m_db;
    int m_creatorId;
};
