/*
 * Tests the customer catalogue against a test installation for each database engine:
 * CustomerService is called directly, and CustomerDialog is driven through its named child
 * widgets. CustomerDialogTest derives from the service fixture, so customers seeded through the
 * service are what the dialog lists after prepareForOpening or runSearch. Documents are written
 * straight into comp_out, either to give a customer turnover or to block its deletion. Conflicts
 * are produced by updating through a second connection's service, which leaves the stamp held by
 * the first one out of date. ScriptedDialogs collects the error texts shown and supplies queued
 * answers to dialogs.
 */
#include "catalogue/CustomerDialog.h"
#include "catalogue/CustomerService.h"
#include "core/Errors.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using kovrel::lang;

namespace {

// Only the name and the active flag are set; every other field keeps its CustomerRecord default.
CustomerRecord customer(const QString &name, bool active = true) {
    CustomerRecord c;
    c.name = name;
    c.active = active;
    return c;
}

// Members initialise in declaration order, so inst exists before service takes inst.db();
// KOVREL_ON_EVERY_ENGINE at the end runs every test once per engine.
class CustomerServiceTest : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    ScriptedDialogs dialogs;
    CustomerService service{inst.db()};

    // Writes a bare comp_out row with only the customer, total and predracun columns, mapping
    // proForma to 1 or 0.
    void addDocument(int customerId, double total, bool proForma) {
        inst.db().run("INSERT INTO comp_out (customerId, suma, predracun) VALUES (:c, :s, :p)",
                      {{"c", customerId}, {"s", total}, {"p", proForma ? 1 : 0}});
    }
    // Keeps only the names, in the order the service returns them, so a case compares a whole
    // ordered list.
    QStringList names(const QString &text, CustomerSearchField field, bool activeOnly = true) {
        QStringList list;
        for (const CustomerRecord &c : service.searchCustomers(text, field, activeOnly))
            list << c.name;
        return list;
    }
};

// The turnover sums every document, pro forma included: 100 + 250 + 50 = 400. A customer with no
// documents gets an empty optional rather than 0, and "Bez dokumenata" sorts before "Kupac".
TEST_P(CustomerServiceTest, TurnoverCountsEveryDocumentIncludingProForma) {
    const int buyer = service.insertCustomer(customer("Kupac"));
    service.insertCustomer(customer("Bez dokumenata"));
    addDocument(buyer, 100, false);
    addDocument(buyer, 250, false);
    addDocument(buyer, 50, true);
    // Empty text with the None field lists every active customer.
    const auto rows = service.searchCustomers({}, CustomerSearchField::None, true);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].name, "Bez dokumenata");
    EXPECT_FALSE(rows[0].turnover.has_value());
    EXPECT_DOUBLE_EQ(rows[1].turnover.value(), 400.0);
}

TEST_P(CustomerServiceTest, SearchMatchesTheStartOfTheChosenField) {
    CustomerRecord marko = customer("Marko");
    marko.vatNumber = "RS100";
    marko.city = "Čačak";
    marko.contactPerson = "Jovan";
    service.insertCustomer(marko);
    CustomerRecord damar = customer("Damar");
    damar.vatNumber = "DE100";
    damar.city = "Beograd";
    damar.contactPerson = "Marko";
    service.insertCustomer(damar);
    // Inactive, so "marija" appears only in the case that turns activeOnly off.
    service.insertCustomer(customer("marija", false));
    // Both names start with "50", so the "50%" case returns one row only if the typed % is matched
    // literally rather than as a wildcard.
    service.insertCustomer(customer("50% popust"));
    service.insertCustomer(customer("500 kom"));

    // Each case is a search text, field and active filter with the full expected name list.
    // Matching is on the start of the field and ignores letter case, as "mar" finding "Marko" and
    // "rs" finding "RS100" show.
    const struct {
        const char *text;
        CustomerSearchField field;
        bool activeOnly;
        QStringList expected;
    } cases[] = {
        {"mar", CustomerSearchField::Name, true, {"Marko"}},
        {"mar", CustomerSearchField::Name, false, {"marija", "Marko"}},
        // "all": the start of any of the fields (here the name of one, the contact of the other)
        {"mar", CustomerSearchField::None, true, {"Damar", "Marko"}},
        {"", CustomerSearchField::None, true, {"50% popust", "500 kom", "Damar", "Marko"}},
        {"rs", CustomerSearchField::VatNumber, true, {"Marko"}},
        {"čač", CustomerSearchField::City, true, {"Marko"}},
        {"mar", CustomerSearchField::Contact, true, {"Damar"}},
        {"50%", CustomerSearchField::Name, true, {"50% popust"}}, // % typed is literal
    };
    // Streaming c.text names the failing case in the test output.
    for (const auto &c : cases)
        EXPECT_EQ(names(QString::fromUtf8(c.text), c.field, c.activeOnly), c.expected) << c.text;
}

