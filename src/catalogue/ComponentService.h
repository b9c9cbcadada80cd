#pragma once

#include "data/Component.h"
#include "data/Database.h"
#include "data/StockLedger.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>
#include <utility>

class Database;

// What the components list shows: the search bar's choices as plain values.
struct ComponentFilter {
    enum SearchField { NoTextSearch = 0, ByName = 1, ByBarCode = 2 };
    static constexpr int all = -1234; // the "none" entry of a lookup combo

    int searchField = NoTextSearch;
    QString searchText;
    int groupId = all;
    int manufacturerId = all;
    std::optional<int> quantityLimit; // lists quantities up to and including the limit
    bool activeOnly = true;
    int sortIndex = 0; // a choice of componentSortChoices()
};

// One row of the components list.
struct ComponentListRow {
    int id = 0;
    QString name;
    int quantity = 0;
    double buyPrice = 0;
    double sellPrice = 0;
    int groupId = 0;
    QString groupName;
    int manufacturerId = 0;
    bool active = false;
    QString barCode;
    int stamp = 0;
    int minStock = 0;
    int maxStock = 0;
    int warrantyMonths = 0;
    // The value of the list order, where the next page starts: on the last row of a page.
    QVariant sortValue;
};

Q_DECLARE_TYPEINFO(ComponentListRow, Q_RELOCATABLE_TYPE);

// The catalogue of components: every read and write of table component made on behalf of
// the components screen, goods receipt and the sale screen.
class ComponentService {
public:
    explicit ComponentService(Database &db);

    // Refuses a taken name (letter case ignored) or a bar code another component carries;
    // an empty bar code is never compared. Returns the new id.
    int insertComponent(const Component &comp);
    // comp.stamp() is the stamp remembered when the row was selected; a row changed or
    // deleted since raises RowChangedError. Returns the id.
    int updateComponent(const Component &comp);
    // Refuses a component still used by a goods receipt, a sale or a configuration.
    bool deleteComponent(int id, int seenStamp);
    // Adds delta (negative: takes away) to the stock relative to what is stored, so that
    // workstations changing one component's stock at once never lose a change.
    void changeStock(int id, int delta);
    // Raises UserError (language line 191) when there is no such component.
    Component readComponent(int id);
    // False while the shop has no component at all (the sale screen has nothing to offer).
    bool hasAnyComponent();
    // The component carrying that bar code; none for an empty or unknown code.
    std::optional<Component> findComponentByBarcode(const QString &barCode);

    // The page of the list after `after` (nullptr: the first page), at most limit rows.
    QList<ComponentListRow> listComponentsPage(const ComponentFilter &filter,
                                               const ComponentListRow *after, int limit);
    // Active components for the sale screen's search as the clerk types: those whose name or
    // bar code holds the text, then those of the manufacturers whose name starts with it;
    // each once, at most `limit`.
    QList<ComponentListRow> findComponentsForSale(const QString &text,
                                                  const LookupList &manufacturers, int limit);
    // Every row of the list (tests, exports).
    QList<ComponentListRow> listComponents(const ComponentFilter &filter);
    // Stock value at buy prices and at sell prices.
    std::pair<double, double> stockValue();

private:
    // A stock typed on the components screen, by the employee logged in.
    static StockPosting correction();
    void checkUnique(const Component &comp, int exceptId);
    void requireReferencesExist(const Component &comp);
    QVariantMap columnValues(const Component &comp) const;

    Database &m_db;
};
