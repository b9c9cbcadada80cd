/*
 * Keyboard and layout behaviour shared by the lists and forms. Most of it is event filters
 * parented to the widget they serve, so each filter lives as long as that widget. Lists get a
 * row-choosing filter for Enter, movement and typed letters, and their search fields get an Enter
 * filter that searches first and then chooses. Forms get one filter on all their entry fields that
 * walks Enter through them in tab order and ends at the save button. The other helpers set up
 * lists, Tab order, number fields, mnemonics and shortcuts, and store a field's kind as a dynamic
 * property that clearing a panel reads back.
 */
#include "ui/WidgetHelpers.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVariant>
#include <algorithm>
#include <cmath>

namespace {

// The keys that move a list's current row; under MoveChooses, releasing one chooses the row
// reached.
bool isMoveKey(int key) {
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_PageUp ||
           key == Qt::Key_PageDown || key == Qt::Key_Home || key == Qt::Key_End;
}

class RowKeyFilter : public QObject {
public:
    RowKeyFilter(QTableView *grid, std::function<void(int)> choose, kovrel::RowKeys keys)
        : QObject(grid), m_grid(grid), m_choose(std::move(choose)), m_keys(keys) {}

    // Runs before the grid sees the key. A press other than Enter is let through, so by the time
    // its release arrives the grid has already moved and currentIndex gives the new row.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const int row = m_grid->currentIndex().row();
        // Enter is always consumed here, even with no current row (row -1), so it never reaches
        // the grid or a default button.
        if (event->type() == QEvent::KeyPress && kovrel::isEnterKey(key->key())) {
            if (row >= 0)
                m_choose(row);
            return true;
        }
        // Remembers the row at the last press; a printable key whose release finds a different row
        // means the grid's keyboard search jumped there.
        if (event->type() == QEvent::KeyPress)
            m_rowAtPress = row;
        // Held down, the key repeats: the row is chosen once, where the user stops. Letters
        // typed to find a row choose it as moving there would.
        const bool foundByLetters =
            !key->text().isEmpty() && key->text().at(0).isPrint() && row != m_rowAtPress;
        // Auto-repeated releases are skipped, so holding Down through ten rows chooses only the
        // row where it stops, once the key really goes up. Under EnterChooses only Enter and a
        // click choose.
        if (event->type() == QEvent::KeyRelease && !key->isAutoRepeat() &&
            m_keys == kovrel::RowKeys::MoveChooses && (isMoveKey(key->key()) || foundByLetters) &&
            row >= 0)
            m_choose(row);
        return false;
    }

private:
    QTableView *m_grid;
    std::function<void(int)> m_choose;
    kovrel::RowKeys m_keys;
    // -1 until the first press; compared on release to tell a letter that moved the row from one
    // that did not.
    int m_rowAtPress = -1;
};

class FoundRowFilter : public QObject {
public:
    FoundRowFilter(QLineEdit *search, QTableView *grid, std::function<void()> searchNow,
                   std::function<void(int)> choose)
        : QObject(search), m_grid(grid), m_searchNow(std::move(searchNow)),
          m_choose(std::move(choose)) {}

    // Installed on the search field and parented to it. Enter is always consumed; other keys reach
    // the field untouched.
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() != QEvent::KeyPress ||
            !kovrel::isEnterKey(static_cast<QKeyEvent *>(event)->key()))
            return false;
        // The search runs before the row is read, so the row belongs to the refreshed results and
        // not to a search still waiting to run.
        m_searchNow();
        const QModelIndex current = m_grid->currentIndex();
        // With no current row the first result is taken; for example, three results and no
        // selection choose row 0. A missing or empty model (rowCount 0) chooses nothing and leaves
        // the text as typed.
        const int row = current.isValid() ? current.row() : 0;
        if (m_grid->model() && row < m_grid->model()->rowCount()) {
            m_grid->selectRow(row);
            m_choose(row);
        }
        return true;
    }

