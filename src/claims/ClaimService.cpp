/*
 * Carries warranty claims through their steps and builds the story of each serial number. Each
 * public step runs in one transaction. claimStep checks the stamp and the allowed current step and
 * writes the next status. The step then writes its own columns, and recordStep adds a ClaimStep
 * event to the piece's history, which eventFrom later splits back apart. Piece states in
 * serial_numbers move with the claim: opening puts the piece on a claim, a supplier replacement is
 * received into stock, and handing back either returns the piece or gives another in its place
 * through giveInPlace, which also moves stock. Each step returns the claim read again afterwards.
 */
#include "claims/ClaimService.h"

#include "core/Errors.h"
#include "core/Stamps.h"
#include "core/TextKeys.h"
#include "data/Database.h"
#include "data/SerialRegistry.h"
#include "data/SqlDialect.h"
#include "data/StockLedger.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "sales/NumberSeries.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace {

using kovrel::lang;
using serialregistry::Event;
using serialregistry::Status;

// The shared SELECT head of read and list. claimFrom reads its 26 columns by position, so a column
// added or moved here must be matched there. The left joins keep a claim whose component, supplier
// or replacement row is missing, with empty text through coalesce. The inner join on
// serial_numbers drops a claim whose piece row is gone.
const QString claimColumns = QStringLiteral(
    "SELECT k.claim_id, k.random, k.claim_number, k.status, k.outcome, k.f_serial_id, "
    "s.serial, k.f_comp_id, coalesce(c.comp_name, ''), k.f_out_id, k.customer_name, "
    "k.customer_phone, k.fault, k.accessories, k.in_warranty, s.customer_warranty_until, "
    "k.f_company_id, coalesce(p.company_name, ''), k.supplier_in_warranty, "
    "s.supplier_warranty_until, coalesce(r.serial, ''), k.date_received, k.date_checked, "
    "k.date_sent, k.date_back, k.date_handed FROM claims k "
    "JOIN serial_numbers s ON s.serial_id=k.f_serial_id "
    "LEFT JOIN serial_numbers r ON r.serial_id=k.f_replacement_id "
    "LEFT JOIN component c ON c.comp_id=k.f_comp_id "
    "LEFT JOIN company p ON p.company_id=k.f_company_id ");

// A NULL date column gives an invalid QDateTime, so the matching claim or story date stays invalid
// and warrantyText shows no end date.
QDateTime dateTimeOf(const QVariant &value) {
    return value.isNull() ? QDateTime() : SqlDialect::fromDbDate(value);
}

// Positions follow claimColumns; status and outcome are cast from their stored numbers, and the
// two flag columns count any non-zero value as true.
Claim claimFrom(const QSqlRecord &row) {
    Claim claim;
    claim.id = row.value(0).toInt();
    claim.stamp = row.value(1).toInt();
    claim.number = row.value(2).toString();
    claim.status = static_cast<ClaimStatus>(row.value(3).toInt());
    claim.outcome = static_cast<ClaimOutcome>(row.value(4).toInt());
    claim.serialId = row.value(5).toInt();
    claim.serial = row.value(6).toString();
    claim.componentId = row.value(7).toInt();
    claim.componentName = row.value(8).toString();
    claim.saleId = row.value(9).toInt();
    claim.customerName = row.value(10).toString();
    claim.customerPhone = row.value(11).toString();
    claim.fault = row.value(12).toString();
    claim.accessories = row.value(13).toString();
    claim.inWarranty = row.value(14).toInt() != 0;
    claim.warrantyUntil = dateTimeOf(row.value(15)).date();
    claim.supplierId = row.value(16).toInt();
    claim.supplierName = row.value(17).toString();
    claim.supplierInWarranty = row.value(18).toInt() != 0;
    claim.supplierWarrantyUntil = dateTimeOf(row.value(19)).date();
    claim.replacementSerial = row.value(20).toString();
    claim.received = dateTimeOf(row.value(21));
    claim.checked = dateTimeOf(row.value(22));
    claim.sent = dateTimeOf(row.value(23));
    claim.back = dateTimeOf(row.value(24));
    claim.handed = dateTimeOf(row.value(25));
    return claim;
}

