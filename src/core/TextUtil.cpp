#include "core/TextUtil.h"

// Text longer than 16 characters after trimming is kept whole, not cut.
QString kovrel::padLeft16(const QString &text) {
    return text.trimmed().rightJustified(16, u' ');
}

int kovrel::lastCharPos(const QString &text, QChar c) {
    const int index = text.lastIndexOf(c);
    // A 0-based index of 3 becomes position 4.
    return index < 0 ? -1 : index + 1;
}
