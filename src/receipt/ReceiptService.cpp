/*
 * Writes, replaces and deletes goods receipts: headers in comp_in, rows in comp_in_data, stock
 * through stockledger and serial numbers through serialregistry, each operation in one
 * m_db.inTransaction call. A write checks the rows first, then writeReceipt inserts the header,
 * raises stock, writes the rows (updating component prices where a row carries new ones) and
 * receives the serials. Replacing or deleting detaches the receipt's serials, removes the header
 * by the stamp the user saw, takes the stock off, deletes the rows and finally drops the detached
 * serials. The listing queries share headerColumns, the listedReceipts joins and filterConditions,
 * and page newest first by in_id.
 */
#include "receipt/ReceiptService.h"

#include "core/Errors.h"
#include "data/SerialRegistry.h"
#include "data/SqlDialect.h"
#include "data/StockLedger.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QMap>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace {

// componentChoices compares the group id with this value; when they are equal, no group condition
// is added.
constexpr int noneId = -1234; // the "all" entry of a lookup combo

// The payed column holds these text flags; only "t" reads back as paid.
const QString paidFlag = QStringLiteral("t");
const QString unpaidFlag = QStringLiteral("f");

// One comp_in_data row per receipt row, with its quantity in col and the unit price.
const QString insertRowSql =
    QStringLiteral("INSERT INTO comp_in_data (f_in_id, f_comp_id, col, price) "
                   "VALUES (:f_in_id, :f_comp_id, :col, :price)");
// A receipt may confirm new prices for its components.
const QString writePricesSql =
    QStringLiteral("UPDATE component SET buy_price=:buy_price, sell_price=:sell_price, "
                   "random=random + 1 "
                   "WHERE comp_id=:comp_id");
// Pieces summed per component, so two rows of one component come back as a single sum.
const QString storedPiecesSql = QStringLiteral(
    "SELECT f_comp_id, sum(col) FROM comp_in_data WHERE f_in_id=:f_in_id GROUP BY f_comp_id");
const QString deleteRowsSql = QStringLiteral("DELETE FROM comp_in_data WHERE f_in_id=:f_in_id");
const QString storedPricesSql =
    QStringLiteral("SELECT buy_price, sell_price FROM component WHERE comp_id=:comp_id");

// The order here matches the indexes receiptFromQuery reads, 0 to 11.
const QString headerColumns =
    QStringLiteral("comp_in.in_id, comp_in.date_enter, comp_in.suma, comp_in.f_company_id, "
                   "company.company_name, comp_in.payed, comp_in.payed_date, comp_in.kreiraoId, "
                   "employee.last_name, employee.first_name, comp_in.random, "
                   "comp_in.supplier_warranty_months");
// Extra columns selected after headerColumns start at this index.
constexpr int headerColumnCount = 12;
// As the overview lists them, only receipts whose creator and company exist.
const QString listedReceipts =
    QStringLiteral(" FROM comp_in JOIN employee ON comp_in.kreiraoId=employee.employee_id "
                   "JOIN company ON comp_in.f_company_id=company.company_id");
// Appended after listedReceipts to get one result line per receipt row.
const QString listedRows =
    QStringLiteral(" JOIN comp_in_data ON comp_in_data.f_in_id=comp_in.in_id "
                   "JOIN component ON component.comp_id=comp_in_data.f_comp_id");

// The creator's name is the last name, a space and the first name; with readReceipt's LEFT JOINs a
// missing employee leaves just the space.
StoredReceipt receiptFromQuery(const QSqlQuery &query) {
    StoredReceipt receipt;
    receipt.id = query.value(0).toInt();
    receipt.receiptDate = SqlDialect::fromDbDate(query.value(1));
    receipt.total = query.value(2).toDouble();
    receipt.companyId = query.value(3).toInt();
    receipt.companyName = query.value(4).toString();
    // Any value other than "t" is unpaid.
    receipt.paid = query.value(5).toString() == paidFlag;
    receipt.paymentDate = SqlDialect::fromDbDate(query.value(6));
    receipt.creatorId = query.value(7).toInt();
    receipt.creatorName = query.value(8).toString() + u' ' + query.value(9).toString();
    receipt.stamp = query.value(10).toInt();
    receipt.supplierWarrantyMonths = query.value(11).toInt();
    return receipt;
}