TEST_P(CustomerServiceTest, UpdateIsGuardedByTheStampAndDeleteByDocuments) {
    const int id = service.insertCustomer(customer("Kupac"));
    // onScreen keeps the stamp read now, and the other connection's update at the next steps makes
    // it stale.
    CustomerRecord onScreen = service.readCustomer(id);
    // On insert the creator column is filled with the logged-in administrator.
    EXPECT_EQ(inst.db().scalar("SELECT kreiraoId FROM customers WHERE id=:id", {{"id", id}}),
              inst.adminId());

    auto second = inst.openSecondConnection();
    CustomerService other(*second);
    CustomerRecord theirs = other.readCustomer(id);
    theirs.city = "Novi Sad";
    // Saving with its own fresh stamp succeeds and changes the stored stamp.
    other.updateCustomer(theirs, theirs.stamp);
    onScreen.city = "Niš";
    // failureOf yields the failure text; the "changed: " prefix marks a stamp conflict as opposed
    // to a rule refusal.
    EXPECT_EQ(failureOf([&] { service.updateCustomer(onScreen, onScreen.stamp); }),
              "changed: " + lang(LanguageLine::RecordChangedByAnotherUser));

    // A pro forma document blocks deletion as well.
    addDocument(id, 10, true);
    EXPECT_EQ(failureOf([&] {
                  // The current stamp is passed, so only the documents rule can refuse this
                  // deletion.
                  service.deleteCustomer(id, storedStamp(inst.db(), "customers", "id", id));
              }),
              lang(LanguageLine::CustomerOnStoredDocuments));
    // The refused delete left the row alone, including the other connection's city.
    EXPECT_EQ(service.readCustomer(id).city, "Novi Sad");
    inst.db().run("DELETE FROM comp_out");
    service.deleteCustomer(id, storedStamp(inst.db(), "customers", "id", id));
    // Once the row is gone, the same stale update reports a deletion instead of a change.
    EXPECT_EQ(failureOf([&] { service.updateCustomer(onScreen, onScreen.stamp); }),
              "changed: " + lang(LanguageLine::RecordDeletedByAnotherUser));
}

// --- the dialog, driven by its controls ---

class CustomerDialogTest : public CustomerServiceTest {
protected:
    std::unique_ptr<CustomerDialog> dialog;

    void SetUp() override {
        // The C locale makes numbers show with a dot, as in the "1234.50" the turnover column is
        // checked against.
        QLocale::setDefault(QLocale::c());
        dialog = std::make_unique<CustomerDialog>();
        // Tests that seed customers call this again afterwards so the dialog shows them.
        dialog->prepareForOpening();
    }
    // Widgets are found by object name, so renaming a widget in the form breaks these helpers.
    template <typename T> T *w(const char *name) { return childNamed<T>(dialog.get(), name); }
    QLineEdit *ed(const char *name) { return w<QLineEdit>(name); }
    QTableView *grid() { return w<QTableView>("grid"); }
    void click(const char *name) { w<QPushButton>(name)->click(); }
    QString title() { return w<QLabel>("LabelINFO")->text(); }
    // Compares column 0 exactly and returns -1 when no row has that name.
    int rowOf(const QString &name) {
        auto *model = grid()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString() == name)
                return r;
        return -1;
    }
    void select(const QString &name) { grid()->selectRow(rowOf(name)); }
};

