/*
 * Checks the shipped Serbian translation against the English file: its bytes must be CP1250 that
 * encodes back to the same bytes, every line must end in CR LF, and each line must be translated
 * while keeping the English line's placeholders and the spaces and colon it is joined by. Two
 * helpers reduce a line to those parts, so the lines of the two languages can be compared as lists
 * and strings.
 */
#include "lang/CodePage.h"
#include "lang/LanguageFile.h"
#include "lang/LanguageTable.h"
#include "support/TestHelpers.h"

#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

const QString languageFolder = QStringLiteral(KOVREL_SOURCE_DIR "/resources/language/");

// The placeholders a line is joined with ("%1", "%s", ...), in their order.
QStringList placeholdersOf(const QString &line) {
    // Matches numbered placeholders and the printf forms %s, %d, %f and %u; the comparison is list
    // equality, so order matters too.
    static const QRegularExpression placeholder(QStringLiteral("%(\\d+|[sdfu])"));
    QStringList found;
    for (auto it = placeholder.globalMatch(line); it.hasNext();)
        found << it.next().captured();
    return found;
}

// What a caller joins onto: the spaces at either end and a closing colon.
QString joinShapeOf(const QString &line) {
    // The lazy middle leaves the optional colon and trailing spaces to the later groups: "  Name:
    // " gives "  |:| ".
    static const QRegularExpression edges(QStringLiteral("^(\\s*).*?(:?)(\\s*)$"));
    const auto match = edges.match(line);
    return match.captured(1) + u'|' + match.captured(2) + u'|' + match.captured(3);
}

TEST(SerbianLanguage, IsCp1250WithCrLfAndEveryLineTranslatedKeepingItsPlaceholders) {
    const QByteArray bytes = contentOf(languageFolder + "srpski.dat");
    ASSERT_FALSE(bytes.isEmpty());
    const QString text = kovrel::decodeCodePage(bytes, 238);
    // U+FFFD is the replacement character a decoder gives for a byte it cannot map.
    EXPECT_FALSE(text.contains(QChar(0xFFFD))) << "a byte that is not CP1250";
    EXPECT_EQ(kovrel::encodeCodePage(text, 238), bytes);
    // Equal counts of LF, CR and CR LF mean there is no bare LF or CR.
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n")) << "every line ends with CR LF";
    EXPECT_EQ(bytes.count('\r'), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    for (const char16_t letter : {u'č', u'ć', u'đ', u'š', u'ž', u'Š', u'Ž'})
        EXPECT_TRUE(text.contains(QChar(letter))) << "no " << QString(QChar(letter)).toStdString();

    const QStringList serbian = kovrel::readLanguageFile(languageFolder + "srpski.dat", 238);
    const QStringList english = kovrel::readLanguageFile(languageFolder + "english.dat", 238);
    ASSERT_EQ(serbian.size(), english.size());
    ASSERT_GE(serbian.size(), kovrel::requiredLanguageLines);
    // Month and tax names and a title that Serbian writes as English does.
    const QSet<int> sameInBothLanguages = {217, 294, 295, 339};
    for (int n = 0; n < serbian.size(); ++n) {
        const QString &sr = serbian.at(n);
        const QString &en = english.at(n);
        EXPECT_FALSE(sr.trimmed().isEmpty()) << "line " << n;
        // A line equal to its English one fails unless it is in the set, and a line in the set
        // must stay equal.
        EXPECT_EQ(sr == en, sameInBothLanguages.contains(n))
            << "line " << n << ": " << sr.toStdString();
        EXPECT_EQ(placeholdersOf(sr), placeholdersOf(en)) << "line " << n;
        EXPECT_EQ(joinShapeOf(sr), joinShapeOf(en)) << "line " << n << ": " << sr.toStdString();
    }
}

} // namespace