// The filter's conditions, each on a column of comp_in; only parameters carry values.
QString filterConditions(const ReceiptFilter &filter, QVariantMap &params) {
    // "1=1" lets each condition, and the conditions callers append, start with AND.
    QString conditions = QStringLiteral(" WHERE 1=1");
    if (filter.from) {
        conditions += QStringLiteral(" AND comp_in.date_enter>=:dateFrom");
        params.insert("dateFrom", SqlDialect::toDbDate(*filter.from));
    }
    if (filter.to) {
        conditions += QStringLiteral(" AND comp_in.date_enter<=:dateTo");
        params.insert("dateTo", SqlDialect::toDbDate(*filter.to));
    }
    // With the "all companies" value the receipts of every supplier are listed.
    if (filter.companyId != ReceiptFilter::allCompanies) {
        conditions += QStringLiteral(" AND comp_in.f_company_id=:f_company_id");
        params.insert("f_company_id", filter.companyId);
    }
    // Unticked, paid and unpaid receipts are both listed; there is no "paid only" case.
    if (filter.unpaidOnly) {
        conditions += QStringLiteral(" AND comp_in.payed=:payed");
        params.insert("payed", unpaidFlag);
    }
    return conditions;
}

// Runs before any transaction starts. No rows is refused, and so is any row with fewer than 1
// piece, a price not above 0 (NaN included) or more serials than pieces. Example: quantity 2 with
// 3 serials is refused, 2 with 1 passes this check.
void requireValidRows(const QList<ReceiptRow> &rows) {
    if (rows.isEmpty())
        throw UserError(kovrel::lang(LanguageLine::ReceiptHasNoRows));
    for (const ReceiptRow &row : rows)
        // A serial number names one piece: never more of them than pieces.
        if (row.quantity < 1 || !(row.price > 0) || row.serials.size() > row.quantity)
            throw UserError(kovrel::lang(LanguageLine::PriceAndQuantityInvalid));
}

} // namespace

ReceiptService::ReceiptService(Database &db) : m_db(db) {}

// Returns the new receipt's number.
int ReceiptService::insertReceipt(const Receipt &receipt, int stamp) {
    requireValidRows(receipt.rows);
    return m_db.inTransaction([&] { return writeReceipt(receipt, stamp, StockCause::Receipt); });
}

int ReceiptService::replaceReceipt(int receiptId, int rememberedStamp, const Receipt &receipt,
                                   int newStamp) {
    requireValidRows(receipt.rows);
    // The old serials are detached before the old receipt is removed and dropped only after the
    // new one is written. The return value is the new receipt's number, not receiptId.
    return m_db.inTransaction([&] {
        serialregistry::detachReceipt(m_db, receiptId);
        removeReceipt(receiptId, rememberedStamp, StockCause::ReceiptChange);
        const int written = writeReceipt(receipt, newStamp, StockCause::ReceiptChange);
        serialregistry::dropDetached(m_db);
        return written;
    });
}

void ReceiptService::deleteReceipt(int receiptId, int seenStamp) {
    // The same order as a replace, with nothing written between remove and drop.
    m_db.inTransaction([&] {
        serialregistry::detachReceipt(m_db, receiptId);
        removeReceipt(receiptId, seenStamp, StockCause::ReceiptDeletion);
        serialregistry::dropDetached(m_db);
    });
}

