/*
 * Tests reading, writing and loading of language files: line endings and code pages when reading,
 * CP1250 with CR LF when writing, missing lines taken from the built-in English table, the
 * start-up choice of a stored language through settings, the refusal of files that are not 8-bit
 * text, and the listing of languages. Several tests replace the process-wide LanguageTable
 * contents and end with TestInstallation::loadEnglish so that later tests see English again. The
 * start-up tests use a QSettings store and check which values loadLanguageAtStart writes back to
 * it.
 */
#include "lang/LanguageFile.h"
#include "core/Errors.h"
#include "lang/CodePage.h"
#include "lang/LanguageSetup.h"
#include "lang/LanguageTable.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// ASSERT is allowed here because the helper returns void, but a failed open ends only this helper,
// not the calling test.
void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A test parameter: the name used in the generated test name, and the line-ending bytes.
struct Endings {
    const char *name;
    const char *eol;
};

class LanguageLineEndings : public ::testing::TestWithParam<Endings> {};

TEST_P(LanguageLineEndings, EveryEndingGivesTheSameLinesAndEmptyLinesKeepTheirNumber) {
    const QByteArray eol = GetParam().eol;
    // "Čačak", "" and "Šta" in Windows-1250.
    const QByteArray bytes = "\xC8"
                             "a\xE8"
                             "ak" +
                             eol + eol +
                             "\x8A"
                             "ta" +
                             eol + "last";
    TestInstallation inst(false);
    const QString path = inst.folders().language + "test.dat";
    writeBytes(path, bytes);
    // Two endings in a row give an empty entry, so later lines keep their numbers, and a last line
    // with no ending is still read.
    const QStringList lines = kovrel::readLanguageFile(path, 238);
    EXPECT_EQ(lines,
              QStringList({QString::fromUtf8("Čačak"), "", QString::fromUtf8("Šta"), "last"}));
}

// Each instance is named after its Endings name: CRLF, LF and CR.
INSTANTIATE_TEST_SUITE_P(Files, LanguageLineEndings,
                         ::testing::Values(Endings{"CRLF", "\r\n"}, Endings{"LF", "\n"},
                                           Endings{"CR", "\r"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LanguageFile, WritesCp1250WithCrLfAfterEveryLine) {
    TestInstallation inst(false);
    const QString path = inst.folders().language + "out.dat";
    // Every line gets CR LF, the empty last one too, so two lines give two endings.
    kovrel::writeLanguageFile(path, {QString::fromUtf8("Čačak"), ""}, 238);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xC8"
                                         "a\xE8"
                                         "ak\r\n\r\n"));
    // A missing file is reported as a UserError, not as an empty list.
    EXPECT_THROW(kovrel::readLanguageFile(inst.folders().language + "missing.dat", 238), UserError);
}

TEST(LanguageFile, CodePagesFollowTheCharacterSet) {
    // The number passed selects the code page, so the same byte decodes to a different letter
    // under 238, 204 and 1.
    EXPECT_EQ(kovrel::decodeCodePage("\xE8", 238), QString::fromUtf8("č"));
    EXPECT_EQ(kovrel::decodeCodePage("\xE8", 204), QString::fromUtf8("и"));
    EXPECT_EQ(kovrel::decodeCodePage("\xE8", 1), QString::fromUtf8("è"));
    EXPECT_EQ(kovrel::encodeCodePage(QString::fromUtf8("ž"), 238), QByteArray("\x9E"));
    // charSetIndexOf gives the position of a character set number in the known list, and -1 for a
    // number not in it.
    EXPECT_EQ(kovrel::charSetIndexOf(204), 2);
    EXPECT_EQ(kovrel::charSetIndexOf(99), -1);
}

TEST(LanguageTableLines, LinesPastTheEndOfAShortFileAreTheBuiltInEnglishOnes) {
    const QStringList english = kovrel::readLanguageFile(
        QStringLiteral(KOVREL_SOURCE_DIR "/resources/language/english.dat"), 238);
    // The built-in table must equal the shipped english.dat and hold at least the required number
    // of lines.
    EXPECT_EQ(LanguageTable::builtInEnglish(), english);
    ASSERT_GE(english.size(), kovrel::requiredLanguageLines);

    LanguageTable::instance().setLines({"a", "b"});
    EXPECT_EQ(kovrel::lineNumbered(1), "b");
    EXPECT_EQ(kovrel::lineNumbered(2), english.at(2));
    EXPECT_EQ(kovrel::lineNumbered(362), english.at(362));
    EXPECT_EQ(LanguageTable::instance().count(), 2); // the table itself stays the file's
    EXPECT_EQ(kovrel::lineNumbered(-1), "");
    EXPECT_EQ(kovrel::lineNumbered(100000), "");

    // After English is loaded again, every required line must have visible text.
    TestInstallation::loadEnglish();
    for (int n = 0; n < kovrel::requiredLanguageLines; ++n)
        EXPECT_FALSE(kovrel::lineNumbered(n).trimmed().isEmpty()) << "line " << n;
}

