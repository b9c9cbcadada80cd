/*
 * Drives the sales overview screen through its named child widgets against a test installation.
 * ScriptedDialogs supplies the answers to questions and modal dialogs, which are queued before the
 * click that triggers them. Before the area is built, the fixture saves one regular sale dated
 * today and one pro-forma dated three days earlier, so each test starts with both documents
 * stored. Tests call openArea first, then change filters, click controls or switch users, and read
 * back the listed sale ids, the totals label and the grid's model.
 */
#include "sales/SalesOverviewArea.h"

#include "catalogue/CustomerService.h"
#include "core/AmountFormat.h"
#include "export/ListExport.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "sales/SaleService.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

using kovrel::lang;

namespace {

class SalesOverviewAreaTest : public ::testing::Test {
protected:
    TestInstallation inst;
    ScriptedDialogs dialogs;
    // Declared before sale and proForma because members initialize in declaration order, and
    // addSale puts this component on each document's only line.
    int disk = inst.db().insertRow(
        "component", {{"comp_name", "Disk"}, {"random", 1}, {"kreiraoId", inst.adminId()}});
    int sale = addSale("Marko", false, QDate::currentDate());
    int proForma = addSale("Jovan", true, QDate::currentDate().addDays(-3));
    // Built last, once both documents are saved; tests still call openArea before reading its
    // list.
    SalesOverviewArea area;

    // Saves a one-line document (one unit of disk at 10, total 10) through SaleService as the
    // admin, giving the customer a name but no id, so a filter by customer id later misses these
    // sales.
    int addSale(const QString &customer, bool isProForma, const QDate &date) {
        SaleDocument document;
        document.saleDate = date;
        document.proForma = isProForma;
        document.customer.name = customer;
        document.lines = {{disk, 1, 10, 0, {}}};
        document.amounts.total = 10;
        return SaleService(inst.db(), inst.adminId())
            .saveSale(document, CustomerAnswer::LeaveCustomers)
            .saleId;
    }
    // Sale ids in the order the area's model holds its rows, so comparisons check ordering as well
    // as membership.
    QList<int> listedIds() {
        QList<int> ids;
        for (const SalesOverviewRow &row : area.model()->rows())
            ids << row.saleId;
        return ids;
    }
    // Finds a widget under the area by its object name.
    template <typename T> T *control(const char *name) { return childNamed<T>(&area, name); }
    int addCustomer(const QString &name) {
        return inst.db().insertRow("customers", {{"naziv", name}, {"aktivan", 1}, {"random", 1}});
    }
    // Chooses the customer by its name in the customer list the "..." button opens.
    void chooseCustomer(const QString &name) {
        // The queued answer runs when the area shows its modal customer list: it selects each grid
        // row whose first column equals name, then presses the select button.
        dialogs.dialogAnswers.enqueue([name](QDialog &shown) {
            shown.show(); // as the modal run shows it
            auto *grid = childNamed<QTableView>(&shown, "grid");
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                if (grid->model()->index(row, 0).data().toString() == name)
                    grid->selectRow(row);
            childNamed<QPushButton>(&shown, "btnSelect")->click();
        });
        control<QPushButton>("btnOutSearchCustomer")->click();
        // An emptied queue proves the button did open a dialog and used the queued answer.
        EXPECT_TRUE(dialogs.dialogAnswers.isEmpty());
    }
};

// Only the regular sale is listed at first, so pro-formas are off by default; the totals label
// fills in later, hence the wait, and the end-date field opens at the last millisecond of its day.
TEST_F(SalesOverviewAreaTest, OpensOnTheSalesWithTheirTotals) {
    area.openArea();
    EXPECT_EQ(listedIds(), QList<int>{sale});
    // The totals follow the list.
    EXPECT_TRUE(QTest::qWaitFor([this] {
        return control<QLabel>("labPregledOutTotals")
            ->text()
            .contains(lang(LanguageLine::TotalPrefix) + kovrel::formatAmount(10));
    }));
    EXPECT_EQ(control<QDateTimeEdit>("dtPregledOutTo")->time(), QTime(23, 59, 59, 999));
    // For the admin, column 8 is the profit column, and column 3 shows this sale's paid state as
    // the No text rather than a flag.
    EXPECT_EQ(pagedModelOf(control<QTableView>("gridPregledOut"))
                  ->headerData(8, Qt::Horizontal, Qt::DisplayRole),
              lang(LanguageLine::ProfitColumn));
    EXPECT_EQ(pagedModelOf(control<QTableView>("gridPregledOut"))->index(0, 3).data(),
              lang(LanguageLine::No))
        << "paid or not in words";
}

// A clerk's overview has no profit: not in the grid, its totals or what it exports.
TEST_F(SalesOverviewAreaTest, AClerksOverviewHasNoProfit) {
    // Logs in as a newly added employee, for whom the grid, the totals label and the export all
    // lack profit.
    inst.logInAs(inst.addEmployee("clerk", "pw", false, true), false);
    area.openArea();
    // This pointer is kept across the re-login below, so the same model instance is checked to
    // grow to nine columns once openArea runs as the admin.
    const QAbstractItemModel *model = pagedModelOf(control<QTableView>("gridPregledOut"));
    ASSERT_EQ(model->columnCount(), 8);
    for (int column = 0; column < model->columnCount(); ++column)
        EXPECT_NE(model->headerData(column, Qt::Horizontal, Qt::DisplayRole),
                  lang(LanguageLine::ProfitColumn));
    // Waits until the totals arrive, so the check for missing profit text cannot pass on an empty
    // label.
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return !control<QLabel>("labPregledOutTotals")->text().isEmpty(); }));
    EXPECT_FALSE(
        control<QLabel>("labPregledOutTotals")->text().contains(lang(LanguageLine::ProfitColumn)));
    EXPECT_EQ(exportTableOf(*control<QTableView>("gridPregledOut")).columns.size(), 8);

    inst.logInAs(inst.adminId(), true);
    area.openArea();
    EXPECT_EQ(model->columnCount(), 9);
    EXPECT_TRUE(QTest::qWaitFor([this] {
        return control<QLabel>("labPregledOutTotals")
            ->text()
            .contains(lang(LanguageLine::ProfitColumn));
    }));
}

