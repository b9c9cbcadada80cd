#include "ui/MessageBox.h"

#include "lang/LanguageTable.h"
#include "ui/WidgetHelpers.h"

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
      m_iconQuestion(new QLabel(this)), m_ok(new QPushButton(QStringLiteral("Ok"), this)),
      m_yes(new QPushButton(this)), m_no(new QPushButton(this)) {
    setObjectName(QStringLiteral("MessageBox"));
    setModal(true);
    m_lab->setObjectName(QStringLiteral("lab"));
    m_iconError->setObjectName(QStringLiteral("imgIcoError"));
    m_iconWarning->setObjectName(QStringLiteral("imgIcoW"));
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_iconQuestion->setObjectName(QStringLiteral("imgIcoQuestion"));
    m_yes->setObjectName(QStringLiteral("btnYes"));
    m_no->setObjectName(QStringLiteral("btnNo"));
    m_iconQuestion->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(iconSize));
    m_iconError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(iconSize));
    m_iconWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize));
    for (QLabel *icon : {m_iconError, m_iconWarning, m_iconQuestion})
        icon->setGeometry(10, barHeight + 8, iconSize, iconSize);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_no, &QPushButton::clicked, this, &QDialog::reject);
}

bool MessageBox::ask(const QString &text, bool noByDefault) {
    layoutForQuestion(text, noByDefault);
    return exec() == QDialog::Accepted;
}

void MessageBox::layoutForQuestion(const QString &text, bool noByDefault) {
    layoutAs(text, Kind::Question);
    QPushButton *byDefault = noByDefault ? m_no : m_yes;
    m_yes->setDefault(!noByDefault);
    m_no->setDefault(noByDefault);
    byDefault->setFocus();
}

void MessageBox::showError(const QString &text) {
    showMessageBox(text, false);
}
void MessageBox::showWarning(const QString &text) {
    showMessageBox(text, true);
}

void MessageBox::layoutFor(const QString &text, bool warning) {
    layoutAs(text, warning ? Kind::Warning : Kind::Error);
    m_ok->setFocus();
}

void MessageBox::layoutAs(const QString &text, Kind kind) {
    m_iconError->setVisible(kind == Kind::Error);
    m_iconWarning->setVisible(kind == Kind::Warning);
    m_iconQuestion->setVisible(kind == Kind::Question);
    m_ok->setVisible(kind != Kind::Question);
    m_yes->setVisible(kind == Kind::Question);
    m_no->setVisible(kind == Kind::Question);
    m_yes->setText(u'&' + kovrel::lang(392, "Yes"));
    m_no->setText(u'&' + kovrel::lang(393, "No"));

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
    const int formWidth = std::max(kind == Kind::Question ? 220 : 100, labelWidth + 80);
    const int labelLeft = static_cast<int>(std::lround(formWidth / 2.0)) -
                          static_cast<int>(std::lround(labelWidth / 2.0)) + 20;
    const int labelTop = barHeight + 12;
    m_lab->setGeometry(labelLeft, labelTop, labelWidth, labelHeight);

    const int okTop = std::max(labelTop + labelHeight, barHeight + 8 + iconSize) + 10;
    m_ok->setGeometry((formWidth - 75) / 2, okTop, 75, 25);
    m_yes->setGeometry(formWidth / 2 - 80, okTop, 75, 25);
    m_no->setGeometry(formWidth / 2 + 5, okTop, 75, 25);
    const int formHeight = okTop + 25 + 10 + barHeight;
    setFixedSize(formWidth, formHeight);

    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, formWidth, formHeight), cornerDiameter / 2.0,
                           cornerDiameter / 2.0);
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    centreOnProgramWindow();
}

// In the middle of the window the user works in; of the screen when there is none.
void MessageBox::centreOnProgramWindow() {
    QWidget *window = QApplication::activeWindow();
    if (window == this || !window || !window->isVisible())
        window = parentWidget() ? parentWidget()->window() : nullptr;
    QRect area;
    if (window && window->isVisible())
        area = window->frameGeometry();
    else if (const QScreen *screen = QApplication::primaryScreen())
        area = screen->geometry();
    move(area.center().x() - width() / 2, area.center().y() - height() / 2);
}

void MessageBox::showMessageBox(const QString &text, bool warning) {
    layoutFor(text, warning);
    exec();
}

void MessageBox::keyPressEvent(QKeyEvent *event) {
    const bool question = m_yes->isVisible();
    if (question && event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    if (kovrel::isEnterKey(event->key()) || event->key() == Qt::Key_Space) {
        // Enter answers as the button that has the focus, else as the default one.
        const bool no = m_no->hasFocus() || (!m_yes->hasFocus() && m_no->isDefault());
        if (question && no)
            reject();
        else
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
