/*
 * Draws an LCD-style dot-matrix display. Each character cell is a grid of pixels taken from a
 * built-in glyph font or one loaded from a file, and painted as squares, ellipses or shaded
 * ellipses. Setters that change cell size or cell count go through assignLayout and fitToCells,
 * which recompute a fixed widget size. Setters that change only colours or shapes just repaint. A
 * manual resize is turned into a new character and line count, then snapped back to the fitted
 * size. Two static helpers preset a one-line clock and a one-line sale total.
 */
#include "controls/LCDLabel.h"

#include "app/Dialogs.h"
#include "data/Errors.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

TLCDLabel::TLCDLabel(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fitToCells();
}

void TLCDLabel::configureAsClock(TLCDLabel &lcd) {
    lcd.setObjectName(QStringLiteral("lcdTime"));
    lcd.setDotMatrix(mat5x8);
    lcd.setPixelSize(pix2x2);
    lcd.setPixelSpacing(0);
    lcd.setCharSpacing(0);
    lcd.setLineSpacing(0);
    lcd.setBorderSpace(0);
    lcd.setTextLines(1);
    lcd.setNoOfChars(8);
}

void TLCDLabel::configureAsSaleTotal(TLCDLabel &lcd) {
    lcd.setObjectName(QStringLiteral("labOutUkupno"));
    lcd.setDotMatrix(mat5x7);
    lcd.setPixelSize(pix2x2);
    lcd.setPixelSpacing(1);
    lcd.setCharSpacing(2);
    lcd.setLineSpacing(2);
    lcd.setBorderSpace(3);
    lcd.setTextLines(1);
    lcd.setNoOfChars(18);
}

// --- properties ---------------------------------------------------------------------------

bool TLCDLabel::accepted(int value, int minimum, const char *refusal) {
    if (value >= minimum)
        return true;
    Dialogs::current().showError(QString::fromUtf8(refusal));
    return false;
}

// For values that change the size of the cells or their number.
template <typename T> void TLCDLabel::assignLayout(T &member, T value) {
    if (member == value)
        return;
    member = value;
    fitToCells();
}

// For values that change only how the cells look.
template <typename T> void TLCDLabel::assignLook(T &member, const T &value) {
    if (member == value)
        return;
    member = value;
    update();
}

void TLCDLabel::setCaption(const QString &text) {
    // Text longer than maxCaptionLength is cut before it is compared and stored.
    assignLook(m_caption, text.left(maxCaptionLength));
}

void TLCDLabel::setDotMatrix(DotMatrix matrix) {
    if (matrix == m_dotMatrix)
        return;
    // Choosing CustomFont does not set it directly. It only takes effect when loadCustomFont reads
    // the file named by m_filename successfully.
    if (matrix == CustomFont)
        loadCustomFont();
    else
        assignLayout(m_dotMatrix, matrix);
}

void TLCDLabel::setFilename(const QString &fileName) {
    m_filename = fileName;
    loadCustomFont();
}

// The glyphs of the current custom font are released before the file is read, so a failed
// load falls back to the previous built-in matrix, or to mat5x7 after a custom one.
void TLCDLabel::loadCustomFont() {
    m_customFont.reset();
    if (m_dotMatrix == CustomFont)
        m_dotMatrix = mat5x7;
    if (!m_filename.isEmpty()) {
        try {
            m_customFont = LcdFont::fromCustomFile(m_filename);
            m_dotMatrix = CustomFont;
        } catch (const EGreska &e) {
            Dialogs::current().showError(e.message());
        }
    }
    fitToCells();
}

void TLCDLabel::setPixelSize(PixelSize size) {
    if (size == m_pixelSize)
        return;
    m_pixelSize = size;
    // Built-in sizes set width and height to the enum value plus one. pixCustom keeps the current
    // pair, which only setPixelWidth and setPixelHeight can then change.
    if (size != pixCustom)
        m_pixelWidth = m_pixelHeight = static_cast<int>(size) + 1;
    fitToCells();
}

void TLCDLabel::setPixelWidth(int width) {
    if (m_pixelSize == pixCustom && accepted(width, 1, "Display pixel width must be 1 or greater!"))
        assignLayout(m_pixelWidth, width);
}

void TLCDLabel::setPixelHeight(int height) {
    if (m_pixelSize == pixCustom &&
        accepted(height, 1, "Display pixel height must be 1 or greate!"))
        assignLayout(m_pixelHeight, height);
}

