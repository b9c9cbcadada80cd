/*
 * Reads and writes language files. Reading refuses bytes that look like UTF-16, then decodes the
 * rest in the character set's code page and splits it into lines. Writing encodes every line and
 * checks that it reads back unchanged before any file is opened. It then writes line by line into
 * a QSaveFile, which replaces the old file only at commit.
 */
#include "lang/LanguageFile.h"

#include "core/Errors.h"
#include "core/Files.h"
#include "lang/CodePage.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QSaveFile>

QStringList kovrel::splitLanguageLines(const QString &text) {
    QStringList lines;
    QString current;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' || c == u'\n') {
            lines.append(current);
            current.clear();
            // CR LF counts as one ending: "a\r\nb" gives two lines, not three.
            if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
                ++i;
        } else {
            current.append(c);
        }
    }
    // A trailing piece with no line ending is kept. "a\nb\n" gives ["a","b"], and empty text gives
    // no lines.
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

bool kovrel::looksLikeUtf16(const QByteArray &bytes) {
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF"))
        return true;
    // A stray NUL in a damaged file is tolerated; one byte in eight is not text any more.
    const qsizetype nulBytes = bytes.count('\0');
    // Example: 80 bytes with 10 NULs count as UTF-16 (80 >= 80); with 9 NULs they do not (72 <
    // 80).
    return nulBytes > 0 && nulBytes * 8 >= bytes.size();
}

QStringList kovrel::readLanguageFile(const QString &path, int charSet) {
    const QByteArray bytes = readRegularFile(path);
    if (looksLikeUtf16(bytes))
        throw UserError(lang(LanguageLine::LanguageFileIsUtf16).arg(path));
    return splitLanguageLines(decodeCodePage(bytes, charSet));
}

namespace {

// The characters of a line that the code page cannot store, each once.
QString unstorableCharacters(const QString &line, int charSet) {
    QString found;
    for (const char32_t c : line.toUcs4()) {
        const QString character = QString::fromUcs4(&c, 1);
        // Each code point is round-tripped on its own, so the message names only the characters at
        // fault.
        if (kovrel::decodeCodePage(kovrel::encodeCodePage(character, charSet), charSet) !=
                character &&
            !found.contains(character))
            found += character;
    }
    return found;
}

QByteArray encodeLines(const QStringList &lines, int charSet) {
    QByteArray bytes;
    for (int n = 0; n < lines.size(); ++n) {
        const QByteArray encoded = kovrel::encodeCodePage(lines.at(n), charSet);
        // A line is storable only if it decodes back to itself; the message reports n, the
        // zero-based line index.
        if (kovrel::decodeCodePage(encoded, charSet) != lines.at(n))
            throw UserError(kovrel::lang(LanguageLine::LineHasUnstorableCharacters)
                                .arg(n)
                                .arg(unstorableCharacters(lines.at(n), charSet)));
        bytes += encoded + "\r\n";
    }
    return bytes;
}

} // namespace

void kovrel::writeLanguageFile(const QString &path, const QStringList &lines, int charSet,
                               const LineWrittenHook &afterLine) {
    const QByteArray bytes = encodeLines(lines, charSet);
    QSaveFile file(path);
    const auto failed = [&] {
        return UserError(lang(LanguageLine::CannotWriteFileNamed).arg(path, file.errorString()));
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    qsizetype start = 0;
    for (int n = 0; n < lines.size(); ++n) {
        // Each encoded line carries its own CR LF, so the next CR LF found from start closes line
        // n.
        const qsizetype end = bytes.indexOf("\r\n", start) + 2;
        if (file.write(bytes.constData() + start, end - start) != end - start)
            throw failed();
        start = end;
        // If the hook throws, commit is never reached and QSaveFile drops the temporary file, so
        // the old file stays as it was.
        if (afterLine)
            afterLine(n);
    }
    if (!file.commit())
        throw failed();
}
