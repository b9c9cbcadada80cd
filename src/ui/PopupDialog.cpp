/*
 * Draws the frame of a borderless pop-up and manages its input. resizeEvent lays out the title
 * strip, the labels, the close button and the body, and paintEvent draws the border. Each showing
 * makes only the chosen default button respond to Enter and focuses the first field that takes
 * typing; hiding the window clears its focus. reject asks through Dialogs::current() before
 * dropping typed text, and Save clicks the default button instead of closing. showNotice swaps the
 * title for a yellow notice, which a single-shot timer swaps back.
 */
#include "ui/PopupDialog.h"

#include "core/InitFile.h"
#include "core/Numbers.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"
#include "ui/LanguageLabel.h"
#include "ui/WidgetHelpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {
// The body starts below this strip, and the labels sit inside it with a 4 px inset at the top and
// bottom.
constexpr int titleBarHeight = 26;
// Painted in the title colour along the left, right and bottom edges, outside the body.
constexpr int borderWidth = 2;
// Property name written by markAsNoInput and read by isTypedText.
constexpr char noInputProperty[] = "popupNoInput";

// Only enabled, unmarked, writable line edits and plain text edits count, and only while their
// modified flag is set and their text is not blank. QLineEdit::setText clears the modified flag,
// so text filled in by the program does not count. Spin boxes and combo boxes never count.
bool isTypedText(const QWidget *field) {
    if (field->property(noInputProperty).toBool() || !field->isEnabled())
        return false;
    if (const auto *edit = qobject_cast<const QLineEdit *>(field))
        return !edit->isReadOnly() && edit->isModified() && !edit->text().trimmed().isEmpty();
    if (const auto *box = qobject_cast<const QPlainTextEdit *>(field))
        return !box->isReadOnly() && box->document()->isModified() &&
               !box->toPlainText().trimmed().isEmpty();
    return false;
}

// Buttons and labels are left out, so the first focus lands where typing can go.
bool acceptsTyping(const QWidget *w) {
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QComboBox *>(w) ||
           qobject_cast<const QAbstractItemView *>(w);
}
} // namespace

PopupDialog::PopupDialog(QWidget *parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog), m_titleBar(new QLabel(this)),
      m_labelInfo(new LanguageLabel(this)), m_labelError(new LanguageLabel(this)),
      m_close(new QPushButton(QStringLiteral("X"), this)), m_timerMessage(new QTimer(this)),
      m_body(new QWidget(this)) {
    setObjectName(QStringLiteral("PopupDialog"));
    setModal(true);
    // F1 presses the window's own help button, where it has one.
    connect(new QShortcut(QKeySequence(Qt::Key_F1), this), &QShortcut::activated, this, [this] {
        auto *help = findChild<QAbstractButton *>(QStringLiteral("btnHelp"));
        if (help && help->isVisible() && help->isEnabled())
            help->click();
    });
    resize(650, 197);
    m_titleBar->setObjectName(QStringLiteral("Image13"));
    m_labelInfo->setObjectName(QStringLiteral("LabelINFO"));
    m_labelError->setObjectName(QStringLiteral("labelError"));
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_timerMessage->setObjectName(QStringLiteral("timerMessage"));
    m_body->setObjectName(QStringLiteral("popupBody"));

    m_titleBar->setStyleSheet(QStringLiteral("background-color: rgb(0, 0, 100);"));
    // The title and the notice line show the texts each window gives them: no language line.
    for (LanguageLabel *label : {m_labelInfo, m_labelError}) {
        label->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
        label->installEventFilter(this);
    }
    m_labelError->setStyleSheet(QStringLiteral("color: yellow; background: transparent;"));
    m_labelError->hide();
    m_titleBar->installEventFilter(this);

    // showNotice restarts the timer, so a second notice also stays for the full two seconds.
    m_timerMessage->setInterval(2000);
    m_timerMessage->setSingleShot(true);
    connect(m_timerMessage, &QTimer::timeout, this, [this] {
        m_labelError->hide();
        m_labelInfo->show();
    });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Never a default button and never focused, so Enter can never close the window through it.
    m_close->setAutoDefault(false);
    m_close->setFocusPolicy(Qt::NoFocus);
}

void PopupDialog::setDefaultButton(QPushButton *button) {
    m_defaultButton = button;
}

void PopupDialog::markAsNoInput(QWidget *field) {
    field->setProperty(noInputProperty, true);
}

// Only the chosen button is pressed by Enter from a field; Enter on a focused button presses
// that button (the application's keyboard habits).
void PopupDialog::setVisible(bool visible) {
    // Runs on every showing, so buttons created after setDefaultButton also lose auto-default.
    // With no default button set, Enter from a field presses nothing.
    if (visible)
        for (QPushButton *button : findChildren<QPushButton *>()) {
            button->setAutoDefault(false);
            button->setDefault(button == m_defaultButton);
        }
    QDialog::setVisible(visible);
    // The next opening starts without a field: the one left now must not take the typing.
    if (!visible)
        if (QWidget *left = focusWidget())
            left->clearFocus();
}

bool PopupDialog::hasTypedInput() const {
    const auto fields = m_body->findChildren<QWidget *>();
    return std::any_of(fields.begin(), fields.end(), isTypedText);
}

