#pragma once

#include <QSettings>

namespace kovrel {

// The settings the program keeps for the user (its registry values), wherever they are read
// or written.
QSettings programSettings();

} // namespace kovrel
