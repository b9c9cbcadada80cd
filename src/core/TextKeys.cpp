#include "core/TextKeys.h"

#include <QHash>
#include <QList>
#include <optional>

namespace {

// A letter's place in the alphabet: the Latin letter it follows, and its rank after it
// ('0' the letter itself; C '0', Č '1', Ć '2'). Every letter takes two characters, so no
// letter's code is the start of another's and binary comparison sees letter by letter.
struct Letter {
    char base;
    char rank;
};

// Folded (lower-case) letters that are not plain a-z, with their place.
const QHash<char32_t, Letter> &extraLetters() {
    static const QHash<char32_t, Letter> letters = {
        // Latin letters of the alphabet, and the one-character digraphs Unicode has.
        {U'č', {'c', '1'}},
        {U'ć', {'c', '2'}},
        {U'ǆ', {'d', '1'}},
        {U'đ', {'d', '2'}},
        {U'ǉ', {'l', '1'}},
        {U'ǌ', {'n', '1'}},
        {U'š', {'s', '1'}},
        {U'ž', {'z', '1'}},
        // Serbian Cyrillic: the same alphabet in the other script.
        {U'а', {'a', '0'}},
        {U'б', {'b', '0'}},
        {U'в', {'v', '0'}},
        {U'г', {'g', '0'}},
        {U'д', {'d', '0'}},
        {U'ђ', {'d', '2'}},
        {U'е', {'e', '0'}},
        {U'ж', {'z', '1'}},
        {U'з', {'z', '0'}},
        {U'и', {'i', '0'}},
        {U'ј', {'j', '0'}},
        {U'к', {'k', '0'}},
        {U'л', {'l', '0'}},
        {U'љ', {'l', '1'}},
        {U'м', {'m', '0'}},
        {U'н', {'n', '0'}},
        {U'њ', {'n', '1'}},
        {U'о', {'o', '0'}},
        {U'п', {'p', '0'}},
        {U'р', {'r', '0'}},
        {U'с', {'s', '0'}},
        {U'т', {'t', '0'}},
        {U'ћ', {'c', '2'}},
        {U'у', {'u', '0'}},
        {U'ф', {'f', '0'}},
        {U'х', {'h', '0'}},
        {U'ц', {'c', '0'}},
        {U'ч', {'c', '1'}},
        {U'џ', {'d', '1'}},
        {U'ш', {'s', '1'}},
    };
    return letters;
}

// The text's code points (QString::toUcs4 gives them as uint).
using CodePoints = QList<uint>;

bool isBasicLetter(char32_t c) {
    return c >= U'a' && c <= U'z';
}

// Dž, Lj and Nj written with two characters are one letter each.
std::optional<Letter> digraphAt(const CodePoints &text, qsizetype i) {
    if (i + 1 >= text.size())
        return std::nullopt;
    const char32_t first = text.at(i);
    const char32_t second = text.at(i + 1);
    if (first == U'd' && second == U'ž')
        return Letter{'d', '1'};
    if ((first == U'l' || first == U'n') && second == U'j')
        return Letter{static_cast<char>(first), '1'};
    return std::nullopt;
}

// An accented Latin letter outside the alphabet (é, ü, ñ) sorts with its base letter.
std::optional<Letter> baseLetterOf(char32_t c) {
    const QString decomposed = QString::fromUcs4(&c, 1).normalized(QString::NormalizationForm_D);
    const char32_t base = decomposed.isEmpty() ? 0 : decomposed.at(0).unicode();
    if (isBasicLetter(base))
        return Letter{static_cast<char>(base), '0'};
    return std::nullopt;
}

// Letters of other scripts sort after Ž by code point: '{' and six hexadecimal digits, a
// fixed width so that no code is the start of another.
QString otherLetterCode(char32_t c) {
    return QStringLiteral("{%1").arg(static_cast<uint>(c), 6, 16, QChar(u'0')).toUpper();
}

// Spaces, digits and punctuation keep single ASCII characters below 'a'; the few ASCII
// characters above 'z' and every other symbol share '`'.
QChar symbolCode(char32_t c) {
    if (QChar::isSpace(c))
        return u' ';
    if (QChar::isDigit(c))
        return QChar(u'0' + QChar::digitValue(c));
    if (c > U' ' && c < U'{')
        return QChar(static_cast<char16_t>(c));
    return u'`';
}

bool isIgnored(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

void appendLetter(QString &key, Letter letter) {
    key += QLatin1Char(letter.base);
    key += QLatin1Char(letter.rank);
}

// Appends the code of the letter or symbol at text[i]; returns how many characters it took.
qsizetype appendCodeAt(QString &key, const CodePoints &text, qsizetype i) {
    const char32_t c = text.at(i);
    if (const auto digraph = digraphAt(text, i)) {
        appendLetter(key, *digraph);
        return 2;
    }
    if (isBasicLetter(c)) {
        appendLetter(key, {static_cast<char>(c), '0'});
    } else if (const auto extra = extraLetters().constFind(c); extra != extraLetters().cend()) {
        appendLetter(key, *extra);
    } else if (isIgnored(c)) {
        // accents left after composition and invisible characters do not count
    } else if (QChar::isLetter(c)) {
        if (const auto base = baseLetterOf(c))
            appendLetter(key, *base);
        else
            key += otherLetterCode(c);
    } else {
        key += symbolCode(c);
    }
    return 1;
}

} // namespace

QString kovrel::foldedKey(const QString &text) {
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

QString kovrel::prefixUpperBound(const QString &prefix) {
    CodePoints codePoints = prefix.toUcs4();
    while (!codePoints.isEmpty()) {
        uint &last = codePoints.last();
        if (last < 0x10FFFF) {
            last = last == 0xD7FF ? 0xE000 : last + 1; // code points of surrogates are no text
            return QString::fromUcs4(reinterpret_cast<const char32_t *>(codePoints.constData()),
                                     codePoints.size());
        }
        codePoints.removeLast();
    }
    return {};
}

QString kovrel::ShopAlphabet::sortKey(const QString &text) {
    const CodePoints folded = foldedKey(text).toUcs4();
    QString key;
    key.reserve(folded.size() * 2);
    for (qsizetype i = 0; i < folded.size();)
        i += appendCodeAt(key, folded, i);
    return key;
}

int kovrel::ShopAlphabet::compare(const QString &a, const QString &b) {
    return sortKey(a).compare(sortKey(b));
}
