#pragma once

#include <QString>

namespace kovrel {

// Formats a number by a pattern of the characters 0 (digit always shown), # (digit shown
// when significant), . (decimal separator), , (group thousands), quoted literal text
// ('...' or "...") and ; (sections: positive;negative;zero). Any other character is copied.
// The separators follow the default QLocale. Halves round away from zero on the decimal
// value, as the patterns' users expect of money.
QString formatWithPattern(double value, const QString &pattern);

// Whether a pattern can show a number at all: its first section has a digit placeholder.
// An empty pattern, a lone quote or a lone ';' cannot, and would blank every amount.
bool isUsableAmountPattern(const QString &pattern);

inline const QString defaultAmountFormat = QStringLiteral("###0.00");

// The program-wide amount format (settings line 3, default "###0.00"). An unusable pattern
// leaves the default in place and returns false, so the caller can warn once.
bool setAmountFormat(const QString &pattern);
QString amountFormat();

// Every amount shown or printed goes through here.
QString formatAmount(double value);

// The one rounding rule for what people read: `value` rounded to `decimals` places, halves
// away from zero on its shortest decimal form (8.075 -> 8.08). Stored values never pass here.
double roundedForReading(double value, int decimals);
// How many decimals the amount format shows (its most fraction digits).
int amountDecimals();
// The number formatAmount(value) shows, as a value: printed totals are added from these, and
// the amount in words spells it.
double shownAmount(double value);

} // namespace kovrel
