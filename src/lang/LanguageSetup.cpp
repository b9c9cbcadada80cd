#include "lang/LanguageSetup.h"

#include "lang/LanguageFile.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

namespace {
const int charSetValues[] = {238, 1, 204, 161, 178, 130, 129, 222, 186, 162, 134, 136, 128, 177};
}

int kovrel::storedCharSet(QSettings &registry) {
    if (!registry.contains(QStringLiteral("CharSet")))
        registry.setValue(QStringLiteral("CharSet"), 238);
    bool ok = false;
    const int value = registry.value(QStringLiteral("CharSet")).toInt(&ok);
    return ok ? value : 238;
}

void kovrel::loadLanguage(const QString &languageFolder, const QString &fileName, int charSet) {
    LanguageTable::instance().setLines(
        readLanguageFile(QDir(languageFolder).filePath(fileName), charSet));
}

kovrel::LanguageStartResult kovrel::loadLanguageAtStart(QSettings &registry,
                                                        const QString &languageFolder) {
    LanguageStartResult result;
    const QString base = QString::fromLatin1(baseLanguageFile);
    if (!registry.contains(QStringLiteral("language")))
        registry.setValue(QStringLiteral("language"), base);
    result.hideLoginChoice = registry.contains(QStringLiteral("loginLanguage"));
    if (!result.hideLoginChoice)
        registry.setValue(QStringLiteral("loginLanguage"), true);
    if (!QFileInfo::exists(QDir(languageFolder).filePath(base))) {
        result.baseMissing = true;
        return result;
    }
    const int charSet = storedCharSet(registry);
    const QString stored = registry.value(QStringLiteral("language")).toString();
    if (!stored.isEmpty() && QFileInfo::exists(QDir(languageFolder).filePath(stored))) {
        loadLanguage(languageFolder, stored, charSet);
        return result;
    }
    result.notice = QStringLiteral("File ") + stored +
                    QStringLiteral(" does not exist. Default language will be loaded.");
    loadLanguage(languageFolder, base, charSet);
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
    return index >= 0 && index < static_cast<int>(std::size(charSetValues)) ? charSetValues[index]
                                                                            : 238;
}

int kovrel::charSetIndexOf(int value) {
    for (int i = 0; i < static_cast<int>(std::size(charSetValues)); ++i)
        if (charSetValues[i] == value)
            return i;
    return -1;
}
