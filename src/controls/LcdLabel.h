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
    Q_PROPERTY(QString Caption READ caption WRITE setCaption)
    Q_PROPERTY(DotMatrix DotMatrix READ dotMatrix WRITE setDotMatrix)
    Q_PROPERTY(PixelSize PixelSize READ pixelSize WRITE setPixelSize)
    Q_PROPERTY(int PixelWidth READ pixelWidth WRITE setPixelWidth)
    Q_PROPERTY(int PixelHeight READ pixelHeight WRITE setPixelHeight)
    Q_PROPERTY(int PixelSpacing READ pixelSpacing WRITE setPixelSpacing)
    Q_PROPERTY(PixelShape PixelShape READ pixelShape WRITE setPixelShape)
    Q_PROPERTY(int CharSpacing READ charSpacing WRITE setCharSpacing)
    Q_PROPERTY(int LineSpacing READ lineSpacing WRITE setLineSpacing)
    Q_PROPERTY(int BorderSpace READ borderSpace WRITE setBorderSpace)
    Q_PROPERTY(int TextLines READ textLines WRITE setTextLines)
    Q_PROPERTY(int NoOfChars READ noOfChars WRITE setNoOfChars)
    Q_PROPERTY(QColor BackGround READ backGround WRITE setBackGround)
    Q_PROPERTY(BorderStyle BorderStyle READ borderStyle WRITE setBorderStyle)
    Q_PROPERTY(QColor BorderColor READ borderColor WRITE setBorderColor)
    Q_PROPERTY(QColor PixelOn READ pixelOn WRITE setPixelOn)
    Q_PROPERTY(QColor PixelOff READ pixelOff WRITE setPixelOff)
    Q_PROPERTY(QString filename READ filename WRITE setFilename)

public:
    enum DotMatrix { mat5x7, mat5x8, mat7x9, mat9x12, Hitachi, Hitachi2, dos5x7, CustomFont };
    Q_ENUM(DotMatrix)
    // pix1x1 .. pix16x16 are n x n screen pixels; pixCustom uses PixelWidth x PixelHeight.
    enum PixelSize {
        pix1x1,
        pix2x2,
        pix3x3,
        pix4x4,
        pix5x5,
        pix6x6,
        pix7x7,
        pix8x8,
        pix9x9,
        pix10x10,
        pix11x11,
        pix12x12,
        pix13x13,
        pix14x14,
        pix15x15,
        pix16x16,
        pixCustom
    };
    Q_ENUM(PixelSize)
    enum PixelShape { spSquare, spShaped, spRound };
    Q_ENUM(PixelShape)
    enum BorderStyle { frRaised, frLowered, frSingle, frNone };
    Q_ENUM(BorderStyle)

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
    QString filename() const { return m_filename; }
    void setFilename(const QString &fileName);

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

    int charSpacing() const { return m_charSpacing; }
    void setCharSpacing(int spacing);
    int lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(int spacing);
    int borderSpace() const { return m_borderSpace; }
    void setBorderSpace(int space);
    int textLines() const { return m_textLines; }
    void setTextLines(int lines);
    int noOfChars() const { return m_noOfChars; }
    void setNoOfChars(int count);

    QColor backGround() const { return m_backGround; }
    void setBackGround(const QColor &color);
    BorderStyle borderStyle() const { return m_borderStyle; }
    void setBorderStyle(BorderStyle style);
    QColor borderColor() const { return m_borderColor; }
    void setBorderColor(const QColor &color);
    QColor pixelOn() const { return m_pixelOn; }
    void setPixelOn(const QColor &color);
    QColor pixelOff() const { return m_pixelOff; }
    void setPixelOff(const QColor &color);

    // PixelOn with each colour channel halved: the ring around a lit spShaped pixel.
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
    DotMatrix m_dotMatrix = mat5x7;
    QString m_filename;
    std::optional<LcdFont> m_customFont;
    PixelSize m_pixelSize = pix2x2;
    int m_pixelWidth = 2;
    int m_pixelHeight = 2;
    int m_pixelSpacing = 1;
    PixelShape m_pixelShape = spSquare;
    int m_charSpacing = 2;
    int m_lineSpacing = 2;
    int m_borderSpace = 3;
    int m_textLines = 1;
    int m_noOfChars = 10;
    QColor m_backGround = QColor(192, 192, 192);
    BorderStyle m_borderStyle = frLowered;
    QColor m_borderColor = Qt::black;
    QColor m_pixelOn = Qt::black;
    QColor m_pixelOff = QColor(170, 170, 170);
    // The size the label last gave itself; any other size comes from outside.
    QSize m_fittedSize;
};
