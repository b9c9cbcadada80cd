/*
 * Appends time-stamped lines to debuglog.txt in the folder set by setDebugLogFolder. Until that
 * call, every write is dropped. Each call opens the file again to append its single line.
 */
#include "core/DebugLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTextStream>

namespace {
QString g_folder;

void append(const QString &text, bool createFile) {
    if (g_folder.isEmpty())
        return;
    QFile file(QDir(g_folder).filePath(QStringLiteral("debuglog.txt")));
    // Traces stop here when the file is absent. This keeps tracing off until debuglog.txt exists.
    if (!createFile && !file.exists())
        return;
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    QTextStream(&file) << QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)
                       << " - " << text << "\n";
}
} // namespace

void kovrel::setDebugLogFolder(const QString &folder) {
    g_folder = folder;
}

void kovrel::writeDebugTrace(const QString &text) {
    append(text, false);
}

void kovrel::writeDebugFailure(const QString &text) {
    append(text, true);
}
