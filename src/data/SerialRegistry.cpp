/*
 * Keeps the register of serial-numbered pieces: each serial_numbers row is one piece of a
 * component, with its status, the receipt that brought it and the sale that took it, and each
 * change adds a serial_events row. receive adds pieces, syncSale brings a sale's pieces in line
 * with the serials typed on it, takeBack marks pieces returned, and the lookups find pieces by
 * their folded serial. Rewriting a receipt needs this order inside one transaction: detachReceipt
 * sets its pieces aside, receive takes back those typed again, and dropDetached deletes the unsold
 * pieces still aside and clears the mark on the rest. In the SQL, status 0 is the in-stock value
 * that receive writes and status 1 the sold value that sellPiece writes.
 */
#include "data/SerialRegistry.h"

#include "core/Errors.h"
#include "core/Stamps.h"
#include "core/TextKeys.h"
#include "data/Database.h"
#include "data/SqlDialect.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace serialregistry {
namespace {

using kovrel::lang;

// The receipt of pieces set aside while their receipt is rewritten, within one transaction.
constexpr int setAside = -1;

// A NULL date gives an invalid QDateTime instead of going through the dialect's conversion.
QDateTime dateTimeOf(const QVariant &value) {
    return value.isNull() ? QDateTime() : SqlDialect::fromDbDate(value);
}

// Reads the columns by position in the order of pieceColumns, so any query passed here must select
// exactly those columns in that order.
Piece pieceFrom(const QSqlRecord &row) {
    return {row.value(0).toInt(),     row.value(1).toInt(),
            row.value(2).toString(),  static_cast<Status>(row.value(3).toInt()),
            row.value(4).toInt(),     row.value(5).toInt(),
            dateTimeOf(row.value(6)), dateTimeOf(row.value(7)),
            dateTimeOf(row.value(8))};
}

// The trailing space lets a WHERE clause be appended directly.
const QString pieceColumns =
    QStringLiteral("SELECT serial_id, f_comp_id, serial, status, f_in_id, f_out_id, sold_date, "
                   "customer_warranty_until, supplier_warranty_until FROM serial_numbers ");

QString componentName(Database &db, int componentId) {
    return db
        .scalar(QStringLiteral("SELECT comp_name FROM component WHERE comp_id=:id"),
                {{"id", componentId}})
        .toString();
}

// Falls back to the sale id when the number is blank or the sale is not found: sale 57 with an
// empty out_sifra is reported as "57".
QString invoiceNumberOf(Database &db, int saleId) {
    const auto row = db.firstRow(QStringLiteral("SELECT out_sifra FROM comp_out WHERE out_id=:id"),
                                 {{"id", saleId}});
    const QString number = row ? row->value(0).toString().trimmed() : QString();
    return number.isEmpty() ? QString::number(saleId) : number;
}

// Why a piece cannot be sold: sold already, on a claim, or not in stock.
[[noreturn]] void refuseSelling(Database &db, const Piece &piece) {
    const QString name = componentName(db, piece.componentId);
    if (piece.status == Status::Sold)
        throw UserError(lang(LanguageLine::SerialSoldAlready)
                            .arg(piece.serial, name, invoiceNumberOf(db, piece.saleId)));
    if (piece.status == Status::OnClaim)
        throw UserError(
            lang(LanguageLine::SerialOnClaim).arg(piece.serial, claimNumberOf(db, piece.id)));
    // Any status other than sold or on claim, such as a piece returned as faulty, is reported as
    // not in stock.
    throw UserError(lang(LanguageLine::SerialNotInStock).arg(piece.serial, name));
}

// No warranty (a typed NULL date) when the months are not positive or the start is unknown;
// otherwise midnight of the date that many months later, so 15 March 14:20 plus 24 months ends at
// 00:00 on 15 March two years on.
QVariant warrantyEnd(const QDateTime &from, int months) {
    if (months <= 0 || !from.isValid())
        return QVariant(QMetaType(QMetaType::QDateTime));
    return QDateTime(from.date().addMonths(months), QTime(0, 0));
}

// The piece's events go first, so no event is left pointing at a deleted piece.
void removePiece(Database &db, int serialId) {
    db.run(QStringLiteral("DELETE FROM serial_events WHERE f_serial_id=:id"), {{"id", serialId}});
    db.run(QStringLiteral("DELETE FROM serial_numbers WHERE serial_id=:id"), {{"id", serialId}});
}

// (component, folded serial number) of a piece.
using PieceKey = std::pair<int, QString>;

// Pieces a credit note took back from this sale; syncSale never sells them again nor releases them
// from it.
QSet<PieceKey> takenBackFrom(Database &db, int saleId) {
    QSet<PieceKey> keys;
    QSqlQuery query = db.run(
        QStringLiteral("SELECT f_comp_id, serial_key FROM credit_note_serials WHERE f_out_id=:id"),
        {{"id", saleId}});
    while (query.next())
        keys.insert({query.value(0).toInt(), query.value(1).toString()});
    return keys;
}

void releaseFromSale(Database &db, const Piece &piece, const Posting &posting) {
    // Throwing here aborts the whole sync, so a sale cannot drop a piece that is under a claim.
    if (piece.status == Status::OnClaim)
        throw UserError(
            lang(LanguageLine::SerialOnClaim).arg(piece.serial, claimNumberOf(db, piece.id)));
    // A piece the shop never received came with the sale and goes with it.
    const bool received =
        db.scalar(QStringLiteral("SELECT count(*) FROM serial_events WHERE f_serial_id=:id AND "
                                 "event=:received"),
                  {{"id", piece.id}, {"received", static_cast<int>(Event::Received)}})
            .toInt() > 0;
    // Only sellPiece creates a piece without a Received event, for a serial sold but never
    // received, so such a piece is deleted rather than put in stock.
    if (!received) {
        removePiece(db, piece.id);
        return;
    }
    // Puts the piece back in stock with no sale, sold date or customer warranty; random=random+1
    // changes the row's change stamp.
    db.run(QStringLiteral("UPDATE serial_numbers SET status=0, f_out_id=0, sold_date=NULL, "
                          "customer_warranty_until=NULL, random=random+1 WHERE serial_id=:id"),
           {{"id", piece.id}});
    addEvent(db, piece.id, Event::SaleUndone, posting);
}

void sellPiece(Database &db, int saleId, int componentId, const QString &serial,
               const QVariant &warrantyUntil, const Posting &posting) {
    const QVariantMap sold{{"sale", saleId}, {"date", posting.when}, {"until", warrantyUntil}};
    const std::optional<Piece> piece = findPiece(db, componentId, serial);
    int serialId = 0;
    // An unknown serial becomes a new piece already sold, with no receipt (f_in_id 0).
    if (!piece) {
        serialId = db.insertRow(QStringLiteral("serial_numbers"),
                                {{"f_comp_id", componentId},
                                 {"serial", serial},
                                 {"status", static_cast<int>(Status::Sold)},
                                 {"f_in_id", 0},
                                 {"f_out_id", saleId},
                                 {"sold_date", posting.when},
                                 {"customer_warranty_until", warrantyUntil},
                                 {"f_replaces_id", 0},
                                 {"random", kovrel::nextRandomStamp()}});
    } else {
        QVariantMap params = sold;
        params.insert(QStringLiteral("id"), piece->id);
        // Compare-and-set: of two workstations selling the piece at once, one finds it sold.
        if (db.runRepeated(QStringLiteral("UPDATE serial_numbers SET status=1, f_out_id=:sale, "
                                          "sold_date=:date, customer_warranty_until=:until, "
                                          "random=random+1 WHERE serial_id=:id AND status=0"),
                           params) == 0)
            refuseSelling(db, *findPiece(db, componentId, serial));
        serialId = piece->id;
    }
    addEvent(db, serialId, Event::Sold, posting);
}

} // namespace

