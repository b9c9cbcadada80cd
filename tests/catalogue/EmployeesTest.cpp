/*
 * Tests the employee catalogue for each database engine: EmployeeService is called directly, and
 * EmployeesArea is driven by its named widgets, its status sink and its signals. The service tests
 * cover password hashing, the EMPLOYEE row in tabele stamped on writes, field rules enforced on
 * both insert and update, user names unique regardless of letter case, stamp conflicts through a
 * second connection, the last active administrator rule, refusal to delete an employee referenced
 * as creator, search and sort. EmployeesAreaTest derives from the service fixture, so employees
 * added through the service show up in the area once it is opened or searched. It also checks
 * validation order, the delete confirmation, the program-end signal and paged reading of the list.
 */
#include "catalogue/EmployeeService.h"
#include "catalogue/EmployeesArea.h"
#include "core/Errors.h"
#include "data/PasswordHash.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"
#include "ui/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using kovrel::lang;

namespace {

// Builds an employee that passes every rule. The password is "pw-" plus the user name, so each
// stored hash can be checked, and the stamp 500 lets the insert test see the stamp pass through
// unchanged.
Employee person(const QString &username, bool admin = false, bool active = true) {
    Employee e;
    e.setUsername(username);
    e.setPassword(QStringLiteral("pw-") + username);
    e.setFirstName(QStringLiteral("First"));
    e.setLastName(QStringLiteral("Last ") + username);
    e.setSalary(1000);
    e.setAdmin(admin);
    e.setActive(active);
    e.setStamp(500);
    return e;
}

// Same layout as the customer fixture: inst is built before service takes its database.
class EmployeeServiceTest : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    ScriptedDialogs dialogs;
    EmployeeService service{inst.db()};

    int add(const Employee &e) { return service.insertEmployee(e); }
    // Reads the password column raw, bypassing readEmployee, which returns no password.
    QString storedPassword(int id) {
        return inst.db()
            .scalar("SELECT password FROM employee WHERE employee_id=:id", {{"id", id}})
            .toString();
    }
    // Setting -1 on the EMPLOYEE row of tabele lets employeeStamped tell whether a later write
    // touched it.
    void clearEmployeeStamp() {
        inst.db().run("UPDATE tabele SET milisecond=-1 WHERE ime='EMPLOYEE'");
    }
    bool employeeStamped() {
        return inst.db().scalar("SELECT milisecond FROM tabele WHERE ime='EMPLOYEE'").toInt() != -1;
    }
};

// Insert stores a hash that verifyPassword accepts, never the plain text. It stamps the table,
// hands back no password on read, keeps the given stamp and records the administrator as creator.
TEST_P(EmployeeServiceTest, InsertKeepsOnlyAHashAndStampsTheTable) {
    clearEmployeeStamp();
    const int id = add(person("marko"));
    const QString stored = storedPassword(id);
    EXPECT_NE(stored, "pw-marko");
    EXPECT_TRUE(kovrel::verifyPassword(stored, "pw-marko"));
    EXPECT_TRUE(employeeStamped());
    const Employee read = service.readEmployee(id);
    EXPECT_EQ(read.username(), "marko");
    EXPECT_TRUE(read.password().isEmpty());
    EXPECT_EQ(read.stamp(), 500);
    EXPECT_EQ(
        inst.db().scalar("SELECT kreiraoId FROM employee WHERE employee_id=:id", {{"id", id}}),
        inst.adminId());
}