void TLCDLabel::setPixelSpacing(int spacing) {
    if (accepted(spacing, 0, "Pixel spacing can't be less than zero!"))
        assignLayout(m_pixelSpacing, spacing);
}

void TLCDLabel::setPixelShape(PixelShape shape) {
    assignLook(m_pixelShape, shape);
}

void TLCDLabel::setCharSpacing(int spacing) {
    if (accepted(spacing, 0, "Character spacing can't be less than zero!"))
        assignLayout(m_charSpacing, spacing);
}

void TLCDLabel::setLineSpacing(int spacing) {
    if (accepted(spacing, 0, "Line spacing can't be less than zero!"))
        assignLayout(m_lineSpacing, spacing);
}

void TLCDLabel::setBorderSpace(int space) {
    if (accepted(space, 0, "Border spacing can't be less than zero!"))
        assignLayout(m_borderSpace, space);
}

void TLCDLabel::setTextLines(int lines) {
    if (accepted(lines, 1, "Display needs at least on line!"))
        assignLayout(m_textLines, lines);
}

void TLCDLabel::setNoOfChars(int count) {
    if (accepted(count, 1, "Display needs at least one character!"))
        assignLayout(m_noOfChars, count);
}

void TLCDLabel::setBackGround(const QColor &color) {
    assignLook(m_backGround, color);
}
void TLCDLabel::setBorderStyle(BorderStyle style) {
    assignLook(m_borderStyle, style);
}
void TLCDLabel::setBorderColor(const QColor &color) {
    assignLook(m_borderColor, color);
}
void TLCDLabel::setPixelOn(const QColor &color) {
    assignLook(m_pixelOn, color);
}
void TLCDLabel::setPixelOff(const QColor &color) {
    assignLook(m_pixelOff, color);
}

QColor TLCDLabel::dimColor() const {
    // Halves each channel of the lit colour, so (200, 100, 50) becomes (100, 50, 25). Shaped
    // pixels use it as the square behind the lit dot.
    return QColor(m_pixelOn.red() >> 1, m_pixelOn.green() >> 1, m_pixelOn.blue() >> 1);
}

const LcdFont &TLCDLabel::glyphs() const {
    if (m_dotMatrix == CustomFont && m_customFont)
        return *m_customFont;
    static constexpr LcdFont::Builtin builtins[] = {
        LcdFont::Builtin::Mat5x7,  LcdFont::Builtin::Mat5x8,  LcdFont::Builtin::Mat7x9,
        LcdFont::Builtin::Mat9x12, LcdFont::Builtin::Hitachi, LcdFont::Builtin::Hitachi2,
        LcdFont::Builtin::Dos5x7};
    // The array follows the order of the built-in DotMatrix values. A CustomFont setting with no
    // font loaded falls back to the first entry.
    const int index = m_dotMatrix == CustomFont ? 0 : static_cast<int>(m_dotMatrix);
    return LcdFont::builtin(builtins[index]);
}

// --- size ---------------------------------------------------------------------------------

QSize TLCDLabel::cellSize() const {
    const LcdFont &font = glyphs();
    // For example, 5 columns of 2-pixel-wide dots with 1 pixel of spacing give 5*2 + 4*1 = 14
    // pixels.
    return {font.columns() * m_pixelWidth + (font.columns() - 1) * m_pixelSpacing,
            font.rows() * m_pixelHeight + (font.rows() - 1) * m_pixelSpacing};
}

// Two pixels beyond the cells and the border space hold the border.
QSize TLCDLabel::sizeForCells(int chars, int lines) const {
    const QSize cell = cellSize();
    return {2 * m_borderSpace + (chars - 1) * m_charSpacing + chars * cell.width() + 2,
            2 * m_borderSpace + (lines - 1) * m_lineSpacing + lines * cell.height() + 2};
}

void TLCDLabel::fitToCells() {
    // The stored size is both the size hint and the size applied. resizeEvent compares against it
    // to tell its own resize from an outside one.
    m_fittedSize = sizeForCells(m_noOfChars, m_textLines);
    updateGeometry();
    resize(m_fittedSize);
    update();
}

QSize TLCDLabel::sizeHint() const {
    return m_fittedSize;
}

