#pragma once

#include <QLocale>
#include <QString>

namespace kovrel {

// Records the language file the language table was loaded from ("srpski.dat"), so printed
// dates follow the language of the documents rather than the computer's settings.
void setLoadedLanguage(const QString &fileName);

// The locale of the loaded language; the computer's default locale for a language this
// program does not know the locale of, or when no language file was loaded.
QLocale languageLocale();

} // namespace kovrel
