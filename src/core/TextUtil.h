#pragma once

#include <QString>

namespace kovrel {

// The trimmed text, prefixed with blanks to 16 characters when shorter.
QString padLeft16(const QString &text);
// 1-based position of the last occurrence of c, -1 when absent.
int lastCharPos(const QString &text, QChar c);

} // namespace kovrel
