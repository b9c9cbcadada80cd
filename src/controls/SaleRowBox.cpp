/*
 * Holds one sale row's quantity, unit price, rebate and line total, and keeps the three sibling
 * labels in step with the box's parent, visibility and position. setQuantity, setRebate,
 * setUnitPrice and setRowValues recompute the total through saleLineTotal and refresh the labels,
 * but only setQuantity and setRebate emit amountChanged. Label clicks and the "*", "%" and Ctrl+F
 * keys lead to askQuantityOrSearch, askRebate and searchEntry, which ask through
 * Dialogs::current(). A ChoiceListModel's entries are read only when the list opens, the box gains
 * focus or a search starts.
 */
#include "controls/SaleRowBox.h"

#include "core/Numbers.h"

#include "controls/RebateMarker.h"
#include "controls/SellLabel.h"
#include "core/SaleLine.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/ChoiceListModel.h"
#include "ui/Dialogs.h"
#include "ui/KeyboardHabits.h"
#include "ui/WidgetHelpers.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QListView>
#include <QLocale>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <algorithm>

namespace {

const QColor labelBackground(240, 240, 240);
const QColor labelTextBlue(0, 0, 100);

// Gives a label a bold font of the given family and size and the given text colour. All three
// labels are styled this way and differ only in font and colour.
void styleLabel(QLabel *label, const QString &family, int pointSize, const QColor &text) {
    QFont font(family, pointSize);
    font.setBold(true);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, labelBackground);
    pal.setColor(QPalette::WindowText, text);
    label->setPalette(pal);
    // Transparent: the labels sit on the scroll box's own background.
    label->setAutoFillBackground(false);
}

} // namespace

// The labels are created after the resize, so the rebate label's first position uses the 150-pixel
// width. followParent runs last because the labels are created without a parent, after any parent
// given here is already set.
SaleRowBox::SaleRowBox(QWidget *parent) : QComboBox(parent) {
    KeyboardHabits::keepCharactersFromTypeAhead(this, QStringLiteral("*%"));
    // Every entry is one line: the list never measures entries it has not shown.
    if (auto *list = qobject_cast<QListView *>(view()))
        list->setUniformItemSizes(true);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setCursor(Qt::PointingHandCursor);
    resize(150, height());
    createRebateLabel();
    createSellLabel();
    createStockLabel();
    followParent();
}

// The labels are siblings, not children, so the box deletes them itself. A QPointer whose label a
// parent already destroyed is null, and deleting null does nothing.
SaleRowBox::~SaleRowBox() {
    delete m_rebateLabel;
    delete m_sellLabel;
    delete m_stockLabel;
}

// "R" is shown only until the first showRebate sets "R%". The positions given here are
// provisional, and moveTo places all three labels.
void SaleRowBox::createRebateLabel() {
    const QString hint = kovrel::lang(LanguageLine::RowRebateHint);
    m_rebateLabel = new RebateMarker;
    m_rebateLabel->setText(QStringLiteral("R"));
    styleLabel(m_rebateLabel, QStringLiteral("Verdana"), 7, labelTextBlue);
    m_rebateLabel->setCursor(Qt::PointingHandCursor);
    m_rebateLabel->setToolTip(hint);
    m_rebateLabel->adjustSize();
    m_rebateLabel->move(x() + width() + 2, y() + 5);
    connect(m_rebateLabel, &RebateMarker::clicked, this, &SaleRowBox::askRebate);
}

// With the defaults (quantity 1, total 0, price 0), showAmount takes its zero-price branch and
// shows "Group: 0.00".
void SaleRowBox::createSellLabel() {
    m_sellLabel = new SellLabel;
    styleLabel(m_sellLabel, QStringLiteral("Verdana"), 8, labelTextBlue);
    m_sellLabel->setPrefix(m_groupCaption);
    m_sellLabel->showAmount(m_quantity, m_lineTotal, m_unitPrice);
    m_sellLabel->move(x(), y() - m_sellLabel->height());
    connect(m_sellLabel, &SellLabel::clicked, this, &SaleRowBox::askQuantityOrSearch);
}

void SaleRowBox::createStockLabel() {
    m_stockLabel = new QLabel;
    styleLabel(m_stockLabel, QStringLiteral("Arial"), 8, Qt::black);
    m_stockLabel->move(x(), y());
}

// The labels still alive: a parent being destroyed may have deleted some before the box.
QList<QWidget *> SaleRowBox::ownedLabels() const {
    QList<QWidget *> labels;
    for (QWidget *label :
         {static_cast<QWidget *>(m_rebateLabel), static_cast<QWidget *>(m_sellLabel),
          static_cast<QWidget *>(m_stockLabel)})
        if (label)
            labels << label;
    return labels;
}