void TLCDLabel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    // This return stops the resize made by fitToCells from running the recount again.
    if (size() == m_fittedSize)
        return;
    const QSize cell = cellSize();
    // With 10-pixel cells, spacing 2, border space 3 and width 130, the count is (130+2-6)/12 = 10
    // characters. Refitting then gives 6 + 9*2 + 100 + 2 = 126 pixels.
    m_noOfChars =
        std::max(1, (width() + m_charSpacing - 2 * m_borderSpace) / (m_charSpacing + cell.width()));
    m_textLines = std::max(1, (height() + m_lineSpacing - 2 * m_borderSpace) /
                                  (m_lineSpacing + cell.height()));
    fitToCells();
}

// --- painting -----------------------------------------------------------------------------

// Qt's backing store already paints off-screen, so the once-a-second clock does not flicker.
void TLCDLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), m_backGround);
    drawBorder(painter);
    // A disabled display shows only its background and border. changeEvent repaints when the
    // enabled state flips.
    if (isEnabled())
        drawCharacters(painter);
}

void TLCDLabel::changeEvent(QEvent *event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        update();
}

void TLCDLabel::drawBorder(QPainter &painter) const {
    const int right = width() - 1;
    const int bottom = height() - 1;
    // First the whole frame is drawn in one colour, then the top and left edges are drawn over it
    // in the other. Raised puts the light colour on top and left; lowered puts the dark one there.
    auto bevel = [&](const QColor &frame, const QColor &topLeft) {
        painter.setPen(frame);
        painter.drawRect(0, 0, right, bottom);
        painter.setPen(topLeft);
        painter.drawLine(right, 0, 0, 0);
        painter.drawLine(0, 0, 0, bottom - 1);
    };
    switch (m_borderStyle) {
    case frRaised:
        bevel(palette().color(QPalette::Dark), palette().color(QPalette::Light));
        break;
    case frLowered:
        bevel(palette().color(QPalette::Light), palette().color(QPalette::Dark));
        break;
    case frSingle:
        painter.setPen(m_borderColor);
        painter.drawRect(0, 0, right, bottom);
        break;
    case frNone:
        break;
    }
}

void TLCDLabel::drawCharacters(QPainter &painter) const {
    // The caption is read as Latin-1 bytes and ends at the first NUL byte, if there is one.
    QByteArray codes = m_caption.toLatin1();
    if (const qsizetype end = codes.indexOf('\0'); end >= 0)
        codes.truncate(end);
    const QSize cell = cellSize();
    const int origin = m_borderSpace + 1;
    for (int line = 0; line < m_textLines; ++line) {
        for (int column = 0; column < m_noOfChars; ++column) {
            const int index = line * m_noOfChars + column;
            const int code = index < codes.size() ? static_cast<unsigned char>(codes[index]) : 0;
            drawGlyph(painter, code, origin + column * (cell.width() + m_charSpacing),
                      origin + line * (cell.height() + m_lineSpacing));
        }
    }
}

void TLCDLabel::drawGlyph(QPainter &painter, int code, int x, int y) const {
    const LcdFont &font = glyphs();
    // The code is passed through the font's clampCode before any pixel is looked up.
    const int shown = font.clampCode(code);
    for (int row = 0; row < font.rows(); ++row)
        for (int column = 0; column < font.columns(); ++column)
            drawPixel(painter, font.isLit(shown, row, column),
                      x + column * (m_pixelWidth + m_pixelSpacing),
                      y + row * (m_pixelHeight + m_pixelSpacing));
}

void TLCDLabel::drawPixel(QPainter &painter, bool lit, int x, int y) const {
    const QRect square(x, y, m_pixelWidth, m_pixelHeight);
    const QColor color = lit ? m_pixelOn : m_pixelOff;
    auto fillEllipse = [&](const QColor &fill) {
        painter.setPen(fill);
        painter.setBrush(fill);
        // The ellipse rectangle is shrunk by one pixel so the outline stays inside the pixel's
        // square.
        painter.drawEllipse(square.adjusted(0, 0, -1, -1));
    };
    switch (m_pixelShape) {
    case spSquare:
        painter.fillRect(square, color);
        break;
    case spShaped:
        // An unlit shaped pixel is a plain off-coloured square. A lit one is a half-bright square
        // under a full-bright ellipse.
        painter.fillRect(square, lit ? dimColor() : m_pixelOff);
        if (lit)
            fillEllipse(m_pixelOn);
        break;
    case spRound:
        fillEllipse(color);
        break;
    }
}
