/*
 * Stores stock counts. Each count is a row in stocktakes with one stocktake_lines row per
 * component it covers. A line holds the stock at the start, the counted pieces with an is_counted
 * flag, and, once applied, the stock then, the adjustment and the price. start takes the snapshot.
 * countScanned, setCounted and importCounts write pieces in a transaction that first checks
 * through requireCounting that the status is still 0. apply and cancel claim the count against the
 * caller's stamp before closing it with status 1 or 2. Every line reader shares lineColumns,
 * lineTables and lineFrom, so their column order must stay in step.
 */
#include "stock/StocktakeService.h"

#include "core/Errors.h"
#include "core/Stamps.h"
#include "core/TextKeys.h"
#include "data/KeysetPage.h"
#include "data/RowBatches.h"
#include "data/StockLedger.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using kovrel::lang;

const QString table = QStringLiteral("stocktakes");
const QString idColumn = QStringLiteral("stocktake_id");

// The order is the one lineFrom reads by index: 0 component id through 11 name sort key. The price
// comes from the line once the count has status 1 (applied), where apply froze it, and from the
// component while counting.
const QString lineColumns = QStringLiteral(
    "l.f_comp_id, c.comp_name, c.barkod, g.group_name, l.book_at_start, l.counted, "
    "l.is_counted, c.number, l.book_at_apply, l.adjustment, CASE WHEN s.status=1 THEN "
    "l.buy_price ELSE c.buy_price END, c.comp_name_sort");
// Each reader appends its own condition with " AND ..." after this WHERE and must bind :stocktake.
// The LEFT JOIN keeps components without a group, which get an empty group name.
const QString lineTables =
    QStringLiteral(" FROM stocktake_lines l JOIN stocktakes s ON s.stocktake_id=l.f_stocktake_id "
                   "JOIN component c ON c.comp_id=l.f_comp_id LEFT JOIN grupe g "
                   "ON g.group_id=c.f_group_id WHERE l.f_stocktake_id=:stocktake");

// counted is set only when is_counted (index 6) is nonzero, so the 0 stored on an uncounted line
// is never read as zero pieces. bookNow (index 7) is the component's stock when the query ran.
StocktakeLine lineFrom(const QSqlQuery &query) {
    StocktakeLine line;
    line.componentId = query.value(0).toInt();
    line.componentName = query.value(1).toString();
    line.barCode = query.value(2).toString();
    line.groupName = query.value(3).toString();
    line.bookAtStart = query.value(4).toInt();
    if (query.value(6).toInt() != 0)
        line.counted = query.value(5).toInt();
    line.bookNow = query.value(7).toInt();
    line.bookAtApply = query.value(8).toInt();
    line.adjustment = query.value(9).toInt();
    line.buyPrice = query.value(10).toDouble();
    line.nameSort = query.value(11).toString();
    return line;
}

// Parses the stored comma list: "3,,7" gives [3, 7] because empty parts are skipped, and an empty
// text gives an empty list, which stands for every component.
QList<int> groupIdsFrom(const QString &text) {
    QList<int> ids;
    for (const QString &part : text.split(u',', Qt::SkipEmptyParts))
        ids.append(part.toInt());
    return ids;
}

// The inverse of groupIdsFrom: [3, 7] becomes "3,7".
QString groupIdsText(const QList<int> &ids) {
    QStringList parts;
    for (const int id : ids)
        parts << QString::number(id);
    return parts.join(u',');
}

// Reads the columns in stocktakeColumns order. Index 5, the random column, is the stamp that apply
// and cancel compare with seenStamp.
Stocktake stocktakeFrom(const QSqlRecord &row) {
    Stocktake stocktake;
    stocktake.id = row.value(0).toInt();
    stocktake.started = SqlDialect::fromDbDate(row.value(1));
    stocktake.groupIds = groupIdsFrom(row.value(2).toString());
    stocktake.status = static_cast<Stocktake::Status>(row.value(3).toInt());
    stocktake.applied = SqlDialect::fromDbDate(row.value(4));
    stocktake.stamp = row.value(5).toInt();
    return stocktake;
}

