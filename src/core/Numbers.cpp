#include "core/Numbers.h"

#include <charconv>
#include <cmath>

namespace {
QLocale strictLocale(QLocale locale = QLocale()) {
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}

// The shortest plain decimal text ("-1234.5", "0.0001") that reads back as value.
QString shortestPlainDecimal(double value) {
    char buffer[512];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}
} // namespace

bool kovrel::isInteger(const QString &text) {
    bool ok = false;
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
    if (value == 0)
        value = 0; // no "-0"
    QString text = shortestPlainDecimal(value);
    const QString point = locale.decimalPoint();
    const QString minus = locale.negativeSign();
    if (text.startsWith(u'-'))
        text.replace(0, 1, minus);
    text.replace(u'.', point);
    // Digits stay ASCII: our parser reads them in every locale we support.
    return text;
}
