/*
 * Opens the program's per-user QSettings store and reads the shop's default warranty from it.
 */
#include "core/ProgramSettings.h"

QSettings kovrel::programSettings() {
    return QSettings(QStringLiteral("Halvorn"), QStringLiteral("Kovrel"));
}

int kovrel::shopWarrantyMonths(const QSettings &registry) {
    return registry.value(QStringLiteral("warrantyMonths"), 12).toInt();
}
