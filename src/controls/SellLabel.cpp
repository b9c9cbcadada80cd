#include "controls/SellLabel.h"

#include "core/AmountFormat.h"

#include <QMouseEvent>

namespace {
QString money(double value) {
    return kovrel::formatWithPattern(value, QStringLiteral("#,##0.00"));
}
} // namespace

SellLabel::SellLabel(QWidget *parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
}

// "Group (3): 30.00": the quantity in parentheses, the row's amount after a colon, so the
// quantity never runs into the amount's own separators.
void SellLabel::showAmount(int quantity, double total, double unitPrice) {
    if (quantity != 0 && unitPrice != 0) {
        QString caption = m_prefix + QStringLiteral(" (%1): ").arg(quantity) + money(total);
        // The star tells the seller at a glance that a rebate lowered this row.
        if (total != unitPrice * quantity)
            caption += QLatin1Char('*');
        setText(caption);
        setToolTip(
            QStringLiteral("%1 × %2 = %3").arg(quantity).arg(money(unitPrice), money(total)));
    } else {
        setText(m_prefix + QStringLiteral(": ") + money(0));
        setToolTip(text());
    }
    adjustSize();
}

// A click is a release over the label, as with a button: pressing and dragging away cancels it.
void SellLabel::mouseReleaseEvent(QMouseEvent *event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
