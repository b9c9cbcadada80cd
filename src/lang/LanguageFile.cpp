#include "lang/LanguageFile.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "lang/CodePage.h"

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

bool kovrel::looksLikeUtf16(const QByteArray &bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    // A stray NUL in a damaged file is tolerated; one byte in eight is not text any more.
    const qsizetype nulBytes = bytes.count('\0');
    return nulBytes > 0 && nulBytes * 8 >= bytes.size();
}

QStringList kovrel::readLanguageFile(const QString &path, int charSet) {
    const QByteArray bytes = readRegularFile(path);
    if (looksLikeUtf16(bytes))
        throw UserError(QStringLiteral("Language file \"%1\" is UTF-16 text. Save it as 8-bit "
                                       "text in the code page of its character set.")
                            .arg(path));
    return splitLanguageLines(decodeCodePage(bytes, charSet));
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
