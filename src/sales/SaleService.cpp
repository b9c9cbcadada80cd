/*
 * Saves, loads and deletes sales (invoices and pro-forma invoices) together with their lines,
 * instalments, stock movements and serial-numbered pieces. saveSale first checks every figure.
 * Inside one transaction it claims a stored sale by its stamp and removes the old lines and
 * instalments, keeping the pieces they held. It then checks the invoice number and writes the
 * customer, the document, the lines (moving stock), the instalments and the serials, in that
 * order. A pro-forma takes no stock and sells no pieces, but its components must still exist.
 * stockShortages, unknownSerials and lastInvoiceNumbers only read, so a caller can warn the user
 * before a save.
 */
#include "sales/SaleService.h"

#include "core/AmountFormat.h"
#include "core/Errors.h"
#include "core/Stamps.h"
#include "core/TextKeys.h"
#include "data/Database.h"
#include "data/RowBatches.h"
#include "data/SerialRegistry.h"
#include "data/SqlDialect.h"
#include "data/StockLedger.h"
#include "data/TextSql.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "sales/CreditNoteService.h"
#include "sales/InstalmentSchedule.h"
#include "sales/NumberSeries.h"
#include "sales/SalesOverviewService.h"
#include "sales/StoredAmounts.h"

#include <QMap>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>

namespace {

// The document table and its key, used by the stamped claim and by the inserts, updates and
// deletes below.
const QString saleTable = QStringLiteral("comp_out");
const QString saleIdColumn = QStringLiteral("out_id");

// Only this direction is refused: a stored pro-forma saved as an invoice passes saveSale.
QString saleBecomesProForma() {
    return kovrel::lang(LanguageLine::StoredSaleCannotBecomeProForma);
}

// The pieces of each component on a stored document's lines.
const QString storedPiecesSql = QStringLiteral(
    "SELECT f_comp_id, sum(col) FROM comp_out_data WHERE f_out_id=:id GROUP BY f_comp_id");
// Column order of each inserted line: writeLines builds each row's values in exactly this order,
// so the two must change together.
const QStringList lineColumns{"f_out_id",    "f_comp_id",    "price",    "col",
                              "rabatStavka", "serijskiBroj", "buy_price"};
const QString insertInstalmentSql =
    QStringLiteral("INSERT INTO rate (f_comp_out_id, brojRate, datum, iznos, placeno) "
                   "VALUES (:f_comp_out_id, :brojRate, :datum, :iznos, :placeno)");

const QString deleteInstalmentsSql = QStringLiteral("DELETE FROM rate WHERE f_comp_out_id=:id");
const QString deleteLinesSql = QStringLiteral("DELETE FROM comp_out_data WHERE f_out_id=:id");
// The predracun=1 condition makes the delete affect no row once the document is gone or is no
// longer a pro-forma; deleteProFormas reads that zero as "skip".
const QString deleteProFormaSql =
    QStringLiteral("DELETE FROM comp_out WHERE out_id=:id AND predracun=1");

// A batch of lines in one INSERT, in the order of the sale.
QString insertLinesSql(qsizetype count) {
    // The placeholders come from rowbatch::valueRows for `count` rows, so `count` must equal the
    // number of rows whose parameters writeLines binds.
    return QStringLiteral("INSERT INTO comp_out_data (%1) VALUES %2")
        .arg(lineColumns.join(QStringLiteral(", ")), rowbatch::valueRows(lineColumns, count));
}

// Ids with no component row return nothing, and callers read a missing id as a component deleted
// meanwhile.
QString componentStockSql(qsizetype count) {
    return QStringLiteral("SELECT comp_id, comp_name, number FROM component WHERE comp_id IN (%1)")
        .arg(rowbatch::parameterList(QStringLiteral("id"), count));
}

// The pieces of each component over every line of the sale.
QMap<int, int> piecesByComponent(const QList<SaleLineRecord> &lines) {
    // Repeated lines of one component add up: lines of 2 and 3 pieces of component 5 give {5: 5},
    // with the keys in ascending order.
    QMap<int, int> pieces;
    for (const SaleLineRecord &line : lines)
        pieces[line.componentId] += line.quantity;
    return pieces;
}

// The sale's lines as the credit notes' lines count them.
QList<CreditNoteLine> returnLines(const QList<SaleLineRecord> &lines) {
    // Only component, unit price, rebate and quantity are passed on, in that order, because the
    // credit notes count returned lines by these.
    QList<CreditNoteLine> keys;
    for (const SaleLineRecord &line : lines)
        keys.append({line.componentId, line.unitPrice, line.rebatePercent, line.quantity});
    return keys;
}

// A date is stored as the start of its day; dateOf reads it back through the dialect.
QVariant storedDate(const QDate &date) {
    return date.startOfDay();
}

QDate dateOf(const QVariant &stored) {
    return SqlDialect::fromDbDate(stored).date();
}

SaleDocument documentFromRecord(const QSqlRecord &row) {
    SaleDocument sale;
    sale.id = row.value("out_id").toInt();
    sale.stamp = row.value("random").toInt();
    sale.saleDate = dateOf(row.value("date_enter"));
    // payed is a text flag: only "t" reads as paid, and writeDocument writes "t" or "f".
    sale.paid = row.value("payed").toString() == QLatin1String("t");
    sale.dueDate = dateOf(row.value("payed_date"));
    // Any non-zero predracun reads as a pro-forma.
    sale.proForma = row.value("predracun").toInt() != 0;
    // Ids start at 1: a document without a chosen customer stores 0.
    const int customerId = row.value("customerId").toInt();
    sale.customer.id = customerId > 0 ? customerId : SaleCustomer::none;
    sale.customer.name = row.value("customer_name").toString();
    sale.customer.address = row.value("customer_address").toString();
    sale.customer.city = row.value("customer_city").toString();
    sale.customer.phone = row.value("customer_phone").toString();
    sale.customer.vatNumber = row.value("customer_vatNumber").toString();
    sale.customer.domesticTaxNumber = row.value("customer_pdvNumber").toString();
    sale.configName = row.value("f_config_name").toString();
    sale.invoiceNumber = row.value("out_sifra").toString();
    sale.comment = row.value("comment").toString();
    sale.printComment = row.value("komentar").toString();
    sale.sellerId = row.value("kreiraoId").toInt();
    sale.amounts = storedAmountsOf(row);
    return sale;
}

} // namespace