// Every save keeps the rules of an employee, whichever screen asks: a blank user name or name,
// a password of spaces only (on update an empty one keeps the stored password), a negative
// salary or a percentage above 100 are refused and nothing is written.
TEST_P(EmployeeServiceTest, EverySaveRefusesEntriesThatBreakTheRules) {
    // Each case breaks one rule of an otherwise valid employee and is tried both as an insert and
    // as an update of a stored row.
    const struct {
        const char *what;
        std::function<void(Employee &)> change;
        QString refusal;
    } cases[] = {
        {"no password", [](Employee &e) { e.setPassword({}); },
         lang(LanguageLine::PasswordMustNotBeBlank)},
        {"spaces as password", [](Employee &e) { e.setPassword("   "); },
         lang(LanguageLine::PasswordMustNotBeBlank)},
        {"tab as password", [](Employee &e) { e.setPassword("\t"); },
         lang(LanguageLine::PasswordMustNotBeBlank)},
        {"blank user name", [](Employee &e) { e.setUsername("  "); },
         lang(LanguageLine::UserName) + " " + lang(LanguageLine::MustNotBeEmpty)},
        {"blank first name", [](Employee &e) { e.setFirstName(" "); },
         lang(LanguageLine::FirstAndLastNameEmpty)},
        {"no last name", [](Employee &e) { e.setLastName({}); },
         lang(LanguageLine::FirstAndLastNameEmpty)},
        {"negative salary", [](Employee &e) { e.setSalary(-0.01); },
         lang(LanguageLine::SalaryMustNotBeNegative)},
        {"percentage over 100",
         [](Employee &e) {
             // With the percentage flag the salary is a percentage, so 100.5 exceeds the 100 cap.
             e.setPercentageFlag(1);
             e.setSalary(100.5);
         },
         lang(LanguageLine::PercentageAbove100)},
    };
    // Target row for the update half of each case.
    const int storedId = add(person("marko"));
    for (const auto &c : cases) {
        Employee fresh = person("nina");
        c.change(fresh);
        EXPECT_EQ(failureOf([&] { add(fresh); }), c.refusal) << c.what;
        Employee stored = service.readEmployee(storedId);
        // A new password is set first, so the change under test is the only rule broken; for "no
        // password" the change clears it again, and an update with no password keeps the stored
        // one.
        stored.setPassword("novo");
        c.change(stored);
        const QString onUpdate = failureOf([&] { service.updateEmployee(stored); });
        if (QString(c.what) == "no password")
            EXPECT_EQ(onUpdate, QString()) << "an update without a password keeps the stored one";
        else
            EXPECT_EQ(onUpdate, c.refusal) << c.what;
    }
    // No refused save wrote anything: only the administrator and marko exist, and marko's original
    // password still verifies.
    EXPECT_EQ(service.searchEmployees({}).size(), 2) << "the administrator and marko only";
    EXPECT_TRUE(kovrel::verifyPassword(storedPassword(storedId), "pw-marko"));

    // The boundaries are accepted: a salary of 0, and a percentage of exactly 100.
    Employee owner = person("vlasnik"); // an owner may draw no salary, or 100 %
    owner.setSalary(0);
    EXPECT_EQ(failureOf([&] { add(owner); }), QString());
    owner = person("partner");
    owner.setPercentageFlag(1);
    owner.setSalary(100);
    EXPECT_EQ(failureOf([&] { add(owner); }), QString());
}

// Stored and typed names differ only in case, including č/Č and the characters % and _, which must
// not act as wildcards.
TEST_P(EmployeeServiceTest, UserNamesDifferingOnlyInLetterCaseAreTaken) {
    const struct {
        const char *stored, *typed;
    } cases[] = {{"Marko", "marko"}, {"čedo", "ČEDO"}, {"50%_x", "50%_X"}};
    for (const auto &c : cases) {
        const int storedId = add(person(QString::fromUtf8(c.stored)));
        const QString typed = QString::fromUtf8(c.typed);
        // The refusal text is UserNameTaken, then the typed name, then "!".
        EXPECT_EQ(failureOf([&] { add(person(typed)); }),
                  lang(LanguageLine::UserNameTaken) + typed + "!")
            << c.typed;
        // Another employee is inserted under a free name and then renamed to the taken one, so the
        // clash is tested on update too.
        Employee other = person(QStringLiteral("other-") + typed);
        other.setId(add(other));
        other.setUsername(typed);
        EXPECT_EQ(failureOf([&] { service.updateEmployee(other); }),
                  lang(LanguageLine::UserNameTaken) + typed + "!");
        Employee same = service.readEmployee(storedId);
        // The row itself is left out of the uniqueness check, so changing only the case of one's
        // own name is accepted.
        same.setUsername(typed); // renaming oneself to another case is no clash
        EXPECT_EQ(failureOf([&] { service.updateEmployee(same); }), QString());
    }
}

