/*
 * Drives the import wizard end to end against a fresh test installation: a code-page CSV is
 * written to the installation's home, opened, its column mapping checked and changed, then
 * checked, imported, its refused rows saved and the import undone. The fixture gives each test its
 * own installation, scripted dialog answers and wizard, and inserts one group so that only one of
 * the two rows can find its group. Buttons are pressed by object name through click, which first
 * asserts the button is enabled, so each step also proves the order the wizard requires: a run
 * only after a check.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "catalogue/NamedListService.h"
#include "import/ImportFiles.h"
#include "import/ImportWizard.h"
#include "lang/CodePage.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ImportScreen : public ::testing::Test {
protected:
    TestInstallation inst;
    ScriptedDialogs dialogs;
    ImportWizard wizard;

    // One known group: the first data row names it and is accepted, and the second names another
    // and is refused.
    ImportScreen() { GroupService(inst.db()).insertGroup("Diskovi"); }

    // Writes raw bytes with no text encoding, so the wizard must tell the code page from the
    // bytes; EXPECT rather than ASSERT because an ASSERT cannot be used in a function that returns
    // a value.
    QString writeFile(const QString &name, const QByteArray &bytes) {
        const QString path = inst.home() + "/" + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    void click(const char *button) {
        auto *widget = childNamed<QPushButton>(&wizard, button);
        // A click on a disabled button does nothing, so asserting first stops the test here with
        // the button's name instead of failing later.
        ASSERT_TRUE(widget->isEnabled()) << button;
        QTest::mouseClick(widget, Qt::LeftButton);
    }
    // Counts what reached the database, to tell a check, which writes nothing, from a run.
    int components() { return inst.db().scalar("SELECT count(*) FROM component").toInt(); }
    QString counts() { return childNamed<QLabel>(&wizard, "labImportCounts")->text(); }
};

TEST_F(ImportScreen, CheckThenImportSaveTheRefusedRowsAndUndo) {
    // A Windows export in the code page, with a column the shop does not import.
    const QString text = QString::fromUtf8("Šifra;Naziv;Grupa;Cena;Napomena\n"
                                           "1;Čvrsti disk;Diskovi;99,90;x\n"
                                           "2;Kabl;Nepoznata;3;y\n");
    // The bytes are encoded for character set 238, and the wizard must show Windows-1250 in its
    // encoding box after reading them.
    const QString file = writeFile("cenovnik.csv", kovrel::encodeCodePage(text, 238));
    wizard.openFile(file);
    EXPECT_EQ(childNamed<QComboBox>(&wizard, "cbImportEncoding")->currentText(), "Windows-1250");
    // Expected automatic mapping per column: empty data means not imported, so the first and last
    // columns start unmapped.
    const QStringList expectedFields = {"", "comp_name", "f_group_id", "sell_price", ""};
    for (int column = 0; column < expectedFields.size(); ++column) {
        auto *combo = childNamed<QComboBox>(
            &wizard, QStringLiteral("cbImportField%1").arg(column).toLatin1().constData());
        EXPECT_EQ(combo->currentData().toString(), expectedFields.at(column)) << column;
    }
    // "Šifra" is the supplier's code: the user maps it to the bar code.
    auto *codeCombo = childNamed<QComboBox>(&wizard, "cbImportField0");
    codeCombo->setCurrentIndex(codeCombo->findData("barkod"));
    // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the test
    // emits it for the wizard to react as to a user.
    emit codeCombo->activated(codeCombo->currentIndex());
    EXPECT_FALSE(childNamed<QPushButton>(&wizard, "btnImportRun")->isEnabled())
        << "nothing is imported before a check";

    click("btnImportCheck");
    EXPECT_TRUE(counts().startsWith("New: 1, updated: 0, unchanged: 0, refused: 1"))
        << counts().toStdString();
    EXPECT_EQ(components(), 0);
    auto *refused = childNamed<QTableView>(&wizard, "gridImportRefused");
    ASSERT_EQ(refused->model()->rowCount(), 1);
    // Column 2 of the refused grid holds the reason.
    EXPECT_EQ(refused->model()->index(0, 2).data().toString(), "no group of this name: Nepoznata");

    click("btnImportRun");
    EXPECT_EQ(components(), 1);
    EXPECT_EQ(inst.db().scalar("SELECT comp_name FROM component").toString(),
              QString::fromUtf8("Čvrsti disk"));
    EXPECT_FALSE(childNamed<QPushButton>(&wizard, "btnImportRun")->isEnabled())
        << "a second import needs a new check";

    const QString report = inst.home() + "/odbijeni.csv";
    // The scripted save dialog answers its next file question with this path.
    dialogs.fileAnswers.enqueue(report);
    click("btnImportSaveReport");
    const QList<QStringList> rows = importfile::readTableFile(report).rows;
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows.at(0), (QStringList{QString::fromUtf8("Šifra"), "Naziv", "Grupa", "Cena",
                                       "Napomena", "Row", "Column", "Reason"}));
    EXPECT_EQ(rows.at(1), (QStringList{"2", "Kabl", "Nepoznata", "3", "y", "3", "Grupa",
                                       "no group of this name: Nepoznata"}));

    // Undo asks one yes or no question first; the queued yes confirms it and the imported
    // component is removed.
    dialogs.yesNoAnswers.enqueue(true);
    click("btnImportUndo");
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_EQ(components(), 0);
    EXPECT_FALSE(childNamed<QPushButton>(&wizard, "btnImportUndo")->isEnabled());
}

} // namespace