// Turning the pro-forma switch on empties the city filter, unchecks unpaid-only, reveals the bulk
// delete button and lists only the pro-forma; turning it off hides the button and lists the sale
// again.
TEST_F(SalesOverviewAreaTest, ProFormaSwitchClearsTheTextFiltersAndOffersTheBulkDelete) {
    area.openArea();
    control<QLineEdit>("edOutSearchCustomerCity")->setText("Niš");
    control<QCheckBox>("checkPregledOutNotPayed")->setChecked(true);
    auto *deleteButton = control<QPushButton>("btnPregledOutPredracunDelete");
    control<QCheckBox>("checkPregledOutPredracuni")->click();
    EXPECT_FALSE(deleteButton->isHidden());
    EXPECT_TRUE(control<QLineEdit>("edOutSearchCustomerCity")->text().isEmpty());
    EXPECT_FALSE(control<QCheckBox>("checkPregledOutNotPayed")->isChecked());
    EXPECT_EQ(listedIds(), QList<int>{proForma});

    // A No answer leaves the list untouched while the question has been asked exactly once; the
    // Yes that follows removes every listed pro-forma.
    dialogs.yesNoAnswers.enqueue(false);
    deleteButton->click();
    EXPECT_EQ(dialogs.questions, QStringList{lang(LanguageLine::QuestionDeleteRow)});
    EXPECT_EQ(listedIds(), QList<int>{proForma});
    dialogs.yesNoAnswers.enqueue(true);
    deleteButton->click();
    EXPECT_TRUE(listedIds().isEmpty());

    control<QCheckBox>("checkPregledOutPredracuni")->click();
    EXPECT_TRUE(deleteButton->isHidden());
    EXPECT_EQ(listedIds(), QList<int>{sale});
}

// Pro-formas are listed by date alone: a customer chosen before the switch no longer filters,
// since its name was cleared, and the bulk delete takes exactly the documents listed.
TEST_F(SalesOverviewAreaTest, TheBulkDeleteTakesExactlyTheListedProFormas) {
    // A second pro-forma, two days old, names Buyer by id, unlike the fixture's pro-forma, which
    // carries a name only.
    CustomerRecord buyer;
    buyer.id = addCustomer("Buyer");
    SaleDocument offer;
    offer.saleDate = QDate::currentDate().addDays(-2);
    offer.proForma = true;
    offer.customer.id = buyer.id;
    offer.lines = {{disk, 1, 10, 0, {}}};
    const int buyersOffer = SaleService(inst.db(), inst.adminId())
                                .saveSale(offer, CustomerAnswer::LeaveCustomers)
                                .saleId;
    area.openArea();
    chooseCustomer("Buyer");
    EXPECT_EQ(control<QLineEdit>("edOutSearchCustomerName")->text(), "Buyer");
    control<QCheckBox>("checkPregledOutPredracuni")->click();
    // Both pro-formas are listed, oldest first, even though Buyer was chosen.
    EXPECT_EQ(listedIds(), (QList<int>{proForma, buyersOffer}));
    dialogs.yesNoAnswers.enqueue(true);
    control<QPushButton>("btnPregledOutPredracunDelete")->click();
    EXPECT_TRUE(listedIds().isEmpty());
    // Of the three saved documents, only the regular sale remains in comp_out.
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM comp_out").toInt(), 1);
}

// With both bounds enabled and the end date moved to yesterday, the search reports the error and
// keeps the earlier list instead of clearing it.
TEST_F(SalesOverviewAreaTest, AReversedRangeIsRefusedAndTheListStays) {
    area.openArea();
    control<QCheckBox>("checkPregledOutFrom")->setChecked(true);
    control<QCheckBox>("checkPregledOutTo")->setChecked(true);
    control<QDateTimeEdit>("dtPregledOutTo")->setDate(QDate::currentDate().addDays(-1));
    control<QPushButton>("btnPregledOutSearch")->click();
    EXPECT_EQ(dialogs.lastError(), lang(LanguageLine::EndDateBeforeStartDate));
    EXPECT_EQ(listedIds(), QList<int>{sale});
}

// Choosing Marko filters by the new customer's id, which the fixture sale lacks, so nothing is
// listed; clearing the name field and searching drops that filter.
TEST_F(SalesOverviewAreaTest, ACustomerChosenAndThenClearedNoLongerFilters) {
    area.openArea();
    addCustomer("Marko");
    chooseCustomer("Marko");
    EXPECT_TRUE(listedIds().isEmpty()); // the sale names no customer id
    control<QLineEdit>("edOutSearchCustomerName")->clear();
    area.runSearch();
    EXPECT_EQ(listedIds(), QList<int>{sale});
}

// A click on column 1 of the first row emits saleOpenRequested carrying that row's sale id.
TEST_F(SalesOverviewAreaTest, ClickingADocumentAsksToOpenIt) {
    area.openArea();
    QSignalSpy opened(&area, &SalesOverviewArea::saleOpenRequested);
    auto *grid = control<QTableView>("gridPregledOut");
    emit grid->clicked(grid->model()->index(0, 1));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.first().first().toInt(), sale);
}

} // namespace
