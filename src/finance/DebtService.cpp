/*
 * Reads and writes debt entries (dugovanja) and the creditors and debtors they belong to
 * (poverioci) through the service's database and creator id. Lists are read in keyset pages: the
 * filter's conditions, then a condition on the previous page's last row in the chosen sort order,
 * then that order and a limit, with readEveryPage joining the pages. Saves check their input and
 * throw UserError with a language line. The database check and the write then run in one
 * transaction. Each row carries a random stamp that a later update or delete must match. Deleting
 * a party also deletes its entries in the same transaction.
 */
#include "finance/DebtService.h"

#include "core/Errors.h"
#include "core/Stamps.h"
#include "data/KeysetPage.h"
#include "data/SqlDialect.h"
#include "data/TextSql.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QSqlQuery>

namespace {

// Every saved entry's date is stored at 9:00 of its day.
const QTime entryTime(9, 0);

// The column order is what entryFromQuery reads by index 0 to 10; changing one means changing the
// other.
const QString debtColumns = QStringLiteral(
    "SELECT d.id, d.f_duznik_id, d.opis, d.datum, d.dugovanje, d.potraznja, d.aktivan, "
    "d.f_kreirao_id, e.username, d.random, e.username_sort");

// The entries of the filter; only parameters carry the user's text.
QString debtConditions(const SqlDialect &dialect, const DebtFilter &filter, QVariantMap &params) {
    QString sql =
        QStringLiteral(" FROM dugovanja d JOIN employee e ON d.f_kreirao_id=e.employee_id "
                       "WHERE d.f_duznik_id=:party AND d.datum>=:od AND d.datum<=:do");
    params.insert(QStringLiteral("party"), filter.partyId);
    params.insert(QStringLiteral("od"), SqlDialect::toDbDate(QDateTime(filter.from, QTime(0, 0))));
    params.insert(QStringLiteral("do"),
                  SqlDialect::toDbDate(QDateTime(filter.to, QTime(23, 59, 59, 999))));
    if (!filter.description.isEmpty()) {
        // The user's text is bound unchanged as the pattern of the dialect's case-ignoring
        // comparison.
        sql += QStringLiteral(" AND d.opis %1 :opis").arg(dialect.likeIgnoringCase());
        params.insert(QStringLiteral("opis"), filter.description);
    }
    if (filter.activeOnly)
        sql += QStringLiteral(" AND d.aktivan=1");
    return sql;
}

// Each order ends with d.id so that no two rows tie, which keyset paging needs. The terms must
// match debtSortValues one for one and in the same order.
QList<SortTerm> debtOrder(const SqlDialect &dialect, int sort) {
    const SortTerm date{QStringLiteral("d.datum"), true};
    const SortTerm description{textsql::orderBy(
        dialect, {QStringLiteral("dugovanja"), QStringLiteral("opis"), QStringLiteral("d.")})};
    const SortTerm debt{QStringLiteral("d.dugovanje"), true};
    const SortTerm claim{QStringLiteral("d.potraznja"), true};
    const SortTerm creator{QStringLiteral("e.username_sort")};
    const SortTerm id{QStringLiteral("d.id")};
    switch (sort) {
    case DebtFilter::ByDate:
        return {date, description, debt, id};
    case DebtFilter::ByDebt:
        return {debt, description, date, id};
    case DebtFilter::ByClaim:
        return {claim, description, date, id};
    case DebtFilter::ByCreator:
        return {creator, date, description, debt, id};
    default:
        return {id};
    }
}

// These are the values of a row's sort terms, which the next page's condition compares against.
// The date goes through toDbDate so that it compares like the stored column, and the creator uses
// username_sort rather than the name shown.
QVariantList debtSortValues(const DebtEntry &entry, const QString &creatorSortKey, int sort) {
    const QVariant date = SqlDialect::toDbDate(entry.date);
    switch (sort) {
    case DebtFilter::ByDate:
        return {date, entry.description, entry.debt, entry.id};
    case DebtFilter::ByDebt:
        return {entry.debt, entry.description, date, entry.id};
    case DebtFilter::ByClaim:
        return {entry.claim, entry.description, date, entry.id};
    case DebtFilter::ByCreator:
        return {creatorSortKey, date, entry.description, entry.debt, entry.id};
    // An unknown sort orders by id alone, matching debtOrder's default.
    default:
        return {entry.id};
    }
}

DebtEntry entryFromQuery(const QSqlQuery &query, int sort) {
    DebtEntry entry;
    entry.id = query.value(0).toInt();
    entry.partyId = query.value(1).toInt();
    entry.description = query.value(2).toString();
    entry.date = SqlDialect::fromDbDate(query.value(3));
    entry.debt = query.value(4).toDouble();
    entry.claim = query.value(5).toDouble();
    entry.active = query.value(6).toInt() != 0;
    entry.creatorId = query.value(7).toInt();
    entry.creatorName = query.value(8).toString();
    // The stamp is the row's random column, which updates and deletes must match.
    entry.stamp = query.value(9).toInt();
    entry.sortValues = debtSortValues(entry, query.value(10).toString(), sort);
    return entry;
}

const QString partyColumns = QStringLiteral(
    "SELECT p.id, p.naziv, p.adresa, p.telefon, p.grad, p.email, p.zemlja, p.aktivan, p.random, "
    "(SELECT sum(d.potraznja)-sum(d.dugovanje) FROM dugovanja d WHERE d.f_duznik_id=p.id), "
    "p.naziv_sort FROM poverioci p");

PartyRecord partyFromQuery(const QSqlQuery &query) {
    PartyRecord party;
    party.id = query.value(0).toInt();
    party.name = query.value(1).toString();
    party.address = query.value(2).toString();
    party.phone = query.value(3).toString();
    party.city = query.value(4).toString();
    party.email = query.value(5).toString();
    party.country = query.value(6).toString();
    party.active = query.value(7).toInt() != 0;
    party.stamp = query.value(8).toInt();
    party.balance = query.value(9).toDouble();
    party.nameSortKey = query.value(10).toString();
    return party;
}

} // namespace

