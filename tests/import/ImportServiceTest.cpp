/*
 * Runs ImportService over tables held in memory, each test on a fresh TestInstallation for the
 * engine parameter, and checks counts, refusals and the database afterwards. import() turns a
 * Sheet into an ImportRequest, maps its headers with mapHeaders for the kind and runs it as the
 * administrator. The checks cover matching by bar code or by name, the modes, dry and stopped
 * runs, creation of missing references, undo of the last batch, other kinds of rows, and a
 * database brought up from schema version 2. Refused rows are numbered as in the file, with the
 * header as row 1.
 */
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "catalogue/ComponentService.h"
#include "catalogue/NamedListService.h"
#include "core/Stamps.h"
#include "data/Schema.h"
#include "import/ImportService.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// A file as the importer sees it: the header row, then the data rows.
struct Sheet {
    // Header texts that mapHeaders matches to the kind's fields; a column left out here is not
    // mapped, which changes how rows are matched.
    QStringList headers;
    // Data rows; refusals number them from 2, because the header counts as row 1.
    QList<QStringList> rows;
};

class Importing : public ::testing::TestWithParam<TestEngine> {
protected:
    // Members are built in declaration order, so inst exists before service and disks use its
    // database.
    TestInstallation inst{GetParam()};
    ImportService service{inst.db()};
    // Id of the stored group Diskovi, which addComponent gives every component it makes; sheets
    // name it in any letter case.
    int disks = GroupService(inst.db()).insertGroup(QString::fromUtf8("Diskovi"));