private:
    QTableView *m_grid;
    std::function<void()> m_searchNow;
    std::function<void(int)> m_choose;
};

// The fields of a form that Enter walks through, in their tab order.
QList<QWidget *> entryFields(QWidget *form) {
    QList<QWidget *> fields;
    // The walk starts after the form and stops when it returns to the form or, if the form is not
    // in the chain itself, back to start. Widgets outside the form are skipped but still followed.
    QWidget *start = form->nextInFocusChain();
    for (QWidget *w = start; w && w != form; w = w->nextInFocusChain()) {
        if (!form->isAncestorOf(w))
            continue;
        if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w) ||
            qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QCheckBox *>(w))
            if (!fields.contains(w))
                fields.append(w);
        if (w->nextInFocusChain() == start)
            break;
    }
    return fields;
}

class FormKeyFilter : public QObject {
public:
    FormKeyFilter(QWidget *form, QAbstractButton *save, std::function<void()> clear)
        : QObject(form), m_form(form), m_save(save), m_clear(std::move(clear)) {}

    // One filter serves every field of the form, so watched tells which field the key came from.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Esc with any modifier held is left to the field.
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            m_clear();
            return true;
        }
        // Enter passes here only with no modifier or with just the keypad's; Shift+Enter and
        // Ctrl+Enter reach the field unchanged.
        if (!kovrel::isEnterKey(key->key()) || key->modifiers() & ~Qt::KeypadModifier)
            return false;
        auto *field = qobject_cast<QWidget *>(watched);
        if (auto *combo = qobject_cast<QComboBox *>(field); combo && combo->view()->isVisible())
            return false; // Enter picks the entry of an open list
        // Recomputed on each Enter, so fields hidden or disabled since setup are stepped over. For
        // example, with fields A, B (disabled) and C, Enter in A focuses C.
        const QList<QWidget *> fields = visibleFields();
        const qsizetype at = fields.indexOf(field);
        // A field missing from the visible list, such as a disabled one that still holds the
        // focus, keeps its own Enter.
        if (at < 0)
            return false;
        // On the last field the Enter is consumed even when the save button is disabled or hidden,
        // so it does nothing there.
        if (at == fields.size() - 1) {
            if (m_save->isEnabled() && m_save->isVisible())
                m_save->click();
        } else {
            fields.at(at + 1)->setFocus(Qt::TabFocusReason);
        }
        return true;
    }

private:
    // Only fields the form shows, that are enabled and that Tab can reach.
    QList<QWidget *> visibleFields() const {
        QList<QWidget *> fields;
        for (QWidget *w : entryFields(m_form))
            if (w->isVisibleTo(m_form) && w->isEnabled() && w->focusPolicy() & Qt::TabFocus)
                fields.append(w);
        return fields;
    }

    QWidget *m_form;
    QAbstractButton *m_save;
    std::function<void()> m_clear;
};

class TypedKeyFilter : public QObject {
public:
    using QObject::QObject;
    // Swallows presses with printable text, so typing never changes the combo; arrows, Enter and
    // other keys without printable text go through.
    bool eventFilter(QObject *, QEvent *event) override {
        return event->type() == QEvent::KeyPress &&
               !static_cast<QKeyEvent *>(event)->text().isEmpty() &&
               static_cast<QKeyEvent *>(event)->text().at(0).isPrint();
    }
};
} // namespace

