/*
 * Runs an import of file rows into one table inside a single database transaction, and undoes the
 * newest batch that is not yet undone. ImportService::run creates an ImportRun, which inserts an
 * import_batches row, loads the stored names, bar codes and references that the file can meet,
 * then writes each row in file order through writeRow's checks and either insert or update,
 * keeping its in-memory maps current so later rows see earlier ones. Each refused row throws a
 * Refusal that is recorded per row, while RollBack (a stop on refusal or a dry run) leaves the
 * whole transaction. The former values of updated rows and the stamps left on written rows go to
 * import_changes, which undoLastBatch reads to revert updates and delete inserts, table by table
 * in undoTables order.
 */
#include "import/ImportService.h"

#include "core/Errors.h"
#include "core/Stamps.h"
#include "core/TextKeys.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/Session.h"
#include "data/StockLedger.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <limits>
#include <tuple>

using kovrel::lang;

namespace {

// Marks every row an import inserted or last updated with its batch id; update keeps the previous
// value among the former values, so an undo gives the row back its earlier batch.
const QString batchColumn = QStringLiteral("import_batch");
const QString barCodeColumn = QStringLiteral("barkod");
const QString stockColumn = QStringLiteral("number");
const QString groupColumn = QStringLiteral("f_group_id");
const QString manufacturerColumn = QStringLiteral("f_proizvodjac_Id");

// Thrown out of the transaction to roll it back: a dry run, or a refusal that stops the run.
struct RollBack {};

// A row the import refuses: the file column at fault (-1: the whole row) and why.
struct Refusal {
    // -1 blames the whole row; otherwise an index into the file's columns, which refuse turns into
    // the header text.
    int column = -1;
    QString reason;
};

// A reference of a component (group or manufacturer) and how to find or make one.
struct ReferenceTable {
    QString table;
    QString idColumn;
    QString nameColumn;
    // Table name passed to stampTableChange once a reference of this kind has been made.
    QString stampTable;
};
// createReference and writeRow tell the two kinds apart by the address of these objects, so a
// MissingReference must point at exactly these instances.
const ReferenceTable groupTable{"grupe", "group_id", "group_name", "GRUPE"};
const ReferenceTable manufacturerTable{"proizvodjaci", "id", "naziv", "PROIZVODJACI"};

// A number as a file writes it: a decimal point or a decimal comma, no group separators.
std::optional<double> fileNumber(QString text) {
    // Both separators together look like digit grouping (for example "1.234,5"), which could be
    // read either way, so such a text is not a number.
    if (text.contains(u',') && text.contains(u'.'))
        return std::nullopt;
    // A decimal comma becomes a point: "12,5" gives 12.5, and "1,234" gives 1.234, not 1234.
    text.replace(u',', u'.');
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = c.toDouble(text, &ok);
    // A non-finite result is refused as well, so only finite values reach the columns.
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The text is compared after headerKey, so both lists hold keys in that form; a text in neither
// list gives no value, and typedValue refuses it.
std::optional<bool> fileYesNo(const QString &text) {
    static const QStringList yes = {"1", "yes", "y", "da", "d", "true", "x", "ja"};
    static const QStringList no = {"0", "no", "n", "ne", "false", "nein"};
    const QString key = headerKey(text);
    if (yes.contains(key))
        return true;
    if (no.contains(key))
        return false;
    return std::nullopt;
}

// Values compared as the column stores them.
bool sameStored(schema::ColumnType type, const QVariant &stored, const QVariant &given) {
    // Float columns compare as doubles, text columns as strings and every other type as 64-bit
    // integers, so a stored 10 and a given 10.0 in a float column count as the same and cause no
    // write.
    switch (type) {
    case schema::ColumnType::Float:
    case schema::ColumnType::OptionalFloat:
        return stored.toDouble() == given.toDouble();
    case schema::ColumnType::Text:
        return stored.toString() == given.toString();
    default:
        return stored.toLongLong() == given.toLongLong();
    }
}

// Converts to the column's stored type; any type other than float or text goes through toInt.
QVariant asStored(schema::ColumnType type, const QVariant &value) {
    switch (type) {
    case schema::ColumnType::Float:
    case schema::ColumnType::OptionalFloat:
        return value.toDouble();
    case schema::ColumnType::Text:
        return value.toString();
    default:
        return value.toInt();
    }
}

// What refers to a row of each table: such a row is not deleted by an undo.
struct Use {
    const char *table;
    const char *column;
};
// Any table not named above falls to the last rule, which checks customers against comp_out.
QList<Use> usesOf(const QString &table) {
    if (table == QLatin1String("component"))
        return {{"comp_in_data", "f_comp_id"},
                {"comp_out_data", "f_comp_id"},
                {"konfiguracije", "f_component_id"}};
    if (table == QLatin1String("grupe"))
        return {{"component", "f_group_id"}};
    if (table == QLatin1String("proizvodjaci"))
        return {{"component", "f_proizvodjac_Id"}};
    if (table == QLatin1String("company"))
        return {{"comp_in", "f_company_id"}};
    return {{"comp_out", "customerId"}};
}

// One import run inside its transaction: the names and bar codes stored so far, kept up to
// date as rows are written, so that each row is checked against the table and the rows
// before it.
class ImportRun {
public:
    ImportRun(Database &db, const ImportRequest &request, ImportResult &result)
        : m_db(db), m_request(request), m_kind(importKindInfo(request.kind)), m_result(result) {
        // Bar codes decide a match only for components, only when the file maps a bar code column,
        // and only when the user did not choose matching by name.
        m_matchByBarCode = request.kind == ImportKind::Components &&
                           request.mapping.maps(barCodeColumn) &&
                           request.options.matchKey != MatchKey::Name;
    }

    // The order matters: the batch row comes first so that its id can go on every written row, the
    // stored keys are loaded before any row, rows are written in file order, and the former values
    // and table stamps are written only after the last row.
    void run(const std::function<void(int, int)> &progress) {
        m_result.batch = m_db.insertRow(QStringLiteral("import_batches"),
                                        {{"kind", m_kind.code},
                                         {"file_name", m_request.fileName},
                                         {"date_enter", QDateTime::currentDateTime()},
                                         {"undone", 0},
                                         {"kreiraoId", m_request.creatorId}});
        loadStoredKeys();
        const int total = static_cast<int>(m_request.rows.size());
        for (int i = 0; i < total; ++i) {
            importRow(i);
            // Progress is reported every hundred rows and at the last one, with blank rows
            // counted: 250 rows give (100,250), (200,250) and (250,250).
            if (progress && (i % 100 == 99 || i + 1 == total))
                progress(i + 1, total);
        }
        writeFormerValues();
        // Each table written to or given a new reference is stamped once, however many rows
        // touched it.
        for (const QString &table : std::as_const(m_stampTables))
            m_db.stampTableChange(table);
    }

private:
    // --- what is stored ---
    // The stored rows that the file's names and bar codes can meet, found through their
    // indexes: a large catalogue is never read whole for a price list.
    void loadStoredKeys() {
        const bool barCodes = m_request.kind == ImportKind::Components;
        QSet<QString> names, codes;
        // Only the keys that occur in the file are collected, folded the same way as the stored
        // key columns.
        for (const QStringList &cells : m_request.rows) {
            const QString name = cellOf(cells, m_kind.nameColumn);
            if (!name.isEmpty())
                names.insert(kovrel::foldedKey(name));
            const QString code = barCodes ? cellOf(cells, barCodeColumn) : QString();
            if (!code.isEmpty())
                codes.insert(kovrel::foldedKey(code));
        }
        loadRowsWith(schema::keyColumnOf(m_kind.table, m_kind.nameColumn), names);
        // The bar code index holds filled codes only, and serves a look-up that says so.
        if (barCodes)
            loadRowsWith(QStringLiteral("barkod_key"), codes,
                         QStringLiteral(" AND barkod_key<>''"));
        // Groups and manufacturers are few, so they are read whole rather than through the file's
        // names.
        if (m_request.kind == ImportKind::Components) {
            loadReferences(groupTable, m_groups);
            loadReferences(manufacturerTable, m_manufacturers);
        }
    }

    // The rows whose keyColumn holds one of keys, a few hundred keys to a query.
    void loadRowsWith(const QString &keyColumn, const QSet<QString> &keys,
                      const QString &alsoTrue = {}) {
        // For example, 1200 distinct keys give three queries holding 500, 500 and 200
        // placeholders.
        constexpr qsizetype keysPerQuery = 500;
        const bool barCodes = m_request.kind == ImportKind::Components;
        // Only %1 to %5 are filled here; %6 (the placeholders) and %7 (the extra condition) stay
        // in the text for each query. The columns come back as id, name key and, for components,
        // bar code key.
        const QString select =
            QStringLiteral("SELECT %1, %2%3 FROM %4 WHERE %5 IN (%6)%7")
                .arg(m_kind.idColumn, schema::keyColumnOf(m_kind.table, m_kind.nameColumn),
                     barCodes ? QStringLiteral(", barkod_key") : QString(), m_kind.table,
                     keyColumn);
        const QStringList all(keys.cbegin(), keys.cend());
        for (qsizetype from = 0; from < all.size(); from += keysPerQuery) {
            QVariantMap params;
            QStringList placeholders;
            for (const QString &key : all.mid(from, keysPerQuery)) {
                // params is new for each query, so the placeholder names start again at k0.
                const QString name = QStringLiteral("k%1").arg(params.size());
                params.insert(name, key);
                placeholders << u':' + name;
            }
            QSqlQuery query = m_db.run(select.arg(placeholders.join(u','), alsoTrue), params);
            while (query.next()) {
                const int id = query.value(0).toInt();
                // A row whose name and bar code are both in the file comes back from both queries;
                // only its first sighting is remembered, so it never holds two entries in the name
                // lists.
                if (!m_nameOf.contains(id)) // found by its name and by its bar code
                    remember(id, query.value(1).toString(),
                             barCodes ? query.value(2).toString() : QString());
            }
        }
    }

    // Keyed by the folded name; when two stored rows fold to the same key, the one read last wins.
    void loadReferences(const ReferenceTable &table, QHash<QString, int> &ids) {
        QSqlQuery query =
            m_db.run(QStringLiteral("SELECT %1, %2 FROM %3")
                         .arg(table.idColumn, schema::keyColumnOf(table.table, table.nameColumn),
                              table.table));
        while (query.next())
            ids.insert(query.value(1).toString(), query.value(0).toInt());
    }

    // A name key can belong to several ids, which is how matchingRow detects an ambiguous name,
    // while a bar code key maps to one id only; a later id with the same bar code key replaces the
    // earlier one.
    void remember(int id, const QString &nameKey, const QString &barCodeKey) {
        m_idsByName[nameKey].append(id);
        m_nameOf.insert(id, nameKey);
        if (!barCodeKey.isEmpty()) {
            m_idByBarCode.insert(barCodeKey, id);
            m_barCodeOf.insert(id, barCodeKey);
        }
    }

    // Undoes remember for one id. update calls it before remembering the row's new keys, so a
    // renamed row stops answering to its old name.
    void forget(int id) {
        m_idsByName[m_nameOf.take(id)].removeOne(id);
        const QString barCode = m_barCodeOf.take(id);
        if (!barCode.isEmpty())
            m_idByBarCode.remove(barCode);
    }

    // --- one row ---
    void importRow(int index) {
        const QStringList &cells = m_request.rows.at(index);
        // Blank rows are counted in no result: not inserted, updated, unchanged or refused.
        if (isBlank(cells))
            return;
        // A Refusal from any check records the row and the run goes on; the RollBack that refuse
        // throws under Stop passes this catch and ends the transaction.
        try {
            writeRow(cells);
        } catch (const Refusal &refusal) {
            refuse(index, cells, refusal);
        }
    }

    static bool isBlank(const QStringList &cells) {
        for (const QString &cell : cells)
            if (!cell.trimmed().isEmpty())
                return false;
        return true;
    }

    void refuse(int index, const QStringList &cells, const Refusal &refusal) {
        const QString column =
            refusal.column >= 0 ? m_request.headers.value(refusal.column) : QString();
        // The reported row number is index + 2, one for the header line and one for counting from
        // 1, so rows[0] shows as row 2.
        m_result.refused.append({index + 2, column, refusal.reason, cells});
        if (m_request.options.onRefusal == OnRefusal::Stop) {
            m_result.stopped = true;
            throw RollBack{};
        }
    }

    // Gives an empty text both for a field the mapping leaves out and for a mapped column beyond
    // the row's last cell.
    QString cellOf(const QStringList &cells, const QString &field) const {
        const int column = m_request.mapping.columnOf(field);
        return column >= 0 ? cells.value(column).trimmed() : QString();
    }

    int columnOf(const QString &field) const { return m_request.mapping.columnOf(field); }

    // The typed value of every mapped, filled cell; references still as names.
    QVariantMap givenValues(const QStringList &cells) const {
        QVariantMap values;
        for (const ImportField &field : m_kind.fields) {
            const QString text = cellOf(cells, field.column);
            // Empty cells are left out of given, so on an update they keep the stored value
            // instead of clearing it.
            if (text.isEmpty())
                continue;
            values.insert(field.column, typedValue(field, text));
        }
        return values;
    }

    QVariant typedValue(const ImportField &field, const QString &text) const {
        const int column = columnOf(field.column);
        // The length is checked before the type, so an overlong number is refused as too long.
        if (field.maxLength > 0 && text.size() > field.maxLength)
            throw Refusal{column, lang(LanguageLine::TooLongForField).arg(field.maxLength)};
        switch (field.type) {
        case FieldType::Number: {
            const auto number = fileNumber(text);
            if (!number)
                throw Refusal{column, lang(LanguageLine::NotNumber)};
            return *number;
        }
        // "12,0" passes as 12, while "12,5" and "3e10" (beyond int) are refused.
        case FieldType::WholeNumber: {
            const auto number = fileNumber(text);
            if (!number || *number != std::floor(*number) ||
                std::abs(*number) > std::numeric_limits<int>::max())
                throw Refusal{column, lang(LanguageLine::NotWholeNumber)};
            return static_cast<int>(*number);
        }
        case FieldType::YesNo: {
            const auto yes = fileYesNo(text);
            if (!yes)
                throw Refusal{column, lang(LanguageLine::NeitherYesNorNo)};
            // Stored as 1 or 0, which is how the YesNo columns hold it.
            return *yes ? 1 : 0;
        }
        default:
            return text;
        }
    }

    // The stored row the file's row stands for: 0 for none.
    int matchingRow(const QVariantMap &given) const {
        const QString barCode = given.value(barCodeColumn).toString();
        // Under bar code matching a filled bar code alone decides: a code not stored gives 0 (a
        // new row) even when the name is stored, and checkUnique may then refuse the name.
        if (m_matchByBarCode && !barCode.isEmpty())
            return m_idByBarCode.value(kovrel::foldedKey(barCode));
        const QString name = given.value(m_kind.nameColumn).toString();
        if (name.isEmpty())
            return 0;
        const QList<int> ids = m_idsByName.value(kovrel::foldedKey(name));
        // Two stored rows with the same folded name leave the match open, so the row is refused
        // rather than updating either one.
        if (ids.size() > 1)
            throw Refusal{columnOf(m_kind.nameColumn),
                          lang(LanguageLine::SeveralStoredRowsHaveThisName)};
        return ids.isEmpty() ? 0 : ids.first();
    }

    void checkMode(int id) const {
        // The column blamed is the name column, except under bar code matching for a row that was
        // found, where the bar code column is blamed.
        const int keyColumn = m_matchByBarCode && id == 0 ? columnOf(m_kind.nameColumn)
                              : m_matchByBarCode          ? columnOf(barCodeColumn)
                                                          : columnOf(m_kind.nameColumn);
        if (id != 0 && m_request.options.mode == ImportMode::InsertOnly)
            throw Refusal{keyColumn, lang(LanguageLine::AlreadyStoredOnlyNewImported)};
        if (id == 0 && m_request.options.mode == ImportMode::UpdateOnly)
            throw Refusal{keyColumn, lang(LanguageLine::NoStoredRowToUpdate)};
    }

    // Runs for new rows only; the first required field missing from given stops the check.
    void checkRequiredForNew(const QVariantMap &given) const {
        for (const ImportField &field : m_kind.fields) {
            if (!field.requiredForNew || given.contains(field.column))
                continue;
            const int column = columnOf(field.column);
            if (field.type == FieldType::GroupName)
                throw Refusal{column, lang(LanguageLine::NewComponentNeedsGroup)};
            throw Refusal{column, field.shownLabel() + u' ' + lang(LanguageLine::MustNotBeEmpty)};
        }
    }

    // The names and bar codes of the screens are unique: taken by another row is refused.
    void checkUnique(const QVariantMap &given, int id) const {
        // Any other id under the same folded name refuses the row; for a new row (id 0) any stored
        // id does.
        const QString name = given.value(m_kind.nameColumn).toString();
        if (m_kind.uniqueNames && !name.isEmpty()) {
            for (const int other : m_idsByName.value(kovrel::foldedKey(name)))
                if (other != id)
                    throw Refusal{columnOf(m_kind.nameColumn),
                                  lang(LanguageLine::NameTakenByAnotherRow) + name};
        }
        const QString barCode = given.value(barCodeColumn).toString();
        if (barCode.isEmpty())
            return;
        // Bar codes are checked for uniqueness whether or not they decide the match.
        const int other = m_idByBarCode.value(kovrel::foldedKey(barCode));
        if (other != 0 && other != id)
            throw Refusal{columnOf(barCodeColumn),
                          lang(LanguageLine::BarCodeUsedByAnotherComponent) + storedName(other)};
    }

    // Reads the other row's name only to word the refusal, so a refused row costs one query here.
    QString storedName(int id) const {
        const auto row = m_db.lookupRow(QStringLiteral("SELECT %1 FROM %2 WHERE %3=:id")
                                            .arg(m_kind.nameColumn, m_kind.table, m_kind.idColumn),
                                        {{"id", id}});
        return row ? row->value(0).toString() : QString();
    }

    // Group and manufacturer names become ids; a missing one is made when the user allowed
    // it, and refused otherwise. Made ones are written only once the row is accepted.
    struct MissingReference {
        const ReferenceTable *table;
        QString name;
    };
    // Replaces each mapped reference name in given with its id. A name not found puts 0 in given
    // and adds a MissingReference, whose made id writeRow puts in place of the 0. A refusal here
    // comes before anything is written.
    QList<MissingReference> resolveReferences(QVariantMap &given) const {
        QList<MissingReference> missing;
        const struct {
            const QString &column;
            const ReferenceTable &table;
            const QHash<QString, int> &ids;
            LanguageLine line;
        } references[] = {
            {groupColumn, groupTable, m_groups, LanguageLine::NoGroupOfThisName},
            {manufacturerColumn, manufacturerTable, m_manufacturers,
             LanguageLine::NoManufacturerOfThisName},
        };
        for (const auto &reference : references) {
            if (!given.contains(reference.column))
                continue;
            const QString name = given.value(reference.column).toString();
            // Looked up by the folded key, the same form loadReferences stored them under.
            const int id = reference.ids.value(kovrel::foldedKey(name));
            if (id == 0 && !m_request.options.createMissingReferences)
                throw Refusal{columnOf(reference.column), lang(reference.line) + name};
            if (id == 0)
                missing.append({&reference.table, name});
            given.insert(reference.column, id);
        }
        return missing;
    }

    int createReference(const MissingReference &missing) {
        // Chosen by address, against the groupTable object that resolveReferences stored.
        QHash<QString, int> &ids = missing.table == &groupTable ? m_groups : m_manufacturers;
        const int id =
            m_db.insertRow(missing.table->table, {{missing.table->nameColumn, missing.name},
                                                  {"random", kovrel::nextRandomStamp()},
                                                  {"kreiraoId", m_request.creatorId},
                                                  {batchColumn, m_result.batch}});
        // Later rows of the same run find the reference just made, so a missing name occurring in
        // many rows is made only once.
        ids.insert(kovrel::foldedKey(missing.name), id);
        m_stampTables.insert(missing.table->stampTable);
        ++m_result.createdReferences;
        return id;
    }

    // The minimum and maximum stock a file gives follow the components screen's rule.
    void checkStockLimits(const QVariantMap &given) const {
        // Only the limits the file gives are compared; a stored limit is not read. A maximum of 0
        // counts as no maximum: min 10 with max 0 passes, min 10 with max 5 is refused, and a
        // negative value in either is refused.
        const QVariant minimum = given.value(QStringLiteral("min_stock"));
        const QVariant maximum = given.value(QStringLiteral("max_stock"));
        const bool wrong = (minimum.isValid() && minimum.toInt() < 0) ||
                           (maximum.isValid() && maximum.toInt() < 0) ||
                           (minimum.isValid() && maximum.isValid() && maximum.toInt() > 0 &&
                            maximum.toInt() < minimum.toInt());
        // Blames the maximum's column when the file gives one, and the minimum's otherwise.
        if (wrong)
            throw Refusal{columnOf(maximum.isValid() ? QStringLiteral("max_stock")
                                                     : QStringLiteral("min_stock")),
                          lang(LanguageLine::StockLimitsWrong)};
    }

    void writeRow(const QStringList &cells) {
        // All checks run before any write, so a row refused by them leaves nothing behind;
        // references are made only after every check has passed.
        QVariantMap given = givenValues(cells);
        const int id = matchingRow(given);
        checkMode(id);
        if (id == 0)
            checkRequiredForNew(given);
        checkStockLimits(given);
        checkUnique(given, id);
        const QList<MissingReference> missing = resolveReferences(given);
        for (const MissingReference &reference : missing) {
            const QString column =
                reference.table == &groupTable ? groupColumn : manufacturerColumn;
            given.insert(column, createReference(reference));
        }
        if (id == 0)
            insert(given);
        else
            update(id, given);
        // Kinds with an empty stampTable stamp no table.
        if (!m_kind.stampTable.isEmpty())
            m_stampTables.insert(m_kind.stampTable);
    }

    void insert(QVariantMap values) {
        // Only when the file gives no value, so a mapped active column still decides.
        if (m_request.kind == ImportKind::Components && !values.contains("aktivna"))
            values.insert("aktivna", 1); // new components are active
        if (m_request.kind == ImportKind::Customers && !values.contains("aktivan"))
            values.insert("aktivan", 1);
        // The stamp is kept in m_newStamps; an undo deletes the row only while it still bears this
        // stamp.
        const int stamp = kovrel::nextRandomStamp();
        values.insert("random", stamp);
        values.insert("kreiraoId", m_request.creatorId);
        values.insert(batchColumn, m_result.batch);
        const int id = m_db.insertRow(m_kind.table, values);
        // A new component's whole stock goes to the ledger as one movement; a missing stock cell
        // gives 0.
        if (m_request.kind == ImportKind::Components)
            stockledger::recordStockSet(m_db, id, values.value(stockColumn).toInt(), posting());
        // Kept so that a later update of the same row in this run adds no former values: undoing
        // the batch deletes the row instead.
        m_insertedIds.insert(id);
        m_newStamps.insert(id, stamp);
        remember(id, kovrel::foldedKey(values.value(m_kind.nameColumn).toString()),
                 kovrel::foldedKey(values.value(barCodeColumn).toString()));
        ++m_result.inserted;
    }

    // The stock an imported row sets is a ledger movement of the batch.
    StockPosting posting() const {
        // Every ledger movement of the run carries the cause Import, the batch id and the creator.
        return {StockCause::Import, m_result.batch, m_request.creatorId};
    }

    // Writes only what differs; the former values go to the batch for an undo.
    void update(int id, const QVariantMap &given) {
        // The whole row is read, both for comparing and for the stamp that updateStamped names.
        const auto stored = m_db.lookupRow(
            QStringLiteral("SELECT * FROM %1 WHERE %2=:id").arg(m_kind.table, m_kind.idColumn),
            {{"id", id}});
        // Refused as a whole row, since no single column is at fault.
        if (!stored) // another workstation deleted it since the names were read
            throw Refusal{-1, lang(LanguageLine::RecordDeletedByAnotherUser)};
        QVariantMap changed;
        QJsonObject former;
        for (auto it = given.cbegin(); it != given.cend(); ++it) {
            const auto type = schema::columnType(m_kind.table, it.key());
            const QVariant old = stored->value(it.key());
            // For example, a stored price 10 and a given 10.0 write nothing.
            if (sameStored(*type, old, it.value()))
                continue;
            changed.insert(it.key(), asStored(*type, it.value()));
            // The old value is kept in the column's type so that revertUpdates can write it back.
            former.insert(it.key(), QJsonValue::fromVariant(asStored(*type, old)));
        }
        // A row whose given values all equal the stored ones is counted as unchanged, gets no new
        // batch mark and has no former values.
        if (changed.isEmpty()) {
            ++m_result.unchanged;
            return;
        }
        // The previous batch mark is a former value too, so an undo gives it back, and
        // revertUpdates uses it to find the earlier batch's change record.
        former.insert(batchColumn, stored->value(batchColumn).toInt());
        changed.insert(batchColumn, m_result.batch);
        // By the stamp just read: a screen that read the row before the import is refused.
        const int stamp = m_db.updateStamped(m_kind.table, m_kind.idColumn, id,
                                             stored->value("random").toInt(), changed);
        // The ledger gets the difference: a stock going from 8 to 5 records -3.
        if (m_request.kind == ImportKind::Components && changed.contains(stockColumn))
            stockledger::recordStockSet(
                m_db, id, changed.value(stockColumn).toInt() - stored->value(stockColumn).toInt(),
                posting());
        rememberFormerValues(id, former, stamp);
        // The row's current keys: the written value where the column changed, the stored one
        // otherwise.
        const QString name =
            changed.value(m_kind.nameColumn, stored->value(m_kind.nameColumn)).toString();
        const QString barCode =
            m_request.kind == ImportKind::Components
                ? changed.value(barCodeColumn, stored->value(barCodeColumn)).toString()
                : QString();
        forget(id);
        remember(id, kovrel::foldedKey(name), kovrel::foldedKey(barCode));
        ++m_result.updated;
    }

    // A row the batch inserted is deleted by an undo unless its stamp moved on since; of a row
    // it updated more than once, the values before the first update are the ones to give back.
    void rememberFormerValues(int id, const QJsonObject &former, int stamp) {
        // The newest stamp wins even for a row written several times; it is the stamp an undo
        // names.
        m_newStamps.insert(id, stamp);
        // An inserted row needs no former values, because its undo deletes it.
        if (m_insertedIds.contains(id))
            return;
        // Only keys not yet kept are added, so a second update cannot overwrite the value from
        // before the first.
        QJsonObject &kept = m_formerValues[id];
        for (auto it = former.begin(); it != former.end(); ++it)
            if (!kept.contains(it.key()))
                kept.insert(it.key(), it.value());
    }

    // An inserted row is written with no former values, only the stamp the batch left on it.
    void writeFormerValues() {
        // An empty old_values marks an inserted row; revertUpdates and insertedStamps tell the two
        // kinds apart by it.
        const auto write = [&](int id, const QString &oldValues) {
            m_db.runRepeated(
                QStringLiteral("INSERT INTO import_changes (f_batch_id, table_name, row_id, "
                               "old_values, new_stamp) VALUES (:batch, :table, :id, :old, "
                               ":stamp)"),
                {{"batch", m_result.batch},
                 {"table", m_kind.table},
                 {"id", id},
                 {"old", oldValues},
                 {"stamp", m_newStamps.value(id)}});
        };
        for (auto it = m_formerValues.cbegin(); it != m_formerValues.cend(); ++it)
            write(it.key(),
                  QString::fromUtf8(QJsonDocument(it.value()).toJson(QJsonDocument::Compact)));
        // Inserted rows are written after the updated ones, each with the stamp it carries now.
        for (const int id : std::as_const(m_insertedIds))
            write(id, QString());
    }

    Database &m_db;
    // Held by reference: the request, the kind info and the result must outlive the run.
    const ImportRequest &m_request;
    const ImportKindInfo &m_kind;
    ImportResult &m_result;
    // Set once in the constructor; matchingRow and checkMode read it.
    bool m_matchByBarCode = false;
    // Folded name to the ids of stored and newly written rows bearing it; more than one id makes
    // name matching refuse.
    QHash<QString, QList<int>> m_idsByName;
    QHash<int, QString> m_nameOf;
    // Folded bar code to id, for filled codes only; m_barCodeOf is its reverse, so that forget can
    // remove an id's entry.
    QHash<QString, int> m_idByBarCode;
    QHash<int, QString> m_barCodeOf;
    // Folded reference names to ids, loaded for components and grown by createReference.
    QHash<QString, int> m_groups;
    QHash<QString, int> m_manufacturers;
    // Table names for stampTableChange at the end of the run.
    QSet<QString> m_stampTables;
    QSet<int> m_insertedIds;
    // Former values per updated row, the values from before the batch's first update of it.
    QHash<int, QJsonObject> m_formerValues;
    // The last stamp each written row received, written to import_changes as new_stamp.
    QHash<int, int> m_newStamps;
};

// --- undo ---

struct UndoTable {
    // One table an undo goes through: stampTable is stamped after it and nameColumn names kept
    // rows in the result.
    QString table;
    QString idColumn;
    QString stampTable;
    QString nameColumn;
};
// Components first: the groups and manufacturers made for them are free only afterwards.
const QList<UndoTable> undoTables = {{"component", "comp_id", "COMPONENT", "comp_name"},
                                     {"grupe", "group_id", "GRUPE", "group_name"},
                                     {"proizvodjaci", "id", "PROIZVODJACI", "naziv"},
                                     {"company", "company_id", "COMPANY", "company_name"},
                                     {"customers", "id", {}, "naziv"}};

} // namespace

// Every write happens inside one transaction; a Stop refusal or a dry run rolls all of it back
// through RollBack, leaving only the counts and refusals in result.
ImportResult ImportService::run(const ImportRequest &request,
                                const std::function<void(int, int)> &progress) {
    ImportResult result;
    try {
        m_db.inTransaction([&] {
            // Cleared inside the transaction body, so the counts only cover what this pass of the
            // body did.
            result = ImportResult{};
            ImportRun(m_db, request, result).run(progress);
            // A dry run does all the checks and writes, then throws RollBack, so the user sees
            // what would happen without anything staying.
            if (request.options.dryRun)
                throw RollBack{};
        });
    } catch (const RollBack &) {
        // A batch of 0 tells the caller that nothing was kept, whether after a dry run or after a
        // stop.
        result.batch = 0;
    }
    result.dryRun = request.options.dryRun;
    if (result.batch != 0) {
        // The tables the import wrote; the rest of a large shop's statistics still hold.
        QStringList written{importKindInfo(request.kind).table};
        // Both reference tables are refreshed when any reference was made, without telling which
        // kind.
        if (result.createdReferences > 0)
            written << groupTable.table << manufacturerTable.table;
        m_db.refreshStatistics(written);
    }
    return result;
}

// The newest batch that is not yet undone; once it is undone, the one before it becomes the last.
std::optional<ImportBatch> ImportService::lastBatch() {
    const auto row = m_db.firstRow(
        QStringLiteral("SELECT batch_id, kind, file_name, date_enter FROM import_batches WHERE "
                       "undone=0 ORDER BY batch_id DESC LIMIT 1"));
    if (!row)
        return std::nullopt;
    return ImportBatch{row->value(0).toInt(), row->value(1).toString(), row->value(2).toString(),
                       row->value(3).toDateTime()};
}

namespace {

// True as soon as any referring table holds the id.
bool isUsed(Database &db, const QString &table, int id) {
    for (const Use &use : usesOf(table))
        if (db.isValueUsed(QLatin1String(use.table), QLatin1String(use.column), id))
            return true;
    return false;
}

// Counts the row as kept and records it with its name and the reason.
void keep(UndoResult &result, const UndoTable &table, int id, const QString &name,
          KeptRow::Reason reason) {
    ++result.kept;
    result.keptRows.append({table.table, id, name, reason});
}

// The stock of a component before an undo gives it back its former one; 0 for other tables.
int storedStock(Database &db, const UndoTable &table, int id) {
    if (table.table != QLatin1String("component"))
        return 0;
    return db.scalar(QStringLiteral("SELECT number FROM component WHERE comp_id=:id"), {{"id", id}})
        .toInt();
}

// Gives the rows the batch updated their former values; returns their ids.
QSet<int> revertUpdates(Database &db, const UndoTable &table, int batch, UndoResult &result) {
    QSet<int> ids;
    QList<std::tuple<int, QString, int>> changes;
    // A non-empty old_values selects the rows this batch updated for this table.
    QSqlQuery query = db.run(QStringLiteral("SELECT row_id, old_values, new_stamp FROM "
                                            "import_changes WHERE f_batch_id=:batch AND "
                                            "table_name=:table AND old_values<>''"),
                             {{"batch", batch}, {"table", table.table}});
    while (query.next())
        changes.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toInt()});
    // The changes are all read before the first update, and each row is then reverted on its own,
    // so one row changed since does not stop the others.
    for (const auto &[id, oldValues, stamp] : changes) {
        ids.insert(id);
        // toVariantMap turns JSON numbers into doubles, so the loop below gives each column its
        // stored type back, the batch column included.
        QVariantMap values = QJsonDocument::fromJson(oldValues.toUtf8()).object().toVariantMap();
        // The stamp goes on growing: a screen that read the imported values is refused.
        values.remove(QStringLiteral("random"));
        for (auto it = values.begin(); it != values.end(); ++it)
            it.value() = asStored(*schema::columnType(table.table, it.key()), it.value());
        try {
            // Read before the revert, so the ledger gets the difference: stock 5 now and 8 before
            // the import records +3.
            const int stockBefore = storedStock(db, table, id);
            // The update names the stamp the import left on the row; a RowChangedError means the
            // row was deleted or changed since.
            const int revertedStamp =
                db.updateStamped(table.table, table.idColumn, id, stamp, values);
            // Undo movements carry the current session's user, not the import's creator.
            if (values.contains(stockColumn))
                stockledger::recordStockSet(
                    db, id, values.value(stockColumn).toInt() - stockBefore,
                    {StockCause::ImportUndo, batch, Session::currentUserId()});
            // The row is again as the batch before left it: that batch's undo knows it by the
            // stamp it bears now.
            db.run(QStringLiteral("UPDATE import_changes SET new_stamp=:stamp WHERE "
                                  "f_batch_id=:batch AND table_name=:table AND row_id=:id"),
                   {{"stamp", revertedStamp},
                    {"batch", values.value(batchColumn).toInt()},
                    {"table", table.table},
                    {"id", id}});
            // Only a revert that went through counts as reverted.
            ++result.reverted;
        } catch (const RowChangedError &) {
            // Deleted or changed since the import: the newer state stays.
            const QString name = db.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3=:id")
                                               .arg(table.nameColumn, table.table, table.idColumn),
                                           {{"id", id}})
                                     .toString();
            // The row keeps its newer state and is reported by its current name.
            keep(result, table, id, name, KeptRow::Reason::ChangedSince);
        }
    }
    return ids;
}

