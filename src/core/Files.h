#pragma once

#include <QByteArray>
#include <QString>

namespace kovrel {

// The whole content of a regular file. Throws UserError when the file cannot be opened or
// is not a regular file: reading a FIFO or a device named like a settings file would block
// the program (or never end) instead of failing.
QByteArray readRegularFile(const QString &path);

} // namespace kovrel
