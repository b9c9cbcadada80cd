/*
 * Drives the sales overview and the credit note dialog end to end on a test installation, with
 * ScriptedDialogs capturing the dialogs opened, the errors shown, the reports printed and the
 * answers given to menu and file prompts. The fixture sells three serial-numbered disks on one
 * invoice. The test then opens a credit note from the overview with Ctrl+R, returns one piece by
 * its serial number, and checks stock, this month's turnover, the printed and PDF text, the credit
 * note list, a reprint and the CSV export.
 */
#include "sales/CreditNoteDialog.h"

#include "print/ReportOutput.h"
#include "print/ReportText.h"

#include "core/AmountFormat.h"
#include "core/Dates.h"
#include "data/StockLedger.h"
#include "finance/OverviewService.h"
#include "import/ImportFiles.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "sales/SaleService.h"
#include "sales/SalesOverviewArea.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using kovrel::lang;

namespace {

class CreditNoteDialogTest : public ::testing::Test {
protected:
    TestInstallation inst;
    ScriptedDialogs dialogs;
    // Used as the sale date, as the month whose turnover is read, and in the expected credit note
    // title.
    const QDate today = QDate::currentDate();
    int disk = addComponent("Disk 2 TB", 10);

    int addComponent(const QString &name, int stock) {
        // The starting stock goes both into the component row and into the stock ledger through
        // recordStockSet.
        const int id = inst.db().insertRow("component", {{"comp_name", name},
                                                         {"number", stock},
                                                         {"buy_price", 60.0},
                                                         {"random", 1},
                                                         {"kreiraoId", inst.adminId()}});
        stockledger::recordStockSet(inst.db(), id, stock, {});
        return id;
    }
    int sellThreeWithSerials() {
        SaleDocument sale;
        sale.saleDate = today;
        sale.paid = true;
        sale.customer.name = "Marko Marković";
        sale.invoiceNumber = "2026/41";
        // One line of three disks at 100 each, with its serial numbers separated by commas.
        sale.lines = {{disk, 3, 100, 0, "SN-A1, SN-A2, SN-A3", 60}};
        // The amounts are set by hand to match the line: 3 x 100 = 300, and the margin of 120 is
        // 300 less 3 x 60.
        sale.amounts.rowsSum = 300;
        sale.amounts.total = 300;
        sale.amounts.margin = 120;
        return SaleService(inst.db(), inst.adminId())
            .saveSale(sale, CustomerAnswer::LeaveCustomers)
            .saleId;
    }
    double turnoverOfThisMonth() {
        MonthlyFilter filter;
        filter.year = today.year();
        filter.firstMonth = filter.lastMonth = today.month();
        const QList<MonthlyRow> months = OverviewService(inst.db()).monthly(filter);
        // A month with no sales gives no row, which is read as a turnover of 0.
        return months.isEmpty() ? 0 : months.first().turnover;
    }
};

// The clerk finds the invoice in the sales overview, presses Ctrl+R, scans the serial number
// of the piece brought back, types the reason and saves with Ctrl+S: the credit note prints,
// the piece is back in stock and the month's turnover is lower by its price.
TEST_F(CreditNoteDialogTest, ReturnOnePieceByItsSerialNumberFromTheOverview) {
    const int sale = sellThreeWithSerials();
    // 10 in stock less the 3 sold leaves 7.
    ASSERT_EQ(storedStock(inst.db(), disk), 7);
    ASSERT_DOUBLE_EQ(turnoverOfThisMonth(), 300);

    SalesOverviewArea area;
    area.show();
    area.activateWindow();
    // The overview must be the active window before its keyboard shortcuts reach the grid.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    area.openArea();
    auto *grid = childNamed<QTableView>(&area, "gridPregledOut");
    ASSERT_EQ(grid->model()->rowCount(), 1);
    grid->setFocus();
    grid->selectRow(0);

    QString refundShown;
    // Queued before Ctrl+R, so it runs when the credit note dialog opens and fills it in before
    // the modal call returns.
    dialogs.dialogAnswers.enqueue([&](QDialog &shown) {
        shown.show();
        QApplication::setActiveWindow(&shown); // as the modal run makes it
        EXPECT_TRUE(QTest::qWaitForWindowActive(&shown));
        auto *serial = childNamed<QLineEdit>(&shown, "edReturnSerial");
        serial->setFocus();
        QTest::keyClicks(serial, "SN-X9");
        // A serial number not sold on this invoice is refused with an error, which is checked once
        // the dialog has closed.
        QTest::keyClick(serial, Qt::Key_Return); // not sold on this invoice
        // Typed in lower case, it still matches the sold "SN-A2"; the line then shows a quantity
        // of 1 and the serial as typed.
        QTest::keyClicks(serial, "sn-a2");
        QTest::keyClick(serial, Qt::Key_Return);
        auto *lines = childNamed<QTableWidget>(&shown, "gridReturnLines");
        EXPECT_EQ(lines->item(0, 5)->text(), "1");
        EXPECT_EQ(lines->item(0, 7)->text(), "sn-a2");
        auto *reason = childNamed<QLineEdit>(&shown, "edReturnReason");
        reason->setFocus();
        QTest::keyClicks(reason, "Faulty sector");
        // Read before saving: one piece at 100 is the refund.
        refundShown = childNamed<QLabel>(&shown, "labRefundAmount")->text();
        QTest::keyClick(reason, Qt::Key_S, Qt::ControlModifier);
    });
    QTest::keyClick(grid, Qt::Key_R, Qt::ControlModifier);
    ASSERT_EQ(dialogs.openedDialogs, QStringList{"fCreditNote"});
    EXPECT_EQ(dialogs.errors, QStringList{lang(LanguageLine::SerialNotOnInvoice).arg("SN-X9")});
    EXPECT_EQ(refundShown, kovrel::formatAmount(100));

    // One piece comes back (7 + 1 = 8), and the month's turnover drops by its 100, from 300 to
    // 200.
    EXPECT_EQ(storedStock(inst.db(), disk), 8);
    EXPECT_DOUBLE_EQ(turnoverOfThisMonth(), 200);
    ASSERT_EQ(dialogs.reports.size(), 1);
    const QStringList printed = dialogs.lastReportTexts();
    const QString title =
        lang(LanguageLine::CreditNoteTitle).arg("1", "2026/41", printedDate(today));
    EXPECT_TRUE(printed.contains(title)) << printed.join('|').toStdString();
    EXPECT_TRUE(printed.join('|').contains("Marko Marković")) << printed.join('|').toStdString();
    EXPECT_TRUE(printed.join('|').contains("Faulty sector"));
    EXPECT_TRUE(printed.join('|').contains("sn-a2"));
    // Read back from the PDF as a reader's program sees it.
    const QString path = inst.home() + "/credit-note.pdf";
    writeReportPdf(dialogs.reports.last().definition, dialogs.reports.last().pages, path);
    // simplified() collapses whitespace in the text extracted from the PDF, so phrases split by
    // the layout can still be found.
    const QString text = pdfText(path).simplified();
    for (const QString &expected :
         {title, QString("Marko Marković"), QString("Faulty sector"), QString("sn-a2"),
          kovrel::formatAmount(100), lang(LanguageLine::AmountInWordsPrefix).trimmed()})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();

    // The credit note is listed beside the invoices, and prints again from there.
    auto *notes = childNamed<QTableView>(&area, "gridCreditNotes");
    // The list may fill after the save returns, so the test waits for the row instead of checking
    // at once.
    ASSERT_TRUE(QTest::qWaitFor([notes] { return notes->model()->rowCount() == 1; }));
    EXPECT_EQ(notes->model()->index(0, 2).data().toString(), "2026/41");
    EXPECT_EQ(notes->model()->index(0, 4).data().toString(), kovrel::formatAmount(100));
    notes->setFocus();
    notes->selectRow(0);
    // Return on a listed credit note prints it again, giving a second report.
    QTest::keyClick(notes, Qt::Key_Return);
    EXPECT_EQ(dialogs.reports.size(), 2);

    // The list exports like every list: a CSV a reader takes back with the same rows.
    const QString csv = inst.home() + "/credit-notes.csv";
    // The scripted answers choose the CSV export and its file name before the button opens the
    // prompts.
    dialogs.menuAnswers << "ExportasCSV";
    dialogs.fileAnswers << csv;
    childNamed<QPushButton>(&area, "btnExportCreditNotes")->click();
    const importfile::TableFile exported = importfile::readTableFile(csv);
    ASSERT_EQ(exported.rows.size(), 2);
    EXPECT_EQ(exported.rows.at(0).first(), lang(LanguageLine::CreditNote));
    // The exported rows are the header row, whose first cell is the credit note label, and the one
    // credit note, numbered 1, with its invoice number and reason.
    EXPECT_EQ(exported.rows.at(1).mid(0, 1), QStringList{"1"});
    EXPECT_EQ(exported.rows.at(1).at(2), "2026/41");
    EXPECT_EQ(exported.rows.at(1).at(6), "Faulty sector");
    EXPECT_EQ(CreditNoteService(inst.db(), inst.adminId(), {}).creditNotesOf(sale).size(), 1);
}

} // namespace
