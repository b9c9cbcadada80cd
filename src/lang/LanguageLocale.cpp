/*
 * Remembers which language file was loaded, in a function-local static, and gives the locale for
 * that language.
 */
#include "lang/LanguageLocale.h"

#include <QFileInfo>

namespace {

QString &loadedLanguage() {
    static QString name;
    return name;
}

} // namespace

void kovrel::setLoadedLanguage(const QString &fileName) {
    // completeBaseName drops only the last suffix, and lowercasing makes "Srpski.DAT" match
    // "srpski".
    loadedLanguage() = QFileInfo(fileName).completeBaseName().toLower();
}

QLocale kovrel::languageLocale() {
    const QString &name = loadedLanguage();
    if (name == QLatin1String("srpski"))
        return QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia);
    if (name == QLatin1String("english"))
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return QLocale();
}
