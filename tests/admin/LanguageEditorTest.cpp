/*
 * Tests LanguageEditor, the screen that edits the lines of a language file. The fixture writes a
 * four-line Serbian file in CP1250 and creates the editor with English and Serbian. It then finds
 * the line list, line edit, line-number label and language combo by object name. Tests drive those
 * widgets and buttons, then check three things: the global table through kovrel::lang, the file
 * bytes through contentOf, and the stored settings. ScriptedDialogs answers prompts and questions
 * from queues filled in advance and records errors and questions. The last test reaches the editor
 * through AdministrationArea to check the prompt on leaving its page.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "admin/AdministrationArea.h"
#include "admin/LanguageEditor.h"
#include "data/Session.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// "Prodaja", "Pregled prodaje", ...: a small Serbian file in CP1250 ("Čačak" is line 2).
const QByteArray serbianBytes = "Prodaja\r\nPregled prodaje\r\n\xC8"
                                "a\xE8"
                                "ak\r\nsale\r\n";

class LanguageEditorTest : public ::testing::Test {
protected:
    // The Serbian file is written before the editor exists, so choosing index 1 later loads
    // exactly these bytes.
    void SetUp() override {
        QFile file(folder() + "srpski.dat");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(serbianBytes);
        file.close();
        editor = std::make_unique<LanguageEditor>();
        // The combo starts on "english"; tests switch to Serbian by setting index 1.
        editor->setLanguages({"english", "srpski"}, 0);
        lines = childNamed<QListWidget>(editor.get(), "JEZIK");
        lineText = childNamed<QLineEdit>(editor.get(), "EditJezik");
        lineNumber = childNamed<QLabel>(editor.get(), "LabelBrojLinije");
        languages = childNamed<QComboBox>(editor.get(), "cbLanguage");
    }
    QString folder() const { return inst.folders().language; }
    void press(const char *button) { childNamed<QPushButton>(editor.get(), button)->click(); }
    // Selecting the row first matters: Return commits the edit into the row that is current. With
    // no row selected it changes nothing, as FindFindNextAndGoToLine checks.
    void translate(int line, const QString &text) {
        lines->setCurrentRow(line);
        lineText->setText(text);
        QTest::keyClick(lineText, Qt::Key_Return);
    }
    // Reads the same organisation and application settings in which the editor stores "language"
    // and "CharSet".
    QString registryValue(const char *key) const {
        return QSettings("Halvorn", "Kovrel").value(key).toString();
    }

    // Declared before session so that the session is built from this installation's folders.
    TestInstallation inst{false};
    Session session{inst.folders()};
    ScriptedDialogs dialogs;
    std::unique_ptr<LanguageEditor> editor;
    QListWidget *lines = nullptr;
    QLineEdit *lineText = nullptr;
    QLabel *lineNumber = nullptr;
    QComboBox *languages = nullptr;
};

// A committed line changes the table at once but the file only on save. Saving also asks the
// program to apply the language, and it is made active only by its own button.
TEST_F(LanguageEditorTest, ATranslatedLineIsInTheTableAtOnceAndSaveWritesTheFileAndAppliesIt) {
    QSignalSpy applied(editor.get(), &LanguageEditor::languageApplyRequested);
    languages->setCurrentIndex(1);
    // The four lines of the file, one per row, the last being "sale".
    ASSERT_EQ(lines->count(), 4);
    EXPECT_EQ(lines->item(2)->text(), QString::fromUtf8("Čačak"));

    lines->setCurrentRow(1);
    EXPECT_EQ(lineText->text(), "Pregled prodaje");
    EXPECT_EQ(lineNumber->text(), "1");
    translate(1, QString::fromUtf8("Pregled prodaje – račun"));
    EXPECT_EQ(kovrel::lang(LanguageLine::SalesOverview),
              QString::fromUtf8("Pregled prodaje – račun"))
        << "messages at once";
    EXPECT_EQ(contentOf(folder() + "srpski.dat"), serbianBytes) << "not saved yet";
    // FlatButton5 appends an empty fifth line and selects it.
    press("FlatButton5"); // an empty line is added and selected
    EXPECT_EQ(lines->count(), 5);
    EXPECT_EQ(lines->currentRow(), 4);
    translate(4, QString::fromUtf8("Šta"));

    EXPECT_TRUE(applied.isEmpty());
    // Saving emits languageApplyRequested once.
    press("ButtonSnimiJezikOdmah");
    EXPECT_EQ(applied.size(), 1);
    // The file is rewritten in the same code page, with CRLF after every line, including the added
    // fifth.
    EXPECT_EQ(contentOf(folder() + "srpski.dat"), "Prodaja\r\nPregled prodaje \x96 ra\xE8un\r\n\xC8"
                                                  "a\xE8"
                                                  "ak\r\nsale\r\n\x8A"
                                                  "ta\r\n");
    // Only btnSetAsDefaultLanguage stores the file name under "language", and it emits the apply
    // signal a second time.
    EXPECT_NE(registryValue("language"), "srpski.dat") << "saving does not make it active";
    press("btnSetAsDefaultLanguage");
    EXPECT_EQ(registryValue("language"), "srpski.dat");
    EXPECT_EQ(applied.size(), 2);
    // After saving, the editor has nothing to offer for saving, so no question was queued or
    // asked.
    EXPECT_TRUE(dialogs.questions.isEmpty()) << "nothing left unsaved to ask about";
}

TEST_F(LanguageEditorTest, FindFindNextAndGoToLine) {
    languages->setCurrentIndex(1);
    auto *find = childNamed<QLineEdit>(editor.get(), "EditFindInJezik");
    auto *goTo = childNamed<QLineEdit>(editor.get(), "FlatEditGoToLine");
    auto *marker = childNamed<QLabel>(editor.get(), "LabelnumberLine");

    // "p" begins lines 0 and 1: the find starts at line 1, line 0 comes after the end.
    find->setText("p");
    EXPECT_EQ(lines->currentRow(), 1);
    press("FlatButton6");
    EXPECT_EQ(lines->currentRow(), 0);
    EXPECT_EQ(lineText->text(), "Prodaja");
    find->setText(QString::fromUtf8("čA"));
    EXPECT_EQ(lines->currentRow(), 2);
    // With no match, the selection is cleared, but the edit and the line-number label keep their
    // last values.
    find->setText("nothing");
    EXPECT_EQ(lines->currentRow(), -1);
    EXPECT_EQ(lineText->text(), QString::fromUtf8("Čačak")) << "the edit stays as it was";
    EXPECT_EQ(lineNumber->text(), "2");

    // A valid line number selects that row and sets the marker to "#".
    goTo->setText("3");
    EXPECT_EQ(marker->text(), "#");
    EXPECT_EQ(lines->currentRow(), 3);
    EXPECT_EQ(lineText->text(), "sale");
    // Each value is rejected: not a number, past the last row (3), negative, or empty. Rejection
    // shows "?" and clears the edit, the label and the selection.
    for (const char *bad : {"abc", "4", "-1", ""}) {
        // Resetting to a valid value first makes each bad value a real text change. Otherwise
        // setting "" twice in a row would emit nothing.
        goTo->setText("3");
        goTo->setText(bad);
        EXPECT_EQ(marker->text(), "?") << bad;
        EXPECT_EQ(lineText->text(), "") << bad;
        EXPECT_EQ(lineNumber->text(), "") << bad;
        EXPECT_EQ(lines->currentRow(), -1) << bad;
    }
    // With no line selected, Enter changes nothing.
    lineText->setText("lost");
    // There is no selected row to receive "lost", so nothing is marked unsaved.
    QTest::keyClick(lineText, Qt::Key_Return);
    EXPECT_FALSE(editor->hasUnsavedChanges());
}

TEST_F(LanguageEditorTest, NewLanguagesFollowTheNameRulesAndAskBeforeOverwriting) {
    // An empty answer stands for cancelling the prompt, which is reported with the same
    // minimum-length error as a short name.
    struct Case {
        const char *name;
        std::optional<QString> answer;
        const char *error;
    } refused[] = {
        {"cancelled", std::nullopt, "Minimum 5 characters!"},
        {"four letters", QString("abcd"), "Minimum 5 characters!"},
        {"a dot", QString("srp.ski"), "Name must not contain ,.{}[]@!\\/?  ..."},
    };
    // Cleared each time, so errors holds only the current case's message.
    for (const Case &c : refused) {
        dialogs.clear();
        dialogs.textAnswers.enqueue(c.answer);
        press("btnNewLanguage");
        EXPECT_EQ(dialogs.errors, QStringList({c.error})) << c.name;
        EXPECT_EQ(languages->count(), 2) << c.name;
    }
    // The prompt text is checked once, from the last case, since each case clears the recorded
    // prompts.
    EXPECT_EQ(dialogs.prompts.value(0), "language : ");

    // An existing file and the answer No: the file is loaded unchanged.
    dialogs.clear();
    // The existing name is followed by "No" to the overwrite question.
    dialogs.textAnswers.enqueue(QString("srpski"));
    dialogs.yesNoAnswers.enqueue(false);
    press("btnNewLanguage");
    EXPECT_EQ(dialogs.questions, QStringList({"File exists! Overwrite?"}));
    EXPECT_EQ(contentOf(folder() + "srpski.dat"), serbianBytes);
    EXPECT_EQ(languages->count(), 2) << "no second entry of the same name";
    EXPECT_EQ(languages->currentText(), "srpski");
    EXPECT_EQ(kovrel::lang(LanguageLine::Sale), "Prodaja");

    // A new name: a copy of English, appended, selected and loaded.
    dialogs.clear();
    // A new name gets a copy of english.dat, becomes a new combo entry, is selected and loaded, so
    // the table equals the built-in English lines.
    dialogs.textAnswers.enqueue(QString("hrvatski"));
    press("btnNewLanguage");
    EXPECT_TRUE(dialogs.questions.isEmpty());
    EXPECT_EQ(contentOf(folder() + "hrvatski.dat"), contentOf(folder() + "english.dat"));
    EXPECT_EQ(languages->currentText(), "hrvatski");
    EXPECT_EQ(LanguageTable::instance().lines(), LanguageTable::builtInEnglish());

    // An existing file and Yes: English replaces it.
    dialogs.textAnswers.enqueue(QString("srpski"));
    // Nothing is cleared before this step. The error check below therefore covers both this
    // overwrite and the new-file step before it.
    dialogs.yesNoAnswers.enqueue(true);
    press("btnNewLanguage");
    EXPECT_EQ(contentOf(folder() + "srpski.dat"), contentOf(folder() + "english.dat"));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
}

// The first half answers Yes, which saves Serbian before English is loaded. The second half
// answers No, which drops the edit and reloads the saved file.
TEST_F(LanguageEditorTest, UnsavedChangesAreOfferedForSavingBeforeAnotherLanguageIsPicked) {
    languages->setCurrentIndex(1);
    translate(0, "Prodaja robe");
    // Queued before switching, because the switch itself asks the question.
    dialogs.yesNoAnswers.enqueue(true);
    languages->setCurrentIndex(0);
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions.first().contains("srpski"));
    EXPECT_TRUE(contentOf(folder() + "srpski.dat").startsWith("Prodaja robe\r\n"));
    EXPECT_EQ(kovrel::lang(LanguageLine::Sale), LanguageTable::builtInEnglish().at(0));

    // No: the changes are dropped and the table is the file's again.
    languages->setCurrentIndex(1);
    translate(0, "Izgubljeno");
    dialogs.yesNoAnswers.enqueue(false);
    EXPECT_TRUE(editor->offerToSaveChanges());
    EXPECT_EQ(kovrel::lang(LanguageLine::Sale), "Prodaja robe");
    EXPECT_FALSE(editor->hasUnsavedChanges());
    EXPECT_TRUE(contentOf(folder() + "srpski.dat").startsWith("Prodaja robe\r\n"));
}

// english.dat is removed, so loading it fails with one error. The combo returns to "srpski", and
// the table keeps the Serbian lines.
TEST_F(LanguageEditorTest, AFileThatCannotBeLoadedKeepsTheTableAndTheChoice) {
    languages->setCurrentIndex(1);
    QFile::remove(folder() + "english.dat");
    languages->setCurrentIndex(0);
    EXPECT_EQ(dialogs.errors.size(), 1);
    EXPECT_EQ(languages->currentText(), "srpski");
    EXPECT_EQ(kovrel::lang(LanguageLine::Sale), "Prodaja");
}

// Changing the character set stores its value under "CharSet". It also re-reads the same file
// bytes in that set's code page, changing both the list and the table, and asks once for the
// language to be applied.
TEST_F(LanguageEditorTest, TheCharacterSetIsStoredAndTheLinesAreReadInItsCodePage) {
    auto *charSets = childNamed<QComboBox>(editor.get(), "ComboCharSet");
    // Fourteen character sets are offered, with "European" selected by default.
    EXPECT_EQ(charSets->count(), 14);
    EXPECT_EQ(charSets->currentText(), "European");
    languages->setCurrentIndex(1);
    QSignalSpy applied(editor.get(), &LanguageEditor::languageApplyRequested);
    charSets->setCurrentIndex(charSets->findText("Western"));
    EXPECT_EQ(registryValue("CharSet"), "1");
    EXPECT_EQ(kovrel::lang(LanguageLine::GoodsReceipt), QString::fromUtf8("Èaèak"))
        << "the same bytes in CP1252";
    EXPECT_EQ(lines->item(2)->text(), QString::fromUtf8("Èaèak"));
    EXPECT_EQ(applied.size(), 1);
    // Changes not yet saved are kept, read the new way.
    translate(0, QString::fromUtf8("Šta"));
    charSets->setCurrentIndex(charSets->findText("European"));
    EXPECT_EQ(registryValue("CharSet"), "238");
    EXPECT_EQ(kovrel::lang(LanguageLine::Sale), QString::fromUtf8("Šta"));
    EXPECT_EQ(kovrel::lang(LanguageLine::GoodsReceipt), QString::fromUtf8("Čačak"));
}

// Return puts the text into the language table, so the area's input check sees nothing left
// unsaved. Leaving the page asks once about the unsaved language lines, and "Yes" writes
// english.dat.
TEST(LanguagePage, LeavingTheLanguagePageWithUnsavedChangesAsksToSaveThem) {
    TestInstallation inst(false);
    Session session(inst.folders());
    ScriptedDialogs dialogs;
    AdministrationArea area;
    // Fills the tab titles from the language table, so the title of tab 3 can be compared with
    // LanguageTab.
    area.applyLanguage();
    auto *pages = area.findChild<QTabWidget *>("PageControl1");
    area.showPage(3);
    EXPECT_EQ(pages->currentWidget()->objectName(), "TabSheet4");
    EXPECT_EQ(pages->tabText(3), kovrel::lang(LanguageLine::LanguageTab));
    auto *editor = area.findChild<LanguageEditor *>();
    ASSERT_NE(editor, nullptr);
    editor->setLanguages({"english"}, 0);
    auto *lines = area.findChild<QListWidget *>("JEZIK");
    EXPECT_EQ(lines->count(), LanguageTable::instance().count());
    lines->setCurrentRow(0);
    auto *edit = area.findChild<QLineEdit *>("EditJezik");
    edit->setText("Selling");
    QTest::keyClick(edit, Qt::Key_Return);
    // The field no longer holds unsaved text, because Return moved it into the table.
    EXPECT_FALSE(area.hasUnsavedInput()) << "the table, not the field, holds the work";

    dialogs.yesNoAnswers.enqueue(true);
    area.showPage(0);
    EXPECT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(contentOf(inst.folders().language + "english.dat").startsWith("Selling\r\n"));
    // Entering and leaving the page again after the save finds nothing to save, so nothing new is
    // asked.
    area.showPage(3);
    area.showPage(1);
    EXPECT_EQ(dialogs.questions.size(), 1) << "nothing changed since";
}

} // namespace
