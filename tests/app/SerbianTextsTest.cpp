/*
 * Checks that, with srpski.dat loaded as the active language, failures of zip writing and reading,
 * connect-string parsing and language-file reading, the restore refusal, the quit question and the
 * first-run dialog all give the Serbian lines at fixed indexes of that file, with their arguments
 * filled in. SetUp reads the same file into a list that supplies the expected texts and then loads
 * it as the language; TearDown loads English again so later tests do not see Serbian.
 */
#include "admin/BackupArchive.h"
#include "admin/ZipArchive.h"
#include "app/FirstRunDialog.h"
#include "core/Errors.h"
#include "core/Files.h"
#include "data/ConnectString.h"
#include "lang/LanguageFile.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageSetup.h"
#include "lang/LanguageTable.h"
#include "support/TestInstallation.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The trailing slash lets file names be appended directly; KOVREL_SOURCE_DIR is pasted in as a
// string literal at compile time.
const QString languageFolder = QStringLiteral(KOVREL_SOURCE_DIR "/resources/language/");

// Only MessageError is caught, so any other exception still fails the test. A call that throws
// nothing yields the text "(no error)", which then shows up in the failure output.
QString messageOf(const std::function<void()> &failing) {
    try {
        failing();
    } catch (const MessageError &e) {
        return e.message();
    }
    return QStringLiteral("(no error)");
}

// Texts of backup, restore, opening the database, quitting and the first start, read
// while Serbian is the active language.
class SerbianTexts : public ::testing::Test {
protected:
    void SetUp() override {
        // The list read here supplies the expected texts, while loadLanguage makes the same file
        // the active language.
        serbian = kovrel::readLanguageFile(languageFolder + "srpski.dat", 238);
        kovrel::loadLanguage(languageFolder, "srpski.dat", 238);
    }
    void TearDown() override { TestInstallation::loadEnglish(); }

    QStringList serbian;
};

TEST_F(SerbianTexts, ErrorsOfBackupRestoreAndOpeningTheDatabaseAreSerbian) {
    const struct {
        const char *what;
        std::function<void()> failing;
        QString expected;
    } cases[] = {
        {"backup into a folder that cannot exist",
         [] { zip::Writer writer("/proc/no-such-folder/BACKUP_1.zip"); },
         serbian.at(519).arg("/proc/no-such-folder/BACKUP_1.zip")},
        {"restore of a missing archive", [] { zip::Reader reader("/proc/missing.zip"); },
         serbian.at(524).arg("/proc/missing.zip")},
        {"connection file naming an unknown driver",
         [] { connectstring::parse("Driver=Oracle\n", "connectString.vq"); },
         serbian.at(550).arg("connectString.vq", "1", serbian.at(563))},
        {"a language file that is a folder", [] { kovrel::readRegularFile("/proc"); },
         serbian.at(595).arg("/proc")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(messageOf(c.failing), c.expected) << c.what;
    // restoreRefusalOf returns its refusal text instead of throwing. Here it is given a -wal file
    // name.
    EXPECT_EQ(backup::restoreRefusalOf("kovreldb.db-wal", false),
              serbian.at(514).arg("kovreldb.db-wal"));
    // This guards the fixture itself: if the file read were not Serbian, the equal texts above
    // would prove nothing.
    EXPECT_TRUE(serbian.at(519).startsWith(QString::fromUtf8("Arhiva")))
        << "the fixture is Serbian";
}

TEST_F(SerbianTexts, TheQuitQuestionAndTheFirstStartSpeakSerbian) {
    EXPECT_EQ(kovrel::lang(LanguageLine::QuestionQuitWithUnsavedInput), serbian.at(501));
    // The Serbian text must differ from the built-in English one at index 501, so the equality
    // above can only come from the loaded file.
    EXPECT_NE(kovrel::lang(LanguageLine::QuestionQuitWithUnsavedInput),
              LanguageTable::builtInEnglish().at(501));

    // The callback ignores the administrator entered; only the dialog's texts are checked.
    FirstRunDialog firstRun([](const FirstAdministrator &) {});
    const auto *intro = firstRun.findChild<QLabel *>("labelFirstRunIntro");
    ASSERT_NE(intro, nullptr);
    EXPECT_EQ(intro->text(), serbian.at(592));
    EXPECT_EQ(firstRun.findChild<QPushButton *>("btnFirstRunOk")->text(), serbian.at(593));
    EXPECT_EQ(firstRun.findChild<QPushButton *>("btnFirstRunCancel")->text(), serbian.at(419));
}

} // namespace
