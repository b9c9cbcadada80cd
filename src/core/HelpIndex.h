#pragma once

#include "core/Screen.h"

#include <QString>
#include <QStringList>

// The help index: which page of a language's help folder explains which topic.
namespace kovrel {

inline constexpr auto helpIndexFile = "helpIndex.vq";
inline constexpr auto helpStartPage = "index.htm";

// The lines of an index file ("topic=page", one per line). Lines without "=" match nothing.
class HelpIndex {
public:
    HelpIndex() = default;
    explicit HelpIndex(const QString &text);

    // The page of the first line whose topic (the text before the first "=", trimmed) equals
    // the topic without regard to case; the page name is everything after that "=", kept as
    // written (up to 250 characters). A topic the index does not list gets the start page.
    QString pageFor(const QString &topic) const;

private:
    QStringList m_lines;
};

// The help topic of a work area.
QString helpTopicOfScreen(Screen screen);

// The help folder of a language: the language file name less its last four characters
// ("english.dat" gives "english").
QString helpLanguageFolder(const QString &languageFile);

} // namespace kovrel