// Matches on the folded key, so spellings that foldedKey folds to the same key find one piece; the
// serial is not trimmed here, so callers pass it trimmed.
std::optional<Piece> findPiece(Database &db, int componentId, const QString &serial) {
    const auto row = db.lookupRow(pieceColumns + QStringLiteral("WHERE f_comp_id=:c AND "
                                                                "serial_key=:k"),
                                  {{"c", componentId}, {"k", kovrel::foldedKey(serial)}});
    return row ? std::optional<Piece>(pieceFrom(*row)) : std::nullopt;
}

std::optional<Piece> pieceById(Database &db, int serialId) {
    const auto row =
        db.firstRow(pieceColumns + QStringLiteral("WHERE serial_id=:id"), {{"id", serialId}});
    return row ? std::optional<Piece>(pieceFrom(*row)) : std::nullopt;
}

// Searches every component, since the same serial may belong to pieces of different components;
// oldest piece first.
QList<Piece> piecesWithSerial(Database &db, const QString &serial) {
    QSqlQuery query =
        db.run(pieceColumns + QStringLiteral("WHERE serial_key=:k ORDER BY serial_id"),
               {{"k", kovrel::foldedKey(serial.trimmed())}});
    QList<Piece> pieces;
    while (query.next())
        pieces.append(pieceFrom(query.record()));
    return pieces;
}

