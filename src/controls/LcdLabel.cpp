#include "controls/LcdLabel.h"

#include "core/Errors.h"
#include "ui/Dialogs.h"

#include <QEvent>
#include <QPainter>
#include <QResizeEvent>

#include <algorithm>

LcdLabel::LcdLabel(QWidget *parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fitToCells();
}

void LcdLabel::configureAsClock(LcdLabel &lcd) {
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

void LcdLabel::configureAsSaleTotal(LcdLabel &lcd) {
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

bool LcdLabel::accepted(int value, int minimum, const char *refusal) {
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

void LcdLabel::setCaption(const QString &text) {
    assignLook(m_caption, text.left(maxCaptionLength));
}

void LcdLabel::setDotMatrix(DotMatrix matrix) {
    if (matrix == m_dotMatrix)
        return;
    if (matrix == CustomFont)
        loadCustomFont();
    else
        assignLayout(m_dotMatrix, matrix);
}

void LcdLabel::setFilename(const QString &fileName) {
    m_filename = fileName;
    loadCustomFont();
}

// The glyphs of the current custom font are released before the file is read, so a failed
// load falls back to the previous built-in matrix, or to mat5x7 after a custom one.
void LcdLabel::loadCustomFont() {
    m_customFont.reset();
    if (m_dotMatrix == CustomFont)
        m_dotMatrix = mat5x7;
    if (!m_filename.isEmpty()) {
        try {
            m_customFont = LcdFont::fromCustomFile(m_filename);
            m_dotMatrix = CustomFont;
        } catch (const UserError &e) {
            Dialogs::current().showError(e.message());
        }
    }
    fitToCells();
}

void LcdLabel::setPixelSize(PixelSize size) {
    if (size == m_pixelSize)
        return;
    m_pixelSize = size;
    if (size != pixCustom)
        m_pixelWidth = m_pixelHeight = static_cast<int>(size) + 1;
    fitToCells();
}

void LcdLabel::setPixelWidth(int width) {
    if (m_pixelSize == pixCustom && accepted(width, 1, "Display pixel width must be 1 or greater!"))
        assignLayout(m_pixelWidth, width);
}

void LcdLabel::setPixelHeight(int height) {
    if (m_pixelSize == pixCustom &&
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

void LcdLabel::setCharSpacing(int spacing) {
    if (accepted(spacing, 0, "Character spacing can't be less than zero!"))
        assignLayout(m_charSpacing, spacing);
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

void LcdLabel::setNoOfChars(int count) {
    if (accepted(count, 1, "Display needs at least one character!"))
        assignLayout(m_noOfChars, count);
}

void LcdLabel::setBackGround(const QColor &color) {
    assignLook(m_backGround, color);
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

QColor LcdLabel::dimColor() const {
    return QColor(m_pixelOn.red() >> 1, m_pixelOn.green() >> 1, m_pixelOn.blue() >> 1);
}

const LcdFont &LcdLabel::glyphs() const {
    if (m_dotMatrix == CustomFont && m_customFont)
        return *m_customFont;
    static constexpr LcdFont::Builtin builtins[] = {
        LcdFont::Builtin::Mat5x7,  LcdFont::Builtin::Mat5x8,  LcdFont::Builtin::Mat7x9,
        LcdFont::Builtin::Mat9x12, LcdFont::Builtin::Hitachi, LcdFont::Builtin::Hitachi2,
        LcdFont::Builtin::Dos5x7};
    const int index = m_dotMatrix == CustomFont ? 0 : static_cast<int>(m_dotMatrix);
    return LcdFont::builtin(builtins[index]);
}

// --- size ---------------------------------------------------------------------------------

QSize LcdLabel::cellSize() const {
    const LcdFont &font = glyphs();
    return {font.columns() * m_pixelWidth + (font.columns() - 1) * m_pixelSpacing,
            font.rows() * m_pixelHeight + (font.rows() - 1) * m_pixelSpacing};
}

// Two pixels beyond the cells and the border space hold the border.
QSize LcdLabel::sizeForCells(int chars, int lines) const {
    const QSize cell = cellSize();
    return {2 * m_borderSpace + (chars - 1) * m_charSpacing + chars * cell.width() + 2,
            2 * m_borderSpace + (lines - 1) * m_lineSpacing + lines * cell.height() + 2};
}

void LcdLabel::fitToCells() {
    m_fittedSize = sizeForCells(m_noOfChars, m_textLines);
    updateGeometry();
    resize(m_fittedSize);
    update();
}

QSize LcdLabel::sizeHint() const {
    return m_fittedSize;
}

void LcdLabel::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    if (size() == m_fittedSize)
        return;
    const QSize cell = cellSize();
    m_noOfChars =
        std::max(1, (width() + m_charSpacing - 2 * m_borderSpace) / (m_charSpacing + cell.width()));
    m_textLines = std::max(1, (height() + m_lineSpacing - 2 * m_borderSpace) /
                                  (m_lineSpacing + cell.height()));
    fitToCells();
}

// --- painting -----------------------------------------------------------------------------

// Qt's backing store already paints off-screen, so the once-a-second clock does not flicker.
void LcdLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    painter.fillRect(rect(), m_backGround);
    drawBorder(painter);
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

void LcdLabel::drawCharacters(QPainter &painter) const {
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

void LcdLabel::drawGlyph(QPainter &painter, int code, int x, int y) const {
    const LcdFont &font = glyphs();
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
        painter.drawEllipse(square.adjusted(0, 0, -1, -1));
    };
    switch (m_pixelShape) {
    case spSquare:
        painter.fillRect(square, color);
        break;
    case spShaped:
        painter.fillRect(square, lit ? dimColor() : m_pixelOff);
        if (lit)
            fillEllipse(m_pixelOn);
        break;
    case spRound:
        fillEllipse(color);
        break;
    }
}