// m_userId posts stock moves, serial changes and new customers; a re-saved sale keeps its stored
// seller instead.
SaleService::SaleService(Database &db, int userId) : m_db(db), m_userId(userId) {}

namespace {

// The six texts are compared after trimming, so added spaces alone are no change; case still
// counts.
bool sameCustomerTexts(const SaleCustomer &a, const SaleCustomer &b) {
    const auto texts = [](const SaleCustomer &c) {
        QStringList trimmed;
        for (const QString &text :
             {c.name, c.address, c.city, c.phone, c.vatNumber, c.domesticTaxNumber})
            trimmed << text.trimmed();
        return trimmed;
    };
    return texts(a) == texts(b);
}

} // namespace

// No question when the customer name is blank; "save as new" when no stored customer is chosen;
// none when the chosen customer is the same id with unchanged texts; otherwise "update". Example:
// chosen id 7 with only the phone edited gives the update question.
std::optional<LanguageLine> SaleService::customerQuestionLine(const SaleDocument &sale,
                                                              const SaleCustomer &asChosen) {
    if (sale.customer.name.trimmed().isEmpty())
        return std::nullopt;
    if (sale.customer.id == SaleCustomer::none)
        return LanguageLine::QuestionSaveAsNewCustomer;
    if (asChosen.id == sale.customer.id && sameCustomerTexts(sale.customer, asChosen))
        return std::nullopt;
    return LanguageLine::QuestionUpdateChosenCustomer;
}

