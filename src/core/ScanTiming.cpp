/*
 * Tracks one pending bar-code read against an injected millisecond clock. textChanged starts the
 * wait, millisecondsLeft tells the caller when to check, and takeIfDue ends the wait once.
 */
#include "core/ScanTiming.h"

#include <QElapsedTimer>
#include <algorithm>
#include <memory>

ScanTiming::ScanTiming(Clock clock) : m_clock(std::move(clock)) {}

ScanTiming::Clock ScanTiming::monotonicClock() {
    // The timer is shared, so every copy of the returned clock reads the same start.
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    return [started] { return started->elapsed(); };
}

void ScanTiming::textChanged(const QString &text) {
    // While a wait runs, further changes are ignored, and blank text never starts one.
    if (m_waiting || text.trimmed().isEmpty())
        return;
    m_waiting = true;
    m_firstCharacterAt = m_clock();
}

qint64 ScanTiming::millisecondsLeft() const {
    if (!m_waiting)
        return 0;
    // A wait started at 1000 and read at 1150 has 50 left. At 1250, the max gives 0.
    return std::max<qint64>(0, m_firstCharacterAt + collectMilliseconds - m_clock());
}

bool ScanTiming::takeIfDue() {
    if (!m_waiting || millisecondsLeft() > 0)
        return false;
    m_waiting = false;
    return true;
}
