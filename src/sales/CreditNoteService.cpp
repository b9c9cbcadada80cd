/*
 * Stores credit notes that take goods of an invoice back, and lists them. To find what can still
 * go back, it reads the invoice and the lines of every earlier credit note against it. The refund
 * comes from the returned pieces run through SaleCalculator with the invoice's tax inputs scaled
 * to their share. save claims the invoice row, re-reads everything and checks the caps. In one
 * transaction it then writes the note, its lines, serial records, stock movements and, when asked,
 * a debt. Two static checks let invoice editing and deleting refuse changes that would undercut
 * credit notes already stored.
 */
#include "sales/CreditNoteService.h"

#include "core/AmountFormat.h"
#include "core/Errors.h"
#include "core/Rounding.h"
#include "core/Stamps.h"
#include "core/TextKeys.h"
#include "data/Database.h"
#include "data/KeysetPage.h"
#include "data/SerialRegistry.h"
#include "data/SqlDialect.h"
#include "data/StockLedger.h"
#include "data/TextSql.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "sales/NumberSeries.h"
#include "sales/StoredAmounts.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <limits>

namespace {

using kovrel::lang;

// Each credit note's amounts are rounded to thousandths: together they may pass what is left
// of the invoice by that rounding, never by half a cent.
constexpr double refundTolerance = 0.005;

// Compares folded keys, so two spellings that fold to the same key count as one serial; an empty
// list never holds anything.
bool holdsSerial(const QStringList &serials, const QString &serial) {
    const QString key = kovrel::foldedKey(serial);
    return std::any_of(serials.cbegin(), serials.cend(),
                       [&key](const QString &s) { return kovrel::foldedKey(s) == key; });
}

// Returns the first line whose component, unit price and rebate equal the wanted ones exactly
// (doubles compared with ==), or nullptr; the pointer lets callers add counts and serials in
// place.
ReturnableLine *lineFor(QList<ReturnableLine> &lines, const CreditNoteLine &wanted) {
    for (ReturnableLine &line : lines)
        if (line.sameLineAs(wanted.componentId, wanted.unitPrice, wanted.rebatePercent))
            return &line;
    return nullptr;
}

// The read-only twin of the lookup above, for callers that only need the matched line's buy price.
const ReturnableLine *lineFor(const QList<ReturnableLine> &lines, const CreditNoteLine &wanted) {
    for (const ReturnableLine &line : lines)
        if (line.sameLineAs(wanted.componentId, wanted.unitPrice, wanted.rebatePercent))
            return &line;
    return nullptr;
}

// A tax input of the invoice as the share of the pieces taken back sees it: a percentage
// stays the percentage, an amount of money is taken in proportion to the rows' amount (to the
// thousandth, as amounts are stored).
TaxInputValue shareOfInput(double percent, double amount, double share) {
    // A nonzero percentage wins; otherwise the money amount is scaled, e.g. an amount of 10 with
    // share 0.25 gives 2.5 flagged as an amount, while a 20 percent input stays 20 flagged as a
    // percentage.
    return percent != 0 ? TaxInputValue{percent, true}
                        : TaxInputValue{kovrel::roundTo3(amount * share), false};
}

// What is left of each amount of the invoice once every credit note before took its share:
// the last return of an invoice takes exactly that, so its credit notes add up to it.
StoredSaleAmounts remainderOf(const StoredSaleAmounts &invoice, const StoredSaleAmounts &credited,
                              StoredSaleAmounts computed) {
    using kovrel::roundTo3;
    // Each amount is the invoice's minus what earlier notes took, e.g. rows 100.000 with two notes
    // of 33.333 leaves 33.334 for this note, though the calculation gave 33.333.
    computed.rowsSum = roundTo3(invoice.rowsSum - credited.rowsSum);
    computed.turnoverTaxAmount = roundTo3(invoice.turnoverTaxAmount - credited.turnoverTaxAmount);
    // Optional amounts are replaced only when the calculation produced them, so an amount the
    // invoice does not use stays absent.
    if (computed.rebateAmount)
        computed.rebateAmount =
            roundTo3(invoice.rebateAmount.value_or(0) - credited.rebateAmount.value_or(0));
    computed.vatAmount = roundTo3(invoice.vatAmount - credited.vatAmount);
    // GST and PST are stored unrounded, on the invoice as on its credit notes.
    computed.gstAmount = invoice.gstAmount - credited.gstAmount;
    computed.pstAmount = invoice.pstAmount - credited.pstAmount;
    if (computed.discountAmount)
        computed.discountAmount =
            roundTo3(invoice.discountAmount.value_or(0) - credited.discountAmount.value_or(0));
    // The total is shifted rather than set so the same difference also moves the margin: computed
    // 33.333 against a remainder of 33.334 adds 0.001 to both.
    const double totalShift = roundTo3(invoice.total - credited.total) - computed.total;
    computed.total += totalShift;
    computed.margin = roundTo3(computed.margin + totalShift);
    return computed;
}

// Falls back to the invoice id when the stored number is blank after trimming.
QString invoiceNumberOf(const QSqlRecord &row) {
    const QString number = row.value("out_sifra").toString().trimmed();
    return number.isEmpty() ? row.value("out_id").toString() : number;
}

// Reads columns by position, so the order here must match the select list of noteColumns.
CreditNoteRow noteFromQuery(const QSqlQuery &query) {
    CreditNoteRow row;
    row.creditNoteId = query.value(0).toInt();
    row.number = query.value(1).toString();
    row.date = SqlDialect::fromDbDate(query.value(2));
    row.saleId = query.value(3).toInt();
    row.invoiceNumber = query.value(4).toString();
    row.customerName = query.value(5).toString();
    row.employeeName = query.value(6).toString();
    row.reason = query.value(7).toString();
    row.refundAsClaim = query.value(8).toInt() != 0;
    row.total = query.value(9).toDouble();
    row.profit = query.value(10).toDouble();
    return row;
}

// The employee is left-joined, so a note whose creator row is gone still lists, with an empty
// name; callers append their own WHERE and ORDER BY.
const QString noteColumns = QStringLiteral(
    "SELECT n.credit_note_id, n.note_number, n.date_enter, n.f_out_id, n.invoice_number, "
    "n.customer_name, coalesce(e.last_name || ' ' || e.first_name, ''), n.reason, "
    "n.refund_as_claim, n.suma, n.ukupnaRazlikaUCeni FROM credit_notes n "
    "LEFT JOIN employee e ON e.employee_id=n.kreiraoId");

} // namespace