QList<DebtEntry> DebtService::entriesPage(const DebtFilter &filter, const DebtEntry *after,
                                          int limit) {
    // A party not yet saved has no entries, so no query is run.
    if (filter.partyId == PartyRecord::newParty)
        return {};
    QVariantMap params;
    const MixedKeysetOrder order(debtOrder(m_db.dialect(), filter.sort));
    const QString sql =
        debtColumns + debtConditions(m_db.dialect(), filter, params) + QStringLiteral(" AND ") +
        order.condition(after ? &after->sortValues : nullptr, params) + order.orderBy(limit);
    QSqlQuery query = m_db.run(sql, params);
    QList<DebtEntry> rows;
    while (query.next())
        rows.append(entryFromQuery(query, filter.sort));
    return rows;
}

QList<DebtEntry> DebtService::entries(const DebtFilter &filter) {
    return readEveryPage<DebtEntry>(
        [&](const DebtEntry *after, int limit) { return entriesPage(filter, after, limit); });
}

// Sums every row the filter matches, with no paging; when no row matches, the sums are null and
// read as 0.
DebtTotals DebtService::totals(const DebtFilter &filter) {
    if (filter.partyId == PartyRecord::newParty)
        return {};
    QVariantMap params;
    const auto row = m_db.firstRow(QStringLiteral("SELECT sum(d.dugovanje), sum(d.potraznja)") +
                                       debtConditions(m_db.dialect(), filter, params),
                                   params);
    if (!row)
        return {};
    return {row->value(0).toDouble(), row->value(1).toDouble()};
}

int DebtService::saveDebt(const DebtInput &input) {
    // A new party or a non-positive id is refused before anything is read.
    if (input.partyId == PartyRecord::newParty || input.partyId <= 0)
        throw UserError(kovrel::lang(LanguageLine::ChooseCreditorDebtor));
    // Written as a negation so that a NaN amount is refused along with zero and negative amounts.
    if (!(input.amount > 0))
        throw UserError(kovrel::lang(LanguageLine::DebtAmountMustBePositive));
    const QString description = input.description.trimmed();
    if (description.isEmpty())
        throw UserError(kovrel::lang(LanguageLine::EnterDescription));
    // The amount goes to one of the two columns and the other gets 0; a claim of 50 stores
    // dugovanje 0 and potraznja 50.
    const QVariantMap values = {{"opis", description},
                                {"datum", SqlDialect::toDbDate(QDateTime(input.date, entryTime))},
                                {"dugovanje", input.isClaim ? 0.0 : input.amount},
                                {"potraznja", input.isClaim ? input.amount : 0.0},
                                {"f_kreirao_id", m_creatorId},
                                {"f_duznik_id", input.partyId},
                                {"aktivan", input.active ? 1 : 0}};
    return m_db.inTransaction([&] {
        // Another workstation may have deleted the party, with its entries, meanwhile.
        m_db.requireRowExists(QStringLiteral("poverioci"), QStringLiteral("id"), input.partyId,
                              LanguageLine::ChosenPartyVanished);
        if (input.id == DebtEntry::newEntry) {
            QVariantMap row = values;
            // A new row gets a fresh random stamp; an update keeps checking against the stamp the
            // user saw.
            row.insert(QStringLiteral("random"), kovrel::nextRandomStamp());
            return m_db.insertRow(QStringLiteral("dugovanja"), row);
        }
        const auto stored = m_db.firstRow(
            QStringLiteral("SELECT f_kreirao_id FROM dugovanja WHERE id=:id"), {{"id", input.id}});
        // A row deleted meanwhile gives RowChangedError. A row made by another user may not be
        // changed, even though anyone may delete it.
        if (!stored)
            throw RowChangedError(kovrel::lang(LanguageLine::RecordDeletedByAnotherUser));
        if (stored->value(0).toInt() != m_creatorId)
            throw UserError(kovrel::lang(LanguageLine::OnlyOwnEntriesChangeable));
        m_db.updateStamped(QStringLiteral("dugovanja"), QStringLiteral("id"), input.id,
                           input.rememberedStamp, values);
        return input.id;
    });
}

