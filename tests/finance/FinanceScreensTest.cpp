/*
 * Drives the finance screens through their widgets, found by object name, against a shop with
 * sales inserted straight into the database. The fixture adds a second employee and two components
 * and offers sale() to add a receipt of this year with an optional line. Each test opens a screen,
 * changes filters or fields, clicks buttons and compares models, labels, charts and the dialogs
 * and reports recorded by ScriptedDialogs. Some tests switch the logged-in user to check who may
 * change an entry.
 */
#include "finance/DebtsArea.h"
#include "finance/MonthlyOverviewArea.h"
#include "finance/OverviewChart.h"
#include "finance/PartyDialog.h"
#include "finance/SalariesArea.h"
#include "finance/SoldComponentsArea.h"

#include "core/AmountFormat.h"
#include "data/SqlDialect.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using kovrel::lang;

namespace {

// A shop after a few sales of this year by two employees.
class FinanceScreensTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order: ana, disk and board use inst, and thisYear
    // uses year, so those must stay declared after them.
    TestInstallation inst;
    ScriptedDialogs dialogs;
    const int year = QDate::currentDate().year();
    int ana = inst.addEmployee("ana", "pw", false, true);
    int disk = inst.db().insertRow(
        "component", {{"comp_name", "Disk"}, {"random", 1}, {"kreiraoId", inst.adminId()}});
    int board = inst.db().insertRow(
        "component", {{"comp_name", "Board"}, {"random", 1}, {"kreiraoId", inst.adminId()}});

    // Inserts a paid receipt for "seller" with its total and profit; a line with quantity and
    // price is added only when a component id is given, as 0 means none.
    void sale(int seller, const QDateTime &when, double total, double profit, int component = 0,
              int quantity = 0, double price = 0) {
        const int id = inst.db().insertRow("comp_out", {{"date_enter", SqlDialect::toDbDate(when)},
                                                        {"kreiraoId", seller},
                                                        {"suma", total},
                                                        {"ukupnaRazlikaUCeni", profit},
                                                        {"payed", "t"},
                                                        {"random", 1}});
        if (component)
            inst.db().insertRow(
                "comp_out_data",
                {{"f_out_id", id}, {"f_comp_id", component}, {"col", quantity}, {"price", price}});
    }
    // Ten in the morning on the given day of the current year, so sales land in the default year
    // filter.
    QDateTime thisYear(int month, int day) const {
        return QDateTime(QDate(year, month, day), QTime(10, 0));
    }
};

TEST_F(FinanceScreensTest, MonthlyChartShowsTheGridsFiguresPerMonth) {
    // January gets 100 + 50 from two sellers and March gets 70.5, so the grid has two month rows.
    sale(ana, thisYear(1, 5), 100, 30);
    sale(inst.adminId(), thisYear(1, 6), 50, 10);
    sale(ana, thisYear(3, 2), 70.5, 7.25);
    MonthlyOverviewArea area;
    area.openArea();
    auto *chart = childNamed<OverviewChart>(&area, "chartMesecniPregled");
    const auto &rows = area.model()->rows();
    // Months without sales get no row, so February is absent.
    ASSERT_EQ(rows.size(), 2u);
    // Series 0 is turnover and series 1 profit, one value per grid row in the same order.
    const QList<double> turnover = chart->valuesOf(0), profit = chart->valuesOf(1);
    ASSERT_EQ(turnover.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_DOUBLE_EQ(turnover.at(i), rows.at(i).turnover);
        EXPECT_DOUBLE_EQ(profit.at(i), rows.at(i).profit);
        EXPECT_EQ(area.model()->data(area.model()->index(i, 1), Qt::DisplayRole).toString(),
                  kovrel::formatAmount(turnover.at(i)));
    }
    // Category labels are the first three letters of each translated month name.
    EXPECT_EQ(chart->categories().first(), lang(LanguageLine::January).left(3));

    // Split per employee, the bars still add up each month's lines.
    childNamed<QCheckBox>(&area, "checkMesecniPregledRadnik")->setChecked(true);
    // The checkbox alone does not reload; the search button applies the split.
    childNamed<QPushButton>(&area, "btnMesecniPregledSearch")->click();
    EXPECT_EQ(area.model()->rowCount(), 3);
    EXPECT_FALSE(childNamed<QTableView>(&area, "gridMesecniPregled")->isColumnHidden(3));
    // Split per employee, the grid has three rows, yet the chart still shows 100 + 50 = 150 for
    // January and 70.5 for March.
    EXPECT_EQ(chart->valuesOf(0), (QList<double>{150, 70.5}));
}