using serialregistry::Piece;

// The piece a claim is about: of the component when named, else the one with the serial
// number, the sold one first.
std::optional<Piece> pieceForClaim(Database &db, const QString &serial, int componentId) {
    std::optional<Piece> found;
    for (const Piece &piece : serialregistry::piecesWithSerial(db, serial)) {
        if (componentId > 0 && piece.componentId != componentId)
            continue;
        // The first matching piece is kept unless a later one is sold while the kept one is not.
        // Pieces [in stock, sold] give the sold one, and [sold, sold] keep the first. With
        // componentId 0, every piece with the serial competes.
        if (!found || (piece.status == Status::Sold && found->status != Status::Sold))
            found = piece;
    }
    return found;
}

// Every step stores its date as the start of the day, so the same day always compares equal; the
// waiting-days filter in list depends on this.
QDateTime dayOf(const QDate &date) {
    return date.startOfDay();
}

// The last day counts: a claim made on the day the warranty ends is in warranty. An invalid end
// means no warranty.
bool within(const QDate &day, const QDateTime &until) {
    return until.isValid() && day <= until.date();
}

serialregistry::Posting stepPosting(const Claim &claim, ClaimStatus step, const QDate &date,
                                    int userId) {
    // The posting text is the claim number, a newline and the step's stored number, so claim K7
    // sent to the supplier gives "K7\n2". eventFrom splits it on the newline to name the step
    // again.
    return {claim.id, claim.number + u'\n' + QString::number(static_cast<int>(step)), dayOf(date),
            userId};
}

// The piece given to the customer in place of the claimed one takes over its sale and keeps
// its warranty end; it leaves stock.
void giveInPlace(Database &db, const Claim &claim, const Piece &original, int pieceId,
                 const QDate &date, int userId) {
    // The given piece takes the original's sale and sold date; when the original has no sold date,
    // the hand-over day is used. A missing warranty end is written as a null date time.
    QVariantMap params{
        {"sale", original.saleId},
        {"sold", original.soldDate.isValid() ? QVariant(original.soldDate) : QVariant(dayOf(date))},
        {"until", original.warrantyUntil.isValid() ? QVariant(original.warrantyUntil)
                                                   : QVariant(QMetaType(QMetaType::QDateTime))},
        {"replaces", original.id},
        {"id", pieceId}};
    // Only a piece at stored status 0 is taken. A piece that was already given or sold changes no
    // row, and the hand-over is refused with that piece's serial and the component name.
    if (db.runRepeated(QStringLiteral("UPDATE serial_numbers SET status=1, f_out_id=:sale, "
                                      "sold_date=:sold, customer_warranty_until=:until, "
                                      "f_replaces_id=:replaces, random=random+1 "
                                      "WHERE serial_id=:id AND status=0"),
                       params) == 0) {
        const std::optional<Piece> piece = serialregistry::pieceById(db, pieceId);
        throw UserError(lang(LanguageLine::SerialNotInStock)
                            .arg(piece ? piece->serial : QString(), claim.componentName));
    }
    // The claimed piece is closed only while it is on a claim; a piece in any other state is left
    // as it stands.
    db.run(QStringLiteral("UPDATE serial_numbers SET status=:gone, random=random+1 WHERE "
                          "serial_id=:id AND status=:onClaim"),
           {{"gone", static_cast<int>(Status::Gone)},
            {"id", original.id},
            {"onClaim", static_cast<int>(Status::OnClaim)}});
    // The given piece is read back so that both history events carry the other piece's serial: the
    // original is replaced by the given one, and the given one replaces the original.
    const std::optional<Piece> given = serialregistry::pieceById(db, pieceId);
    serialregistry::addEvent(db, original.id, Event::ReplacedBy,
                             {claim.id, given->serial, dayOf(date), userId});
    serialregistry::addEvent(db, pieceId, Event::Replaces,
                             {claim.id, original.serial, dayOf(date), userId});
    // One unit of the claim's component leaves stock under the claim. The claim then points at the
    // piece actually given, which for a supplier replacement is the piece it already stored.
    stockledger::moveStock(db, {{claim.componentId, -1}}, {StockCause::Claim, claim.id, userId});
    db.run(QStringLiteral("UPDATE claims SET f_replacement_id=:piece WHERE claim_id=:id"),
           {{"piece", pieceId}, {"id", claim.id}});
}

} // namespace

