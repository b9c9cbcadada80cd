/*
 * Tests the settings reader: readInitFile takes a path and parseInitFile takes raw bytes, and both
 * return InitFileResult with settings and an error text. settingsFile builds a file of numbered
 * name=value lines where only the lines a test overrides differ from a file that parses. The tests
 * pin the defaults used without a file, and how values after the first '=' are trimmed and read.
 * They also show which lines fall back quietly to marker values, and that a bad or missing line
 * stops reading with an error while lines read before it keep their values.
 */
#include "core/InitFile.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// A complete settings file with every line set; `overrides` replaces the value of a line.
QByteArray settingsFile(const QHash<int, QString> &overrides = {}, int lines = 26,
                        const char *eol = "\r\n") {
    const QHash<int, QString> valid = {{0, "170"}, {1, "6"}, {11, "0"}};
    QByteArray out;
    for (int i = 0; i < lines; ++i)
        out += "line" + QByteArray::number(i) + "=" + overrides.value(i, valid.value(i)).toUtf8() +
               eol;
    return out;
}

TEST(InitFile, DefaultsWithoutAFile) {
    const InitFileResult result = readInitFile("/nonexistent/initFile.vq");
    EXPECT_TRUE(result.error.isEmpty());
    EXPECT_TRUE(result.settings.hideClock);
    EXPECT_EQ(result.settings.amountFormat, "###0.00");
    EXPECT_EQ(result.settings.taxMode, 0);
    EXPECT_EQ(result.settings.comboWidth, 170);
    EXPECT_EQ(result.settings.anyComponentRows, 6);
    EXPECT_TRUE(result.settings.useDatabaseFolder);
    EXPECT_EQ(result.settings.regionCode, "default");
    EXPECT_EQ(result.settings.defaultTaxPercent, -1234);
    EXPECT_EQ(result.settings.vatAddedMarker, -1);
}

TEST(InitFile, ReadsValuesAfterTheFirstEqualsSign) {
    const InitFileResult r = parseInitFile(settingsFile({{0, "200"},
                                                         {1, "4"},
                                                         {2, " yes "},
                                                         {3, " #,##0.00 "},
                                                         {4, "disabled"},
                                                         {5, " D:\\data=x "},
                                                         {10, "enabled"},
                                                         {11, " 2 "},
                                                         {12, " EUR "},
                                                         {18, " 20.5 "},
                                                         {20, " 1 "},
                                                         {21, "ENABLED"},
                                                         {25, " Enabled "}}));
    ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    const InitSettings &s = r.settings;
    EXPECT_EQ(s.comboWidth, 200);
    EXPECT_EQ(s.anyComponentRows, 4);
    EXPECT_TRUE(s.showMultiplier);
    EXPECT_EQ(s.amountFormat, "#,##0.00");
    EXPECT_FALSE(s.useDatabaseFolder);
    EXPECT_EQ(s.databaseFolder, "D:\\data=x");
    EXPECT_TRUE(s.makerBeforeName);
    EXPECT_EQ(s.taxMode, 2);
    EXPECT_EQ(s.currencyText, "EUR");
    EXPECT_DOUBLE_EQ(s.defaultTaxPercent, 20.5);
    EXPECT_EQ(s.vatAddedMarker, 1);
    EXPECT_TRUE(s.hideClock);
    EXPECT_TRUE(s.invoiceNumbers);
    EXPECT_FALSE(s.swapRebateAndTax);
}

TEST(InitFile, FlagsAreOffForAnyOtherTextAndTheClockShowsWhenLine21IsOff) {
    const InitFileResult r = parseInitFile(settingsFile({{14, "on"}, {15, "ENABLED!"}, {21, ""}}));
    EXPECT_FALSE(r.settings.askPriceOnChoice);
    EXPECT_FALSE(r.settings.swapRebateAndTax);
    EXPECT_FALSE(r.settings.hideClock);
}

TEST(InitFile, ForgivingLinesFallBackQuietly) {
    const InitFileResult r = parseInitFile(settingsFile({{18, "abc"}, {20, "x"}}));
    EXPECT_TRUE(r.error.isEmpty());
    EXPECT_EQ(r.settings.defaultTaxPercent, -1234);
    EXPECT_EQ(r.settings.vatAddedMarker, -1);
}

struct BadFile {
    const char *name;
    QByteArray content;
    int keptComboWidth; // line 0 as read before the error
    const char *errorPart;
};

class InitFileErrors : public ::testing::TestWithParam<BadFile> {};

TEST_P(InitFileErrors, StopAtTheBadLineAndKeepWhatWasRead) {
    const InitFileResult r = parseInitFile(GetParam().content);
    EXPECT_TRUE(r.error.contains(QString::fromUtf8(GetParam().errorPart))) << r.error.toStdString();
    EXPECT_EQ(r.settings.comboWidth, GetParam().keptComboWidth);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InitFileErrors,
    ::testing::Values(
        BadFile{"BadWidth", settingsFile({{0, "wide"}}), 170, "'wide' is not a valid integer"},
        BadFile{"UntrimmedWidth", settingsFile({{0, " 180"}}), 170, "not a valid integer"},
        BadFile{"BadTaxMode", settingsFile({{0, "180"}, {11, "vat"}}), 180, "'VAT'"},
        BadFile{"MissingLines", settingsFile({{0, "190"}}, 12, "\n"), 190, "line 12 is missing"},
        BadFile{"EmptyFile", QByteArray(), 170, "line 0 is missing"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(InitFile, ReadingStopsAtTheBadLineSoLaterLinesKeepTheirDefaults) {
    const InitFileResult r = parseInitFile(settingsFile({{1, "x"}, {11, "2"}}));
    EXPECT_FALSE(r.error.isEmpty());
    EXPECT_EQ(r.settings.taxMode, 0);
}

// Neither a FIFO nor a directory may be opened as the settings file; each gets the exact error
// text and untouched defaults.
TEST(InitFile, APathThatIsNotARegularFileIsRefusedWithoutReadingIt) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath("fifo/initFile.vq");
    const QString folder = dir.filePath("folder/initFile.vq");
    QDir().mkpath(dir.filePath("fifo"));
    // mkpath on the full path makes initFile.vq itself a directory.
    QDir().mkpath(folder);
    // A FIFO would block the start for ever: opening it waits for a writer.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    for (const QString &path : {fifo, folder}) {
        const InitFileResult r = readInitFile(path);
        EXPECT_EQ(r.error, "\"" + path + "\" is not a regular file.");
        EXPECT_EQ(r.settings.comboWidth, 170);
        EXPECT_TRUE(r.settings.hideClock);
    }
}

} // namespace