namespace {

// A quantity of zero passes and only a negative one fails; any finite price passes, negative
// included; the rebate must lie within 0–100 inclusive.
void refuseUnreadableLine(const SaleLineRecord &line) {
    if (line.quantity < 0)
        throw UserError(kovrel::lang(LanguageLine::QuantityMustBeWholeNumber));
    if (!std::isfinite(line.unitPrice))
        throw UserError(kovrel::lang(LanguageLine::EnterValidNumberFor) + u' ' +
                        kovrel::lang(LanguageLine::Price));
    if (!std::isfinite(line.rebatePercent) || line.rebatePercent < 0 || line.rebatePercent > 100)
        throw UserError(kovrel::lang(LanguageLine::RebatePercentInvalid));
}

// Each amount must be finite and not negative; paid amounts are summed as whole thousandths, and
// refusePaidAboveTotal compares that sum with the sale total.
void refuseUnreadableInstalments(const SaleDocument &sale) {
    long long paidInThousandths = 0;
    for (const InstalmentRecord &instalment : sale.instalments) {
        if (!std::isfinite(instalment.amount) || instalment.amount < 0)
            throw UserError(kovrel::lang(LanguageLine::EnterValidNumberFor) + u' ' +
                            kovrel::lang(LanguageLine::Amount));
        if (instalment.paid)
            paidInThousandths += instalmentThousandths(instalment.amount);
    }
    refusePaidAboveTotal(paidInThousandths, sale.amounts.total);
}

// Every figure of a sale must be one a person can read back: no infinity (an absolute tax of
// 1e308 adds up to one), no NaN, no negative quantity, no rebate outside 0-100 %.
void refuseUnreadableFigures(const SaleDocument &sale) {
    for (const SaleLineRecord &line : sale.lines)
        refuseUnreadableLine(line);
    // Every amount column the document will store must be finite as well.
    for (const auto &[column, value] : sale.amounts.writtenColumns())
        if (!std::isfinite(value))
            throw UserError(kovrel::lang(LanguageLine::SaleAmountsTooLarge));
    refuseUnreadableInstalments(sale);
}

} // namespace

// An empty sale and unreadable figures are refused before any database work. All later steps run
// in one inTransaction call, and their order matters: the old content goes before the number check
// and the new lines, so stock moves only by the difference.
SavedSale SaleService::saveSale(const SaleDocument &sale, CustomerAnswer answer) {
    if (sale.lines.isEmpty())
        throw UserError(kovrel::lang(LanguageLine::NoComponentChosen));
    refuseUnreadableFigures(sale);
    return m_db.inTransaction([&] {
        SavedSale saved;
        QMap<int, int> returned; // the pieces of the stored lines, back in stock
        bool keepsItsNumber = false;
        int sellerId = m_userId;
        // A stored sale is claimed before anything moves: of two workstations re-saving or
        // deleting it at once, the second is refused and moves no stock.
        if (sale.isStored()) {
            // The stamp returned by the claim is the one the saved document carries; SavedSale
            // hands it back for the next re-save.
            saved.stamp = m_db.claimStamped(saleTable, saleIdColumn, sale.id, sale.stamp);
            const StoredFacts stored = storedFacts(sale.id);
            // Whether the sale was a pro-forma comes from the database, not from the screen.
            if (!stored.proForma && sale.proForma)
                throw UserError(saleBecomesProForma());
            CreditNoteService::refuseFewerThanReturned(m_db, sale.id, returnLines(sale.lines));
            // returned maps component to the stored pieces, or stays empty for a stored pro-forma;
            // takeStock nets it against the new lines.
            returned = removeContent(sale.id, stored.proForma);
            // A number that repeated another document's before numbers were unique stays
            // with the documents that carry it.
            keepsItsNumber = kovrel::foldedKey(stored.invoiceNumber) ==
                             kovrel::foldedKey(sale.invoiceNumber.trimmed());
            // Whoever re-saves it (to tick an instalment paid), the sale stays its seller's.
            sellerId = stored.sellerId;
        } else {
            // A new sale gets a fresh random stamp.
            saved.stamp = kovrel::nextRandomStamp();
        }
        // isInvoiceNumberTaken skips the sale's own id; a stored sale whose number has the same
        // folded key as before skips the check altogether.
        if (!keepsItsNumber && isInvoiceNumberTaken(sale.invoiceNumber, sale.id))
            throw UserError(kovrel::lang(LanguageLine::InvoiceNumberTaken));
        // A customer row is written only when the user chose to store it and customerQuestionLine
        // has a question; otherwise the chosen id, or none, is only checked to still exist.
        saved.customerId =
            answer == CustomerAnswer::StoreCustomer && customerQuestionLine(sale).has_value()
                ? writeCustomer(sale.customer)
                : requireChosenCustomer(sale.customer);
        saved.saleId =
            writeDocument(sale, {sellerId, saved.customerId, saved.stamp, keepsItsNumber});
        // The cause tells the ledger whether this is a first sale or a change to a stored one; the
        // posting goes under the current user.
        const StockCause cause = sale.isStored() ? StockCause::SaleChange : StockCause::Sale;
        writeLines(saved.saleId, sale, returned, {cause, saved.saleId, m_userId});
        writeInstalments(saved.saleId, sale.instalments);
        sellPieces(saved.saleId, sale);
        return saved;
    });
}

