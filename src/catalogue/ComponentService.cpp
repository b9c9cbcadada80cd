/*
 * Writes, reads and lists catalogue components in the component table, and records their stock
 * changes through the stock ledger. Insert and update check name, group, stock limits and
 * warranty, confirm that the chosen group and manufacturer still exist, and refuse a duplicate
 * name or bar code. They then write with the row stamp and record the stock difference as a
 * correction, all in one transaction ending in a COMPONENT table stamp. Delete is refused while
 * any table in componentUses refers to the component. The list is read in keyset pages joined with
 * grupe and filtered by text, group, quantity, manufacturer and the aktivna flag.
 */
#include "catalogue/ComponentService.h"

#include "catalogue/SearchChoices.h"
#include "core/Errors.h"
#include "core/TextKeys.h"
#include "data/Database.h"
#include "data/KeysetPage.h"
#include "data/Schema.h"
#include "data/Session.h"
#include "data/SqlDialect.h"
#include "data/StockLedger.h"
#include "data/TextSql.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>

namespace {

const QString componentTable = QStringLiteral("component");
const QString idColumn = QStringLiteral("comp_id");
const QString stampName = QStringLiteral("COMPONENT");

// Bar codes compare like names (letter case ignored); an empty one is never compared, which
// also lets the partial index of the non-empty ones serve the lookup.
const QString otherWithBarCodeSql =
    QStringLiteral("SELECT comp_name FROM component WHERE barkod_key=:barkod AND barkod_key<>'' "
                   "AND comp_id<>:comp_id ORDER BY comp_id");
const QString componentByIdSql = QStringLiteral("SELECT * FROM component WHERE comp_id=:comp_id");
const QString componentByBarCodeSql = QStringLiteral(
    "SELECT * FROM component WHERE barkod_key=:barkod AND barkod_key<>'' ORDER BY comp_id");
const QString deleteSql = QStringLiteral("DELETE FROM component WHERE comp_id=:comp_id");

// A reference that keeps a component from being deleted, with the refusal's language line.
struct ComponentUse {
    const char *table;
    const char *column;
    LanguageLine line;
};
// deleteComponent checks these in this order; the first table that holds the id decides the
// message.
constexpr ComponentUse componentUses[] = {
    {"comp_in_data", "f_comp_id", LanguageLine::ComponentUsedInReceipts},
    {"comp_out_data", "f_comp_id", LanguageLine::ComponentUsedInSales},
    {"konfiguracije", "f_component_id", LanguageLine::ComponentUsedInConfigurations},
};

// Text columns hold no NULLs; an empty field reaches here as a null string.
QString storedText(const QString &text) {
    // A null string becomes empty text; an empty non-null string passes unchanged.
    return text.isNull() ? QStringLiteral("") : text;
}

// Used for SELECT * rows, so columns are read by name. Any non-zero aktivna counts as active, and
// random is the row stamp.
Component compFromRecord(const QSqlRecord &row) {
    Component comp;
    comp.setId(row.value("comp_id").toInt());
    comp.setName(row.value("comp_name").toString());
    comp.setQuantity(row.value("number").toInt());
    comp.setGroupId(row.value("f_group_id").toInt());
    comp.setBuyPrice(row.value("buy_price").toDouble());
    comp.setSellPrice(row.value("sell_price").toDouble());
    comp.setStamp(row.value("random").toInt());
    comp.setManufacturerId(row.value("f_proizvodjac_Id").toInt());
    comp.setBarCode(row.value("barkod").toString());
    comp.setActive(row.value("aktivna").toInt() != 0);
    comp.setMinStock(row.value("min_stock").toInt());
    comp.setMaxStock(row.value("max_stock").toInt());
    comp.setWarrantyMonths(row.value("warranty_months").toInt());
    return comp;
}

// The columns of the list query, read by position. The few groups' names are read once each
// and shared by their rows: a list of every component keeps no copy per row.
ComponentListRow listRowFromQuery(const QSqlQuery &query, QHash<int, QString> &groupNames) {
    ComponentListRow item;
    item.id = query.value(0).toInt();
    item.name = query.value(1).toString();
    item.quantity = query.value(2).toInt();
    item.buyPrice = query.value(3).toDouble();
    item.sellPrice = query.value(4).toDouble();
    item.groupId = query.value(5).toInt();
    // The first row of a group stores its name from column 6, and later rows of that group take
    // the stored string. The hash must therefore live for the whole page read.
    auto groupName = groupNames.find(item.groupId);
    if (groupName == groupNames.end())
        groupName = groupNames.insert(item.groupId, query.value(6).toString());
    item.groupName = *groupName;
    item.manufacturerId = query.value(7).toInt();
    item.active = query.value(8).toInt() != 0;
    item.barCode = query.value(9).toString();
    item.stamp = query.value(10).toInt();
    item.minStock = query.value(11).toInt();
    item.maxStock = query.value(12).toInt();
    item.warrantyMonths = query.value(13).toInt();
    return item;
}

// A name or bar code containing the text: through the search index when it can serve the
// text, otherwise by a scan of the folded keys.
QString containsCondition(const SqlDialect &dialect, const QString &column, const QString &text,
                          QVariantMap &params) {
    // searchIndexCondition gets the folded key of the text and the key column for the searched
    // column. An empty result means the index cannot serve the text, and the folded-key scan is
    // used instead.
    const QString indexed = dialect.searchIndexCondition(
        QStringLiteral("component.comp_id"), schema::keyColumnOf(componentTable, column),
        kovrel::foldedKey(text), QStringLiteral("searchString"), params);
    if (!indexed.isEmpty())
        return indexed;
    return textsql::contains(dialect, {componentTable, column, QStringLiteral("component.")},
                             QStringLiteral("searchString"), text, params);
}

// The conditions of the list query in their fixed order; only parameters carry user text.
QString listConditions(const SqlDialect &dialect, const ComponentFilter &filter,
                       QVariantMap &params) {
    QString conditions;
    const QString text = filter.searchText.trimmed();
    // Only name and bar code searches have a column. Any other searchField, such as NoTextSearch,
    // adds no text condition even when text is set.
    const QString textColumn = filter.searchField == ComponentFilter::ByName      ? "comp_name"
                               : filter.searchField == ComponentFilter::ByBarCode ? "barkod"
                                                                                  : QString();
    // Every condition starts with " AND " because the list query already has a WHERE clause for
    // the join. The text is trimmed first, so "  " adds nothing.
    if (!text.isEmpty() && !textColumn.isEmpty())
        conditions +=
            QStringLiteral(" AND ") + containsCondition(dialect, textColumn, text, params);
    if (filter.groupId != ComponentFilter::all) {
        conditions += QStringLiteral(" AND f_group_id=:f_group_id");
        params.insert("f_group_id", filter.groupId);
    }
    // When quantityLimit is set, only rows with number at or below it match; for example, a limit
    // of 0 keeps rows whose number is 0 or below.
    if (filter.quantityLimit) {
        conditions += QStringLiteral(" AND number<=:number");
        params.insert("number", *filter.quantityLimit);
    }
    if (filter.manufacturerId != ComponentFilter::all) {
        conditions += QStringLiteral(" AND f_proizvodjac_Id=:f_proizvodjac_Id");
        params.insert("f_proizvodjac_Id", filter.manufacturerId);
    }
    if (filter.activeOnly)
        conditions += QStringLiteral(" AND aktivna=1");
    return conditions;
}

// The sort choice's column; the group name is the joined group's.
QString sortOrder(const SqlDialect &dialect, int sortIndex) {
    const QString column = choiceColumn(componentSortChoices(), sortIndex).trimmed();
    // group_name belongs to grupe, and every other choice column belongs to component.
    const QString table =
        column == QLatin1String("group_name") ? QStringLiteral("grupe") : componentTable;
    return textsql::orderBy(dialect, {table, column, table + u'.'});
}

// A component needs a name and a group; refused before anything is written.
void requireNameAndGroup(const Component &comp) {
    if (comp.name().trimmed().isEmpty())
        throw UserError(kovrel::lang(LanguageLine::Component) + u' ' +
                        kovrel::lang(LanguageLine::MustNotBeEmpty));
    if (comp.groupId() <= 0)
        throw UserError(kovrel::lang(LanguageLine::ChooseGroup));
    // Both limits must be zero or more, and a maximum above 0 must not be below the minimum: min 5
    // with max 3 is refused, while min 5 with max 0 passes because a zero maximum is not compared.
    // Warranty must lie between 0 and 1200 months.
    if (comp.minStock() < 0 || comp.maxStock() < 0 ||
        (comp.maxStock() > 0 && comp.maxStock() < comp.minStock()))
        throw UserError(kovrel::lang(LanguageLine::StockLimitsWrong));
    if (comp.warrantyMonths() < 0 || comp.warrantyMonths() > 1200)
        throw UserError(kovrel::lang(LanguageLine::EnterValidNumberFor) + u' ' +
                        kovrel::lang(LanguageLine::WarrantyMonths));
}

} // namespace