TEST_P(EmployeeServiceTest, UpdateKeepsThePasswordUnlessANewOneIsGiven) {
    const int id = add(person("marko"));
    Employee e = service.readEmployee(id);
    e.setCity("Niš");
    // updateEmployee returns the new stamp; storing it back keeps the next update from being
    // refused as stale.
    e.setStamp(service.updateEmployee(e));
    EXPECT_TRUE(kovrel::verifyPassword(storedPassword(id), "pw-marko"));
    EXPECT_EQ(service.readEmployee(id).city(), "Niš");
    e.setPassword("novo");
    service.updateEmployee(e);
    EXPECT_TRUE(kovrel::verifyPassword(storedPassword(id), "novo"));
}

// The stamp is carried inside the Employee, so onScreen goes stale once the other connection
// saves.
TEST_P(EmployeeServiceTest, UpdateOfARowChangedOrDeletedElsewhereIsRefused) {
    const int id = add(person("marko"));
    Employee onScreen = service.readEmployee(id);
    auto second = inst.openSecondConnection();
    EmployeeService other(*second);
    Employee theirs = other.readEmployee(id);
    theirs.setCity("Beograd");
    other.updateEmployee(theirs);
    onScreen.setCity("Subotica");
    EXPECT_EQ(failureOf([&] { service.updateEmployee(onScreen); }),
              "changed: " + lang(LanguageLine::RecordChangedByAnotherUser));
    EXPECT_EQ(service.readEmployee(id).city(), "Beograd");
    // The other connection deletes with the current stored stamp, so the row is really gone for
    // the second check.
    other.deleteEmployee(id, storedStamp(inst.db(), "employee", "employee_id", id));
    EXPECT_EQ(failureOf([&] { service.updateEmployee(onScreen); }),
              "changed: " + lang(LanguageLine::RecordDeletedByAnotherUser));
}

// The administrator cannot drop its own flag when no other active administrator exists.
TEST_P(EmployeeServiceTest, TheLastAdministratorCannotLoseTheFlag) {
    Employee admin = service.readEmployee(inst.adminId());
    admin.setAdmin(false);
    EXPECT_EQ(failureOf([&] { service.updateEmployee(admin); }),
              lang(LanguageLine::OtherAdministratorMustRemain) + "!");
    // renaming in the same save must not let the old row count as the other administrator
    admin.setUsername("renamed");
    // The rename must not let the row's old state count as the other administrator.
    EXPECT_EQ(failureOf([&] { service.updateEmployee(admin); }),
              lang(LanguageLine::OtherAdministratorMustRemain) + "!");
    EXPECT_TRUE(service.readEmployee(inst.adminId()).admin());

    // An inactive administrator cannot log in: he does not count.
    const int inactiveAdmin = add(person("retired", true, false));
    EXPECT_EQ(failureOf([&] { service.updateEmployee(admin); }),
              lang(LanguageLine::OtherAdministratorMustRemain) + "!");

    // Nor may the only other active administrator be deactivated while keeping the flag.
    const int second = add(person("second", true));
    Employee secondOnScreen = service.readEmployee(second);
    EXPECT_EQ(failureOf([&] { service.updateEmployee(admin); }), QString());
    EXPECT_FALSE(service.readEmployee(inst.adminId()).admin());
    // Second is now the only active administrator, so deactivating it is refused and its row stays
    // active, while the inactive one is untouched.
    secondOnScreen.setActive(false);
    EXPECT_EQ(failureOf([&] { service.updateEmployee(secondOnScreen); }),
              lang(LanguageLine::OtherAdministratorMustRemain) + "!");
    EXPECT_TRUE(service.readEmployee(second).active());
    EXPECT_FALSE(service.readEmployee(inactiveAdmin).active());
}

