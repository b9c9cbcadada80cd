/*
 * Language-editor rules that need no window: a wrap-around line search, a check of new language
 * names, copying the base file, and rereading lines under another code page by encoding and
 * decoding them.
 */
#include "lang/LanguageEditing.h"

#include "core/Errors.h"
#include "lang/CodePage.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageSetup.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

int kovrel::findLineStartingWith(const QStringList &lines, const QString &text, int after) {
    const int count = static_cast<int>(lines.size());
    if (text.isEmpty() || count == 0)
        return -1;
    const int first = after < 0 || after >= count ? 0 : after + 1;
    for (int step = 0; step < count; ++step) {
        const int n = (first + step) % count;
        if (lines.at(n).startsWith(text, Qt::CaseInsensitive))
            return n;
    }
    return -1;
}

QString kovrel::newLanguageNameProblem(const QString &name) {
    // Four characters or fewer is too short, while "abcde" passes this test.
    if (name.size() <= 4)
        return lang(LanguageLine::NameTooShort);
    static const QString forbidden = QStringLiteral(".,{}[]@!\\?/");
    for (const QChar c : name)
        if (forbidden.contains(c))
            return lang(LanguageLine::NameHasForbiddenCharacters);
    return {};
}

void kovrel::copyBaseLanguage(const QString &languageFolder, const QString &name) {
    const QDir folder(languageFolder);
    QFile base(folder.filePath(QString::fromLatin1(baseLanguageFile)));
    if (!base.open(QIODevice::ReadOnly))
        throw UserError(
            lang(LanguageLine::CannotReadFileNamed).arg(base.fileName(), base.errorString()));
    const QByteArray bytes = base.readAll();
    QSaveFile copy(folder.filePath(name + QStringLiteral(".dat")));
    // QSaveFile replaces the target only at commit. A short write also counts as a failure.
    if (!copy.open(QIODevice::WriteOnly) || copy.write(bytes) != bytes.size() || !copy.commit())
        throw UserError(
            lang(LanguageLine::CannotWriteFileNamed).arg(copy.fileName(), copy.errorString()));
}

QStringList kovrel::recodeLines(const QStringList &lines, int fromCharSet, int toCharSet) {
    QStringList recoded;
    recoded.reserve(lines.size());
    for (const QString &line : lines)
        recoded << decodeCodePage(encodeCodePage(line, fromCharSet), toCharSet);
    return recoded;
}