// A new customer typed by keys: Enter in a field saves it and keeps the dialog open, with
// the focus back in the name for the next one.
TEST_P(CustomerDialogTest, EnterInAFieldSavesTheTypedCustomerAndKeepsTheDialog) {
    dialog->show();
    EXPECT_EQ(dialog->focusWidget(), ed("edNaziv"));
    QTest::keyClicks(ed("edNaziv"), "Mila");
    QTest::keyClicks(ed("edGrad"), "Novi Sad");
    // Return in the city field saves the form without closing the dialog.
    QTest::keyClick(ed("edGrad"), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_GE(rowOf("Mila"), 0);
}

TEST_P(CustomerDialogTest, CreateSelectChangeDeleteRound) {
    // A fresh dialog shows the new-customer title with Delete and Export hidden, and the first
    // search field entry is the "all" text.
    EXPECT_EQ(title(), lang(LanguageLine::NewCustomer));
    EXPECT_FALSE(w<QPushButton>("btnDelete")->isVisibleTo(dialog.get()));
    EXPECT_FALSE(w<QPushButton>("btnExport")->isVisibleTo(dialog.get()));
    EXPECT_EQ(w<QComboBox>("cbSearchField")->itemText(0), kovrel::allEntryText());

    // Saving with no name is refused with EnterName and stores nothing.
    click("btnSave");
    EXPECT_EQ(dialogs.errors, QStringList{lang(LanguageLine::EnterName)});
    EXPECT_EQ(grid()->model()->rowCount(), 0);

    // Leading and trailing spaces, quote, ampersand and emoji: the row is then found under the
    // trimmed name, so saving trims it.
    ed("edNaziv")->setText("  O'Brien & Sinovi 😀 ");
    ed("edGrad")->setText("Subotica");
    w<QPlainTextEdit>("memoKomentar")->setPlainText("plaća 50% unapred");
    click("btnSave");
    // Still only the earlier error, so this save raised none.
    EXPECT_EQ(dialogs.errors.size(), 1);
    ASSERT_GE(rowOf("O'Brien & Sinovi 😀"), 0);
    // After a new customer is saved, the form returns to a blank new customer.
    EXPECT_EQ(dialog->selectedCustomerId(), CustomerRecord::newCustomerId);
    EXPECT_TRUE(ed("edNaziv")->text().isEmpty());

    // Selecting a row loads it into the form and switches the title and Delete button to editing.
    select("O'Brien & Sinovi 😀");
    EXPECT_EQ(title(), lang(LanguageLine::EditCustomer));
    EXPECT_EQ(ed("edGrad")->text(), "Subotica");
    EXPECT_EQ(w<QPlainTextEdit>("memoKomentar")->toPlainText(), "plaća 50% unapred");
    EXPECT_TRUE(w<QPushButton>("btnDelete")->isVisibleTo(dialog.get()));
    const int id = dialog->selectedCustomerId();
    addDocument(id, 1234.5, false);

    ed("edGrad")->setText("Sombor");
    click("btnSave");
    EXPECT_EQ(service.readCustomer(id).city, "Sombor");
    const int row = rowOf("O'Brien & Sinovi 😀");
    // Column 3 is the turnover. Under the C locale 1234.5 shows as "1234.50", right aligned.
    const QModelIndex turnover = grid()->model()->index(row, 3);
    EXPECT_EQ(turnover.data().toString(), "1234.50");
    EXPECT_TRUE(turnover.data(Qt::TextAlignmentRole).value<int>() & Qt::AlignRight);

    select("O'Brien & Sinovi 😀");
    // Deletion is refused while the document exists, and the customer stays stored.
    click("btnDelete");
    EXPECT_EQ(dialogs.lastError(), lang(LanguageLine::CustomerOnStoredDocuments));
    EXPECT_EQ(service.readCustomer(id).id, id);
    inst.db().run("DELETE FROM comp_out");
    click("btnDelete");
    // readCustomer of a missing id yields a record whose id is newCustomerId.
    EXPECT_EQ(service.readCustomer(id).id, CustomerRecord::newCustomerId);
    EXPECT_EQ(grid()->model()->rowCount(), 0);
    EXPECT_EQ(dialog->selectedCustomerId(), CustomerRecord::newCustomerId);
}

TEST_P(CustomerDialogTest, ChooseNeedsASelectedCustomerAndEscCancels) {
    CustomerRecord c = customer("Kupac");
    c.address = "Glavna 1";
    c.vatNumber = "RS1";
    const int id = service.insertCustomer(c);
    dialog->prepareForOpening();
    dialog->show();
    // Choosing with nothing selected shows ChooseCustomerFirst and leaves the dialog open.
    click("btnSelect");
    EXPECT_EQ(dialogs.errors, QStringList{lang(LanguageLine::ChooseCustomerFirst)});
    EXPECT_TRUE(dialog->isVisible());

    select("Kupac");
    click("btnSelect");
    // With a row selected, Select accepts the dialog, and chosenCustomer carries the whole stored
    // record.
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->selectedCustomerId(), id);
    EXPECT_EQ(dialog->chosenCustomer().address, "Glavna 1");
    EXPECT_EQ(dialog->chosenCustomer().vatNumber, "RS1");

    // every opening starts on a new customer; Esc closes with cancel
    dialogs.dialogAnswers.enqueue([](QDialog &shown) {
        // Runs when openForChoice shows the dialog; the name field must be empty on every opening.
        EXPECT_EQ(childNamed<QLineEdit>(&shown, "edNaziv")->text(), "");
        QTest::keyClick(&shown, Qt::Key_Escape);
    });
    // Esc ends the modal run with Rejected; the emptied queue proves the dialog was shown exactly
    // once.
    EXPECT_EQ(dialog->openForChoice(), QDialog::Rejected);
    EXPECT_TRUE(dialogs.dialogAnswers.isEmpty());
    EXPECT_EQ(dialog->selectedCustomerId(), CustomerRecord::newCustomerId);
}

