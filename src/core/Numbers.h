#pragma once

#include <QLocale>
#include <QString>
#include <optional>

// Numbers typed by the user and numbers shown for editing.
namespace kovrel {

bool isInteger(const QString &text);
// A finite number in the user's decimal notation, without group separators; "inf" and
// "nan" are no amounts. nullopt for anything else.
std::optional<double> parseNumber(const QString &text);
bool isNumber(const QString &text);
// The value isNumber accepted (0 when it did not).
double toNumber(const QString &text);

// A stored number as edit text in the user's locale, with every digit it needs to read
// back as the same double (12.3456789 stays 12.3456789, 1234567.89 stays 1234567.89), no
// group separators and no exponent. parseNumber reads it back bit for bit.
QString numberToEditText(double value, const QLocale &locale = QLocale());

} // namespace kovrel
