#pragma once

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
    // translation) is the line of the base file english.dat of the language folder, and when
    // that lacks it too, the English line built into the program: a short file never stops a
    // screen and never shows a text of a third language. A number no language has gives an
    // empty text.
    QString line(int n) const;
    // True when line n has a text in the active file, the base file or the built-in copy.
    bool hasLine(int n) const;
    // Throws UserError when the table has no line n.
    void setLine(int n, const QString &text);
    void appendLine(const QString &text);

    // The lines of english.dat of the language folder, which stand in for the lines the
    // active file lacks; the editor never sees or saves them.
    void setBaseLines(const QStringList &lines);

    // The English lines built into the program.
    static const QStringList &builtInEnglish();

private:
    LanguageTable();
    QStringList m_lines;
    QStringList m_baseLines;
};

namespace kovrel {
// Language line n of the active language.
inline QString lang(int n) {
    return LanguageTable::instance().line(n);
}
// Language line n, or `builtIn` when no language file and no built-in copy has the line.
inline QString lang(int n, const char *builtIn) {
    const LanguageTable &table = LanguageTable::instance();
    return table.hasLine(n) ? table.line(n) : QString::fromUtf8(builtIn);
}
// "-- " + line 88 + " --": the "none / all" first entry of lookup combo boxes.
QString noneEntryText();
// The first entry of a filter list, which lets every row through: "-- all --".
QString allEntryText();
} // namespace kovrel
