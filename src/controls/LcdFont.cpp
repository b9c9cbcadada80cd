/*
 * Builds dot-matrix glyph tables as one flat vector of pixel flags, glyph after glyph and row by
 * row, so pixel (row, column) of code c sits at (c - firstCode) * columns * rows + row * columns +
 * column. fromArt and addArt build the built-in sets from layers of text art, and each layer
 * clears and redraws the codes it lists. fromCustomData decodes custom sets from a binary header
 * and pixel bytes. builtin() builds each built-in set on first use and returns references to it.
 */
#include "controls/LcdFont.h"

#include "core/Errors.h"

#include <QFile>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

constexpr qsizetype customHeaderBytes = 16;
constexpr unsigned char customLit = 0;
constexpr unsigned char customUnlit = 1;

// Builds the value from the highest byte down, so the byte at at + 3 becomes the most significant:
// the bytes 05 00 00 00 give 5. The caller must ensure that four bytes can be read at `at`.
qint32 readLittleEndian32(QByteArrayView data, qsizetype at) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(data[at + i]);
    return static_cast<qint32>(value);
}

// Strips spaces, tabs and carriage returns from both ends, so indented art and CRLF line ends
// parse alike; an all-blank line becomes empty.
std::string_view trimmed(std::string_view line) {
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const auto last = line.find_last_not_of(" \t\r");
    return line.substr(first, last - first + 1);
}

// A line of only '#' and '.' is a pixel row, and any other line, such as a hex code, starts a
// glyph. An empty line would also pass, so callers skip empty lines first.
bool isPixelRow(std::string_view line) {
    return line.find_first_not_of("#.") == std::string_view::npos;
}

[[noreturn]] void badArt(const std::string &why) {
    throw std::logic_error("LCD glyph art: " + why);
}

} // namespace

LcdFont::LcdFont(int columns, int rows, int firstCode, int lastCode)
    : m_columns(columns), m_rows(rows), m_firstCode(firstCode), m_lastCode(lastCode),
      m_lit(static_cast<std::size_t>(lastCode - firstCode + 1) * columns * rows, 0) {}

// Valid only for codes in firstCode..lastCode; other codes index outside the vector. addArt checks
// the code first, and LcdLabel::drawGlyph clamps it first.
std::size_t LcdFont::offset(int code) const {
    return static_cast<std::size_t>(code - m_firstCode) * m_columns * m_rows;
}

int LcdFont::clampCode(int code) const {
    return std::clamp(code, m_firstCode, m_lastCode);
}

bool LcdFont::isLit(int code, int row, int column) const {
    return m_lit[offset(code) + static_cast<std::size_t>(row) * m_columns + column] != 0;
}

int LcdFont::litCount(int code) const {
    const auto begin = m_lit.begin() + static_cast<std::ptrdiff_t>(offset(code));
    return static_cast<int>(std::count(begin, begin + m_columns * m_rows, 1));
}

// Layers are applied in order onto an all-unlit font. A later layer replaces each glyph it lists
// and leaves the other glyphs as earlier layers drew them.
LcdFont LcdFont::fromArt(int columns, int rows, int firstCode, int lastCode,
                         std::initializer_list<LcdGlyphArt> layers) {
    LcdFont font(columns, rows, firstCode, lastCode);
    for (const LcdGlyphArt &art : layers)
        font.addArt(art);
    return font;
}

// Later art overrides earlier art for the codes it lists.
void LcdFont::addArt(const LcdGlyphArt &art) {
    // Art shorter than the font is allowed and fills the top rows; only taller art is refused.
    if (art.rows > m_rows)
        badArt("art taller than its font");
    std::string_view text(art.text);
    // code stays -1 until the first header line, so any pixel row that comes before a header is
    // refused below.
    int code = -1;
    int row = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (line.empty())
            continue;
        if (!isPixelRow(line)) {
            // Closes the previous glyph, which must have exactly art.rows rows before a new code
            // begins.
            if (code >= 0 && row != art.rows)
                badArt("glyph " + std::to_string(code) + " has " + std::to_string(row) + " rows");
            // The first two characters of the header line are read as hex, so "41" gives 65; the
            // rest of the line is ignored.
            code = std::stoi(std::string(line.substr(0, 2)), nullptr, 16);
            if (code < m_firstCode || code > m_lastCode)
                badArt("code " + std::to_string(code) + " outside the font");
            // Clearing the whole glyph here is what lets a later layer override an earlier one,
            // and it leaves the rows below a short art block unlit.
            std::fill_n(m_lit.begin() + static_cast<std::ptrdiff_t>(offset(code)),
                        m_columns * m_rows, 0);
            row = 0;
            continue;
        }
        // Refuses a row that comes before any header, a row beyond art.rows, or a row whose width
        // differs from the font's columns.
        if (code < 0 || row >= art.rows || static_cast<int>(line.size()) != m_columns)
            badArt("bad row \"" + std::string(line) + "\" in glyph " + std::to_string(code));
        for (int column = 0; column < m_columns; ++column)
            m_lit[offset(code) + static_cast<std::size_t>(row) * m_columns + column] =
                line[column] == '#' ? 1 : 0;
        ++row;
    }
    if (code >= 0 && row != art.rows)
        badArt("glyph " + std::to_string(code) + " has " + std::to_string(row) + " rows");
}

