#pragma once

#include <QString>
#include <QStringList>

class QSettings;

// Choosing, storing and loading the active language, and the character sets.
namespace kovrel {

inline constexpr auto baseLanguageFile = "english.dat";

struct LanguageStartResult {
    bool baseMissing = false;     // the program cannot run without english.dat
    bool hideLoginChoice = false; // the language choice was offered on an earlier start
    // To show the user: the stored language had to be replaced, a language file is short.
    QStringList notices;
};

// Loads the stored language into the language table at start, writing the registry values
// that are missing. A stored language that is missing or unreadable is replaced by English,
// which must exist; UserError when English cannot be read either.
LanguageStartResult loadLanguageAtStart(QSettings &registry, const QString &languageFolder);

// Loads the file (e.g. "english.dat") from the language folder into the language table;
// UserError when it cannot be read. Returns a notice naming the file when it has fewer lines
// than the program reads (their English lines stand in), the first time only; else empty.
QString loadLanguage(const QString &languageFolder, const QString &fileName, int charSet);

// The language names ("english" for english.dat) in the folder; empty when there are none.
QStringList listLanguages(const QString &languageFolder);

// The stored character set (238 when missing, written then).
int storedCharSet(QSettings &registry);

// The character-set list: entry names and their font character-set numbers.
const QStringList &charSetNames();
int charSetValueAt(int index);
// The list entry of a character-set value, -1 when the value is not in the list.
int charSetIndexOf(int value);

} // namespace kovrel
