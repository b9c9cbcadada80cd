/*
 * Example: 3 × 10.0 at 5% gives 30 − 1.5 = 28.5. A negative rebate adds to the amount.
 */
#include "core/SaleLine.h"

double kovrel::saleLineTotal(int quantity, double unitPrice, double rebatePercent) {
    const long double gross = static_cast<long double>(quantity) * unitPrice;
    return static_cast<double>(gross - gross * rebatePercent / 100);
}