int ReceiptService::writeReceipt(const Receipt &receipt, int stamp, StockCause cause) {
    // Another workstation may have deleted the company since the screen listed it.
    if (!m_db.isValueUsed(QStringLiteral("company"), QStringLiteral("company_id"),
                          receipt.companyId))
        throw UserError(kovrel::lang(LanguageLine::ChosenSupplierVanished));
    // The payment date comes from Receipt::paymentDate(); insertRow gives back the new in_id.
    const int receiptId = m_db.insertRow(
        QStringLiteral("comp_in"), {{"kreiraoId", receipt.creatorId},
                                    {"date_enter", SqlDialect::toDbDate(receipt.receiptDate)},
                                    {"suma", receipt.total},
                                    {"f_company_id", receipt.companyId},
                                    {"payed", receipt.paid ? paidFlag : unpaidFlag},
                                    {"payed_date", SqlDialect::toDbDate(receipt.paymentDate())},
                                    {"random", stamp},
                                    {"supplier_warranty_months", receipt.supplierWarrantyMonths}});
    // Stock is moved before the rows are inserted; raiseStock throws if a component is gone.
    raiseStock(receiptId, receipt, cause);
    for (const ReceiptRow &row : receipt.rows)
        writeRow(receiptId, row);
    receiveSerials(receiptId, receipt);
    return receiptId;
}

// The pieces received by serial number, each with the supplier's warranty: the receipt's own
// months, else the supplier's usual ones.
void ReceiptService::receiveSerials(int receiptId, const Receipt &receipt) {
    // Missing serial numbers are refused before any are received.
    requireSerialsWhereAsked(receipt.rows);
    const auto supplier = m_db.firstRow(
        QStringLiteral("SELECT company_name, warranty_months FROM company WHERE company_id=:id"),
        {{"id", receipt.companyId}});
    // The receipt's own months when above 0, else the supplier's warranty_months, else 0. Example:
    // receipt 0 and supplier 24 give midnight of the receipt date plus 24 months; 0 gives a null
    // date-time.
    const int months = receipt.supplierWarrantyMonths > 0
                           ? receipt.supplierWarrantyMonths
                           : (supplier ? supplier->value(1).toInt() : 0);
    const QDateTime until =
        months > 0 ? QDateTime(receipt.receiptDate.date().addMonths(months), QTime(0, 0))
                   : QDateTime();
    const serialregistry::Posting posting{receiptId,
                                          supplier ? supplier->value(0).toString() : QString(),
                                          receipt.receiptDate, receipt.creatorId};
    for (const ReceiptRow &row : receipt.rows)
        serialregistry::receive(m_db, receiptId, row.componentId, row.serials, until, posting);
}

// Every component of the receipt gets its pieces and a ledger row; a component another
// workstation deleted meanwhile is named.
void ReceiptService::raiseStock(int receiptId, const Receipt &receipt, StockCause cause) {
    // Quantities are summed per component: rows of component 7 with 2 and 3 pieces move 5 in one
    // entry.
    QMap<int, int> pieces;
    for (const ReceiptRow &row : receipt.rows)
        pieces[row.componentId] += row.quantity;
    const int moved = stockledger::moveStock(m_db, pieces, {cause, receiptId, receipt.creatorId});
    // moveStock reports how many components it moved. On a shortfall, the first row whose
    // component is missing is named in the error.
    if (moved == pieces.size())
        return;
    const QSet<int> missing = stockledger::missingComponents(m_db, pieces.keys());
    for (const ReceiptRow &row : receipt.rows)
        if (missing.contains(row.componentId))
            throw UserError(kovrel::lang(LanguageLine::ReceiptComponentVanished) +
                            row.componentName);
}

void ReceiptService::writeRow(int receiptId, const ReceiptRow &row) {
    // Confirmed new buy and sell prices are written to the component before its row.
    if (row.newPrices)
        m_db.run(writePricesSql, {{"buy_price", row.newPrices->buyPrice},
                                  {"sell_price", row.newPrices->sellPrice},
                                  {"comp_id", row.componentId}});
    m_db.run(insertRowSql, {{"f_in_id", receiptId},
                            {"f_comp_id", row.componentId},
                            {"col", row.quantity},
                            {"price", row.price}});
}

