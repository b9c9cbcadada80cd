#pragma once

#include <QString>
#include <QStringList>

// The table of language lines of the active language: item N is language line N.
// Every text the program shows is read from here at the moment it is needed.
class LanguageTable {
public:
    static LanguageTable &instance();

    void setLines(const QStringList &lines);
    const QStringList &lines() const { return m_lines; }
    int count() const { return m_lines.size(); }

    // Throws UserError when the table has no line n (a language file that is too short).
    QString line(int n) const;
    void setLine(int n, const QString &text);
    void appendLine(const QString &text);

private:
    LanguageTable();
    QStringList m_lines;
};

namespace kovrel {
// Language line n of the active language.
inline QString lang(int n) {
    return LanguageTable::instance().line(n);
}
// Language line n, or `builtIn` (the line of the base English file) when the active
// language file is older than the line, or no language is loaded (a window-less run).
inline QString lang(int n, const char *builtIn) {
    const LanguageTable &table = LanguageTable::instance();
    return n < table.count() ? table.line(n) : QString::fromUtf8(builtIn);
}
// "-- " + line 88 + " --": the "none / all" first entry of lookup combo boxes.
QString noneEntryText();
} // namespace kovrel
