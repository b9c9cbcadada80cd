#pragma once

#include <QString>
#include <QStringList>

// The language editor's rules that need no window: finding lines, naming a new language.
namespace kovrel {

// The first line whose text begins with `text` (letter case ignored), searching from the line
// after `after` to the end and then from line 0 on; -1 when no line matches or text is empty.
int findLineStartingWith(const QStringList &lines, const QString &text, int after);

// Why `name` cannot name a new language ("Minimum 5 characters!", ...); empty when it can.
QString newLanguageNameProblem(const QString &name);

// Copies the base language file to name + ".dat" in the folder, replacing a file of that name.
// The copy is written beside it first, so a failed copy leaves the old file as it was.
// UserError when it cannot be written.
void copyBaseLanguage(const QString &languageFolder, const QString &name);

// Lines read in one code page as they read in another: the bytes stay, the characters change.
QStringList recodeLines(const QStringList &lines, int fromCharSet, int toCharSet);

} // namespace kovrel
