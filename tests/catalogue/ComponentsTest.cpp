/*
 * Tests ComponentService and the ComponentsArea screen against the database engines the suites are
 * instantiated for. ComponentsFixture stores two groups and two manufacturers, fixes the default
 * locale and collects status lines. It tests insert, read, update and delete rules, refusals of
 * stale or referenced rows, bar code lookup and contains-search. ComponentListFixture adds a small
 * catalogue for filter, sort and stock value cases. ComponentsAreaFixture loads table stamps and
 * lookup lists before it builds and opens the screen, then drives it through named widgets, mouse
 * and key events. Another connection stands in for a second workstation, and ScriptedDialogs
 * supplies answers and records questions, errors, dialogs and printed reports.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "catalogue/ComponentService.h"
#include "catalogue/ComponentsArea.h"
#include "core/Errors.h"
#include "core/Stamps.h"
#include "core/TextKeys.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "receipt/ReceiptService.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using kovrel::lang;

namespace {

class ComponentsFixture : public ::testing::TestWithParam<TestEngine> {
protected:
    void SetUp() override {
        // Fixes number formatting, so prices show as "10.50" in the grid; it also undoes any
        // default locale left over by a test that changed it.
        QLocale::setDefault(QLocale::c());
        memory = addGroup("Memory");
        disks = addGroup("Disks");
        kingston = addManufacturer("Kingston");
        seagate = addManufacturer("Seagate");
        kovrel::setStatusSink([this](const QString &text) { status << text; });
    }
    void TearDown() override { kovrel::setStatusSink({}); }

    // Writes the group straight into the table and returns the new id, bypassing any group screen.
    int addGroup(const QString &name) {
        return inst.db().insertRow("grupe", {{"group_name", name}, {"random", 100}});
    }
    int addManufacturer(const QString &name) {
        return inst.db().insertRow("proizvodjaci", {{"naziv", name}, {"random", 100}});
    }

    static Component comp(const QString &name, int groupId, const QString &barCode = {},
                          int quantity = 0) {
        Component c;
        c.setName(name);
        c.setGroupId(groupId);
        c.setBarCode(barCode);
        c.setQuantity(quantity);
        c.setActive(true);
        c.setManufacturerId(-1234);
        c.setStamp(kovrel::nextRandomStamp());
        return c;
    }
    int add(const Component &c) { return service.insertComponent(c); }

    QStringList namesOf(const QList<ComponentListRow> &rows) {
        QStringList names;
        for (const ComponentListRow &row : rows)
            names << row.name;
        return names;
    }

    TestInstallation inst{GetParam()};
    ScriptedDialogs dialogs;
    // Declared after `inst`, so it is built on an existing database.
    ComponentService service{inst.db()};
    QStringList status;
    int memory = 0, disks = 0, kingston = 0, seagate = 0;
};

// --- services ---

TEST_P(ComponentsFixture, InsertedComponentReadsBackWithEveryFieldAndStampsTheTable) {
    // The name holds quotes, % and _, and the quantity is negative, so the round trip shows none
    // of these is altered or refused.
    Component c = comp(QStringLiteral("DDR4 8GB \"pro\" 100%_"), memory, "590123", -4);
    c.setBuyPrice(10.25);
    c.setSellPrice(14.5);
    c.setManufacturerId(kingston);
    const int id = add(c);

    const Component read = service.readComponent(id);
    EXPECT_EQ(read.id(), id);
    EXPECT_EQ(read.name(), c.name());
    EXPECT_EQ(read.quantity(), -4);
    EXPECT_DOUBLE_EQ(read.buyPrice(), 10.25);
    EXPECT_DOUBLE_EQ(read.sellPrice(), 14.5);
    EXPECT_EQ(read.groupId(), memory);
    EXPECT_EQ(read.manufacturerId(), kingston);
    EXPECT_EQ(read.barCode(), "590123");
    EXPECT_EQ(read.stamp(), c.stamp());
    EXPECT_TRUE(read.active());
    EXPECT_EQ(
        inst.db().scalar("SELECT kreiraoId FROM component WHERE comp_id=:id", {{"id", id}}).toInt(),
        inst.adminId());
    // The insert also renews the COMPONENT table stamp that lookups read.
    EXPECT_NE(inst.lookups().readTableStamp("COMPONENT"), 0);

    // Unlike companies, a missing component is not an empty result: readComponent throws UserError
    // with ComponentVanished.
    try {
        service.readComponent(id + 100);
        FAIL() << "a missing component was read";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), lang(LanguageLine::ComponentVanished));
    }
}

// Whichever screen saves, a component needs a name and a group; nothing is written without.
TEST_P(ComponentsFixture, ANameAndAGroupAreRequiredOnInsertAndUpdate) {
    const int stored = add(comp("Kingston DDR4", memory));
    // Each case is tried both as a new component and as a change to the stored one, and both must
    // give the same refusal.
    const struct {
        QString name;
        int group;
        QString refusal;
    } cases[] = {
        {"", memory, lang(LanguageLine::Component) + ' ' + lang(LanguageLine::MustNotBeEmpty)},
        {" \t", memory, lang(LanguageLine::Component) + ' ' + lang(LanguageLine::MustNotBeEmpty)},
        {"SSD", -1234, lang(LanguageLine::ChooseGroup)}};
    for (const auto &c : cases) {
        EXPECT_EQ(failureOf([&] { add(comp(c.name, c.group)); }), c.refusal);
        Component changed = service.readComponent(stored);
        changed.setName(c.name);
        changed.setGroupId(c.group);
        EXPECT_EQ(failureOf([&] { service.updateComponent(changed); }), c.refusal);
    }
    EXPECT_EQ(service.readComponent(stored).name(), "Kingston DDR4");
    // The stored name and a single row show that no refused attempt wrote anything.
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM component").toInt(), 1);
}

TEST_P(ComponentsFixture, TakenNameOrBarCodeIsRefusedOnInsertAndUpdate) {
    add(comp("Kingston DDR4", memory, "ABC-1"));
    add(comp(QStringLiteral("Čitač kartica"), disks));
    // `other` is the component each case tries to change in the update half of the loop.
    const int other = add(comp("Seagate 1TB", disks, "777"));

    struct Case {
        const char *what;
        QString name;
        QString barCode;
        QString expected; // empty: accepted
    } cases[] = {
        {"name in other letter case", "kingston ddr4", "",
         lang(LanguageLine::ComponentNameTaken) + "kingston ddr4"},
        {"name with č/Č", QStringLiteral("ČITAČ KARTICA"), "",
         lang(LanguageLine::ComponentNameTaken) + QStringLiteral("ČITAČ KARTICA")},
        {"bar code of another", "New name", "abc-1",
         lang(LanguageLine::BarCodeUsedByComponent) + "Kingston DDR4"},
        {"empty bar code is never compared", "Free of code", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        try {
            add(comp(c.name, memory, c.barCode));
            // Reached only when the insert succeeded, so success is correct only for the case with
            // no expected refusal.
            EXPECT_TRUE(c.expected.isEmpty());
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), c.expected);
        }
        // The same values as a change of another component (an accepted name now exists).
        Component changed = service.readComponent(other);
        // An accepted name now belongs to the inserted component, so the update adds " 2" to stay
        // clear of a name clash. A refused case keeps its clashing name or bar code.
        changed.setName(c.expected.isEmpty() ? c.name + " 2" : c.name);
        changed.setBarCode(c.barCode);
        try {
            service.updateComponent(changed);
            EXPECT_TRUE(c.expected.isEmpty());
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), c.expected);
            // A refused update must leave `other` as it was stored.
            EXPECT_EQ(service.readComponent(other).name(), "Seagate 1TB");
        }
    }
}

TEST_P(ComponentsFixture, UpdateKeepsOwnNameAndBarCodeAndRenewsTheStamp) {
    const int id = add(comp("Kingston DDR4", memory, "ABC-1", 3));
    Component c = service.readComponent(id);
    c.setName("KINGSTON ddr4");
    c.setQuantity(9);
    // Changing only the case of its own name is not a clash, and updateComponent returns the id it
    // saved.
    EXPECT_EQ(service.updateComponent(c), id);
    const Component read = service.readComponent(id);
    EXPECT_EQ(read.name(), "KINGSTON ddr4");
    EXPECT_EQ(read.quantity(), 9);
    // Each successful update gives the row a new stamp, so copies read earlier become stale.
    EXPECT_NE(read.stamp(), c.stamp());
}

// Another workstation's sale lowers the stock with a fresh stamp, or deletes the component.
TEST_P(ComponentsFixture, UpdateOfARowChangedOrDeletedElsewhereIsRefused) {
    struct Case {
        const char *what;
        const char *otherStatement;
        LanguageLine line;
    } cases[] = {
        {"stock sold",
         "UPDATE component SET number=number - 2, random=random + 1 "
         "WHERE comp_id=:comp_id",
         LanguageLine::RecordChangedByAnotherUser},
        {"deleted", "DELETE FROM component WHERE comp_id=:comp_id",
         LanguageLine::RecordDeletedByAnotherUser},
    };
    // The other connection changes or deletes the row after `edited` was read, so `edited` holds
    // the old stamp.
    auto other = inst.openSecondConnection();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const int id = add(comp(QString::fromLatin1(c.what), memory, {}, 10));
        Component edited = service.readComponent(id);
        other->run(QString::fromLatin1(c.otherStatement), {{"comp_id", id}});
        edited.setSellPrice(99);
        try {
            service.updateComponent(edited);
            // Only RowChangedError is caught, so a refusal of any other kind does not pass as this
            // one.
            FAIL() << "the stale change was saved";
        } catch (const RowChangedError &e) {
            EXPECT_EQ(e.message(), lang(c.line));
        }
        // After the refused save the stock is 10 - 2 = 8 and the sell price is still 0, so the
        // stale change did not overwrite the sale.
        if (c.line == LanguageLine::RecordChangedByAnotherUser) {
            const Component stored = service.readComponent(id);
            EXPECT_EQ(stored.quantity(), 8);
            EXPECT_DOUBLE_EQ(stored.sellPrice(), 0);
        }
    }
}

TEST_P(ComponentsFixture, AGroupOrMakerDeletedElsewhereIsRefusedInsideTheSave) {
    Component c = comp("SSD 1TB", disks);
    c.setManufacturerId(seagate);
    const int id = add(c);
    c = service.readComponent(id);

    auto other = inst.openSecondConnection();
    other->run("DELETE FROM proizvodjaci WHERE id=:id", {{"id", seagate}});
    // The manufacturer has been deleted but its group still exists, so only the maker check fails.
    EXPECT_EQ(failureOf([&] { service.updateComponent(c); }),
              lang(LanguageLine::ChosenManufacturerVanished));
    other->run("DELETE FROM grupe WHERE group_id=:id", {{"id", disks}});
    // Both the group and the manufacturer are now gone, yet the group refusal is reported, so the
    // group check comes first.
    EXPECT_EQ(failureOf([&] { service.updateComponent(c); }),
              lang(LanguageLine::ChosenGroupVanished));
    EXPECT_EQ(failureOf([&] { add(comp("HDD 2TB", disks)); }),
              lang(LanguageLine::ChosenGroupVanished));
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM component").toInt(), 1);

    c.setGroupId(memory);
    c.setManufacturerId(-1234); // "none" refers to nothing
    EXPECT_EQ(failureOf([&] { service.updateComponent(c); }), QString());
}

// One component is made for each referencing table; its reference row is filled with only the
// component column.
TEST_P(ComponentsFixture, DeleteIsRefusedWhileTheComponentIsReferenced) {
    struct Case {
        const char *table;
        const char *column;
        LanguageLine line;
    } cases[] = {
        {"comp_in_data", "f_comp_id", LanguageLine::ComponentUsedInReceipts},
        {"comp_out_data", "f_comp_id", LanguageLine::ComponentUsedInSales},
        {"konfiguracije", "f_component_id", LanguageLine::ComponentUsedInConfigurations},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.table);
        const int id = add(comp(QString::fromLatin1(c.table), memory));
        inst.db().insertRow(c.table, {{c.column, id}});
        try {
            // The current stamp is passed, so the refusal comes from the reference and not from
            // staleness.
            service.deleteComponent(id, storedStamp(inst.db(), "component", "comp_id", id));
            FAIL() << "a referenced component was deleted";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), lang(c.line));
        }
        EXPECT_EQ(service.readComponent(id).id(), id);
    }
    const int unused = add(comp("Unused", memory));
    EXPECT_TRUE(
        service.deleteComponent(unused, storedStamp(inst.db(), "component", "comp_id", unused)));
    // Once deleted, a read throws instead of returning an empty component.
    EXPECT_THROW(service.readComponent(unused), UserError);
}

TEST_P(ComponentsFixture, BarCodeLookupFindsOnlyARealCode) {
    add(comp("No code", memory));
    const int id = add(comp("Coded", memory, "590123"));
    const auto found = service.findComponentByBarcode("590123");
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->id(), id);
    // An empty bar code finds nothing, even though "No code" is stored with an empty bar code.
    EXPECT_FALSE(service.findComponentByBarcode("").has_value());
    // A code that differs only in its last digit is not found, so lookup needs an exact match.
    EXPECT_FALSE(service.findComponentByBarcode("590124").has_value());
}

// A small catalogue covering each filter of the search bar.
class ComponentListFixture : public ComponentsFixture {
protected:
    // The rows are chosen so each filter picks a different set: Kingston (memory, 5 in stock,
    // prices 10/12), Corsair (memory, 0), Seagate (disks, 12, bar code with % and _, prices
    // 40/50), Čitač (disks, 3), and Old disk (inactive, -2).
    void SetUp() override {
        ComponentsFixture::SetUp();
        Component k = comp("Kingston 8GB", memory, "111", 5);
        k.setManufacturerId(kingston);
        k.setBuyPrice(10);
        k.setSellPrice(12);
        add(k);
        add(comp("Corsair 16GB", memory, "222", 0));
        Component s = comp("Seagate 1TB", disks, "50%_off", 12);
        s.setManufacturerId(seagate);
        s.setBuyPrice(40);
        s.setSellPrice(50);
        add(s);
        add(comp(QStringLiteral("Čitač kartica"), disks, "333", 3));
        Component old = comp("Old disk", disks, {}, -2);
        old.setActive(false);
        add(old);
        // Its group is gone (written before references were checked): never listed.
        inst.db().insertRow("component", {{"comp_name", "Orphan"},
                                          {"f_group_id", 9999},
                                          {"barkod", "444"},
                                          {"number", 1},
                                          {"aktivna", 1}});
    }
};

TEST_P(ComponentListFixture, FiltersAndSortsAsTheSearchBarAsks) {
    using F = ComponentFilter;
    // Starts from a default filter and applies one change, so each case differs from the default
    // only in what its lambda sets.
    auto filter = [](const std::function<void(F &)> &change) {
        F f;
        change(f);
        return f;
    };
    const QString cardReader = QStringLiteral("Čitač kartica");
    struct Case {
        const char *what;
        F filter;
        QStringList expected;
    } cases[] = {
        // Č follows C in the shop's alphabet.
        {"active only, by name", F{}, {"Corsair 16GB", cardReader, "Kingston 8GB", "Seagate 1TB"}},
        {"inactive too",
         filter([](F &f) { f.activeOnly = false; }),
         {"Corsair 16GB", cardReader, "Kingston 8GB", "Old disk", "Seagate 1TB"}},
        {"name part, any case",
         filter([](F &f) {
             f.searchField = F::ByName;
             // The text is trimmed and compared in any case, so "  gb " finds both 16GB and 8GB.
             f.searchText = "  gb ";
         }),
         {"Corsair 16GB", "Kingston 8GB"}},
        {"name with č",
         filter([](F &f) {
             f.searchField = F::ByName;
             f.searchText = QStringLiteral("ČITAČ");
         }),
         {cardReader}},
        {"% and _ typed match literally",
         filter([](F &f) {
             f.searchField = F::ByBarCode;
             f.searchText = "0%_";
         }),
         {"Seagate 1TB"}},
        {"% in a name matches nothing",
         filter([](F &f) {
             f.searchField = F::ByName;
             f.searchText = "%";
         }),
         {}},
        {"text without a field",
         filter([](F &f) { f.searchText = "Kingston"; }),
         {"Corsair 16GB", cardReader, "Kingston 8GB", "Seagate 1TB"}},
        {"group", filter([this](F &f) { f.groupId = disks; }), {cardReader, "Seagate 1TB"}},
        {"manufacturer", filter([this](F &f) { f.manufacturerId = kingston; }), {"Kingston 8GB"}},
        {"quantity up to the limit",
         filter([](F &f) {
             // "Up to" includes the limit: quantities -2, 0, 3 and 5 pass, while Seagate's 12 does
             // not.
             f.quantityLimit = 5;
             f.activeOnly = false;
         }),
         {"Corsair 16GB", cardReader, "Kingston 8GB", "Old disk"}},
        {"sorted by quantity",
         filter([](F &f) {
             // Sorts by quantity from lowest to highest: -2, 0, 3, 5, 12.
             f.sortIndex = 2;
             f.activeOnly = false;
         }),
         {"Old disk", "Corsair 16GB", cardReader, "Kingston 8GB", "Seagate 1TB"}},
        {"sorted by group",
         filter([](F &f) { f.sortIndex = 1; }),
         {"Seagate 1TB", cardReader, "Kingston 8GB", "Corsair 16GB"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(namesOf(service.listComponents(c.filter)), c.expected);
    }
}

// Searching inside names and bar codes (through the search index from three characters,
// by a scan below) finds exactly the rows a plain case-folded comparison finds.
TEST_P(ComponentsFixture, ContainsSearchMatchesAFullScanWithCaseFolding) {
    // Names and bar codes use Č, Đ, Ć, Ž, DŽ, quotes, % and _, and each bar code ends in the row
    // index, so every search hits a different set of rows.
    const QStringList names = {"ČITAČ kartica",  "čitač USB",         "Đak torba",
                               "đubrovnik DŽEP", "Citac bez kvačica", "Kabl \"SATA\" 50%_",
                               "Miš Đorđe",      "ĆEVAP ć",           "Žica žuta"};
    for (int i = 0; i < names.size(); ++i)
        add(comp(names.at(i), memory, QStringLiteral("86-ĐČ-%1").arg(i)));
    // The searches are one, two and longer characters, so both the short scan and the indexed path
    // are checked against the expected rows.
    const QStringList searches = {"čitač", "ČITAČ", "itač",      "tač k",    "đ",
                                  "ĐAK",   "dž",    "ć",         "\"SATA\"", "50%_",
                                  "a",     "zzz",   "Žica žuta", "đč-3",     "86-"};
    for (const QString &text : searches) {
        for (int field : {ComponentFilter::ByName, ComponentFilter::ByBarCode}) {
            ComponentFilter filter;
            filter.searchField = field;
            filter.searchText = text;
            QStringList expected;
            for (int i = 0; i < names.size(); ++i) {
                const QString searched = field == ComponentFilter::ByName
                                             ? names.at(i)
                                             : QStringLiteral("86-ĐČ-%1").arg(i);
                // The expected rows come from the same folded-key comparison the test treats as
                // correct, applied to the name or to the bar code.
                if (kovrel::foldedKey(searched).contains(kovrel::foldedKey(text)))
                    expected << names.at(i);
            }
            QStringList found = namesOf(service.listComponents(filter));
            // Both lists are sorted, because this check covers which rows match and not their
            // order.
            found.sort();
            expected.sort();
            EXPECT_EQ(found, expected) << text.toStdString() << " in field " << field;
        }
    }
    // The index follows renames and deletes.
    ComponentFilter byName;
    byName.searchField = ComponentFilter::ByName;
    const auto searchName = [&](const QString &text) {
        byName.searchText = text;
        return namesOf(service.listComponents(byName));
    };
    // The search text is still empty here, so the full list is sorted by name and its last row is
    // the Ž name; the ASSERT stops the test if it is not.
    Component wire = service.readComponent(service.listComponents(byName).last().id);
    ASSERT_EQ(wire.name(), "Žica žuta");
    wire.setName("Žica plava");
    service.updateComponent(wire);
    // After the rename only the new word finds the row, so the index dropped the old name.
    EXPECT_EQ(searchName("plava"), QStringList{"Žica plava"});
    EXPECT_EQ(searchName("žuta"), QStringList{});
    service.deleteComponent(wire.id(), storedStamp(inst.db(), "component", "comp_id", wire.id()));
    EXPECT_EQ(searchName("plava"), QStringList{});
}

// A list longer than the first page the embedded engine reads comes back whole, each row
// once, in the order of the names, on every engine.
TEST_P(ComponentsFixture, TheWholeListComesBackInOrderPastThePages) {
    // With i × 7919 mod 2500, i = 1 gives Part 0419 and i = 2 gives 15838 mod 2500 = 838, so Part
    // 0838. Since 7919 shares no factor with 2500, each number from 0 to 2499 appears once, which
    // gives 2500 distinct names written out of order. The four-digit zero padding makes text order
    // equal number order.
    constexpr int count = 2500;
    QStringList expected;
    // All 2500 rows are written in one transaction through raw inserts.
    inst.db().inTransaction([&] {
        for (int i = 0; i < count; ++i) {
            // Names that sort otherwise than they were written.
            const QString name =
                QStringLiteral("Part %1").arg((i * 7919) % count, 4, 10, QLatin1Char('0'));
            inst.db().insertRow("component", {{"comp_name", name},
                                              {"f_group_id", memory},
                                              {"number", i},
                                              {"aktivna", 1},
                                              {"random", 100}});
            expected << name;
        }
    });
    expected.sort();
    const QList<ComponentListRow> rows = service.listComponents(ComponentFilter{});
    // Comparing with the sorted names catches any row that is lost, repeated or out of place
    // across page boundaries.
    EXPECT_EQ(namesOf(rows), expected);
}

TEST_P(ComponentListFixture, StockValueSumsBuyAndSellPricesTimesQuantity) {
    const auto [buy, sell] = service.stockValue();
    // Only Kingston and Seagate have prices: buy 5 × 10 + 12 × 40 = 530, sell 5 × 12 + 12 × 50 =
    // 660.
    EXPECT_DOUBLE_EQ(buy, 5 * 10 + 12 * 40);
    EXPECT_DOUBLE_EQ(sell, 5 * 12 + 12 * 50);
}

// --- the work area, driven by its controls ---

class ComponentsAreaFixture : public ComponentsFixture {
protected:
    void SetUp() override {
        ComponentsFixture::SetUp();
        // Table stamps and lookup lists are loaded before the area exists, so its group and
        // manufacturer combos are filled when it is built.
        inst.lookups().loadTableStamps();
        inst.lookups().refreshAllLists();
        area = std::make_unique<ComponentsArea>();
        area->resize(1100, 700);
        area->applyLanguage();
        area->openArea();
        area->show();
    }

    // Looks up the child by object name and records a failure naming the widget when none exists.
    template <typename W> W *w(const char *name) {
        W *widget = area->findChild<W *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QLineEdit *edit(const char *name) { return w<QLineEdit>(name); }
    QComboBox *combo(const char *name) { return w<QComboBox>(name); }
    void click(const char *name) { w<QPushButton>(name)->click(); }
    QTableView *grid() { return w<QTableView>("gridComponentList"); }
    QString cell(int row, int column) {
        return grid()->model()->index(row, column).data().toString();
    }
    int rows() { return grid()->model()->rowCount(); }
    // Returns -1 when no loaded row has that name in column 0.
    int rowOf(const QString &name) {
        for (int r = 0; r < rows(); ++r)
            if (cell(r, 0) == name)
                return r;
        return -1;
    }
    // A -1 from rowOf stops the helper with a failure before any click.
    void clickRow(int row) {
        ASSERT_GE(row, 0);
        const QRect rect = grid()->visualRect(grid()->model()->index(row, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // findText gives -1 for a text not in the combo, which leaves it with no current entry.
    void selectCombo(const char *name, const QString &text) {
        QComboBox *c = combo(name);
        c->setCurrentIndex(c->findText(text));
    }
    void fillForm(const QString &name, const QString &count, const QString &group) {
        edit("edCompName")->setText(name);
        edit("edCompCount")->setText(count);
        selectCombo("cbCompGroup", group);
    }

    std::unique_ptr<ComponentsArea> area;
};

TEST_P(ComponentsAreaFixture, CreateSelectChangeAndDeleteRound) {
    // The quantity is typed as "-3" and the group chosen by its shown text.
    fillForm(QStringLiteral("Čip 'x' 50%_ 😀"), "-3", "Memory");
    edit("edCompBuyPrice")->setText("10.5");
    edit("edCompSellPrice")->setText("15");
    edit("edCompBarCod")->setText("  590123 ");
    selectCombo("cbCompProizvodjac", "Kingston");
    click("btnSaveComponent");

    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(status.last(), lang(LanguageLine::NewComponentSaved));
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(QStringList({cell(0, 0), cell(0, 1), cell(0, 2), cell(0, 3), cell(0, 4)}),
              QStringList({QStringLiteral("Čip 'x' 50%_ 😀"), "-3", "10.50", "15.00", "Memory"}));
    EXPECT_TRUE(edit("edCompName")->text().isEmpty());
    // After a new component is saved, the form is reset: the quantity becomes "0", the maker goes
    // back to its first entry and the delete button is hidden.
    EXPECT_EQ(edit("edCompCount")->text(), "0");
    EXPECT_EQ(combo("cbCompProizvodjac")->currentIndex(), 0);
    EXPECT_FALSE(w<QPushButton>("btnDeleteComponent")->isVisibleTo(area.get()));

    clickRow(0);
    const int id = area->selectedComponentId();
    ASSERT_NE(id, -1);
    EXPECT_EQ(edit("edCompName")->text(), QStringLiteral("Čip 'x' 50%_ 😀"));
    EXPECT_EQ(edit("edCompCount")->text(), "-3");
    // The bar code was typed as "  590123 " and is stored trimmed.
    EXPECT_EQ(edit("edCompBarCod")->text(), "590123");
    EXPECT_EQ(combo("cbCompGroup")->currentText(), "Memory");
    EXPECT_EQ(combo("cbCompProizvodjac")->currentText(), "Kingston");
    EXPECT_TRUE(w<QPushButton>("btnDeleteComponent")->isVisibleTo(area.get()));

    // "+7" is accepted as a quantity and stored as 7.
    fillForm("Renamed", "+7", "Disks");
    click("btnSaveComponent");
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(status.last(), lang(LanguageLine::DataSaved));
    const Component stored = service.readComponent(id);
    EXPECT_EQ(stored.name(), "Renamed");
    EXPECT_EQ(stored.quantity(), 7);
    EXPECT_EQ(stored.groupId(), disks);
    EXPECT_EQ(cell(0, 4), "Disks");

    clickRow(0);
    // The first click is declined and keeps the row; the second is confirmed and deletes it,
    // asking the same question both times.
    dialogs.yesNoAnswers << false << true;
    click("btnDeleteComponent");
    EXPECT_EQ(rows(), 1);
    click("btnDeleteComponent");
    EXPECT_EQ(dialogs.questions, QStringList({lang(LanguageLine::QuestionDeleteRow),
                                              lang(LanguageLine::QuestionDeleteRow)}));
    EXPECT_EQ(status.last(), lang(LanguageLine::ComponentDeleted));
    EXPECT_EQ(rows(), 0);
    EXPECT_THROW(service.readComponent(id), UserError);
}

// Showing a stored price for editing and saving it unchanged must store the same double,
// also where the decimal separator is a comma.
TEST_P(ComponentsAreaFixture, SelectAndSaveKeepsEveryPriceBitForBit) {
    // These values have no short decimal form (0.1 + 0.2, 2/3, 1e-7) or need many digits, so any
    // rounding through the shown text would change the stored double.
    const double prices[][2] = {
        {1234567.89, 12.3456789}, {0.1 + 0.2, 1e-7}, {98765432109.125, 2.0 / 3.0}, {-5.5, 0}};
    // de_DE and sr_RS use a comma as the decimal separator, so the value must be parsed back in
    // the same locale it was shown in.
    for (const char *locale : {"sr_RS", "de_DE", "C"}) {
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        for (const auto &price : prices) {
            Component c = comp(QStringLiteral("Kućište %1").arg(price[0]), memory);
            c.setBuyPrice(price[0]);
            c.setSellPrice(price[1]);
            const int id = add(c);
            // Opening the area again reloads the list so the new row can be found and clicked.
            area->openArea();
            clickRow(rowOf(c.name()));
            ASSERT_EQ(area->selectedComponentId(), id);
            click("btnSaveComponent");
            ASSERT_TRUE(dialogs.errors.isEmpty()) << locale << dialogs.lastError().toStdString();
            const Component stored = service.readComponent(id);
            // Compared exactly, not with EXPECT_DOUBLE_EQ, because the value must survive
            // unchanged to the last bit.
            EXPECT_EQ(stored.buyPrice(), price[0]) << locale;
            EXPECT_EQ(stored.sellPrice(), price[1]) << locale;
            // Deleting each row keeps the list small for the next value.
            service.deleteComponent(id, storedStamp(inst.db(), "component", "comp_id", id));
        }
    }
    QLocale::setDefault(QLocale(QStringLiteral("sr_RS")));
    Component c = comp("Napajanje", memory);
    c.setBuyPrice(1234567.89);
    add(c);
    area->openArea();
    clickRow(rowOf("Napajanje"));
    // In sr_RS the price is shown with a comma and no grouping separators.
    EXPECT_EQ(edit("edCompBuyPrice")->text(), "1234567,89");
}

TEST_P(ComponentsAreaFixture, SaveChecksStopAtTheFirstFailure) {
    struct Case {
        const char *what;
        QString name, count, buy, group;
        QString error;
    } cases[] = {
        {"no name", "  ", "1", "1", "Memory",
         lang(LanguageLine::Component) + ' ' + lang(LanguageLine::MustNotBeEmpty)},
        {"quantity not whole", "A", "1.5", "1", "Memory", lang(LanguageLine::EnterWholeNumber)},
        {"buy price not a number", "A", "1", "x", "Memory", lang(LanguageLine::EnterValidNumber)},
        {"group on the first entry", "A", "1", "1", kovrel::noneEntryText(),
         lang(LanguageLine::ChooseGroup)},
        {"name taken", "Taken", "1", "1", "Memory",
         lang(LanguageLine::ComponentNameTaken) + "Taken"},
    };
    // "Taken" gives the clash case a stored name, and it is the single row each refused save must
    // leave.
    add(comp("Taken", memory));
    area->runSearch();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what earlier cases recorded, so each case must show exactly one error.
        dialogs.clear();
        fillForm(c.name, c.count, c.group);
        edit("edCompBuyPrice")->setText(c.buy);
        click("btnSaveComponent");
        EXPECT_EQ(dialogs.errors, QStringList{c.error});
        EXPECT_EQ(rows(), 1);
        EXPECT_EQ(edit("edCompName")->text(), c.name); // the form keeps what was typed
    }

    // The quantity field takes digits and signs only.
    edit("edCompCount")->clear();
    // The quantity field drops the letter and the dot as they are typed, so only digits and signs
    // stay.
    QTest::keyClicks(edit("edCompCount"), "-1a2.");
    EXPECT_EQ(edit("edCompCount")->text(), "-12");
}

TEST_P(ComponentsAreaFixture, ChangeFromAnotherWorkstationIsShownInsteadOfSaved) {
    const int first = add(comp("First", memory, {}, 10));
    const int second = add(comp("Second", memory, {}, 4));
    area->runSearch();
    auto other = inst.openSecondConnection();

    clickRow(rowOf("Second"));
    // The other station sells 3 of the 4 "Second" and sets a new stamp, so the selected row's
    // stamp is now stale.
    other->run("UPDATE component SET number=number - :broj, random=:random WHERE comp_id=:comp_id",
               {{"broj", 3}, {"random", 31000}, {"comp_id", second}});
    edit("edCompSellPrice")->setText("77");
    click("btnSaveComponent");
    EXPECT_EQ(dialogs.errors, QStringList{lang(LanguageLine::RecordChangedByAnotherUser)});
    EXPECT_EQ(area->selectedComponentId(), second);
    EXPECT_EQ(edit("edCompCount")->text(), "1");
    EXPECT_DOUBLE_EQ(service.readComponent(second).sellPrice(), 0);

    // With the fresh stamp the next save goes through.
    edit("edCompSellPrice")->setText("77");
    // The reload gave the form the fresh stamp, so this save succeeds and keeps the stock of 1
    // rather than the 4 shown earlier.
    click("btnSaveComponent");
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_DOUBLE_EQ(service.readComponent(second).sellPrice(), 77);
    EXPECT_EQ(service.readComponent(second).quantity(), 1);

    // A component changed elsewhere since it was shown is not deleted: the change is shown.
    clickRow(rowOf("Second"));
    other->run("UPDATE component SET number=5, random=random+1 WHERE comp_id=:comp_id",
               {{"comp_id", second}});
    // One yes answer is queued for each of the two delete clicks below.
    dialogs.yesNoAnswers << true << true;
    click("btnDeleteComponent");
    EXPECT_EQ(dialogs.errors.last(), lang(LanguageLine::RecordChangedByAnotherUser));
    // The refused delete loads the other workstation's stock of 5 into the form, and with that
    // stamp the second delete goes through.
    EXPECT_EQ(edit("edCompCount")->text(), "5");
    click("btnDeleteComponent");
    EXPECT_EQ(rowOf("Second"), -1) << "deleted once its change was seen";

    clickRow(rowOf("First"));
    other->run("DELETE FROM component WHERE comp_id=:comp_id", {{"comp_id", first}});
    click("btnSaveComponent");
    // A save of a row deleted elsewhere removes it from the grid and moves the selection off it.
    EXPECT_EQ(dialogs.errors.last(), lang(LanguageLine::RecordDeletedByAnotherUser));
    EXPECT_EQ(rowOf("First"), -1);
    EXPECT_NE(area->selectedComponentId(), first);
}

TEST_P(ComponentsAreaFixture, SearchBarRunsAtOnceExceptForTypedText) {
    Component k = comp("Kingston 8GB", memory, "111", 5);
    k.setManufacturerId(kingston);
    add(k);
    add(comp("Seagate 1TB", disks, "222", 12));
    area->runSearch();
    ASSERT_EQ(rows(), 2);

    QSignalSpy debounce(area.get(), &WorkArea::searchChanged);
    // Index 1 chooses the search field; the typed text below is searched there.
    combo("cbComponentSearchField")->setCurrentIndex(1);
    edit("edComponentSearchString")->setText("seag");
    EXPECT_EQ(debounce.count(), 1);
    EXPECT_EQ(rows(), 2); // typed text waits for the debounce
    area->runSearch();
    EXPECT_EQ(rowOf("Seagate 1TB"), 0);
    EXPECT_EQ(rows(), 1);
    edit("edComponentSearchString")->clear();

    struct Step {
        const char *what;
        std::function<void()> act;
        QStringList expected;
    } steps[] = {
        {"group", [&] { selectCombo("cbComponentSearchGroupName", "Memory"); }, {"Kingston 8GB"}},
        {"group back to all",
         [&] { combo("cbComponentSearchGroupName")->setCurrentIndex(0); },
         {"Kingston 8GB", "Seagate 1TB"}},
        {"manufacturer",
         [&] { selectCombo("cbComponentSearchProizvodjac", "Kingston"); },
         {"Kingston 8GB"}},
        {"manufacturer back",
         [&] { combo("cbComponentSearchProizvodjac")->setCurrentIndex(0); },
         {"Kingston 8GB", "Seagate 1TB"}},
        {"limit alone does nothing",
         [&] { w<QSpinBox>("edComponentSearchCount")->setValue(6); },
         {"Kingston 8GB", "Seagate 1TB"}},
        {"quantity filter on",
         [&] { w<QCheckBox>("checkComponentonentSearchCount")->click(); },
         {"Kingston 8GB"}},
        {"limit with the filter on",
         [&] { w<QSpinBox>("edComponentSearchCount")->setValue(4); },
         {}},
        {"sort by quantity",
         [&] {
             // Turns the quantity filter off again before sorting by quantity from lowest up: 5,
             // then 12.
             w<QCheckBox>("checkComponentonentSearchCount")->click();
             combo("cbComponentSearchSort")->setCurrentIndex(2);
         },
         {"Kingston 8GB", "Seagate 1TB"}},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        QStringList shown;
        for (int r = 0; r < rows(); ++r)
            shown << cell(r, 0);
        EXPECT_EQ(shown, step.expected);
    }
    EXPECT_EQ(debounce.count(), 2); // only the two text changes
}

// The printed list holds every row the filter lets through, in the list's order, also those
// not loaded yet; the screen keeps its rows and its selected row.
TEST_P(ComponentsAreaFixture, PrintedListIsTheWholeFilteredListAndTheScreenStays) {
    dialogs.reports.clear();
    QStringList expected;
    // Names are added from 59 down to 0 and prepended, so `expected` ends up as Disk 00 to Disk
    // 59, the order the list sorts them in.
    for (int i = 59; i >= 0; --i) {
        add(comp(QStringLiteral("Disk %1").arg(i, 2, 10, QChar(u'0')), disks, {}, 1));
        expected.prepend(QStringLiteral("Disk %1").arg(i, 2, 10, QChar(u'0')));
    }
    add(comp(QString(36, u'W'), disks, {}, 1)); // printed last, too wide for its column
    // Kingston belongs to Memory, which the group filter removes, so it must not be printed.
    add(comp("Kingston 8GB", memory, {}, 5));
    // With pages of 5 rows, the grid holds only part of the 61 disks, so printing must fetch the
    // rest itself.
    pagedModelOf(grid())->setPageSize(5);
    selectCombo("cbComponentSearchGroupName", "Disks");
    clickRow(1);
    const int loaded = rows();
    ASSERT_LT(loaded, 61) << "the list is not loaded whole";
    const int selected = area->selectedComponentId();

    click("btnGroupPrint");
    ASSERT_EQ(dialogs.reports.size(), 1);
    QStringList printedNames;
    // Only texts naming a disk are kept, which leaves out titles, headers and page labels.
    for (const QString &text : dialogs.lastReportTexts())
        if (text.startsWith("Disk ") || text.startsWith("WWW"))
            printedNames << text;
    ASSERT_EQ(printedNames.size(), expected.size() + 1);
    EXPECT_EQ(printedNames.mid(0, expected.size()), expected);
    EXPECT_TRUE(printedNames.last().startsWith("WWW"));
    EXPECT_TRUE(printedNames.last().endsWith(QChar(0x2026))) << "cut with a visible sign";
    EXPECT_TRUE(dialogs.lastReportTexts().contains(lang(LanguageLine::Page) + " 2"))
        << "a second page";
    EXPECT_EQ(dialogs.lastReportTexts().count(lang(LanguageLine::ComponentsListTitle)), 1)
        << "the title, on the first page";
    // Printing must not load more rows into the grid or move its selection.
    EXPECT_EQ(rows(), loaded);
    EXPECT_EQ(area->selectedComponentId(), selected);
    EXPECT_EQ(grid()->currentIndex().row(), 1);
}

TEST_P(ComponentsAreaFixture, GroupCombosFollowAnotherWorkstationAtTheNextSwitch) {
    // The form combo and the search combo each hold a group selected by name.
    selectCombo("cbCompGroup", "Disks");
    selectCombo("cbComponentSearchGroupName", "Memory");
    auto other = inst.openSecondConnection();
    other->run("UPDATE grupe SET group_name=:n WHERE group_id=:id",
               {{"n", "Hard disks"}, {"id", disks}});
    // The rename takes effect only through the GRUPE table stamp written after it.
    QThread::msleep(2); // change stamps are milliseconds: land in a later one
    other->stampTableChange("GRUPE");
    EXPECT_EQ(combo("cbCompGroup")->currentText(), "Disks"); // nothing before the switch

    inst.lookups().refreshAllLists();
    EXPECT_EQ(combo("cbCompGroup")->currentText(), "Hard disks");
    // After the rename the form combo keeps the same group id under its new text.
    EXPECT_EQ(kovrel::selectedComboId(combo("cbCompGroup")), disks);

    other->run("DELETE FROM grupe WHERE group_id=:id", {{"id", memory}});
    // Raising the GRUPE stamp by hand is enough for the next refresh to reload the list.
    other->run("UPDATE tabele SET milisecond=milisecond+1 WHERE ime='GRUPE'");
    inst.lookups().refreshAllLists();
    // The search combo's group is gone, so it falls back to the first entry, "all"; the form
    // combo's group still exists and is kept.
    EXPECT_EQ(combo("cbComponentSearchGroupName")->currentIndex(), 0);
    EXPECT_EQ(combo("cbComponentSearchGroupName")->currentText(), kovrel::allEntryText());
    EXPECT_EQ(combo("cbCompGroup")->currentText(), "Hard disks");
}

// Ctrl+H on a selected component lists its movements, newest first; Enter on the receipt's
// row asks for that receipt to be opened.
TEST_P(ComponentsAreaFixture, StockHistoryListsTheMovementsAndOpensTheReceipt) {
    // Starts with a stock of 5, so the receipt of 3 brings it to 8.
    const int ram = add(comp("RAM", memory, {}, 5));
    const int supplier =
        inst.db().insertRow("company", {{"company_name", "Alfa"}, {"random", 100}});
    Receipt receipt;
    receipt.creatorId = inst.adminId();
    receipt.companyId = supplier;
    receipt.receiptDate = QDateTime(QDate(2024, 3, 4), QTime(10, 0));
    receipt.dueDate = receipt.receiptDate;
    ReceiptRow row;
    row.componentId = ram;
    row.quantity = 3;
    row.price = 1;
    receipt.rows = {row};
    const int receiptId =
        ReceiptService(inst.db()).insertReceipt(receipt, kovrel::nextRandomStamp());
    area->openArea();
    clickRow(rowOf("RAM"));
    QSignalSpy opened(area.get(), &ComponentsArea::receiptOpenRequested);

    QStringList shown;
    // Runs when the history dialog opens: it reads columns 1 to 4 of each row, then presses Return
    // on the newest row, which is the receipt.
    dialogs.dialogAnswers.enqueue([&](QDialog &dialog) {
        auto *history = dialog.findChild<QTableView *>("gridStockHistory");
        ASSERT_NE(history, nullptr);
        for (int r = 0; r < history->model()->rowCount(); ++r)
            shown << QStringLiteral("%1 %2 %3 %4")
                         .arg(history->model()->index(r, 1).data().toString(),
                              history->model()->index(r, 2).data().toString(),
                              history->model()->index(r, 3).data().toString(),
                              history->model()->index(r, 4).data().toString());
        history->setFocus();
        QTest::keyClick(history, Qt::Key_Return);
    });
    // The area is made the active window before Ctrl+H, so the key press reaches it as a user's
    // would.
    area->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(area.get()));
    QTest::keyClick(grid(), Qt::Key_H, Qt::ControlModifier);

    EXPECT_EQ(dialogs.openedDialogs, QStringList{"fStockHistory"});
    // Newest first, each row shows the cause, document number, change and resulting stock: the
    // receipt (+3, stock 8), then the starting stock as a correction with no number (+5, stock 5).
    EXPECT_EQ(shown, (QStringList{lang(LanguageLine::CauseReceipt) + " " +
                                      QString::number(receiptId) + " +3 8",
                                  lang(LanguageLine::CauseCorrection) + "  +5 5"}));
    ASSERT_EQ(opened.count(), 1);
    // The signal carries the id of the receipt the history row refers to.
    EXPECT_EQ(opened.first().first().toInt(), receiptId);
}

// These instantiations are what make the TEST_P cases of all three fixtures run.
KOVREL_ON_EVERY_ENGINE(ComponentsFixture);
KOVREL_ON_EVERY_ENGINE(ComponentListFixture);
KOVREL_ON_EVERY_ENGINE(ComponentsAreaFixture);

} // namespace