// forEachBatch splits the ids into batches, each one query with numbered id parameters. The result
// holds only the ids found, with their name and stock number.
QHash<int, SaleService::ComponentStock> SaleService::componentStock(const QList<int> &ids) {
    QHash<int, ComponentStock> stock;
    rowbatch::forEachBatch(ids.size(), [&](qsizetype first, qsizetype count) {
        QVariantMap params;
        for (qsizetype row = 0; row < count; ++row)
            params.insert(rowbatch::parameterName(QStringLiteral("id"), row), ids.at(first + row));
        for (const QSqlRecord &found : m_db.lookupRows(componentStockSql(count), params))
            stock.insert(found.value(0).toInt(),
                         {found.value(1).toString(), found.value(2).toInt()});
    });
    return stock;
}

// Moves the stock of each component by what the stored lines give back less what the new
// lines take, one ledger row per component (a re-save that changes no quantity moves
// nothing). Only when a component is missing, or the shop refuses sales beyond stock, are the
// components read back, inside the save: what other workstations committed before counts.
void SaleService::takeStock(const QList<SaleLineRecord> &lines, const QMap<int, int> &returned,
                            const StockPosting &posting) {
    // Example: stored lines held 3 of component 5; the new lines take 5 of component 5 and 2 of
    // component 7, so change is {5: -2, 7: -2} and two components move.
    const QMap<int, int> taken = piecesByComponent(lines);
    QMap<int, int> change = returned;
    for (auto it = taken.cbegin(); it != taken.cend(); ++it)
        change[it.key()] -= it.value();
    const auto moving =
        std::count_if(change.cbegin(), change.cend(), [](int pieces) { return pieces != 0; });
    // The components are read back when moveStock's result falls short of the number of components
    // whose stock changes, or whenever the shop refuses sales beyond stock.
    if (stockledger::moveStock(m_db, change, posting) < moving || m_refuseBeyondStock)
        refuseMissingOrBeyondStock(lines, taken);
}

// The refusal each line would have met had it been taken on its own, line after line: a
// deleted component, or (with the shop's setting) a stock below zero, named with the stock
// that line found.
void SaleService::refuseMissingOrBeyondStock(const QList<SaleLineRecord> &lines,
                                             const QMap<int, int> &pieces) {
    // The stock after the move plus the pieces taken is the stock before these lines took it.
    // Example: stock -1 after taking 5 gives 4, so a line of 4 leaves 0 and a next line of 2
    // leaves -2, which is refused naming 0 pieces found.
    const QHash<int, ComponentStock> after = componentStock(pieces.keys());
    QHash<int, int> left;
    for (auto it = after.cbegin(); it != after.cend(); ++it)
        left.insert(it.key(), it->number + pieces.value(it.key()));
    for (const SaleLineRecord &line : lines) {
        const auto found = after.constFind(line.componentId);
        // A deleted component is refused at its first line, before any stock check.
        if (found == after.cend())
            throw UserError(kovrel::lang(LanguageLine::ComponentVanished));
        int &stock = left[line.componentId];
        stock -= line.quantity;
        // The message shows the stock this line found, before its own quantity came off.
        if (m_refuseBeyondStock && stock < 0)
            throw UserError(kovrel::lang(LanguageLine::CannotSellBeyondStock)
                                .arg(found->name)
                                .arg(stock + line.quantity));
    }
}

// A pro-forma invoice takes no stock, but its components must still exist.
void SaleService::requireComponentsExist(const QList<SaleLineRecord> &lines) {
    // The keys of piecesByComponent give each component id once.
    const QHash<int, ComponentStock> found = componentStock(piecesByComponent(lines).keys());
    for (const SaleLineRecord &line : lines)
        if (!found.contains(line.componentId))
            throw UserError(kovrel::lang(LanguageLine::ComponentVanished));
}

