#pragma once

#include <QSettings>

namespace kovrel {

// The settings the program keeps for the user (its registry values), wherever they are read
// or written.
QSettings programSettings();

// The registry value "warrantyMonths": the customer's warranty in months of components whose
// own and group's are not set; 12 when missing.
int shopWarrantyMonths(const QSettings &registry);

} // namespace kovrel
