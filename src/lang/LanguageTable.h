#pragma once

#include "lang/LanguageLine.h"

#include <QString>
#include <QStringList>

namespace kovrel {
// The program reads language lines 0 to 362: a complete language file has this many lines.
inline constexpr int requiredLanguageLines = 363;
} // namespace kovrel

// The table of language lines of the active language: item N is language line N.
// Every text the program shows is read from here at the moment it is needed.
class LanguageTable {
public:
    static LanguageTable &instance();

    void setLines(const QStringList &lines);
    const QStringList &lines() const { return m_lines; }
    int count() const { return m_lines.size(); }

    // Line n of the active language. A line the active file lacks (an older or truncated
    // translation) is the English line built into the program: a short file never stops a
    // screen and never shows a text of a third language. A number no language has gives an
    // empty text.
    QString line(int n) const;
    // Throws UserError when the table has no line n.
    void setLine(int n, const QString &text);
    void appendLine(const QString &text);

    // The English lines built into the program (english.dat as it was built), which stand in
    // for the lines the active file lacks; the editor never sees or saves them.
    static const QStringList &builtInEnglish();

private:
    LanguageTable();
    QStringList m_lines;
};

namespace kovrel {
// The text of a language line in the active language.
inline QString lang(LanguageLine line) {
    return LanguageTable::instance().line(static_cast<int>(line));
}
// Language line n where the number itself is data (the editor's list of every line, a line
// number stored in a table); code that shows a known text reads it by name with lang().
inline QString lineNumbered(int n) {
    return LanguageTable::instance().line(n);
}
// "-- " + line 88 + " --": the "none / all" first entry of lookup combo boxes.
QString noneEntryText();
// The first entry of a filter list, which lets every row through: "-- all --".
QString allEntryText();
} // namespace kovrel