// The most recent claim (highest claim_id) wins when a piece has had several.
QString claimNumberOf(Database &db, int serialId) {
    return db
        .scalar(QStringLiteral("SELECT claim_number FROM claims WHERE f_serial_id=:id "
                               "ORDER BY claim_id DESC LIMIT 1"),
                {{"id", serialId}})
        .toString();
}

// Any run of whitespace, commas or semicolons separates serials: "A1, B2;C3\n D4" gives four.
QStringList serialsIn(const QString &text) {
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    return text.split(separators, Qt::SkipEmptyParts);
}

// The posting supplies the document, its text, the date and the employee of every event.
void addEvent(Database &db, int serialId, Event event, const Posting &posting) {
    db.runRepeated(QStringLiteral("INSERT INTO serial_events (f_serial_id, event, f_document_id, "
                                  "document_text, date_enter, f_employee_id) VALUES (:serial, "
                                  ":event, :document, :text, :date, :employee)"),
                   {{"serial", serialId},
                    {"event", static_cast<int>(event)},
                    {"document", posting.documentId},
                    {"text", posting.documentText},
                    {"date", posting.when},
                    {"employee", posting.employeeId}});
}

void receive(Database &db, int receiptId, int componentId, const QStringList &serials,
             const QDateTime &supplierWarrantyUntil, const Posting &posting) {
    // An invalid date is stored as a typed NULL, meaning no supplier warranty.
    const QVariant until = supplierWarrantyUntil.isValid()
                               ? QVariant(supplierWarrantyUntil)
                               : QVariant(QMetaType(QMetaType::QDateTime));
    for (const QString &typed : serials) {
        const QString serial = typed.trimmed();
        if (serial.isEmpty())
            continue;
        // A piece of the receipt being rewritten stays the same piece.
        if (db.runRepeated(
                QStringLiteral("UPDATE serial_numbers SET f_in_id=:receipt, "
                               "received_date=:date, supplier_warranty_until=:until "
                               "WHERE f_comp_id=:c AND serial_key=:k AND f_in_id=:aside"),
                {{"receipt", receiptId},
                 {"date", posting.when},
                 {"until", until},
                 {"c", componentId},
                 {"k", kovrel::foldedKey(serial)},
                 {"aside", setAside}}) > 0)
            continue;
        // Checked first, so the refusal names the component; the unique index still holds
        // against another workstation, whose piece the repeated transaction then finds here.
        if (findPiece(db, componentId, serial))
            throw UserError(lang(LanguageLine::SerialReceivedAlready)
                                .arg(serial, componentName(db, componentId)));
        // A serial new to this component becomes a piece in stock with its own Received event,
        // which later keeps releaseFromSale from deleting it.
        const int serialId = db.insertRow(QStringLiteral("serial_numbers"),
                                          {{"f_comp_id", componentId},
                                           {"serial", serial},
                                           {"status", static_cast<int>(Status::InStock)},
                                           {"f_in_id", receiptId},
                                           {"received_date", posting.when},
                                           {"supplier_warranty_until", until},
                                           {"f_out_id", 0},
                                           {"f_replaces_id", 0},
                                           {"random", kovrel::nextRandomStamp()}});
        addEvent(db, serialId, Event::Received, posting);
    }
}

// Must run before receive rewrites the receipt; the mark -1 lets receive keep each piece typed
// again as the same row, with its history.
void detachReceipt(Database &db, int receiptId) {
    db.run(QStringLiteral("UPDATE serial_numbers SET f_in_id=:aside WHERE f_in_id=:receipt"),
           {{"aside", setAside}, {"receipt", receiptId}});
}

// Events are deleted before their pieces; a piece set aside but already sold is kept and only
// loses its receipt (f_in_id 0), though its Received event remains.
void dropDetached(Database &db) {
    db.run(QStringLiteral("DELETE FROM serial_events WHERE f_serial_id IN (SELECT serial_id FROM "
                          "serial_numbers WHERE f_in_id=:aside AND status=0)"),
           {{"aside", setAside}});
    db.run(QStringLiteral("DELETE FROM serial_numbers WHERE f_in_id=:aside AND status=0"),
           {{"aside", setAside}});
    db.run(QStringLiteral("UPDATE serial_numbers SET f_in_id=0 WHERE f_in_id=:aside"),
           {{"aside", setAside}});
}

