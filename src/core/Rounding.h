#pragma once

// The one rounding of stored money: x / 10^digits rounded to a whole number, halves to the
// even neighbour, times 10^digits.
namespace kovrel {

// digits -3 gives three decimals, 1 gives tens. Supported for -9..9.
double roundToDigits(int digits, double x);
// Stored sale amounts: roundToDigits(-3, x).
double roundTo3(double x);

} // namespace kovrel
