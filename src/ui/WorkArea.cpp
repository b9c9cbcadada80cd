/*
 * Base behaviour of a main-window screen. Its Tab order is set up each time it is shown, and the
 * focus goes to its first field on request. It tracks what the user typed, so leaving the screen
 * can ask about unsaved work. It also fits registered grids to a width and wraps writes so that
 * expected exceptions become error boxes. Unsaved input is two sources checked together: the user
 * texts collected by trackUserInput's handlers and the modified flag of every text document in the
 * area, and forgetUserInput resets both. fitGrids remembers its width so refitGrids can repeat it
 * after columns change.
 */
#include "ui/WorkArea.h"

#include "core/Errors.h"
#include "lang/LanguageLine.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextDocument>
#include <QTextEdit>

WorkArea::WorkArea(const QString &panelName, Screen screen, std::optional<LanguageLine> titleLine,
                   QWidget *parent)
    : QFrame(parent), m_screen(screen), m_titleLine(titleLine) {
    setObjectName(panelName);
    setFrameShape(QFrame::NoFrame);
}

namespace {

// Widgets the first-field search prefers: ones the user types into rather than clicks.
bool takesTypedText(const QWidget *w) {
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w);
}

// The edit line inside a spin box, date field or combo box is part of a choice, not a field;
// a field marked "notUserInput" keeps nothing of its own (a find field, a tool's field).
bool isEditField(const QLineEdit *edit) {
    return !qobject_cast<const QAbstractSpinBox *>(edit->parent()) &&
           !qobject_cast<const QComboBox *>(edit->parent()) &&
           !edit->property("notUserInput").toBool();
}

QList<QTextDocument *> textDocumentsOf(const QWidget *area) {
    QList<QTextDocument *> documents;
    // Searches all descendants, not only direct children, so nested memos count toward unsaved
    // input.
    for (const QPlainTextEdit *edit : area->findChildren<QPlainTextEdit *>())
        documents << edit->document();
    for (const QTextEdit *edit : area->findChildren<QTextEdit *>())
        documents << edit->document();
    return documents;
}

} // namespace

void WorkArea::showEvent(QShowEvent *event) {
    QFrame::showEvent(event);
    orderTabs();
}

void WorkArea::orderTabs() {
    // Activating the layout first puts the widgets at their final positions, which
    // orderTabsVisually reads through mapTo.
    if (layout())
        layout()->activate();
    kovrel::orderTabsVisually(this);
}

QWidget *WorkArea::firstEntryField() const {
    QWidget *firstFocusable = nullptr;
    // Walks the Tab chain from the area until it returns to the area. A widget counts only when it
    // is inside the area, shown, enabled and reachable by Tab.
    for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (!isAncestorOf(w) || !w->isVisibleTo(this) || !w->isEnabled() ||
            !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (takesTypedText(w))
            return w;
        if (!firstFocusable)
            firstFocusable = w;
    }
    return firstFocusable;
}

void WorkArea::focusFirstEntryField() {
    QWidget *field = firstEntryField();
    // An override may return a field that is hidden or disabled; the base search is then used
    // instead. With no field at all, the area itself takes the focus.
    if (field && (!field->isVisibleTo(this) || !field->isEnabled()))
        field = WorkArea::firstEntryField();
    (field ? field : this)->setFocus(Qt::OtherFocusReason);
}

void WorkArea::trackUserInput() {
    // Connects only the edits that exist now; edits created later are not tracked.
    for (QLineEdit *edit : findChildren<QLineEdit *>()) {
        if (!isEditField(edit))
            continue;
        // textEdited fires only for the user's own typing and records its text.
        connect(edit, &QLineEdit::textEdited, this,
                [this, edit](const QString &text) { m_userTexts.insert(edit, text); });
        // A text the program sets (a reset, a row shown, a save) replaces the user's input.
        // Both orders of the two signals end the same way.
        connect(edit, &QLineEdit::textChanged, this, [this, edit](const QString &text) {
            if (m_userTexts.contains(edit) && m_userTexts.value(edit) != text)
                m_userTexts.remove(edit);
        });
    }
}

bool WorkArea::hasUnsavedInput() const {
    // Any tracked field counts, even one the user typed back to its first value.
    if (!m_userTexts.isEmpty())
        return true;
    for (const QTextDocument *document : textDocumentsOf(this))
        if (document->isModified())
            return true;
    return false;
}

bool WorkArea::hasUnsavedWork() const {
    // Without a save button there is nothing to save, so typed text alone never counts.
    return formSaveButton() && hasUnsavedInput();
}

bool WorkArea::saveWork() {
    QAbstractButton *save = formSaveButton();
    if (save && save->isVisible() && save->isEnabled())
        save->click();
    // Checked again after the click. A refused save leaves the input tracked and gives false, and
    // so does a missing or disabled button when anything is typed.
    return !hasUnsavedWork();
}

void WorkArea::forgetUserInput() {
    m_userTexts.clear();
    for (QTextDocument *document : textDocumentsOf(this))
        document->setModified(false);
}

void WorkArea::fitGrids(int availableWidth) {
    // Remembered for refitGrids.
    m_fittedWidth = availableWidth;
    for (QTableView *grid : m_fittedGrids)
        fitGridColumns(grid, availableWidth);
}

void WorkArea::refitGrids() {
    // 0 means never fitted, so refitting waits for the first fitGrids.
    if (m_fittedWidth > 0)
        WorkArea::fitGrids(m_fittedWidth);
}

void fitGridColumns(QTableView *grid, int availableWidth) {
    const QHeaderView *header = grid->horizontalHeader();
    const int columns = header->count();
    int total = 0, visible = 0;
    for (int c = 0; c < columns; ++c) {
        // Every column counts here, hidden ones too, plus one pixel per column for the grid lines.
        total += header->sectionSize(c) + (grid->showGrid() ? 1 : 0);
        if (!grid->isColumnHidden(c))
            ++visible;
    }
    if (grid->verticalHeader()->isVisible())
        total += 11;
    if (visible == 0)
        return;
    // For example, three visible 100-pixel columns with grid lines total 303, so a 603-pixel width
    // gives a share of 100 and each column becomes 200. A width below the total makes the share
    // negative and shrinks the columns, down to 7 pixels.
    const int share = (availableWidth - total) / visible;
    for (int c = 0; c < columns; ++c)
        if (!grid->isColumnHidden(c))
            grid->setColumnWidth(c, std::max(7, header->sectionSize(c) + share));
}

bool runScreenWrite(const std::function<void()> &write, const std::function<void()> &reread) {
    try {
        write();
        return true;
    } catch (const RowChangedError &e) {
        kovrel::showError(e.message());
        if (reread)
            reread();
    } catch (const UserError &e) {
        kovrel::showError(e.message());
    }
    return false;
}
