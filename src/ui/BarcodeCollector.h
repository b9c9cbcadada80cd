#pragma once

#include "core/ScanTiming.h"

#include <QObject>
#include <QString>

class QLineEdit;
class QTimer;

// Collects the bar codes a scanner types into a small edit field (edOutBarCod, timer
// timBarKOd): the trimmed text, taken when its time is due (ScanTiming), is announced by
// `scanned` and the field emptied. Shared by every screen that takes bar codes.
class BarcodeCollector : public QObject {
    Q_OBJECT
public:
    // The clock defaults to a monotonic one; tests pass their own.
    explicit BarcodeCollector(QLineEdit *field, ScanTiming::Clock clock = {});

    QLineEdit *field() const { return m_field; }
    // The timer's work: takes the code when it is due, otherwise waits on.
    void collectIfDue();

signals:
    void scanned(const QString &code);

private:
    void textChanged(const QString &text);

    QLineEdit *m_field;
    ScanTiming m_timing;
    QTimer *m_timer;
};
