#pragma once

#include "core/ScanTiming.h"

#include <QKeyEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class QTimer;

// Takes bar codes scanned on a screen wherever its focus is, without a key first. A scanner
// types a whole code in one burst, a few milliseconds a character, where a person needs far
// longer between keys. Printable keys pressed in a watched widget are held back for a moment:
// a burst of at least `minimumLength` characters, each following the one before within
// `burstGapMilliseconds`, that is a known code is announced by `scanned` and never reaches the
// field; anything else is handed on to its field as typed, in order.
class ScanDetector : public QObject {
    Q_OBJECT
public:
    static constexpr int burstGapMilliseconds = 30;
    static constexpr int minimumLength = 4;
    using WatchesWidget = std::function<bool(const QWidget *)>;
    using IsKnownCode = std::function<bool(const QString &)>;

    // The clock defaults to a monotonic one; tests pass their own.
    ScanDetector(WatchesWidget watches, IsKnownCode isKnownCode, ScanTiming::Clock clock = {},
                 QObject *parent = nullptr);

    // Watches every key of the application from now on.
    void installOnApplication();
    // Ends the burst held so far: a scan, or keys handed on (the timer's work; tests call it).
    void finishBurst();
    bool isHolding() const { return !m_held.isEmpty(); }

signals:
    void scanned(const QString &code);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct HeldKey {
        QPointer<QWidget> target;
        int key;
        Qt::KeyboardModifiers modifiers;
        QString text;
    };
    bool holdKey(QWidget *target, const QKeyEvent &key);
    bool endBurstWithKey(const QKeyEvent &key);
    QString heldText() const;
    void handOnHeldKeys();

    WatchesWidget m_watches;
    IsKnownCode m_isKnownCode;
    ScanTiming::Clock m_clock;
    QTimer *m_timer;
    QList<HeldKey> m_held;
    qint64 m_lastKeyAt = 0;
    bool m_handingOn = false;
};