ComponentService::ComponentService(Database &db) : m_db(db) {}

// Stock changed here is posted with cause Correction, 0 as its second value, and the current user.
StockPosting ComponentService::correction() {
    return {StockCause::Correction, 0, Session::currentUserId()};
}

// exceptId is -1 for an insert and the component's own id for an update, so a row never clashes
// with itself. The bar code is compared by its folded key, and the name of the first clashing
// component is added to the refusal message.
void ComponentService::checkUnique(const Component &comp, int exceptId) {
    if (m_db.isValueTaken(componentTable, "comp_name", comp.name(), idColumn, exceptId))
        throw UserError(kovrel::lang(LanguageLine::ComponentNameTaken) + comp.name());
    if (comp.barCode().isEmpty())
        return;
    const auto other =
        m_db.firstRow(otherWithBarCodeSql,
                      {{"barkod", kovrel::foldedKey(comp.barCode())}, {"comp_id", exceptId}});
    if (other)
        throw UserError(kovrel::lang(LanguageLine::BarCodeUsedByComponent) +
                        other->value(0).toString());
}

// Shared by insert and update. The stamp and kreiraoId are not in it; insert adds them.
QVariantMap ComponentService::columnValues(const Component &comp) const {
    return {{"comp_name", storedText(comp.name())},
            {"number", comp.quantity()},
            {"buy_price", comp.buyPrice()},
            {"sell_price", comp.sellPrice()},
            {"f_group_id", comp.groupId()},
            {"f_proizvodjac_Id", comp.manufacturerId()},
            {"aktivna", comp.active() ? 1 : 0},
            {"barkod", storedText(comp.barCode())},
            {"min_stock", comp.minStock()},
            {"max_stock", comp.maxStock()},
            {"warranty_months", comp.warrantyMonths()}};
}