// Step names for the list, notices and serial history; a number outside the enum gives empty text.
QString claimStatusText(ClaimStatus status) {
    switch (status) {
    case ClaimStatus::Received:
        return lang(LanguageLine::ClaimReceived);
    case ClaimStatus::Checked:
        return lang(LanguageLine::ClaimChecked);
    case ClaimStatus::SentToSupplier:
        return lang(LanguageLine::ClaimSentToSupplier);
    case ClaimStatus::BackFromSupplier:
        return lang(LanguageLine::ClaimBackFromSupplier);
    case ClaimStatus::HandedBack:
        return lang(LanguageLine::ClaimHandedBack);
    }
    return {};
}

// None has no text, so claimCell shows the step alone until there is an outcome.
QString claimOutcomeText(ClaimOutcome outcome) {
    switch (outcome) {
    case ClaimOutcome::Repaired:
        return lang(LanguageLine::ClaimRepaired);
    case ClaimOutcome::Replaced:
        return lang(LanguageLine::ClaimReplaced);
    case ClaimOutcome::Credited:
        return lang(LanguageLine::ClaimCredited);
    case ClaimOutcome::Refused:
        return lang(LanguageLine::ClaimRefused);
    case ClaimOutcome::None:
        break;
    }
    return {};
}

ClaimService::ClaimService(Database &db, int userId) : m_db(db), m_userId(userId) {}

// The number of the most recently inserted claim is the seed, and numberseries works out the next
// one from the highest number of that seed's series. When the series gives nothing, "-1" is
// appended, so "ABC" would become "ABC-1".
QString ClaimService::nextNumber() {
    const QString latest =
        m_db.scalar(
                QStringLiteral("SELECT claim_number FROM claims ORDER BY claim_id DESC LIMIT 1"))
            .toString();
    if (latest.isEmpty())
        return QStringLiteral("1");
    const QString next = numberseries::next(numberseries::highestInSeries(
        m_db, {QStringLiteral("claims"), QStringLiteral("claim_number")}, latest));
    return next.isEmpty() ? latest + QStringLiteral("-1") : next;
}

// A claim not found by id is reported as deleted by another user. This is the same RowChangedError
// a changed stamp gives, so screens handle both alike.
Claim ClaimService::read(int claimId) {
    const auto row =
        m_db.firstRow(claimColumns + QStringLiteral("WHERE k.claim_id=:id"), {{"id", claimId}});
    if (!row)
        throw RowChangedError(lang(LanguageLine::RecordDeletedByAnotherUser));
    return claimFrom(*row);
}