// Only reads, so the user can be warned before saving. Stored pieces count as given back only when
// the stored document is not a pro-forma (o.predracun=0). Example: stock 2, stored 3, wanted 6
// gives 5 in stock and a shortage of 6 against 5.
QList<StockShortage> SaleService::stockShortages(const SaleDocument &sale) {
    if (sale.proForma)
        return {};
    const QMap<int, int> wanted = piecesByComponent(sale.lines);
    QMap<int, int> givenBack;
    if (sale.isStored()) {
        QSqlQuery query = m_db.run(
            QStringLiteral("SELECT d.f_comp_id, sum(d.col) FROM comp_out_data d JOIN comp_out o "
                           "ON o.out_id=d.f_out_id WHERE d.f_out_id=:id AND o.predracun=0 "
                           "GROUP BY d.f_comp_id"),
            {{"id", sale.id}});
        while (query.next())
            givenBack.insert(query.value(0).toInt(), query.value(1).toInt());
    }
    const QHash<int, ComponentStock> stock = componentStock(wanted.keys());
    QList<StockShortage> shortages;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
        const auto found = stock.constFind(it.key());
        if (found == stock.cend())
            continue; // a component deleted meanwhile is refused by the save itself
        const int inStock = found->number + givenBack.value(it.key());
        if (it.value() > inStock)
            shortages.append({it.key(), found->name, it.value(), inStock});
    }
    return shortages;
}

// Pairs each unknown serial with its component's name; a component deleted meanwhile gives an
// empty name, the default of QHash::value.
QList<std::pair<QString, QString>> SaleService::unknownSerials(const SaleDocument &sale) {
    QList<std::pair<QString, QString>> unknown;
    if (sale.proForma)
        return unknown;
    const QHash<int, ComponentStock> names = componentStock(piecesByComponent(sale.lines).keys());
    for (const SaleLineRecord &line : sale.lines)
        for (const QString &serial : serialregistry::unknownSerials(
                 m_db, line.componentId, serialregistry::serialsIn(line.serialNumbers)))
            unknown.append({serial, names.value(line.componentId).name});
    return unknown;
}

QStringList SaleService::serialsInStock(int componentId) {
    return serialregistry::inStock(m_db, componentId);
}

// A row gone since it was read throws RowChangedError rather than returning defaults.
SaleService::StoredFacts SaleService::storedFacts(int saleId) {
    const auto row =
        m_db.lookupRow(QStringLiteral("SELECT predracun, out_sifra, kreiraoId FROM comp_out WHERE "
                                      "out_id=:id"),
                       {{"id", saleId}});
    if (!row)
        throw RowChangedError(kovrel::lang(LanguageLine::RecordDeletedByAnotherUser));
    return {row->value(0).toInt() != 0, row->value(1).toString(), row->value(2).toInt()};
}

// The pieces are read before the lines are deleted, and only for a non-pro-forma, which took no
// stock. The document row itself stays.
QMap<int, int> SaleService::removeContent(int saleId, bool proForma) {
    QMap<int, int> pieces;
    if (!proForma)
        for (const QSqlRecord &line : m_db.lookupRows(storedPiecesSql, {{"id", saleId}}))
            pieces.insert(line.value(0).toInt(), line.value(1).toInt());
    m_db.runRepeated(deleteInstalmentsSql, {{"id", saleId}});
    m_db.runRepeated(deleteLinesSql, {{"id", saleId}});
    return pieces;
}

// The chosen customer is written with the stamp read when it was chosen, so a change another
// workstation made since is never overwritten: the sale is refused and the user chooses the
// customer again. A customer deleted meanwhile is stored anew, as the user asked to keep it.
int SaleService::writeCustomer(const SaleCustomer &customer) {
    // Only the name is trimmed, the other texts are stored as typed; the customer is stored active
    // under the current user.
    const QVariantMap values{{"naziv", customer.name.trimmed()},
                             {"adresa", customer.address},
                             {"telefon", customer.phone},
                             {"grad", customer.city},
                             {"vatnumber", customer.vatNumber},
                             {"pdvnumber", customer.domesticTaxNumber},
                             {"aktivan", 1},
                             {"kreiraoId", m_userId}};
    // Only a row that still exists is updated. A customer deleted meanwhile is inserted with a new
    // id and a fresh random stamp.
    if (customer.id != SaleCustomer::none &&
        m_db.isValueUsed(QStringLiteral("customers"), QStringLiteral("id"), customer.id)) {
        m_db.updateStamped(QStringLiteral("customers"), QStringLiteral("id"), customer.id,
                           customer.stamp, values);
        return customer.id;
    }
    QVariantMap stamped = values;
    stamped.insert(QStringLiteral("random"), kovrel::nextRandomStamp());
    return m_db.insertRow(QStringLiteral("customers"), stamped);
}

