#include "support/TestHelpers.h"
#include "support/TestInstallation.h"
#include "ui/LookupCombos.h"

#include "core/Errors.h"
#include "data/Schema.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QThread>
#include <gtest/gtest.h>

namespace {

class DataStore : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    Database &db = inst.db();

    int insertGroup(const QString &name, int stamp) {
        return db.insertRow(
            "grupe", {{"group_name", name}, {"random", stamp}, {"kreiraoId", inst.adminId()}});
    }
};

TEST_P(DataStore, CreatesEveryColumnAndTheThirteenStampRows) {
    for (const schema::Table &table : schema::tables()) {
        const QSqlRecord record = db.connection().record(QString::fromLatin1(table.name).toLower());
        for (const schema::Column &column : table.columns)
            EXPECT_TRUE(record.contains(QString::fromLatin1(column.name)))
                << table.name << "." << column.name;
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tabele").toInt(), 13);
    for (const QString &name : schema::stampedTableNames())
        EXPECT_TRUE(db.firstRow("SELECT 1 FROM tabele WHERE ime=:n", {{"n", name}}))
            << name.toStdString();
}

// Change stamps are milliseconds since a workstation started: a month of it is past 32 bits.
TEST_P(DataStore, ChangeStampsHoldMonthsOfUptime) {
    const qint64 month = qint64(31) * 24 * 3600 * 1000;
    db.run("UPDATE tabele SET milisecond=:m WHERE ime='GRUPE'", {{"m", month}});
    EXPECT_EQ(db.scalar("SELECT milisecond FROM tabele WHERE ime='GRUPE'").toLongLong(), month);
}

TEST_P(DataStore, FindNewIdPicksTheNewestRowWhenStampsAreEqual) {
    const int first = insertGroup("Monitors", 777);
    EXPECT_EQ(db.findNewId("grupe", "group_id", 777, inst.adminId()), first);
    const int second = insertGroup("Printers", 777);
    EXPECT_NE(first, second);
    EXPECT_EQ(db.findNewId("grupe", "group_id", 777, inst.adminId()), second);
    EXPECT_EQ(db.findNewId("grupe", "group_id", 778, inst.adminId()), 0); // a row without a value
}

TEST_P(DataStore, TextComparisonIgnoresLetterCaseForEveryLetter) {
    insertGroup(QString::fromUtf8("Čipovi"), 500);
    struct Case {
        const char *probe;
        bool taken;
    } cases[] = {{"čipovi", true}, {"ČIPOVI", true}, {"Cipovi", false}, {"Čipovi ", false}};
    for (const Case &c : cases)
        EXPECT_EQ(db.isValueTaken("grupe", "group_name", QString::fromUtf8(c.probe), "group_id"),
                  c.taken)
            << c.probe;
    EXPECT_TRUE(db.firstRow("SELECT 1 FROM grupe WHERE group_name " +
                                db.dialect().likeIgnoringCase() + " :p",
                            {{"p", QString::fromUtf8("čIP%")}}));
}

TEST_P(DataStore, LikeEscapeMatchesTheUsersTextLiterally) {
    insertGroup("100% cotton_x", 501);
    insertGroup("100 cottonXx", 502);
    const QString sql = QString("SELECT count(*) FROM grupe WHERE group_name LIKE :p") +
                        SqlDialect::likeEscapeClause;
    EXPECT_EQ(db.scalar(sql, {{"p", SqlDialect::escapeLike("100% cotton_") + "%"}}).toInt(), 1);
    EXPECT_EQ(db.scalar(sql, {{"p", "100% cotton_%"}}).toInt(), 2);
    EXPECT_EQ(db.scalar(sql, {{"p", "100%cotton_%"}}).toInt(), 2);
}

TEST_P(DataStore, InnerTransactionsJoinTheOuterOne) {
    {
        Transaction outer(db);
        insertGroup("Kept", 801);
        {
            Transaction inner(db);
            insertGroup("Also kept", 802);
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM grupe").toInt(), 2);
    {
        Transaction outer(db);
        insertGroup("Lost", 803);
        { Transaction failed(db); } // left uncommitted: the whole write must not land
        EXPECT_THROW(outer.commit(), UserError);
    }
    {
        Transaction outer(db);
        insertGroup("Lost too", 804);
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM grupe").toInt(), 2);
    // A new transaction starts clean after the failed one.
    Transaction next(db);
    insertGroup("Fresh", 805);
    next.commit();
    EXPECT_EQ(db.scalar("SELECT count(*) FROM grupe").toInt(), 3);
}

// A remembered stamp matches only while nobody wrote the row: every write raises it by one,
// past the range random stamps were once drawn from, so an old stamp is never met again.
TEST_P(DataStore, RowStampsOnlyGrow) {
    const int id = insertGroup("Cables", 32749);
    const int remembered = 32749;
    int stamp = remembered;
    for (int i = 0; i < 200; ++i)
        stamp = db.updateStamped("grupe", "group_id", id, stamp, {{"group_name", "Cables"}});
    EXPECT_EQ(stamp, remembered + 200);
    EXPECT_EQ(db.scalar("SELECT random FROM grupe WHERE group_id=:id", {{"id", id}}).toInt(),
              stamp);
    EXPECT_THROW(db.updateStamped("grupe", "group_id", id, remembered, {{"group_name", "X"}}),
                 RowChangedError);
}

// Dates are stored in one text form whatever the caller binds, so a range with the program's
// bounds meets rows written with a QDateTime, a QDate or the stored text.
TEST_P(DataStore, DatesAreStoredInOneFormWhateverIsBound) {
    const QDateTime morning(QDate(2026, 3, 7), QTime(10, 0));
    db.run("INSERT INTO dugovanja (opis, datum) VALUES ('datetime', :d)", {{"d", morning}});
    db.run("INSERT INTO dugovanja (opis, datum) VALUES ('date', :d)", {{"d", QDate(2026, 3, 7)}});
    db.run("INSERT INTO dugovanja (opis, datum) VALUES ('text', :d)",
           {{"d", SqlDialect::toDbDate(morning.addSecs(3600))}});
    db.run("INSERT INTO dugovanja (opis, datum) VALUES ('next day', :d)",
           {{"d", morning.addDays(1)}});
    const QVariant stored = db.scalar("SELECT datum FROM dugovanja WHERE opis='datetime'");
    if (inst.engine() == TestEngine::SQLite) {
        EXPECT_EQ(stored.toString(), "2026-03-07 10:00:00.000");
    }
    EXPECT_EQ(SqlDialect::fromDbDate(stored), morning);
    const QVariantMap day = {{"from", QDateTime(QDate(2026, 3, 7), QTime(0, 0))},
                             {"to", QDateTime(QDate(2026, 3, 7), QTime(23, 59, 59))}};
    EXPECT_EQ(
        db.scalar("SELECT count(*) FROM dugovanja WHERE datum BETWEEN :from AND :to", day).toInt(),
        3);
}

// The failures a shop meets are told in plain words; the driver's text goes to the log.
TEST_P(DataStore, LockAndReadOnlyFailuresSpeakPlainly) {
    auto other = inst.openSecondConnection();
    const bool sqlite = inst.engine() == TestEngine::SQLite;
    const int held = insertGroup("Held", 900);
    other->dialect().setLockTimeout(other->connection(), sqlite ? 0 : 50);
    {
        Transaction saving(db);
        db.run("UPDATE grupe SET random=901 WHERE group_id=:id", {{"id", held}});
        EXPECT_EQ(failureOf([&] {
                      Transaction t(*other);
                      other->run("UPDATE grupe SET random=902 WHERE group_id=:id", {{"id", held}});
                  }),
                  kovrel::lang(LanguageLine::AnotherWorkstationSaving));
    }
    other->run(sqlite ? "PRAGMA query_only=1" : "SET default_transaction_read_only TO on");
    EXPECT_EQ(failureOf([&] { other->run("DELETE FROM grupe"); }),
              kovrel::lang(LanguageLine::DatabaseReadOnly));
    QFile log(QDir(inst.home()).filePath("debuglog.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains(sqlite ? "readonly" : "read-only"))
        << "the driver's words are logged";
}

// A kept statement answers every look-up with its own parameters, sees rows written since
// (also by another workstation) and never holds a lock between look-ups.
TEST_P(DataStore, KeptLookupStatementsAnswerEachCallAfresh) {
    const QString sql = "SELECT group_name FROM grupe WHERE group_id=:id";
    const int first = insertGroup("Monitors", 1);
    const int second = insertGroup("Printers", 2);
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(db.lookupRow(sql, {{"id", first}})->value(0).toString(), "Monitors");
        EXPECT_EQ(db.lookupRow(sql, {{"id", second}})->value(0).toString(), "Printers");
        EXPECT_FALSE(db.lookupRow(sql, {{"id", 999}}).has_value());
    }
    auto other = inst.openSecondConnection();
    if (GetParam() == TestEngine::SQLite)
        other->run("PRAGMA busy_timeout=0"); // a lock held by a look-up would fail at once
    {
        Transaction write(*other); // no statement of ours keeps a read open against it
        other->run("UPDATE grupe SET group_name='Screens' WHERE group_id=:id", {{"id", first}});
        write.commit();
    }
    EXPECT_EQ(db.lookupRow(sql, {{"id", first}})->value(0).toString(), "Screens");
}

// Inserts keep their prepared statement: one the engine refused (a taken name, inside a
// transaction the server then gives up) serves the next transaction as before.
TEST_P(DataStore, KeptInsertStatementsServeAgainAfterARefusal) {
    const int first = insertGroup("Cables", 1);
    {
        Transaction refused(db);
        EXPECT_THROW(insertGroup("CABLES", 2), SqlError);
    }
    const int second = db.inTransaction([&] { return insertGroup("Fans", 3); });
    EXPECT_GT(second, first);
    EXPECT_EQ(
        db.scalar("SELECT group_name FROM grupe WHERE group_id=:id", {{"id", second}}).toString(),
        "Fans");
    EXPECT_EQ(db.scalar("SELECT count(*) FROM grupe WHERE group_name_key='cables'").toInt(), 1);
}

TEST_P(DataStore, OptimisticUpdateRefusesChangedAndVanishedRows) {
    const int id = insertGroup("Cases", 600);
    EXPECT_THROW(
        {
            try {
                db.updateStamped("grupe", "group_id", id, 601, {{"group_name", "X"}});
            } catch (const RowChangedError &e) {
                EXPECT_EQ(e.message(), kovrel::lang(LanguageLine::RecordChangedByAnotherUser));
                throw;
            }
        },
        RowChangedError);
    const int fresh = db.updateStamped("grupe", "group_id", id, 600, {{"group_name", "Boxes"}});
    EXPECT_EQ(db.scalar("SELECT random FROM grupe WHERE group_id=:id", {{"id", id}}).toInt(),
              fresh);
    EXPECT_EQ(db.scalar("SELECT group_name FROM grupe WHERE group_id=:id", {{"id", id}}).toString(),
              "Boxes");
    db.run("DELETE FROM grupe WHERE group_id=:id", {{"id", id}});
    try {
        db.updateStamped("grupe", "group_id", id, fresh, {{"group_name", "Y"}});
        FAIL() << "a deleted row was updated";
    } catch (const RowChangedError &e) {
        EXPECT_EQ(e.message(), kovrel::lang(LanguageLine::RecordDeletedByAnotherUser));
    }
}

TEST_P(DataStore, LookupCombosFollowChangesMadeByAnotherWorkstation) {
    LookupCache &lookups = inst.lookups();
    QComboBox combo;
    QObject::connect(&lookups, &LookupCache::groupsListChanged,
                     [&] { kovrel::fillLookupCombo(lookups.groups(), &combo); });
    const int keyboards = insertGroup("Keyboards", 700);
    const int mice = insertGroup("Mice", 701);
    db.stampTableChange("GRUPE");
    lookups.loadTableStamps();
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), kovrel::noneEntryText());
    combo.setCurrentIndex(combo.findData(mice));

    // Another workstation renames the selected group: it stays selected under its new name.
    // (Change stamps are milliseconds since boot: each write below lands in a later one.)
    auto other = inst.openSecondConnection();
    QThread::msleep(2);
    other->run("UPDATE grupe SET group_name='Mice and pads' WHERE group_id=:id", {{"id", mice}});
    other->stampTableChange("GRUPE");
    lookups.refreshAllLists();
    EXPECT_EQ(combo.currentData().toInt(), mice);
    EXPECT_EQ(combo.currentText(), "Mice and pads");

    // Nothing changed: the combo is left alone.
    combo.setItemText(1, "untouched");
    lookups.refreshAllLists();
    EXPECT_EQ(combo.itemText(1), "untouched");

    // The selected group is deleted: the "none" entry is selected.
    QThread::msleep(2);
    other->run("DELETE FROM grupe WHERE group_id=:id", {{"id", mice}});
    other->stampTableChange("GRUPE");
    lookups.refreshAllLists();
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.findData(keyboards), 1);
}

TEST_P(DataStore, EmployeeComboListsEveryEmployeeAfterTheNoneEntry) {
    inst.addEmployee("zika", "pw", false, false);
    QComboBox combo;
    combo.addItem("stale");
    kovrel::fillEmployeeCombo(inst.db().loadEmployeeNames(), &combo);
    ASSERT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(combo.itemText(0), kovrel::noneEntryText());
    EXPECT_EQ(combo.itemText(1), "Ana Admin");
    EXPECT_EQ(combo.itemText(2), "zika Tester");
    EXPECT_EQ(db.getEmployeeDisplayName(inst.adminId()), "Admin Ana (admin)");
    EXPECT_EQ(db.getEmployeeDisplayName(999), "(Unknown)");
}

TEST_P(DataStore, StampCacheReportsUnknownTables) {
    LookupCache &lookups = inst.lookups();
    lookups.loadTableStamps();
    EXPECT_THROW(lookups.getCachedStamp("NOPE"), UserError);
    EXPECT_THROW(lookups.setCachedStamp(1, "NOPE"), UserError);
    db.run("DELETE FROM tabele WHERE ime='FIRMDATA'");
    EXPECT_THROW(lookups.refreshAllLists(), UserError);
}

TEST_P(DataStore, RememberedRowStampsDefaultToNone) {
    Session &session = inst.session();
    EXPECT_EQ(session.rememberedRowStamp("component"), -1234);
    session.rememberRowStamp("component", 4321);
    session.rememberRowStamp("COMPONENT", 4322);
    EXPECT_EQ(session.rememberedRowStamp("Component"), 4322);
}

TEST_P(DataStore, LoginVerifiesTheHashAndIgnoresUserNameCase) {
    const QString stored = db.scalar("SELECT password FROM employee").toString();
    EXPECT_NE(stored, "secret");
    EXPECT_TRUE(stored.startsWith("$argon2id$"));
    EXPECT_TRUE(db.checkLogin("ADMIN", "secret").has_value());
    EXPECT_FALSE(db.checkLogin("admin", "Secret").has_value());
    EXPECT_FALSE(db.checkLogin("nobody", "secret").has_value());
    db.run("UPDATE employee SET aktivan=0");
    EXPECT_FALSE(db.checkLogin("admin", "secret").has_value());
}

// On the server a transaction that lost to another workstation's (serialization failure,
// deadlock) or whose new name a unique index refused is run again as a whole; the embedded
// engine takes its write lock first, so a failure there is final.
TEST_P(DataStore, ConflictingTransactionsAreRunAgainOnTheServerOnly) {
    const bool server = inst.engine() == TestEngine::PostgreSQL;
    struct Case {
        const char *state;
        bool retried;
    } cases[] = {{"40001", server}, {"40P01", server}, {"23505", server}, {"42P01", false}};
    for (const Case &c : cases) {
        int runs = 0;
        const auto failTwice = [&] {
            if (++runs <= 2)
                throw SqlError("conflict", 0, c.state);
            insertGroup(QString("Run %1 %2").arg(c.state).arg(runs), 950);
            return runs;
        };
        if (c.retried) {
            EXPECT_EQ(db.inTransaction(failTwice), 3) << c.state;
        } else {
            EXPECT_THROW(db.inTransaction(failTwice), SqlError) << c.state;
            EXPECT_EQ(runs, 1) << c.state;
        }
    }
    int runs = 0;
    EXPECT_THROW(db.inTransaction([&] {
        ++runs;
        throw SqlError("always", 0, "40001");
    }),
                 SqlError);
    EXPECT_EQ(runs, server ? Database::transactionAttempts : 1) << "gives up after a few";
    // Joined to an open transaction, the body is not repeated: the outermost one would be.
    Transaction outer(db);
    runs = 0;
    EXPECT_THROW(db.inTransaction([&] {
        ++runs;
        throw SqlError("inner", 0, "40001");
    }),
                 SqlError);
    EXPECT_EQ(runs, 1);
}

KOVREL_ON_EVERY_ENGINE(DataStore);

} // namespace