void PopupDialog::reject() {
    // The question is asked only while the window is visible. Save clicks the default button and
    // returns, so the window closes only if that button's handler closes it. Cancel keeps the
    // window open, and Discard falls through to the normal reject.
    if (isVisible() && hasTypedInput()) {
        switch (Dialogs::current().askAboutUnsavedWork(
            kovrel::lang(LanguageLine::QuestionSaveUnsavedChanges))) {
        case Dialogs::UnsavedWork::Save:
            // With no usable default button, Save leaves the window open and unchanged.
            if (m_defaultButton && m_defaultButton->isVisible() && m_defaultButton->isEnabled())
                m_defaultButton->click();
            return;
        case Dialogs::UnsavedWork::Cancel:
            return;
        case Dialogs::UnsavedWork::Discard:
            break;
        }
    }
    QDialog::reject();
}

QWidget *PopupDialog::firstField() const {
    QWidget *w = m_body;
    // Walks the focus chain from the body until it wraps back to the body or leaves this window.
    // The first visible, enabled, Tab-focusable typing widget inside the body is returned.
    while ((w = w->nextInFocusChain()) != m_body && w->window() == this) {
        if (m_body->isAncestorOf(w) && w->isVisibleTo(const_cast<PopupDialog *>(this)) &&
            w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && acceptsTyping(w))
            return w;
    }
    return nullptr;
}

void PopupDialog::applyLanguage() {
    LanguageLabel::applyLanguageTo(this);
    m_close->setToolTip(kovrel::lang(LanguageLine::Close));
    // A window of its own does not follow the main window's direction.
    if (initSettings().rightToLeft)
        setLayoutDirection(Qt::RightToLeft);
}

void PopupDialog::setPopupTitle(const QString &text) {
    m_labelInfo->setText(text);
}

void PopupDialog::showPopupError(const QString &text) {
    Dialogs::current().showError(text);
}

void PopupDialog::showNotice(const QString &text) {
    m_labelError->setText(text);
    m_labelInfo->hide();
    m_labelError->show();
    m_timerMessage->start();
}

bool PopupDialog::popupRequireText(QLineEdit *edit, const QString &message) {
    // The trimmed text is written back into the edit. Because setText clears the modified flag, a
    // checked field no longer counts as typed input for reject.
    edit->setText(edit->text().trimmed());
    if (!edit->text().isEmpty())
        return true;
    showPopupError(message);
    edit->setFocus();
    return false;
}

bool PopupDialog::popupRequireNumber(QLineEdit *edit, const QString &fieldLabel) {
    edit->setText(edit->text().trimmed());
    if (kovrel::isNumber(edit->text()))
        return true;
    showPopupError(kovrel::lang(LanguageLine::EnterValidNumberFor) + u' ' + fieldLabel);
    edit->setFocus();
    return false;
}

void PopupDialog::clearPopupPanel(QWidget *panel) {
    kovrel::clearPanelEdits(panel);
    // Only the panel's direct combo boxes are reset, and an empty combo box is left alone.
    for (QComboBox *combo : panel->findChildren<QComboBox *>(Qt::FindDirectChildrenOnly))
        if (kovrel::fieldKindOf(combo) == kovrel::FieldKind::Text && combo->count() > 0)
            combo->setCurrentIndex(0);
}

void PopupDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // Activating the layouts fixes widget positions, so the visual tab order is computed from
    // final geometry.
    if (layout())
        layout()->activate();
    if (m_body->layout())
        m_body->layout()->activate();
    kovrel::orderTabsVisually(m_body);
    // A window that chose its field before showing keeps it.
    QWidget *chosen = focusWidget();
    // A field focused before showing is kept only if it lies in the body; otherwise the first
    // typing field takes the focus.
    if (!chosen || !m_body->isAncestorOf(chosen))
        if (QWidget *field = firstField())
            field->setFocus(Qt::TabFocusReason);
}

bool PopupDialog::eventFilter(QObject *watched, QEvent *event) {
    // Watches the title strip and both labels. A left press hands the move to the window system
    // and is consumed; without a native window handle, the press goes on as usual.
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && windowHandle()) {
        windowHandle()->startSystemMove();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PopupDialog::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    m_titleBar->setGeometry(0, 0, width(), titleBarHeight);
    // The label leaves 60 px on the right for the 20 by 20 close button, which sits 10 px from the
    // right edge and 3 px from the top.
    m_labelInfo->setGeometry(8, 4, width() - 60, titleBarHeight - 8);
    m_labelError->setGeometry(m_labelInfo->geometry());
    m_close->setGeometry(width() - 10 - 20, 3, 20, 20);
    m_body->setGeometry(borderWidth, titleBarHeight, width() - 2 * borderWidth,
                        height() - titleBarHeight - borderWidth);
    // Keeps the close button above the title strip, which has just been resized over it.
    m_close->raise();
}

void PopupDialog::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    // The whole window is filled with the title colour, then a light inner area leaves only the
    // side and bottom borders; the top is hidden under the title strip.
    painter.fillRect(rect(), QColor(0, 0, 100));
    painter.fillRect(rect().adjusted(borderWidth, 0, -borderWidth, -borderWidth),
                     QColor(240, 240, 240));
}
