/*
 * Tells scanner bursts from typing. An application-wide key filter holds printable presses aimed
 * at watched widgets while each arrives within burstGapMilliseconds of the one before. When a
 * burst ends (timer, gap, or an Enter or Tab key), it is checked: if its text has at least
 * minimumLength characters and isKnownCode accepts it, scanned is emitted and the keys are
 * swallowed. Otherwise the held keys are resent to their widgets in order, with m_handingOn
 * letting the resent presses pass the filter.
 */
#include "ui/ScanDetector.h"

#include "ui/WidgetHelpers.h"

#include <QApplication>
#include <QTimer>

namespace {
// A key a person could type into a field, as opposed to a command or a repeat of a held key.
bool isPrintableKey(const QKeyEvent &key) {
    const QString text = key.text();
    return !key.isAutoRepeat() && text.size() == 1 && text.at(0).isPrint() &&
           !(key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}
} // namespace

ScanDetector::ScanDetector(WatchesWidget watches, IsKnownCode isKnownCode, ScanTiming::Clock clock,
                           QObject *parent)
    : QObject(parent), m_watches(std::move(watches)), m_isKnownCode(std::move(isKnownCode)),
      m_clock(clock ? std::move(clock) : ScanTiming::monotonicClock()), m_timer(new QTimer(this)) {
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &ScanDetector::finishBurst);
}

void ScanDetector::installOnApplication() {
    qApp->installEventFilter(this);
}

bool ScanDetector::eventFilter(QObject *watched, QEvent *event) {
    // The resent presses pass straight through; without this check they would be held again.
    if (event->type() != QEvent::KeyPress || m_handingOn || !watched->isWidgetType())
        return false;
    auto *target = static_cast<QWidget *>(watched);
    const auto &key = static_cast<const QKeyEvent &>(*event);
    // A key to an unwatched widget first releases the held keys, so they arrive before it.
    if (!m_watches(target)) {
        if (isHolding())
            handOnHeldKeys();
        return false;
    }
    if (isPrintableKey(key))
        return holdKey(target, key);
    return isHolding() && endBurstWithKey(key);
}

bool ScanDetector::holdKey(QWidget *target, const QKeyEvent &key) {
    const qint64 now = m_clock();
    // The gap has passed, so the earlier burst is judged on its own before this key starts a new
    // one.
    if (isHolding() && now - m_lastKeyAt > burstGapMilliseconds)
        finishBurst();
    m_held.append({target, key.key(), key.modifiers(), key.text()});
    m_lastKeyAt = now;
    // One millisecond past the gap, so the timer fires only once no further key has come in time.
    m_timer->start(burstGapMilliseconds + 1);
    return true;
}

// Scanners end a code with Enter or Tab: taken with the code. Any other key first hands on
// what was held, so typing keeps its order.
bool ScanDetector::endBurstWithKey(const QKeyEvent &key) {
    const bool terminator = kovrel::isEnterKey(key.key()) || key.key() == Qt::Key_Tab;
    const QString code = heldText();
    m_timer->stop();
    // Enter or Tab ends the code and is swallowed with it. Any other key, or a code that is
    // rejected, lets the held keys go first and then passes this key on.
    if (terminator && code.size() >= minimumLength && m_isKnownCode(code)) {
        m_held.clear();
        emit scanned(code);
        return true;
    }
    handOnHeldKeys();
    return false;
}

void ScanDetector::finishBurst() {
    m_timer->stop();
    const QString code = heldText();
    if (code.size() >= minimumLength && m_isKnownCode(code)) {
        m_held.clear();
        emit scanned(code);
        return;
    }
    handOnHeldKeys();
}

QString ScanDetector::heldText() const {
    QString text;
    for (const HeldKey &held : m_held)
        text += held.text;
    return text;
}

void ScanDetector::handOnHeldKeys() {
    m_timer->stop();
    // m_held is emptied before sending, so the resent keys cannot be held or resent twice.
    const QList<HeldKey> keys = std::exchange(m_held, {});
    m_handingOn = true;
    for (const HeldKey &held : keys) {
        // A held key whose widget is gone goes to the focused widget, and it is skipped when there
        // is none.
        QWidget *target = held.target ? held.target.data() : QApplication::focusWidget();
        if (!target)
            continue;
        QKeyEvent press(QEvent::KeyPress, held.key, held.modifiers, held.text);
        QCoreApplication::sendEvent(target, &press);
    }
    m_handingOn = false;
}