// Keeps a reference to the database, so the service must not outlive it.
CreditNoteService::CreditNoteService(Database &db, int userId, TaxSettings taxSettings)
    : m_db(db), m_userId(userId), m_taxSettings(taxSettings) {}

// Collects what a credit note copies from the invoice; it throws RowChangedError when the invoice
// row is gone and UserError when the invoice is pro forma.
CreditNoteService::InvoiceFacts CreditNoteService::invoiceFacts(int saleId) {
    const auto row =
        m_db.firstRow(QStringLiteral("SELECT * FROM comp_out WHERE out_id=:id"), {{"id", saleId}});
    if (!row)
        throw RowChangedError(lang(LanguageLine::RecordDeletedByAnotherUser));
    InvoiceFacts facts;
    facts.proForma = row->value("predracun").toInt() != 0;
    facts.number = invoiceNumberOf(*row);
    facts.date = SqlDialect::fromDbDate(row->value("date_enter"));
    facts.sellerId = row->value("kreiraoId").toInt();
    facts.customerId = row->value("customerId").toInt();
    facts.customerName = row->value("customer_name").toString();
    facts.customerAddress = row->value("customer_address").toString();
    facts.customerCity = row->value("customer_city").toString();
    facts.vatNumber = row->value("customer_vatNumber").toString();
    facts.domesticTaxNumber = row->value("customer_pdvNumber").toString();
    facts.amounts = storedAmountsOf(*row);
    // The pro forma flag is checked only after all fields are read, so a pro forma invoice reaches
    // no caller.
    if (facts.proForma)
        throw UserError(lang(LanguageLine::ProFormaCannotBeReturned));
    return facts;
}