TEST_F(FinanceScreensTest, YearListRunsFrom2000ToTheCurrentYear) {
    MonthlyOverviewArea area;
    auto *years = childNamed<QComboBox>(&area, "cbMesecniPregledGodina");
    // The list starts at 2000 and ends at the current year, which is preselected.
    EXPECT_EQ(years->itemText(0), "2000");
    EXPECT_EQ(years->currentText(), QString::number(year));
    EXPECT_EQ(years->itemText(years->count() - 1), QString::number(year));
    // fillYears extends the list to the given year: 2000 to 2031 is 32 items, and the last year
    // becomes the selected one and the filter's year.
    area.fillYears(2031);
    EXPECT_EQ(years->count(), 32);
    EXPECT_EQ(years->currentText(), "2031");
    EXPECT_EQ(area.currentFilter().year, 2031);
}

TEST_F(FinanceScreensTest, SoldComponentsShowSalesColumnsOnlyPerSaleAndTheTopAsBars) {
    const QDate today = QDate::currentDate();
    // Disk sells 3 at 10 (30) and Board 1 at 200, both today.
    sale(ana, QDateTime(today, QTime(9, 0)), 0, 0, disk, 3, 10);
    sale(ana, QDateTime(today, QTime(9, 5)), 0, 0, board, 1, 200);
    SoldComponentsArea area;
    childNamed<QDateEdit>(&area, "dtPregledOd")->setDate(today);
    area.openArea();
    auto *grid = childNamed<QTableView>(&area, "gridPregledProdatihKomponenti");
    EXPECT_EQ(area.model()->rowCount(), 2);
    // Column 3 stays hidden until sales are shown one by one.
    EXPECT_TRUE(grid->isColumnHidden(3));
    // The sum label adds the line values, 30 + 200 = 230.
    EXPECT_EQ(childNamed<QLabel>(&area, "lbprodatoUkupno")->text(),
              lang(LanguageLine::Sum) + ": " + kovrel::formatAmount(230));

    // runSearch is called directly, as checking the box does not reload the grid by itself.
    childNamed<QCheckBox>(&area, "checkProdatoPrikaziRacune")->setChecked(true);
    area.runSearch();
    EXPECT_FALSE(grid->isColumnHidden(3));
    EXPECT_FALSE(grid->isColumnHidden(4));

    childNamed<QCheckBox>(&area, "checkProdatoGrafikon")->setChecked(true);
    auto *chart = childNamed<OverviewChart>(&area, "chartProdateKomponente");
    EXPECT_FALSE(chart->isHidden());
    // Bars run from the largest value down, so Board (200) comes before Disk (30).
    EXPECT_EQ(chart->categories(), (QStringList{"Board", "Disk"}));
    EXPECT_EQ(chart->valuesOf(0), (QList<double>{200, 30}));
}

