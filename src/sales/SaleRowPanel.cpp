/*
 * Lays out the sale-row combo boxes inside a scroll area: first one row per component group, then
 * the any-component rows, which can grow beyond their regular count. rebuild reuses, creates or
 * deletes boxes to match a SaleRowSource and fills each one. clearRows resets them to their
 * placeholder entry, and the lookup helpers choose rows for components. Every change to the row
 * set or to a chosen entry ends in placeRows. placeRows sizes each box to its chosen name and
 * wraps the boxes left to right across the viewport width, either at once or through a single
 * queued call that gathers several requests.
 */
#include "sales/SaleRowPanel.h"

#include "controls/RebateMarker.h"
#include "controls/SaleRowBox.h"
#include "controls/SellLabel.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "sales/SerialNumberList.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QAbstractItemView>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <algorithm>

namespace {

// Each wrapped line of boxes takes this height, with the box placed boxTop below the line's top.
constexpr int rowHeight = 45;
constexpr int boxTop = 15; // room for the sell label above the box
constexpr int rowGap = 60; // room for the rebate label beside it
constexpr int leftMargin = 5;
constexpr int boxHeight = 21;
constexpr int rebateRoom = 30;     // the rebate label right of the widest box
constexpr int listWidthFactor = 3; // an opened list: three boxes wide, for long names

const QColor boxBackground(240, 240, 240); // 15790320
const QColor boxText(0, 0, 100);           // 6553600

// Row numbers start at 1, so the names run cbOut1, cbOut2, ... for group rows and cbOutAll1, ...
// for any-component rows.
QString rowName(int number, bool anyComponentRow) {
    return (anyComponentRow ? QStringLiteral("cbOutAll") : QStringLiteral("cbOut")) +
           QString::number(number);
}

} // namespace