Claim ClaimService::open(const ClaimDraft &draft) {
    // This is checked before the transaction, so a blank fault opens nothing.
    if (draft.fault.trimmed().isEmpty())
        throw UserError(lang(LanguageLine::ClaimFaultRequired));
    const int claimId = m_db.inTransaction([&] {
        const std::optional<Piece> piece = pieceForClaim(m_db, draft.serial, draft.componentId);
        if (!piece)
            throw UserError(lang(LanguageLine::SerialUnknown).arg(draft.serial.trimmed()));
        // Compare-and-set: of two counters taking the same piece in, one finds it on a claim.
        if (m_db.runRepeated(QStringLiteral("UPDATE serial_numbers SET status=2, "
                                            "random=random+1 WHERE serial_id=:id AND status=1"),
                             {{"id", piece->id}}) == 0) {
            // No row changed. The piece is either on a claim already, which is reported with that
            // claim's number, or in a state that cannot be claimed, which is reported as an
            // unknown serial.
            if (piece->status == Status::OnClaim)
                throw UserError(
                    lang(LanguageLine::SerialOnClaim)
                        .arg(piece->serial, serialregistry::claimNumberOf(m_db, piece->id)));
            throw UserError(lang(LanguageLine::SerialUnknown).arg(piece->serial));
        }
        const auto sale = m_db.firstRow(
            QStringLiteral("SELECT customer_name, customer_phone FROM comp_out WHERE out_id=:id"),
            {{"id", piece->saleId}});
        // A blank name and a blank phone are each filled from the piece's sale row when it exists.
        // A typed phone with no name keeps the phone and takes the sale's name.
        const QString customer = draft.customerName.trimmed().isEmpty() && sale
                                     ? sale->value(0).toString()
                                     : draft.customerName.trimmed();
        const QString phone = draft.customerPhone.trimmed().isEmpty() && sale
                                  ? sale->value(1).toString()
                                  : draft.customerPhone.trimmed();
        int id = 0;
        try {
            // in_warranty is fixed here from the customer's warranty end against the claim date,
            // and out-of-warranty claims still open. Supplier, outcome and replacement start at 0
            // until later steps set them.
            id = m_db.insertRow(QStringLiteral("claims"),
                                {{"claim_number", draft.number.trimmed()},
                                 {"f_serial_id", piece->id},
                                 {"f_comp_id", piece->componentId},
                                 {"f_out_id", piece->saleId},
                                 {"customer_name", customer},
                                 {"customer_phone", phone},
                                 {"fault", draft.fault.trimmed()},
                                 {"accessories", draft.accessories.trimmed()},
                                 {"in_warranty", within(draft.date, piece->warrantyUntil) ? 1 : 0},
                                 {"status", static_cast<int>(ClaimStatus::Received)},
                                 {"f_company_id", 0},
                                 {"supplier_in_warranty", 0},
                                 {"outcome", static_cast<int>(ClaimOutcome::None)},
                                 {"f_replacement_id", 0},
                                 {"date_received", dayOf(draft.date)},
                                 {"kreiraoId", m_userId},
                                 {"random", kovrel::nextRandomStamp()}});
        } catch (const SqlError &e) {
            // A repeated claim number arrives as the dialect's Duplicate failure and is reported
            // as a taken number; any other SQL failure is rethrown unchanged.
            if (m_db.dialect().failureOf(e) == SqlDialect::Failure::Duplicate)
                throw UserError(lang(LanguageLine::ClaimNumberTaken));
            throw;
        }
        // The claim is read back inside the transaction because recordStep needs the stored serial
        // id and number.
        recordStep(read(id), ClaimStatus::Received, draft.date);
        return id;
    });
    return read(claimId);
}

Claim ClaimService::claimStep(int claimId, int seenStamp, QList<ClaimStatus> allowed,
                              ClaimStatus next) {
    // The stamp is claimed before the read, so the status tested is the current one. The returned
    // claim still holds the status it had before this step. Sending a handed-back claim, for
    // example, is refused with both step names.
    m_db.claimStamped(QStringLiteral("claims"), QStringLiteral("claim_id"), claimId, seenStamp);
    const Claim claim = read(claimId);
    if (!allowed.contains(claim.status))
        throw UserError(lang(LanguageLine::ClaimStepRefused)
                            .arg(claimStatusText(claim.status), claimStatusText(next)));
    m_db.run(QStringLiteral("UPDATE claims SET status=:status WHERE claim_id=:id"),
             {{"status", static_cast<int>(next)}, {"id", claimId}});
    return claim;
}

void ClaimService::recordStep(const Claim &claim, ClaimStatus step, const QDate &date) {
    serialregistry::addEvent(m_db, claim.serialId, Event::ClaimStep,
                             stepPosting(claim, step, date, m_userId));
}

Claim ClaimService::check(int claimId, int seenStamp, const QDate &date) {
    m_db.inTransaction([&] {
        const Claim claim =
            claimStep(claimId, seenStamp, {ClaimStatus::Received}, ClaimStatus::Checked);
        m_db.run(QStringLiteral("UPDATE claims SET date_checked=:date WHERE claim_id=:id"),
                 {{"date", dayOf(date)}, {"id", claimId}});
        recordStep(claim, ClaimStatus::Checked, date);
    });
    return read(claimId);
}

