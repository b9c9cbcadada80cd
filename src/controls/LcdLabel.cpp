/*
 * Draws a caption as a dot-matrix display and keeps the widget sized to a whole number of
 * character cells. A setter stores a value only when it passes its check and differs from the
 * current one. Layout values then run fitToCells, which derives the size from glyphs() and
 * cellSize() and resizes the widget. Look values only request a repaint. Painting walks the lines
 * and cells, maps each caption byte to a glyph and draws that glyph pixel by pixel.
 */
#include "controls/LcdLabel.h"

#include "core/Errors.h"
#include "ui/Dialogs.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>
#include <array>

namespace {

// The stored spellings of the setting values, in the order of their enumerations.
constexpr std::array dotMatrixTexts{"mat5x7",  "mat5x8",   "mat7x9", "mat9x12",
                                    "Hitachi", "Hitachi2", "dos5x7", "CustomFont"};
constexpr std::array pixelSizeTexts{"pix1x1",   "pix2x2",   "pix3x3",   "pix4x4",   "pix5x5",
                                    "pix6x6",   "pix7x7",   "pix8x8",   "pix9x9",   "pix10x10",
                                    "pix11x11", "pix12x12", "pix13x13", "pix14x14", "pix15x15",
                                    "pix16x16", "pixCustom"};
constexpr std::array pixelShapeTexts{"spSquare", "spShaped", "spRound"};
constexpr std::array borderStyleTexts{"frRaised", "frLowered", "frSingle", "frNone"};

// Picks the spelling table at compile time; any type other than the first three gets the
// border-style table.
template <typename Setting> constexpr const auto &textsOf() {
    if constexpr (std::is_same_v<Setting, LcdLabel::DotMatrix>)
        return dotMatrixTexts;
    else if constexpr (std::is_same_v<Setting, LcdLabel::PixelSize>)
        return pixelSizeTexts;
    else if constexpr (std::is_same_v<Setting, LcdLabel::PixelShape>)
        return pixelShapeTexts;
    else
        return borderStyleTexts;
}

// Indexes the table by enumeration value, so each table's order must match its enumeration's
// order.
template <typename Setting> QString textOf(Setting value) {
    return QString::fromLatin1(textsOf<Setting>()[static_cast<std::size_t>(value)]);
}

} // namespace

QString LcdLabel::settingText(DotMatrix value) {
    return textOf(value);
}
QString LcdLabel::settingText(PixelSize value) {
    return textOf(value);
}
QString LcdLabel::settingText(PixelShape value) {
    return textOf(value);
}
QString LcdLabel::settingText(BorderStyle value) {
    return textOf(value);
}

// A linear, case-sensitive search; the index of the matching spelling is cast back to the
// enumeration.
template <typename Setting> std::optional<Setting> LcdLabel::settingFromText(const QString &text) {
    const auto &texts = textsOf<Setting>();
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (text == QLatin1String(texts[i]))
            return static_cast<Setting>(i);
    return std::nullopt;
}

// Explicit instantiations, needed because the template is defined in this file and not in the
// header.
template std::optional<LcdLabel::DotMatrix>
LcdLabel::settingFromText<LcdLabel::DotMatrix>(const QString &);
template std::optional<LcdLabel::PixelSize>
LcdLabel::settingFromText<LcdLabel::PixelSize>(const QString &);
template std::optional<LcdLabel::PixelShape>
LcdLabel::settingFromText<LcdLabel::PixelShape>(const QString &);
template std::optional<LcdLabel::BorderStyle>
LcdLabel::settingFromText<LcdLabel::BorderStyle>(const QString &);

LcdLabel::LcdLabel(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fitToCells();
}

// Each setter below refits the widget, so only the last refit gives the final size. Cells of 5*2 =
// 10 by 8*2 = 16 pixels without gaps give 8*10 + 2 = 82 by 16 + 2 = 18.
void LcdLabel::configureAsClock(LcdLabel &lcd) {
    lcd.setObjectName(QStringLiteral("lcdTime"));
    lcd.setDotMatrix(DotMatrix::FiveByEight);
    lcd.setPixelSize(PixelSize::Pixels2x2);
    lcd.setPixelSpacing(0);
    lcd.setCharacterSpacing(0);
    lcd.setLineSpacing(0);
    lcd.setBorderSpace(0);
    lcd.setTextLines(1);
    lcd.setCharacterCount(8);
}

