#pragma once

#include "sales/SaleCalculator.h"

class QSqlRecord;

// The amount columns of a stored document (comp_out, credit_notes) as the sale's arithmetic
// names them.
StoredSaleAmounts storedAmountsOf(const QSqlRecord &row);