// The stamps the batch left on the rows it inserted; a batch written before they were kept
// has none.
QHash<int, int> insertedStamps(Database &db, const UndoTable &table, int batch) {
    // Row id to the stamp the batch left, for inserted rows only.
    QHash<int, int> stamps;
    QSqlQuery query = db.run(QStringLiteral("SELECT row_id, new_stamp FROM import_changes WHERE "
                                            "f_batch_id=:batch AND table_name=:table AND "
                                            "old_values=''"),
                             {{"batch", batch}, {"table", table.table}});
    while (query.next())
        stamps.insert(query.value(0).toInt(), query.value(1).toInt());
    return stamps;
}

// A row the batch inserted is deleted only when nothing uses it and nobody changed it since:
// its delete names the stamp the batch left.
void deleteInserts(Database &db, const UndoTable &table, int batch, const QSet<int> &updated,
                   UndoResult &result) {
    QList<std::pair<int, QString>> inserted;
    // Finds the rows still marked with this batch. A row this batch updated also bears the mark,
    // whether or not its revert went through, so the updated ids are left out and only inserted
    // rows remain.
    QSqlQuery query = db.run(QStringLiteral("SELECT %1, %2 FROM %3 WHERE import_batch=:batch")
                                 .arg(table.idColumn, table.nameColumn, table.table),
                             {{"batch", batch}});
    while (query.next())
        if (!updated.contains(query.value(0).toInt()))
            inserted.append({query.value(0).toInt(), query.value(1).toString()});
    const QHash<int, int> stamps = insertedStamps(db, table, batch);
    for (const auto &[id, name] : std::as_const(inserted)) {
        // A row that other rows refer to is kept and reported.
        if (isUsed(db, table.table, id)) {
            keep(result, table, id, name, KeptRow::Reason::UsedByDocuments);
            continue;
        }
        // With a kept stamp, the delete names it; a change since raises RowChangedError and the
        // row is kept.
        if (const auto stamp = stamps.constFind(id); stamp != stamps.cend()) {
            try {
                db.deleteStamped(table.table, table.idColumn, id, *stamp);
            } catch (const RowChangedError &) {
                keep(result, table, id, name, KeptRow::Reason::ChangedSince);
                continue;
            }
        } else {
            // With no stamp kept, the row is deleted by its id alone.
            db.run(QStringLiteral("DELETE FROM %1 WHERE %2=:id").arg(table.table, table.idColumn),
                   {{"id", id}});
        }
        // Counted for both kinds of delete.
        ++result.deleted;
    }
}

} // namespace