void LcdLabel::configureAsSaleTotal(LcdLabel &lcd) {
    lcd.setObjectName(QStringLiteral("labOutUkupno"));
    lcd.setDotMatrix(DotMatrix::FiveBySeven);
    lcd.setPixelSize(PixelSize::Pixels2x2);
    lcd.setPixelSpacing(1);
    lcd.setCharacterSpacing(2);
    lcd.setLineSpacing(2);
    lcd.setBorderSpace(3);
    lcd.setTextLines(1);
    lcd.setCharacterCount(18);
}

// --- properties ---------------------------------------------------------------------------

bool LcdLabel::accepted(int value, int minimum, const char *refusal) {
    // On refusal the calling setter leaves its member unchanged.
    if (value >= minimum)
        return true;
    Dialogs::current().showError(QString::fromUtf8(refusal));
    return false;
}

// For values that change the size of the cells or their number.
template <typename T> void LcdLabel::assignLayout(T &member, T value) {
    if (member == value)
        return;
    member = value;
    fitToCells();
}

// For values that change only how the cells look.
template <typename T> void LcdLabel::assignLook(T &member, const T &value) {
    if (member == value)
        return;
    member = value;
    update();
}

// A text that names no value changes nothing.
void LcdLabel::setDotMatrixText(const QString &text) {
    if (const auto value = settingFromText<DotMatrix>(text))
        setDotMatrix(*value);
}
void LcdLabel::setPixelSizeText(const QString &text) {
    if (const auto value = settingFromText<PixelSize>(text))
        setPixelSize(*value);
}
void LcdLabel::setPixelShapeText(const QString &text) {
    if (const auto value = settingFromText<PixelShape>(text))
        setPixelShape(*value);
}
void LcdLabel::setBorderStyleText(const QString &text) {
    if (const auto value = settingFromText<BorderStyle>(text))
        setBorderStyle(*value);
}

void LcdLabel::setCaption(const QString &text) {
    assignLook(m_caption, text.left(maxCaptionLength));
}

void LcdLabel::setDotMatrix(DotMatrix matrix) {
    // Choosing the current matrix again does nothing, so re-selecting CustomFont does not reread
    // the file; setFontFileName always rereads it.
    if (matrix == m_dotMatrix)
        return;
    if (matrix == DotMatrix::CustomFont)
        loadCustomFont();
    else
        assignLayout(m_dotMatrix, matrix);
}

// Reloads even when the name is unchanged; an empty name drops the custom font.
void LcdLabel::setFontFileName(const QString &fileName) {
    m_fontFileName = fileName;
    loadCustomFont();
}

// The glyphs of the current custom font are released before the file is read, so a failed
// load falls back to the previous built-in matrix, or to FiveBySeven after a custom one.
void LcdLabel::loadCustomFont() {
    m_customFont.reset();
    if (m_dotMatrix == DotMatrix::CustomFont)
        m_dotMatrix = DotMatrix::FiveBySeven;
    // With an empty file name nothing is read, and the matrix stays built-in.
    if (!m_fontFileName.isEmpty()) {
        try {
            m_customFont = LcdFont::fromCustomFile(m_fontFileName);
            m_dotMatrix = DotMatrix::CustomFont;
        } catch (const UserError &e) {
            Dialogs::current().showError(e.message());
        }
    }
    // Refits in every case, because the font, and with it the cell size, may have changed.
    fitToCells();
}

void LcdLabel::setPixelSize(PixelSize size) {
    if (size == m_pixelSize)
        return;
    m_pixelSize = size;
    // The enumeration index plus one is the side length in pixels: Pixels2x2 has index 1 and gives
    // 2. Custom keeps the last width and height.
    if (size != PixelSize::Custom)
        m_pixelWidth = m_pixelHeight = static_cast<int>(size) + 1;
    fitToCells();
}

void LcdLabel::setPixelWidth(int width) {
    // Outside Custom the value is dropped without a message, because accepted() is not reached.
    if (m_pixelSize == PixelSize::Custom &&
        accepted(width, 1, "Display pixel width must be 1 or greater!"))
        assignLayout(m_pixelWidth, width);
}

void LcdLabel::setPixelHeight(int height) {
    if (m_pixelSize == PixelSize::Custom &&
        accepted(height, 1, "Display pixel height must be 1 or greate!"))
        assignLayout(m_pixelHeight, height);
}

void LcdLabel::setPixelSpacing(int spacing) {
    if (accepted(spacing, 0, "Pixel spacing can't be less than zero!"))
        assignLayout(m_pixelSpacing, spacing);
}

void LcdLabel::setPixelShape(PixelShape shape) {
    assignLook(m_pixelShape, shape);
}

void LcdLabel::setCharacterSpacing(int spacing) {
    if (accepted(spacing, 0, "Character spacing can't be less than zero!"))
        assignLayout(m_characterSpacing, spacing);
}