// Deleting needs neither the creator nor the stamp: an entry gone already is no failure.
void DebtService::deleteDebt(int id) {
    // Runs outside any transaction; an id already gone simply deletes no row.
    m_db.run(QStringLiteral("DELETE FROM dugovanja WHERE id=:id"), {{"id", id}});
}

QList<PartyRecord> DebtService::partiesPage(const PartySearch &search, const PartyRecord *after,
                                            int limit) {
    QVariantMap params;
    // Parties are ordered by their name's sort key, with the id breaking ties.
    const KeysetOrder order({QStringLiteral("p.naziv_sort")}, QStringLiteral("p.id"));
    // Each optional condition ends with " AND ", so the keyset condition always completes the
    // WHERE clause.
    QString sql = partyColumns + QStringLiteral(" WHERE ");
    const QString pattern = search.pattern.trimmed();
    if (!pattern.isEmpty()) {
        sql += QStringLiteral("p.naziv %1 :naziv AND ").arg(m_db.dialect().likeIgnoringCase());
        params.insert(QStringLiteral("naziv"), pattern);
    }
    if (search.activeOnly)
        sql += QStringLiteral("p.aktivan=1 AND ");
    const PageCursor cursor =
        after ? PageCursor::after({after->nameSortKey}, after->id) : PageCursor{};
    sql += order.condition(cursor, params) + order.orderBy(limit);
    QSqlQuery query = m_db.run(sql, params);
    QList<PartyRecord> rows;
    while (query.next())
        rows.append(partyFromQuery(query));
    return rows;
}

QList<PartyRecord> DebtService::parties(const PartySearch &search) {
    return readEveryPage<PartyRecord>(
        [&](const PartyRecord *after, int limit) { return partiesPage(search, after, limit); });
}

// Every active party, read in one query without paging, as name and id pairs sorted like
// partiesPage.
LookupList DebtService::activeParties() {
    LookupList list;
    QSqlQuery query = m_db.run(
        QStringLiteral("SELECT id, naziv FROM poverioci WHERE aktivan=1 ORDER BY naziv_sort, id"));
    while (query.next())
        list.append({query.value(1).toString(), query.value(0).toInt()});
    return list;
}

int DebtService::saveParty(const PartyRecord &party) {
    const QString name = party.name.trimmed();
    if (name.isEmpty())
        throw UserError(kovrel::lang(LanguageLine::EnterName));
    const bool isNew = party.id == PartyRecord::newParty;
    const QVariantMap values = {{"naziv", name},
                                {"adresa", party.address.trimmed()},
                                {"telefon", party.phone.trimmed()},
                                {"grad", party.city.trimmed()},
                                {"zemlja", party.country.trimmed()},
                                {"email", party.email.trimmed()},
                                {"aktivan", party.active ? 1 : 0},
                                {"f_kreirao_id", m_creatorId}};
    return m_db.inTransaction([&] {
        // The name must be unique among the other parties; a new party passes -1 as the id to
        // leave out. The check and the write share one transaction.
        if (m_db.isValueTaken(QStringLiteral("poverioci"), QStringLiteral("naziv"), name,
                              QStringLiteral("id"), isNew ? -1 : party.id))
            throw UserError(kovrel::lang(LanguageLine::CreditorDebtorNameTaken));
        if (!isNew) {
            // The update must match the stamp the party was read with.
            m_db.updateStamped(QStringLiteral("poverioci"), QStringLiteral("id"), party.id,
                               party.stamp, values);
            return party.id;
        }
        QVariantMap row = values;
        row.insert(QStringLiteral("random"), kovrel::nextRandomStamp());
        return m_db.insertRow(QStringLiteral("poverioci"), row);
    });
}

// Counts every entry of the party, active or not.
int DebtService::entryCount(int partyId) {
    return m_db
        .scalar(QStringLiteral("SELECT count(*) FROM dugovanja WHERE f_duznik_id=:id"),
                {{"id", partyId}})
        .toInt();
}

// The party's row goes first, by the stamp the user saw, and takes its entries with it.
void DebtService::deleteParty(int id, int seenStamp) {
    // The entries are deleted only after the stamped delete of the party returns, and both run in
    // one transaction.
    m_db.inTransaction([&] {
        m_db.deleteStamped(QStringLiteral("poverioci"), QStringLiteral("id"), id, seenStamp);
        m_db.run(QStringLiteral("DELETE FROM dugovanja WHERE f_duznik_id=:id"), {{"id", id}});
    });
}
