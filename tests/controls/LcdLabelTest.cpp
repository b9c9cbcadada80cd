/*
 * Checks the dot-matrix display label and its glyph fonts through their public calls. It covers
 * defaults, how the widget size follows cell count, pixel size and spacing, refusal of bad
 * settings, and the text spellings used by the property system. It also covers pixel-level
 * rendering read back with grab(), the built-in glyph tables, and parsing of custom font files.
 * Reported errors are read back from the ScriptedDialogs object's error list, so each case can
 * check the exact message. Custom fonts come either as in-memory bytes handed to
 * LcdFont::fromCustomData or as files in a temporary directory passed to setFontFileName.
 */
#include "controls/LcdLabel.h"
#include "core/Errors.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

using Builtin = LcdFont::Builtin;

// A font file image: header (width, height, first, last) then the glyph bytes.
std::vector<char> fontBytes(qint32 width, qint32 height, qint32 first, qint32 last,
                            std::vector<char> glyphs = {}) {
    std::vector<char> bytes;
    // Each of the four header fields becomes four bytes, lowest first, so width 2 is written 02 00
    // 00 00; a negative value goes out as its two's-complement bits through the quint32
    // conversion.
    for (qint32 value : {width, height, first, last})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<char>((static_cast<quint32>(value) >> shift) & 0xFF));
    // Glyph bytes follow the 16-byte header unchanged, so a case can supply fewer or more than the
    // header promises and exercise the parser's size checks.
    bytes.insert(bytes.end(), glyphs.begin(), glyphs.end());
    return bytes;
}

// The bytes live in a buffer of exactly their size, so a read past the end is caught by the
// address sanitizer instead of landing on a terminating zero.
LcdFont parse(const std::vector<char> &bytes) {
    // Every parsed font carries the name test.fnt, which the malformed-font test expects to find
    // in each error message.
    return LcdFont::fromCustomData(QByteArrayView(bytes.data(), qsizetype(bytes.size())),
                                   QStringLiteral("test.fnt"));
}

// Counts the pixels of a fresh grab that equal color exactly, so lit dots can be compared with a
// glyph's lit count times the screen pixels per dot.
int countPixels(LcdLabel &lcd, const QColor &color) {
    const QImage image = lcd.grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixelColor(x, y) == color;
    return count;
}

// Sets the caption and returns the whole render, so two captions can be compared image to image.
QImage rendered(LcdLabel &lcd, const QString &caption) {
    lcd.setCaption(caption);
    return lcd.grab().toImage();
}

// Shared fixture with a default label; dialogs is declared first, so it is constructed before the
// label and destroyed after it.
class LcdLabelTest : public ::testing::Test {
protected:
    ScriptedDialogs dialogs;
    LcdLabel lcd;
};

} // namespace

TEST_F(LcdLabelTest, DefaultsMatchAFreshDisplay) {
    EXPECT_EQ(lcd.caption(), QString());
    EXPECT_EQ(lcd.dotMatrix(), LcdLabel::DotMatrix::FiveBySeven);
    EXPECT_EQ(lcd.pixelSize(), LcdLabel::PixelSize::Pixels2x2);
    // Pixels2x2 gives both pixel dimensions as 2, which every size worked out below relies on.
    EXPECT_EQ(lcd.pixelWidth(), 2);
    EXPECT_EQ(lcd.pixelHeight(), 2);
    EXPECT_EQ(lcd.pixelSpacing(), 1);
    EXPECT_EQ(lcd.pixelShape(), LcdLabel::PixelShape::Square);
    EXPECT_EQ(lcd.characterSpacing(), 2);
    EXPECT_EQ(lcd.lineSpacing(), 2);
    EXPECT_EQ(lcd.borderSpace(), 3);
    EXPECT_EQ(lcd.textLines(), 1);
    EXPECT_EQ(lcd.characterCount(), 10);
    EXPECT_EQ(lcd.background(), QColor(192, 192, 192));
    EXPECT_EQ(lcd.borderStyle(), LcdLabel::BorderStyle::Lowered);
    EXPECT_EQ(lcd.borderColor(), QColor(Qt::black));
    EXPECT_EQ(lcd.pixelOn(), QColor(Qt::black));
    EXPECT_EQ(lcd.pixelOff(), QColor(170, 170, 170));
    EXPECT_EQ(lcd.fontFileName(), QString());
    // Ten 14 x 20 cells, two apart, inside a border space of 3 and the border.
    EXPECT_EQ(lcd.size(), QSize(166, 28));
}