// The header goes first, by the stamp the user saw: a second workstation rewriting or
// deleting the same receipt at once waits for it, is then refused, and never takes the
// receipt's stock off twice.
void ReceiptService::removeReceipt(int receiptId, int seenStamp, StockCause cause) {
    // The creator is read before the header is deleted, so the stock posting can name them.
    const int creatorId =
        m_db.scalar(QStringLiteral("SELECT kreiraoId FROM comp_in WHERE in_id=:id"),
                    {{"id", receiptId}})
            .toInt();
    m_db.deleteStamped(QStringLiteral("comp_in"), QStringLiteral("in_id"), receiptId, seenStamp);
    takeOffStock(receiptId, {cause, receiptId, creatorId});
}

void ReceiptService::takeOffStock(int receiptId, const StockPosting &posting) {
    QMap<int, int> pieces;
    QSqlQuery stored = m_db.run(storedPiecesSql, {{"f_in_id", receiptId}});
    // Sums are negated, so moveStock lowers stock by what the receipt had raised.
    while (stored.next())
        pieces.insert(stored.value(0).toInt(), -stored.value(1).toInt());
    stockledger::moveStock(m_db, pieces, posting);
    // The rows go only after the stock is moved, because storedPiecesSql reads them.
    m_db.run(deleteRowsSql, {{"f_in_id", receiptId}});
}

// A component whose group asks for serial numbers is received with one for every piece.
void ReceiptService::requireSerialsWhereAsked(const QList<ReceiptRow> &rows) {
    for (const ReceiptRow &row : rows) {
        // A row with a serial for every piece needs no lookup. Otherwise a group whose
        // serials_required is non-zero stops the write, naming the component; a component with no
        // matching group passes.
        if (row.serials.size() >= row.quantity)
            continue;
        const auto asked = m_db.lookupRow(
            QStringLiteral("SELECT g.serials_required, c.comp_name FROM component c JOIN grupe g "
                           "ON g.group_id=c.f_group_id WHERE c.comp_id=:id"),
            {{"id", row.componentId}});
        if (asked && asked->value(0).toInt() != 0)
            throw UserError(
                kovrel::lang(LanguageLine::SerialsRequiredFor).arg(asked->value(1).toString()));
    }
}

// True when the component table has at least one row.
bool ReceiptService::anyComponentExists() {
    return m_db.firstRow(QStringLiteral("SELECT comp_id FROM component LIMIT 1")).has_value();
}

QList<ReceiptRow> ReceiptService::loadReceiptRows(int receiptId) {
    // Rows come back in the order the dialect gives for how comp_in_data was written.
    QSqlQuery query =
        m_db.run(QStringLiteral(
                     "SELECT comp_in_data.f_comp_id, component.comp_name, comp_in_data.col, "
                     "comp_in_data.price FROM comp_in_data JOIN component ON "
                     "component.comp_id=comp_in_data.f_comp_id WHERE comp_in_data.f_in_id=:f_in_id "
                     "ORDER BY ") +
                     m_db.dialect().writeOrder(QStringLiteral("comp_in_data")),
                 {{"f_in_id", receiptId}});
    QList<ReceiptRow> rows;
    while (query.next()) {
        ReceiptRow row;
        row.componentId = query.value(0).toInt();
        row.componentName = query.value(1).toString();
        row.quantity = query.value(2).toInt();
        row.price = query.value(3).toDouble();
        rows.append(row);
    }
    // The serial numbers received go with the first row of their component.
    QSqlQuery serials = m_db.run(
        QStringLiteral("SELECT f_comp_id, serial FROM serial_numbers WHERE f_in_id=:f_in_id "
                       "ORDER BY serial_id"),
        {{"f_in_id", receiptId}});
    // Each serial goes to the first row of its component, so with two rows of component 7 the
    // first holds all of them.
    while (serials.next())
        for (ReceiptRow &row : rows)
            if (row.componentId == serials.value(0).toInt()) {
                row.serials << serials.value(1).toString();
                break;
            }
    return rows;
}