const QString stocktakeColumns =
    QStringLiteral("SELECT stocktake_id, date_enter, group_ids, status, applied_date, random "
                   "FROM stocktakes ");

// The pieces typed or read from a file: a whole number, 0 or more.
std::optional<int> countedPieces(const QString &text) {
    // toInt with the ok flag refuses "3.5", "abc" and an empty text, and the trim lets " 4 " give
    // 4. "-1" parses but is refused by the sign check.
    bool ok = false;
    const int pieces = text.trimmed().toInt(&ok);
    if (!ok || pieces < 0)
        return std::nullopt;
    return pieces;
}

} // namespace

StocktakeService::StocktakeService(Database &db, int employeeId)
    : m_db(db), m_employeeId(employeeId) {}

// The open-count check, the insert of the count and the copy of the lines share one transaction,
// so a failure leaves no half-started count. Each line takes the component's current number as
// book_at_start, with every other value 0 until counted or applied.
int StocktakeService::start(const QList<int> &groupIds) {
    return m_db.inTransaction([&] {
        if (m_db.firstRow(QStringLiteral("SELECT stocktake_id FROM stocktakes WHERE status=0")))
            throw UserError(lang(LanguageLine::StocktakeAlreadyOpen));
        const int id = m_db.insertRow(table, {{"date_enter", QDateTime::currentDateTime()},
                                              {"group_ids", groupIdsText(groupIds)},
                                              {"status", 0},
                                              {"kreiraoId", m_employeeId},
                                              {"random", kovrel::nextRandomStamp()}});
        QVariantMap params{{"stocktake", id}};
        QString groups;
        // For groups [3, 7] the IN list gets one named parameter per id, and the same prefix must
        // be used for the names bound into params. An empty list adds no WHERE, so every component
        // gets a line.
        if (!groupIds.isEmpty()) {
            groups = QStringLiteral(" WHERE f_group_id IN (%1)")
                         .arg(rowbatch::parameterList(QStringLiteral("group"), groupIds.size()));
            for (qsizetype i = 0; i < groupIds.size(); ++i)
                params.insert(rowbatch::parameterName(QStringLiteral("group"), i), groupIds.at(i));
        }
        m_db.run(QStringLiteral("INSERT INTO stocktake_lines (f_stocktake_id, f_comp_id, "
                                "book_at_start, counted, is_counted, book_at_apply, adjustment, "
                                "buy_price) SELECT CAST(:stocktake AS INTEGER), comp_id, number, "
                                "0, 0, 0, 0, 0 FROM component") +
                     groups,
                 params);
        // The new count's id, returned through inTransaction.
        return id;
    });
}

std::optional<Stocktake> StocktakeService::openStocktake() {
    // When more than one row has status 0, the highest id is returned.
    const auto row = m_db.firstRow(stocktakeColumns +
                                   QStringLiteral("WHERE status=0 ORDER BY stocktake_id DESC"));
    return row ? std::optional(stocktakeFrom(*row)) : std::nullopt;
}

std::optional<Stocktake> StocktakeService::read(int stocktakeId) {
    const auto row = m_db.firstRow(stocktakeColumns + QStringLiteral("WHERE stocktake_id=:id"),
                                   {{"id", stocktakeId}});
    return row ? std::optional(stocktakeFrom(*row)) : std::nullopt;
}

// A count applied or cancelled (on another workstation too) takes no more pieces.
void StocktakeService::requireCounting(int stocktakeId) {
    // An invalid scalar means no count has this id. A missing count is refused the same way as an
    // applied or cancelled one. The check runs inside each caller's transaction, so it sees the
    // same state as the write that follows.
    const QVariant status =
        m_db.scalar(QStringLiteral("SELECT status FROM stocktakes WHERE stocktake_id=:id"),
                    {{"id", stocktakeId}});
    if (!status.isValid() || status.toInt() != 0)
        throw UserError(lang(LanguageLine::StocktakeClosed));
}

