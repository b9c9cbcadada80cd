#include "lang/LanguageFile.h"

#include "core/Errors.h"
#include "lang/CodePage.h"

#include <QFile>
#include <QSaveFile>

QStringList kovrel::splitLanguageLines(const QString &text) {
    QStringList lines;
    QString current;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(current);
            current.clear();
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

QStringList kovrel::readLanguageFile(const QString &path, int charSet) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return splitLanguageLines(decodeCodePage(file.readAll(), charSet));
}

void kovrel::writeLanguageFile(const QString &path, const QStringList &lines, int charSet) {
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += encodeCodePage(line, charSet) + "\r\n";
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw UserError(
            QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()));
}
