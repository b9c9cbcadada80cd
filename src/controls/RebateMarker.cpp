#include "controls/RebateMarker.h"

#include "core/AmountFormat.h"

#include <QMouseEvent>

RebateMarker::RebateMarker(QWidget *parent) : QLabel(parent) {}

void RebateMarker::showRebate(double percent) {
    QPalette pal = palette();
    if (percent != 0) {
        setText(QStringLiteral("R%\n") +
                kovrel::formatWithPattern(percent, QStringLiteral("###0.00")));
        pal.setColor(QPalette::WindowText, Qt::red);
    } else {
        setText(QStringLiteral("R%"));
        pal.setColor(QPalette::WindowText, Qt::black);
    }
    setPalette(pal);
    adjustSize();
}

// A click is a release over the label, as with a button: pressing and dragging away cancels it.
void RebateMarker::mouseReleaseEvent(QMouseEvent *event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}