// Row 0 is the no-choice entry and stays at 0. Any other choice is found again in the freshly read
// list by its id and name, because its row may change. The blocker keeps the re-read and the
// restored index from emitting index-change signals.
void SaleRowBox::readEntriesWhenUnread() {
    auto *choices = qobject_cast<ChoiceListModel *>(model());
    if (!choices || choices->entriesRead())
        return;
    const int chosenRow = currentIndex();
    const int chosenId = currentData().toInt();
    const QString chosenName = currentText();
    const QSignalBlocker blocker(this);
    choices->readEntries();
    setCurrentIndex(chosenRow > 0 ? choices->rowOfEntry(chosenId, chosenName) : 0);
}

// Measures the chosen text with the box's font and lets the style add the combo box's frame, arrow
// and padding around it.
int SaleRowBox::widthForChosenEntry() const {
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QSize text(fontMetrics().horizontalAdvance(currentText()), fontMetrics().height());
    return style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this).width();
}

void SaleRowBox::showPopup() {
    readEntriesWhenUnread();
    QComboBox::showPopup();
}

// Reads first, so type-ahead after focusing searches the whole list.
void SaleRowBox::focusInEvent(QFocusEvent *event) {
    readEntriesWhenUnread();
    QComboBox::focusInEvent(event);
}

// Every reparenting moves the labels along, so they stay siblings of the box.
bool SaleRowBox::event(QEvent *event) {
    if (event->type() == QEvent::ParentChange)
        followParent();
    return QComboBox::event(event);
}

void SaleRowBox::keyPressEvent(QKeyEvent *event) {
    // Shift and the keypad are allowed, so "*" and "%" typed with Shift or on the numeric keypad
    // still count.
    const bool plain = !(event->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier));
    if (plain && event->text() == QLatin1String("*")) {
        askQuantityOrSearch();
    } else if (plain && event->text() == QLatin1String("%")) {
        askRebate();
    } else if (event->matches(QKeySequence::Find)) {
        if (isEnabled())
            searchEntry();
    } else if (kovrel::isEnterKey(event->key()) && plain && !view()->isVisible()) {
        focusNextChild();
    } else {
        QComboBox::keyPressEvent(event);
    }
}

// Reparenting hides a widget, so the labels also take the box's own visibility.
void SaleRowBox::followParent() {
    // Without a parent the labels are not shown, so they cannot appear as separate top-level
    // windows.
    QWidget *labelParent = parentWidget();
    for (QWidget *label : ownedLabels()) {
        if (label->parentWidget() != labelParent)
            label->setParent(labelParent);
        if (labelParent)
            label->setVisible(!isHidden());
    }
}

// A box without a parent leaves its labels alone, since showing them would open them as top-level
// windows.
void SaleRowBox::setVisible(bool visible) {
    QComboBox::setVisible(visible);
    if (!parentWidget())
        return;
    for (QWidget *label : ownedLabels())
        label->setVisible(visible);
}

// The rebate label sits 2 pixels right of the box, the sell label directly above it, and the stock
// label overlaps the box's bottom edge by 2 pixels.
void SaleRowBox::moveTo(int x, int y) {
    move(x, y);
    m_rebateLabel->move(x + width() + 2, y);
    m_sellLabel->move(x, y - m_sellLabel->height());
    m_stockLabel->move(x, y + height() - 2);
}

void SaleRowBox::recalculateLineTotal() {
    m_lineTotal = kovrel::saleLineTotal(m_quantity, m_unitPrice, m_rebatePercent);
}

void SaleRowBox::refreshLabels() {
    m_sellLabel->showAmount(m_quantity, m_lineTotal, m_unitPrice);
    m_rebateLabel->showRebate(m_rebatePercent);
}

// Only the sell label changes. The amounts stay the same, so amountChanged is not emitted.
void SaleRowBox::setGroupCaption(const QString &caption) {
    m_groupCaption = caption;
    m_sellLabel->setPrefix(caption);
    m_sellLabel->showAmount(m_quantity, m_lineTotal, m_unitPrice);
}

void SaleRowBox::setQuantity(int quantity) {
    m_quantity = quantity;
    recalculateLineTotal();
    refreshLabels();
    emit amountChanged(this);
}

void SaleRowBox::setRebate(double percent) {
    m_rebatePercent = percent;
    recalculateLineTotal();
    refreshLabels();
    emit amountChanged(this);
}

void SaleRowBox::setUnitPrice(double price) {
    m_unitPrice = price;
    recalculateLineTotal();
    refreshLabels();
}

