/*
 * Holds the single table of language lines, created on first use and registered during static
 * initialization as the line source given to setLineTextSource. A line the table lacks is read
 * from the built-in english.dat resource, which is decoded only once.
 */
#include "lang/LanguageTable.h"

#include "core/Errors.h"
#include "core/LineTexts.h"
#include "lang/CodePage.h"
#include "lang/LanguageFile.h"
#include "lang/LanguageLine.h"

#include <QFile>

namespace {
constexpr int emptyTableLines = 30;

// The texts of src/core come from this table as soon as the program runs.
[[maybe_unused]] const bool coreTextsRegistered = [] {
    kovrel::setLineTextSource([](int n) { return LanguageTable::instance().line(n); });
    return true;
}();
} // namespace

LanguageTable &LanguageTable::instance() {
    static LanguageTable table;
    return table;
}

LanguageTable::LanguageTable() {
    for (int i = 0; i < emptyTableLines; ++i)
        m_lines.append(QString());
}

void LanguageTable::setLines(const QStringList &lines) {
    m_lines = lines;
}

QString LanguageTable::line(int n) const {
    if (n >= 0 && n < m_lines.size())
        return m_lines.at(n);
    // QList::value gives an empty string for a number beyond the built-in lines as well.
    return builtInEnglish().value(n);
}

const QStringList &LanguageTable::builtInEnglish() {
    // english.dat is plain ASCII, the same bytes in every code page.
    static const QStringList lines = [] {
        QFile file(QStringLiteral(":/language/english.dat"));
        // If the resource cannot be opened the list stays empty, and every missing line then reads
        // as empty.
        return file.open(QIODevice::ReadOnly)
                   ? kovrel::splitLanguageLines(kovrel::decodeCodePage(file.readAll(), 238))
                   : QStringList();
    }();
    return lines;
}

void LanguageTable::setLine(int n, const QString &text) {
    if (n < 0 || n >= m_lines.size())
        throw UserError(QStringLiteral("List index out of bounds (%1)").arg(n));
    m_lines[n] = text;
}

void LanguageTable::appendLine(const QString &text) {
    m_lines.append(text);
}

QString kovrel::noneEntryText() {
    return QStringLiteral("-- ") + lang(LanguageLine::None) + QStringLiteral(" --");
}

QString kovrel::allEntryText() {
    return QStringLiteral("-- ") + lang(LanguageLine::All) + QStringLiteral(" --");
}