bool kovrel::isEnterKey(int key) {
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void kovrel::setUpList(QTableView *grid) {
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->verticalHeader()->hide();
}

void kovrel::setUpList(QTableView *grid, QAbstractItemModel *model, const QList<int> &widths) {
    grid->setModel(model);
    setUpList(grid);
    grid->horizontalHeader()->setStretchLastSection(true);
    // Widths are matched to columns by position; columns beyond the list keep their default width.
    for (int column = 0; column < widths.size(); ++column)
        grid->setColumnWidth(column, widths.at(column));
}

void kovrel::chooseRowsBy(QTableView *grid, std::function<void(int)> choose, RowKeys keys) {
    // A click chooses the clicked row under both RowKeys modes; the filter handles the keyboard.
    QObject::connect(grid, &QTableView::clicked, grid,
                     [choose](const QModelIndex &index) { choose(index.row()); });
    grid->installEventFilter(new RowKeyFilter(grid, std::move(choose), keys));
}

void kovrel::chooseFoundRowOnEnter(QLineEdit *search, QTableView *grid,
                                   std::function<void()> searchNow,
                                   std::function<void(int row)> choose) {
    search->installEventFilter(
        new FoundRowFilter(search, grid, std::move(searchNow), std::move(choose)));
}

void kovrel::submitFormByKeys(QWidget *form, QAbstractButton *save, std::function<void()> clear) {
    // A single filter, parented to the form, goes on every entry field found now; fields added
    // later get none.
    auto *filter = new FormKeyFilter(form, save, std::move(clear));
    for (QWidget *field : entryFields(form))
        field->installEventFilter(filter);
}

QToolButton *kovrel::titleBarButton(QWidget *parent, const char *name, const QString &text) {
    auto *button = named<QToolButton>(parent, name);
    button->setText(text);
    button->setAutoRaise(true);
    button->setFixedSize(20, 20);
    // NoFocus keeps the button out of the Tab chain, so Space and Enter stay with the fields.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    return button;
}

void kovrel::pressButtonByKey(QWidget *screen, QKeyCombination key,
                              QList<QAbstractButton *> buttons) {
    auto *shortcut = new QShortcut(QKeySequence(key), screen);
    // Fires only while the focus is on the screen or one of its children, so the same key can
    // press different buttons on different screens.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, screen, [buttons] {
        // Buttons are tried in the order given, and hidden or disabled ones are passed over. When
        // none is usable the key does nothing.
        for (QAbstractButton *button : buttons)
            if (button->isVisible() && button->isEnabled()) {
                button->click();
                return;
            }
    });
}

void kovrel::orderTabsVisually(QWidget *container) {
    // Keeps the controls that Tab reaches, that have no focus proxy and that sit in the
    // container's window. The inner parts of scroll areas, spin boxes and combo boxes are left
    // out, since they follow their owner.
    QList<QWidget *> controls;
    // Pop-up windows owned by the container keep their own chains: a Tab order across
    // windows would break both.
    for (QWidget *w : container->findChildren<QWidget *>())
        if (w->focusPolicy() & Qt::TabFocus && !w->focusProxy() &&
            w->window() == container->window() &&
            !qobject_cast<QAbstractScrollArea *>(w->parentWidget()) &&
            !qobject_cast<QAbstractSpinBox *>(w->parentWidget()) &&
            !qobject_cast<QComboBox *>(w->parentWidget()))
            controls.append(w);
    // Rows are told apart by their vertical middles, a few pixels of tolerance.
    const auto middleOf = [container](QWidget *w) {
        // The left edge at half height, in container coordinates, so controls in nested layouts
        // compare on one scale.
        return w->mapTo(container, QPoint(0, w->height() / 2));
    };
    std::stable_sort(controls.begin(), controls.end(), [&](QWidget *a, QWidget *b) {
        const QPoint pa = middleOf(a), pb = middleOf(b);
        // Middles within 8 pixels count as one row: y=100 and y=106 are ordered by x, while y=100
        // and y=110 are ordered by y.
        if (std::abs(pa.y() - pb.y()) > 8)
            return pa.y() < pb.y();
        return pa.x() < pb.x();
    });
    // Chains each control to the next, so Tab runs from the first sorted control to the last.
    for (qsizetype i = 1; i < controls.size(); ++i)
        QWidget::setTabOrder(controls.at(i - 1), controls.at(i));
}

