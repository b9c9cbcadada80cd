/*
 * Turns a line edit into a search as you type. Each edit by the user restarts a single-shot timer
 * whose timeout runs searchNow through the finder given to setFinder, and the rows found fill a
 * list widget placed over listParent just under the field. The keys move the list's current row,
 * pick it or close the list, while the field keeps the focus because the list takes none. Picking
 * clears the field, closes the list and emits componentPicked with the id kept in the item's
 * Qt::UserRole.
 */
#include "sales/QuickComponentSearch.h"

#include "core/AmountFormat.h"
#include "core/Errors.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QKeyEvent>
#include <QListWidget>
#include <QTimer>

namespace {

QString entryText(const ComponentListRow &row) {
    return QStringLiteral("%1   (%2, %3: %4, %5)")
        .arg(row.name, row.groupName, kovrel::lang(LanguageLine::InStock),
             QString::number(row.quantity), kovrel::formatAmount(row.sellPrice));
}
} // namespace

QuickComponentSearch::QuickComponentSearch(QWidget *listParent, QWidget *parent)
    : QLineEdit(parent), m_list(new QListWidget(listParent)), m_pause(new QTimer(this)) {
    setObjectName(QStringLiteral("edOutSearch"));
    kovrel::markAsSearchField(this);
    setMaxLength(100);
    setClearButtonEnabled(true);
    m_list->setObjectName(QStringLiteral("lstOutSearch"));
    // A list without focus lets typing go on in the field while the list is shown.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->hide();
    m_pause->setObjectName(QStringLiteral("timOutSearch"));
    m_pause->setSingleShot(true);
    m_pause->setInterval(pauseMilliseconds);
    connect(m_pause, &QTimer::timeout, this, &QuickComponentSearch::searchNow);
    // textEdited fires only on the user's edits, not on clear(), so clearing after a pick starts
    // no search.
    connect(this, &QLineEdit::textEdited, m_pause, qOverload<>(&QTimer::start));
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        m_list->setCurrentItem(item);
        pickCurrent();
    });
    applyLanguage();
}

void QuickComponentSearch::applyLanguage() {
    setPlaceholderText(kovrel::lang(LanguageLine::QuickSearchPlaceholder));
}

void QuickComponentSearch::searchNow() {
    // Stopped so that a call made directly, as pickCurrent does, cannot be followed by a second
    // search from a pending timeout.
    m_pause->stop();
    if (text().trimmed().isEmpty() || !m_finder) {
        closeList();
        return;
    }
    try {
        // A MessageError from the finder closes the list before its message is shown.
        showFound(m_finder(text()));
    } catch (const MessageError &e) {
        closeList();
        kovrel::showError(e.message());
    }
}

void QuickComponentSearch::showFound(const QList<ComponentListRow> &rows) {
    m_list->clear();
    for (const ComponentListRow &row : rows) {
        auto *item = new QListWidgetItem(entryText(row), m_list);
        // The component id rides in Qt::UserRole, where pickCurrent reads it back.
        item->setData(Qt::UserRole, row.id);
    }
    if (rows.isEmpty()) {
        closeList();
        return;
    }
    // Making the first row current is what lets Enter take the first entry without any move.
    m_list->setCurrentRow(0);
    placeList();
    m_list->show();
    m_list->raise();
}

// Under the field, as wide as the longest entry allows within the screen.
void QuickComponentSearch::placeList() {
    QWidget *screen = m_list->parentWidget();
    // The list's top-left corner is the field's bottom-left corner, in the screen's coordinates.
    const QPoint below = mapTo(screen, QPoint(0, height()));
    const int rowHeight = m_list->sizeHintForRow(0);
    const int wanted = std::max(width(), m_list->sizeHintForColumn(0) + 24);
    const int width = std::min(wanted, screen->width() - below.x());
    // The height fits every row plus 4 pixels, cut to the space left below: 5 rows of 20 pixels
    // give 104 unless less room remains.
    const int height = std::min(rowHeight * m_list->count() + 4, screen->height() - below.y());
    m_list->setGeometry(below.x(), below.y(), width, height);
}

void QuickComponentSearch::moveInList(int step) {
    if (m_list->isHidden() || m_list->count() == 0)
        return;
    // Clamped, so Up on the first row and Down on the last stay where they are.
    const int row = std::clamp(m_list->currentRow() + step, 0, m_list->count() - 1);
    m_list->setCurrentRow(row);
}

void QuickComponentSearch::pickCurrent() {
    // Enter pressed before the pause ran, or while the list is closed, searches the current text
    // first.
    if (m_pause->isActive() || m_list->isHidden())
        searchNow();
    if (m_list->isHidden() || m_list->count() == 0)
        return;
    // Falls back to the first row when none is current.
    QListWidgetItem *item = m_list->currentItem() ? m_list->currentItem() : m_list->item(0);
    const int componentId = item->data(Qt::UserRole).toInt();
    clear();
    closeList();
    emit componentPicked(componentId);
}

void QuickComponentSearch::closeList() {
    m_list->hide();
    m_list->clear();
}

void QuickComponentSearch::keyPressEvent(QKeyEvent *event) {
    // Only the keypad flag may be set, so keypad Enter and arrows count while any other modifier
    // passes the key on.
    const bool plain = !(event->modifiers() & ~Qt::KeypadModifier);
    // Enter with a blank field goes to the line edit's own handling.
    if (plain && kovrel::isEnterKey(event->key()) && !text().trimmed().isEmpty()) {
        pickCurrent();
    } else if (plain && event->key() == Qt::Key_Down) {
        moveInList(1);
    } else if (plain && event->key() == Qt::Key_Up) {
        moveInList(-1);
    } else if (plain && event->key() == Qt::Key_Escape && !m_list->isHidden()) {
        closeList();
    } else {
        QLineEdit::keyPressEvent(event);
    }
}

void QuickComponentSearch::focusOutEvent(QFocusEvent *event) {
    QLineEdit::focusOutEvent(event);
    // A click into the list takes no focus; leaving for another field closes the list.
    if (event->reason() != Qt::PopupFocusReason)
        closeList();
}
