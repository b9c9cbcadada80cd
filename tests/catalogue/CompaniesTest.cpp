/*
 * Checks company rules through CompanyService and the CompanyArea screen, on every database engine
 * the suite is instantiated for. The Companies cases call the service directly to cover required
 * names, case-insensitive name uniqueness, field round-trips, stale or deleted rows, delete
 * refusal while receipts exist, and column search and sort. The CompanyScreen cases drive the
 * screen only through its named child widgets and mouse and key events. ScriptedDialogs records
 * questions and errors and supplies queued yes/no answers, and the status sink collects each
 * status line so the last message after an action can be checked.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "catalogue/CompanyArea.h"
#include "catalogue/CompanyService.h"
#include "core/Errors.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Messages.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using kovrel::lang;

namespace {

// Builds an unsaved Company with a name and, optionally, city, contact person and note; every
// other field stays at its default, so each search case differs only in what it passes here.
Company company(const QString &name, const QString &city = {}, const QString &contact = {},
                const QString &note = {}) {
    Company c;
    c.setName(name);
    c.setCity(city);
    c.setContactPerson(contact);
    c.setNote(note);
    return c;
}

// Keeps the service's order, so comparing to a list checks both which companies came back and
// their sort.
QStringList namesOf(const QList<Company> &companies) {
    QStringList names;
    for (const Company &c : companies)
        names << c.name();
    return names;
}

// `inst` is declared before `service`, so the installation and its database exist before the
// service is built on `inst.db()`; swapping the two members would hand the service an unbuilt
// database.
class Companies : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    CompanyService service{inst.db()};

    // Adds a goods receipt (a comp_in row) from the given company, which is what makes
    // deleteCompany refuse that company.
    int addReceiptFrom(int companyId) {
        return inst.db().insertRow("comp_in", {{"f_company_id", companyId},
                                               {"suma", 10.0},
                                               {"random", 400},
                                               {"kreiraoId", inst.adminId()}});
    }
};

// Whichever screen saves, a company needs a name; nothing is written without.
TEST_P(Companies, ABlankNameIsRefusedOnInsertAndUpdate) {
    // The stored stamp is copied into `company` so the updates below fail on the blank name and
    // not on a stale stamp.
    Company company;
    company.setName("Sigma");
    company.setId(service.insertCompany(company));
    company.setStamp(service.readCompany(company.id())->stamp());
    // Covers both a null name and one made only of whitespace, so the check must trim before it
    // tests for emptiness.
    for (const QString &blank : {QString(), QString(" \t ")}) {
        company.setName(blank);
        EXPECT_EQ(failureOf([&] { service.insertCompany(company); }),
                  lang(LanguageLine::Company) + " " + lang(LanguageLine::MustNotBeEmpty));
        EXPECT_EQ(failureOf([&] { service.updateCompany(company); }),
                  lang(LanguageLine::Company) + " " + lang(LanguageLine::MustNotBeEmpty));
    }
    // The first name and a single row show that the refused inserts and updates wrote nothing.
    EXPECT_EQ(service.readCompany(company.id())->name(), "Sigma");
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM company").toInt(), 1);
}

TEST_P(Companies, StoresAllElevenFieldsAsTypedAndReadsThemBack) {
    // The name mixes a quote, percent, underscore, backslash, non-Latin letters and a character
    // outside the basic plane, so it must survive quoting and storage unchanged.
    const QString odd = QString::fromUtf8("Čačak \"d.o.o.\" 50% a_b \\ 🚚");
    Company c;
    c.setName(odd);
    c.setAddress("Main street 1");
    c.setCity(QString::fromUtf8("Niš"));
    c.setEmail("office@example.com");
    c.setPhone("011/123");
    c.setFax("011/124");
    c.setMobile("064/1");
    c.setBankAccount("160-1-23");
    c.setContactPerson("O'Neil");
    c.setNote("pays late");
    c.setWebAddress("example.com");
    const int id = service.insertCompany(c);
    const Company read = *service.readCompany(id);
    const QStringList expected = {odd,
                                  "Main street 1",
                                  QString::fromUtf8("Niš"),
                                  "office@example.com",
                                  "011/123",
                                  "011/124",
                                  "064/1",
                                  "160-1-23",
                                  "O'Neil",
                                  "pays late",
                                  "example.com"};
    const QStringList actual = {read.name(),   read.address(),     read.city(),
                                read.email(),  read.phone(),       read.fax(),
                                read.mobile(), read.bankAccount(), read.contactPerson(),
                                read.note(),   read.webAddress()};
    EXPECT_EQ(actual, expected);
    EXPECT_GE(read.stamp(), 100);
    // The insert records the installation's admin as the creating user.
    EXPECT_EQ(inst.db().scalar("SELECT kreiraoId FROM company").toInt(), inst.adminId());
}

TEST_P(Companies, NameTakenInAnyLetterCaseIsRefused) {
    service.insertCompany(company(QString::fromUtf8("Čelik")));
    Company other = *service.readCompany(service.insertCompany(company("Drvo")));
    // Only the case differs from the stored "Čelik", including the Č/č pair, so case folding must
    // cover more than ASCII letters.
    const QString probe = QString::fromUtf8("čELIK");
    EXPECT_EQ(failureOf([&] { service.insertCompany(company(probe)); }),
              lang(LanguageLine::CompanyNameTaken) + probe);
    // Renaming another company to the taken name is refused as well, and the message carries the
    // name as typed.
    other.setName(probe);
    EXPECT_EQ(failureOf([&] { service.updateCompany(other); }),
              lang(LanguageLine::CompanyNameTaken) + probe);
    // "DRVO" is the company's own name in other case, so it does not count as taken and failureOf
    // reports nothing.
    other.setName("DRVO");
    EXPECT_EQ(failureOf([&] { service.updateCompany(other); }), QString());
}

TEST_P(Companies, UpdateOfACompanyChangedOrDeletedElsewhereIsRefused) {
    // The second connection acts as another workstation with its own CompanyService.
    auto second = inst.openSecondConnection();
    CompanyService elsewhere(*second);
    Company mine = *service.readCompany(service.insertCompany(company("Alfa", "Bor")));
    Company gone = *service.readCompany(service.insertCompany(company("Beta")));
    // `theirs` still carries the stamp `mine` was read with, so the other workstation's save goes
    // through and renews the stored stamp, leaving `mine` stale.
    Company theirs = mine;
    theirs.setCity("Zrenjanin");
    elsewhere.updateCompany(theirs);
    elsewhere.deleteCompany(gone.id(), storedStamp(inst.db(), "company", "company_id", gone.id()));

    // The "changed: " prefix sets both stale-row refusals apart from the plain rule refusals
    // tested above.
    EXPECT_EQ(failureOf([&] { service.updateCompany(mine); }),
              "changed: " + lang(LanguageLine::RecordChangedByAnotherUser));
    EXPECT_EQ(failureOf([&] { service.updateCompany(gone); }),
              "changed: " + lang(LanguageLine::RecordDeletedByAnotherUser));
    // The other workstation's city is still stored, so the refused update wrote nothing.
    EXPECT_EQ(service.readCompany(mine.id())->city(), "Zrenjanin");
}

TEST_P(Companies, CompanyWithAGoodsReceiptCannotBeDeleted) {
    const int used = service.insertCompany(company("Used"));
    const int unused = service.insertCompany(company("Unused"));
    addReceiptFrom(used);
    EXPECT_EQ(failureOf([&] {
                  // The stamp is read fresh from the table, so the only reason left for the
                  // refusal is the receipt.
                  service.deleteCompany(used,
                                        storedStamp(inst.db(), "company", "company_id", used));
              }),
              lang(LanguageLine::CompanyHasReceipts));
    EXPECT_TRUE(service.readCompany(used).has_value());
    EXPECT_TRUE(
        service.deleteCompany(unused, storedStamp(inst.db(), "company", "company_id", unused)));
    EXPECT_FALSE(service.readCompany(unused).has_value());
}

// Three companies differ in every searched column, so each case can be decided by exactly one of
// them.
TEST_P(Companies, SearchMatchesInsideTheChosenColumnAndSortsByTheChosenOne) {
    service.insertCompany(company("Gama", "Subotica", "Petar", "50% off"));
    service.insertCompany(company("Alfa", QString::fromUtf8("Čačak"), "Ana", "a_b"));
    service.insertCompany(company("Beta", "Beograd", "Zoran", "axb"));
    // Search-field and sort indexes as the service takes them; index 3 is left out because no case
    // uses it.
    enum { Name = 0, Contact = 1, City = 2, Note = 4 };
    struct Case {
        const char *text;
        int field;
        int sort;
        QStringList expected;
    } cases[] = {
        {"", Name, Name, {"Alfa", "Beta", "Gama"}},
        {"", Name, City, {"Beta", "Alfa", "Gama"}}, // Čačak between C and D
        {"", Name, Contact, {"Alfa", "Gama", "Beta"}},
        {"ET", Name, Name, {"Beta"}},
        {"ČAČ", City, Name, {"Alfa"}},
        {"pet", Contact, Name, {"Gama"}},
        {"0%", Note, Name, {"Gama"}},
        {"a_", Note, Name, {"Alfa"}},
        {"ALF", City, Name, {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(namesOf(service.searchCompanies(QString::fromUtf8(c.text), c.field, c.sort)),
                  c.expected)
            << c.text << " field " << c.field << " sort " << c.sort;
}

// --- the work area, driven by its controls ---

class CompanyScreen : public ::testing::TestWithParam<TestEngine> {
protected:
    // The sink is installed before the area is built, so the status line that openArea sets is
    // already collected.
    void SetUp() override {
        kovrel::setStatusSink([this](const QString &text) { status << text; });
        area = std::make_unique<CompanyArea>();
        area->resize(1000, 700);
        area->show();
        area->openArea();
    }
    // Clearing the sink stops it from calling into a fixture that no longer exists.
    void TearDown() override { kovrel::setStatusSink({}); }

    // Finds a child of the area by object name, so the tests reach the same widgets a user would.
    template <typename T> T *control(const char *name) { return childNamed<T>(area.get(), name); }
    QLineEdit *edit(const char *name) { return control<QLineEdit>(name); }
    void click(const char *name) { control<QPushButton>(name)->click(); }
    QTableView *grid() { return control<QTableView>("gridCompanyList"); }
    // Reads the display text of one column over every row the grid's model currently holds.
    QStringList gridColumn(int column) {
        QStringList texts;
        for (int r = 0; r < grid()->model()->rowCount(); ++r)
            texts << grid()->model()->index(r, column).data().toString();
        return texts;
    }
    // Clicks the centre of the row's first cell in the viewport, so selection runs through the
    // same event path as a user's click.
    void clickRow(int row) {
        const QRect cell = grid()->visualRect(grid()->model()->index(row, 0));
        QTest::mouseClick(grid()->viewport(), Qt::LeftButton, {}, cell.center());
    }
    // Fills only name, city and phone and then saves; the other fields keep whatever the form
    // holds.
    void enterCompany(const QString &name, const QString &city, const QString &phone) {
        edit("edCompanyName")->setText(name);
        edit("edCompanyCity")->setText(city);
        edit("edCompanyPhone")->setText(phone);
        click("btnSaveCompany");
    }

    // Members are destroyed in reverse order, so `area` goes before `inst` and the screen never
    // outlives its database.
    TestInstallation inst{GetParam()};
    ScriptedDialogs dialogs;
    QStringList status;
    std::unique_ptr<CompanyArea> area;
};

// Enter in the search field searches at once and takes the first company found into the form.
TEST_P(CompanyScreen, EnterInTheSearchFieldChoosesTheFoundCompany) {
    enterCompany("Omega", "Novi Sad", "021/1");
    enterCompany("Delta", "Kragujevac", "034/2");
    auto *search = edit("edCompSearchString");
    // "ome" is typed key by key, so the search field gets real key events before Return.
    QTest::keyClicks(search, "ome");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(gridColumn(0), QStringList{"Omega"});
    EXPECT_EQ(edit("edCompanyName")->text(), "Omega");
    // A search that finds nothing leaves the typed text and the previously chosen company in the
    // form.
    search->setText("nobody");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_EQ(search->text(), "nobody");
    EXPECT_EQ(edit("edCompanyName")->text(), "Omega");
}

TEST_P(CompanyScreen, CreateSearchSelectChangeDeleteRound) {
    EXPECT_EQ(area->objectName(), "panelCompany");
    EXPECT_EQ(area->screen(), Screen::Companies);
    EXPECT_EQ(status.last(), lang(LanguageLine::SupplierCompaniesTitle));
    EXPECT_TRUE(control<QPushButton>("btnPrintCompanyList")->isVisible());
    EXPECT_TRUE(control<QPushButton>("FlatButton3")->isVisible());
    // One entry for each searchable column of the company list.
    EXPECT_EQ(control<QComboBox>("cbCompSearchFieldName")->count(), 5);

    enterCompany("Omega", "Novi Sad", "021/1");
    enterCompany("Delta", "Kragujevac", "034/2");
    EXPECT_EQ(status.last(), lang(LanguageLine::NewCompanySaved));
    // The grid is sorted by name, and column 3 shows the phone.
    EXPECT_EQ(gridColumn(0), (QStringList{"Delta", "Omega"}));
    EXPECT_EQ(gridColumn(3), (QStringList{"034/2", "021/1"}));
    EXPECT_TRUE(edit("edCompanyName")->text().isEmpty());

    control<QComboBox>("cbCompSearchFieldName")->setCurrentIndex(2); // city
    QSignalSpy restarts(area.get(), &WorkArea::searchChanged);
    edit("edCompSearchString")->setText("  sad ");
    // Typing only emits searchChanged once; the grid changes when runSearch is called, which the
    // test does by hand.
    EXPECT_EQ(restarts.count(), 1);
    area->runSearch();
    // The search text is trimmed before use: "  sad " becomes "sad", which matches "Novi Sad" in
    // any letter case.
    EXPECT_EQ(edit("edCompSearchString")->text(), "sad");
    EXPECT_EQ(gridColumn(0), QStringList{"Omega"});

    clickRow(0);
    EXPECT_EQ(status.last(), lang(LanguageLine::EditCompany));
    EXPECT_EQ(edit("edCompanyCity")->text(), "Novi Sad");
    edit("edCompanyCity")->setText("Sombor");
    click("btnSaveCompany");
    EXPECT_EQ(status.last(), lang(LanguageLine::DataSaved));
    // After a successful update the area is opened again, so the search is cleared and both
    // companies are listed.
    EXPECT_TRUE(edit("edCompSearchString")->text().isEmpty()) << "the area opened afresh";
    EXPECT_EQ(gridColumn(0), (QStringList{"Delta", "Omega"}));

    // Row 1 is Omega, because Delta sorts first.
    clickRow(1);
    EXPECT_EQ(edit("edCompanyCity")->text(), "Sombor");
    // The queued true answers the delete question with yes.
    dialogs.yesNoAnswers << true;
    click("btnDeleteCompany");
    EXPECT_EQ(dialogs.questions, QStringList{lang(LanguageLine::QuestionDeleteRow)});
    EXPECT_EQ(status.last(), lang(LanguageLine::CompanyDeleted));
    EXPECT_EQ(gridColumn(0), QStringList{"Delta"});
    EXPECT_EQ(area->selectedId(), -1);

    click("btnDeleteCompany"); // nothing selected: no question
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.errors.join('\n').toStdString();
}

TEST_P(CompanyScreen, RefusalsShowTheirLine) {
    // The three saves fail on an empty name, succeed, then fail on a name taken in other case,
    // adding two errors in that order.
    enterCompany("", "Bor", "");
    enterCompany("Sigma", "Bor", "");
    enterCompany("SIGMA", "Bor", "");
    // Row 0 is Sigma, the only stored company; the receipt is inserted for whichever id the click
    // selected.
    clickRow(0);
    inst.db().insertRow(
        "comp_in",
        {{"f_company_id", area->selectedId()}, {"random", 400}, {"kreiraoId", inst.adminId()}});
    dialogs.yesNoAnswers << true;
    click("btnDeleteCompany");
    EXPECT_EQ(dialogs.errors,
              (QStringList{lang(LanguageLine::Company) + " " + lang(LanguageLine::MustNotBeEmpty),
                           lang(LanguageLine::CompanyNameTaken) + "SIGMA",
                           lang(LanguageLine::CompanyHasReceipts)}));
    EXPECT_EQ(gridColumn(0), QStringList{"Sigma"});
}

TEST_P(CompanyScreen, ChangedElsewhereShowsTheOtherWorkstationsDataAndSavesAfterwards) {
    enterCompany("Kappa", "Pirot", "1");
    enterCompany("Lambda", "Vranje", "2");
    // Row 0 is Kappa, by name order.
    clickRow(0);
    auto second = inst.openSecondConnection();
    CompanyService elsewhere(*second);
    Company theirs = *elsewhere.readCompany(area->selectedId());
    theirs.setCity("Leskovac");
    elsewhere.updateCompany(theirs);

    // This save is refused because the other workstation renewed the stamp; the form is then
    // reloaded with the stored data, which discards the typed "99" and shows phone "1" and city
    // "Leskovac" while keeping the selection.
    edit("edCompanyPhone")->setText("99");
    click("btnSaveCompany");
    EXPECT_EQ(dialogs.errors, QStringList{lang(LanguageLine::RecordChangedByAnotherUser)});
    EXPECT_EQ(edit("edCompanyCity")->text(), "Leskovac");
    EXPECT_EQ(edit("edCompanyPhone")->text(), "1");
    EXPECT_EQ(area->selectedId(), theirs.id());

    // The reload gave the form the fresh stamp, so this save goes through and keeps the other
    // workstation's city: Leskovac/99.
    edit("edCompanyPhone")->setText("99");
    click("btnSaveCompany");
    EXPECT_EQ(dialogs.errors.size(), 1);
    const Company stored = *elsewhere.readCompany(theirs.id());
    EXPECT_EQ(stored.city() + "/" + stored.phone(), "Leskovac/99");
}

// Companies alike in city and in the name's sort key: the next page starts after every part
// of the order.
TEST_P(CompanyScreen, ListIsReadAPageAtATimeEveryRowOnceInOrder) {
    // Sorted by city, then name, the expected order is Omega (Apatin), Café, Cafe, Delta (all
    // Bor), Beta (Niš). With two rows per page the first page ends on Café, so the next page must
    // start at Cafe, which ties with Café on city and name sort key, without repeating or skipping
    // a row.
    CompanyService companies(inst.db());
    const std::pair<const char *, const char *> stored[] = {
        {"Delta", "Bor"}, {"Café", "Bor"}, {"Omega", "Apatin"}, {"Cafe", "Bor"}, {"Beta", "Niš"}};
    for (const auto &[name, city] : stored)
        companies.insertCompany(company(QString::fromUtf8(name), QString::fromUtf8(city)));
    PagedListModel *model = pagedModelOf(grid());
    ASSERT_NE(model, nullptr);
    model->setPageSize(2);
    control<QComboBox>("cbCompSearchSort")->setCurrentIndex(2); // city
    EXPECT_EQ(model->rowCount(), 2) << "only the first page is read";
    // The row count after each further page is read: 2, then 4, then 5.
    EXPECT_EQ(rowCountsPageByPage(*model), (QList<int>{4, 5}));
    EXPECT_EQ(gridColumn(0), QString::fromUtf8("Omega Café Cafe Delta Beta").split(' '));
}

// GoogleTest runs TEST_P cases only through an instantiation, so these lines are what make both
// suites run.
KOVREL_ON_EVERY_ENGINE(Companies);
KOVREL_ON_EVERY_ENGINE(CompanyScreen);

} // namespace
