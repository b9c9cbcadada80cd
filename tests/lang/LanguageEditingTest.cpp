/*
 * Tests the language editor's helpers: finding a line by how it starts, checking a new language's
 * name, saving a language file through a code page, copying the base language and reading lines
 * again in another code page. The save tests share a fixture that writes an old srpski.dat into
 * the test installation's language folder before each test, so every test can check that a failed
 * save leaves those bytes as they were and no other file behind.
 */
#include "lang/LanguageEditing.h"
#include "lang/LanguageFile.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

// Matching is a case-insensitive prefix test that starts on the line after the given one and
// wraps, so the selected line is tried last.
TEST(LanguageFind, SearchesAfterTheGivenLineAndWrapsToLineZero) {
    const QStringList lines = {"Sale", "x", "Salary", "y", "z", "SALES"};
    struct Case {
        const char *text;
        int after;
        int found;
    } cases[] = {
        {"sal", 0, 2},                    // a find starts at line 1: line 0 comes last
        {"sal", 2, 5},                    // find next
        {"sal", 5, 0},                    // after the end, from line 0 on
        {"sales", 0, 5}, {"sale", -1, 0}, // nothing selected: from line 0
        {"SALE", 5, 0},                   // letter case ignored
        {"q", 0, -1},    {"", 0, -1},
        {"z", 4, 4}, // the selected line itself is the last one tried
    };
    for (const Case &c : cases)
        EXPECT_EQ(kovrel::findLineStartingWith(lines, c.text, c.after), c.found)
            << c.text << " after " << c.after;
    // An empty list gives -1 as a search with no match does.
    EXPECT_EQ(kovrel::findLineStartingWith({}, "a", 0), -1);
}

// The result is the message to show, and an empty string means the name is accepted, non-Latin
// letters included.
TEST(NewLanguageName, NeedsFiveCharactersAndNoPunctuationOfFileNames) {
    const QString tooShort = "Minimum 5 characters!";
    const QString punctuation = "Name must not contain ,.{}[]@!\\/?  ...";
    const std::pair<QString, QString> cases[] = {
        {"", tooShort},           {"abcd", tooShort},
        {"srp.ski", punctuation}, {"abcde", QString()},
        {"srpski", QString()},    {"a,bcde", punctuation},
        {"ab{cde", punctuation},  {"ab}cde", punctuation},
        {"ab[cde", punctuation},  {"ab]cde", punctuation},
        {"ab@cde", punctuation},  {"ab!cde", punctuation},
        {"ab\\cde", punctuation}, {"ab?cde", punctuation},
        {"ab/cde", punctuation},  {QString::fromUtf8("ćirilica"), QString()},
    };
    for (const auto &[name, problem] : cases)
        EXPECT_EQ(kovrel::newLanguageNameProblem(name), problem) << name.toStdString();
}

class LanguageSave : public ::testing::Test {
protected:
    TestInstallation inst{false};
    QString path = inst.folders().language + "srpski.dat";
    QByteArray oldBytes = "Prodaja\r\nPregled prodaje\r\n";

    // Each test starts from these old bytes, so a failed save can be compared against them.
    void SetUp() override {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(oldBytes);
    }
    // The files of the language folder other than the two languages.
    QStringList strayFiles() const {
        // Hidden is included so that a dot-named leftover also counts as a stray file.
        QStringList files = QDir(inst.folders().language).entryList(QDir::Files | QDir::Hidden);
        files.removeAll("english.dat");
        files.removeAll("srpski.dat");
        return files;
    }
};

TEST_F(LanguageSave, ASaveInterruptedHalfWayLeavesTheOldFileAndNoTemporaryFile) {
    const QStringList lines = {"Prodaja", "Pregled prodaje", "Prijem robe", "Radnici"};
    const auto interruptAtLine2 = [](int line) {
        if (line == 2)
            throw UserError("disk full");
    };
    EXPECT_EQ(failureOf([&] { kovrel::writeLanguageFile(path, lines, 238, interruptAtLine2); }),
              "disk full");
    // After the failure the old bytes must still be in place and no other file may be left in the
    // folder.
    EXPECT_EQ(contentOf(path), oldBytes);
    EXPECT_TRUE(strayFiles().isEmpty()) << strayFiles().join(", ").toStdString();

    // Without the callback the same save succeeds, and every line, the last one included, ends
    // with CR LF.
    kovrel::writeLanguageFile(path, lines, 238);
    EXPECT_EQ(contentOf(path), "Prodaja\r\nPregled prodaje\r\nPrijem robe\r\nRadnici\r\n");
}

TEST_F(LanguageSave, ALineTheCodePageCannotStoreIsRefusedBeforeAnythingIsWritten) {
    const QStringList lines = {"Prodaja", QString::fromUtf8("Продаја и ђак")};
    const QString failure = failureOf([&] { kovrel::writeLanguageFile(path, lines, 238); });
    EXPECT_EQ(failure, QString::fromUtf8("Line 1 holds characters that the chosen character set "
                                         "cannot store: Продајиђк. Nothing was saved."));
    EXPECT_EQ(contentOf(path), oldBytes);
    // The same lines in the Cyrillic code page are stored.
    kovrel::writeLanguageFile(path, lines, 204);
    EXPECT_EQ(kovrel::readLanguageFile(path, 204), lines);
}

TEST_F(LanguageSave, ANewLanguageIsACopyOfEnglishReplacingAFileOfItsName) {
    // Copying over an existing srpski.dat replaces its content with that of english.dat.
    kovrel::copyBaseLanguage(inst.folders().language, "srpski");
    EXPECT_EQ(contentOf(path), contentOf(inst.folders().language + "english.dat"));
    kovrel::copyBaseLanguage(inst.folders().language, "novijezik");
    EXPECT_EQ(contentOf(inst.folders().language + "novijezik.dat"), contentOf(path));
}

// The lines are encoded with the first code page and the bytes decoded with the second: plain
// ASCII stays as it is and other letters become whatever the second code page maps the same bytes
// to.
TEST(LanguageRecode, TheSameBytesReadInAnotherCodePage) {
    EXPECT_EQ(kovrel::recodeLines({QString::fromUtf8("čađ"), "abc"}, 238, 204),
              QStringList({QString::fromUtf8("иaр"), "abc"}));
}

} // namespace