// Compares the pieces on the sale with the serials wanted per component: pieces no longer wanted
// are released first, then wanted serials not yet on the sale are sold.
void syncSale(Database &db, int saleId, const QMap<int, QStringList> &wanted,
              const QDateTime &customerWarrantyFrom, const QMap<int, int> &warrantyMonths,
              const Posting &posting) {
    const QSet<PieceKey> takenBack = takenBackFrom(db, saleId);
    QMap<PieceKey, QString> wantedKeys;
    for (auto it = wanted.cbegin(); it != wanted.cend(); ++it)
        for (const QString &serial : it.value()) {
            // Serials are compared trimmed and folded; blank ones and those taken back are
            // skipped, and a serial typed twice collapses to one entry, QMap::insert keeping the
            // last spelling.
            const PieceKey key{it.key(), kovrel::foldedKey(serial.trimmed())};
            if (!key.second.isEmpty() && !takenBack.contains(key))
                wantedKeys.insert(key, serial.trimmed());
        }
    QSet<PieceKey> current;
    // Statuses 1 and 2 both count as still belonging to the sale.
    QSqlQuery onSale = db.run(pieceColumns + QStringLiteral("WHERE f_out_id=:id AND status IN "
                                                            "(1, 2)"),
                              {{"id", saleId}});
    QList<Piece> released;
    while (onSale.next()) {
        const Piece piece = pieceFrom(onSale.record());
        const PieceKey key{piece.componentId, kovrel::foldedKey(piece.serial)};
        if (wantedKeys.contains(key))
            current.insert(key);
        else
            released.append(piece);
    }
    for (const Piece &piece : std::as_const(released))
        releaseFromSale(db, piece, posting);
    // A component absent from warrantyMonths gets 0 months, which warrantyEnd turns into no
    // customer warranty.
    for (auto it = wantedKeys.cbegin(); it != wantedKeys.cend(); ++it)
        if (!current.contains(it.key()))
            sellPiece(db, saleId, it.key().first, it.value(),
                      warrantyEnd(customerWarrantyFrom, warrantyMonths.value(it.key().first)),
                      posting);
}

// Only pieces of this component sold on this sale and still sold are changed; any other serial is
// skipped without an error, so repeating a return does nothing.
void takeBack(Database &db, int saleId, int componentId, const QStringList &serials,
              bool backToStock, const Posting &posting) {
    for (const QString &serial : serials) {
        const std::optional<Piece> piece = findPiece(db, componentId, serial);
        if (!piece || piece->saleId != saleId || piece->status != Status::Sold)
            continue;
        // A returned piece goes back in stock or, when backToStock is false, is marked faulty.
        db.run(QStringLiteral("UPDATE serial_numbers SET status=:status, random=random+1 WHERE "
                              "serial_id=:id"),
               {{"status", static_cast<int>(backToStock ? Status::InStock : Status::Faulty)},
                {"id", piece->id}});
        addEvent(db, piece->id, Event::Returned, posting);
    }
}

// For each component the first positive value wins: its own months, then its group's, then the
// shop's; own 0, group 12 and shop 24 give 12, and a component not found gets the shop's months.
QMap<int, int> customerWarrantyMonths(Database &db, const QList<int> &componentIds,
                                      int shopMonths) {
    QMap<int, int> months;
    for (const int id : componentIds) {
        const auto row = db.lookupRow(
            QStringLiteral("SELECT c.warranty_months, coalesce(g.warranty_months, 0) FROM "
                           "component c LEFT JOIN grupe g ON g.group_id=c.f_group_id WHERE "
                           "c.comp_id=:id"),
            {{"id", id}});
        const int own = row ? row->value(0).toInt() : 0;
        const int group = row ? row->value(1).toInt() : 0;
        months.insert(id, own > 0 ? own : group > 0 ? group : shopMonths);
    }
    return months;
}

// The limit is written into the SQL as a number; the oldest pieces in stock come first.
QStringList inStock(Database &db, int componentId, int limit) {
    QSqlQuery query = db.run(QStringLiteral("SELECT serial FROM serial_numbers WHERE f_comp_id=:c "
                                            "AND status=0 ORDER BY serial_id LIMIT %1")
                                 .arg(limit),
                             {{"c", componentId}});
    QStringList serials;
    while (query.next())
        serials << query.value(0).toString();
    return serials;
}

// Returns the trimmed serials that have no piece of this component, skipping blank entries, so the
// caller can report them.
QStringList unknownSerials(Database &db, int componentId, const QStringList &serials) {
    QStringList unknown;
    for (const QString &serial : serials)
        if (!serial.trimmed().isEmpty() && !findPiece(db, componentId, serial.trimmed()))
            unknown << serial.trimmed();
    return unknown;
}

} // namespace serialregistry