void LcdLabel::setLineSpacing(int spacing) {
    if (accepted(spacing, 0, "Line spacing can't be less than zero!"))
        assignLayout(m_lineSpacing, spacing);
}

void LcdLabel::setBorderSpace(int space) {
    if (accepted(space, 0, "Border spacing can't be less than zero!"))
        assignLayout(m_borderSpace, space);
}

void LcdLabel::setTextLines(int lines) {
    if (accepted(lines, 1, "Display needs at least on line!"))
        assignLayout(m_textLines, lines);
}

void LcdLabel::setCharacterCount(int count) {
    if (accepted(count, 1, "Display needs at least one character!"))
        assignLayout(m_characterCount, count);
}

void LcdLabel::setBackground(const QColor &color) {
    assignLook(m_background, color);
}
void LcdLabel::setBorderStyle(BorderStyle style) {
    assignLook(m_borderStyle, style);
}
void LcdLabel::setBorderColor(const QColor &color) {
    assignLook(m_borderColor, color);
}
void LcdLabel::setPixelOn(const QColor &color) {
    assignLook(m_pixelOn, color);
}
void LcdLabel::setPixelOff(const QColor &color) {
    assignLook(m_pixelOff, color);
}

// Each channel is shifted right by one, so (200, 100, 51) becomes (100, 50, 25); the result is
// opaque whatever the alpha of PixelOn.
QColor LcdLabel::dimColor() const {
    return QColor(m_pixelOn.red() >> 1, m_pixelOn.green() >> 1, m_pixelOn.blue() >> 1);
}

const LcdFont &LcdLabel::glyphs() const {
    if (m_dotMatrix == DotMatrix::CustomFont && m_customFont)
        return *m_customFont;
    // The order follows DotMatrix up to DosFiveBySeven, so the enumeration value indexes this
    // array directly.
    static constexpr LcdFont::Builtin builtins[] = {
        LcdFont::Builtin::FiveBySeven,   LcdFont::Builtin::FiveByEight,
        LcdFont::Builtin::SevenByNine,   LcdFont::Builtin::NineByTwelve,
        LcdFont::Builtin::Hitachi,       LcdFont::Builtin::Hitachi2,
        LcdFont::Builtin::DosFiveBySeven};
    // CustomFont without a loaded font falls back to index 0, the 5 x 7 set.
    const int index = m_dotMatrix == DotMatrix::CustomFont ? 0 : static_cast<int>(m_dotMatrix);
    return LcdFont::builtin(builtins[index]);
}

// --- size ---------------------------------------------------------------------------------

QSize LcdLabel::cellSize() const {
    // Each axis is n pixels plus n - 1 gaps: 5 columns of 2 pixels with spacing 1 give 5*2 + 4*1 =
    // 14.
    const LcdFont &font = glyphs();
    return {font.columns() * m_pixelWidth + (font.columns() - 1) * m_pixelSpacing,
            font.rows() * m_pixelHeight + (font.rows() - 1) * m_pixelSpacing};
}

// Two pixels beyond the cells and the border space hold the border.
QSize LcdLabel::sizeForCells(int chars, int lines) const {
    const QSize cell = cellSize();
    // Example with the defaults (cell 14 x 20, character and line spacing 2, border space 3, ten
    // cells on one line): 6 + 9*2 + 140 + 2 = 166 wide and 6 + 0 + 20 + 2 = 28 high.
    return {2 * m_borderSpace + (chars - 1) * m_characterSpacing + chars * cell.width() + 2,
            2 * m_borderSpace + (lines - 1) * m_lineSpacing + lines * cell.height() + 2};
}

void LcdLabel::fitToCells() {
    // m_fittedSize is set before resize(), so the resize event for the widget's own size returns
    // early and does not recount the cells.
    m_fittedSize = sizeForCells(m_characterCount, m_textLines);
    updateGeometry();
    resize(m_fittedSize);
    update();
}

QSize LcdLabel::sizeHint() const {
    return m_fittedSize;
}

void LcdLabel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // A size set from outside is turned into whole cell counts below and then snapped back to a
    // fitted size by fitToCells.
    if (size() == m_fittedSize)
        return;
    const QSize cell = cellSize();
    // The inverse of sizeForCells, using floor division and keeping at least one cell. With the
    // sale-total settings, a width of 300 gives (300 + 2 - 6) / (2 + 14) = 18 cells, refitted to
    // 294. The counts are written directly, without their setters' checks.
    m_characterCount = std::max(1, (width() + m_characterSpacing - 2 * m_borderSpace) /
                                       (m_characterSpacing + cell.width()));
    m_textLines = std::max(1, (height() + m_lineSpacing - 2 * m_borderSpace) /
                                  (m_lineSpacing + cell.height()));
    fitToCells();
}