    // The file name is fixed and the creator is the administrator; unless options are passed, the
    // run writes to the database.
    ImportResult import(ImportKind kind, const Sheet &sheet, ImportOptions options = realRun()) {
        ImportRequest request;
        request.kind = kind;
        request.fileName = "list.csv";
        request.headers = sheet.headers;
        request.rows = sheet.rows;
        request.mapping = mapHeaders(importKindInfo(kind), sheet.headers);
        request.options = options;
        request.creatorId = inst.adminId();
        return service.run(request);
    }
    ImportResult importComponents(const Sheet &sheet, ImportOptions options = realRun()) {
        return import(ImportKind::Components, sheet, options);
    }
    // Clears dryRun; the tests below use a default-constructed ImportOptions for a dry run.
    static ImportOptions realRun() {
        ImportOptions options;
        options.dryRun = false;
        return options;
    }
    // Stores an active component in Diskovi with a fresh stamp, straight through ComponentService,
    // and returns its id.
    int addComponent(const QString &name, const QString &barCode, double price = 10) {
        Component comp;
        comp.setName(name);
        comp.setBarCode(barCode);
        comp.setGroupId(disks);
        comp.setSellPrice(price);
        comp.setActive(true);
        comp.setStamp(kovrel::nextRandomStamp());
        return ComponentService(inst.db()).insertComponent(comp);
    }
    // name | bar code | quantity | sell price | group, ordered by name.
    QStringList components() {
        // Values come back as stored, so "99,90" reads 99.9 and an empty bar code leaves two bars
        // side by side.
        QStringList rows;
        QSqlQuery query = inst.db().run(
            "SELECT comp_name, barkod, number, sell_price, group_name FROM component JOIN grupe "
            "ON f_group_id=group_id ORDER BY comp_name_sort");
        while (query.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5")
                        .arg(query.value(0).toString(), query.value(1).toString(),
                             query.value(2).toString(), query.value(3).toString(),
                             query.value(4).toString());
        return rows;
    }
    // The argument is pasted after FROM, so callers can append a WHERE clause, as the statistics
    // test does.
    int count(const QString &table) {
        return inst.db().scalar("SELECT count(*) FROM " + table).toInt();
    }
};

const QStringList componentHeaders = {"Naziv", "Barkod", "Količina", "Prodajna cena", "Grupa"};

// The all-empty third row is skipped without a refusal. "diskovi" finds the stored group Diskovi,
// and "99,90" and "60.5" both read as decimals. On the second run both rows match and count as
// unchanged.
TEST_P(Importing, NewRowsAreInsertedWithTheBatchAndASecondRunChangesNothing) {
    const Sheet sheet{componentHeaders,
                      {{QString::fromUtf8("SSD Čvrsti 1TB"), "8600001", "5", "99,90", "diskovi"},
                       {"HDD 2TB", "", "2", "60.5", "Diskovi"},
                       {"", "", "", "", ""}}};
    const ImportResult first = importComponents(sheet);
    EXPECT_EQ(first.inserted, 2);
    EXPECT_EQ(first.refused.size(), 0);
    EXPECT_GT(first.batch, 0);
    EXPECT_EQ(components(),
              (QStringList{"HDD 2TB||2|60.5|Diskovi",
                           QString::fromUtf8("SSD Čvrsti 1TB|8600001|5|99.9|Diskovi")}));
    // Inserted rows carry the batch id, the active flag and the creator.
    EXPECT_EQ(inst.db()
                  .scalar("SELECT count(*) FROM component WHERE import_batch=:b AND "
                          "aktivna=1 AND kreiraoId=:c",
                          {{"b", first.batch}, {"c", inst.adminId()}})
                  .toInt(),
              2);
    const ImportResult second = importComponents(sheet);
    EXPECT_EQ(second.inserted, 0);
    EXPECT_EQ(second.updated, 0);
    EXPECT_EQ(second.unchanged, 2);
    EXPECT_EQ(count("component"), 2);
}

TEST_P(Importing, InsertOrUpdateMatchesByBarCodeWhenMappedElseByNameLetterCaseIgnored) {
    const int ssd = addComponent("SSD 1TB", "8600001", 100);
    const int hdd = addComponent(QString::fromUtf8("Čitač kartica"), "", 5);
    // By bar code: the name in the file is new, the stored component is renamed.
    ImportResult byCode = importComponents(
        {{"Naziv", "Barkod", "Prodajna cena"}, {{"SSD 1TB NVMe", "8600001", "120"}}});
    // The Barkod column is mapped, so 8600001 finds the stored SSD and overwrites its name instead
    // of inserting a new row.
    EXPECT_EQ(byCode.updated, 1);
    EXPECT_EQ(ComponentService(inst.db()).readComponent(ssd).name(), "SSD 1TB NVMe");
    // Without a bar code column: by name, č and Č alike.
    ImportResult byName = importComponents(
        {{"Naziv", "Prodajna cena"}, {{QString::fromUtf8("ČITAČ KARTICA"), "7,5"}}});
    // With no Barkod column the name decides, and "7,5" reads as 7.5; the stored name takes the
    // file's letter case.
    EXPECT_EQ(byName.updated, 1);
    EXPECT_EQ(ComponentService(inst.db()).readComponent(hdd).sellPrice(), 7.5);
    EXPECT_EQ(ComponentService(inst.db()).readComponent(hdd).name(),
              QString::fromUtf8("ČITAČ KARTICA"));
    // Matching by name although the file has bar codes: the code is written, nothing added.
    ImportOptions options = realRun();
    // MatchKey::Name makes the name decide even though Barkod is mapped, so 777 is written onto
    // the row that exists.
    options.matchKey = MatchKey::Name;
    ImportResult forcedName = importComponents(
        {{"Naziv", "Barkod"}, {{QString::fromUtf8("čitač kartica"), "777"}}}, options);
    EXPECT_EQ(forcedName.updated, 1);
    EXPECT_EQ(count("component"), 2);
    EXPECT_EQ(ComponentService(inst.db()).readComponent(hdd).barCode(), "777");
}

// An import changes many rows at once: the planner's statistics are read again after it, on
// SQLite as the table sqlite_stat1 shows (the server keeps its own).
TEST_P(Importing, AnImportLeavesFreshStatistics) {
    if (GetParam() != TestEngine::SQLite)
        GTEST_SKIP() << "the server's autovacuum keeps its statistics";
    // With the table dropped first, any row found afterwards was written after the import.
    inst.db().run("DROP TABLE IF EXISTS sqlite_stat1");
    importComponents({componentHeaders, {{"HDD 2TB", "8600002", "2", "60.5", "Diskovi"}}});
    EXPECT_GT(count("sqlite_stat1 WHERE tbl='component'"), 0);
}

// "Stored" matches the stored row and "Fresh" does not. InsertOnly refuses row 2 and UpdateOnly
// refuses row 3, and both refusals name Naziv.
TEST_P(Importing, ModesDecideWhatHappensToNewAndStoredRows) {
    addComponent("Stored", "1", 10);
    const Sheet sheet{{"Naziv", "Prodajna cena", "Grupa"},
                      {{"Stored", "11", "Diskovi"}, {"Fresh", "12", "Diskovi"}}};
    const struct {
        ImportMode mode;
        int inserted, updated, refusedRow;
        const char *reason;
    } cases[] = {
        {ImportMode::InsertOnly, 1, 0, 2, "already stored, and only new rows are imported"},
        {ImportMode::UpdateOnly, 0, 1, 3, "no stored row to update"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        ImportOptions options;
        options.mode = c.mode;
        // Default options make a dry run, so the second case sees the same database as the first.
        const ImportResult result = importComponents(sheet, options); // dry runs
        EXPECT_EQ(result.inserted, c.inserted);
        EXPECT_EQ(result.updated, c.updated);
        ASSERT_EQ(result.refused.size(), 1);
        EXPECT_EQ(result.refused.at(0).rowNumber, c.refusedRow);
        EXPECT_EQ(result.refused.at(0).column, "Naziv");
        EXPECT_EQ(result.refused.at(0).reason, c.reason);
    }
}

TEST_P(Importing, EveryRefusalNamesRowColumnAndReasonAndTheOtherRowsGoIn) {
    addComponent("Taken", "5550", 1);
    const QString tooLong = QString(31, u'x');
    const Sheet sheet{
        {"Naziv", "Barkod", "Količina", "Prodajna cena", "Grupa", "Proizvođač", "Aktivan"},
        {
            {"Good", "", "1", "1", "Diskovi", "", ""},
            {"Price", "", "1", "abc", "Diskovi", "", ""},
            {"Grouped", "", "1", "1.234,5", "Diskovi", "", ""},
            {"Half", "", "1,5", "1", "Diskovi", "", ""},
            {tooLong, "", "1", "1", "Diskovi", "", ""},
            {"Other name", "5550", "1", "1", "Diskovi", "", ""},
            {"No group", "", "1", "1", "", "", ""},
            {"Lost group", "", "1", "1", "Monitori", "", ""},
            {"Lost maker", "", "1", "1", "Diskovi", "Acme", ""},
            {"Maybe", "", "1", "1", "Diskovi", "", "perhaps"},
            {"", "", "1", "1", "Diskovi", "", ""},
        }};
    // Matched by name, a bar code can collide with another component's.
    ImportOptions byName = realRun();
    byName.matchKey = MatchKey::Name;
    const ImportResult result = importComponents(sheet, byName);
    // Refusals come in file order. "1.234,5" is refused, so a thousands separator is not read, and
    // "1,5" fails because a quantity must be whole. tooLong has 31 characters against a limit of
    // 30. Monitori and Acme do not exist and createMissingReferences is off. Only Good goes in,
    // leaving two components with Taken.
    const QStringList expected = {
        "3|Prodajna cena|not a number",
        "4|Prodajna cena|not a number",
        "5|Količina|not a whole number",
        "6|Naziv|too long for the field: at most 30 characters",
        "7|Barkod|the bar code is used by another component: Taken",
        "8|Grupa|a new component needs a group",
        "9|Grupa|no group of this name: Monitori",
        "10|Proizvođač|no manufacturer of this name: Acme",
        "11|Aktivan|neither yes nor no",
        "12|Naziv|Name must not be empty.",
    };
    QStringList refused;
    for (const RefusedRow &row : result.refused)
        refused << QStringLiteral("%1|%2|%3").arg(row.rowNumber).arg(row.column, row.reason);
    EXPECT_EQ(refused, expected);
    EXPECT_EQ(result.inserted, 1);
    EXPECT_EQ(count("component"), 2);
    // The report keeps the row as read, with the reason beside it.
    const QList<QStringList> report = refusedReportRows(result, 7);
    EXPECT_EQ(report.at(0), (QStringList{"Price", "", "1", "abc", "Diskovi", "", "", "3",
                                         "Prodajna cena", "not a number"}));
    EXPECT_EQ(refusedReportHeaders(sheet.headers).mid(7), (QStringList{"Row", "Column", "Reason"}));
    // Matched by a new bar code, a name can collide with another component's.
    const ImportResult renamed =
        importComponents({{"Naziv", "Barkod", "Grupa"}, {{"good", "9", "Diskovi"}}});
    // Bar code 9 matches nothing, so "good" would be a new component whose name equals Good's
    // apart from case.
    ASSERT_EQ(renamed.refused.size(), 1);
    EXPECT_EQ(renamed.refused.at(0).reason, "the name is taken by another row: good");
}

TEST_P(Importing, TheImportAcceptsWhatTheComponentScreenAccepts) {
    // The service of the screen and the import judge the same rows alike.
    addComponent("Taken", "5550", 1);
    // Each case is judged twice, once by ComponentService in a transaction a thrown error rolls
    // back and once by an InsertOnly dry run. Neither leaves a row, so every case sees only Taken.
    // "taken" and "TAKEN" clash by name, and "Free" with 5550 clashes by bar code.
    const struct {
        const char *name;
        const char *barCode;
        bool accepted;
    } cases[] = {
        {"taken", "", false},   {"TAKEN", "1", false}, {"Free", "5550", false},
        {"Free", "5551", true}, {"Free 2", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Component comp;
        comp.setName(c.name);
        comp.setBarCode(c.barCode);
        comp.setGroupId(disks);
        comp.setStamp(kovrel::nextRandomStamp());
        // screenAccepts is true only when the insert passed and the deliberate "roll back" error
        // is the one caught.
        const bool screenAccepts = failureOf([&] {
                                       inst.db().inTransaction([&] {
                                           ComponentService(inst.db()).insertComponent(comp);
                                           throw UserError("roll back");
                                       });
                                   }) == "roll back";
        ImportOptions options;
        options.mode = ImportMode::InsertOnly;
        const ImportResult result = importComponents(
            {{"Naziv", "Barkod", "Grupa"}, {{c.name, c.barCode, "Diskovi"}}}, options);
        EXPECT_EQ(screenAccepts, c.accepted);
        EXPECT_EQ(result.inserted == 1, c.accepted);
    }
}

TEST_P(Importing, ADryRunAndAStoppedRunLeaveTheDatabaseAsItWas) {
    addComponent("Stored", "1", 10);
    const Sheet sheet{
        {"Naziv", "Prodajna cena", "Grupa"},
        {{"Stored", "11", "Diskovi"}, {"Fresh", "x", "Monitori"}, {"New", "1", "Monitori"}}};
    ImportOptions dry;
    dry.createMissingReferences = true;
    // In the preview Stored is updated, New is inserted with Monitori made once for it, and Fresh
    // is refused for its price "x"; batch 0 means no batch was recorded.
    const ImportResult preview = importComponents(sheet, dry);
    EXPECT_EQ(preview.updated, 1);
    EXPECT_EQ(preview.inserted, 1);
    EXPECT_EQ(preview.createdReferences, 1);
    EXPECT_EQ(preview.refused.size(), 1);
    EXPECT_EQ(preview.batch, 0);
    ImportOptions stop = realRun();
    stop.onRefusal = OnRefusal::Stop;
    stop.createMissingReferences = true;
    // With Stop, the refusal of row 3 ends the run and the update of row 2 does not stay either.
    const ImportResult stopped = importComponents(sheet, stop);
    EXPECT_TRUE(stopped.stopped);
    EXPECT_EQ(stopped.refused.size(), 1);
    EXPECT_EQ(stopped.refused.at(0).rowNumber, 3);
    EXPECT_EQ(stopped.batch, 0);
    // Stored keeps price 10, Monitori was not made, and neither import table gained a row.
    EXPECT_EQ(components(), QStringList{"Stored|1|0|10|Diskovi"});
    EXPECT_EQ(count("grupe"), 1);
    EXPECT_EQ(count("import_batches"), 0);
    EXPECT_EQ(count("import_changes"), 0);
}

TEST_P(Importing, MissingGroupsAndManufacturersAreMadeWhenAllowed) {
    ImportOptions options = realRun();
    options.createMissingReferences = true;
    const ImportResult result =
        importComponents({{"Naziv", "Grupa", "Proizvođač"},
                          {{"Monitor 24", "Monitori", "Acme"}, {"Monitor 27", "MONITORI", "acme"}}},
                         options);
    // MONITORI and acme find the group and manufacturer the first row made, so each is created
    // only once.
    EXPECT_EQ(result.inserted, 2);
    EXPECT_EQ(result.createdReferences, 2) << "one group and one manufacturer, once each";
    EXPECT_EQ(inst.db()
                  .scalar("SELECT count(*) FROM component JOIN proizvodjaci ON "
                          "f_proizvodjac_Id=proizvodjaci.id WHERE naziv='Acme'")
                  .toInt(),
              2);
}

TEST_P(Importing, UndoDeletesFreeInsertsRevertsUpdatesAndKeepsWhatWasUsedOrChanged) {
    const int kept = addComponent("Updated then edited", "2", 20);
    const int reverted = addComponent("Updated", "1", 10);
    ImportOptions options = realRun();
    options.createMissingReferences = true;
    const ImportResult result = importComponents({{"Naziv", "Barkod", "Prodajna cena", "Grupa"},
                                                  {{"Updated", "1", "15", "Diskovi"},
                                                   {"Updated then edited", "2", "25", "Diskovi"},
                                                   {"Fresh", "3", "30", "Novi"},
                                                   {"Fresh sold", "4", "40", "Diskovi"},
                                                   {"Fresh edited", "5", "50", "Diskovi"},
                                                   {"Updated", "1", "16", "Diskovi"},
                                                   {"Fresh", "3", "31", "Novi"}}},
                                                 options);
    // Rows six and seven repeat Updated and Fresh, so together with the two stored rows there are
    // 4 updates and 3 inserts; group Novi is made for Fresh.
    ASSERT_EQ(result.updated, 4) << "a new row given again in the same file is updated";
    ASSERT_EQ(result.inserted, 3);
    ComponentService components(inst.db());
    // After the import the shop edits one updated row and sells one new one.
    Component edited = components.readComponent(kept);
    edited.setSellPrice(26);
    components.updateComponent(edited);
    const int sold = components.findComponentByBarcode("4")->id();
    // A document row that refers to Fresh sold, which the undo has to keep.
    inst.db().insertRow("comp_out_data", {{"f_out_id", 1}, {"f_comp_id", sold}, {"col", 1}});
    // And gives a new one its price and stock: work the undo must not throw away.
    Component freshEdited = *components.findComponentByBarcode("5");
    freshEdited.setSellPrice(55);
    freshEdited.setQuantity(7);
    components.updateComponent(freshEdited);
    // This import's batch is still the last one, the one undoLastBatch takes back.
    ASSERT_EQ(service.lastBatch()->id, result.batch);

    const UndoResult undo = service.undoLastBatch();
    EXPECT_EQ(undo.batch, result.batch);
    EXPECT_EQ(undo.deleted, 2) << "the fresh component and the group made for it";
    // Updated goes back to 10 while the three kept rows stay: Fresh sold because a document uses
    // it, and Fresh edited and Updated then edited because they changed after the import.
    EXPECT_EQ(undo.reverted, 1);
    EXPECT_EQ(undo.kept, 3);
    QStringList keptRows;
    for (const KeptRow &row : undo.keptRows)
        keptRows << QString("%1 %2 %3")
                        .arg(row.table, row.name)
                        .arg(row.reason == KeptRow::Reason::UsedByDocuments ? "used" : "changed");
    keptRows.sort();
    EXPECT_EQ(keptRows, QStringList({"component Fresh edited changed", "component Fresh sold used",
                                     "component Updated then edited changed"}));
    EXPECT_EQ(components.readComponent(freshEdited.id()).sellPrice(), 55);
    EXPECT_EQ(components.readComponent(freshEdited.id()).quantity(), 7);
    EXPECT_EQ(components.readComponent(reverted).sellPrice(), 10)
        << "the value before the first update of the batch";
    EXPECT_EQ(components.readComponent(kept).sellPrice(), 26);
    EXPECT_FALSE(components.findComponentByBarcode("3").has_value());
    EXPECT_TRUE(components.findComponentByBarcode("4").has_value());
    // Novi went with Fresh, leaving only Diskovi.
    EXPECT_EQ(count("grupe"), 1);
    // With no batch left, a second undo fails with a user message.
    EXPECT_FALSE(service.lastBatch().has_value());
    EXPECT_EQ(failureOf([&] { service.undoLastBatch(); }), "There is no import to undo.");
}

// The second sheet has no group column and matches Disk by name. Each undo takes back one batch,
// first the price change to 12 and then the insert.
TEST_P(Importing, UndoGoesBackOneBatchAtATime) {
    const Sheet first{{"Naziv", "Prodajna cena", "Grupa"}, {{"Disk", "10", "Diskovi"}}};
    const Sheet second{{"Naziv", "Prodajna cena"}, {{"Disk", "12"}}};
    importComponents(first);
    importComponents(second);
    service.undoLastBatch();
    EXPECT_EQ(components(), QStringList{"Disk||0|10|Diskovi"});
    service.undoLastBatch();
    EXPECT_EQ(components(), QStringList());
}

TEST_P(Importing, OtherKindsFollowTheirScreensRules) {
    const ImportResult companies = import(
        ImportKind::Companies,
        {{"Firma", "Grad", "Email"},
         {{"Acme d.o.o.", QString::fromUtf8("Niš"), "a@b.rs"}, {"ACME D.O.O.", "Beograd", ""}}});
    EXPECT_EQ(companies.inserted, 1);
    EXPECT_EQ(companies.updated, 1) << "a name in other letter case is the same company";
    EXPECT_EQ(inst.db().scalar("SELECT city FROM company").toString(), "Beograd");
    EXPECT_EQ(inst.db().scalar("SELECT email FROM company").toString(), "a@b.rs")
        << "an empty cell leaves the stored value";

    // Monitori is new, "diskovi" updates the stored Diskovi, and the 31-letter name is refused for
    // length.
    const ImportResult groups =
        import(ImportKind::Groups, {{"Grupa"}, {{"Monitori"}, {"diskovi"}, {QString(31, u'g')}}});
    EXPECT_EQ(groups.inserted, 1);
    EXPECT_EQ(groups.updated, 1);
    EXPECT_EQ(groups.refused.size(), 1);

    const ImportResult makers = import(ImportKind::Manufacturers, {{"Proizvođač"}, {{"Acme"}}});
    EXPECT_EQ(makers.inserted, 1);

    // Two stored customers named Petar make a match by name ambiguous, so Petar's row is refused.
    // Marko is inserted, and "ne" stores aktivan as 0.
    inst.db().insertRow("customers", {{"naziv", "Petar"}, {"random", 1}});
    inst.db().insertRow("customers", {{"naziv", "Petar"}, {"random", 2}});
    const ImportResult customers =
        import(ImportKind::Customers,
               {{"Kupac", "PIB", "Aktivan"}, {{"Petar", "1", "da"}, {"Marko", "2", "ne"}}});
    EXPECT_EQ(customers.inserted, 1);
    ASSERT_EQ(customers.refused.size(), 1);
    EXPECT_EQ(customers.refused.at(0).reason, "several stored rows have this name");
    EXPECT_EQ(inst.db().scalar("SELECT aktivan FROM customers WHERE naziv='Marko'").toInt(), 0);
}

TEST_P(Importing, AnOlderDatabaseGetsTheImportColumnsAndKeepsItsRows) {
    addComponent("Kept", "1", 10);
    Database &db = inst.db();
    // Version 2 had neither the later columns nor the index of one of them.
    db.run(QStringLiteral("DROP INDEX %1").arg(QLatin1String(schema::invoiceNumberIndex)));
    // Tables added after version 2 are dropped whole; in older tables only the later columns go.
    for (const schema::Table &table : schema::tables()) {
        if (table.sinceVersion > 2) {
            db.run(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table.name)));
            continue;
        }
        for (const schema::Column &column : table.columns)
            if (column.sinceVersion > 2)
                db.run(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                           .arg(QLatin1String(table.name), QLatin1String(column.name)));
    }
    // Marks the schema as version 2 with the dialect's own statements, so the next connection sees
    // an older database.
    for (const QString &statement : db.dialect().markSchemaStatements(2, schema::applicationId))
        db.run(statement);
    // The next workstation to open it brings it up to date.
    const std::unique_ptr<Database> next = inst.openSecondConnection("next");
    // After the upgrade the component stored earlier reads import_batch 0.
    EXPECT_EQ(next->scalar("SELECT count(*) FROM component WHERE import_batch=0").toInt(), 1);
    ImportService upgraded(*next);
    ImportRequest request;
    request.kind = ImportKind::Groups;
    request.headers = {"Naziv"};
    request.rows = {{"Monitori"}};
    request.mapping = mapHeaders(importKindInfo(request.kind), request.headers);
    request.options = realRun();
    // An import through the upgraded connection inserts and records a batch.
    EXPECT_EQ(upgraded.run(request).inserted, 1);
    EXPECT_TRUE(upgraded.lastBatch().has_value());
}

// Runs each TEST_P of Importing with the engines this macro supplies as parameters.
KOVREL_ON_EVERY_ENGINE(Importing);

} // namespace
