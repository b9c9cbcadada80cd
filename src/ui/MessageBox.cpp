#include "ui/MessageBox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <cmath>

namespace {
constexpr int maxLabelWidth = 700;
constexpr int iconSize = 33;
constexpr int barHeight = 24;
constexpr int cornerDiameter = 59;
} // namespace

MessageBox::MessageBox(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_lab(new QLabel(this)),
      m_iconError(new QLabel(this)), m_iconWarning(new QLabel(this)),
      m_ok(new QPushButton(QStringLiteral("Ok"), this)) {
    setObjectName(QStringLiteral("MessageBox"));
    setModal(true);
    m_lab->setObjectName(QStringLiteral("lab"));
    m_iconError->setObjectName(QStringLiteral("imgIcoError"));
    m_iconWarning->setObjectName(QStringLiteral("imgIcoW"));
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_iconError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(iconSize));
    m_iconWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize));
    for (QLabel *icon : {m_iconError, m_iconWarning})
        icon->setGeometry(10, barHeight + 8, iconSize, iconSize);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

void MessageBox::showError(const QString &text) {
    showMessageBox(text, false);
}
void MessageBox::showWarning(const QString &text) {
    showMessageBox(text, true);
}

void MessageBox::layoutFor(const QString &text, bool warning) {
    m_iconError->setVisible(!warning);
    m_iconWarning->setVisible(warning);

    m_lab->setWordWrap(false);
    m_lab->setText(text);
    m_lab->adjustSize();
    int labelWidth = m_lab->width();
    int labelHeight = m_lab->height();
    if (labelWidth > maxLabelWidth) {
        labelWidth = maxLabelWidth;
        labelHeight = 2 * m_lab->fontMetrics().height();
        m_lab->setWordWrap(true);
    }
    const int formWidth = std::max(100, labelWidth + 80);
    const int labelLeft = static_cast<int>(std::lround(formWidth / 2.0)) -
                          static_cast<int>(std::lround(labelWidth / 2.0)) + 20;
    const int labelTop = barHeight + 12;
    m_lab->setGeometry(labelLeft, labelTop, labelWidth, labelHeight);

    const int okTop = std::max(labelTop + labelHeight, barHeight + 8 + iconSize) + 10;
    m_ok->setGeometry((formWidth - 75) / 2, okTop, 75, 25);
    const int formHeight = okTop + 25 + 10 + barHeight;
    setFixedSize(formWidth, formHeight);

    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, formWidth, formHeight), cornerDiameter / 2.0,
                           cornerDiameter / 2.0);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));

    if (const QScreen *screen = QApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(static_cast<int>(std::lround(area.width() / 2.0)) -
                 static_cast<int>(std::lround(formWidth / 2.0)),
             static_cast<int>(std::lround(area.height() / 2.0)) -
                 static_cast<int>(std::lround(formHeight / 2.0)));
    }
}

void MessageBox::showMessageBox(const QString &text, bool warning) {
    layoutFor(text, warning);
    exec();
}

void MessageBox::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter ||
        event->key() == Qt::Key_Space) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MessageBox::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    const QColor bar(0, 0, 100);
    painter.fillRect(rect(), QColor(240, 240, 240));
    painter.fillRect(QRect(0, 0, width(), barHeight), bar);
    painter.fillRect(QRect(0, height() - barHeight, width(), barHeight), bar);
}