// No customer passes through as none; a chosen id must still exist, else the
// ChosenCustomerVanished refusal.
int SaleService::requireChosenCustomer(const SaleCustomer &customer) {
    if (customer.id != SaleCustomer::none)
        m_db.requireRowExists(QStringLiteral("customers"), QStringLiteral("id"), customer.id,
                              LanguageLine::ChosenCustomerVanished);
    return customer.id;
}

int SaleService::writeDocument(const SaleDocument &sale, const DocumentFacts &facts) {
    const int customerId = facts.customerId;
    // payed_date holds the sale date for a paid sale and the due date for an unpaid one.
    QVariantMap values{
        {"kreiraoId", facts.sellerId},
        {"date_enter", storedDate(sale.saleDate)},
        {"predracun", sale.proForma ? 1 : 0},
        {"random", facts.stamp},
        {"customer_vatNumber", sale.customer.vatNumber.trimmed()},
        {"customer_pdvNumber", sale.customer.domesticTaxNumber.trimmed()},
        {"out_sifra", sale.invoiceNumber.trimmed()},
        {"payed", sale.paid ? QStringLiteral("t") : QStringLiteral("f")},
        {"payed_date", storedDate(sale.paid ? sale.saleDate : sale.dueDate)},
        {"comment", sale.comment},
        {"f_config_name", sale.configName},
        {"customer_name", sale.customer.name.trimmed()},
        {"customer_city", sale.customer.city},
        {"customer_address", sale.customer.address},
        {"customer_phone", sale.customer.phone},
    };
    // customerId is written only when a customer is chosen.
    if (customerId != SaleCustomer::none)
        values.insert(QStringLiteral("customerId"), customerId);
    for (const auto &[column, amount] : sale.amounts.writtenColumns())
        values.insert(column, amount);
    // A document that carried a number repeated from before numbers were unique gives up its
    // mark with the number: a new number is unique like every other.
    if (!facts.keepsItsNumber)
        values.insert(QStringLiteral("out_sifra_repeat"), 0);
    // The earlier isInvoiceNumberTaken check can race another workstation; a duplicate from the
    // unique index becomes the same user message, and any other SQL error is rethrown.
    try {
        if (!sale.isStored())
            return m_db.insertRow(saleTable, values);
        m_db.updateRow(saleTable, saleIdColumn, sale.id, values);
        return sale.id;
    } catch (const SqlError &e) {
        // The unique index of invoice numbers: another workstation stored the number first.
        if (m_db.dialect().failureOf(e) == SqlDialect::Failure::Duplicate)
            throw UserError(kovrel::lang(LanguageLine::InvoiceNumberTaken));
        throw;
    }
}

// Another workstation may have deleted a component since the rows were filled: the stock
// update then misses its row; a pro-forma invoice, which takes no stock, asks.
void SaleService::writeLines(int saleId, const SaleDocument &sale, const QMap<int, int> &returned,
                             const StockPosting &posting) {
    // Stock moves, or the existence check runs, before any line row is inserted.
    if (sale.proForma)
        requireComponentsExist(sale.lines);
    else
        takeStock(sale.lines, returned, posting);
    // Each batch binds one parameter per column per row, named by rowbatch::parameterName, and the
    // values list follows lineColumns' order.
    rowbatch::forEachBatch(sale.lines.size(), [&](qsizetype first, qsizetype count) {
        QVariantMap params;
        for (qsizetype row = 0; row < count; ++row) {
            const SaleLineRecord &line = sale.lines.at(first + row);
            const QVariantList values{saleId,        line.componentId,   line.unitPrice,
                                      line.quantity, line.rebatePercent, line.serialNumbers,
                                      line.buyPrice};
            for (qsizetype column = 0; column < lineColumns.size(); ++column)
                params.insert(rowbatch::parameterName(lineColumns.at(column), row),
                              values.at(column));
        }
        m_db.runRepeated(insertLinesSql(count), params);
    });
}

