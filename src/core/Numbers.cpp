/*
 * Parses and formats numbers in the user's locale. parseNumber is the one parser, and isNumber and
 * toNumber wrap it. numberToEditText writes values that parseNumber reads back.
 */
#include "core/Numbers.h"

#include <cmath>

namespace {
QLocale strictLocale(QLocale locale = QLocale()) {
    // With this option, "1,234.5" fails in an English locale instead of reading as 1234.5.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}
} // namespace

bool kovrel::isInteger(const QString &text) {
    bool ok = false;
    // Base 10 in the C locale's notation, unlike parseNumber. Text outside the int range fails.
    text.toInt(&ok, 10);
    return ok;
}

std::optional<double> kovrel::parseNumber(const QString &text) {
    bool ok = false;
    const double value = strictLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool kovrel::isNumber(const QString &text) {
    return parseNumber(text).has_value();
}

double kovrel::toNumber(const QString &text) {
    return parseNumber(text).value_or(0.0);
}

QString kovrel::numberToEditText(double value, const QLocale &locale) {
    if (!std::isfinite(value))
        return QString();
    // -0.0 compares equal to 0, so this assignment turns it into +0.
    if (value == 0)
        value = 0; // shown as "0", never "-0"
    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // 'f' with the shortest precision: every digit the double needs, never an exponent.
    return plain.toString(value, 'f', QLocale::FloatingPointShortest);
}