// Deactivating oneself is ignored rather than refused: the other changes in the same save are
// stored and no failure is raised.
TEST_P(EmployeeServiceTest, AUserCannotDeactivateHimselfButOthers) {
    const int otherId = add(person("marko"));
    Employee self = service.readEmployee(inst.adminId());
    self.setActive(false);
    self.setCity("Novi Sad");
    service.updateEmployee(self);
    EXPECT_TRUE(service.readEmployee(inst.adminId()).active());
    EXPECT_EQ(service.readEmployee(inst.adminId()).city(), "Novi Sad");

    Employee other = service.readEmployee(otherId);
    other.setActive(false);
    service.updateEmployee(other);
    EXPECT_FALSE(service.readEmployee(otherId).active());
}

// An administrator cannot be deleted, even with the current stamp.
TEST_P(EmployeeServiceTest, DeleteRefusesAdministratorsAndCreatorsOfData) {
    EXPECT_EQ(failureOf([&] {
                  service.deleteEmployee(
                      inst.adminId(),
                      storedStamp(inst.db(), "employee", "employee_id", inst.adminId()));
              }),
              lang(LanguageLine::AdministratorCannotBeDeleted));
    // Each table that records a creator in kreiraoId blocks deletion: the two document tables give
    // EmployeeHasDocuments, the rest EmployeeHasEntries.
    const struct {
        const char *table;
        LanguageLine line;
    } references[] = {{"comp_in", LanguageLine::EmployeeHasDocuments},
                      {"comp_out", LanguageLine::EmployeeHasDocuments},
                      {"employee", LanguageLine::EmployeeHasEntries},
                      {"company", LanguageLine::EmployeeHasEntries},
                      {"component", LanguageLine::EmployeeHasEntries},
                      {"grupe", LanguageLine::EmployeeHasEntries},
                      {"payments", LanguageLine::EmployeeHasEntries}};
    for (const auto &reference : references) {
        // The user name includes the table name, so each iteration gets a fresh employee.
        const int id = add(person(QStringLiteral("creator-") + reference.table));
        inst.db().run(
            QStringLiteral("INSERT INTO %1 (kreiraoId) VALUES (:id)").arg(reference.table),
            {{"id", id}});
        EXPECT_EQ(failureOf([&] {
                      service.deleteEmployee(id,
                                             storedStamp(inst.db(), "employee", "employee_id", id));
                  }),
                  lang(reference.line))
            << reference.table;
        EXPECT_EQ(service.readEmployee(id).id(), id);
        // The referencing row is removed so it cannot affect later iterations or the final delete.
        inst.db().run(QStringLiteral("DELETE FROM %1 WHERE kreiraoId=:id").arg(reference.table),
                      {{"id", id}});
    }
    const int free = add(person("free"));
    clearEmployeeStamp();
    // An employee with no references is deleted, readEmployee of the missing id yields id 0, and
    // the table stamp is written.
    service.deleteEmployee(free, storedStamp(inst.db(), "employee", "employee_id", free));
    EXPECT_EQ(service.readEmployee(free).id(), 0);
    EXPECT_TRUE(employeeStamped());
}