void kovrel::shapeAsNumberField(QLineEdit *edit, int digits) {
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // For example, if a '0' is 7 pixels wide, 14 digits give 98 + 16 = 114 pixels at most, and the
    // field may shrink to 60. With 3 digits, 21 + 16 = 37 is both the maximum and the minimum.
    const int width = edit->fontMetrics().horizontalAdvance(QString(digits, u'0')) + 16;
    edit->setMaximumWidth(width);
    edit->setMinimumWidth(std::min(width, 60));
}

QString kovrel::withMnemonic(const QString &caption, QString &takenLetters) {
    QString text = caption;
    // Doubling first keeps a literal & in the caption from being read as a mnemonic marker.
    text.replace(u'&', QStringLiteral("&&"));
    // For example, "Save & Close" with takenLetters "s" becomes "Save && Close". S is taken and a
    // is free, giving "S&ave && Close" with takenLetters "sa".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar letter = text.at(i).toLower();
        if (!letter.isLetterOrNumber() || takenLetters.contains(letter))
            continue;
        takenLetters.append(letter);
        return text.left(i) + u'&' + text.mid(i);
    }
    return text;
}

void kovrel::markAsSearchField(QLineEdit *field) {
    // WorkArea's isEditField reads this property and leaves such fields out of its unsaved-input
    // tracking.
    field->setProperty("notUserInput", true);
}

void kovrel::discardTypedKeys(QComboBox *combo) {
    // The property marks the combo for other code to read; the filter does the discarding and is
    // deleted with the combo.
    combo->setProperty(kovrel::discardsTypedKeysProperty, true);
    combo->installEventFilter(new TypedKeyFilter(combo));
}

namespace {
constexpr char fieldKindProperty[] = "fieldKind";
}

void kovrel::setFieldKind(QWidget *field, FieldKind kind) {
    // Stored as an int dynamic property; fieldKindOf casts it back.
    field->setProperty(fieldKindProperty, static_cast<int>(kind));
}

std::optional<kovrel::FieldKind> kovrel::fieldKindOf(const QWidget *field) {
    const QVariant kind = field->property(fieldKindProperty);
    // A field never given a kind has no such property.
    if (!kind.isValid())
        return std::nullopt;
    return static_cast<FieldKind>(kind.toInt());
}

void kovrel::clearPanelEdits(QWidget *panel) {
    // Only direct children: edits inside child containers of the panel are not reached.
    for (QLineEdit *edit : panel->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly)) {
        const std::optional<FieldKind> kind = fieldKindOf(edit);
        // An empty optional compares unequal to both kinds, so a field without a kind is skipped.
        if (kind == FieldKind::Text)
            edit->clear();
        else if (kind == FieldKind::Amount)
            edit->setText(QStringLiteral("0"));
    }
}

void kovrel::trimPanelEdits(QWidget *panel) {
    // Also direct children only; every edit is trimmed, whatever its kind.
    for (QLineEdit *edit : panel->findChildren<QLineEdit *>(Qt::FindDirectChildrenOnly))
        edit->setText(edit->text().trimmed());
    for (QPlainTextEdit *memo : panel->findChildren<QPlainTextEdit *>(Qt::FindDirectChildrenOnly))
        memo->setPlainText(memo->toPlainText().trimmed());
}

void kovrel::selectComboText(QComboBox *combo, const QString &text) {
    // An empty combo is left as it is; otherwise a text that is not found selects entry 0, never
    // -1.
    if (combo->count() == 0)
        return;
    const int index = combo->findText(text);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

void kovrel::selectComboObject(QComboBox *combo, int id) {
    if (combo->count() == 0)
        return;
    // findData matches the id against each entry's user data.
    const int index = combo->findData(id);
    combo->setCurrentIndex(index >= 0 ? index : 0);
}

int kovrel::selectedComboId(const QComboBox *combo) {
    const QVariant data = combo->currentData();
    // An invalid current data, as with no selection or an entry without data, gives the -1234 that
    // the header calls none.
    return data.isValid() ? data.toInt() : -1234;
}
