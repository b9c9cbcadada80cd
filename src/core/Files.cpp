#include "core/Files.h"

#include "core/Errors.h"

#include <QFile>
#include <QFileInfo>

QByteArray kovrel::readRegularFile(const QString &path) {
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        throw UserError(QStringLiteral("\"%1\" is not a regular file.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(
            QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return file.readAll();
}