// Unlike the customer search, this one matches anywhere inside the column, ignores letter case and
// trims the text.
TEST_P(EmployeeServiceTest, SearchMatchesInsideTheChosenColumnIgnoringCase) {
    Employee a = person("ana_1");
    a.setNote("pays 10% more");
    add(a);
    Employee b = person("ban1", false, false);
    b.setNote("Čuvar");
    add(b);
    Employee c = person("zoran");
    c.setNote("čuvar noću 2030");
    add(c);
    // Each case gives the search text, the column to search and the active-only flag; sorting is
    // by username except in the last-name check below. Column names carry spaces, and an unknown
    // column such as " username ; DROP" falls back to the user name: "an" then matches ana_1, ban1
    // and zoran but not admin.
    const struct {
        const char *text, *column;
        bool activeOnly;
        QStringList expected;
    } cases[] = {
        {"", " username ", false, {"admin", "ana_1", "ban1", "zoran"}},
        {"", " username ", true, {"admin", "ana_1", "zoran"}},
        {"A_1", " username ", false, {"ana_1"}},          // _ is a plain character
        {"0%", " note ", false, {"ana_1"}},               // so is %
        {"  ČUVAR ", " note ", false, {"ban1", "zoran"}}, // trimmed, č folds to Č
        {"čuvar", " note ", true, {"zoran"}},
        {"an", " username ; DROP", false, {"ana_1", "ban1", "zoran"}}, // unknown: user name
    };
    for (const auto &c : cases) {
        QStringList names;
        for (const Employee &e : service.searchEmployees(
                 {QString::fromUtf8(c.text), c.column, " username ", c.activeOnly}))
            names << e.username();
        EXPECT_EQ(names, c.expected) << c.text;
    }
    // The third search argument is the sort column, here last_name, where the administrator's last
    // name "Admin" sorts first.
    QStringList byLastName;
    for (const Employee &e : service.searchEmployees({"", " username ", " last_name ", false}))
        byLastName << e.lastName();
    EXPECT_EQ(byLastName, QStringList({"Admin", "Last ana_1", "Last ban1", "Last zoran"}));
}

// --- the work area, driven by its controls ---

class EmployeesAreaTest : public EmployeeServiceTest {
protected:
    // Built with the fixture, so every test starts from a freshly constructed area.
    std::unique_ptr<EmployeesArea> area = std::make_unique<EmployeesArea>();
    QString status;

    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        // Captures the latest status text; TearDown clears the sink so the lambda holding this is
        // not used after the fixture ends.
        kovrel::setStatusSink([this](const QString &text) { status = text; });
        area->openArea();
    }
    void TearDown() override { kovrel::setStatusSink({}); }

    template <typename T> T *w(const char *name) { return childNamed<T>(area.get(), name); }
    QLineEdit *ed(const char *name) { return w<QLineEdit>(name); }
    QTableView *grid() { return w<QTableView>("gridEmployeeList"); }
    void click(const char *name) { w<QPushButton>(name)->click(); }
    int rowOf(const QString &username) {
        auto *model = grid()->model();
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toString() == username)
                return r;
        return -1;
    }
    void select(const QString &username) { grid()->selectRow(rowOf(username)); }
    // Fills a valid new employee, so a case only needs to spoil one field.
    void fillNew(const QString &username) {
        ed("edUserName")->setText(username);
        ed("edPassword")->setText("tajna");
        ed("edRePassword")->setText("tajna");
        ed("edFirstName")->setText("Petar");
        ed("edLastName")->setText("Petrović");
        ed("edPlata")->setText("1500");
    }
};

// On opening the form shows a new employee: id -1, salary "0", active, fixed salary, five search
// fields, and a list holding only the administrator.
TEST_P(EmployeesAreaTest, OpensOnANewEmployeeForm) {
    EXPECT_EQ(area->employeeOnScreen(), -1);
    EXPECT_EQ(ed("edPlata")->text(), "0");
    EXPECT_TRUE(ed("edUserName")->text().isEmpty());
    EXPECT_FALSE(w<QCheckBox>("checkBoxAdmin")->isChecked());
    EXPECT_TRUE(w<QCheckBox>("checkRadnikAktivan")->isChecked());
    EXPECT_TRUE(w<QRadioButton>("rbPlata")->isChecked());
    EXPECT_EQ(w<QComboBox>("cbEmployeeSearchFieldName")->count(), 5);
    EXPECT_EQ(w<QComboBox>("cbEmployeeSearchSort")->currentIndex(), 0);
    EXPECT_EQ(status, lang(LanguageLine::Employees));
    EXPECT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_TRUE(w<QPushButton>("btnEmployeePrint")->isVisibleTo(area.get()));
}