// The invoice's lines alike (component, unit price, rebate) are one returnable line, in the
// order of the invoice; the credit notes' lines are counted against them.
QList<ReturnableLine> CreditNoteService::returnableLines(int saleId) {
    QList<ReturnableLine> lines;
    QSqlQuery sold = m_db.run(
        QStringLiteral("SELECT d.f_comp_id, coalesce(c.comp_name, ''), d.price, d.rabatStavka, "
                       "coalesce(d.buy_price, c.buy_price, 0), d.col, d.serijskiBroj "
                       "FROM comp_out_data d LEFT JOIN component c ON c.comp_id=d.f_comp_id "
                       "WHERE d.f_out_id=:id ORDER BY c.comp_name_sort, d.f_comp_id, d.price"),
        {{"id", saleId}});
    // Each sold row joins the first line with its key; a new key takes its name and buy price from
    // the first row of that key, and later rows add only pieces and serials.
    while (sold.next()) {
        CreditNoteLine key{sold.value(0).toInt(), sold.value(2).toDouble(),
                           sold.value(3).toDouble()};
        ReturnableLine *line = lineFor(lines, key);
        if (!line) {
            lines.append({key.componentId, sold.value(1).toString(), key.unitPrice,
                          key.rebatePercent, sold.value(4).toDouble()});
            line = &lines.last();
        }
        // The row's serial column is split by the serial registry and appended, so a line's
        // serials gather those of all its invoice rows.
        line->sold += sold.value(5).toInt();
        line->soldSerials << serialregistry::serialsIn(sold.value(6).toString());
    }
    QSqlQuery returned =
        m_db.run(QStringLiteral("SELECT l.f_comp_id, l.price, l.rabatStavka, l.col, l.serijskiBroj "
                                "FROM credit_note_lines l JOIN credit_notes n "
                                "ON n.credit_note_id=l.f_credit_note_id WHERE n.f_out_id=:id"),
                 {{"id", saleId}});
    // Every line of every credit note of the invoice counts against the returnable line with the
    // same key.
    while (returned.next()) {
        const CreditNoteLine key{returned.value(0).toInt(), returned.value(1).toDouble(),
                                 returned.value(2).toDouble()};
        if (ReturnableLine *line = lineFor(lines, key)) {
            line->returned += returned.value(3).toInt();
            line->returnedSerials << serialregistry::serialsIn(returned.value(4).toString());
        } else {
            // The invoice was re-saved without the line: what went back still counts.
            ReturnableLine gone{key.componentId, {}, key.unitPrice, key.rebatePercent};
            // Such a line has sold 0, so returnableInvoice hides it and refuseBeyondCaps refuses
            // any draft line aimed at it.
            gone.returned = returned.value(3).toInt();
            lines.append(gone);
        }
    }
    return lines;
}

// Sums every credit note of the invoice; the aggregate always yields one row, and coalesce turns
// an invoice without notes into zeros.
StoredSaleAmounts CreditNoteService::creditedSoFar(int saleId) {
    const auto row = m_db.firstRow(
        QStringLiteral("SELECT coalesce(sum(samoSuma), 0), coalesce(sum(porezIznos), 0), "
                       "coalesce(sum(rabatIznos), 0), coalesce(sum(vatIznos), 0), "
                       "coalesce(sum(gstIznos), 0), coalesce(sum(pstIznos), 0), "
                       "coalesce(sum(discountIznos), 0), coalesce(sum(suma), 0) "
                       "FROM credit_notes WHERE f_out_id=:id"),
        {{"id", saleId}});
    StoredSaleAmounts sum;
    sum.rowsSum = row->value(0).toDouble();
    sum.turnoverTaxAmount = row->value(1).toDouble();
    // Rebate and discount come back as 0, never absent, which remainderOf relies on through
    // value_or.
    sum.rebateAmount = row->value(2).toDouble();
    sum.vatAmount = row->value(3).toDouble();
    sum.gstAmount = row->value(4).toDouble();
    sum.pstAmount = row->value(5).toDouble();
    sum.discountAmount = row->value(6).toDouble();
    sum.total = row->value(7).toDouble();
    return sum;
}

