#pragma once

#include <QByteArrayView>
#include <QString>

#include <initializer_list>
#include <vector>

// One block of glyph art: glyphs of `rows` rows, each introduced by a line holding its code in
// hex, then one line per row of '#' (lit) and '.' (unlit). Codes the art does not list stay
// unlit. Art with fewer rows than its font fills the glyph's top rows.
struct LcdGlyphArt {
    int rows;
    const char *text;
};

// The glyphs of one dot-matrix character set: `columns` x `rows` pixels per glyph for every
// code from firstCode() to lastCode(). Built-in sets are drawn as text art; custom sets are read
// from a font file.
class LcdFont {
public:
    enum class Builtin {
        FiveBySeven,
        FiveByEight,
        SevenByNine,
        NineByTwelve,
        Hitachi,
        Hitachi2,
        DosFiveBySeven
    };

    static const LcdFont &builtin(Builtin which);

    // Font file: four little-endian 32-bit integers (width, height, first code, last code), then
    // width x height bytes per code, row by row; 0 = lit, 1 = unlit, anything else repeats the
    // pixel before it in the same glyph (unlit at a glyph's first pixel). Throws UserError when
    // the file cannot be read, is shorter than its header announces, or its codes are not an
    // ascending range within 0..255.
    static LcdFont fromCustomFile(const QString &fileName);
    static LcdFont fromCustomData(QByteArrayView data, const QString &fileName);

    // Throws std::logic_error when the art does not match the announced sizes.
    static LcdFont fromArt(int columns, int rows, int firstCode, int lastCode,
                           std::initializer_list<LcdGlyphArt> layers);

    int columns() const { return m_columns; }
    int rows() const { return m_rows; }
    int firstCode() const { return m_firstCode; }
    int lastCode() const { return m_lastCode; }

    // Codes outside the range take the nearest code that has a glyph.
    int clampCode(int code) const;
    bool isLit(int code, int row, int column) const;
    // Number of lit pixels of the glyph; 0 for a blank one.
    int litCount(int code) const;

private:
    LcdFont(int columns, int rows, int firstCode, int lastCode);
    std::size_t offset(int code) const;
    void addArt(const LcdGlyphArt &art);

    int m_columns;
    int m_rows;
    int m_firstCode;
    int m_lastCode;
    std::vector<unsigned char> m_lit; // 1 = lit, glyph after glyph, row by row
};

// Glyph art of the built-in sets, one block per source file.
namespace lcdart {
extern const char *const ascii5x7;
extern const char *const descenders5x8;
extern const char *const ascii7x9;
extern const char *const ascii9x12;
extern const char *const hitachiSymbols;
extern const char *const hitachiTall;
extern const char *const dosBlocks;
} // namespace lcdart