// Each case spoils one field of a valid form and expects exactly one error, the first check that
// fails. A non-numeric salary such as "abc" is reported as a negative salary.
TEST_P(EmployeesAreaTest, SaveChecksRunInOrder) {
    const struct {
        const char *field, *text;
        bool percentage;
        QString expected;
    } cases[] = {
        {"edUserName", "  ", false,
         lang(LanguageLine::UserName) + " " + lang(LanguageLine::MustNotBeEmpty)},
        {"edPassword", "", false, lang(LanguageLine::PasswordMustNotBeBlank)},
        {"edPassword", "   ", false, lang(LanguageLine::PasswordMustNotBeBlank)},
        {"edFirstName", " ", false, lang(LanguageLine::FirstAndLastNameEmpty)},
        {"edLastName", "", false, lang(LanguageLine::FirstAndLastNameEmpty)},
        {"edRePassword", "other", false, lang(LanguageLine::PasswordsDoNotMatch)},
        {"edPlata", "-5", false, lang(LanguageLine::SalaryMustNotBeNegative)},
        {"edPlata", "abc", false, lang(LanguageLine::SalaryMustNotBeNegative)},
        {"edPlata", "100.5", true, lang(LanguageLine::PercentageAbove100)},
    };
    for (const auto &c : cases) {
        area->openArea();
        fillNew("pera");
        ed(c.field)->setText(QString::fromUtf8(c.text));
        // Password cases fill the confirmation too, so a mismatch is not what gets reported.
        if (QString(c.field) == "edPassword")
            ed("edRePassword")->setText(QString::fromUtf8(c.text));
        w<QRadioButton>(c.percentage ? "rbPlataProcenat" : "rbPlata")->setChecked(true);
        // Each case must see only its own errors.
        dialogs.clear();
        click("btnSnimiRadnika");
        EXPECT_EQ(dialogs.errors, QStringList{c.expected}) << c.field << " " << c.text;
        // A refused save adds no row; the administrator stays the only one.
        EXPECT_EQ(grid()->model()->rowCount(), 1);
    }
    // A percentage of exactly 100 saves and sets the NewEmployeeSaved status.
    area->openArea();
    fillNew("pera");
    ed("edPlata")->setText("100");
    w<QRadioButton>("rbPlataProcenat")->setChecked(true);
    dialogs.clear();
    click("btnSnimiRadnika");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(status, lang(LanguageLine::NewEmployeeSaved));

    // An owner may draw no salary.
    area->openArea();
    fillNew("vlasnik");
    ed("edPlata")->setText("0");
    w<QRadioButton>("rbPlata")->setChecked(true);
    dialogs.clear();
    click("btnSnimiRadnika");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_GE(rowOf("vlasnik"), 0);
}

