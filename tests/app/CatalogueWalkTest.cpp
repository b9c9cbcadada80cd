// A new shop's first minutes, through the whole main window: the screens find each
// other's data through the lookup lists refreshed at every switch.
#include "app/MainWindow.h"
#include "catalogue/NamedListService.h"
#include "lang/LanguageTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <QAbstractItemModel>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Each test starts logged in as admin on a new MainWindow. Its database is opened after the window
// is built and before activateFirstTime.
class CatalogueWalk : public ::testing::Test {
protected:
    void SetUp() override {
        form = std::make_unique<MainWindow>(inst.home());
        inst.openDatabase(false);
        form->activateFirstTime();
        type("edLoginUserName", "admin");
        type("edLoginPassword", "secret");
        click("btnLogin");
    }
    // The window is destroyed before the database is closed, so that nothing in it still uses an
    // open database.
    void TearDown() override {
        form.reset();
        inst.closeDatabase();
    }

    void type(const char *edit, const QString &text) {
        childNamed<QLineEdit>(form.get(), edit)->setText(text);
    }
    void click(const char *button) { childNamed<QAbstractButton>(form.get(), button)->click(); }
    // Fails when the combo lacks the text. The ASSERT only returns from this helper, but the test
    // is marked failed.
    void choose(const char *comboName, const QString &text) {
        auto *combo = childNamed<QComboBox>(form.get(), comboName);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << comboName << " lacks " << text.toStdString();
        combo->setCurrentIndex(index);
    }
    // Reads the first column of every row of the grid's model, which is the name shown in each
    // list.
    QStringList column0(const char *gridName) {
        QStringList texts;
        const QAbstractItemModel *model = childNamed<QTableView>(form.get(), gridName)->model();
        for (int r = 0; r < model->rowCount(); ++r)
            texts << model->index(r, 0).data().toString();
        return texts;
    }
    QString status() { return childNamed<QLabel>(form.get(), "LabelINFO")->text(); }

    TestInstallation inst{false};
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> form;
};

// The new group and maker can be chosen in the component screen's combos. Saving the component
// makes the group refuse deletion.
TEST_F(CatalogueWalk, GroupAndMakerReachTheComponentScreenAndGuardTheirDelete) {
    click("btnMenuGroup");
    type("edGroupName", QString::fromUtf8("Memorije čipovi"));
    click("btnSaveGroup");
    EXPECT_EQ(column0("gridSpisakGrupa"), QStringList{QString::fromUtf8("Memorije čipovi")});

    click("btnMenuProizvodjaci");
    type("edProizvodjacName", "Kingston");
    click("btnSaveProizvodjac");
    EXPECT_EQ(column0("gridSpisakProizvodjaca"), QStringList{"Kingston"});

    // Switching screens refreshes the lookup lists, so the two combos below can find the new group
    // and maker.
    click("btnMenuComponent");
    EXPECT_EQ(form->currentScreen(), Screen::Components);
    type("edCompName", "DDR4 8GB");
    type("edCompCount", "5");
    type("edCompBuyPrice", "20");
    type("edCompSellPrice", "27.5");
    type("edCompBarCod", "8600001");
    choose("cbCompGroup", QString::fromUtf8("Memorije čipovi"));
    choose("cbCompProizvodjac", "Kingston");
    click("btnSaveComponent");
    // An empty error list means the component was accepted.
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(column0("gridComponentList"), QStringList{"DDR4 8GB"});

    // The group now holds a component: its delete is refused with the group's line.
    click("btnMenuGroup");
    auto *grid = childNamed<QTableView>(form.get(), "gridSpisakGrupa");
    // Clicking the centre of the first row's cell loads that group into the edit fields.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(0, 0)).center());
    EXPECT_EQ(childNamed<QLineEdit>(form.get(), "edGroupName")->text(),
              QString::fromUtf8("Memorije čipovi"));
    // "Yes" confirms the delete question, so the refusal comes from the check that the group is
    // still in use.
    dialogs.yesNoAnswers.enqueue(true);
    click("btnDeleteGroup");
    // The refusal uses the group kind's own "still used" line from the language table, and the
    // grid keeps its one row.
    EXPECT_EQ(dialogs.lastError(), kovrel::lang(NamedListKind::groups().stillUsedLine));
    EXPECT_EQ(column0("gridSpisakGrupa").size(), 1);
}

} // namespace