Claim ClaimService::sendToSupplier(int claimId, int seenStamp, const QDate &date, int supplierId) {
    m_db.inTransaction([&] {
        // Checking may be skipped: a received claim can go straight to the supplier.
        const Claim claim =
            claimStep(claimId, seenStamp, {ClaimStatus::Received, ClaimStatus::Checked},
                      ClaimStatus::SentToSupplier);
        const std::optional<Piece> piece = serialregistry::pieceById(m_db, claim.serialId);
        // Without a named supplier, the claim goes to the company on the piece's receipt; with no
        // piece, receipt 0 is looked up. Supplier cover is judged on the send date against the
        // piece's supplier warranty end.
        const int supplier =
            supplierId > 0
                ? supplierId
                : m_db.scalar(QStringLiteral("SELECT f_company_id FROM comp_in WHERE in_id=:id"),
                              {{"id", piece ? piece->receiptId : 0}})
                      .toInt();
        const bool inWarranty = piece && within(date, piece->supplierWarrantyUntil);
        m_db.run(QStringLiteral("UPDATE claims SET date_sent=:date, f_company_id=:supplier, "
                                "supplier_in_warranty=:warranty WHERE claim_id=:id"),
                 {{"date", dayOf(date)},
                  {"supplier", supplier},
                  {"warranty", inWarranty ? 1 : 0},
                  {"id", claimId}});
        recordStep(claim, ClaimStatus::SentToSupplier, date);
    });
    return read(claimId);
}

Claim ClaimService::backFromSupplier(int claimId, int seenStamp, const QDate &date,
                                     ClaimOutcome outcome, const QString &replacementSerial) {
    // This is checked before the transaction, so a replacement without a serial leaves the claim
    // untouched.
    if (outcome == ClaimOutcome::Replaced && replacementSerial.trimmed().isEmpty())
        throw UserError(lang(LanguageLine::ReplacementSerialRequired));
    m_db.inTransaction([&] {
        const Claim claim = claimStep(claimId, seenStamp, {ClaimStatus::SentToSupplier},
                                      ClaimStatus::BackFromSupplier);
        m_db.run(QStringLiteral("UPDATE claims SET date_back=:date, outcome=:outcome WHERE "
                                "claim_id=:id"),
                 {{"date", dayOf(date)}, {"outcome", static_cast<int>(outcome)}, {"id", claimId}});
        recordStep(claim, ClaimStatus::BackFromSupplier, date);
        // A credited piece stays with the supplier, and its serial gets stored status 3.
        if (outcome == ClaimOutcome::Credited)
            m_db.run(QStringLiteral("UPDATE serial_numbers SET status=3, random=random+1 WHERE "
                                    "serial_id=:id"),
                     {{"id", claim.serialId}});
        // Repaired and refused pieces need nothing more here; the piece stays on the claim until
        // handBack returns it.
        if (outcome != ClaimOutcome::Replaced)
            return;
        // The supplier's new piece enters stock; it keeps the faulty piece's supplier warranty.
        const std::optional<Piece> faulty = serialregistry::pieceById(m_db, claim.serialId);
        // The new piece is received without a receipt (id 0), under the supplier's name and the
        // back date. It is then found by component and serial so the claim can be linked to it.
        serialregistry::receive(m_db, 0, claim.componentId, {replacementSerial.trimmed()},
                                faulty ? faulty->supplierWarrantyUntil : QDateTime(),
                                {0, claim.supplierName, dayOf(date), m_userId});
        const int replacement =
            serialregistry::findPiece(m_db, claim.componentId, replacementSerial.trimmed())->id;
        m_db.run(QStringLiteral("UPDATE claims SET f_replacement_id=:piece WHERE claim_id=:id"),
                 {{"piece", replacement}, {"id", claimId}});
        // The replacement adds one unit of the component; giveInPlace takes that unit out again
        // when it is handed over.
        stockledger::moveStock(m_db, {{claim.componentId, 1}},
                               {StockCause::Claim, claimId, m_userId});
    });
    return read(claimId);
}

