#include "core/ProgramSettings.h"

QSettings kovrel::programSettings() {
    return QSettings(QStringLiteral("Halvorn"), QStringLiteral("Kovrel"));
}
