#pragma once

#include "lang/LanguageLine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace kovrel {

// Splits text into lines ending at CR LF, a lone CR or a lone LF; an empty line keeps its
// place, and a final line ending does not add an empty line.
QStringList splitLanguageLines(const QString &text);

// True for bytes that are UTF-16 text rather than 8-bit text: a UTF-16 byte-order mark, or
// NUL bytes, which 8-bit text never holds but UTF-16 has in nearly every other byte.
bool looksLikeUtf16(const QByteArray &bytes);

// Reads a language file in the code page of the character set. Throws UserError when the
// file is unreadable, not a regular file or UTF-16 text.
QStringList readLanguageFile(const QString &path, int charSet);
// Called after each line is written to the temporary file; tests throw from it to interrupt a
// save half-way.
using LineWrittenHook = std::function<void(int line)>;

// Writes every line followed by CR LF into a temporary file beside `path` and renames it over
// the old file, so a failed or interrupted save leaves the old file as it was. UserError when
// a line holds characters the code page cannot store (nothing is written then) or when the
// file cannot be written.
void writeLanguageFile(const QString &path, const QStringList &lines, int charSet,
                       const LineWrittenHook &afterLine = {});

} // namespace kovrel