Claim ClaimService::handBack(int claimId, int seenStamp, const HandOver &handOver) {
    m_db.inTransaction([&] {
        // A claim at the supplier cannot be handed back. A received or checked claim can be, when
        // it was mended at the counter.
        const Claim claim =
            claimStep(claimId, seenStamp,
                      {ClaimStatus::Received, ClaimStatus::Checked, ClaimStatus::BackFromSupplier},
                      ClaimStatus::HandedBack);
        m_db.run(QStringLiteral("UPDATE claims SET date_handed=:date WHERE claim_id=:id"),
                 {{"date", dayOf(handOver.date)}, {"id", claimId}});
        recordStep(claim, ClaimStatus::HandedBack, handOver.date);
        const Piece original = *serialregistry::pieceById(m_db, claim.serialId);
        const QString fromStock = handOver.serialFromStock.trimmed();
        // A piece named from stock takes precedence over a supplier replacement. It must be of the
        // claim's component, or it is refused as not in stock.
        if (!fromStock.isEmpty()) {
            const std::optional<Piece> piece = pieceForClaim(m_db, fromStock, claim.componentId);
            if (!piece)
                throw UserError(
                    lang(LanguageLine::SerialNotInStock).arg(fromStock, claim.componentName));
            giveInPlace(m_db, claim, original, piece->id, handOver.date, m_userId);
            return;
        }
        if (claim.outcome == ClaimOutcome::Replaced) {
            // Claim carries only the replacement's serial, so the id is read from the claims row.
            const int replacement =
                m_db.scalar(QStringLiteral("SELECT f_replacement_id FROM claims WHERE "
                                           "claim_id=:id"),
                            {{"id", claimId}})
                    .toInt();
            giveInPlace(m_db, claim, original, replacement, handOver.date, m_userId);
            return;
        }
        // Repaired, refused, or mended at the counter: the customer's own piece goes back.
        if (original.status == Status::OnClaim)
            m_db.run(QStringLiteral("UPDATE serial_numbers SET status=1, random=random+1 WHERE "
                                    "serial_id=:id"),
                     {{"id", original.id}});
    });
    return read(claimId);
}

QList<Claim> ClaimService::list(const ClaimFilter &filter) {
    QString sql = claimColumns + QStringLiteral("WHERE 1=1");
    QVariantMap params;
    // Open means any step before HandedBack (4).
    if (filter.openOnly)
        sql += QStringLiteral(" AND k.status<4");
    if (filter.supplierId > 0) {
        sql += QStringLiteral(" AND k.f_company_id=:supplier");
        params.insert(QStringLiteral("supplier"), filter.supplierId);
    }
    // Only claims at the supplier (status 2) sent on or before the start of today minus the given
    // days are kept. With 14, a claim sent 14 days ago is listed and one sent 13 days ago is not.
    if (filter.waitingDays > 0) {
        sql += QStringLiteral(" AND k.status=2 AND k.date_sent<=:sentBefore");
        params.insert(QStringLiteral("sentBefore"),
                      dayOf(filter.today.addDays(-filter.waitingDays)));
    }
    QSqlQuery query =
        m_db.run(sql + QStringLiteral(" ORDER BY k.date_received, k.claim_id"), params);
    QList<Claim> claims;
    while (query.next())
        claims.append(claimFrom(query.record()));
    return claims;
}