TEST_P(EmployeesAreaTest, CreateSelectChangeDeleteRound) {
    fillNew("pera");
    ed("edNote")->setText("voli 'navodnike' i 😀");
    click("btnSnimiRadnika");
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    // After a new employee is saved, the form returns to a new one (-1).
    EXPECT_EQ(area->employeeOnScreen(), -1);
    ASSERT_GE(rowOf("pera"), 0);

    select("pera");
    EXPECT_EQ(status, lang(LanguageLine::EditEmployee));
    EXPECT_EQ(ed("edLastName")->text(), "Petrović");
    EXPECT_EQ(ed("edNote")->text(), "voli 'navodnike' i 😀");
    EXPECT_EQ(ed("edPlata")->text(), "1500");
    // Selecting never loads the password into either field.
    EXPECT_TRUE(ed("edPassword")->text().isEmpty());
    EXPECT_TRUE(ed("edRePassword")->text().isEmpty());

    ed("edLastName")->setText("Perić");
    w<QCheckBox>("checkRadnikAktivan")->setChecked(false);
    click("btnSnimiRadnika");
    ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(status, lang(LanguageLine::DataSaved));
    // checkLogin refuses an inactive employee.
    EXPECT_TRUE(inst.db().checkLogin("pera", "tajna") == std::nullopt); // now inactive
    const int row = rowOf("pera");
    EXPECT_EQ(grid()->model()->index(row, 2).data().toString(), "Perić");
    // Column 6 shows the active flag in words, and an inactive row gets the foreground colour
    // (128, 0, 0).
    EXPECT_EQ(grid()->model()->index(row, 6).data().toString(), lang(LanguageLine::No))
        << "No, in words";
    EXPECT_EQ(grid()->model()->index(row, 0).data(Qt::ForegroundRole).value<QBrush>().color(),
              QColor(128, 0, 0));
    // The active-only filter drops pera and hides column 6; column 5, the note, stays hidden
    // however the list is read.
    w<QCheckBox>("checkRadnikPrikaziAktivne")->setChecked(true);
    EXPECT_EQ(rowOf("pera"), -1);
    EXPECT_TRUE(grid()->isColumnHidden(6));
    EXPECT_TRUE(grid()->isColumnHidden(5)) << "the note stays hidden over every reading";
    w<QCheckBox>("checkRadnikPrikaziAktivne")->setChecked(false);

    select("pera");
    w<QCheckBox>("checkRadnikAktivan")->setChecked(true);
    click("btnSnimiRadnika");
    // Saving with empty password fields keeps the stored one, so the old login still works.
    EXPECT_TRUE(inst.db().checkLogin("pera", "tajna").has_value()); // password kept

    select("pera"); // a new password of spaces is the service's refusal, shown as it is
    ed("edPassword")->setText("   ");
    ed("edRePassword")->setText("   ");
    dialogs.clear();
    click("btnSnimiRadnika");
    // The area shows the service's refusal unchanged and the old password still logs in.
    EXPECT_EQ(dialogs.errors, QStringList{lang(LanguageLine::PasswordMustNotBeBlank)});
    EXPECT_TRUE(inst.db().checkLogin("pera", "tajna").has_value());

    select("pera");
    // Answering No to the confirmation keeps the row; Yes deletes it after asking
    // QuestionDeleteRow.
    dialogs.yesNoAnswers.enqueue(false);
    click("btnDeleteEmployee");
    EXPECT_GE(rowOf("pera"), 0);
    dialogs.yesNoAnswers.enqueue(true);
    click("btnDeleteEmployee");
    EXPECT_EQ(dialogs.questions.last(), lang(LanguageLine::QuestionDeleteRow));
    EXPECT_EQ(rowOf("pera"), -1);
    EXPECT_EQ(status, lang(LanguageLine::EmployeeDeleted));
}

TEST_P(EmployeesAreaTest, SearchFieldAsksForTheDebounceAndFilters) {
    add(person("marko"));
    add(person("milan"));
    // Typing only emits searchChanged; the search itself runs when runSearch is called.
    QSignalSpy debounce(area.get(), &WorkArea::searchChanged);
    QTest::keyClicks(ed("edEmployeeSearchString"), " ar ");
    EXPECT_GE(debounce.count(), 1);
    // The text is trimmed to "ar", which matches inside marko only, not milan or admin.
    area->runSearch();
    EXPECT_EQ(ed("edEmployeeSearchString")->text(), "ar");
    EXPECT_EQ(grid()->model()->rowCount(), 1);
    EXPECT_EQ(grid()->model()->index(0, 0).data().toString(), "marko");
}

