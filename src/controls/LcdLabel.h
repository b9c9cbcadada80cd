#pragma once

#include "controls/LcdFont.h"

#include <QColor>
#include <QSize>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// A label that shows its caption as a dot-matrix liquid-crystal display: a grid of character
// cells drawn pixel by pixel from a character matrix. The label sizes itself to a whole number
// of cells; resizing it from outside changes the number of cells per line and of lines.
// Refused property values are reported through the program's message box and change nothing.
class LcdLabel : public QWidget {
    Q_OBJECT
    // The property names and the texts of the enumerated values ("mat5x7", "pix2x2", "spSquare",
    // "frLowered", ...) are the label's stored setting spellings; settingText() maps them.
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(QString DotMatrix READ dotMatrixText WRITE setDotMatrixText)
    Q_PROPERTY(QString PixelSize READ pixelSizeText WRITE setPixelSizeText)
    Q_PROPERTY(int PixelWidth READ pixelWidth WRITE setPixelWidth)
    Q_PROPERTY(int PixelHeight READ pixelHeight WRITE setPixelHeight)
    Q_PROPERTY(int PixelSpacing READ pixelSpacing WRITE setPixelSpacing)
    Q_PROPERTY(QString PixelShape READ pixelShapeText WRITE setPixelShapeText)
    Q_PROPERTY(int CharSpacing READ characterSpacing WRITE setCharacterSpacing)
    Q_PROPERTY(int LineSpacing READ lineSpacing WRITE setLineSpacing)
    Q_PROPERTY(int BorderSpace READ borderSpace WRITE setBorderSpace)
    Q_PROPERTY(int TextLines READ textLines WRITE setTextLines)
    Q_PROPERTY(int NoOfChars READ characterCount WRITE setCharacterCount)
    Q_PROPERTY(QColor BackGround READ background WRITE setBackground)
    Q_PROPERTY(QString BorderStyle READ borderStyleText WRITE setBorderStyleText)
    Q_PROPERTY(QColor BorderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor PixelOn READ pixelOn WRITE setPixelOn)
    Q_PROPERTY(QColor PixelOff READ pixelOff WRITE setPixelOff)
    Q_PROPERTY(QString filename READ fontFileName WRITE setFontFileName)

public:
    // The built-in character matrices (columns by rows) and a font read from fontFileName().
    enum class DotMatrix {
        FiveBySeven,
        FiveByEight,
        SevenByNine,
        NineByTwelve,
        Hitachi,
        Hitachi2,
        DosFiveBySeven,
        CustomFont
    };
    // Pixels1x1 .. Pixels16x16 are n x n screen pixels; Custom uses pixelWidth x pixelHeight.
    enum class PixelSize {
        Pixels1x1,
        Pixels2x2,
        Pixels3x3,
        Pixels4x4,
        Pixels5x5,
        Pixels6x6,
        Pixels7x7,
        Pixels8x8,
        Pixels9x9,
        Pixels10x10,
        Pixels11x11,
        Pixels12x12,
        Pixels13x13,
        Pixels14x14,
        Pixels15x15,
        Pixels16x16,
        Custom
    };
    enum class PixelShape { Square, Shaped, Round };
    enum class BorderStyle { Raised, Lowered, Single, None };

    // The stored spelling of a setting value, and the value a stored spelling names (none for
    // a text that names no value; letter case counts).
    static QString settingText(DotMatrix value);
    static QString settingText(PixelSize value);
    static QString settingText(PixelShape value);
    static QString settingText(BorderStyle value);
    template <typename Setting> static std::optional<Setting> settingFromText(const QString &text);

    static constexpr int maxCaptionLength = 255;

    explicit LcdLabel(QWidget *parent = nullptr);

    // The main window's clock, `lcdTime`: eight 5 x 8 cells without gaps, 82 x 18 pixels.
    static void configureAsClock(LcdLabel &lcd);
    // The sale screen's running total, `labOutUkupno`: eighteen 5 x 7 cells, 294 x 28 pixels.
    static void configureAsSaleTotal(LcdLabel &lcd);

