/*
 * Tests ShopAlphabet, whose sortKey and compare order names by the shop's alphabet, and foldedKey
 * and prefixUpperBound, which give a search key and the end of a prefix range. An order is checked
 * by sorting a reversed copy with sortedByKey and expecting the original back. Equality cases show
 * that letter case, one-character digraphs and combining marks do not change a name's place. Keys
 * must be plain ASCII, and empty text gives an empty key.
 */
#include "core/TextKeys.h"

#include <QStringList>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using kovrel::ShopAlphabet;

// Takes the list by value and returns the sorted copy; the sort is stable, so names with equal
// keys would stay reversed and fail, and each listed order needs distinct keys.
QStringList sortedByKey(QStringList names) {
    std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        return ShopAlphabet::sortKey(a) < ShopAlphabet::sortKey(b);
    });
    return names;
}

// The lists show dž, lj and nj as letters of their own after every word with D, L and N followed
// by z (Dz before džep, Lz before Ljubav), and č, ć, đ, š and ž after their base letter.
TEST(ShopAlphabet, ListsNamesInTheShopsAlphabet) {
    // Each list is in alphabetical order; sorting a reversed copy must restore it.
    const QStringList orders[] = {
        {"Cat5 kabl", "CD", "cvrčak", "čip 2", "Čitači", "Ćup", "ćurka", "DVD", "Dz", "džep",
         "Džojstik", "Đak", "Eho"},
        {"Lampa", "Lz", "Ljubav", "ljuska", "Mis"},
        {"Nož", "Nz", "Njiva", "Oaza"},
        {"Sat", "Sz", "Šal", "šum", "Tastatura"},
        {"Zvuk", "Zz", "Žica", "žuto"},
        {"Papir", "Quad", "Ram", "Video", "Wifi", "Xeon", "Yamaha", "Zvono"},
        // Spaces and punctuation before digits, digits before letters.
        {"A B", "A-B", "A1", "AB"},
        // Serbian Cyrillic sorts with its Latin letters; accented letters with their base.
        {"Cena", "цене", "Čaj", "чаша", "Ćevap", "Đak", "Ђурђевак", "Kafe", "Káva", "Kćerka"},
        // Other scripts after Ž.
        {"Žica", "Ωmega"},
    };
    for (const QStringList &order : orders) {
        QStringList reversed = order;
        std::reverse(reversed.begin(), reversed.end());
        EXPECT_EQ(sortedByKey(reversed), order) << order.join(", ").toStdString();
    }
}

TEST(ShopAlphabet, IgnoresLetterCaseAndTheWayALetterIsWritten) {
    struct Case {
        const char *a, *b;
    } equal[] = {
        {"ČITAČ", "čitač"},   {"DŽEP", "džep"},   {"Džep", "\u01C5ep"}, // the one-character digraph
        {"Čip", "C\u030Cip"}, // č written as c and a combining caron
        {"LJubav", "ljubav"}, {"Ωmega", "ωMEGA"},
    };
    for (const Case &c : equal)
        EXPECT_EQ(ShopAlphabet::compare(QString::fromUtf8(c.a), QString::fromUtf8(c.b)), 0)
            << c.a << " / " << c.b;
    // Cz sorts before Č, so Č is a letter after every C word and not c with a mark.
    EXPECT_LT(ShopAlphabet::compare("Cz", QString::fromUtf8("Č")), 0);
}

TEST(ShopAlphabet, KeysArePlainAscii) {
    for (const char *name : {"Čitači Ђурђевак", "Ωmega {x} ~€", "Džep ljubav njiva"}) {
        const QString key = ShopAlphabet::sortKey(QString::fromUtf8(name));
        EXPECT_FALSE(key.isEmpty());
        EXPECT_TRUE(std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 0x80; }))
            << key.toStdString();
    }
    // Empty text is the only case here whose key is empty.
    EXPECT_EQ(ShopAlphabet::sortKey(""), "");
}

// foldedKey lowers case and joins c with a combining caron into č, but keeps the mark, so Cip and
// Čip get different keys.
TEST(FoldedKey, OneKeyForEveryWayOfWritingAName) {
    EXPECT_EQ(kovrel::foldedKey(QString::fromUtf8("ČIP Šajkača")),
              QString::fromUtf8("čip šajkača"));
    EXPECT_EQ(kovrel::foldedKey(QString::fromUtf8("C\u030Cip")), QString::fromUtf8("čip"));
    EXPECT_NE(kovrel::foldedKey("Cip"), kovrel::foldedKey(QString::fromUtf8("Čip")));
}

// The bound raises the last code point by one: "či" gives "čj". A last code point of U+10FFFF is
// dropped and the one before it is raised, so "a" plus U+10FFFF gives "b". U+D7FF skips the
// surrogate block to U+E000. When no code point can be raised, as with U+10FFFF alone or empty
// text, the bound is empty.
TEST(FoldedKey, PrefixUpperBoundClosesTheRangeOfEveryTextWithThePrefix) {
    struct Case {
        QString prefix, bound;
    } cases[] = {
        {"abc", "abd"},
        {QString::fromUtf8("či"), QString::fromUtf8("čj")},
        {QString::fromUcs4(U"a\U0010FFFF"), "b"},
        {QString::fromUcs4(U"\uD7FF"), QString::fromUcs4(U"\uE000")},
        {QString::fromUcs4(U"\U0010FFFF"), ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(kovrel::prefixUpperBound(c.prefix), c.bound) << c.prefix.toStdString();
    // Everything that starts with the prefix lies in [prefix, bound).
    const QString prefix = QString::fromUtf8("čip");
    const QString bound = kovrel::prefixUpperBound(prefix);
    for (const char *text : {"čip", "čip\xF4\x8F\xBF\xBF", "čipz"})
        EXPECT_TRUE(QString::fromUtf8(text) >= prefix && QString::fromUtf8(text) < bound) << text;
    // "čiq" equals the bound, so it lies outside the half-open range.
    EXPECT_FALSE(QString::fromUtf8("čiq") < bound);
}

} // namespace
