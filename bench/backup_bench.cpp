// The backup of a large shop beside Info-ZIP's `zip -9 -X` of the same files. The program's
// backup also takes a snapshot and reads the archive back to check it, so the whole verified
// backup is timed beside zip (the goal: within 1.3 times), and its parts alone.
//
//   bench/bench_backup [--shop-folder DIR] [--small]
//       (default: large-shop/ in the current folder, built there on the first run; --small
//        builds a tenth of the large shop in large-shop-small/). The shop is used through a
//        copy of its file, so it stays untouched.
#include "LargeShop.h"
#include "Timing.h"

#include "admin/BackupArchive.h"
#include "admin/BackupService.h"
#include "admin/ZipArchive.h"
#include "data/ExclusiveHold.h"
#include "lang/LanguageTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>

namespace {} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const ShopArguments shop = ShopArguments::from(args);
    LanguageTable::instance().setLines({});
    QTemporaryDir work;
    std::unique_ptr<Database> db =
        LargeShop::openCopy(shop.folder, work.filePath(QStringLiteral("shop")), shop.size);
    const QString databaseFolder = QFileInfo(db->settings().sqliteFile).absolutePath();

    // The snapshot the backup takes, made the same way: zip packs the very bytes it archives.
    const QString snapshot = work.filePath(QStringLiteral("kovreldb.db"));
    const double snapshotting = seconds([&] { copyDatabaseFile(db->connection(), snapshot); });
    const double megabytes = QFileInfo(snapshot).size() / 1048576.0;

    const double zipTool = seconds([&] {
        QProcess zip;
        zip.setWorkingDirectory(work.path());
        zip.start(QStringLiteral("zip"),
                  {QStringLiteral("-q"), QStringLiteral("-9"), QStringLiteral("-X"),
                   QStringLiteral("tool.zip"), QStringLiteral("kovreldb.db")});
        zip.waitForFinished(-1);
    });
    const double writing = seconds([&] {
        zip::Writer writer(work.filePath(QStringLiteral("own.zip")));
        writer.addFile(snapshot, QStringLiteral("kovreldb.db"));
        writer.finish();
    });
    QString archive;
    const double whole = seconds([&] {
        archive = BackupService(*db, {databaseFolder, work.filePath(QStringLiteral("zip"))})
                      .createBackup(1000)
                      .archive;
    });
    std::printf("database %.1f MiB (snapshot taken in %.2f s)\n", megabytes, snapshotting);
    std::printf("zip -9 -X                    %8.2f s  %8.1f MiB\n", zipTool,
                QFileInfo(work.filePath(QStringLiteral("tool.zip"))).size() / 1048576.0);
    std::printf("archive writing alone        %8.2f s  %8.1f MiB  ratio %.2f\n", writing,
                QFileInfo(work.filePath(QStringLiteral("own.zip"))).size() / 1048576.0,
                writing / zipTool);
    std::printf("whole verified backup        %8.2f s  %8.1f MiB  ratio %.2f  (goal 1.30)\n", whole,
                QFileInfo(archive).size() / 1048576.0, whole / zipTool);
    return 0;
}
