/*
 * Checks the --import command line in two steps. First, a table of argument lists goes through
 * parseCommandLine, each paired with the exact error it must give, or an empty one for acceptance.
 * Then a parameterised fixture writes a CSV into a test installation and runs
 * importFromCommandLine on it. The fixture parses before importing, so every import case also
 * checks that its arguments were accepted. The import test asserts on the exit code, the report
 * text and the rows left in the database.
 */
#include "support/TestInstallation.h"

#include "app/ImportCommand.h"
#include "app/Startup.h"

#include <QFile>
#include <QTextStream>
#include <gtest/gtest.h>

namespace {

TEST(ImportCommandLine, OptionsAreReadAndWrongCombinationsRefused) {
    struct Case {
        QStringList arguments;
        QString error; // empty: accepted
    } cases[] = {
        {{"--import", "components", "list.xlsx"}, ""},
        {{"--import", "customers", "c.csv", "--map", "m.json", "--dry-run", "--mode", "update",
          "--create-missing"},
         ""},
        {{"--import", "components"}, "--import needs KIND and one FILE."},
        {{"--import", "components", "a.csv", "b.csv"}, "--import needs KIND and one FILE."},
        {{"--import", "components", "a.csv", "--mode", "replace"},
         "--mode is one of insert-or-update, insert, update."},
        {{"--dry-run"}, "--dry-run goes only with --import."},
        {{"--map", "m.json"}, "--map goes only with --import."},
        {{"--import", "groups", "g.csv", "--init-db"},
         "--import cannot be given with --init-db, --copy-db-to, --backup, --restore or "
         "--verify-stock."},
    };
    for (const Case &c : cases) {
        // The program name goes first, as in every parse call here; a failing case is reported
        // with its arguments joined by spaces.
        const kovrel::CommandLine command =
            kovrel::parseCommandLine(QStringList("kovrel") + c.arguments);
        EXPECT_EQ(command.error, c.error) << c.arguments.join(' ').toStdString();
    }
    const kovrel::CommandLine full =
        kovrel::parseCommandLine({"kovrel", "--import", "customers", "c.csv", "--map", "m.json",
                                  "--dry-run", "--mode", "update", "--create-missing"});
    EXPECT_EQ(full.mode, kovrel::CommandLine::Mode::Import);
    EXPECT_EQ(full.importKind, "customers");
    EXPECT_EQ(full.importFile, "c.csv");
    EXPECT_EQ(full.importMap, "m.json");
    EXPECT_EQ(full.importMode, "update");
    EXPECT_TRUE(full.importDryRun);
    EXPECT_TRUE(full.importCreateMissing);
    // Without --mode the import mode defaults to insert-or-update.
    EXPECT_EQ(kovrel::parseCommandLine({"kovrel", "--import", "groups", "g.csv"}).importMode,
              "insert-or-update");
}

class ImportCommand : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};

    // Output and errors go into the caller's strings through text streams, so the test can search
    // them afterwards; the result is the import's exit code.
    int run(const QStringList &arguments, QString *output, QString *errors) {
        QTextStream out(output), err(errors);
        const kovrel::CommandLine command =
            kovrel::parseCommandLine(QStringList("kovrel") + arguments);
        EXPECT_EQ(command.error, "");
        return kovrel::importFromCommandLine(inst.home(), command, out, err);
    }
};

TEST_P(ImportCommand, ImportsAFileReportsRefusedRowsAndChangesNothingOnADryRun) {
    const QString file = inst.home() + "/cenovnik.csv";
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
    // A semicolon-separated file with a header row. Row 2 has the price 9,90, which must read as
    // 9.9. Row 3 has a word where the number belongs, so the import finds one new row and one
    // refused row.
    csv.write(QString::fromUtf8("Naziv;Grupa;Prodajna cena\nMiš;Periferija;9,90\n"
                                "Tastatura;Periferija;skupo\n")
                  .toUtf8());
    csv.close();
    QString output, errors;
    // A dry run with a refused row still returns 1, and no row reaches the component table.
    EXPECT_EQ(
        run({"--import", "components", file, "--dry-run", "--create-missing"}, &output, &errors),
        1);
    EXPECT_TRUE(output.contains("dry run, nothing was changed: 1 new, 0 updated, 0 unchanged, "
                                "1 refused"))
        << output.toStdString();
    EXPECT_TRUE(output.contains("row 3, Prodajna cena: not a number")) << output.toStdString();
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM component").toInt(), 0);

    output.clear();
    // The real run stores only the valid row and records the installation's administrator as its
    // creator.
    EXPECT_EQ(run({"--import", "components", file, "--create-missing"}, &output, &errors), 1);
    EXPECT_EQ(inst.db().scalar("SELECT sell_price FROM component").toDouble(), 9.9);
    EXPECT_EQ(inst.db().scalar("SELECT kreiraoId FROM component").toInt(), inst.adminId());

    output.clear();
    // A file that cannot be read returns 1 and reports on the error stream, while an unknown kind
    // returns 2.
    EXPECT_EQ(run({"--import", "customers", inst.home() + "/missing.csv"}, &output, &errors), 1);
    EXPECT_TRUE(errors.contains("The file cannot be read")) << errors.toStdString();
    errors.clear();
    EXPECT_EQ(run({"--import", "pets", file}, &output, &errors), 2);
    EXPECT_TRUE(errors.contains("unknown import kind \"pets\"")) << errors.toStdString();
}

KOVREL_ON_EVERY_ENGINE(ImportCommand);

} // namespace