// --- painting -----------------------------------------------------------------------------

// Qt's backing store already paints off-screen, so the once-a-second clock does not flicker.
void LcdLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), m_background);
    drawBorder(painter);
    // A disabled label shows only its background and border; changeEvent repaints on enable
    // changes so that the switch takes effect.
    if (isEnabled())
        drawCharacters(painter);
}

void LcdLabel::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void LcdLabel::drawBorder(QPainter &painter) const {
    const int right = width() - 1;
    const int bottom = height() - 1;
    auto bevel = [&](const QColor &frame, const QColor &topLeft) {
        // The frame colour is drawn all round first, then the top and left edges are redrawn in
        // topLeft. The left line stops one pixel short, so the bottom-left corner keeps the frame
        // colour. Raised passes a light top-left and Lowered a dark one.
        painter.setPen(frame);
        painter.drawRect(0, 0, right, bottom);
        painter.setPen(topLeft);
        painter.drawLine(right, 0, 0, 0);
        painter.drawLine(0, 0, 0, bottom - 1);
    };
    switch (m_borderStyle) {
    case BorderStyle::Raised:
        bevel(palette().color(QPalette::Dark), palette().color(QPalette::Light));
        break;
    case BorderStyle::Lowered:
        bevel(palette().color(QPalette::Light), palette().color(QPalette::Dark));
        break;
    case BorderStyle::Single:
        painter.setPen(m_borderColor);
        painter.drawRect(0, 0, right, bottom);
        break;
    case BorderStyle::None:
        break;
    }
}

void LcdLabel::drawCharacters(QPainter &painter) const {
    // Caption characters become single bytes, and text after the first NUL byte is not shown.
    QByteArray codes = m_caption.toLatin1();
    if (const qsizetype end = codes.indexOf('\0'); end >= 0)
        codes.truncate(end);
    const QSize cell = cellSize();
    // The origin skips the border space and the one-pixel border line.
    const int origin = m_borderSpace + 1;
    for (int line = 0; line < m_textLines; ++line) {
        for (int column = 0; column < m_characterCount; ++column) {
            const int index = line * m_characterCount + column;
            // Cells are filled line by line from the caption. Cells past its end get code 0, which
            // drawGlyph clamps to the font's first code.
            const int code = index < codes.size() ? static_cast<unsigned char>(codes[index]) : 0;
            drawGlyph(painter, code, origin + column * (cell.width() + m_characterSpacing),
                      origin + line * (cell.height() + m_lineSpacing));
        }
    }
}

void LcdLabel::drawGlyph(QPainter &painter, int code, int x, int y) const {
    const LcdFont &font = glyphs();
    // A code outside the font shows the nearest glyph: 240 in a font of codes 32 to 223 shows 223.
    const int shown = font.clampCode(code);
    for (int row = 0; row < font.rows(); ++row)
        for (int column = 0; column < font.columns(); ++column)
            drawPixel(painter, font.isLit(shown, row, column),
                      x + column * (m_pixelWidth + m_pixelSpacing),
                      y + row * (m_pixelHeight + m_pixelSpacing));
}

void LcdLabel::drawPixel(QPainter &painter, bool lit, int x, int y) const {
    const QRect square(x, y, m_pixelWidth, m_pixelHeight);
    const QColor color = lit ? m_pixelOn : m_pixelOff;
    auto fillEllipse = [&](const QColor &fill) {
        painter.setPen(fill);
        painter.setBrush(fill);
        // Shrinking the rectangle by one pixel keeps the outlined ellipse inside the pixel's
        // square, because the outline reaches one pixel past the rectangle's width and height.
        painter.drawEllipse(square.adjusted(0, 0, -1, -1));
    };
    switch (m_pixelShape) {
    case PixelShape::Square:
        painter.fillRect(square, color);
        break;
    case PixelShape::Shaped:
        // A lit Shaped pixel is a dimmed square with a full-colour ellipse inside, so its corners
        // show dimColor(); an unlit one is a plain square in the off colour.
        painter.fillRect(square, lit ? dimColor() : m_pixelOff);
        if (lit)
            fillEllipse(m_pixelOn);
        break;
    case PixelShape::Round:
        // Round draws only the ellipse, so the background shows at the corners of lit and unlit
        // pixels alike.
        fillEllipse(color);
        break;
    }
}