TEST_F(LcdLabelTest, ScreenConfigurationsHaveTheirSizesAndNames) {
    struct Case {
        void (*configure)(LcdLabel &);
        const char *objectName;
        QSize size;
        int chars;
    };
    // The sale total is 18 default cells: 18 × 14 + 17 × 2 gaps + 6 border space + 2 border = 294
    // wide and 28 high, the default height.
    const Case cases[] = {{&LcdLabel::configureAsClock, "lcdTime", {82, 18}, 8},
                          {&LcdLabel::configureAsSaleTotal, "labOutUkupno", {294, 28}, 18}};
    // A new label per case keeps one configuration from leaking into the next.
    for (const Case &c : cases) {
        LcdLabel label;
        c.configure(label);
        SCOPED_TRACE(c.objectName);
        EXPECT_EQ(label.objectName(), QString::fromLatin1(c.objectName));
        EXPECT_EQ(label.size(), c.size);
        EXPECT_EQ(label.sizeHint(), c.size);
        EXPECT_EQ(label.characterCount(), c.chars);
        EXPECT_EQ(label.textLines(), 1);
    }
    // Neither configuration may report an error.
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(LcdLabelTest, ResizeSnapsToWholeCells) {
    struct Case {
        QSize requested;
        int chars, lines;
        QSize snapped;
    };
    // Cells are 14 x 20 with 2 between them, in a border space of 3 plus the border.
    const Case cases[] = {
        {{100, 30}, 6, 1, {102, 28}}, {{166, 60}, 10, 2, {166, 50}}, {{5, 5}, 1, 1, {22, 28}}};
    // Events are processed after each resize so the resize has been handled when the counts are
    // read back.
    lcd.show();
    for (const Case &c : cases) {
        // For 100 x 30 the room inside is 92 x 22; a 14-pixel cell plus a 2-pixel gap fits 5.875
        // times across, which gives 6 cells (6 × 14 + 5 × 2 + 8 = 102), and 22 holds 1.09 lines,
        // giving 20 + 8 = 28. A 5 x 5 request still keeps one cell and one line.
        lcd.resize(c.requested);
        QApplication::processEvents();
        EXPECT_EQ(lcd.characterCount(), c.chars) << c.requested.width();
        EXPECT_EQ(lcd.textLines(), c.lines) << c.requested.height();
        EXPECT_EQ(lcd.size(), c.snapped);
    }
}

TEST_F(LcdLabelTest, ChangingACountOrSpacingRefitsTheLabel) {
    // Three default cells: 2 × 3 border space, two gaps of 2, three cells of 14 and a one-pixel
    // border on each side give 54.
    lcd.setCharacterCount(3);
    EXPECT_EQ(lcd.size(), QSize(6 + 2 * 2 + 3 * 14 + 2, 28));
    // Switching the matrix keeps the count of 3 and grows each cell to 9 × 2 + 8 gaps = 26 by 12 ×
    // 2 + 11 = 35, so the label refits to 90 x 43.
    lcd.setDotMatrix(LcdLabel::DotMatrix::NineByTwelve);
    EXPECT_EQ(lcd.cellSize(), QSize(9 * 2 + 8, 12 * 2 + 11));
    EXPECT_EQ(lcd.size(), QSize(6 + 2 * 2 + 3 * 26 + 2, 6 + 35 + 2));
    EXPECT_EQ(lcd.characterCount(), 3);
}

// Each case pairs a setter with its getter, a value below its minimum and the exact message
// expected.
TEST_F(LcdLabelTest, RefusedValuesKeepTheOldValue) {
    struct Case {
        std::function<void(LcdLabel &, int)> set;
        std::function<int(const LcdLabel &)> get;
        int refused;
        const char *message;
    };
    const Case cases[] = {
        {&LcdLabel::setPixelSpacing, &LcdLabel::pixelSpacing, -1,
         "Pixel spacing can't be less than zero!"},
        {&LcdLabel::setCharacterSpacing, &LcdLabel::characterSpacing, -1,
         "Character spacing can't be less than zero!"},
        {&LcdLabel::setLineSpacing, &LcdLabel::lineSpacing, -3,
         "Line spacing can't be less than zero!"},
        {&LcdLabel::setBorderSpace, &LcdLabel::borderSpace, -1,
         "Border spacing can't be less than zero!"},
        {&LcdLabel::setTextLines, &LcdLabel::textLines, 0, "Display needs at least on line!"},
        {&LcdLabel::setCharacterCount, &LcdLabel::characterCount, 0,
         "Display needs at least one character!"},
        {&LcdLabel::setPixelWidth, &LcdLabel::pixelWidth, 0,
         "Display pixel width must be 1 or greater!"},
        {&LcdLabel::setPixelHeight, &LcdLabel::pixelHeight, -2,
         "Display pixel height must be 1 or greate!"},
    };
    // Custom pixel size comes first; under a fixed size the width and height setters are ignored
    // without a message, as the next test shows.
    lcd.setPixelSize(LcdLabel::PixelSize::Custom);
    const QSize size = lcd.size();
    for (const Case &c : cases) {
        // Clearing before each case leaves only that setter's message in the error list.
        dialogs.clear();
        const int before = c.get(lcd);
        c.set(lcd, c.refused);
        EXPECT_EQ(c.get(lcd), before) << c.message;
        EXPECT_EQ(dialogs.errors, QStringList{QString::fromLatin1(c.message)});
        // A refused value must not refit the widget either.
        EXPECT_EQ(lcd.size(), size) << c.message;
    }
    // The smallest allowed values are taken without a message.
    dialogs.clear();
    // Zero spacing and a count or width of one are the lowest values accepted.
    lcd.setPixelSpacing(0);
    lcd.setCharacterCount(1);
    lcd.setPixelWidth(1);
    EXPECT_TRUE(dialogs.errors.isEmpty());
    EXPECT_EQ(lcd.pixelSpacing(), 0);
    EXPECT_EQ(lcd.characterCount(), 1);
    EXPECT_EQ(lcd.pixelWidth(), 1);
}

TEST_F(LcdLabelTest, PixelWidthFollowsPixelSizeUnlessCustom) {
    // Under a fixed pixel size both dimensions follow the size, and setPixelWidth and
    // setPixelHeight are ignored silently, even a refused 0.
    lcd.setPixelSize(LcdLabel::PixelSize::Pixels3x3);
    lcd.setPixelWidth(5);
    lcd.setPixelHeight(0);
    EXPECT_EQ(lcd.pixelWidth(), 3);
    EXPECT_EQ(lcd.pixelHeight(), 3);
    EXPECT_TRUE(dialogs.errors.isEmpty());

    // With Custom the set values apply: 5 columns of 5 plus 4 gaps is 29, and 7 rows of 1 plus 6
    // gaps is 13.
    lcd.setPixelSize(LcdLabel::PixelSize::Custom);
    lcd.setPixelWidth(5);
    lcd.setPixelHeight(1);
    EXPECT_EQ(lcd.cellSize(), QSize(5 * 5 + 4, 7 * 1 + 6));

    // Choosing a fixed size again overwrites the custom width and height.
    lcd.setPixelSize(LcdLabel::PixelSize::Pixels16x16);
    EXPECT_EQ(lcd.pixelWidth(), 16);
    EXPECT_EQ(lcd.pixelHeight(), 16);
}

TEST_F(LcdLabelTest, PropertySystemGoesThroughTheSetters) {
    // Properties are set by their stored names; a bad value still goes through the setter, so it
    // is refused with the same message and the old spacing of 2 stays.
    EXPECT_TRUE(lcd.setProperty("NoOfChars", 4));
    EXPECT_EQ(lcd.characterCount(), 4);
    lcd.setProperty("CharSpacing", -1);
    EXPECT_EQ(lcd.characterSpacing(), 2);
    EXPECT_EQ(dialogs.lastError(), QStringLiteral("Character spacing can't be less than zero!"));
    EXPECT_TRUE(lcd.setProperty("DotMatrix", QStringLiteral("mat9x12")));
    EXPECT_EQ(lcd.dotMatrix(), LcdLabel::DotMatrix::NineByTwelve);
    // Enum properties read back as their stored spelling, here pix2x2 for the default.
    EXPECT_EQ(lcd.property("PixelSize").toString(), QStringLiteral("pix2x2"));
    lcd.setProperty("PixelShape", QStringLiteral("spRound"));
    EXPECT_EQ(lcd.pixelShape(), LcdLabel::PixelShape::Round);
    lcd.setProperty("BorderStyle", QStringLiteral("frSingle"));
    EXPECT_EQ(lcd.borderStyle(), LcdLabel::BorderStyle::Single);
    // A text that names no value changes nothing.
    lcd.setProperty("DotMatrix", QStringLiteral("Mat5x7"));
    EXPECT_EQ(lcd.dotMatrix(), LcdLabel::DotMatrix::NineByTwelve);
}

// Every setting value has its stored spelling, and each spelling reads back as its value.
TEST(LcdLabelSettingTextTest, EveryValueMapsToItsStoredSpellingAndBack) {
    using L = LcdLabel;
    // Checks both directions for one value; Setting is deduced from the argument, so one lambda
    // serves all four enums.
    const auto roundTrip = [](auto value, const char *text) {
        using Setting = decltype(value);
        EXPECT_EQ(L::settingText(value), QLatin1String(text));
        EXPECT_EQ(L::settingFromText<Setting>(QLatin1String(text)), value) << text;
    };
    roundTrip(L::DotMatrix::FiveBySeven, "mat5x7");
    roundTrip(L::DotMatrix::FiveByEight, "mat5x8");
    roundTrip(L::DotMatrix::SevenByNine, "mat7x9");
    roundTrip(L::DotMatrix::NineByTwelve, "mat9x12");
    roundTrip(L::DotMatrix::Hitachi, "Hitachi");
    roundTrip(L::DotMatrix::Hitachi2, "Hitachi2");
    roundTrip(L::DotMatrix::DosFiveBySeven, "dos5x7");
    roundTrip(L::DotMatrix::CustomFont, "CustomFont");
    roundTrip(L::PixelSize::Pixels1x1, "pix1x1");
    roundTrip(L::PixelSize::Pixels2x2, "pix2x2");
    roundTrip(L::PixelSize::Pixels10x10, "pix10x10");
    roundTrip(L::PixelSize::Pixels16x16, "pix16x16");
    roundTrip(L::PixelSize::Custom, "pixCustom");
    roundTrip(L::PixelShape::Square, "spSquare");
    roundTrip(L::PixelShape::Shaped, "spShaped");
    roundTrip(L::PixelShape::Round, "spRound");
    roundTrip(L::BorderStyle::Raised, "frRaised");
    roundTrip(L::BorderStyle::Lowered, "frLowered");
    roundTrip(L::BorderStyle::Single, "frSingle");
    roundTrip(L::BorderStyle::None, "frNone");
    // PixelSize values 0 to 15 map in order to pix1x1 through pix16x16.
    for (int n = 1; n <= 16; ++n)
        EXPECT_EQ(L::settingText(static_cast<L::PixelSize>(n - 1)),
                  QStringLiteral("pix%1x%1").arg(n));
    // Lookup needs the exact spelling: a missing prefix, a different case or an empty text yields
    // no value.
    EXPECT_EQ(L::settingFromText<L::PixelShape>(QStringLiteral("Square")), std::nullopt);
    EXPECT_EQ(L::settingFromText<L::DotMatrix>(QStringLiteral("MAT5X7")), std::nullopt);
    EXPECT_EQ(L::settingFromText<L::BorderStyle>(QString()), std::nullopt);
}

TEST_F(LcdLabelTest, CaptionIsCutAt255Characters) {
    // A 300-character caption is cut to maxCaptionLength characters.
    lcd.setCaption(QString(300, QLatin1Char('x')));
    EXPECT_EQ(lcd.caption().size(), LcdLabel::maxCaptionLength);
}

TEST_F(LcdLabelTest, DimColorHalvesEachChannel) {
    // Each channel is halved with the remainder dropped: 201 → 100, 100 → 50, 51 → 25.
    lcd.setPixelOn(QColor(201, 100, 51));
    EXPECT_EQ(lcd.dimColor(), QColor(100, 50, 25));
}

// --- rendering ----------------------------------------------------------------------------

TEST_F(LcdLabelTest, AGlyphLightsItsPixelsAndAnUndrawnCodeIsBlank) {
    // Pure red differs from the background and off-pixel colours, so countPixels counts lit dots
    // only.
    const QColor on(255, 0, 0);
    lcd.setPixelOn(on);
    lcd.setBorderStyle(LcdLabel::BorderStyle::None);
    // Each lit dot covers pixelWidth × pixelHeight screen pixels, 4 at the default 2x2.
    const int squarePixels = lcd.pixelWidth() * lcd.pixelHeight();
    const LcdFont &glyphs = LcdFont::builtin(Builtin::FiveBySeven);

    lcd.setCaption(QStringLiteral("8"));
    // A caption of '8' alone lights exactly its glyph's lit count times 4.
    EXPECT_EQ(countPixels(lcd, on), glyphs.litCount('8') * squarePixels);
    lcd.setCaption(QStringLiteral("A0"));
    EXPECT_EQ(countPixels(lcd, on), (glyphs.litCount('A') + glyphs.litCount('0')) * squarePixels);

    // 0xC8 lies within the 5 x 7 range but has no drawing.
    lcd.setCaption(QString(QChar(0xC8)));
    EXPECT_EQ(countPixels(lcd, on), 0);
    // An empty caption lights nothing.
    lcd.setCaption(QString());
    EXPECT_EQ(countPixels(lcd, on), 0);
}

TEST_F(LcdLabelTest, ExtraTextIsCutAndMissingTextIsBlank) {
    // With two cells, characters past the second are not drawn, and a shorter caption renders as
    // if padded with spaces.
    lcd.setCharacterCount(2);
    const QImage twoCells = rendered(lcd, QStringLiteral("12"));
    EXPECT_EQ(rendered(lcd, QStringLiteral("123456")), twoCells);
    EXPECT_EQ(rendered(lcd, QStringLiteral("1")), rendered(lcd, QStringLiteral("1 ")));
    // A NUL ends the caption: what follows it is not shown.
    EXPECT_EQ(rendered(lcd, QStringLiteral("1") + QChar(0) + QStringLiteral("2")),
              rendered(lcd, QStringLiteral("1")));
}

TEST_F(LcdLabelTest, CodesBeyondTheRangeShowTheLastGlyph) {
    // The 9 x 12 font covers 32 to 126, so 0xC8 (200) is drawn as the last code, '~', whose glyph
    // is not blank.
    lcd.setDotMatrix(LcdLabel::DotMatrix::NineByTwelve);
    EXPECT_EQ(rendered(lcd, QString(QChar(0xC8))), rendered(lcd, QStringLiteral("~")));
    EXPECT_NE(rendered(lcd, QStringLiteral("~")), rendered(lcd, QStringLiteral(" ")));
}

TEST_F(LcdLabelTest, EveryShapeDrawsLitPixels) {
    const QColor on(0, 0, 255);
    lcd.setPixelOn(on);
    // Each shape is checked at 6 x 6 screen pixels per dot to draw at least one pixel of the exact
    // on colour.
    lcd.setPixelSize(LcdLabel::PixelSize::Pixels6x6);
    lcd.setCaption(QStringLiteral("H"));
    for (auto shape : {LcdLabel::PixelShape::Square, LcdLabel::PixelShape::Shaped,
                       LcdLabel::PixelShape::Round}) {
        lcd.setPixelShape(shape);
        EXPECT_GT(countPixels(lcd, on), 0) << LcdLabel::settingText(shape).toStdString();
    }
    // The shaped form also draws pixels in dimColor.
    lcd.setPixelShape(LcdLabel::PixelShape::Shaped);
    EXPECT_GT(countPixels(lcd, lcd.dimColor()), 0);
}

TEST_F(LcdLabelTest, DisabledDisplayShowsNoCharacters) {
    const QColor on(0, 128, 0);
    lcd.setPixelOn(on);
    lcd.setCaption(QStringLiteral("88"));
    // Disabling hides the characters: no pixel has the on colour until the label is enabled again.
    lcd.setEnabled(false);
    EXPECT_EQ(countPixels(lcd, on), 0);
    lcd.setEnabled(true);
    EXPECT_GT(countPixels(lcd, on), 0);
}

TEST_F(LcdLabelTest, SingleBorderUsesBorderColor) {
    const QColor border(10, 20, 30);
    lcd.setBorderColor(border);
    lcd.setBorderStyle(LcdLabel::BorderStyle::Single);
    // A one-pixel frame around the whole widget has 2 × (width + height) − 4 pixels, with each
    // corner counted once; at 166 x 28 that is 384.
    EXPECT_EQ(countPixels(lcd, border), 2 * (lcd.width() + lcd.height()) - 4);
    lcd.setBorderStyle(LcdLabel::BorderStyle::None);
    EXPECT_EQ(countPixels(lcd, border), 0);
}

// --- built-in glyphs ----------------------------------------------------------------------

TEST(LcdFontTest, BuiltinMatricesHaveTheirSizesAndRanges) {
    struct Case {
        Builtin matrix;
        int columns, rows, first, last;
    };
    const Case cases[] = {
        {Builtin::FiveBySeven, 5, 7, 32, 223},   {Builtin::FiveByEight, 5, 8, 32, 126},
        {Builtin::SevenByNine, 7, 9, 32, 126},   {Builtin::NineByTwelve, 9, 12, 32, 126},
        {Builtin::Hitachi, 5, 7, 32, 223},       {Builtin::Hitachi2, 5, 10, 32, 223},
        {Builtin::DosFiveBySeven, 5, 7, 0, 255},
    };
    for (const Case &c : cases) {
        const LcdFont &font = LcdFont::builtin(c.matrix);
        SCOPED_TRACE(static_cast<int>(c.matrix));
        EXPECT_EQ(font.columns(), c.columns);
        EXPECT_EQ(font.rows(), c.rows);
        EXPECT_EQ(font.firstCode(), c.first);
        EXPECT_EQ(font.lastCode(), c.last);
        // clampCode(0) gives the first code, which must be blank: 32 (space) for most matrices, 0
        // for the DOS set.
        EXPECT_EQ(font.litCount(font.clampCode(0)), 0) << "an empty cell is blank";
        EXPECT_EQ(font.litCount(' '), 0);
        // Every printable character from '!' to '~' must light at least one dot.
        for (int code = '!'; code <= '~'; ++code)
            EXPECT_GT(font.litCount(code), 0) << "code " << code;
    }
}

TEST(LcdFontTest, GlyphsOfDifferentCharactersDiffer) {
    for (auto matrix : {Builtin::FiveBySeven, Builtin::FiveByEight, Builtin::SevenByNine,
                        Builtin::NineByTwelve}) {
        const LcdFont &font = LcdFont::builtin(matrix);
        // Flattens a glyph row by row into one bool per dot, so two glyphs compare as whole grids.
        auto glyph = [&](int code) {
            std::vector<bool> pixels;
            for (int row = 0; row < font.rows(); ++row)
                for (int column = 0; column < font.columns(); ++column)
                    pixels.push_back(font.isLit(code, row, column));
            return pixels;
        };
        // All 94 × 93 / 2 = 4371 pairs of printable characters are compared in each of the four
        // matrices.
        for (int a = '!'; a <= '~'; ++a)
            for (int b = a + 1; b <= '~'; ++b)
                EXPECT_NE(glyph(a), glyph(b))
                    << static_cast<int>(matrix) << ": " << char(a) << " and " << char(b);
    }
}

TEST(LcdFontTest, FiveBySevenDrawsAAndZeroAsDocumented) {
    // Each string is one row, left to right, with '#' for a lit dot.
    const char *a[] = {".###.", "#...#", "#...#", "#...#", "#####", "#...#", "#...#"};
    const char *zero[] = {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."};
    const LcdFont &font = LcdFont::builtin(Builtin::FiveBySeven);
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 5; ++column) {
            EXPECT_EQ(font.isLit('A', row, column), a[row][column] == '#');
            EXPECT_EQ(font.isLit('0', row, column), zero[row][column] == '#');
        }
}

TEST(LcdFontTest, FiveByEightUsesTheEighthRowOnlyForDescenders) {
    const LcdFont &font = LcdFont::builtin(Builtin::FiveByEight);
    // True if any dot in row 7, the eighth and last row, is lit.
    auto bottomRowLit = [&](int code) {
        for (int column = 0; column < font.columns(); ++column)
            if (font.isLit(code, 7, column))
                return true;
        return false;
    };
    // Descending lowercase letters reach row 7; capitals, digits, a colon and non-descending
    // letters stop above it.
    for (int code : {'g', 'j', 'p', 'q', 'y'})
        EXPECT_TRUE(bottomRowLit(code)) << char(code);
    for (int code : {'A', '0', 'a', 'x', ':'})
        EXPECT_FALSE(bottomRowLit(code)) << char(code);
}

TEST(LcdFontTest, TenRowMatrixExtendsTheSevenRowGlyphs) {
    const LcdFont &seven = LcdFont::builtin(Builtin::Hitachi);
    const LcdFont &ten = LcdFont::builtin(Builtin::Hitachi2);
    // For codes 32 to 193 the ten-row glyph is the seven-row glyph with rows 7 to 9 blank.
    for (int code = 32; code < 194; ++code) {
        for (int row = 0; row < 10; ++row)
            for (int column = 0; column < 5; ++column)
                ASSERT_EQ(ten.isLit(code, row, column), row < 7 && seven.isLit(code, row, column))
                    << code;
    }
    // Codes 194 to 223 have their own ten-row drawings, each lighting at least one dot.
    for (int code = 194; code <= 223; ++code)
        EXPECT_GT(ten.litCount(code), 0) << code;
    // The cedilla of C7 hangs into the rows the seven-row glyphs leave blank.
    EXPECT_TRUE(ten.isLit(0xC7, 8, 3));
    // The character-module set puts the yen sign where ASCII has the backslash.
    EXPECT_TRUE(seven.isLit('\\', 0, 0));
    EXPECT_FALSE(LcdFont::builtin(Builtin::FiveBySeven).isLit('\\', 0, 0));
}

// --- custom font files --------------------------------------------------------------------

TEST(LcdFontTest, CustomGlyphBytesAreLitUnlitOrRepeat) {
    // One 4 x 2 glyph for 'A': 0 lit, 1 unlit, any other byte repeats the pixel before it;
    // a repeat at the first pixel has nothing before it and stays unlit.
    const LcdFont font = parse(fontBytes(4, 2, 'A', 'B',
                                         {0, 7, 1, 9, /**/ 5, 0, 2, 1,
                                          /* B */ 1, 1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(font.columns(), 4);
    EXPECT_EQ(font.rows(), 2);
    // Tracing A: 0 is lit, 7 repeats lit, 1 is unlit, 9 repeats unlit; the second row's 5 repeats
    // the last pixel of the first row, so it is unlit, then 0 is lit, 2 repeats lit and 1 is
    // unlit.
    const bool expectA[] = {true, true, false, false, false, true, true, false};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(font.isLit('A', i / 4, i % 4), expectA[i]) << i;
    // B's first row is all 1 (unlit) and its second row all 0 (lit), giving 4.
    EXPECT_EQ(font.litCount('B'), 4);
    // Codes outside A to B clamp to the nearer end of the range.
    EXPECT_EQ(font.clampCode(' '), 'A');
    EXPECT_EQ(font.clampCode('z'), 'B');
}

TEST(LcdFontTest, MalformedCustomFontsAreRefused) {
    struct Case {
        const char *name;
        std::vector<char> bytes;
        const char *reason;
    };
    // Six zero bytes make one 2 x 3 glyph with every dot lit.
    const std::vector<char> oneGlyph(6, 0);
    // A valid 16-byte header for a single 2 x 3 glyph at 65, with no glyph bytes after it.
    std::vector<char> headerOnly = fontBytes(2, 3, 65, 65);
    // Each case is matched on a fragment of its message. Two glyphs of 6 bytes need 12, so 11 is
    // short; 0x7FFFFFFF squared over 256 glyphs must be reported as too short rather than passing
    // as some small size.
    const Case cases[] = {
        {"empty file", {}, "shorter than its header"},
        {"header cut short", std::vector<char>(headerOnly.begin(), headerOnly.end() - 1),
         "shorter than its header"},
        {"no glyph data", headerOnly, "shorter than its 1 glyphs"},
        {"last glyph one byte short", fontBytes(2, 3, 65, 66, std::vector<char>(11, 0)),
         "shorter than its 2 glyphs"},
        {"size that overflows", fontBytes(0x7FFFFFFF, 0x7FFFFFFF, 0, 255, oneGlyph),
         "shorter than its 256 glyphs"},
        {"first code above last", fontBytes(2, 3, 66, 65, oneGlyph), "first code 66 exceeds"},
        {"negative first code", fontBytes(2, 3, -1, 0, std::vector<char>(12, 0)), "leave 0 to 255"},
        {"last code above 255", fontBytes(2, 3, 255, 256, std::vector<char>(12, 0)),
         "leave 0 to 255"},
        {"zero width", fontBytes(0, 3, 65, 65, oneGlyph), "not positive"},
        {"negative height", fontBytes(2, -3, 65, 65, oneGlyph), "not positive"},
    };
    // parse must throw UserError in every case; reaching ADD_FAILURE means the bytes were
    // accepted.
    for (const Case &c : cases) {
        try {
            parse(c.bytes);
            ADD_FAILURE() << c.name << " was accepted";
        } catch (const UserError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.reason)))
                << c.name << ": " << e.what();
            EXPECT_TRUE(e.message().contains(QLatin1String("test.fnt"))) << c.name;
        }
    }
    // The exact size is enough; trailing bytes are ignored.
    EXPECT_NO_THROW(parse(fontBytes(2, 3, 65, 65, oneGlyph)));
    // All 256 codes at 6 bytes each, plus 3 extra bytes, are accepted.
    EXPECT_NO_THROW(parse(fontBytes(2, 3, 0, 255, std::vector<char>(6 * 256 + 3, 1))));
}

// Adds a temporary directory so fonts can be loaded from real files through setFontFileName;
// QTemporaryDir removes the files when the fixture ends.
class LcdLabelCustomFontTest : public LcdLabelTest {
protected:
    // Writes bytes to name inside the temporary directory and returns the full path; a failed open
    // is recorded as a test failure, but the path is still returned.
    QString write(const char *name, const std::vector<char> &bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes.data(), qsizetype(bytes.size()));
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(LcdLabelCustomFontTest, FileNameSelectsTheCustomFont) {
    // 3 x 4 glyphs for '0'..'1'; '1' is a full block.
    std::vector<char> glyphs(12, 1);
    glyphs.insert(glyphs.end(), 12, 0);
    // Loading the file switches the matrix to CustomFont without any message.
    lcd.setFontFileName(write("good.fnt", fontBytes(3, 4, '0', '1', glyphs)));
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(lcd.dotMatrix(), LcdLabel::DotMatrix::CustomFont);
    // Cells become 3 × 2 + 2 = 8 by 4 × 2 + 3 = 11, and ten of them with nine gaps of 2 make the
    // label 106 x 19.
    EXPECT_EQ(lcd.cellSize(), QSize(3 * 2 + 2, 4 * 2 + 3));
    EXPECT_EQ(lcd.size(), QSize(6 + 9 * 2 + 10 * 8 + 2, 6 + 11 + 2));

    const QColor on(255, 0, 255);
    lcd.setPixelOn(on);
    lcd.setCaption(QStringLiteral("1"));
    // '1' lights all 12 dots at 2 x 2 screen pixels each, 48 in all; '0' lights none.
    EXPECT_EQ(countPixels(lcd, on), 12 * 4);
    lcd.setCaption(QStringLiteral("0"));
    EXPECT_EQ(countPixels(lcd, on), 0);
}

TEST_F(LcdLabelCustomFontTest, BadFileKeepsTheBuiltinMatrix) {
    lcd.setDotMatrix(LcdLabel::DotMatrix::SevenByNine);
    const QSize size = lcd.size();
    // 26 glyphs of 5 x 7 need 910 bytes, but only 34 follow the header, so loading fails with one
    // message naming the file, and the 7 x 9 matrix and size stay.
    lcd.setFontFileName(write("short.fnt", fontBytes(5, 7, 65, 90, std::vector<char>(34, 0))));
    EXPECT_EQ(lcd.dotMatrix(), LcdLabel::DotMatrix::SevenByNine);
    EXPECT_EQ(lcd.size(), size);
    ASSERT_EQ(dialogs.errors.size(), 1);
    EXPECT_TRUE(dialogs.lastError().contains(QLatin1String("short.fnt")));

    dialogs.clear();
    // A file that does not exist also leaves the matrix in place and gives one message.
    lcd.setFontFileName(dir.filePath(QStringLiteral("missing.fnt")));
    EXPECT_EQ(lcd.dotMatrix(), LcdLabel::DotMatrix::SevenByNine);
    EXPECT_EQ(dialogs.errors.size(), 1);
}

TEST_F(LcdLabelCustomFontTest, BadFileAfterACustomFontFallsBackTo5x7) {
    // A 1 x 1 font with a single lit glyph loads and selects CustomFont.
    lcd.setFontFileName(write("good.fnt", fontBytes(1, 1, 65, 65, {0})));
    ASSERT_EQ(lcd.dotMatrix(), LcdLabel::DotMatrix::CustomFont);
    // First code 70 above last 65 is refused; because the current font was custom, the label drops
    // back to the 5 x 7 matrix and its 5 columns.
    lcd.setFontFileName(write("bad.fnt", fontBytes(1, 1, 70, 65, {0})));
    EXPECT_EQ(lcd.dotMatrix(), LcdLabel::DotMatrix::FiveBySeven);
    EXPECT_EQ(lcd.glyphs().columns(), 5);
    EXPECT_EQ(dialogs.errors.size(), 1);
}

TEST_F(LcdLabelCustomFontTest, CustomFontWithoutFileNameKeepsTheMatrix) {
    lcd.setDotMatrix(LcdLabel::DotMatrix::FiveByEight);
    // Selecting CustomFont with no font file name leaves the previous matrix in place.
    lcd.setDotMatrix(LcdLabel::DotMatrix::CustomFont);
    EXPECT_EQ(lcd.dotMatrix(), LcdLabel::DotMatrix::FiveByEight);
}
