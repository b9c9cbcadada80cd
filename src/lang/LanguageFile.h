#pragma once

#include <QString>
#include <QStringList>

namespace kovrel {

// Splits text into lines ending at CR LF, a lone CR or a lone LF; an empty line keeps its
// place, and a final line ending does not add an empty line.
QStringList splitLanguageLines(const QString &text);

// Reads a language file in the code page of the character set; UserError when unreadable.
QStringList readLanguageFile(const QString &path, int charSet);
// Writes every line followed by CR LF; the old file stays intact if writing fails.
void writeLanguageFile(const QString &path, const QStringList &lines, int charSet);

} // namespace kovrel