// The pieces of the lines' serial numbers are the sale's, with the customer's warranty from
// the sale date; a pro-forma invoice sells none.
void SaleService::sellPieces(int saleId, const SaleDocument &sale) {
    QMap<int, QStringList> wanted;
    if (!sale.proForma)
        for (const SaleLineRecord &line : sale.lines)
            wanted[line.componentId] << serialregistry::serialsIn(line.serialNumbers);
    // A blank number falls back to the sale id: sale 42 without a number is labelled "42".
    const QString invoice = sale.invoiceNumber.trimmed().isEmpty() ? QString::number(saleId)
                                                                   : sale.invoiceNumber.trimmed();
    // The warranty months per component come from the registry, with m_shopWarrantyMonths as the
    // shop default; the reference text is the trimmed customer name, a line break and the invoice
    // label.
    serialregistry::syncSale(
        m_db, saleId, wanted, sale.saleDate.startOfDay(),
        serialregistry::customerWarrantyMonths(m_db, wanted.keys(), m_shopWarrantyMonths),
        {saleId, sale.customer.name.trimmed() + u'\n' + invoice, sale.saleDate.startOfDay(),
         m_userId});
}

// One INSERT per instalment, with its number, due date, amount and 1 or 0 for paid.
void SaleService::writeInstalments(int saleId, const QList<InstalmentRecord> &instalments) {
    for (const InstalmentRecord &instalment : instalments)
        m_db.runRepeated(insertInstalmentSql, {{"f_comp_out_id", saleId},
                                               {"brojRate", instalment.number},
                                               {"datum", storedDate(instalment.dueDate)},
                                               {"iznos", instalment.amount},
                                               {"placeno", instalment.paid ? 1 : 0}});
}

// Order: claim by stamp, refuse a credited sale, set the sale's serials to an empty set, then read
// storedFacts while the row still exists, remove the content and move its pieces back. The
// document row goes last.
void SaleService::deleteSale(int saleId, int seenStamp) {
    m_db.inTransaction([&] {
        m_db.claimStamped(saleTable, saleIdColumn, saleId, seenStamp);
        CreditNoteService::refuseDeletingCredited(m_db, saleId);
        serialregistry::syncSale(m_db, saleId, {}, {}, {},
                                 {saleId, {}, QDateTime::currentDateTime(), m_userId});
        const QMap<int, int> returned = removeContent(saleId, storedFacts(saleId).proForma);
        // The returned pieces are positive and go back as a SaleDeletion; a pro-forma returns
        // none, so nothing moves.
        stockledger::moveStock(m_db, returned, {StockCause::SaleDeletion, saleId, m_userId});
        m_db.deleteExisting(saleTable, saleIdColumn, saleId);
    });
}

// Each document is taken by the delete of its own row first, so its lines and instalments go
// only with a document this transaction removed.
int SaleService::deleteProFormas(const SalesOverviewFilter &listed) {
    // The copy is forced to pro-formas, whatever the listed filter shows.
    SalesOverviewFilter proFormas = listed;
    proFormas.proFormas = true;
    return m_db.inTransaction([&] {
        QVariantMap params;
        QList<int> documents;
        QSqlQuery query = m_db.run(
            SalesOverviewService::listedIdsQuery(m_db.dialect(), proFormas, params), params);
        while (query.next())
            documents.append(query.value(0).toInt());
        int removed = 0;
        for (const int saleId : std::as_const(documents)) {
            // A document deleted meanwhile or no longer a pro-forma removes nothing and is not
            // counted.
            if (m_db.runRepeated(deleteProFormaSql, {{"id", saleId}}) == 0)
                continue;
            m_db.runRepeated(deleteInstalmentsSql, {{"id", saleId}});
            m_db.runRepeated(deleteLinesSql, {{"id", saleId}});
            ++removed;
        }
        return removed;
    });
}