std::optional<WholeReceipt> ReceiptService::readWholeReceipt(int receiptId) {
    // Header and rows are both read within the one SnapshotRead; a missing header gives nullopt,
    // and the rows are then not read.
    SnapshotRead moment(m_db);
    std::optional<StoredReceipt> header = readReceipt(receiptId);
    if (!header)
        return std::nullopt;
    return WholeReceipt{*header, loadReceiptRows(receiptId)};
}

std::optional<StoredReceipt> ReceiptService::readReceipt(int receiptId) {
    // LEFT JOINs keep a receipt readable when its creator or company row is gone, unlike the
    // listings.
    QSqlQuery query = m_db.run(
        QStringLiteral("SELECT ") + headerColumns +
            QStringLiteral(
                " FROM comp_in LEFT JOIN employee ON comp_in.kreiraoId=employee.employee_id "
                "LEFT JOIN company ON comp_in.f_company_id=company.company_id "
                "WHERE comp_in.in_id=:in_id"),
        {{"in_id", receiptId}});
    if (!query.next())
        return std::nullopt;
    return receiptFromQuery(query);
}

QList<PriceQuestion> ReceiptService::priceQuestions(const QList<ReceiptRow> &rows) {
    QList<PriceQuestion> questions;
    for (int i = 0; i < rows.size(); ++i) {
        const auto stored = m_db.lookupRow(storedPricesSql, {{"comp_id", rows[i].componentId}});
        // A question arises only when the stored buy price differs from the row's price. Example:
        // stored 10, row 12 asks about row i, showing the stored buy and sell prices. A component
        // that is gone is skipped.
        if (!stored || stored->value(0).toDouble() == rows[i].price)
            continue;
        questions.append(
            {i, rows[i].componentName, {stored->value(0).toDouble(), stored->value(1).toDouble()}});
    }
    return questions;
}

LookupList ReceiptService::componentChoices(int groupId, bool makerBeforeName) {
    // With noneId, components of every group are offered.
    const bool oneGroup = groupId != noneId;
    const QString where = oneGroup ? QStringLiteral(" WHERE c.f_group_id=:f_group_id") : QString();
    // With the maker first, components without one sort under an empty maker.
    const QString order = makerBeforeName ? QStringLiteral(" ORDER BY COALESCE(p.naziv_sort, ''), "
                                                           "c.comp_name_sort, c.comp_id")
                                          : QStringLiteral(" ORDER BY c.comp_name_sort, c.comp_id");
    QVariantMap params;
    if (oneGroup)
        params.insert("f_group_id", groupId);
    QSqlQuery query =
        m_db.run(QStringLiteral("SELECT c.comp_id, c.comp_name, p.naziv FROM component c "
                                "LEFT JOIN proizvodjaci p ON p.id=c.f_proizvodjac_Id") +
                     where + order,
                 params);
    LookupList choices;
    while (query.next()) {
        const QString maker = makerBeforeName ? query.value(2).toString() : QString();
        const QString name = query.value(1).toString();
        // Shown as maker, a dash and the name, or just the name when no maker is asked for or
        // found.
        choices.append({maker.isEmpty() ? name : maker + u'-' + name, query.value(0).toInt()});
    }
    return choices;
}