// The canvas is not resized by the scroll area; placeRows sets its size so that the vertical
// scroll bar covers every wrapped line.
SaleRowPanel::SaleRowPanel(QWidget *parent) : QScrollArea(parent), m_canvas(new QWidget) {
    setObjectName(QStringLiteral("ScrollBox1"));
    setFrameShape(QFrame::StyledPanel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_canvas->setObjectName(QStringLiteral("ScrollBox1Rows"));
    setWidget(m_canvas);
    setWidgetResizable(false);
}

SaleRowBox *SaleRowPanel::createRow(int number, bool anyComponentRow) {
    auto *row = new SaleRowBox(m_canvas);
    // The model is parented to the row, so deleting a row also deletes its list.
    auto *choices = new ChoiceListModel(row);
    // Reported once control is back in the event loop: the failure may come from a paint.
    connect(choices, &ChoiceListModel::readFailed, this, &kovrel::showError, Qt::QueuedConnection);
    row->setModel(choices);
    row->setObjectName(rowName(number, anyComponentRow));
    row->setIsAnyComponentRow(anyComponentRow);
    row->setRowNumber(number);
    row->setMaxVisibleItems(15);
    row->setFont(QFont(QStringLiteral("Verdana"), 8));
    QPalette palette = row->palette();
    palette.setColor(QPalette::Base, boxBackground);
    palette.setColor(QPalette::Button, boxBackground);
    palette.setColor(QPalette::Text, boxText);
    palette.setColor(QPalette::ButtonText, boxText);
    row->setPalette(palette);
    row->setCharSet(m_source.charSet);
    row->setLayoutDirection(m_source.rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
    row->resize(m_source.boxWidth, boxHeight);
    // Placement is deferred because the box width follows the chosen entry, and several choices in
    // one event-loop turn lead to only one layout pass.
    connect(row, &QComboBox::activated, this, [this, row] {
        placeRowsSoon();
        emit componentChosen(row);
    });
    connect(row, &SaleRowBox::amountChanged, this, &SaleRowPanel::amountChanged);
    row->show();
    return row;
}

void SaleRowPanel::fillRow(SaleRowBox *row, const QString &caption, bool hasEntries, int groupId) {
    // Signals are blocked so that resetting a row reports no amount change or component choice.
    const QSignalBlocker blocker(row);
    row->setGroupCaption(caption);
    // This relies on createRow having set a ChoiceListModel on every row.
    auto *choices = qobject_cast<ChoiceListModel *>(row->model());
    // Entry 0 is the placeholder, showing None, or EmptyList when the group has nothing to sell;
    // without entriesOf the list gets an empty source.
    choices->restart(kovrel::lang(hasEntries ? LanguageLine::None : LanguageLine::EmptyList),
                     m_source.entriesOf ? m_source.entriesOf(groupId) : ChoiceListSource{});
    // A group without entries is disabled, so it can never count as selected.
    row->setEnabled(hasEntries);
    row->setCurrentIndex(0);
    row->resetRow();
    row->setBuyPrice(0);
    row->setStockShown(0);
}

void SaleRowPanel::rebuild(const SaleRowSource &source) {
    m_source = source;
    verticalScrollBar()->setValue(0);
    const int groupCount = static_cast<int>(source.groups.size());
    // Existing boxes are reused: surplus boxes are deleted from the end and missing ones are
    // appended, so group row n always shows groups[n - 1].
    while (m_groupRows.size() > groupCount)
        delete m_groupRows.takeLast();
    for (int n = 1; n <= groupCount; ++n) {
        if (m_groupRows.size() < n)
            m_groupRows.append(createRow(n, false));
        const LookupEntry &group = source.groups.at(n - 1);
        fillRow(m_groupRows.at(n - 1), group.name, source.groupsWithEntries.contains(group.id),
                group.id);
    }
    // A negative count is treated as 0. This regular count is what clearRows shrinks the
    // any-component rows back to.
    m_regularAnyRows = std::max(0, source.anyComponentRows);
    while (m_anyRows.size() > m_regularAnyRows)
        delete m_anyRows.takeLast();
    for (int n = 1; n <= m_regularAnyRows; ++n) {
        if (m_anyRows.size() < n)
            m_anyRows.append(createRow(n, true));
        fillRow(m_anyRows.at(n - 1), source.anyComponentCaption, source.anyComponentEntries,
                SaleRowSource::anyComponentRow);
    }
    // Widths are reset to the settings' box width before placeRows fits each box to its entry
    // again.
    for (SaleRowBox *row : rowsInOrder())
        row->resize(source.boxWidth, boxHeight);
    placeRows();
}

void SaleRowPanel::dropRows() {
    qDeleteAll(m_groupRows);
    qDeleteAll(m_anyRows);
    m_groupRows.clear();
    m_anyRows.clear();
    placeRows();
}

void SaleRowPanel::clearRows() {
    // Rows that freeAnyComponentRow added beyond the regular count are deleted; the others return
    // to the placeholder without emitting signals.
    while (m_anyRows.size() > m_regularAnyRows)
        delete m_anyRows.takeLast();
    for (SaleRowBox *row : rowsInOrder()) {
        const QSignalBlocker blocker(row);
        row->setCurrentIndex(0);
        row->resetRow();
        row->setBuyPrice(0);
        row->setStockShown(0);
    }
    placeRows();
}

QList<SaleRowBox *> SaleRowPanel::rowsInOrder() const {
    // Group rows come first, then any-component rows; both layout and selectedRows follow this
    // order.
    return m_groupRows + m_anyRows;
}

bool SaleRowPanel::isSelected(const SaleRowBox *row) {
    return row->isEnabled() && row->currentIndex() > 0;
}

QList<SaleRowBox *> SaleRowPanel::selectedRows() const {
    QList<SaleRowBox *> selected;
    for (SaleRowBox *row : rowsInOrder())
        if (isSelected(row))
            selected.append(row);
    return selected;
}

SaleRowBox *SaleRowPanel::groupRowOf(int groupId) const {
    // Group index n is paired with box n, bounded by both lists; an unknown group gives nullptr.
    for (int n = 0; n < m_source.groups.size() && n < m_groupRows.size(); ++n)
        if (m_source.groups.at(n).id == groupId)
            return m_groupRows.at(n);
    return nullptr;
}

// A row counts as free when its index is below 1, whether or not it is enabled. When none is free,
// a row numbered size + 1 is added.
SaleRowBox *SaleRowPanel::freeAnyComponentRow() {
    for (SaleRowBox *row : std::as_const(m_anyRows))
        if (row->currentIndex() < 1)
            return row;
    SaleRowBox *extra = createRow(static_cast<int>(m_anyRows.size()) + 1, true);
    m_anyRows.append(extra);
    fillRow(extra, m_source.anyComponentCaption, m_source.anyComponentEntries,
            SaleRowSource::anyComponentRow);
    // An extra row is there to take a component, so it takes one even in an empty shop list.
    extra->setEnabled(true);
    placeRows();
    return extra;
}

SaleRowBox *SaleRowPanel::rowForLine(int groupId) {
    SaleRowBox *groupRow = groupRowOf(groupId);
    // The group's own row is used only while it is still free; once it is taken, a second line of
    // that group goes to an any-component row.
    if (groupRow && groupRow->currentIndex() < 1)
        return groupRow;
    return freeAnyComponentRow();
}

QString SaleRowPanel::serialKeyOf(const SaleRowBox *row) {
    return SerialNumberList::keyOf(row->isAnyComponentRow(), row->rowNumber(), row->componentId());
}

void SaleRowPanel::selectComponent(SaleRowBox *row, int componentId, const QString &name) {
    const QSignalBlocker blocker(row);
    if (auto *choices = qobject_cast<ChoiceListModel *>(row->model())) {
        // A missing name is shown as # and the id, so the entry can still be selected.
        const QString shown = name.isEmpty() ? QStringLiteral("#%1").arg(componentId) : name;
        row->setEnabled(true);
        row->setCurrentIndex(choices->rowOfEntry(componentId, shown));
        placeRowsSoon();
        return;
    }
    // Without a ChoiceListModel the row falls back to plain combo items, adding the component
    // first when it is not yet listed.
    if (row->findData(componentId) < 0)
        row->addItem(name.isEmpty() ? QStringLiteral("#%1").arg(componentId) : name, componentId);
    row->setEnabled(true);
    kovrel::selectComboObject(row, componentId);
}

bool SaleRowPanel::offers(const SaleRowBox *row, int componentId) {
    if (auto *choices = qobject_cast<ChoiceListModel *>(row->model()))
        return choices->offers(componentId);
    return row->findData(componentId) >= 0;
}

void SaleRowPanel::resizeEvent(QResizeEvent *event) {
    QScrollArea::resizeEvent(event);
    placeRows();
}

// A box as wide as its chosen name, so a clerk reads it whole, but never narrower than the
// settings' box width nor wider than the panel; its list opens wide enough for long names.
void SaleRowPanel::fitRowWidth(SaleRowBox *row, int panelWidth) const {
    // Example: box width 120 and panel 500 give widest = 500 - 10 - 30 = 460; a 300-wide entry
    // gives a 300-wide box, and its list opens at min(max(300, 360), 500) = 360.
    const int widest = std::max(m_source.boxWidth, panelWidth - 2 * leftMargin - rebateRoom);
    row->resize(std::clamp(row->widthForChosenEntry(), m_source.boxWidth, widest), boxHeight);
    row->view()->setMinimumWidth(
        std::min(std::max(row->width(), listWidthFactor * m_source.boxWidth), panelWidth));
}

void SaleRowPanel::placeRowsSoon() {
    // Requests made before the timer fires are merged into one placement; the flag is cleared
    // before placing, so a later request schedules a new one.
    if (m_placingScheduled)
        return;
    m_placingScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_placingScheduled = false;
        placeRows();
    });
}

// Left to right, wrapping when the next box would not fit the visible width.
void SaleRowPanel::placeRows() {
    const int width = viewport()->width();
    int x = leftMargin;
    int y = 0;
    for (SaleRowBox *row : rowsInOrder()) {
        fitRowWidth(row, width);
        // The x > leftMargin test keeps a box wider than the viewport on a line of its own instead
        // of leaving an empty line. Example, width 400 with 120-wide boxes: boxes go at x = 5 and
        // 185, and the third (365 + 125 > 400) wraps to y = 45.
        if (width < x + row->width() + leftMargin && x > leftMargin) {
            x = leftMargin;
            y += rowHeight;
        }
        row->moveTo(x, y + boxTop);
        x += row->width() + rowGap;
    }
    // The extra height of the last line gives the canvas room for every box, and the 5 adds a
    // small margin at the bottom.
    m_canvas->resize(width, y + rowHeight + 5);
}