TEST(LanguageStart, AMissingStoredLanguageFallsBackToEnglish) {
    TestInstallation inst(false);
    QSettings registry("Halvorn", "Kovrel");
    // A stored name of a file that does not exist gives one notice, the setting rewritten to
    // english.dat and CharSet set to 238.
    registry.setValue("language", "klingon.dat");
    const kovrel::LanguageStartResult result =
        kovrel::loadLanguageAtStart(registry, inst.folders().language);
    EXPECT_FALSE(result.baseMissing);
    EXPECT_EQ(result.notices,
              QStringList({"File klingon.dat does not exist. Default language will be loaded."}));
    EXPECT_EQ(registry.value("language").toString(), "english.dat");
    EXPECT_FALSE(result.hideLoginChoice);
    EXPECT_TRUE(registry.contains("loginLanguage"));
    EXPECT_EQ(registry.value("CharSet").toInt(), 238);
    EXPECT_GE(LanguageTable::instance().count(), 363);

    // A second start with the settings the first one wrote, loginLanguage among them, reports
    // hideLoginChoice.
    EXPECT_TRUE(kovrel::loadLanguageAtStart(registry, inst.folders().language).hideLoginChoice);
}

// "old 0", "old 1", ...: a translation with fewer lines than the program reads.
QByteArray shortLanguageFile(int lines) {
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += "old " + QByteArray::number(i) + "\r\n";
    return bytes;
}

TEST(LanguageStart, AShortLanguageIsLoadedItsMissingLinesAreEnglishAndTheUserIsToldOnce) {
    TestInstallation inst(false);
    // A file of 100 lines, fewer than the 363 the notice counts against.
    writeBytes(inst.folders().language + "old.dat", shortLanguageFile(100));
    QSettings registry("Halvorn", "Kovrel");
    registry.setValue("language", "old.dat");

    const kovrel::LanguageStartResult result =
        kovrel::loadLanguageAtStart(registry, inst.folders().language);
    // Exactly one notice is given and the short file stays the stored language.
    ASSERT_EQ(result.notices.size(), 1);
    EXPECT_EQ(result.notices.first(), "Language file \"old.dat\" has only 100 of its 363 lines; "
                                      "the missing lines are shown in English.");
    EXPECT_EQ(registry.value("language").toString(), "old.dat");
    EXPECT_EQ(kovrel::lineNumbered(99), "old 99");
    EXPECT_EQ(kovrel::lineNumbered(100), LanguageTable::builtInEnglish().at(100));

    // The notice is not repeated on the next start, and loadLanguage returns no notices for this
    // file or for english.dat.
    EXPECT_TRUE(kovrel::loadLanguageAtStart(registry, inst.folders().language).notices.isEmpty());
    EXPECT_TRUE(kovrel::loadLanguage(inst.folders().language, "old.dat", 238).isEmpty());
    EXPECT_TRUE(kovrel::loadLanguage(inst.folders().language, "english.dat", 238).isEmpty());
}

// "<prefix> 0", "<prefix> 1", ...
QByteArray numberedLines(const QByteArray &prefix, int lines) {
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += prefix + ' ' + QByteArray::number(i) + "\r\n";
    return bytes;
}