TEST_P(EmployeesAreaTest, ARowChangedElsewhereIsReadAgainAndThenSaves) {
    add(person("marko"));
    area->openArea();
    select("marko");
    auto second = inst.openSecondConnection();
    EmployeeService other(*second);
    // The row is found through the other connection's search, so its stamp is the one currently
    // stored.
    Employee theirs = other.searchEmployees({"marko", " username ", " username ", false}).first();
    theirs.setCity("Kragujevac");
    other.updateEmployee(theirs);

    ed("edCity")->setText("Čačak");
    click("btnSnimiRadnika");
    EXPECT_EQ(dialogs.errors, QStringList{lang(LanguageLine::RecordChangedByAnotherUser)});
    // The conflict reloads the row, showing the other connection's city and taking the fresh stamp
    // for the next save.
    EXPECT_EQ(ed("edCity")->text(), "Kragujevac");
    ed("edCity")->setText("Čačak");
    click("btnSnimiRadnika");
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(other.searchEmployees({"marko", " username ", " username ", false}).first().city(),
              "Čačak");
}

TEST_P(EmployeesAreaTest, DeletingTheLoggedInEmployeeEndsTheProgram) {
    const int id = add(person("marko"));
    inst.logInAs(id, true);
    area->openArea();
    // programMustEnd carries the message the program shows before ending.
    QSignalSpy ending(area.get(), &EmployeesArea::programMustEnd);
    select("marko");
    dialogs.yesNoAnswers.enqueue(true);
    click("btnDeleteEmployee");
    // Deleting the logged-in employee emits the signal exactly once.
    ASSERT_EQ(ending.count(), 1);
    EXPECT_EQ(ending.first().first().toString(),
              "Because you deleted currently logged employee, program will end now. Please log "
              "as another user.!");

    // deleting someone else does not
    const int otherId = add(person("milan"));
    area->openArea();
    select("milan");
    dialogs.yesNoAnswers.enqueue(true);
    click("btnDeleteEmployee");
    // Deleting another employee emits nothing more, and the row is gone.
    EXPECT_EQ(ending.count(), 1);
    EXPECT_EQ(service.readEmployee(otherId).id(), 0);
}

// Equal addresses sort alike: the list pages through them by id.
TEST_P(EmployeesAreaTest, ListIsReadAPageAtATimeEveryRowOnceInOrder) {
    // p2 and p4 share "Bulevar 1", so their order depends on the tie-break by id; C sorts before
    // Č, giving p5, p2, p4, p3, p1.
    const std::pair<const char *, const char *> stored[] = {{"p1", "Čika Ljubina 2"},
                                                            {"p2", "Bulevar 1"},
                                                            {"p3", "Cara Dušana 5"},
                                                            {"p4", "Bulevar 1"},
                                                            {"p5", "Abadžijska"}};
    for (const auto &[username, address] : stored) {
        Employee e = person(QString::fromUtf8(username));
        e.setAddress(QString::fromUtf8(address));
        add(e);
    }
    PagedListModel *model = pagedModelOf(grid());
    ASSERT_NE(model, nullptr);
    // Two rows per page, so the five matching employees take three readings.
    model->setPageSize(2);
    // Contains-matching on "p" leaves "admin" out.
    ed("edEmployeeSearchString")->setText("p");               // leaves the administrator out
    w<QComboBox>("cbEmployeeSearchSort")->setCurrentIndex(3); // address
    EXPECT_EQ(model->rowCount(), 2) << "only the first page is read";
    // After the first page of 2, each further fetch grows the count to 4 and then 5, so every row
    // is read once.
    EXPECT_EQ(rowCountsPageByPage(*model), (QList<int>{4, 5}));
    QStringList usernames;
    // Reading every row checks the order across page boundaries, including the Bulevar tie.
    for (int row = 0; row < model->rowCount(); ++row)
        usernames << model->index(row, 0).data().toString();
    EXPECT_EQ(usernames, (QStringList{"p5", "p2", "p4", "p3", "p1"}));
}

KOVREL_ON_EVERY_ENGINE(EmployeeServiceTest);
KOVREL_ON_EVERY_ENGINE(EmployeesAreaTest);

} // namespace
