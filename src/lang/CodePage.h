#pragma once

#include <QByteArray>
#include <QString>

// Language files are bytes in the code page of the user-interface character set.
namespace kovrel {

// The code page name of a font character set number (238 -> "CP1250", ...).
QByteArray codePageOfCharSet(int charSet);
// Decodes / encodes with that code page; bytes or characters it cannot map are replaced.
QString decodeCodePage(const QByteArray &bytes, int charSet);
QByteArray encodeCodePage(const QString &text, int charSet);

} // namespace kovrel
