#pragma once

#include <QString>

namespace kovrel {

// Formats a number by a pattern of the characters 0 (digit always shown), # (digit shown
// when significant), . (decimal separator), , (group thousands), quoted literal text
// ('...' or "...") and ; (sections: positive;negative;zero). Any other character is copied.
// The separators follow the default QLocale. Halves round away from zero on the decimal
// value, as the patterns' users expect of money.
QString formatWithPattern(double value, const QString &pattern);

// The program-wide amount format (settings line 3, default "###0.00").
void setAmountFormat(const QString &pattern);
QString amountFormat();

// Every amount shown or printed goes through here.
QString formatAmount(double value);

} // namespace kovrel