StocktakeLine StocktakeService::lineOf(int stocktakeId, int componentId) {
    // Reads the line with the component's current stock. No row means the line or its component is
    // gone, which is shown as a user error.
    QSqlQuery query = m_db.run(QStringLiteral("SELECT ") + lineColumns + lineTables +
                                   QStringLiteral(" AND l.f_comp_id=:component"),
                               {{"stocktake", stocktakeId}, {"component", componentId}});
    if (!query.next())
        throw UserError(lang(LanguageLine::ComponentVanished));
    return lineFrom(query);
}

StocktakeLine StocktakeService::countScanned(int stocktakeId, const QString &barCode) {
    return m_db.inTransaction([&] {
        requireCounting(stocktakeId);
        // The bar code is trimmed and folded the same way as the stored barkod_key. The second
        // condition keeps components with an empty key from matching.
        const auto component = m_db.lookupRow(
            QStringLiteral("SELECT comp_id, comp_name FROM component WHERE barkod_key=:key "
                           "AND barkod_key<>''"),
            {{"key", kovrel::foldedKey(barCode.trimmed())}});
        if (!component)
            throw UserError(lang(LanguageLine::NoComponentWithBarCode).arg(barCode.trimmed()));
        const int componentId = component->value(0).toInt();
        // A line not yet counted starts at 1 whatever counted holds, and a counted one adds 1.
        // Three scans of a fresh line give 1, 2, 3. No row written means the component has no line
        // here, for example because its group was not chosen at start.
        const int counted = m_db.runRepeated(
            QStringLiteral("UPDATE stocktake_lines SET counted=CASE WHEN is_counted=1 THEN "
                           "counted + 1 ELSE 1 END, is_counted=1 WHERE f_stocktake_id=:stocktake "
                           "AND f_comp_id=:component"),
            {{"stocktake", stocktakeId}, {"component", componentId}});
        if (counted == 0)
            throw UserError(
                lang(LanguageLine::NotInThisStocktake).arg(component->value(1).toString()));
        // The line is re-read in the same transaction, so the caller gets the new count together
        // with the current stock.
        return lineOf(stocktakeId, componentId);
    });
}

void StocktakeService::setCounted(int stocktakeId, int componentId, int counted) {
    // The sign check comes before the transaction. 0 is accepted and marks the line as counted
    // with zero pieces.
    if (counted < 0)
        throw UserError(lang(LanguageLine::EnterWholeNumber));
    m_db.inTransaction([&] {
        requireCounting(stocktakeId);
        const int written = m_db.runRepeated(
            QStringLiteral("UPDATE stocktake_lines SET counted=:counted, is_counted=1 WHERE "
                           "f_stocktake_id=:stocktake AND f_comp_id=:component"),
            {{"counted", counted}, {"stocktake", stocktakeId}, {"component", componentId}});
        // No row written means the component has no line in this count.
        if (written == 0)
            throw UserError(lang(LanguageLine::ComponentVanished));
    });
}