LcdFont LcdFont::fromCustomFile(const QString &fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(QStringLiteral("Can't open the font file \"%1\": %2")
                            .arg(fileName, file.errorString()));
    const QByteArray data = file.readAll();
    return fromCustomData(data, fileName);
}

LcdFont LcdFont::fromCustomData(QByteArrayView data, const QString &fileName) {
    auto refuse = [&](const QString &why) {
        return UserError(
            QStringLiteral("The font file \"%1\" is not usable: %2").arg(fileName, why));
    };
    if (data.size() < customHeaderBytes)
        throw refuse(QStringLiteral("it is shorter than its header."));
    const qint32 width = readLittleEndian32(data, 0);
    const qint32 height = readLittleEndian32(data, 4);
    const qint32 first = readLittleEndian32(data, 8);
    const qint32 last = readLittleEndian32(data, 12);
    if (width < 1 || height < 1)
        throw refuse(
            QStringLiteral("the glyph size %1 x %2 is not positive.").arg(width).arg(height));
    if (first < 0 || last > 255)
        throw refuse(QStringLiteral("the codes %1 to %2 leave 0 to 255.").arg(first).arg(last));
    if (first > last)
        throw refuse(QStringLiteral("the first code %1 exceeds the last %2.").arg(first).arg(last));

    // Compared by division so that a huge announced size cannot overflow the check.
    const qsizetype glyphData = data.size() - customHeaderBytes;
    const qsizetype glyphCount = last - first + 1;
    const bool fits = width <= glyphData && height <= glyphData / width &&
                      glyphCount <= glyphData / (qsizetype(width) * height);
    // Example: 86 bytes announcing 5 x 7 glyphs for codes 65 to 66 leave 70 glyph bytes. 5 <= 70,
    // 7 <= 70 / 5 = 14 and 2 <= 70 / 35 = 2, so the file fits.
    if (!fits)
        throw refuse(QStringLiteral("it is shorter than its %1 glyphs of %2 x %3 bytes.")
                         .arg(glyphCount)
                         .arg(width)
                         .arg(height));

    LcdFont font(width, height, first, last);
    const qsizetype glyphBytes = qsizetype(width) * height;
    for (qsizetype glyph = 0; glyph < glyphCount; ++glyph) {
        const qsizetype start = customHeaderBytes + glyph * glyphBytes;
        // lit restarts at 0 for each glyph, so a repeat byte at a glyph's first pixel is unlit.
        unsigned char lit = 0;
        // Example: the bytes 0, 7, 1, 7 decode to lit, lit, unlit, unlit.
        for (qsizetype i = 0; i < glyphBytes; ++i) {
            const auto byte = static_cast<unsigned char>(data[start + i]);
            if (byte == customLit)
                lit = 1;
            else if (byte == customUnlit)
                lit = 0;
            font.m_lit[static_cast<std::size_t>(glyph * glyphBytes + i)] = lit;
        }
    }
    return font;
}

const LcdFont &LcdFont::builtin(Builtin which) {
    using namespace lcdart;
    // Each set is a function-local static that is built on the first call and reused afterwards.
    // In Hitachi2, glyphs that only the 7-row layers draw keep their bottom three rows unlit; the
    // 10-row layer redraws the glyphs it lists at full height.
    static const LcdFont fiveBySeven = fromArt(5, 7, 32, 223, {{7, ascii5x7}});
    static const LcdFont fiveByEight = fromArt(5, 8, 32, 126, {{7, ascii5x7}, {8, descenders5x8}});
    static const LcdFont sevenByNine = fromArt(7, 9, 32, 126, {{9, ascii7x9}});
    static const LcdFont nineByTwelve = fromArt(9, 12, 32, 126, {{12, ascii9x12}});
    static const LcdFont hitachi = fromArt(5, 7, 32, 223, {{7, ascii5x7}, {7, hitachiSymbols}});
    static const LcdFont hitachi2 =
        fromArt(5, 10, 32, 223, {{7, ascii5x7}, {7, hitachiSymbols}, {10, hitachiTall}});
    static const LcdFont dosFiveBySeven = fromArt(5, 7, 0, 255, {{7, ascii5x7}, {7, dosBlocks}});

    switch (which) {
    case Builtin::FiveBySeven:
        return fiveBySeven;
    case Builtin::FiveByEight:
        return fiveByEight;
    case Builtin::SevenByNine:
        return sevenByNine;
    case Builtin::NineByTwelve:
        return nineByTwelve;
    case Builtin::Hitachi:
        return hitachi;
    case Builtin::Hitachi2:
        return hitachi2;
    case Builtin::DosFiveBySeven:
        return dosFiveBySeven;
    }
    // Reached only for a value outside the enumeration, which falls back to the 5 x 7 set.
    return fiveBySeven;
}