TEST_F(FinanceScreensTest, SalariesRecordAPaymentAndListIt) {
    // With these settings on ana, her 500 sale below yields a salary row of 50.
    inst.db().updateRow("employee", "employee_id", ana,
                        {{"first_name", "Ana"}, {"plata", 10}, {"procenat", 1}});
    sale(ana, QDateTime(QDate::currentDate(), QTime(10, 0)), 500, 0);
    SalariesArea area;
    area.openArea();
    // The from date is disabled until the rbPlataProcenatList mode is chosen and a search is run.
    EXPECT_FALSE(childNamed<QDateEdit>(&area, "datePlataOd")->isEnabled());
    childNamed<QRadioButton>(&area, "rbPlataProcenatList")->click();
    area.runSearch();
    EXPECT_TRUE(childNamed<QDateEdit>(&area, "datePlataOd")->isEnabled());
    ASSERT_EQ(area.salaryModel()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(area.salaryModel()->rowAt(0).amount, 50);

    auto *amount = childNamed<QLineEdit>(&area, "edPlataIznos");
    auto *save = childNamed<QPushButton>(&area, "btnPlataSave");
    amount->setText("250");
    // No employee is chosen yet, so the save is refused before the amount is checked.
    save->click();
    EXPECT_EQ(dialogs.lastError(), lang(LanguageLine::ChooseEmployee));
    auto *employee = childNamed<QComboBox>(&area, "cbPlataRadnik");
    employee->setCurrentIndex(employee->findData(ana));
    // Text that is not a number and zero are both refused with the same message.
    for (const char *bad : {"abc", "0"}) {
        amount->setText(bad);
        save->click();
        EXPECT_EQ(dialogs.lastError(), lang(LanguageLine::AmountMustBePositive)) << bad;
    }
    dialogs.clear();
    amount->setText("250");
    save->click();
    EXPECT_TRUE(dialogs.errors.isEmpty());
    // A successful save resets the amount field to "0" and lists the new payment.
    EXPECT_EQ(amount->text(), "0");
    ASSERT_EQ(area.paymentModel()->rowCount(), 1);
    EXPECT_DOUBLE_EQ(area.paymentModel()->rowAt(0).amount, 250);
}

TEST_F(FinanceScreensTest, DebtsKeepACreditorsAccountAndPrintItsCard) {
    // Bank is saved through the service before the screen opens, so the screen's party list
    // includes it.
    DebtService(inst.db(), inst.adminId()).saveParty([] {
        PartyRecord party;
        party.name = "Bank";
        return party;
    }());
    DebtsArea area;
    area.openArea();
    auto *description = childNamed<QLineEdit>(&area, "edDugOpis");
    auto *amount = childNamed<QLineEdit>(&area, "edDugIznos");
    auto *save = childNamed<QPushButton>(&area, "btnDugSave");
    description->setText("Loan");
    amount->setText("100");
    // The first save uses the default entry type; choosing rbPotraznja makes the second save a
    // claim, giving 100 - 40 = 60 on the balance label.
    save->click();
    description->setText("Repaid");
    amount->setText("40");
    childNamed<QRadioButton>(&area, "rbPotraznja")->setChecked(true);
    save->click();
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    ASSERT_EQ(area.model()->rowCount(), 2);
    EXPECT_EQ(childNamed<QLabel>(&area, "lbDugStanje")->text(),
              lang(LanguageLine::Balance) + ": " + kovrel::formatAmount(60));

    // Earlier reports are cleared so lastReportTexts refers only to the card printed next.
    dialogs.reports.clear();
    childNamed<QPushButton>(&area, "btnDugPrint")->click();
    const QStringList texts = dialogs.lastReportTexts();
    for (const QString &text : {QString("Bank"), QString("Loan"), QString("Repaid"),
                                kovrel::formatAmount(60), lang(LanguageLine::Balance) + ':'})
        EXPECT_TRUE(texts.contains(text)) << text.toStdString();

    // Another employee may read the entry but not change it.
    inst.logInAs(ana, true);
    // ana is now logged in; the delete button is still shown for the admin's entry, but saving a
    // change to it is refused.
    area.selectEntry(0);
    EXPECT_TRUE(childNamed<QPushButton>(&area, "btnDugDelete")->isVisibleTo(&area));
    description->setText("Changed");
    save->click();
    EXPECT_EQ(dialogs.lastError(), lang(LanguageLine::OnlyOwnEntriesChangeable));
}

TEST_F(FinanceScreensTest, PartyDialogAddsAndDeletesAPartyWithItsEntries) {
    DebtsArea area;
    area.openArea();
    PartyDialog *dialog = area.partyDialog();
    // prepareForOpening readies the dialog without showing it, so its buttons can be clicked
    // directly.
    dialog->prepareForOpening();
    childNamed<QLineEdit>(dialog, "edNaziv")->setText("  Supplier A ");
    childNamed<QPushButton>(dialog, "btnSave")->click();
    ASSERT_EQ(dialog->model()->rowCount(), 1);
    EXPECT_EQ(dialog->model()->rowAt(0).name, "Supplier A");
    // The name field is empty after the first save, so clicking again adds no row.
    childNamed<QPushButton>(dialog, "btnSave")->click(); // an empty name
    EXPECT_EQ(dialog->model()->rowCount(), 1);

    // The screen is opened again so it knows the new party before the entry is saved.
    area.openArea();
    childNamed<QLineEdit>(&area, "edDugOpis")->setText("Invoice 7");
    childNamed<QLineEdit>(&area, "edDugIznos")->setText("50");
    childNamed<QPushButton>(&area, "btnDugSave")->click();
    EXPECT_EQ(area.model()->rowCount(), 1);

    dialog->prepareForOpening();
    // Column 2 shows the party's balance, claims minus debts, so a debt of 50 shows as -50.
    EXPECT_EQ(dialog->model()->data(dialog->model()->index(0, 2), Qt::DisplayRole).toString(),
              kovrel::formatAmount(-50));
    childNamed<QTableView>(dialog, "grid")->selectRow(0);
    // Two answers are queued: no for the first delete click, yes for the second.
    dialogs.yesNoAnswers << false << true;
    childNamed<QPushButton>(dialog, "btnDelete")->click();
    ASSERT_FALSE(dialogs.questions.isEmpty());
    EXPECT_EQ(dialogs.questions.last(),
              lang(LanguageLine::QuestionDeletePartyWithEntries).arg("Supplier A").arg(1));
    EXPECT_EQ(dialog->model()->rowCount(), 1) << "answered no: nothing goes";
    childNamed<QPushButton>(dialog, "btnDelete")->click();
    EXPECT_EQ(dialog->model()->rowCount(), 0);
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM dugovanja").toInt(), 0);
}

// Typed by keys only: Enter in a field saves and keeps the party, Esc after typing asks, and
// each opening starts in the name.
TEST_F(FinanceScreensTest, EnterInThePartyDialogSavesWhatWasTypedAndEscAsksBeforeDroppingIt) {
    DebtsArea area;
    area.openArea();
    PartyDialog *dialog = area.partyDialog();
    dialog->prepareForOpening();
    dialog->show();
    auto *name = childNamed<QLineEdit>(dialog, "edNaziv");
    // Key events and focus checks need the window shown and exposed first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(QApplication::focusWidget(), name);
    QTest::keyClicks(name, "Creditor B");
    // Return in the name field saves and keeps the dialog open for the next party.
    QTest::keyClick(name, Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    ASSERT_EQ(dialog->model()->rowCount(), 1);
    EXPECT_EQ(dialog->model()->rowAt(0).name, "Creditor B");

    QTest::keyClicks(name, "Creditor C");
    // The first Escape gets Cancel and the second Discard.
    dialogs.unsavedWorkAnswers << Dialogs::UnsavedWork::Cancel << Dialogs::UnsavedWork::Discard;
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_EQ(dialogs.unsavedWorkQuestions.size(), 1);
    EXPECT_TRUE(dialog->isVisible()) << "Cancel keeps the window and the text";
    EXPECT_EQ(name->text(), "Creditor C");
    // The second Escape asks again and gets Discard, so the dialog closes without saving "Creditor
    // C".
    QTest::keyClick(name, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->model()->rowCount(), 1);

    dialog->prepareForOpening();
    dialog->show();
    EXPECT_EQ(dialog->focusWidget(), name);
    // Nothing was typed since opening, so Escape closes without asking and the question count
    // stays at 2.
    QTest::keyClick(name, Qt::Key_Escape); // nothing typed: no question
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialogs.unsavedWorkQuestions.size(), 2);
}

} // namespace
