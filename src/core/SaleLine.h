#pragma once

namespace kovrel {

// A sale row's amount: quantity times unit price, less the row's rebate percentage, worked in
// long double. The sale totals and the row's own label both use it, so they never disagree.
double saleLineTotal(int quantity, double unitPrice, double rebatePercent);

} // namespace kovrel
