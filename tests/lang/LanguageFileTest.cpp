#include "lang/LanguageFile.h"
#include "core/Errors.h"
#include "lang/CodePage.h"
#include "lang/LanguageSetup.h"
#include "lang/LanguageTable.h"
#include "support/TestInstallation.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

void writeBytes(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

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
    const QStringList lines = kovrel::readLanguageFile(path, 238);
    EXPECT_EQ(lines,
              QStringList({QString::fromUtf8("Čačak"), "", QString::fromUtf8("Šta"), "last"}));
}

INSTANTIATE_TEST_SUITE_P(Files, LanguageLineEndings,
                         ::testing::Values(Endings{"CRLF", "\r\n"}, Endings{"LF", "\n"},
                                           Endings{"CR", "\r"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(LanguageFile, WritesCp1250WithCrLfAfterEveryLine) {
    TestInstallation inst(false);
    const QString path = inst.folders().language + "out.dat";
    kovrel::writeLanguageFile(path, {QString::fromUtf8("Čačak"), ""}, 238);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("\xC8"
                                         "a\xE8"
                                         "ak\r\n\r\n"));
    EXPECT_THROW(kovrel::readLanguageFile(inst.folders().language + "missing.dat", 238), UserError);
}

TEST(LanguageFile, CodePagesFollowTheCharacterSet) {
    EXPECT_EQ(kovrel::decodeCodePage("\xE8", 238), QString::fromUtf8("č"));
    EXPECT_EQ(kovrel::decodeCodePage("\xE8", 204), QString::fromUtf8("и"));
    EXPECT_EQ(kovrel::decodeCodePage("\xE8", 1), QString::fromUtf8("è"));
    EXPECT_EQ(kovrel::encodeCodePage(QString::fromUtf8("ž"), 238), QByteArray("\x9E"));
    EXPECT_EQ(kovrel::charSetIndexOf(204), 2);
    EXPECT_EQ(kovrel::charSetIndexOf(99), -1);
}

TEST(LanguageTableLines, ReadingPastTheEndFails) {
    LanguageTable::instance().setLines({"a", "b"});
    EXPECT_EQ(kovrel::lang(1), "b");
    EXPECT_THROW(kovrel::lang(2), UserError);
    TestInstallation::loadEnglish();
    EXPECT_GE(LanguageTable::instance().count(), 363);
    for (int n = 0; n < 363; ++n)
        EXPECT_FALSE(kovrel::lang(n).trimmed().isEmpty()) << "line " << n;
}

TEST(LanguageStart, AMissingStoredLanguageFallsBackToEnglish) {
    TestInstallation inst(false);
    QSettings registry("Halvorn", "Kovrel");
    registry.setValue("language", "klingon.dat");
    const kovrel::LanguageStartResult result =
        kovrel::loadLanguageAtStart(registry, inst.folders().language);
    EXPECT_FALSE(result.baseMissing);
    EXPECT_EQ(result.notice, "File klingon.dat does not exist. Default language will be loaded.");
    EXPECT_EQ(registry.value("language").toString(), "english.dat");
    EXPECT_FALSE(result.hideLoginChoice);
    EXPECT_TRUE(registry.contains("loginLanguage"));
    EXPECT_EQ(registry.value("CharSet").toInt(), 238);
    EXPECT_GE(LanguageTable::instance().count(), 363);

    EXPECT_TRUE(kovrel::loadLanguageAtStart(registry, inst.folders().language).hideLoginChoice);
}

TEST(LanguageStart, TheBaseLanguageMustExist) {
    TestInstallation inst(false);
    QFile::remove(inst.folders().language + "english.dat");
    QSettings registry("Halvorn", "Kovrel");
    EXPECT_TRUE(kovrel::loadLanguageAtStart(registry, inst.folders().language).baseMissing);
    EXPECT_TRUE(kovrel::listLanguages(inst.folders().language).isEmpty());
}

TEST(LanguageStart, ListsLanguagesByFileName) {
    TestInstallation inst(false);
    writeBytes(inst.folders().language + "srpski.dat", "x\r\n");
    writeBytes(inst.folders().language + "notes.txt", "x\r\n");
    EXPECT_EQ(kovrel::listLanguages(inst.folders().language), QStringList({"english", "srpski"}));
}

} // namespace
