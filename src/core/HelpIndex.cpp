/*
 * Maps help topics to pages of a language's help folder. The constructor stores the index text as
 * lines. Each pageFor call scans those lines for a case-insensitive topic match. helpTopicOfScreen
 * finds a Screen's topic by its position in a fixed table, so the table's order must follow the
 * Screen enum's values.
 */
#include "core/HelpIndex.h"

#include <array>

namespace {
// Caps the page name that pageFor returns. Longer text after the '=' is cut.
constexpr int longestPageName = 250;

// Indexed by the Screen value: Employees (0) gives "Employee", and Login (19) gives "Login".
const std::array<const char *, 20> screenTopics = {"Employee",
                                                   "Company",
                                                   "Component",
                                                   "Group",
                                                   "In",
                                                   "InPregled",
                                                   "InEdit",
                                                   "Out",
                                                   "KreirajKonfiguraciju",
                                                   "OutPregled",
                                                   "OutEdit",
                                                   "Statistika",
                                                   "Administration",
                                                   "PlataList",
                                                   "MesecniPregled",
                                                   "Proizvodjaci",
                                                   "PregledProdatihKomponenti",
                                                   "Dug",
                                                   "Poverioc",
                                                   "Login"};
} // namespace

kovrel::HelpIndex::HelpIndex(const QString &text) {
    // Splitting on '\n' and then dropping a trailing '\r' reads files with either line ending. An
    // empty text gives one empty line, which has no '=' and matches nothing.
    for (QString line : text.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        m_lines << line;
    }
}

QString kovrel::HelpIndex::pageFor(const QString &topic) const {
    // Both sides are trimmed and upper-cased, so " employee " matches the line "EMPLOYEE=emp.htm".
    const QString wanted = topic.trimmed().toUpper();
    for (const QString &line : m_lines) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        if (line.left(equals).trimmed().toUpper() == wanted)
            return line.mid(equals + 1).left(longestPageName);
    }
    return QString::fromLatin1(helpStartPage);
}

QString kovrel::helpTopicOfScreen(Screen screen) {
    const auto code = static_cast<size_t>(screen);
    if (code >= screenTopics.size()) // a screen without a help topic of its own
        return QString();
    return QString::fromLatin1(screenTopics[code]);
}

QString kovrel::helpLanguageFolder(const QString &languageFile) {
    // Without the max, a name shorter than four characters would come back whole, because left()
    // with a negative count returns the entire string. With it, such a name gives an empty folder
    // name.
    return languageFile.left(std::max<qsizetype>(0, languageFile.size() - 4));
}
