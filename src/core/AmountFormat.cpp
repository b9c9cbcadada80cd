/*
 * Formats doubles by a pattern. The pattern is split into sections, one section is chosen by sign
 * and by whether the value rounds to zero, and its shape is measured. The value is then rounded on
 * its shortest decimal text, padded or trimmed to that shape, grouped and wrapped in the section's
 * literal text. One program-wide pattern serves formatAmount, amountDecimals and shownAmount, and
 * setAmountFormat lets only a usable pattern replace it.
 */
#include "core/AmountFormat.h"

#include <QLocale>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

QString g_amountFormat = kovrel::defaultAmountFormat;

// Splits on ';' outside quoted text.
QStringList splitSections(const QString &pattern) {
    // Starting with one empty section makes at(0) valid even for an empty pattern. Quotes stay in
    // the sections for shapeOf and applySection. For example, "0.00;(0.00)" gives "0.00" and
    // "(0.00)", while a ';' inside quotes does not split.
    QStringList sections{QString()};
    QChar quote;
    for (QChar c : pattern) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u';') {
            sections.append(QString());
            continue;
        }
        sections.last().append(c);
    }
    return sections;
}

// minFracDigits is the position of the last '0' after the point, so "#.0#" gives 1 minimum and 2
// maximum fraction digits. A ',' anywhere in the section turns grouping on.
struct PatternShape {
    int minIntDigits = 0;  // '0' before the decimal point
    int minFracDigits = 0; // '0' after it
    int maxFracDigits = 0; // '0' or '#' after it
    bool grouping = false;
    bool hasDigits = false;
};

PatternShape shapeOf(const QString &section) {
    PatternShape shape;
    bool afterPoint = false;
    QChar quote;
    // Quoted text is skipped whole. A second '.' changes nothing, because afterPoint is already
    // set.
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            shape.grouping = true;
        } else if (c == u'0' || c == u'#') {
            shape.hasDigits = true;
            if (afterPoint) {
                ++shape.maxFracDigits;
                if (c == u'0')
                    shape.minFracDigits = shape.maxFracDigits;
            } else if (c == u'0') {
                ++shape.minIntDigits;
            }
        }
    }
    return shape;
}

// The shortest plain decimal text that reads back as |value| ("8.075", "12345.675"), with at
// least `decimals` digits after the point. It is the number the user typed or stored.
QString shortestDecimal(double value, int decimals) {
    // to_chars in fixed form without a precision writes the shortest digits that read back as the
    // same double. The 400 characters hold even the largest double's more than 300 integer digits.
    // The sign is dropped here, and for 5 with 2 decimals the text goes "5", then "5.", then
    // "5.00".
    char buffer[400];
    const auto end =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed)
            .ptr;
    QString text = QString::fromLatin1(buffer, end - buffer);
    if (!text.contains(u'.'))
        text += u'.';
    const int fractionDigits = text.size() - text.indexOf(u'.') - 1;
    if (fractionDigits < decimals)
        text += QString(decimals - fractionDigits, u'0');
    return text;
}

// Decimal digits of |value| rounded half away from zero to `decimals` places. Rounding the
// shortest decimal form, not the binary expansion, keeps 8.075 -> 8.08 as a cashier expects
// at every magnitude.
QString roundedDigits(double value, int decimals, QString *intPart) {
    // Tracing 8.075 with 2 decimals: the digits are "8075" and keep is 3. The kept part "807"
    // rounds up to "808", giving intPart "8" and fraction "08". With 9.995, "999" carries to "000"
    // and gains a leading '1', giving "10" and "00".
    const QString exact = shortestDecimal(value, decimals);
    const int point = exact.indexOf(u'.');
    QString digits = exact.left(point) + exact.mid(point + 1);
    const int keep = point + decimals;
    const bool roundUp = keep < digits.size() && digits.at(keep) >= u'5';
    digits.truncate(keep);
    if (roundUp) {
        int i = digits.size() - 1;
        for (; i >= 0; --i) {
            if (digits[i] == u'9') {
                digits[i] = u'0';
            } else {
                digits[i] = QChar(digits[i].unicode() + 1);
                break;
            }
        }
        if (i < 0)
            digits.prepend(u'1');
    }
    const int intLen = digits.size() - decimals;
    *intPart = digits.left(intLen);
    // The leading zeros that an input such as 0.5 leaves are stripped down to one digit.
    while (intPart->size() > 1 && intPart->startsWith(u'0'))
        intPart->remove(0, 1);
    return digits.mid(intLen);
}

