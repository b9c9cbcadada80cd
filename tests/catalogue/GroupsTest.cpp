/*
 * Tests the named-list service and its work-area screens for both twin lists, groups and
 * manufacturers. The NamedLists fixture gives each pairing of twin and database engine a fresh
 * installation and calls NamedListService directly. It covers blank names, names taken in another
 * letter case, deletes blocked by components, stamp conflicts against a second connection, and
 * table change marks. A lookup test checks that a combo follows another workstation's rename and
 * delete only once the lists are refreshed. NamedListScreens opens a NamedListArea, finds its
 * controls by the object names in the screen description, and records status texts and dialogs.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"
#include "ui/LookupCombos.h"

#include "catalogue/NamedListArea.h"
#include "catalogue/NamedListService.h"
#include "core/Errors.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>
#include <tuple>

using kovrel::lang;

namespace {

// Both twin lists run every test: what differs is only the table of differences.
struct Twin {
    // Used both in the generated test names and by PrintTo.
    const char *label;
    // Called by the fixtures to get the service description this twin is tested with.
    const NamedListKind &(*kind)();
    const NamedListScreen &(*screen)();
};
const Twin twins[] = {
    {"groups", &NamedListKind::groups, &NamedListScreen::groups},
    {"manufacturers", &NamedListKind::manufacturers, &NamedListScreen::manufacturers}};

// googletest calls this to print the parameter in failure output instead of dumping its bytes.
void PrintTo(const Twin &twin, std::ostream *os) {
    *os << twin.label;
}

// No space is inserted between the line and the name: for a line "L" and name "abc" the result is
// "L(abc)" when nameInParentheses is set, otherwise "Labc".
QString takenMessage(const NamedListKind &kind, LanguageLine line, const QString &name) {
    return lang(line) + (kind.nameInParentheses ? "(" + name + ")" : name);
}

// Members are initialised in declaration order, so inst and kind exist before service is built
// from them; reordering them would hand the service an unbuilt database or kind.
class NamedLists : public ::testing::TestWithParam<std::tuple<Twin, TestEngine>> {
protected:
    TestInstallation inst{std::get<1>(GetParam())};
    const NamedListKind &kind = std::get<0>(GetParam()).kind();
    NamedListService service{inst.db(), kind};

    // A component that refers to the row through the kind's reference column.
    void addComponentUsing(int id, bool active) {
        // Only the kind's usedByColumn ties the component to the row; the other columns are fixed
        // filler, and aktivna is 1 or 0 so both states can be checked.
        inst.db().insertRow("component", {{"comp_name", QStringLiteral("Disk %1").arg(id)},
                                          {kind.usedByColumn, id},
                                          {"aktivna", active ? 1 : 0},
                                          {"random", 500},
                                          {"kreiraoId", inst.adminId()}});
    }
    // Dereferences the optional, so the row must still exist; every service write is given this
    // current stamp.
    int stampOf(int id) { return service.readName(id)->stamp; }
};

// Whichever screen saves, a blank name is refused with the name's caption; nothing is written.
TEST_P(NamedLists, ABlankNameIsRefusedOnInsertAndUpdate) {
    const int id = service.insertName("Kablovi");
    const QString refusal = lang(kind.nameLabelLine) + " " + lang(LanguageLine::MustNotBeEmpty);
    // Both a null string and whitespace only must count as blank.
    for (const QString &blank : {QString(), QString("   ")}) {
        EXPECT_EQ(failureOf([&] { service.insertName(blank); }), refusal);
        EXPECT_EQ(failureOf([&] { service.updateName(id, blank, stampOf(id)); }), refusal);
    }
    // Nothing was written by any of the four refused calls: the name is unchanged and the list
    // still has one row.
    EXPECT_EQ(service.readName(id)->name, "Kablovi");
    EXPECT_EQ(service.listNames().size(), 1);
}

TEST_P(NamedLists, StoresAnyTypedNameUnchangedAndListsByName) {
    // Quotes, a percent sign, underscores and an emoji must round-trip untouched.
    const QStringList names = {QString::fromUtf8("Zvučnici \"5.1\" 100% _x_ 🎧"), "abc", "O'Brien"};
    for (const QString &name : names)
        service.insertName(name);
    QStringList listed;
    for (const NamedListRow &row : service.listNames())
        listed << row.name;
    // Byte order would put "O'Brien" and the Z name before "abc", since capitals sort below lower
    // case; "abc" first shows the listing ignores letter case.
    EXPECT_EQ(listed, (QStringList{"abc", "O'Brien", names.first()}));
}

TEST_P(NamedLists, NameTakenInAnyLetterCaseIsRefusedOnInsertAndUpdate) {
    service.insertName(QString::fromUtf8("Čipovi"));
    const int other = service.insertName("Kablovi");
    // Differs from "Čipovi" only by case, including the non-ASCII first letter.
    const QString probe = QString::fromUtf8("čIPOVI");
    try {
        service.insertName(probe);
        FAIL() << "insert accepted a taken name";
    } catch (const UserError &e) {
        // The refusal quotes the name as typed, not the stored spelling.
        EXPECT_EQ(e.message(), takenMessage(kind, kind.takenOnInsertLine, probe));
    }
    try {
        service.updateName(other, probe, stampOf(other));
        FAIL() << "update accepted a taken name";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), takenMessage(kind, kind.takenOnUpdateLine, probe));
    }
    EXPECT_EQ(service.listNames().size(), 2);
    // A row may keep its own name in another letter case.
    EXPECT_NO_THROW(service.updateName(other, "KABLOVI", stampOf(other)));
    EXPECT_EQ(service.readName(other)->name, "KABLOVI");
}

TEST_P(NamedLists, DeleteIsRefusedWhileAnyComponentRefersToTheRow) {
    // An inactive component blocks the delete just as an active one does.
    for (const bool active : {true, false}) {
        const int id = service.insertName(active ? "Used by active" : "Used by inactive");
        addComponentUsing(id, active);
        try {
            service.deleteName(id, stampOf(id));
            FAIL() << "deleted a row in use";
        } catch (const UserError &e) {
            EXPECT_EQ(e.message(), lang(kind.stillUsedLine));
        }
        EXPECT_TRUE(service.readName(id).has_value());
    }
    const int unused = service.insertName("Unused");
    // deleteName reports success with true once no component refers to the row.
    EXPECT_TRUE(service.deleteName(unused, stampOf(unused)));
    EXPECT_FALSE(service.readName(unused).has_value());
}

TEST_P(NamedLists, UpdateOfARowChangedOrDeletedOnAnotherWorkstationIsRefused) {
    // A separate connection plays the other workstation, so its writes change the stamps behind
    // this service's back.
    auto other = inst.openSecondConnection();
    NamedListService elsewhere(*other, kind);
    const int renamed = service.insertName("Monitors");
    const int deleted = service.insertName("Mice");
    const int seenStamp = stampOf(renamed);
    elsewhere.updateName(renamed, "Screens", seenStamp);
    elsewhere.deleteName(deleted, stampOf(deleted));

    struct Case {
        int id;
        int stamp;
        LanguageLine line;
    } cases[] = {{renamed, seenStamp, LanguageLine::RecordChangedByAnotherUser},
                 {deleted, 100, LanguageLine::RecordDeletedByAnotherUser}};
    for (const Case &c : cases) {
        try {
            service.updateName(c.id, "Mine", c.stamp);
            // The line is printed as a number so a failure shows which case slipped through.
            FAIL() << "line " << static_cast<int>(c.line);
        } catch (const RowChangedError &e) {
            EXPECT_EQ(e.message(), lang(c.line));
        }
    }
    EXPECT_EQ(service.readName(renamed)->name, "Screens");
    // Retrying with the stamp read afresh succeeds.
    EXPECT_NO_THROW(service.updateName(renamed, "Mine", stampOf(renamed)));
}

TEST_P(NamedLists, EveryWriteMarksTheTableAsChanged) {
    const auto resetMark = [&] {
        // Setting the stamp to -1 before each write lets any new stamp value prove that this
        // write, and not an earlier one, marked the table.
        inst.db().run("UPDATE tabele SET milisecond=-1 WHERE ime=:ime", {{"ime", kind.stampTable}});
    };
    const auto marked = [&] { return inst.lookups().readTableStamp(kind.stampTable) != -1; };
    resetMark();
    const int id = service.insertName("A");
    EXPECT_TRUE(marked()) << "insert";
    resetMark();
    service.updateName(id, "B", stampOf(id));
    EXPECT_TRUE(marked()) << "update";
    resetMark();
    service.deleteName(id, stampOf(id));
    EXPECT_TRUE(marked()) << "delete";
}

std::string twinAndEngine(const ::testing::TestParamInfo<std::tuple<Twin, TestEngine>> &info) {
    const auto &[twin, engine] = info.param;
    // Gives names such as groups_ followed by what engineName returns for this engine and index.
    return std::string(twin.label) + "_" + engineName({engine, info.index});
}

// Combine gives four instantiations: each twin on SQLite and on PostgreSQL.
INSTANTIATE_TEST_SUITE_P(Twins, NamedLists,
                         ::testing::Combine(::testing::ValuesIn(twins),
                                            ::testing::Values(TestEngine::SQLite,
                                                              TestEngine::PostgreSQL)),
                         twinAndEngine);

// The lookup combos of the other screens follow renames and deletes made on another
// workstation at this workstation's next work-area switch.
TEST(GroupLookup, RenamedGroupIsPickedUpAtTheNextSwitchAndADeletedOneFallsBack) {
    TestInstallation inst;
    GroupService groups(inst.db());
    groups.insertGroup("Cases");
    const int disks = groups.insertGroup("Disks");
    LookupCache &lookups = inst.lookups();
    QComboBox combo;
    // The combo is refilled only when the cache emits groupsListChanged; nothing else updates it
    // in this test.
    QObject::connect(&lookups, &LookupCache::groupsListChanged, &combo,
                     [&] { kovrel::fillLookupCombo(lookups.groups(), &combo); });
    // Stamps are read first so the refresh has a baseline to compare later changes against.
    lookups.loadTableStamps();
    lookups.refreshAllLists();
    combo.setCurrentIndex(combo.findData(disks));

    auto other = inst.openSecondConnection();
    GroupService elsewhere(*other);
    // The change stamps are milliseconds; keep the writes apart from the last reading.
    QThread::msleep(3);
    elsewhere.updateGroup(disks, "Drives", groups.readName(disks)->stamp);
    // The rename is already stored, but the combo must not change until the next refresh.
    EXPECT_EQ(combo.currentText(), "Disks") << "picked up before the switch";
    lookups.refreshAllLists();
    EXPECT_EQ(combo.currentText(), "Drives");
    // The selection stays on the same id and shows the new text.
    EXPECT_EQ(combo.currentData().toInt(), disks);

    QThread::msleep(3);
    elsewhere.deleteGroup(disks, groups.readName(disks)->stamp);
    lookups.refreshAllLists();
    EXPECT_EQ(combo.currentIndex(), 0);
    // After the selected group is deleted, the combo falls back to index 0, whose data is -1234; a
    // count of 2 leaves one entry besides it, for "Cases".
    EXPECT_EQ(combo.currentData().toInt(), -1234);
    EXPECT_EQ(combo.count(), 2);
}

// --- the work areas, driven by their controls ---

class NamedListScreens : public ::testing::TestWithParam<Twin> {
protected:
    void SetUp() override {
        // The sink is installed before the area opens, so the title status written on opening is
        // captured.
        kovrel::setStatusSink([this](const QString &text) { status << text; });
        area = std::make_unique<NamedListArea>(screen);
        area->resize(900, 600);
        area->show();
        area->openArea();
    }
    // Removes the sink so no later status text reaches this fixture's list after it is destroyed.
    void TearDown() override { kovrel::setStatusSink({}); }

    template <typename T> T *control(const char *name) { return childNamed<T>(area.get(), name); }
    QLineEdit *nameEdit() { return control<QLineEdit>(screen.nameEditName); }
    QPushButton *saveButton() { return control<QPushButton>(screen.saveButtonName); }
    QPushButton *deleteButton() { return control<QPushButton>(screen.deleteButtonName); }
    QTableView *grid() { return control<QTableView>(screen.gridName); }
    // Reads column 0 of the rows the model currently holds, which with paging may be fewer than
    // the table.
    QStringList gridNames() {
        QStringList names;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            names << grid()->model()->index(r, 0).data().toString();
        return names;
    }
    void clickRow(int row) {
        // visualRect is in viewport coordinates, so the click goes to the viewport at the cell's
        // centre; the area must be shown for the rect to be valid.
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    void saveName(const QString &name) {
        nameEdit()->setText(name);
        saveButton()->click();
    }
    // A fresh service on the same database, for writing rows past the screen.
    NamedListService service() { return NamedListService(inst.db(), kind); }

    TestInstallation inst;
    ScriptedDialogs dialogs;
    QStringList status;
    const NamedListScreen &screen = GetParam().screen();
    const NamedListKind &kind = screen.kind();
    // Declared last, so it is destroyed first, before the installation, dialogs and status list it
    // uses.
    std::unique_ptr<NamedListArea> area;
};

TEST_P(NamedListScreens, CreateSelectChangeDeleteRound) {
    EXPECT_EQ(area->objectName(), screen.panelName);
    EXPECT_EQ(area->screen(), screen.screen);
    EXPECT_EQ(status.last(), lang(screen.titleLine));
    EXPECT_FALSE(deleteButton()->isVisible());
    EXPECT_TRUE(control<QPushButton>(screen.exportButtonName)->isVisible());

    saveName("Printers");
    saveName("Keyboards");
    // The second save still left the new-row state, and the grid is sorted by name.
    EXPECT_EQ(status.last(), lang(screen.savedNewLine));
    EXPECT_EQ(gridNames(), (QStringList{"Keyboards", "Printers"}));
    EXPECT_TRUE(nameEdit()->text().isEmpty());

    clickRow(1);
    EXPECT_EQ(status.last(), lang(screen.selectedTitleLine));
    EXPECT_EQ(nameEdit()->text(), "Printers");
    EXPECT_TRUE(deleteButton()->isVisible());

    saveName("Scanners");
    EXPECT_EQ(status.last(), lang(LanguageLine::DataSaved));
    EXPECT_EQ(gridNames(), (QStringList{"Keyboards", "Scanners"}));
    // Saving a change returns the screen to new-row mode, with no row selected.
    EXPECT_EQ(area->selectedId(), -1);

    clickRow(0);
    // Scripted answers are consumed in order: the first question is declined, the second accepted.
    dialogs.yesNoAnswers << false;
    deleteButton()->click();
    EXPECT_EQ(gridNames().size(), 2) << "declined";
    dialogs.yesNoAnswers << true;
    deleteButton()->click();
    EXPECT_EQ(dialogs.questions, (QStringList{lang(LanguageLine::QuestionDeleteRow),
                                              lang(LanguageLine::QuestionDeleteRow)}));
    EXPECT_EQ(status.last(), lang(screen.deletedLine));
    EXPECT_EQ(gridNames(), (QStringList{"Scanners"}));
    EXPECT_FALSE(deleteButton()->isVisible());
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
}

TEST_P(NamedListScreens, RefusalsShowTheirLineAndKeepTheList) {
    saveName("   ");
    saveName("Routers");
    saveName("ROUTERS");
    clickRow(0);
    inst.db().insertRow("component", {{"comp_name", "R1"},
                                      {kind.usedByColumn, area->selectedId()},
                                      {"aktivna", 1},
                                      {"random", 300},
                                      {"kreiraoId", inst.adminId()}});
    dialogs.yesNoAnswers << true;
    deleteButton()->click();
    // The three refusals arrive in order: the blank name, the name taken in another case, and the
    // delete of a row in use.
    EXPECT_EQ(dialogs.errors,
              (QStringList{lang(screen.fieldLabelLine) + " " + lang(LanguageLine::MustNotBeEmpty),
                           takenMessage(kind, kind.takenOnInsertLine, "ROUTERS"),
                           lang(kind.stillUsedLine)}));
    // None of the refusals changed the list.
    EXPECT_EQ(gridNames(), (QStringList{"Routers"}));
}

TEST_P(NamedListScreens, ChangedElsewhereShowsTheOtherWorkstationsRowAndSavesAfterwards) {
    saveName("Cables");
    saveName("Modems");
    clickRow(1);
    auto other = inst.openSecondConnection();
    NamedListService elsewhere(*other, kind);
    const int id = area->selectedId();
    // Changes the row behind the screen's back, so the stamp the screen holds is now stale.
    elsewhere.updateName(id, "Adapters", elsewhere.readName(id)->stamp);

    saveName("Mine");
    EXPECT_EQ(dialogs.errors, QStringList{lang(LanguageLine::RecordChangedByAnotherUser)});
    // On the conflict the screen reloads the other workstation's row into the edit and keeps its
    // id selected.
    EXPECT_EQ(nameEdit()->text(), "Adapters");
    EXPECT_EQ(area->selectedId(), id);
    EXPECT_EQ(gridNames(), (QStringList{"Adapters", "Cables"}));
    // "Adapters" now sorts before "Cables", so the reselected row moves to index 0.
    EXPECT_EQ(grid()->currentIndex().row(), 0) << "the same row selected again";

    saveName("Mine");
    // The second save uses the reloaded stamp, so it succeeds without a new error.
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(gridNames(), (QStringList{"Cables", "Mine"}));
}

// Names that differ only by an accent share a sort key: the list pages through them by id.
TEST_P(NamedListScreens, ListIsReadAPageAtATimeEveryRowOnceInOrder) {
    for (const char *name : {"Zed", "Cafe", "Café", "Abc", "Cafè", "Cafê"})
        service().insertName(QString::fromUtf8(name));
    PagedListModel *model = pagedModelOf(grid());
    ASSERT_NE(model, nullptr);
    model->setPageSize(2);
    // Reopened so the new page size governs the first read.
    area->openArea();
    EXPECT_EQ(model->rowCount(), 2) << "only the first page is read on opening";
    // With pages of 2, the counts grow 2, 4, 6, and one more read adds nothing; the accented names
    // keep insertion order, which is id order.
    EXPECT_EQ(rowCountsPageByPage(*model), (QList<int>{4, 6, 6})) << "the last read finds none";
    EXPECT_EQ(gridNames(), QString::fromUtf8("Abc Cafe Café Cafè Cafê Zed").split(' '));
}

// Only the twin varies here, so its label alone names the test.
INSTANTIATE_TEST_SUITE_P(Twins, NamedListScreens, ::testing::ValuesIn(twins),
                         [](const auto &info) { return std::string(info.param.label); });

} // namespace
