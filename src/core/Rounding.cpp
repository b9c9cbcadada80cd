#include "core/Rounding.h"

#include <array>
#include <cmath>

namespace {
// The doubles nearest to 10^-9 .. 10^9, written as literals so every platform divides by
// the same value (std::pow need not be exact).
constexpr std::array<double, 19> powersOfTen = {1e-9, 1e-8, 1e-7, 1e-6, 1e-5, 1e-4, 1e-3,
                                                1e-2, 1e-1, 1e0,  1e1,  1e2,  1e3,  1e4,
                                                1e5,  1e6,  1e7,  1e8,  1e9};
} // namespace

double kovrel::roundToDigits(int digits, double x) {
    const double unit = powersOfTen.at(static_cast<size_t>(digits + 9));
    // nearbyint follows the default rounding mode, which sends halves to the even neighbour.
    return std::nearbyint(x / unit) * unit;
}

double kovrel::roundTo3(double x) {
    return roundToDigits(-3, x);
}
