#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

// What every fuzz target shares: one application object, as Qt's file, text and picture
// classes expect, and a scratch folder for readers that take a file rather than bytes.
namespace fuzzing {

inline void startQt(int *argc, char ***argv) {
    static QCoreApplication application(*argc, *argv);
}

inline QByteArray bytesOf(const uint8_t *data, size_t size) {
    return QByteArray(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
}

// A folder removed when the target ends normally.
inline QTemporaryDir &scratchFolder() {
    static QTemporaryDir folder;
    if (!folder.isValid())
        std::abort();
    return folder;
}

// The path of `name` in the scratch folder, after writing the bytes there.
inline QString scratchFile(const QString &name, const QByteArray &bytes) {
    const QString path = scratchFolder().filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        std::abort();
    return path;
}

} // namespace fuzzing