TEST(LanguageStart, TheLinesAShortFileLacksComeFromTheBuiltInEnglishOnly) {
    TestInstallation inst(false);
    const int builtInLines = static_cast<int>(LanguageTable::builtInEnglish().size());
    ASSERT_GT(builtInLines, 400);
    // A shop's own english.dat, worded unlike the built-in copy: it never stands in.
    writeBytes(inst.folders().language + "english.dat", numberedLines("base", 400));
    writeBytes(inst.folders().language + "old.dat", numberedLines("old", 100));
    // The missing lines must come from the built-in table even though an english.dat of 400 lines
    // is on disk.
    kovrel::loadLanguage(inst.folders().language, "old.dat", 238);

    const struct {
        int line;
        QString text;
    } cases[] = {
        {0, "old 0"},
        {99, "old 99"},
        {100, LanguageTable::builtInEnglish().at(100)},
        {399, LanguageTable::builtInEnglish().at(399)},
        {builtInLines - 1, LanguageTable::builtInEnglish().last()},
        {builtInLines, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kovrel::lineNumbered(c.line), c.text) << "line " << c.line;
    // The editor edits and saves the file's own lines only.
    EXPECT_EQ(LanguageTable::instance().count(), 100);
    EXPECT_EQ(LanguageTable::instance().lines().last(), "old 99");
    // Puts English back for the tests that follow.
    TestInstallation::loadEnglish();
}

TEST(LanguageLines, EveryNamedLineReadsEnglishDatsTextWhenTheActiveFileLacksIt) {
    const QStringList english = kovrel::readLanguageFile(
        QStringLiteral(KOVREL_SOURCE_DIR "/resources/language/english.dat"), 238);
    LanguageTable::instance().setLines({"only line 0"});
    for (const LanguageLine line : kovrel::namedLanguageLines) {
        const int number = static_cast<int>(line);
        if (number == 0)
            continue;
        ASSERT_LT(number, english.size());
        EXPECT_EQ(kovrel::lang(line), english.at(number)) << "line " << number;
    }
    EXPECT_EQ(kovrel::lang(LanguageLine::Sale), "only line 0");
    TestInstallation::loadEnglish();
}

// A FIFO named like a language or settings file: opening it for reading would wait for a
// writer for ever.
QString makeFifo(const QString &path) {
    // mkfifo returns 0 on success; 0600 gives the owner read and write.
    EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    return path;
}

// Writes each UTF-16 code unit as two bytes, high byte first when bigEndian, with no byte-order
// mark; callers add one where a case needs it.
QByteArray utf16(const QString &text, bool bigEndian) {
    QByteArray bytes;
    for (const QChar c : text) {
        const char high = static_cast<char>(c.unicode() >> 8);
        const char low = static_cast<char>(c.unicode() & 0xFF);
        bytes += bigEndian ? QByteArray{&high, 1} + QByteArray{&low, 1}
                           : QByteArray{&low, 1} + QByteArray{&high, 1};
    }
    return bytes;
}

// Each case makes one kind of bad file, and the failure must name the file's path and give the
// case's message: a FIFO, a folder, UTF-16 with either byte-order mark, and little-endian UTF-16
// without one.
TEST(LanguageFile, FilesThatAreNotEightBitTextAreRefusedWithAClearMessage) {
    TestInstallation inst(false);
    const QString folder = inst.folders().language;
    const QString lines = QStringLiteral("Sale\r\nSales overview\r\n");
    struct Case {
        const char *name;
        std::function<void(const QString &)> make;
        QString message;
    } cases[] = {
        {"fifo.dat", [](const QString &path) { makeFifo(path); }, "is not a regular file."},
        {"folder.dat", [](const QString &path) { QDir().mkpath(path); }, "is not a regular file."},
        {"utf16le-bom.dat",
         [&](const QString &path) { writeBytes(path, "\xFF\xFE" + utf16(lines, false)); },
         "is UTF-16 text. Save it as 8-bit text in the code page of its character set."},
        {"utf16be-bom.dat",
         [&](const QString &path) { writeBytes(path, "\xFE\xFF" + utf16(lines, true)); },
         "is UTF-16 text."},
        {"utf16le.dat", [&](const QString &path) { writeBytes(path, utf16(lines, false)); },
         "is UTF-16 text."},
    };
    for (const Case &c : cases) {
        const QString path = folder + c.name;
        c.make(path);
        const QString failure = failureOf([&] { kovrel::readLanguageFile(path, 238); });
        EXPECT_TRUE(failure.contains(path) && failure.contains(c.message))
            << c.name << ": " << failure.toStdString();
    }

    // A single stray NUL in a damaged file does not make it UTF-16.
    writeBytes(folder + "stray.dat", "Sale\r\nSa" + QByteArray(1, '\0') + "les overview\r\n");
    // A single NUL is accepted and both lines are read, while the ASCII text of the mark-less
    // UTF-16 case has a NUL in every other byte and is refused.
    EXPECT_EQ(kovrel::readLanguageFile(folder + "stray.dat", 238).size(), 2);
}

// For each unreadable stored language, the test expects one notice naming the file and ending with
// the default-language sentence, the setting switched to english.dat and the table equal to
// built-in English.
TEST(LanguageStart, AStoredLanguageThatCannotBeReadIsReplacedByEnglish) {
    TestInstallation inst(false);
    writeBytes(inst.folders().language + "wide.dat", "\xFF\xFE" + utf16("Sale\r\n", false));
    makeFifo(inst.folders().language + "pipe.dat");
    for (const char *stored : {"wide.dat", "pipe.dat"}) {
        QSettings registry("Halvorn", "Kovrel");
        registry.setValue("language", stored);
        const kovrel::LanguageStartResult result =
            kovrel::loadLanguageAtStart(registry, inst.folders().language);
        ASSERT_EQ(result.notices.size(), 1) << stored;
        EXPECT_TRUE(result.notices.first().contains(stored)) << stored;
        EXPECT_TRUE(result.notices.first().endsWith(" Default language will be loaded."));
        EXPECT_EQ(registry.value("language").toString(), "english.dat");
        EXPECT_EQ(LanguageTable::instance().lines(), LanguageTable::builtInEnglish());
    }
}

// Without english.dat the start reports baseMissing and the listing is empty.
TEST(LanguageStart, TheBaseLanguageMustExist) {
    TestInstallation inst(false);
    QFile::remove(inst.folders().language + "english.dat");
    QSettings registry("Halvorn", "Kovrel");
    EXPECT_TRUE(kovrel::loadLanguageAtStart(registry, inst.folders().language).baseMissing);
    EXPECT_TRUE(kovrel::listLanguages(inst.folders().language).isEmpty());
}

// Only .dat files are listed, by name without the extension.
TEST(LanguageStart, ListsLanguagesByFileName) {
    TestInstallation inst(false);
    writeBytes(inst.folders().language + "srpski.dat", "x\r\n");
    writeBytes(inst.folders().language + "notes.txt", "x\r\n");
    EXPECT_EQ(kovrel::listLanguages(inst.folders().language), QStringList({"english", "srpski"}));
}

} // namespace