    QString caption() const { return m_caption; }
    void setCaption(const QString &text);

    DotMatrix dotMatrix() const { return m_dotMatrix; }
    void setDotMatrix(DotMatrix matrix);
    QString fontFileName() const { return m_fontFileName; }
    void setFontFileName(const QString &fileName);

    PixelSize pixelSize() const { return m_pixelSize; }
    void setPixelSize(PixelSize size);
    int pixelWidth() const { return m_pixelWidth; }
    void setPixelWidth(int width);
    int pixelHeight() const { return m_pixelHeight; }
    void setPixelHeight(int height);
    int pixelSpacing() const { return m_pixelSpacing; }
    void setPixelSpacing(int spacing);
    PixelShape pixelShape() const { return m_pixelShape; }
    void setPixelShape(PixelShape shape);

    int characterSpacing() const { return m_characterSpacing; }
    void setCharacterSpacing(int spacing);
    int lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(int spacing);
    int borderSpace() const { return m_borderSpace; }
    void setBorderSpace(int space);
    int textLines() const { return m_textLines; }
    void setTextLines(int lines);
    int characterCount() const { return m_characterCount; }
    void setCharacterCount(int count);

    QColor background() const { return m_background; }
    void setBackground(const QColor &color);
    BorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(BorderStyle style);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    QColor pixelOn() const { return m_pixelOn; }
    void setPixelOn(const QColor &color);
    QColor pixelOff() const { return m_pixelOff; }
    void setPixelOff(const QColor &color);

    // PixelOn with each colour channel halved: the ring around a lit Shaped pixel.
    QColor dimColor() const;
    // The glyphs in use: the built-in set of DotMatrix or the loaded custom font.
    const LcdFont &glyphs() const;
    QSize cellSize() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString dotMatrixText() const { return settingText(m_dotMatrix); }
    void setDotMatrixText(const QString &text);
    QString pixelSizeText() const { return settingText(m_pixelSize); }
    void setPixelSizeText(const QString &text);
    QString pixelShapeText() const { return settingText(m_pixelShape); }
    void setPixelShapeText(const QString &text);
    QString borderStyleText() const { return settingText(m_borderStyle); }
    void setBorderStyleText(const QString &text);

    bool accepted(int value, int minimum, const char *refusal);
    template <typename T> void assignLayout(T &member, T value);
    template <typename T> void assignLook(T &member, const T &value);
    void loadCustomFont();
    QSize sizeForCells(int chars, int lines) const;
    void fitToCells();
    void drawBorder(QPainter &painter) const;
    void drawCharacters(QPainter &painter) const;
    void drawGlyph(QPainter &painter, int code, int x, int y) const;
    void drawPixel(QPainter &painter, bool lit, int x, int y) const;

    QString m_caption;
    DotMatrix m_dotMatrix = DotMatrix::FiveBySeven;
    QString m_fontFileName;
    std::optional<LcdFont> m_customFont;
    PixelSize m_pixelSize = PixelSize::Pixels2x2;
    int m_pixelWidth = 2;
    int m_pixelHeight = 2;
    int m_pixelSpacing = 1;
    PixelShape m_pixelShape = PixelShape::Square;
    int m_characterSpacing = 2;
    int m_lineSpacing = 2;
    int m_borderSpace = 3;
    int m_textLines = 1;
    int m_characterCount = 10;
    QColor m_background = QColor(192, 192, 192);
    BorderStyle m_borderStyle = BorderStyle::Lowered;
    QColor m_borderColor = Qt::black;
    QColor m_pixelOn = Qt::black;
    QColor m_pixelOff = QColor(170, 170, 170);
    // The size the label last gave itself; any other size comes from outside.
    QSize m_fittedSize;
};