// rows are the data rows after the header: index 0 is reported as row 2. Column 0 is the bar code,
// 1 the name, and 3 the pieces. Refusals are collected instead of thrown, so the accepted rows are
// still written when the one transaction commits.
QStringList StocktakeService::importCounts(int stocktakeId, const QList<QStringList> &rows) {
    return m_db.inTransaction([&] {
        requireCounting(stocktakeId);
        QStringList refused;
        for (qsizetype index = 0; index < rows.size(); ++index) {
            const QStringList &row = rows.at(index);
            const QString rowText = QString::number(index + 2); // after the header row
            const QString countedText = row.value(3).trimmed();
            // A row with no pieces leaves its line as it was, counted or not.
            if (countedText.isEmpty())
                continue; // not counted
            const std::optional<int> counted = countedPieces(countedText);
            if (!counted) {
                refused << rowText + QStringLiteral(": ") + lang(LanguageLine::EnterWholeNumber);
                continue;
            }
            const QString barCode = row.value(0).trimmed();
            const QString name = row.value(1).trimmed();
            // A bar code takes precedence, and the name is looked up only when the bar code cell
            // is empty. Both keys are folded like the stored ones.
            const auto component =
                !barCode.isEmpty()
                    ? m_db.lookupRow(QStringLiteral("SELECT comp_id FROM component WHERE "
                                                    "barkod_key=:key"),
                                     {{"key", kovrel::foldedKey(barCode)}})
                    : m_db.lookupRow(QStringLiteral("SELECT comp_id FROM component WHERE "
                                                    "comp_name_key=:key"),
                                     {{"key", kovrel::foldedKey(name)}});
            const int written =
                component ? m_db.runRepeated(
                                QStringLiteral("UPDATE stocktake_lines SET counted=:counted, "
                                               "is_counted=1 WHERE f_stocktake_id=:stocktake "
                                               "AND f_comp_id=:component"),
                                {{"counted", *counted},
                                 {"stocktake", stocktakeId},
                                 {"component", component->value(0).toInt()}})
                          : 0;
            // An unknown component and a component without a line in this count are both reported
            // as not in this stocktake, named by bar code or else by name.
            if (written == 0)
                refused << rowText + QStringLiteral(": ") +
                               lang(LanguageLine::NotInThisStocktake)
                                   .arg(barCode.isEmpty() ? name : barCode);
        }
        return refused;
    });
}

QList<StocktakeLine> StocktakeService::lines(int stocktakeId) {
    QList<StocktakeLine> lines;
    // comp_id breaks ties between equal sort keys so the order is total.
    QSqlQuery query = m_db.run(QStringLiteral("SELECT ") + lineColumns + lineTables +
                                   QStringLiteral(" ORDER BY c.comp_name_sort, c.comp_id"),
                               {{"stocktake", stocktakeId}});
    while (query.next())
        lines.append(lineFrom(query));
    return lines;
}

QList<StocktakeLine> StocktakeService::linesPage(int stocktakeId, const StocktakeLine *after,
                                                 int limit) {
    // Keyset paging on (comp_name_sort, comp_id): the next page starts after the previous page's
    // last line by those two values, not by an offset. A line counted between page reads therefore
    // does not shift the pages.
    static const KeysetOrder order({QStringLiteral("c.comp_name_sort")},
                                   QStringLiteral("c.comp_id"));
    QVariantMap params{{"stocktake", stocktakeId}};
    const PageCursor cursor =
        after ? PageCursor::after({after->nameSort}, after->componentId) : PageCursor{};
    const QString sql = QStringLiteral("SELECT ") + lineColumns + lineTables +
                        QStringLiteral(" AND ") + order.condition(cursor, params) +
                        order.orderBy(limit);
    QList<StocktakeLine> lines;
    QSqlQuery query = m_db.run(sql, params);
    while (query.next())
        lines.append(lineFrom(query));
    return lines;
}

std::optional<Stocktake> StocktakeService::lastApplied() {
    // Returns the applied count with the highest id.
    const auto row = m_db.firstRow(stocktakeColumns +
                                   QStringLiteral("WHERE status=1 ORDER BY stocktake_id DESC"));
    return row ? std::optional(stocktakeFrom(*row)) : std::nullopt;
}

int StocktakeService::countedLines(int stocktakeId) {
    // Counts lines with is_counted set, so a line counted as 0 pieces is included.
    return m_db
        .scalar(QStringLiteral("SELECT count(*) FROM stocktake_lines WHERE "
                               "f_stocktake_id=:stocktake AND is_counted=1"),
                {{"stocktake", stocktakeId}})
        .toInt();
}

