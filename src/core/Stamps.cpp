/*
 * Keeps one process-wide random generator for version stamps. It is seeded from the current time
 * unless seedRandomStamps reseeds it. The file also reads the boot-time clock.
 */
#include "core/Stamps.h"

#include <QDateTime>
#include <QRandomGenerator>
#include <ctime>

namespace {
QRandomGenerator &stampGenerator() {
    static QRandomGenerator generator(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    return generator;
}
} // namespace

void kovrel::seedRandomStamps(quint32 seed) {
    stampGenerator().seed(seed);
}

int kovrel::nextRandomStamp() {
    // bounded(32650) gives 0..32649, so stamps run from 100 to 32749.
    return 100 + static_cast<int>(stampGenerator().bounded(32650));
}

qint64 kovrel::millisecondsSinceBoot() {
    timespec ts{};
    // CLOCK_BOOTTIME keeps counting while the machine is suspended.
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