namespace {

// Piece states are named with existing cause lines: in stock as receipt, sold as sale, on claim as
// warranty claim, gone as replaced, and faulty as credit note.
QString statusText(Status status) {
    switch (status) {
    case Status::InStock:
        return lang(LanguageLine::CauseReceipt);
    case Status::Sold:
        return lang(LanguageLine::CauseSale);
    case Status::OnClaim:
        return lang(LanguageLine::WarrantyClaim);
    case Status::Gone:
        return lang(LanguageLine::ClaimReplaced);
    case Status::Faulty:
        return lang(LanguageLine::CauseCreditNote);
    }
    return {};
}

// Reads one serial_events row. The document text is split on newlines, each kind reads the parts
// it needs, and a missing part reads as empty text.
SerialStoryEvent eventFrom(const QSqlRecord &row) {
    SerialStoryEvent event;
    event.when = dateTimeOf(row.value(0));
    const auto kind = static_cast<Event>(row.value(1).toInt());
    event.documentId = row.value(2).toInt();
    const QStringList parts = row.value(3).toString().split(u'\n');
    using Document = SerialStoryEvent::Document;
    switch (kind) {
    case Event::Received:
        event.text = lang(LanguageLine::SerialEventReceived).arg(parts.value(0));
        // A received event links to its receipt only when it carries a document id.
        event.document = event.documentId > 0 ? Document::Receipt : Document::None;
        break;
    case Event::Sold:
        event.text = lang(LanguageLine::SerialEventSold).arg(parts.value(0), parts.value(1));
        event.document = Document::Sale;
        break;
    case Event::SaleUndone:
        event.text = lang(LanguageLine::CauseSaleChange);
        event.document = Document::Sale;
        break;
    case Event::Returned:
        event.text = lang(LanguageLine::SerialEventReturned).arg(parts.value(0));
        event.document = Document::CreditNote;
        break;
    case Event::ClaimStep:
        // The parts are the claim number and then the stored step number, in the order stepPosting
        // writes them.
        event.text = lang(LanguageLine::SerialEventClaim)
                         .arg(parts.value(0),
                              claimStatusText(static_cast<ClaimStatus>(parts.value(1).toInt())));
        event.document = Document::Claim;
        break;
    case Event::ReplacedBy:
        event.text = lang(LanguageLine::SerialEventReplacedBy).arg(parts.value(0));
        event.document = Document::Claim;
        break;
    case Event::Replaces:
        event.text = lang(LanguageLine::SerialEventReplaces).arg(parts.value(0));
        event.document = Document::Claim;
        break;
    }
    return event;
}

} // namespace

QList<SerialStory> ClaimService::serialStories(const QString &serial) {
    SnapshotRead moment(m_db);
    // Pieces are matched on the folded key of the trimmed text. Several pieces can share the
    // serial, and each becomes its own story, in id order.
    QSqlQuery query = m_db.run(
        QStringLiteral(
            "SELECT s.serial_id, s.serial, s.f_comp_id, coalesce(c.comp_name, ''), s.status, "
            "s.f_in_id, coalesce(p.company_name, ''), s.received_date, "
            "s.supplier_warranty_until, s.f_out_id, coalesce(o.customer_name, ''), s.sold_date, "
            "s.customer_warranty_until FROM serial_numbers s "
            "LEFT JOIN component c ON c.comp_id=s.f_comp_id "
            "LEFT JOIN comp_in i ON i.in_id=s.f_in_id "
            "LEFT JOIN company p ON p.company_id=i.f_company_id "
            "LEFT JOIN comp_out o ON o.out_id=s.f_out_id "
            "WHERE s.serial_key=:k ORDER BY s.serial_id"),
        {{"k", kovrel::foldedKey(serial.trimmed())}});
    QList<SerialStory> stories;
    while (query.next()) {
        SerialStory story;
        story.serialId = query.value(0).toInt();
        story.serial = query.value(1).toString();
        story.componentId = query.value(2).toInt();
        story.componentName = query.value(3).toString();
        story.status = statusText(static_cast<Status>(query.value(4).toInt()));
        story.receiptId = query.value(5).toInt();
        story.supplierName = query.value(6).toString();
        story.receivedOn = dateTimeOf(query.value(7)).date();
        story.supplierWarrantyUntil = dateTimeOf(query.value(8)).date();
        story.saleId = query.value(9).toInt();
        story.customerName = query.value(10).toString();
        story.soldOn = dateTimeOf(query.value(11)).date();
        story.warrantyUntil = dateTimeOf(query.value(12)).date();
        stories.append(story);
    }
    // Events are read per piece after all pieces are collected, in insertion order, so each
    // story's newest event comes last.
    for (SerialStory &story : stories) {
        QSqlQuery events =
            m_db.run(QStringLiteral("SELECT date_enter, event, f_document_id, document_text FROM "
                                    "serial_events WHERE f_serial_id=:id ORDER BY event_id"),
                     {{"id", story.serialId}});
        while (events.next())
            story.events.append(eventFrom(events.record()));
    }
    return stories;
}