// The customer's stamp is read here so that writeCustomer can later detect a change made since.
SaleDocument SaleService::loadSale(int saleId) {
    // The document, its lines and instalments as one workstation committed them together.
    SnapshotRead moment(m_db);
    const auto row =
        m_db.firstRow(QStringLiteral("SELECT * FROM comp_out WHERE out_id=:id"), {{"id", saleId}});
    if (!row)
        throw RowChangedError(kovrel::lang(LanguageLine::RecordDeletedByAnotherUser));
    SaleDocument sale = documentFromRecord(*row);
    if (sale.customer.id != SaleCustomer::none)
        sale.customer.stamp =
            m_db.scalar(QStringLiteral("SELECT random FROM customers WHERE id=:id"),
                        {{"id", sale.customer.id}})
                .toInt();
    sale.lines = loadLines(saleId);
    sale.instalments = loadInstalments(saleId);
    return sale;
}

// A line whose component was deleted still comes back, so that a re-save keeps it.
QList<SaleLineRecord> SaleService::loadLines(int saleId) {
    // The LEFT JOIN keeps lines of deleted components, whose name and group read as empty and 0.
    // The line's own buy price wins over the component's, and the ORDER BY gives a fixed line
    // order.
    QSqlQuery query = m_db.run(
        QStringLiteral("SELECT d.f_comp_id, d.col, d.price, d.rabatStavka, d.serijskiBroj, "
                       "c.comp_name, c.f_group_id, COALESCE(d.buy_price, c.buy_price), c.number "
                       "FROM comp_out_data d "
                       "LEFT JOIN component c ON c.comp_id=d.f_comp_id WHERE d.f_out_id=:id "
                       "ORDER BY d.f_comp_id, d.col, d.price"),
        {{"id", saleId}});
    QList<SaleLineRecord> lines;
    while (query.next()) {
        SaleLineRecord line;
        line.componentId = query.value(0).toInt();
        line.quantity = query.value(1).toInt();
        line.unitPrice = query.value(2).toDouble();
        line.rebatePercent = query.value(3).toDouble();
        line.serialNumbers = query.value(4).toString();
        line.componentName = query.value(5).toString();
        line.groupId = query.value(6).toInt();
        line.buyPrice = query.value(7).toDouble();
        line.stock = query.value(8).toInt();
        lines.append(line);
    }
    return lines;
}

QList<InstalmentRecord> SaleService::loadInstalments(int saleId) {
    // Instalments come back ordered by their number.
    QSqlQuery query = m_db.run(QStringLiteral("SELECT brojRate, datum, iznos, placeno FROM rate "
                                              "WHERE f_comp_out_id=:id ORDER BY brojRate"),
                               {{"id", saleId}});
    QList<InstalmentRecord> instalments;
    while (query.next())
        instalments.append({query.value(0).toInt(), dateOf(query.value(1)),
                            query.value(2).toDouble(), query.value(3).toInt() != 0});
    return instalments;
}

// For invoices and pro-formas separately: the latest non-empty number by date, then id, is widened
// to the highest of its series, and the next number follows from that.
LastInvoiceNumbers SaleService::lastInvoiceNumbers() {
    const auto latestOf = [this](bool proForma) {
        return m_db
            .scalar(QStringLiteral("SELECT out_sifra FROM comp_out WHERE predracun=:p AND "
                                   "out_sifra<>'' ORDER BY date_enter DESC, out_id DESC LIMIT 1"),
                    {{"p", proForma ? 1 : 0}})
            .toString();
    };
    LastInvoiceNumbers numbers;
    numbers.invoice = highestInSeriesOf(latestOf(false));
    numbers.proForma = highestInSeriesOf(latestOf(true));
    numbers.nextInvoice = numberseries::next(numbers.invoice);
    numbers.nextProForma = numberseries::next(numbers.proForma);
    return numbers;
}

// Invoices and pro-formas share one number space, so every document's number counts.
QString SaleService::highestInSeriesOf(const QString &number) {
    return numberseries::highestInSeries(m_db, {saleTable, QStringLiteral("out_sifra")}, number);
}

QString SaleService::storedInvoiceNumber(int saleId) {
    return m_db
        .scalar(QStringLiteral("SELECT out_sifra FROM comp_out WHERE out_id=:id"), {{"id", saleId}})
        .toString();
}

// A blank number is never taken; the number is compared trimmed, and the sale with exceptSaleId is
// not counted.
bool SaleService::isInvoiceNumberTaken(const QString &number, int exceptSaleId) {
    if (number.trimmed().isEmpty())
        return false;
    return m_db.isValueTaken(saleTable, QStringLiteral("out_sifra"), number.trimmed(), saleIdColumn,
                             exceptSaleId);
}
