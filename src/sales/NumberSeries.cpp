/*
 * Splits a document number around its last run of ASCII digits and works with series built on that
 * split. next increments the digits, keeping their width and the text around them. highestInSeries
 * reads the column's numbers whose stored key starts with the folded prefix, then keeps only those
 * whose folded prefix and suffix match exactly and whose digits are numerically higher. Digits are
 * compared as text without leading zeros, so a run of any length works without integer overflow.
 */
#include "sales/NumberSeries.h"

#include "core/TextKeys.h"
#include "data/Database.h"

#include <QSqlQuery>
#include <optional>

namespace numberseries {
namespace {

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// A number split around its last run of digits: "F-0012/a" is "F-", "0012" and "/a".
struct NumberInSeries {
    QString prefix, digits, suffix;
};

std::optional<NumberInSeries> splitNumber(const QString &number) {
    qsizetype end = number.size();
    // Skips the trailing non-digits; reaching 0 means the number holds no digit at all.
    while (end > 0 && !isAsciiDigit(number.at(end - 1)))
        --end;
    if (end == 0)
        return std::nullopt;
    qsizetype start = end;
    while (start > 0 && isAsciiDigit(number.at(start - 1)))
        --start;
    return NumberInSeries{number.left(start), number.mid(start, end - start), number.mid(end)};
}

// Digit texts compared as numbers of any length: "0012" > "9".
bool isNumericallyBelow(const QString &a, const QString &b) {
    const auto significant = [](const QString &digits) {
        qsizetype zeros = 0;
        // Stops one short of the end, so "000" keeps "0" rather than becoming empty.
        while (zeros < digits.size() - 1 && digits.at(zeros) == u'0')
            ++zeros;
        return digits.mid(zeros);
    };
    const QString x = significant(a), y = significant(b);
    // A longer significant run is larger; runs of equal length compare as text, which matches
    // numeric order for ASCII digits: "0012" gives "12", two digits, above "9".
    return x.size() != y.size() ? x.size() < y.size() : x < y;
}

// "0099" -> "0100", "999" -> "1000".
QString incremented(QString digits) {
    qsizetype at = digits.size() - 1;
    // Carries through the trailing nines, turning each into 0.
    for (; at >= 0 && digits.at(at) == u'9'; --at)
        digits[at] = u'0';
    if (at < 0)
        digits.prepend(u'1');
    else
        digits[at] = QChar(digits.at(at).unicode() + 1);
    return digits;
}

} // namespace

QString next(const QString &highest) {
    const auto parts = splitNumber(highest);
    return parts ? parts->prefix + incremented(parts->digits) + parts->suffix : QString();
}

// The folded prefix narrows the rows; the digits are compared here, as numbers of any length.
QString highestInSeries(Database &db, const NumberColumn &numbers, const QString &number) {
    const auto series = splitNumber(number);
    if (!series)
        return number;
    const QString prefixKey = kovrel::foldedKey(series->prefix);
    const QString suffixKey = kovrel::foldedKey(series->suffix);
    const QString key = numbers.column + QStringLiteral("_key");
    // An empty prefix gives a length of 0, so substr yields '' and every row with a non-empty key
    // is read and filtered here.
    QSqlQuery query = db.run(QStringLiteral("SELECT %1 FROM %2 WHERE %3<>'' AND "
                                            "substr(%3, 1, %4)=:prefix")
                                 .arg(numbers.column, numbers.table, key)
                                 .arg(prefixKey.size()),
                             {{"prefix", prefixKey}});
    QString highest = number;
    NumberInSeries highestParts = *series;
    while (query.next()) {
        const QString candidate = query.value(0).toString();
        const auto parts = splitNumber(candidate);
        // The key test only checks the start, so a row like "F-A-3" for the prefix "F-" is read
        // too; splitting it again keeps only the exact series.
        if (parts && kovrel::foldedKey(parts->prefix) == prefixKey &&
            kovrel::foldedKey(parts->suffix) == suffixKey &&
            isNumericallyBelow(highestParts.digits, parts->digits)) {
            highest = candidate;
            highestParts = *parts;
        }
    }
    return highest;
}

} // namespace numberseries