UndoResult ImportService::undoLastBatch() {
    // The whole undo is one transaction; with no batch to undo, a UserError leaves it before
    // anything is written.
    return m_db.inTransaction([&] {
        const std::optional<ImportBatch> batch = lastBatch();
        if (!batch)
            throw UserError(lang(LanguageLine::NoImportToUndo));
        UndoResult result;
        result.batch = batch->id;
        // Components are handled before groups and manufacturers, so a reference made for a
        // component is used by it only until that component is deleted.
        for (const UndoTable &table : undoTables) {
            const QSet<int> updated = revertUpdates(m_db, table, batch->id, result);
            deleteInserts(m_db, table, batch->id, updated, result);
            if (!table.stampTable.isEmpty())
                m_db.stampTableChange(table.stampTable);
        }
        // Marked undone even when rows were kept, so lastBatch then names the batch before it.
        m_db.run(QStringLiteral("UPDATE import_batches SET undone=1 WHERE batch_id=:batch"),
                 {{"batch", batch->id}});
        return result;
    });
}

QStringList refusedReportHeaders(const QStringList &fileHeaders) {
    // The file's own headers followed by the row number, column and reason of the refusal.
    return fileHeaders + QStringList{lang(LanguageLine::Row), lang(LanguageLine::Column),
                                     lang(LanguageLine::Reason)};
}

QList<QStringList> refusedReportRows(const ImportResult &result, int columnCount) {
    QList<QStringList> rows;
    // Each refused row is cut or padded with empty texts to columnCount cells so the three report
    // columns line up: a row of 3 cells with a columnCount of 5 gets 2 empty ones.
    for (const RefusedRow &refused : result.refused)
        rows << refused.cells.mid(0, columnCount) +
                    QList<QString>(qMax(0, columnCount - int(refused.cells.size()))) +
                    QStringList{QString::number(refused.rowNumber), refused.column, refused.reason};
    return rows;
}
