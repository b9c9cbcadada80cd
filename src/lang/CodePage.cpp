/*
 * Converts text between Unicode and the 8-bit code page of a font character-set number, using
 * iconv with UTF-32LE in between. codePageOfCharSet picks the code page, and decodeCodePage and
 * encodeCodePage hand it to convert. convert puts a replacement in place of each bad sequence and
 * steps over it.
 */
#include "lang/CodePage.h"

#include <QList>
#include <cerrno>
#include <iconv.h>

namespace {

struct CharSetCodePage {
    int charSet;
    const char *codePage;
};

// Character sets 0 and 1 share CP1252; a number not listed falls to CP1250.
constexpr CharSetCodePage charSetCodePages[] = {
    {238, "CP1250"}, {1, "CP1252"},  {0, "CP1252"},  {204, "CP1251"}, {161, "CP1253"},
    {178, "CP1256"}, {130, "JOHAB"}, {129, "CP949"}, {222, "CP874"},  {186, "CP1257"},
    {162, "CP1254"}, {134, "GBK"},   {136, "BIG5"},  {128, "CP932"},  {177, "CP1255"},
};

// Runs iconv over the whole input; an unconvertible sequence becomes `replacement`.
QByteArray convert(const QByteArray &input, const char *to, const char *from,
                   const QByteArray &replacement, int skipOnError) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    char buffer[4096];
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof buffer;
        const size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        out.append(buffer, static_cast<int>(sizeof buffer - outLeft));
        // E2BIG only means the 4096-byte buffer is full, so the loop refills it. Any other error
        // skips at most the bytes that remain, so the loop always advances.
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            out.append(replacement);
            const size_t skip = std::min(static_cast<size_t>(skipOnError), inLeft);
            in += skip;
            inLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray kovrel::codePageOfCharSet(int charSet) {
    for (const auto &entry : charSetCodePages)
        if (entry.charSet == charSet)
            return entry.codePage;
    return "CP1250";
}

QString kovrel::decodeCodePage(const QByteArray &bytes, int charSet) {
    // The four-byte replacement is one UTF-32LE unit, and bad input is skipped one byte at a time,
    // so the output stays a whole number of 4-byte units.
    const QByteArray utf32 = convert(bytes, "UTF-32LE", codePageOfCharSet(charSet).constData(),
                                     QByteArray("\xFD\xFF\x00\x00", 4), 1);
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(utf32.constData()),
                             utf32.size() / 4);
}

QByteArray kovrel::encodeCodePage(const QString &text, int charSet) {
    const QList<uint> ucs4 = text.toUcs4();
    const QByteArray input(reinterpret_cast<const char *>(ucs4.constData()),
                           static_cast<int>(ucs4.size() * sizeof(uint)));
    // The input has four bytes per character, so an unmappable character is skipped whole and
    // becomes one "?".
    return convert(input, codePageOfCharSet(charSet).constData(), "UTF-32LE", "?", 4);
}
