#pragma once

#include <QString>
#include <QtGlobal>
#include <functional>

// When a bar code typed into the collector field is complete. A scanner types the whole
// code at keyboard speed and no terminator key; the code is taken a fixed time after its
// first character. Later characters do not move that moment, so a code typed by hand more
// slowly is taken in parts that match no component.
class ScanTiming {
public:
    using Clock = std::function<qint64()>; // milliseconds, never going back
    static constexpr int collectMilliseconds = 200;

    explicit ScanTiming(Clock clock);
    // Milliseconds since the clock was made, from a monotonic source.
    static Clock monotonicClock();

    // The field's text changed: a first non-empty text starts the wait.
    void textChanged(const QString &text);
    bool isWaiting() const { return m_waiting; }
    // Milliseconds until the code is due (0 when due, or when nothing waits).
    qint64 millisecondsLeft() const;
    // True once when the wait is over: the caller then takes the field's text.
    bool takeIfDue();

private:
    Clock m_clock;
    bool m_waiting = false;
    qint64 m_firstCharacterAt = 0;
};
