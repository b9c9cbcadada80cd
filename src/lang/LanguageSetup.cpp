/*
 * Chooses and loads the active language from the registry and the language folder, and keeps the
 * character-set list. loadLanguageAtStart fills in missing registry values, tries the stored
 * language and falls back to english.dat. Both go through loadLanguage, which reads a file before
 * it touches the language table and reports a short file once per run. charSetValues and
 * charSetNames are parallel lists: entry i of one belongs to entry i of the other.
 */
#include "lang/LanguageSetup.h"

#include "core/Errors.h"
#include "lang/LanguageFile.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageLocale.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSettings>

namespace {
// Fourteen values, in the order of charSetNames: 238 is "European" and 177 is "Hebrew". Character
// set 0 has no entry here.
const int charSetValues[] = {238, 1, 204, 161, 178, 130, 129, 222, 186, 162, 134, 136, 128, 177};
}

int kovrel::storedCharSet(QSettings &registry) {
    if (!registry.contains(QStringLiteral("CharSet")))
        registry.setValue(QStringLiteral("CharSet"), 238);
    bool ok = false;
    const int value = registry.value(QStringLiteral("CharSet")).toInt(&ok);
    return ok ? value : 238;
}

namespace {

// The notice about a short language file, once per file and run: one message tells the
// user, a message on every load would not tell more.
QString shortFileNotice(const QString &path, const QString &fileName, int lineCount) {
    static QSet<QString> reported;
    // The set is keyed by absolute path, so one file reached by two paths is reported only once.
    if (lineCount >= kovrel::requiredLanguageLines || reported.contains(path))
        return {};
    reported.insert(path);
    return kovrel::lang(LanguageLine::LanguageFileTooShort)
        .arg(fileName)
        .arg(lineCount)
        .arg(kovrel::requiredLanguageLines);
}

void addNotice(QStringList &notices, const QString &notice) {
    if (!notice.isEmpty())
        notices << notice;
}

} // namespace

QString kovrel::loadLanguage(const QString &languageFolder, const QString &fileName, int charSet) {
    const QString path = QDir(languageFolder).filePath(fileName);
    // Reading throws before the table or the loaded language name changes, so a failed load keeps
    // the previous language.
    const QStringList lines = readLanguageFile(path, charSet);
    LanguageTable::instance().setLines(lines);
    setLoadedLanguage(fileName);
    return shortFileNotice(QFileInfo(path).absoluteFilePath(), fileName,
                           static_cast<int>(lines.size()));
}

kovrel::LanguageStartResult kovrel::loadLanguageAtStart(QSettings &registry,
                                                        const QString &languageFolder) {
    LanguageStartResult result;
    const QString base = QString::fromLatin1(baseLanguageFile);
    if (!registry.contains(QStringLiteral("language")))
        registry.setValue(QStringLiteral("language"), base);
    // Only the key's presence matters. Whether it existed before this start is decided here, and
    // then the key is written.
    result.hideLoginChoice = registry.contains(QStringLiteral("loginLanguage"));
    if (!result.hideLoginChoice)
        registry.setValue(QStringLiteral("loginLanguage"), true);
    if (!QFileInfo::exists(QDir(languageFolder).filePath(base))) {
        result.baseMissing = true;
        return result;
    }
    const int charSet = storedCharSet(registry);
    const QString stored = registry.value(QStringLiteral("language")).toString();
    // The notice about the stored language is worded once English is loaded.
    const bool storedMissing =
        stored.isEmpty() || !QFileInfo::exists(QDir(languageFolder).filePath(stored));
    QString storedRefusal;
    if (!storedMissing) {
        try {
            addNotice(result.notices, loadLanguage(languageFolder, stored, charSet));
            return result;
        } catch (const UserError &e) {
            storedRefusal = e.message();
        }
    }
    // A UserError from loading English is not caught, so it leaves this function.
    const QString baseNotice = loadLanguage(languageFolder, base, charSet);
    result.notices << (storedMissing
                           ? lang(LanguageLine::LanguageFileMissingDefaultLoaded).arg(stored)
                           : lang(LanguageLine::DefaultLanguageLoaded).arg(storedRefusal));
    // The replacement notice comes first, then any short-file notice about english.dat.
    addNotice(result.notices, baseNotice);
    // Only a fallback rewrites the stored language, so the next start loads English directly.
    registry.setValue(QStringLiteral("language"), base);
    return result;
}

QStringList kovrel::listLanguages(const QString &languageFolder) {
    QStringList names;
    const QStringList files = QDir(languageFolder)
                                  .entryList({QStringLiteral("*.dat")},
                                             QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &file : files)
        names << file.left(file.size() - 4);
    return names;
}

const QStringList &kovrel::charSetNames() {
    static const QStringList names = {"European", "Western",        "Cyrilic",          "Greek",
                                      "Arabic",   "Korean (Johab)", "Korean (Wansung)", "Thai",
                                      "Baltic",   "Turkish",        "Chinese",          "Taiwanese",
                                      "Japanese", "Hebrew"};
    return names;
}

int kovrel::charSetValueAt(int index) {
    // An index outside the list gives 238.
    return index >= 0 && index < static_cast<int>(std::size(charSetValues)) ? charSetValues[index]
                                                                            : 238;
}

int kovrel::charSetIndexOf(int value) {
    for (int i = 0; i < static_cast<int>(std::size(charSetValues)); ++i)
        if (charSetValues[i] == value)
            return i;
    return -1;
}