ReturnableInvoice CreditNoteService::returnableInvoice(int saleId) {
    // The reads below run while moment is held, so facts, refunded total and lines are taken
    // together.
    SnapshotRead moment(m_db);
    const InvoiceFacts facts = invoiceFacts(saleId);
    ReturnableInvoice invoice;
    invoice.saleId = saleId;
    invoice.invoiceNumber = facts.number;
    invoice.invoiceDate = facts.date.date();
    invoice.customerName = facts.customerName;
    invoice.total = facts.amounts.total;
    invoice.refunded = creditedSoFar(saleId).total;
    invoice.lines = returnableLines(saleId);
    // Lines that only credit notes know of are dropped from what the dialog shows, as nothing of
    // them can go back.
    invoice.lines.removeIf([](const ReturnableLine &line) { return line.sold == 0; });
    return invoice;
}

// The latest note by date, then by id, picks the series; with no notes at all numbering starts at
// 1.
QString CreditNoteService::nextNumber() {
    const QString latest =
        m_db.scalar(QStringLiteral("SELECT note_number FROM credit_notes "
                                   "ORDER BY date_enter DESC, credit_note_id DESC LIMIT 1"))
            .toString();
    if (latest.isEmpty())
        return QStringLiteral("1");
    const QString next = numberseries::next(numberseries::highestInSeries(
        m_db, {QStringLiteral("credit_notes"), QStringLiteral("note_number")}, latest));
    // When the series yields no next number, a suffix is appended, e.g. a latest number "CN" gives
    // "CN-1".
    return next.isEmpty() ? latest + QStringLiteral("-1") : next;
}

// The rows' amount and buy value of the pieces taken back go through the sale's own
// arithmetic with the invoice's tax inputs, so the refund is what the invoice charged for
// them, rebate and taxes included. Pieces that stay out of stock count no buy value back:
// their cost is lost with them.
StoredSaleAmounts CreditNoteService::amountsOf(const CreditNoteDraft &draft,
                                               const InvoiceFacts &invoice,
                                               const QList<ReturnableLine> &lines) {
    // For each returnable line, every draft line with its key adds its pieces, its rows' amount
    // and, when going back to stock, its buy value. Draft lines matching no returnable line add
    // nothing here; the caps check refuses them.
    SaleTotals totals;
    bool closesInvoice = true;
    for (const ReturnableLine &line : lines) {
        int taken = 0;
        for (const CreditNoteLine &wanted : draft.lines)
            if (line.sameLineAs(wanted.componentId, wanted.unitPrice, wanted.rebatePercent)) {
                taken += wanted.quantity;
                totals.rowsSum +=
                    SaleCalculator::lineTotal(wanted.quantity, line.unitPrice, line.rebatePercent);
                if (wanted.backToStock)
                    totals.buyValue += wanted.quantity * line.buyPrice;
            }
        // The note closes the invoice only when every line takes exactly what is left of it, e.g.
        // lines with 2 and 0 returnable and a draft of 2 pieces of the first.
        closesInvoice = closesInvoice && taken == line.returnable();
    }
    const StoredSaleAmounts &a = invoice.amounts;
    // The share of the invoice's rows, e.g. 50 of 200 gives 0.25; an invoice whose rows add to
    // zero gives share 0, so money inputs count nothing.
    const double share = a.rowsSum != 0 ? totals.rowsSum / a.rowsSum : 0;
    TaxValues values;
    values.turnoverTax = shareOfInput(a.turnoverTax, a.turnoverTaxAmount, share);
    values.rebate = shareOfInput(a.rebate.value_or(0), a.rebateAmount.value_or(0), share);
    // The VAT rate is passed unchanged, as it is a rate and needs no share.
    values.vatRate = a.vat;
    values.gst = shareOfInput(a.gst, a.gstAmount, share);
    values.pst = shareOfInput(a.pst, a.pstAmount, share);
    values.discount = shareOfInput(a.discount.value_or(0), a.discountAmount.value_or(0), share);
    const SaleCalculator calculator(m_taxSettings, kovrel::formatAmount);
    const StoredSaleAmounts computed = calculator.storedAmounts(totals, values);
    // Only the closing note takes the remainders, so partial returns keep their own rounded
    // amounts and the last one absorbs the rounding drift.
    if (!closesInvoice)
        return computed;
    return remainderOf(a, creditedSoFar(draft.saleId), computed);
}