QList<StoredReceipt> ReceiptService::listReceiptsPage(const ReceiptFilter &filter,
                                                      const StoredReceipt *after, int limit) {
    QVariantMap params;
    QString sql = QStringLiteral("SELECT ") + headerColumns + listedReceipts +
                  filterConditions(filter, params);
    // Keyset paging: the next page takes receipt numbers below the last one already shown.
    if (after) {
        sql += QStringLiteral(" AND comp_in.in_id<:after");
        params.insert("after", after->id);
    }
    // The limit is written into the SQL as a number, not as a parameter.
    sql += QStringLiteral(" ORDER BY comp_in.in_id DESC LIMIT %1").arg(limit);
    QSqlQuery query = m_db.run(sql, params);
    QList<StoredReceipt> receipts;
    while (query.next())
        receipts.append(receiptFromQuery(query));
    return receipts;
}

QList<int> ReceiptService::receiptIdsPage(const ReceiptFilter &filter, std::optional<int> before,
                                          int limit) {
    QVariantMap params;
    QString sql =
        QStringLiteral("SELECT comp_in.in_id") + listedReceipts + filterConditions(filter, params);
    if (before) {
        sql += QStringLiteral(" AND comp_in.in_id<:before");
        params.insert("before", *before);
    }
    sql += QStringLiteral(" ORDER BY comp_in.in_id DESC LIMIT %1").arg(limit);
    QSqlQuery query = m_db.run(sql, params);
    QList<int> ids;
    while (query.next())
        ids.append(query.value(0).toInt());
    return ids;
}

// A page holds whole receipts: the next receipts by number, then every row of them, so the
// last line's receipt number is where the next page starts.
QList<ReceiptRowLine> ReceiptService::listReceiptRowsPage(const ReceiptFilter &filter,
                                                          const ReceiptRowLine *after, int limit) {
    QList<ReceiptRowLine> lines;
    // Continues below the receipt of the last line already listed.
    std::optional<int> before = after ? std::optional<int>(after->receipt.id) : std::nullopt;
    while (lines.size() < limit) {
        // Takes the next limit receipt numbers, then every row of them, and loops while fewer than
        // limit lines have been gathered. Receipts without rows add no lines, and a page may end
        // with more than limit lines because receipts are never split.
        const QList<int> ids = receiptIdsPage(filter, before, limit);
        if (ids.isEmpty())
            break;
        // The filter is applied again, because the number range can include receipts the filter
        // excludes.
        QVariantMap params{{"newest", ids.first()}, {"oldest", ids.last()}};
        const QString sql =
            QStringLiteral("SELECT ") + headerColumns +
            QStringLiteral(", component.comp_name, comp_in_data.col, comp_in_data.price") +
            listedReceipts + listedRows + filterConditions(filter, params) +
            QStringLiteral(" AND comp_in.in_id BETWEEN :oldest AND :newest ORDER BY "
                           "comp_in.in_id DESC, ") +
            m_db.dialect().writeOrder(QStringLiteral("comp_in_data"));
        QSqlQuery query = m_db.run(sql, params);
        while (query.next())
            lines.append({receiptFromQuery(query), query.value(headerColumnCount).toString(),
                          query.value(headerColumnCount + 1).toInt(),
                          query.value(headerColumnCount + 2).toDouble()});
        // Fewer numbers than asked for means there are no more receipts.
        if (ids.size() < limit)
            break;
        before = ids.last();
    }
    return lines;
}

ReceiptTotals ReceiptService::receiptTotals(const ReceiptFilter &filter) {
    QVariantMap params;
    // COALESCE makes the sum 0 when nothing matches.
    const auto row =
        m_db.firstRow(QStringLiteral("SELECT count(*), COALESCE(sum(comp_in.suma), 0)") +
                          listedReceipts + filterConditions(filter, params),
                      params);
    if (!row)
        return {};
    return {row->value(0).toInt(), row->value(1).toDouble()};
}

double ReceiptService::rowsTotal(const ReceiptFilter &filter) {
    QVariantMap params;
    // Sums quantity × price over the matching rows, not the stored receipt totals.
    return m_db
        .scalar(QStringLiteral("SELECT COALESCE(sum(comp_in_data.col * comp_in_data.price), 0)") +
                    listedReceipts + listedRows + filterConditions(filter, params),
                params)
        .toDouble();
}