// Sets all three values and recomputes once, without emitting amountChanged.
void SaleRowBox::setRowValues(int quantity, double percent, double price) {
    m_quantity = quantity;
    m_rebatePercent = percent;
    m_unitPrice = price;
    recalculateLineTotal();
    refreshLabels();
}

// Resets the values without recomputing and without emitting amountChanged. The chosen entry,
// caption and stock label stay as they are.
void SaleRowBox::resetRow() {
    m_quantity = 1;
    m_componentId = -1;
    m_unitPrice = 0;
    m_lineTotal = 0;
    m_rebatePercent = 0;
    m_sellLabel->showAmount(1, 0, 0);
    m_rebateLabel->showRebate(0);
}

// Index 0 means no component is chosen, so no stock is shown and the stored stock becomes 0.
void SaleRowBox::setStockShown(int stock) {
    if (currentIndex() != 0) {
        m_stockShown = stock;
        m_stockLabel->setText(kovrel::lang(LanguageLine::InStock) + QStringLiteral(": ") +
                              QString::number(stock));
    } else {
        m_stockShown = 0;
        m_stockLabel->clear();
    }
    m_stockLabel->adjustSize();
}

// A cancelled dialog yields the current text, so cancelling re-applies the current rebate and
// still emits amountChanged. Both 0 and 100 are accepted. "12.5" becomes a rebate of 12.5, while
// "-1" or "abc" shows the error and leaves the rebate unchanged.
void SaleRowBox::askRebate() {
    if (!isEnabled())
        return;
    if (currentIndex() <= 0) {
        Dialogs::current().showError(kovrel::lang(LanguageLine::ChooseComponentInRowFirst));
        return;
    }
    const QString current = kovrel::numberToEditText(m_rebatePercent);
    const QString answer = Dialogs::current()
                               .askText(kovrel::lang(LanguageLine::Rebate),
                                        kovrel::lang(LanguageLine::RebateInPercent), current)
                               .value_or(current);
    const std::optional<double> percent = kovrel::parseNumber(answer);
    if (!percent || *percent < 0 || *percent > 100) {
        Dialogs::current().showError(kovrel::lang(LanguageLine::RebatePercentInvalid));
        return;
    }
    setRebate(*percent);
}

void SaleRowBox::askQuantityOrSearch() {
    if (!isEnabled())
        return;
    // An index above 0 means a component is chosen.
    if (currentIndex() > 0)
        askQuantity();
    else
        searchEntry();
}

// Cancelling keeps the current quantity. "abc" or "-2" shows the error, and 0 is accepted but
// clears the component choice.
void SaleRowBox::askQuantity() {
    const QString current = QString::number(m_quantity);
    const QString answer =
        Dialogs::current()
            .askText(kovrel::lang(LanguageLine::ChangeQuantity),
                     kovrel::lang(LanguageLine::Quantity) + QLatin1Char(':'), current)
            .value_or(current);
    bool ok = false;
    const int quantity = answer.trimmed().toInt(&ok);
    if (!ok || quantity < 0) {
        Dialogs::current().showError(kovrel::lang(LanguageLine::QuantityMustBeWholeNumber));
        return;
    }
    if (quantity == 0) {
        // Not a component choice: that handler would clear the row, while the quantity 0 set
        // next must still reach the totals through amountChanged.
        const QSignalBlocker blocker(this);
        setCurrentIndex(0);
    }
    setQuantity(quantity);
}

// Cancelling or entering only spaces does nothing. setCurrentIndex does not emit activated, so the
// signal is emitted here to treat a found entry as the user's choice.
void SaleRowBox::searchEntry() {
    readEntriesWhenUnread();
    const QString answer =
        Dialogs::current()
            .askText(kovrel::lang(LanguageLine::FindComponent),
                     kovrel::lang(LanguageLine::WordsToFind) + QLatin1Char(':'), QString())
            .value_or(QString())
            .trimmed();
    if (answer.isEmpty())
        return;
    const int index = findEntryWithWords(answer.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    if (index < 0)
        return;
    setCurrentIndex(index);
    emit activated(index);
}

// A ChoiceListModel searches its own entries. Otherwise the result is the first item containing
// every word, case-sensitively and in any order, or -1 when none does.
int SaleRowBox::findEntryWithWords(const QStringList &words) const {
    if (auto *choices = qobject_cast<ChoiceListModel *>(model()))
        return choices->firstRowWithWords(words);
    for (int i = 0; i < count(); ++i) {
        const QString entry = itemText(i);
        const bool hasAll = std::all_of(words.begin(), words.end(), [&entry](const QString &word) {
            return entry.contains(word, Qt::CaseSensitive);
        });
        if (hasAll)
            return i;
    }
    return -1;
}