// Gives the amounts save would store for the draft, as a preview, without checking caps or writing
// anything.
StoredSaleAmounts CreditNoteService::draftAmounts(const CreditNoteDraft &draft) {
    SnapshotRead moment(m_db);
    return amountsOf(draft, invoiceFacts(draft.saleId), returnableLines(draft.saleId));
}

void CreditNoteService::refuseBeyondCaps(const CreditNoteDraft &draft,
                                         const QList<ReturnableLine> &lines,
                                         const InvoiceFacts &invoice, double refund) {
    // Works on a copy that grows as draft lines are accepted, so two draft lines of 3 pieces each
    // on a line with 5 returnable refuse the second, and a serial scanned twice is refused the
    // second time.
    QList<ReturnableLine> left = lines;
    for (const CreditNoteLine &wanted : draft.lines) {
        ReturnableLine *line = lineFor(left, wanted);
        // A key that is not on the invoice, or whose pieces are no longer sold, is refused as 0
        // available.
        if (!line || line->sold == 0)
            throw UserError(
                lang(LanguageLine::ReturnAboveSold)
                    .arg(line ? line->componentName : QString::number(wanted.componentId))
                    .arg(0)
                    .arg(wanted.quantity));
        if (wanted.quantity > line->returnable())
            throw UserError(lang(LanguageLine::ReturnAboveSold)
                                .arg(line->componentName)
                                .arg(std::max(line->returnable(), 0))
                                .arg(wanted.quantity));
        // Fewer serials than pieces pass, so pieces without serial numbers can go back; more than
        // pieces are refused.
        if (wanted.serials.size() > wanted.quantity)
            throw UserError(lang(LanguageLine::SerialsAboveReturned).arg(line->componentName));
        for (const QString &serial : wanted.serials) {
            if (!holdsSerial(line->soldSerials, serial))
                throw UserError(lang(LanguageLine::SerialNotOnInvoice).arg(serial));
            if (holdsSerial(line->returnedSerials, serial))
                throw UserError(lang(LanguageLine::SerialAlreadyReturned).arg(serial));
            line->returnedSerials << serial;
        }
        line->returned += wanted.quantity;
    }
    // What is left of the invoice in money, e.g. 10.000 left lets a refund of 10.004 through and
    // refuses 10.006.
    const double leftOfInvoice = invoice.amounts.total - creditedSoFar(draft.saleId).total;
    if (refund > leftOfInvoice + refundTolerance)
        throw UserError(
            lang(LanguageLine::RefundAboveInvoice)
                .arg(kovrel::formatAmount(refund), kovrel::formatAmount(leftOfInvoice)));
}

namespace {

// Runs on the typed draft before any database work: number, then reason, then at least one
// positive quantity, then no negative one.
void refuseUnreadableDraft(const CreditNoteDraft &draft) {
    if (draft.number.trimmed().isEmpty())
        throw UserError(lang(LanguageLine::CreditNoteNumberRequired));
    if (draft.reason.trimmed().isEmpty())
        throw UserError(lang(LanguageLine::ReturnReasonRequired));
    const bool anyPieces =
        std::any_of(draft.lines.cbegin(), draft.lines.cend(),
                    [](const CreditNoteLine &line) { return line.quantity > 0; });
    if (!anyPieces)
        throw UserError(lang(LanguageLine::NothingToReturn));
    for (const CreditNoteLine &line : draft.lines)
        if (line.quantity < 0)
            throw UserError(lang(LanguageLine::QuantityMustBeWholeNumber));
}

// Zero-quantity lines would write empty credit note lines, so they go; serials are trimmed here
// while number and reason are trimmed where they are written.
CreditNoteDraft withoutEmptyLines(CreditNoteDraft draft) {
    draft.lines.removeIf([](const CreditNoteLine &line) { return line.quantity == 0; });
    for (CreditNoteLine &line : draft.lines)
        for (QString &serial : line.serials)
            serial = serial.trimmed();
    return draft;
}

} // namespace