// Another workstation may have deleted the group or manufacturer since the form was filled.
void ComponentService::requireReferencesExist(const Component &comp) {
    m_db.requireRowExists(QStringLiteral("grupe"), QStringLiteral("group_id"), comp.groupId(),
                          LanguageLine::ChosenGroupVanished);
    // A manufacturer id of 0 or below is not looked up.
    if (comp.manufacturerId() > 0)
        m_db.requireRowExists(QStringLiteral("proizvodjaci"), QStringLiteral("id"),
                              comp.manufacturerId(), LanguageLine::ChosenManufacturerVanished);
}

// Validation runs before the transaction; the reference checks, uniqueness checks and the insert
// run inside it. The stamp written is the one the component carries. The starting quantity goes to
// recordStockSet as it stands, the same as a difference from zero.
int ComponentService::insertComponent(const Component &comp) {
    requireNameAndGroup(comp);
    return m_db.inTransaction([&] {
        requireReferencesExist(comp);
        checkUnique(comp, -1);
        QVariantMap values = columnValues(comp);
        values.insert("random", comp.stamp());
        values.insert("kreiraoId", Session::currentUserId());
        const int id = m_db.insertRow(componentTable, values);
        stockledger::recordStockSet(m_db, id, comp.quantity(), correction());
        m_db.stampTableChange(stampName);
        return id;
    });
}