// Enter in the search chooses the customer found (the highlighted one when the list has a
// choice); with nothing found the dialog stays open with the text typed.
TEST_P(CustomerDialogTest, EnterInTheSearchChoosesTheCustomerFound) {
    const int marko = service.insertCustomer(customer("Marko"));
    dialog->prepareForOpening();
    dialog->show();
    // Return with no match keeps the dialog open and the typed text unchanged.
    QTest::keyClicks(ed("edSearchString"), "Nobody");
    QTest::keyClick(ed("edSearchString"), Qt::Key_Return);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(ed("edSearchString")->text(), "Nobody");

    ed("edSearchString")->clear();
    QTest::keyClicks(ed("edSearchString"), "Mar");
    // "Mar" finds only Marko, so Return chooses it and accepts.
    QTest::keyClick(ed("edSearchString"), Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->selectedCustomerId(), marko);

    // Opened again, the focus is in the name, not where it was left.
    dialog->prepareForOpening();
    dialog->show();
    // The window is activated first because the application's focus widget is reported only for
    // the active window.
    QApplication::setActiveWindow(dialog.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    EXPECT_EQ(QApplication::focusWidget(), ed("edNaziv"));
}

TEST_P(CustomerDialogTest, SearchRunsOnce600msAfterTheLastChange) {
    service.insertCustomer(customer("Marko"));
    service.insertCustomer(customer("Milan"));
    service.insertCustomer(customer("Neaktivan", false));
    // A direct run fills the grid without the timer: the two active customers.
    dialog->runSearch();
    auto *timer = dialog->findChild<QTimer *>("timSearch");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->interval(), 600);
    EXPECT_FALSE(timer->isActive());

    w<QComboBox>("cbSearchField")->setCurrentIndex(1);
    // The trailing space is trimmed away once the search runs, leaving "mar".
    QTest::keyClicks(ed("edSearchString"), "mar ");
    EXPECT_TRUE(timer->isActive());
    // The grid keeps the earlier result until the timer fires.
    EXPECT_EQ(grid()->model()->rowCount(), 2); // not yet
    // Waits up to 5000 ms for the timer to stop, which is when the search has run.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, 5000));
    EXPECT_EQ(ed("edSearchString")->text(), "mar");
    EXPECT_EQ(grid()->model()->rowCount(), 1);

    ed("edSearchString")->clear();
    // Changing the active-only box also restarts the timer.
    w<QCheckBox>("checkPrikaziAktivne")->setChecked(false);
    EXPECT_TRUE(timer->isActive());
    // Rejecting stops the pending timer, so no search runs after the dialog closes.
    dialog->reject();
    EXPECT_FALSE(timer->isActive()); // closing switches it off
    // The text is empty and the active-only box is off, so all three customers are listed, the
    // inactive one included.
    dialog->runSearch();
    EXPECT_EQ(grid()->model()->rowCount(), 3);
}

TEST_P(CustomerDialogTest, ACustomerChangedElsewhereIsReadAgainAndThenSaves) {
    const int id = service.insertCustomer(customer("Kupac"));
    dialog->runSearch();
    select("Kupac");
    auto second = inst.openSecondConnection();
    CustomerService other(*second);
    CustomerRecord theirs = other.readCustomer(id);
    theirs.phone = "011/222";
    other.updateCustomer(theirs, theirs.stamp);

    ed("edTelefon")->setText("021/333");
    // A stale stamp shows RecordChangedByAnotherUser and reloads the form with the other
    // connection's phone, discarding the typed one.
    click("btnSave");
    EXPECT_EQ(dialogs.errors, QStringList{lang(LanguageLine::RecordChangedByAnotherUser)});
    EXPECT_EQ(ed("edTelefon")->text(), "011/222");
    // The reload took the fresh stamp, so typing again and saving succeeds without a second error.
    ed("edTelefon")->setText("021/333");
    click("btnSave");
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(other.readCustomer(id).phone, "021/333");
}

KOVREL_ON_EVERY_ENGINE(CustomerServiceTest);
KOVREL_ON_EVERY_ENGINE(CustomerDialogTest);

} // namespace
