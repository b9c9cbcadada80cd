/*
 * Watches a field's text through ScanTiming and one single-shot timer to decide when a scanned
 * code is complete, then empties the field and emits the trimmed code. The timer is started only
 * when the timing goes from idle to waiting, and re-armed while the timing is still waiting.
 */
#include "ui/BarcodeCollector.h"

#include <QLineEdit>
#include <QTimer>

BarcodeCollector::BarcodeCollector(QLineEdit *field, ScanTiming::Clock clock)
    : QObject(field), m_field(field),
      m_timing(clock ? std::move(clock) : ScanTiming::monotonicClock()), m_timer(new QTimer(this)) {
    m_timer->setObjectName(QStringLiteral("timBarKOd"));
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &BarcodeCollector::collectIfDue);
    connect(m_field, &QLineEdit::textChanged, this, &BarcodeCollector::textChanged);
}

void BarcodeCollector::textChanged(const QString &text) {
    const bool wasWaiting = m_timing.isWaiting();
    m_timing.textChanged(text);
    if (!wasWaiting && m_timing.isWaiting())
        m_timer->start(static_cast<int>(m_timing.millisecondsLeft()));
}

void BarcodeCollector::collectIfDue() {
    // When not yet due but still waiting, the timer is re-armed for the time left. Text that trims
    // to nothing leaves the field untouched and emits nothing.
    if (!m_timing.takeIfDue()) {
        if (m_timing.isWaiting())
            m_timer->start(static_cast<int>(m_timing.millisecondsLeft()));
        return;
    }
    m_timer->stop();
    const QString code = m_field->text().trimmed();
    if (code.isEmpty())
        return;
    m_field->clear();
    emit scanned(code);
}