// The order inside the transaction matters: claim, re-read, compute amounts, check caps against
// that refund, then write note, lines and claim.
SavedCreditNote CreditNoteService::save(const CreditNoteDraft &typed) {
    refuseUnreadableDraft(typed);
    const CreditNoteDraft draft = withoutEmptyLines(typed);
    return m_db.inTransaction([&] {
        // The invoice is claimed first: of two workstations taking goods back from it at once,
        // the second waits for the first and then counts what the first took back.
        const int claimed =
            m_db.runRepeated(QStringLiteral("UPDATE comp_out SET random=random+1 WHERE out_id=:id"),
                             {{"id", draft.saleId}});
        // No row updated means the invoice was deleted since the dialog loaded it.
        if (claimed == 0)
            throw RowChangedError(lang(LanguageLine::RecordDeletedByAnotherUser));
        // The facts and lines are read again after the claim, not taken from the dialog, so the
        // checks see notes stored meanwhile.
        const InvoiceFacts invoice = invoiceFacts(draft.saleId);
        const QList<ReturnableLine> lines = returnableLines(draft.saleId);
        SavedCreditNote saved;
        saved.amounts = amountsOf(draft, invoice, lines);
        refuseBeyondCaps(draft, lines, invoice, saved.amounts.total);
        // The note goes first, as its lines, serials and stock movements all need its id.
        saved.creditNoteId = writeNote(draft, invoice, saved.amounts);
        writeLines(saved.creditNoteId, draft, lines);
        // The debt needs the note's number and refund, so it is written after the note and linked
        // back, replacing the 0 the note was stored with.
        if (draft.refundAsClaim) {
            const int debtId = writeClaim(draft, invoice, saved.amounts.total);
            m_db.updateRow(QStringLiteral("credit_notes"), QStringLiteral("credit_note_id"),
                           saved.creditNoteId, {{"f_debt_id", debtId}});
        }
        return saved;
    });
}

int CreditNoteService::writeNote(const CreditNoteDraft &draft, const InvoiceFacts &invoice,
                                 const StoredSaleAmounts &amounts) {
    // The customer's details are copied from the invoice so the note keeps them as they were at
    // return; the date is stored at the start of its day.
    QVariantMap values{{"note_number", draft.number.trimmed()},
                       {"date_enter", draft.date.startOfDay()},
                       {"f_out_id", draft.saleId},
                       {"invoice_number", invoice.number},
                       {"invoice_date", invoice.date},
                       {"customerId", invoice.customerId},
                       {"customer_name", invoice.customerName},
                       {"customer_address", invoice.customerAddress},
                       {"customer_city", invoice.customerCity},
                       {"customer_vatNumber", invoice.vatNumber},
                       {"customer_pdvNumber", invoice.domesticTaxNumber},
                       {"kreiraoId", m_userId},
                       {"f_seller_id", invoice.sellerId},
                       {"reason", draft.reason.trimmed()},
                       {"refund_as_claim", draft.refundAsClaim ? 1 : 0},
                       {"f_debt_id", 0},
                       {"random", kovrel::nextRandomStamp()}};
    // The stored amounts add their own columns to the row.
    for (const auto &[column, amount] : amounts.writtenColumns())
        values.insert(column, amount);
    try {
        return m_db.insertRow(QStringLiteral("credit_notes"), values);
    } catch (const SqlError &e) {
        // A duplicate failure is taken as the number being used already; any other SQL error goes
        // up unchanged.
        if (m_db.dialect().failureOf(e) == SqlDialect::Failure::Duplicate)
            throw UserError(lang(LanguageLine::CreditNoteNumberTaken));
        throw;
    }
}