int ComponentService::updateComponent(const Component &comp) {
    requireNameAndGroup(comp);
    return m_db.inTransaction([&] {
        requireReferencesExist(comp);
        checkUnique(comp, comp.id());
        // The stock shown was the stored one while the stamp holds: the difference typed is
        // the correction.
        const int storedStock = m_db.scalar(QStringLiteral("SELECT number FROM component WHERE "
                                                           "comp_id=:id"),
                                            {{"id", comp.id()}})
                                    .toInt();
        m_db.updateStamped(componentTable, idColumn, comp.id(), comp.stamp(), columnValues(comp));
        // The stored quantity was read before updateStamped overwrote it. Stored 10 with typed 7
        // records -3, and an unchanged quantity records 0.
        stockledger::recordStockSet(m_db, comp.id(), comp.quantity() - storedStock, correction());
        m_db.stampTableChange(stampName);
        return comp.id();
    });
}

bool ComponentService::deleteComponent(int id, int seenStamp) {
    return m_db.inTransaction([&] {
        // The first referencing table found refuses the delete with its own message; only after
        // all checks pass is the stamped delete tried.
        for (const ComponentUse &use : componentUses)
            if (m_db.isValueUsed(QLatin1String(use.table), QLatin1String(use.column), id))
                throw UserError(kovrel::lang(use.line));
        m_db.deleteStamped(componentTable, idColumn, id, seenStamp);
        m_db.stampTableChange(stampName);
        return true;
    });
}

// A missing id is a UserError here, not an empty result.
Component ComponentService::readComponent(int id) {
    const auto row = m_db.lookupRow(componentByIdSql, {{"comp_id", id}});
    if (!row)
        throw UserError(kovrel::lang(LanguageLine::ComponentVanished));
    return compFromRecord(*row);
}

std::optional<Component> ComponentService::findComponentByBarcode(const QString &barCode) {
    // Components without a bar code store an empty one; an empty scan must not find them.
    if (barCode.isEmpty())
        return std::nullopt;
    // The scanned code is folded the same way as the stored keys, and the query orders matches by
    // comp_id.
    const auto row =
        m_db.lookupRow(componentByBarCodeSql, {{"barkod", kovrel::foldedKey(barCode)}});
    if (!row)
        return std::nullopt;
    return compFromRecord(*row);
}

