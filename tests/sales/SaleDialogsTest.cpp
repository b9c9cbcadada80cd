/*
 * Drives the three sale dialogs through their widgets, found by object name, and checks what each
 * one hands back to its caller. ScriptedDialogs collects the errors and warnings the code would
 * show, and it answers a dialog that is run by calling a queued function on it, which then plays
 * the user's part. The instalment and invoice number dialogs each get a prepare call first, then
 * edits and a button press or an Enter key, and are read back only after accepted fires. The
 * serial numbers dialog edits a list whose grid must be refreshed from it.
 */
#include "sales/InstalmentsDialog.h"
#include "sales/InvoiceNumberDialog.h"
#include "sales/SaleService.h"
#include "sales/SerialNumbersDialog.h"

#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using kovrel::lang;

namespace {

TEST(InstalmentsDialog, AcceptsANumberOnlyAndHandsTheLineBack) {
    // The C locale makes the dialog read and show amounts with a dot as the decimal separator, so
    // "333.333" below is a single decimal number; the system default is put back at the end of the
    // test.
    QLocale::setDefault(QLocale::c());
    // Created before the dialog so the refusal below can be read from lastError.
    ScriptedDialogs dialogs;
    InstalmentsDialog dialog;
    QSignalSpy accepted(&dialog, &QDialog::accepted);
    // prepare takes the instalment's number and its line (date, amount text, paid flag); the
    // number goes after the word for an instalment in LabelINFO, giving "Instalment 2" here.
    dialog.prepare(2, {QDate(2024, 2, 29), "333.333", false});
    auto *date = childNamed<QDateEdit>(&dialog, "dtDatum");
    auto *amount = childNamed<QLineEdit>(&dialog, "edIznos");
    EXPECT_EQ(date->date(), QDate(2024, 2, 29));
    EXPECT_EQ(amount->text(), "333.333");
    EXPECT_EQ(childNamed<QLabel>(&dialog, "LabelINFO")->text(),
              lang(LanguageLine::Instalment) + " 2");

    // A text that is no number is refused with the "enter a valid number for" line naming the
    // amount, and the dialog is not accepted.
    amount->setText("three hundred");
    QTest::mouseClick(childNamed<QPushButton>(&dialog, "btnPrihvati"), Qt::LeftButton);
    EXPECT_EQ(dialogs.lastError(),
              lang(LanguageLine::EnterValidNumberFor) + ' ' + lang(LanguageLine::Amount));
    EXPECT_EQ(accepted.count(), 0);

    // Spaces around the amount are dropped: editedLine below carries "350", together with the new
    // date and the ticked paid box.
    amount->setText(" 350 ");
    date->setDate(QDate(2024, 3, 1));
    childNamed<QCheckBox>(&dialog, "checkPlaceno")->setChecked(true);
    dialog.show(); // the Enter key presses the default button of a visible dialog
    QTest::keyClick(amount, Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(dialog.editedLine(), (InstalmentLine{QDate(2024, 3, 1), "350", true}));

    QSignalSpy rejected(&dialog, &QDialog::rejected);
    // The close button ends the dialog through rejected, not accepted.
    QTest::mouseClick(childNamed<QPushButton>(&dialog, "btnClose1"), Qt::LeftButton);
    EXPECT_EQ(rejected.count(), 1);
    // Puts the default locale back so the C locale does not reach tests that run after this one.
    QLocale::setDefault(QLocale::system());
}

TEST(SerialNumbersDialog, OnlyTheSerialNumbersOfANamedLineCanBeTyped) {
    SerialNumbersDialog dialog;
    // An entry is keyed by its id, which the grid holds in hidden column 0, and carries a name
    // and, optionally, serial numbers; the next upsert gives none.
    dialog.list().upsert("i1i5", "Disk", QString("D-1"));
    dialog.list().upsert("o1o9", "Fan");
    // The rows are built from the list here, after both upserts.
    dialog.refreshGrid();
    auto *grid = childNamed<QTableWidget>(&dialog, "grid");
    ASSERT_EQ(grid->rowCount(), 3); // the entries and one empty line
    EXPECT_TRUE(grid->isColumnHidden(0));
    EXPECT_EQ(grid->item(0, 0)->text(), "i1i5");
    EXPECT_EQ(grid->horizontalHeaderItem(2)->text(), lang(LanguageLine::SerialNumbers));
    // Only column 2 of a named line can be edited: the name in column 1 and the trailing empty
    // line cannot.
    EXPECT_TRUE(grid->item(1, 2)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(grid->item(1, 1)->flags() & Qt::ItemIsEditable);
    EXPECT_FALSE(grid->item(2, 2)->flags() & Qt::ItemIsEditable);

    // Typing into a cell writes to the list at once, and only for that row's id: the other entry
    // keeps "D-1".
    grid->item(1, 2)->setText("F-7, F-8");
    EXPECT_EQ(dialog.list().serialNumbersOf("o1o9"), "F-7, F-8");
    EXPECT_EQ(dialog.list().serialNumbersOf("i1i5"), "D-1");
    // After clear and a refresh only the empty line is left.
    dialog.list().clear();
    dialog.refreshGrid();
    EXPECT_EQ(grid->rowCount(), 1);
}

// Enter ends the typing of a line's serial numbers and keeps them; the window stays open.
TEST(SerialNumbersDialog, EnterKeepsTypedSerialNumbersAndTheWindowOpen) {
    ScriptedDialogs dialogs;
    SerialNumbersDialog dialog;
    dialog.list().upsert("o1o9", "Fan");
    bool stayedOpen = false;
    // The queued answer gets the window that showSerialNumbers opens and drives it the way a user
    // would while it is up.
    dialogs.dialogAnswers << [&](QDialog &shown) {
        shown.show();
        auto *grid = childNamed<QTableWidget>(&shown, "grid");
        // The cursor starts in the serial numbers column, so F2 opens the editor of that cell.
        EXPECT_EQ(grid->currentColumn(), 2);
        QTest::keyClick(grid, Qt::Key_F2);
        auto *editor = grid->findChild<QLineEdit *>();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, "F-9");
        // The first Return commits the editor; the second reaches the grid itself and must not
        // close the window.
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(grid, Qt::Key_Return);
        // Lets a close posted by either Return take effect before the window's visibility is read.
        QCoreApplication::processEvents();
        stayedOpen = shown.isVisible();
        shown.hide();
    };
    dialog.showSerialNumbers();
    EXPECT_TRUE(stayedOpen);
    // The text typed into the cell editor reached the list.
    EXPECT_EQ(dialog.list().serialNumbersOf("o1o9"), "F-9");
}

// Members are built in declaration order: inst before the dialog, whose factory uses inst's
// database, and the dialog before the spy that watches it.
class InvoiceNumberDialogTest : public ::testing::Test {
protected:
    TestInstallation inst;
    ScriptedDialogs dialogs;
    // The dialog gets a factory that makes a SaleService on the installation's database for the
    // admin, rather than a service object.
    InvoiceNumberDialog dialog{[this] { return SaleService(inst.db(), inst.adminId()); }};
    QSignalSpy accepted{&dialog, &QDialog::accepted};

    // Stores a one-line sale of a new component named after the number, so every saved sale has a
    // component of its own; returns the new sale's id.
    int saveSale(const QString &number, bool proForma, const QDate &date) {
        const int component = inst.db().insertRow(
            "component", {{"comp_name", number}, {"random", 1}, {"kreiraoId", inst.adminId()}});
        SaleDocument sale;
        sale.saleDate = date;
        sale.proForma = proForma;
        sale.invoiceNumber = number;
        // One piece at a unit price of 10, with no rebate and no serial numbers.
        sale.lines = {{component, 1, 10, 0, {}}};
        return SaleService(inst.db(), inst.adminId())
            .saveSale(sale, CustomerAnswer::LeaveCustomers)
            .saleId;
    }
    QLineEdit *numberEdit() { return childNamed<QLineEdit>(&dialog, "edBrojfakture"); }
    void pressContinue() {
        QTest::mouseClick(childNamed<QPushButton>(&dialog, "btnnastavi"), Qt::LeftButton);
    }
};

TEST_F(InvoiceNumberDialogTest, ShowsZeroWithoutEarlierNumbers) {
    dialog.prepare(SaleDocument::newSaleId);
    // With no stored sale, both last-number labels show "0".
    EXPECT_EQ(childNamed<QLabel>(&dialog, "labelbrojfakture")->text(), "0");
    EXPECT_EQ(childNamed<QLabel>(&dialog, "labelBrojPredracuna")->text(), "0");
    EXPECT_EQ(dialog.windowTitle(), lang(LanguageLine::InvoiceNumberOfNewSale));
}

TEST_F(InvoiceNumberDialogTest, RefusesANumberOfAnotherDocumentAndKeepsTheOwnOne) {
    // The pro-forma is dated after the invoice, yet each label shows the last number of its own
    // kind.
    const int proForma = saveSale("PF-1", true, QDate(2024, 5, 2));
    saveSale("F-9", false, QDate(2024, 5, 1));
    dialog.prepare(SaleDocument::newSaleId);
    EXPECT_EQ(childNamed<QLabel>(&dialog, "labelbrojfakture")->text(), "F-9");
    EXPECT_EQ(childNamed<QLabel>(&dialog, "labelBrojPredracuna")->text(), "PF-1");
    // The proposed number follows the last of its kind: F-9 gives F-10, and with the second
    // argument true (a pro-forma) PF-1 gives PF-2.
    EXPECT_EQ(numberEdit()->text(), "F-10");
    dialog.prepare(SaleDocument::newSaleId, true);
    EXPECT_EQ(numberEdit()->text(), "PF-2");

    // Numbers are compared without regard to case, so "pf-1" is taken by the stored pro-forma; one
    // warning is shown and the dialog stays open.
    numberEdit()->setText("pf-1");
    pressContinue();
    EXPECT_EQ(dialogs.warnings, QStringList{lang(LanguageLine::InvoiceNumberTaken)});
    EXPECT_EQ(accepted.count(), 0);
    // The surrounding spaces are dropped from number().
    numberEdit()->setText(" F-10 ");
    dialog.show(); // the Enter key presses the default button of a visible dialog
    QTest::keyClick(numberEdit(), Qt::Key_Return);
    EXPECT_EQ(accepted.count(), 1);
    EXPECT_EQ(dialog.number(), "F-10");

    // A stored document opens with its own number and is accepted with it and no new warning: a
    // document's own number does not count as taken.
    dialog.prepare(proForma);
    EXPECT_EQ(dialog.windowTitle(), lang(LanguageLine::InvoiceNumberOfStoredSale));
    EXPECT_EQ(numberEdit()->text(), "PF-1");
    pressContinue();
    EXPECT_EQ(accepted.count(), 2);
    EXPECT_EQ(dialogs.warnings.size(), 1);
}

} // namespace