QList<StocktakeLine> StocktakeService::movedSinceStart(int stocktakeId) {
    QList<StocktakeLine> lines;
    // Counted lines whose component's stock now differs from its book_at_start. These are the
    // lines where choosing CountMoment::Now or AtStart gives different adjustments.
    QSqlQuery query =
        m_db.run(QStringLiteral("SELECT ") + lineColumns + lineTables +
                     QStringLiteral(" AND l.is_counted=1 AND c.number<>l.book_at_start "
                                    "ORDER BY c.comp_name_sort, c.comp_id"),
                 {{"stocktake", stocktakeId}});
    while (query.next())
        lines.append(lineFrom(query));
    return lines;
}

// The stock and price at this moment go to every line first; the adjustments follow from them
// and move the stock through the ledger.
void StocktakeService::apply(int stocktakeId, int seenStamp, CountMoment moment) {
    m_db.inTransaction([&] {
        // The stamp claim comes before the status check, so a count changed since the caller read
        // it is refused before anything is written.
        m_db.claimStamped(table, idColumn, stocktakeId, seenStamp);
        requireCounting(stocktakeId);
        const QVariantMap stocktake{{"stocktake", stocktakeId}};
        // Every line, counted or not, takes the component's current number and buy price. A
        // component that no longer exists gives 0 through COALESCE.
        m_db.run(QStringLiteral("UPDATE stocktake_lines SET book_at_apply=COALESCE((SELECT "
                                "number FROM component WHERE comp_id=f_comp_id), 0), "
                                "buy_price=COALESCE((SELECT buy_price FROM component WHERE "
                                "comp_id=f_comp_id), 0) WHERE f_stocktake_id=:stocktake"),
                 stocktake);
        // The base is one of two fixed column names, so the text put into the SQL never comes from
        // input.
        const QString base = moment == CountMoment::Now ? QStringLiteral("book_at_apply")
                                                        : QStringLiteral("book_at_start");
        // Take book_at_start 10, book_at_apply 8 and counted 9. Now gives +1, leaving stock at 9.
        // AtStart gives -1, leaving 7, so the 2 pieces that moved since the start stay on top.
        // Uncounted lines keep adjustment 0.
        m_db.run(QStringLiteral("UPDATE stocktake_lines SET adjustment=counted - %1 WHERE "
                                "f_stocktake_id=:stocktake AND is_counted=1")
                     .arg(base),
                 stocktake);
        QMap<int, int> pieces;
        // The join leaves out lines whose component is gone. Zero adjustments are skipped, so only
        // real changes reach the ledger.
        QSqlQuery adjusted = m_db.run(
            QStringLiteral("SELECT l.f_comp_id, l.adjustment FROM stocktake_lines l JOIN component "
                           "c ON c.comp_id=l.f_comp_id WHERE l.f_stocktake_id=:stocktake AND "
                           "l.is_counted=1 AND l.adjustment<>0"),
            stocktake);
        while (adjusted.next())
            pieces.insert(adjusted.value(0).toInt(), adjusted.value(1).toInt());
        // The pieces are moved through the ledger under the count's id and the employee before the
        // count is marked applied, all in the same transaction.
        stockledger::moveStock(m_db, pieces, {StockCause::Stocktake, stocktakeId, m_employeeId});
        m_db.updateRow(table, idColumn, stocktakeId,
                       {{"status", 1}, {"applied_date", QDateTime::currentDateTime()}});
    });
}

void StocktakeService::cancel(int stocktakeId, int seenStamp) {
    // The same claim and check as apply. Only the status changes to 2, so the lines and the stock
    // stay as they are.
    m_db.inTransaction([&] {
        m_db.claimStamped(table, idColumn, stocktakeId, seenStamp);
        requireCounting(stocktakeId);
        m_db.updateRow(table, idColumn, stocktakeId, {{"status", 2}});
    });
}