QList<ComponentListRow> ComponentService::listComponentsPage(const ComponentFilter &filter,
                                                             const ComponentListRow *after,
                                                             int limit) {
    QVariantMap params;
    // One sort column, with component.comp_id as the last key. The cursor pairs the previous
    // page's last sort value with that row's id.
    const KeysetOrder order({sortOrder(m_db.dialect(), filter.sortIndex)},
                            QStringLiteral("component.comp_id"));
    const PageCursor cursor =
        after ? PageCursor::after({after->sortValue}, after->id) : PageCursor{};
    // CROSS JOIN keeps component the outer table on SQLite, so that the list order comes
    // straight from its index even when statistics make the few groups look cheaper.
    const QString sql =
        QStringLiteral("SELECT component.comp_id, component.comp_name, component.number, "
                       "component.buy_price, component.sell_price, component.f_group_id, "
                       "grupe.group_name, component.f_proizvodjac_Id, component.aktivna, "
                       "component.barkod, component.random, component.min_stock, "
                       "component.max_stock, component.warranty_months, %1 "
                       "FROM component CROSS JOIN grupe WHERE f_group_id=group_id")
            .arg(order.sortColumns().first()) +
        listConditions(m_db.dialect(), filter, params) + QStringLiteral(" AND ") +
        order.condition(cursor, params) + order.orderBy(limit);
    QList<ComponentListRow> rows;
    QHash<int, QString> groupNames;
    QVariant lastSortValue;
    QSqlQuery query = m_db.run(sql, params);
    while (query.next()) {
        rows.append(listRowFromQuery(query, groupNames));
        // Column 14 is the sort column added through %1 after the fourteen listed ones.
        lastSortValue = query.value(14);
    }
    // Only the last row's sort value is asked for: the next page starts after it.
    if (!rows.isEmpty())
        rows.last().sortValue = lastSortValue;
    return rows;
}

QList<ComponentListRow> ComponentService::listComponents(const ComponentFilter &filter) {
    // Page sizes come from the dialect; pages.first and pages.largest go to readEveryPage.
    const SqlDialect::ListPages pages = m_db.dialect().wholeListPages();
    return readEveryPage<ComponentListRow>(
        [&](const ComponentListRow *after, int limit) {
            return listComponentsPage(filter, after, limit);
        },
        pages.first, pages.largest);
}

std::pair<double, double> ComponentService::stockValue() {
    return m_db.getStockValue();
}

void ComponentService::changeStock(int id, int delta) {
    // The single id and delta pair is moved through the ledger as a correction, with the table
    // stamp changed in the same transaction.
    m_db.inTransaction([&] {
        stockledger::moveStock(m_db, {{id, delta}}, correction());
        m_db.stampTableChange(stampName);
    });
}

bool ComponentService::hasAnyComponent() {
    // True when the table holds at least one row; only one comp_id is read.
    return m_db.firstRow(QStringLiteral("SELECT comp_id FROM component LIMIT 1")).has_value();
}

// Fills at most limit rows in three passes: components whose name contains the text, then those
// whose bar code contains it, then the components of each manufacturer whose folded name starts
// with the folded text. A row already found is skipped by id. With limit 10, six matches by name
// and five by bar code, one of them a repeat, give ten rows, and the manufacturer pass adds
// nothing. Blank text or a limit of 0 returns an empty list.
QList<ComponentListRow> ComponentService::findComponentsForSale(const QString &text,
                                                                const LookupList &manufacturers,
                                                                int limit) {
    const QString typed = text.trimmed();
    QList<ComponentListRow> found;
    if (typed.isEmpty() || limit <= 0)
        return found;
    const auto addPage = [&](ComponentFilter filter) {
        for (const ComponentListRow &row : listComponentsPage(filter, nullptr, limit))
            if (found.size() < limit &&
                std::none_of(found.begin(), found.end(),
                             [&row](const ComponentListRow &f) { return f.id == row.id; }))
                found.append(row);
    };
    ComponentFilter filter;
    filter.searchText = typed;
    // Each pass reads only the first page, of at most limit rows.
    for (const auto field : {ComponentFilter::ByName, ComponentFilter::ByBarCode}) {
        filter.searchField = field;
        addPage(filter);
    }
    const QString typedKey = kovrel::foldedKey(typed);
    // Text search is off for the manufacturer passes: searchText stays set, but listConditions
    // ignores it without a text column. manufacturerId is replaced for each matching manufacturer.
    filter.searchField = ComponentFilter::NoTextSearch;
    for (const LookupEntry &manufacturer : manufacturers)
        if (found.size() < limit && kovrel::foldedKey(manufacturer.name).startsWith(typedKey)) {
            filter.manufacturerId = manufacturer.id;
            addPage(filter);
        }
    return found;
}