// A separator goes before each digit that has a multiple of three digits after it, so "1234567"
// becomes "1,234,567" with the locale's separator.
QString groupThousands(const QString &digits, const QString &separator) {
    QString out;
    for (int i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += separator;
        out += digits.at(i);
    }
    return out;
}

// Trailing zeros are trimmed down to the pattern's minimum. With "#.##", 0.5 becomes ".5", with
// the integer zero dropped because no '0' requires it. With "#", 0 still shows "0".
QString numberText(double value, const PatternShape &shape) {
    const QLocale locale;
    QString intPart;
    QString frac = roundedDigits(value, shape.maxFracDigits, &intPart);
    while (frac.size() > shape.minFracDigits && frac.endsWith(u'0'))
        frac.chop(1);
    if (intPart == u"0" && shape.minIntDigits == 0)
        intPart.clear();
    while (intPart.size() < shape.minIntDigits)
        intPart.prepend(u'0');
    if (shape.grouping)
        intPart = groupThousands(intPart, locale.groupSeparator());
    if (frac.isEmpty())
        return intPart.isEmpty() ? QStringLiteral("0") : intPart;
    return intPart + locale.decimalPoint() + frac;
}

// Lays the number into the section: literal text before the first digit placeholder
// stays before it, literal text after the last stays after it.
QString applySection(const QString &section, const QString &number) {
    // All placeholders take one number. Literal text that stands between placeholders ends up
    // after it.
    QString before, after;
    bool seenDigits = false;
    QChar quote;
    for (QChar c : section) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                (seenDigits ? after : before).append(c);
            continue;
        }
        if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u'0' || c == u'#' || c == u'.' || c == u',') {
            seenDigits = true;
        } else {
            (seenDigits ? after : before).append(c);
        }
    }
    return before + number + after;
}

// True when every shown digit is zero: -0.004 with 2 decimals rounds to "0" and "00".
bool roundsToZero(double value, const PatternShape &shape) {
    QString intPart;
    const QString frac = roundedDigits(value, shape.maxFracDigits, &intPart);
    return intPart.count(u'0') == intPart.size() && frac.count(u'0') == frac.size();
}

} // namespace

// NaN and infinities bypass the pattern. The zero section is chosen by rounding under the positive
// section's shape. A negative section shows no minus of its own, so the sign is dropped. A
// negative value that rounds to zero also loses it, so -0.004 shows "0.00" rather than "-0.00".
QString kovrel::formatWithPattern(double value, const QString &pattern) {
    if (std::isnan(value) || std::isinf(value))
        return QString::number(value);
    const QStringList sections = splitSections(pattern);
    QString section = sections.at(0);
    bool negativeSign = value < 0;
    const PatternShape positive = shapeOf(section);
    if (sections.size() >= 3 && !sections.at(2).isEmpty() && roundsToZero(value, positive)) {
        section = sections.at(2);
        negativeSign = false;
    } else if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty()) {
        section = sections.at(1);
        negativeSign = false;
    }
    const PatternShape shape = shapeOf(section);
    // A section without placeholders shows only its literal text.
    if (!shape.hasDigits)
        return applySection(section, QString());
    if (negativeSign && roundsToZero(value, shape))
        negativeSign = false;
    const QString text = applySection(section, numberText(value, shape));
    return negativeSign ? QStringLiteral("-") + text : text;
}

bool kovrel::isUsableAmountPattern(const QString &pattern) {
    return shapeOf(splitSections(pattern).at(0)).hasDigits;
}

bool kovrel::setAmountFormat(const QString &pattern) {
    const bool usable = isUsableAmountPattern(pattern);
    g_amountFormat = usable ? pattern : defaultAmountFormat;
    return usable;
}
QString kovrel::amountFormat() {
    return g_amountFormat;
}
QString kovrel::formatAmount(double value) {
    return formatWithPattern(value, g_amountFormat);
}

double kovrel::roundedForReading(double value, int decimals) {
    if (!std::isfinite(value))
        return value;
    QString intPart;
    const QString frac = roundedDigits(value, std::max(decimals, 0), &intPart);
    const QString text = frac.isEmpty() ? intPart : intPart + u'.' + frac;
    const double magnitude = text.toDouble(); // the C locale's digits, as written above
    return value < 0 ? -magnitude : magnitude;
}

// "###0.00" gives 2.
int kovrel::amountDecimals() {
    return shapeOf(splitSections(g_amountFormat).at(0)).maxFracDigits;
}

double kovrel::shownAmount(double value) {
    return roundedForReading(value, amountDecimals());
}
