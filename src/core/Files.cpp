/*
 * Reads a whole file into memory and reports failures as UserError with a language-line message.
 */
#include "core/Files.h"

#include "core/Errors.h"
#include "core/LineTexts.h"

#include <QFile>
#include <QFileInfo>

QByteArray kovrel::readRegularFile(const QString &path) {
    const QFileInfo info(path);
    // A missing path is not refused here. It falls through to open, which fails with text 596.
    if (info.exists() && !info.isFile())
        throw UserError(kovrel::lineText(595, "\"%1\" is not a regular file.").arg(path));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(
            kovrel::lineText(596, "Cannot open file \"%1\". %2").arg(path, file.errorString()));
    return file.readAll();
}
