/*
 * Implements the program's own frameless modal message box: one dialog whose six buttons and three
 * icons are built once and shown or hidden per call. Each public call first lays the box out
 * through layoutAs (captions from the language table, text size, form size, button row, rounded
 * mask, centring). It then sets the default button and focus, and runs the box through
 * Dialogs::runModal. The result code carries the answer: Accepted or Rejected for Ok, Yes, No and
 * Cancel, and the Save and Discard codes passed to done() for unsaved work. keyPressEvent maps
 * Escape, Enter, Space and single letters onto the visible buttons.
 */
#include "ui/MessageBox.h"

#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/WidgetHelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <cmath>

namespace {
constexpr int maxLabelWidth = 700;
constexpr int iconSize = 33;
constexpr int barHeight = 24;
constexpr int cornerDiameter = 59;
} // namespace

// Without a window frame there is no title bar; paintEvent draws the dark bars at the top and
// bottom. The text label gets its parent from setWidget, which hands it to the scroll area.
MessageBox::MessageBox(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_textArea(new QScrollArea(this)),
      m_textLabel(new QLabel), m_iconError(new QLabel(this)), m_iconWarning(new QLabel(this)),
      m_iconQuestion(new QLabel(this)), m_ok(new QPushButton(QStringLiteral("Ok"), this)),
      m_yes(new QPushButton(this)), m_no(new QPushButton(this)), m_save(new QPushButton(this)),
      m_discard(new QPushButton(this)), m_cancel(new QPushButton(this)) {
    setObjectName(QStringLiteral("MessageBox"));
    setModal(true);
    m_textArea->setObjectName(QStringLiteral("scrollText"));
    m_textArea->setFrameShape(QFrame::NoFrame);
    m_textArea->setWidget(m_textLabel);
    m_textArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textArea->setFocusPolicy(Qt::NoFocus);
    m_textLabel->setObjectName(QStringLiteral("lab"));
    m_textLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_iconError->setObjectName(QStringLiteral("imgIcoError"));
    m_iconWarning->setObjectName(QStringLiteral("imgIcoW"));
    m_ok->setObjectName(QStringLiteral("btnOk"));
    m_iconQuestion->setObjectName(QStringLiteral("imgIcoQuestion"));
    m_yes->setObjectName(QStringLiteral("btnYes"));
    m_no->setObjectName(QStringLiteral("btnNo"));
    m_save->setObjectName(QStringLiteral("btnSave"));
    m_discard->setObjectName(QStringLiteral("btnDiscard"));
    m_cancel->setObjectName(QStringLiteral("btnCancel"));
    m_iconQuestion->setPixmap(
        style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(iconSize));
    m_iconError->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(iconSize));
    m_iconWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(iconSize));
    // All three icons share one spot at the left, just under the top bar; layoutAs shows at most
    // one of them.
    for (QLabel *icon : {m_iconError, m_iconWarning, m_iconQuestion})
        icon->setGeometry(10, barHeight + 8, iconSize, iconSize);
    // Ok and Yes accept, while No and Cancel reject. Save and Discard end the dialog with their
    // own codes, which askAboutUnsavedWork maps back.
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_no, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { done(Save); });
    connect(m_discard, &QPushButton::clicked, this, [this] { done(Discard); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool MessageBox::ask(const QString &text, bool noByDefault) {
    layoutForQuestion(text, noByDefault);
    // True only on Accepted; No, Escape or any reject gives false.
    return Dialogs::runModal(*this) == QDialog::Accepted;
}

Dialogs::UnsavedWork MessageBox::askAboutUnsavedWork(const QString &text) {
    layoutForUnsavedWork(text);
    switch (Dialogs::runModal(*this)) {
    case Save:
        return Dialogs::UnsavedWork::Save;
    case Discard:
        return Dialogs::UnsavedWork::Discard;
    // Covers Cancel, Escape and any other way the box closes.
    default:
        return Dialogs::UnsavedWork::Cancel;
    }
}

void MessageBox::layoutForQuestion(const QString &text, bool noByDefault) {
    layoutAs(text, Kind::Question);
    QPushButton *byDefault = noByDefault ? m_no : m_yes;
    // Both flags are set on every call because the box is reused; otherwise a default from an
    // earlier question would linger.
    m_yes->setDefault(!noByDefault);
    m_no->setDefault(noByDefault);
    byDefault->setFocus();
}

void MessageBox::layoutForUnsavedWork(const QString &text) {
    layoutAs(text, Kind::UnsavedWork);
    // Cleared each time for the same reason: only Cancel may be the default here.
    for (QPushButton *button : {m_save, m_discard})
        button->setDefault(false);
    m_cancel->setDefault(true);
    m_cancel->setFocus();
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

// The text on one line when it fits the widest box, else wrapped at that width and as tall
// as it needs, up to what the screen leaves; beyond that it scrolls.
QSize MessageBox::laidOutText(const QString &text) {
    // The text is measured unwrapped first. A 450 px line stays one line, 450 wide; a 1200 px line
    // wraps at 700, taking the height heightForWidth gives.
    m_textLabel->setWordWrap(false);
    m_textLabel->setText(text);
    m_textLabel->adjustSize();
    if (m_textLabel->width() <= maxLabelWidth)
        return m_textLabel->size();
    m_textLabel->setWordWrap(true);
    const int wrappedHeight = m_textLabel->heightForWidth(maxLabelWidth);
    m_textLabel->resize(maxLabelWidth, wrappedHeight);
    return {maxLabelWidth, wrappedHeight};
}

void MessageBox::placeButtons(Kind kind, int formWidth, int top) {
    QList<QPushButton *> row;
    if (kind == Kind::Question)
        row = {m_yes, m_no};
    else if (kind == Kind::UnsavedWork)
        row = {m_save, m_discard, m_cancel};
    else
        row = {m_ok};
    constexpr int buttonWidth = 75, gap = 5;
    // The row is centred in the form. Three buttons need 3 × 80 − 5 = 235 px, so in a 300 px form
    // the first starts at 32.
    const int rowWidth = static_cast<int>(row.size()) * (buttonWidth + gap) - gap;
    int left = (formWidth - rowWidth) / 2;
    // All six are set on every call, so buttons of the previous kind are hidden.
    for (QPushButton *button : {m_ok, m_yes, m_no, m_save, m_discard, m_cancel})
        button->setVisible(row.contains(button));
    for (QPushButton *button : row) {
        button->setGeometry(left, top, buttonWidth, 25);
        left += buttonWidth + gap;
    }
}

void MessageBox::layoutAs(const QString &text, Kind kind) {
    m_iconError->setVisible(kind == Kind::Error);
    m_iconWarning->setVisible(kind == Kind::Warning);
    m_iconQuestion->setVisible(kind == Kind::Question || kind == Kind::UnsavedWork);
    m_yes->setText(u'&' + kovrel::lang(LanguageLine::Yes));
    m_no->setText(u'&' + kovrel::lang(LanguageLine::No));
    m_save->setText(u'&' + kovrel::lang(LanguageLine::Save));
    m_discard->setText(u'&' + kovrel::lang(LanguageLine::Discard));
    m_ok->setText(kovrel::lang(LanguageLine::Ok));
    m_cancel->setText(u'&' + kovrel::lang(LanguageLine::Cancel));

    const QSize textSize = laidOutText(text);
    const QScreen *screen = QApplication::primaryScreen();
    // Falls back to 600 px when the application has no primary screen.
    const int screenHeight = screen ? screen->availableGeometry().height() : 600;
    // The text height is capped by what the screen leaves after four bar heights and 60 px, but
    // never below three lines. On a 1040 px screen the cap is 884, so a 1200 px text shows 884 and
    // scrolls.
    const int shownHeight =
        std::min(textSize.height(), std::max(3 * m_textLabel->fontMetrics().height(),
                                             screenHeight - 4 * barHeight - 60));
    const bool scrolls = shownHeight < textSize.height();
    // The scroll bar's width is added so the bar does not cover the wrapped text.
    const int scrollWidth = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    const int labelWidth = textSize.width() + scrollWidth;
    // These minimums are enough for the button rows: 235 px for three buttons, 155 for two and 75
    // for Ok.
    const int minimumWidth = kind == Kind::UnsavedWork ? 300 : kind == Kind::Question ? 220 : 100;
    const int formWidth = std::max(minimumWidth, labelWidth + 80);
    // Centres the text area, then shifts it 20 px right, clear of the icon. With formWidth =
    // labelWidth + 80 that gives 40 + 20 = 60, past the icon's right edge at 43.
    const int labelLeft = static_cast<int>(std::lround(formWidth / 2.0)) -
                          static_cast<int>(std::lround(labelWidth / 2.0)) + 20;
    const int labelTop = barHeight + 12;
    m_textArea->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn
                                                   : Qt::ScrollBarAlwaysOff);
    m_textArea->setGeometry(labelLeft, labelTop, labelWidth, shownHeight);
    // The reused scroll area would otherwise keep the previous message's scroll position.
    m_textArea->verticalScrollBar()->setValue(0);

    // The buttons go 10 px below the lower of the text and the icon; the icon ends at 24 + 8 + 33
    // = 65.
    const int buttonsTop = std::max(labelTop + shownHeight, barHeight + 8 + iconSize) + 10;
    placeButtons(kind, formWidth, buttonsTop);
    // Adds the 25 px buttons, a 10 px margin and the bottom bar.
    const int formHeight = buttonsTop + 25 + 10 + barHeight;
    setFixedSize(formWidth, formHeight);

    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(0, 0, formWidth, formHeight), cornerDiameter / 2.0,
                           cornerDiameter / 2.0);
    // The mask cuts the corners into a 29.5 px radius, taken from the polygon that approximates
    // the rounded rectangle.
    setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    // Centred only after setFixedSize, so width() and height() are final.
    centreOnProgramWindow();
}

// In the middle of the window the user works in; of the screen when there is none.
void MessageBox::centreOnProgramWindow() {
    QWidget *window = QApplication::activeWindow();
    // The box itself, or a hidden active window, gives no useful centre, so the parent's window is
    // tried instead.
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
    Dialogs::runModal(*this);
}

QList<QPushButton *> MessageBox::visibleButtons() const {
    QList<QPushButton *> shown;
    for (QPushButton *button : {m_ok, m_yes, m_no, m_save, m_discard, m_cancel})
        if (!button->isHidden())
            shown << button;
    return shown;
}

// A plain letter answers as the button whose caption starts with it ("Y", "N"; "D", "N" in
// Serbian), as Alt with the letter does.
bool MessageBox::answerByLetter(const QString &typed) {
    // Only one letter counts; digits, punctuation, Escape and Enter text fall through to the key
    // handling below.
    if (typed.size() != 1 || !typed.front().isLetter())
        return false;
    for (QPushButton *button : visibleButtons()) {
        // Mnemonic markers are removed first. When captions share a first letter, the first
        // visible one in the order Ok, Yes, No, Save, Discard, Cancel wins.
        const QString caption = QString(button->text()).remove(u'&');
        if (!caption.isEmpty() && caption.front().toCaseFolded() == typed.front().toCaseFolded()) {
            button->click();
            return true;
        }
    }
    return false;
}

void MessageBox::keyPressEvent(QKeyEvent *event) {
    // Only a question shows Yes, so its visibility marks the kind.
    const bool question = m_yes->isVisible();
    // Escape rejects for a question and for unsaved work; for a plain message it reaches QDialog's
    // own handling.
    if ((question || m_cancel->isVisible()) && event->key() == Qt::Key_Escape) {
        reject();
        return;
    }
    // Only unmodified keys; Alt with a letter goes through the buttons' mnemonics.
    if (event->modifiers() == Qt::NoModifier && answerByLetter(event->text()))
        return;
    // Only the unsaved-work layout shows Cancel; Enter and Space are decided here so that they
    // never reach the accept below.
    if (m_cancel->isVisible() &&
        (kovrel::isEnterKey(event->key()) || event->key() == Qt::Key_Space)) {
        // Enter answers as the button that has the focus; Cancel is the default.
        for (QPushButton *button : {m_save, m_discard, m_cancel})
            if (button->hasFocus()) {
                button->click();
                return;
            }
        m_cancel->click();
        return;
    }
    if (kovrel::isEnterKey(event->key()) || event->key() == Qt::Key_Space) {
        // Enter answers as the button that has the focus, else as the default one.
        const bool no = m_no->hasFocus() || (!m_yes->hasFocus() && m_no->isDefault());
        // A plain message has no Yes, so Enter accepts it whatever has the focus.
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
    // The top and bottom bars fill the barHeight strips that layoutAs keeps free of text and
    // buttons.
    painter.fillRect(QRect(0, 0, width(), barHeight), bar);
    painter.fillRect(QRect(0, height() - barHeight, width(), barHeight), bar);
}