void CreditNoteService::writeLines(int noteId, const CreditNoteDraft &draft,
                                   const QList<ReturnableLine> &lines) {
    // Pieces going back to stock are summed per component over all lines, so stock moves once per
    // component at the end.
    QMap<int, int> backToStock;
    for (const CreditNoteLine &wanted : draft.lines) {
        // The buy price comes from the invoice line with the same key, 0 when none matches.
        const ReturnableLine *line = lineFor(lines, wanted);
        m_db.runRepeated(
            QStringLiteral("INSERT INTO credit_note_lines (f_credit_note_id, f_comp_id, col, "
                           "price, rabatStavka, buy_price, back_to_stock, serijskiBroj) VALUES "
                           "(:note, :comp, :col, :price, :rebate, :buy, :back, :serials)"),
            {{"note", noteId},
             {"comp", wanted.componentId},
             {"col", wanted.quantity},
             {"price", wanted.unitPrice},
             {"rebate", wanted.rebatePercent},
             {"buy", line ? line->buyPrice : 0.0},
             {"back", wanted.backToStock ? 1 : 0},
             {"serials", wanted.serials.join(QStringLiteral(", "))}});
        // Each serial gets its own row; a duplicate failure there is reported as a serial already
        // returned.
        for (const QString &serial : wanted.serials) {
            try {
                m_db.insertRow(QStringLiteral("credit_note_serials"),
                               {{"f_credit_note_id", noteId},
                                {"f_out_id", draft.saleId},
                                {"f_comp_id", wanted.componentId},
                                {"serial", serial}});
            } catch (const SqlError &e) {
                if (m_db.dialect().failureOf(e) == SqlDialect::Failure::Duplicate)
                    throw UserError(lang(LanguageLine::SerialAlreadyReturned).arg(serial));
                throw;
            }
        }
        // The registry gets the line's serials together with the back-to-stock flag and the note's
        // id, number, date and user.
        serialregistry::takeBack(
            m_db, draft.saleId, wanted.componentId, wanted.serials, wanted.backToStock,
            {noteId, draft.number.trimmed(), draft.date.startOfDay(), m_userId});
        // Faulty pieces stay out of the stock movement, matching amountsOf, which counts no buy
        // value for them.
        if (wanted.backToStock)
            backToStock[wanted.componentId] += wanted.quantity;
    }
    // A component deleted since the sale takes nothing back.
    stockledger::moveStock(m_db, backToStock, {StockCause::CreditNote, noteId, m_userId});
}

// The refund the shop owes the customer, as a debt to the party of the customer's name (made
// when there is none yet), described by the credit note.
int CreditNoteService::writeClaim(const CreditNoteDraft &draft, const InvoiceFacts &invoice,
                                  double refund) {
    // An invoice without a customer name cannot carry a claim, and the whole save fails.
    const QString name = invoice.customerName.trimmed();
    if (name.isEmpty())
        throw UserError(lang(LanguageLine::ChooseCustomerFirst));
    // The party is looked up by the folded name, so letter case and spelling variants that fold
    // alike find the same one; only when none is found is a party made from the invoice's name,
    // address and city, with the other contact columns blank.
    const auto party = m_db.firstRow(QStringLiteral("SELECT id FROM poverioci WHERE naziv_key=:k"),
                                     {{"k", kovrel::foldedKey(name)}});
    const int partyId =
        party ? party->value(0).toInt()
              : m_db.insertRow(QStringLiteral("poverioci"), {{"naziv", name},
                                                             {"adresa", invoice.customerAddress},
                                                             {"grad", invoice.customerCity},
                                                             {"telefon", QString()},
                                                             {"email", QString()},
                                                             {"zemlja", QString()},
                                                             {"aktivan", 1},
                                                             {"random", kovrel::nextRandomStamp()},
                                                             {"f_kreirao_id", m_userId}});
    // The debt is dated at 9:00 on the note's day, with the refund as dugovanje and 0 as
    // potraznja; its description is the credit-note word and the note's number.
    return m_db.insertRow(QStringLiteral("dugovanja"),
                          {{"f_duznik_id", partyId},
                           {"opis", lang(LanguageLine::CreditNote) + u' ' + draft.number.trimmed()},
                           {"datum", QDateTime(draft.date, QTime(9, 0))},
                           {"dugovanje", refund},
                           {"potraznja", 0.0},
                           {"aktivan", 1},
                           {"random", kovrel::nextRandomStamp()},
                           {"f_kreirao_id", m_userId}});
}

// Returns every note of the invoice in the order they were stored.
QList<CreditNoteRow> CreditNoteService::creditNotesOf(int saleId) {
    QSqlQuery query =
        m_db.run(noteColumns + QStringLiteral(" WHERE n.f_out_id=:id ORDER BY n.credit_note_id"),
                 {{"id", saleId}});
    QList<CreditNoteRow> rows;
    while (query.next())
        rows.append(noteFromQuery(query));
    return rows;
}

// Starting with 1=1 lets each optional filter simply add an AND; both date bounds are inclusive.
QList<CreditNoteRow> CreditNoteService::listPage(const CreditNoteFilter &filter,
                                                 const CreditNoteRow *after, int limit) {
    QVariantMap params;
    QString sql = noteColumns + QStringLiteral(" WHERE 1=1");
    if (filter.from) {
        sql += QStringLiteral(" AND n.date_enter>=:dateFrom");
        params.insert(QStringLiteral("dateFrom"), *filter.from);
    }
    if (filter.to) {
        sql += QStringLiteral(" AND n.date_enter<=:dateTo");
        params.insert(QStringLiteral("dateTo"), *filter.to);
    }
    const QString name = filter.customerName.trimmed();
    // The name filter is built by textsql for the dialect and adds its own parameters to params.
    if (!name.isEmpty())
        sql += QStringLiteral(" AND ") +
               textsql::contains(m_db.dialect(),
                                 {QStringLiteral("credit_notes"), QStringLiteral("customer_name"),
                                  QStringLiteral("n.")},
                                 QStringLiteral("customer_name"), name, params);
    // Pages run by date, with the note id breaking ties; after is the last row of the previous
    // page, and nullptr gives the first page.
    const KeysetOrder order({QStringLiteral("n.date_enter")}, QStringLiteral("n.credit_note_id"));
    const PageCursor cursor =
        after ? PageCursor::after({SqlDialect::toDbDate(after->date)}, after->creditNoteId)
              : PageCursor{};
    sql += QStringLiteral(" AND ") + order.condition(cursor, params) + order.orderBy(limit);
    QSqlQuery query = m_db.run(sql, params);
    QList<CreditNoteRow> rows;
    while (query.next())
        rows.append(noteFromQuery(query));
    return rows;
}

QList<CreditNoteRow> CreditNoteService::listAll(const CreditNoteFilter &filter) {
    // The largest int as limit makes the single page hold every matching note.
    return listPage(filter, nullptr, std::numeric_limits<int>::max());
}

// The credit notes refer to the invoice's lines as they stand: once goods went back, no line
// may lose pieces (or change its price, which makes it another line), or the invoice would
// no longer show what the customer was sold and given back.
void CreditNoteService::refuseFewerThanReturned(Database &db, int saleId,
                                                const QList<CreditNoteLine> &newLines) {
    // An invoice without credit notes may be re-saved freely.
    if (!db.isValueUsed(QStringLiteral("credit_notes"), QStringLiteral("f_out_id"), saleId))
        return;
    // Grouping by component, price and rebate matches the keys of returnable lines.
    QSqlQuery stored =
        db.run(QStringLiteral("SELECT d.f_comp_id, d.price, d.rabatStavka, sum(d.col), "
                              "coalesce(max(c.comp_name), '') FROM comp_out_data d "
                              "LEFT JOIN component c ON c.comp_id=d.f_comp_id WHERE d.f_out_id=:id "
                              "GROUP BY d.f_comp_id, d.price, d.rabatStavka"),
               {{"id", saleId}});
    while (stored.next()) {
        const int component = stored.value(0).toInt();
        const double price = stored.value(1).toDouble();
        const double rebate = stored.value(2).toDouble();
        int kept = 0;
        // Only new lines with exactly the same key count, so a changed price leaves the old key
        // with 0 kept.
        for (const CreditNoteLine &line : newLines)
            if (line.componentId == component && line.unitPrice == price &&
                line.rebatePercent == rebate)
                kept += line.quantity;
        const int sold = stored.value(3).toInt();
        // The bound is the stored quantity of the key: stored 5 and new lines of 4 are refused,
        // whatever went back.
        if (kept < sold)
            throw InvoiceCreditedError(
                lang(LanguageLine::ResaveBelowReturned).arg(stored.value(4).toString()).arg(sold));
    }
}

// Any credit note at all on the invoice blocks its deletion.
void CreditNoteService::refuseDeletingCredited(Database &db, int saleId) {
    if (db.isValueUsed(QStringLiteral("credit_notes"), QStringLiteral("f_out_id"), saleId))
        throw InvoiceCreditedError(lang(LanguageLine::InvoiceHasCreditNote));
}
