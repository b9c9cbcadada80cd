#include "admin/BackupService.h"

#include "admin/BackupArchive.h"
#include "admin/ZipArchive.h"
#include "core/Errors.h"
#include "data/Database.h"
#include "data/DatabaseCopy.h"
#include "data/ExclusiveHold.h"
#include "data/Schema.h"
#include "data/Session.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <unistd.h>

namespace {

using kovrel::lang;

QString databaseName() {
    return QString::fromLatin1(backup::databaseFileName);
}

QString temporaryFolderBeside(const QString &folder, const char *purpose) {
    return QDir::cleanPath(folder) + QStringLiteral(".%1-XXXXXX").arg(QLatin1String(purpose));
}

void requireTemporaryFolder(const QTemporaryDir &dir) {
    if (!dir.isValid())
        throw UserError(QStringLiteral("Cannot create a temporary folder: ") + dir.errorString());
}

void removeKept(const QString &kept) {
    const QFileInfo info(kept);
    if (info.isDir() && !info.isSymLink())
        QDir(kept).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(kept);
}

// Replaces `target` by `replacement` in one rename; the former target stays as
// target.before-restore (a hard link of the file, or the renamed folder).
void replaceInOneRename(const QString &replacement, const QString &target) {
    const QString kept = target + QLatin1String(backup::replacedSuffix);
    removeKept(kept);
    const QFileInfo old(target);
    const QByteArray from = QFile::encodeName(replacement), to = QFile::encodeName(target),
                     keptName = QFile::encodeName(kept);
    if (old.isDir() && ::rename(to.constData(), keptName.constData()) != 0)
        throw UserError(QStringLiteral("Cannot move %1 aside.").arg(target));
    if (old.isFile() && ::link(to.constData(), keptName.constData()) != 0 &&
        !QFile::copy(target, kept))
        throw UserError(QStringLiteral("Cannot keep a copy of %1.").arg(target));
    if (::rename(from.constData(), to.constData()) != 0)
        throw UserError(QStringLiteral("Cannot put %1 in place.").arg(target));
}

QString withReason(int line, const char *builtIn, const QString &reason) {
    return lang(line, builtIn) + reason;
}

// The row count of every table of the open file.
QMap<QString, qint64> rowCounts(FileConnection &connection) {
    QMap<QString, qint64> counts;
    for (const schema::Table &table : schema::tables()) {
        const QString name = QString::fromLatin1(table.name);
        const QVariant count = connection.value(
            QStringLiteral("SELECT count(*) FROM %1").arg(SqlDialect::quotedName(name)));
        if (!count.isValid())
            throw UserError(withReason(422, "The database in the archive is damaged: ",
                                       QStringLiteral("table %1 cannot be read.").arg(name)));
        counts.insert(name, count.toLongLong());
    }
    return counts;
}

} // namespace

QString BackupService::otherWorkstationMessage() {
    return lang(410, "Another workstation is using the database. Close Kovrel on every other "
                     "workstation, then restore again. Nothing was changed.");
}

BackupPlaces BackupPlaces::of(const Database &db, const ProgramFolders &folders) {
    const QString zipFolder = backupFolderOf(folders);
    if (db.settings().backend == SqlDialect::Backend::PostgreSQL)
        return {folders.database, zipFolder};
    return {QFileInfo(db.settings().sqliteFile).absolutePath(), zipFolder};
}

QString BackupPlaces::backupFolderOf(const ProgramFolders &folders) {
    return folders.program + QStringLiteral("zip");
}

BackupService::BackupService(Database &db, BackupPlaces places)
    : m_db(db), m_places(std::move(places)) {}

QMap<QString, qint64> BackupService::checkDatabaseFile(const QString &file) {
    if (!QFileInfo(file).isFile())
        throw UserError(lang(421, "The archive holds no database (kovreldb.db)."));
    FileConnection connection(file);
    const QVariant verdict = connection.value(QStringLiteral("PRAGMA integrity_check"));
    if (verdict.toString() != QLatin1String("ok"))
        throw UserError(withReason(422, "The database in the archive is damaged: ",
                                   verdict.isValid() ? verdict.toString()
                                                     : QStringLiteral("it is no database.")));
    if (connection.value(QStringLiteral("PRAGMA application_id")).toInt() != schema::applicationId)
        throw UserError(withReason(422, "The database in the archive is damaged: ",
                                   QStringLiteral("it is not a database of this program.")));
    if (connection.value(QStringLiteral("PRAGMA user_version")).toInt() > schema::currentVersion)
        throw UserError(lang(423, "The database in the archive was made by a newer version of "
                                  "Kovrel."));
    return rowCounts(connection);
}

// A file engine copies itself at one moment while others keep writing; a server's rows are
// copied into a new database file in one transaction.
void BackupService::takeSnapshot(const QString &file) {
    if (m_db.dialect().backend() == SqlDialect::Backend::SQLite) {
        m_db.run(QStringLiteral("VACUUM INTO :file"), {{QStringLiteral("file"), file}});
        return;
    }
    ConnectionSettings settings;
    settings.sqliteFile = file;
    settings.creation = DatabaseCreation::InExistingFolder;
    Database dump(settings, QStringLiteral("backup-dump"));
    databasecopy::replaceAllRows(m_db, dump);
}

void BackupService::writeArchive(const QString &archive, const QString &snapshot,
                                 const Progress &progress) {
    QStringList names = backup::filesToArchive(m_places.databaseFolder);
    names << databaseName();
    names.sort();
    const QDir folder(m_places.databaseFolder);
    auto pathOf = [&](const QString &name) {
        return name == databaseName() ? snapshot : folder.filePath(name);
    };
    qint64 total = 0;
    for (const QString &name : names)
        total += QFileInfo(pathOf(name)).size();
    qint64 before = 0;
    zip::Writer writer(archive);
    for (const QString &name : names) {
        writer.addFile(pathOf(name), name,
                       [&](qint64 done) { return !progress || progress(before + done, total); });
        before += QFileInfo(pathOf(name)).size();
    }
    writer.finish();
}

void BackupService::verifyArchive(const QString &archive, const QString &checkFolder,
                                  const QMap<QString, qint64> &expected, const Progress &progress) {
    zip::Reader reader(archive);
    const qint64 total = zip::totalSize(reader.entries());
    const QString copy = QDir(checkFolder).filePath(QStringLiteral("check.db"));
    // Each entry is unpacked once and its CRC checked; the database is kept for its check.
    qint64 before = 0;
    for (int i = 0; i < reader.entries().size(); ++i) {
        const zip::Progress entryProgress = [&](qint64 done) {
            return !progress || progress(before + done, total);
        };
        if (reader.entries().at(i).name == databaseName())
            reader.extract(i, copy, entryProgress);
        else
            reader.testEntry(i, entryProgress);
        before += reader.entries().at(i).size;
    }
    const QMap<QString, qint64> counts = checkDatabaseFile(copy);
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        if (counts.value(it.key(), -1) != it.value())
            throw UserError(QStringLiteral("table %1 holds %2 rows in the archive instead of %3.")
                                .arg(it.key())
                                .arg(counts.value(it.key(), -1))
                                .arg(it.value()));
}

QString BackupService::createBackup(int keep, const Progress &progress,
                                    const Confirm &confirmOverwrite) {
    if (!QDir().mkpath(m_places.backupFolder))
        throw UserError(
            QStringLiteral("Cannot create the backup folder %1.").arg(m_places.backupFolder));
    const QString archive =
        QDir(m_places.backupFolder).filePath(backup::archiveName(QDateTime::currentDateTime()));
    if (QFileInfo::exists(archive) &&
        !(confirmOverwrite && confirmOverwrite(lang(424, "File exists.Overwrite?"))))
        return {};
    QTemporaryDir work(temporaryFolderBeside(
        QDir(m_places.backupFolder).filePath(QStringLiteral(".backup")), "work"));
    requireTemporaryFolder(work);
    const QString snapshot = work.filePath(databaseName());
    takeSnapshot(snapshot);
    // The snapshot's rows are counted only: its integrity is checked once, on the copy read
    // back from the finished archive, which holds the same bytes.
    QMap<QString, qint64> counts;
    {
        FileConnection connection(snapshot);
        counts = rowCounts(connection);
    }
    const QString unfinished = archive + QStringLiteral(".part");
    writeArchive(unfinished, snapshot, progress);
    try {
        verifyArchive(unfinished, work.path(), counts, progress);
    } catch (const UserError &e) {
        QFile::remove(unfinished);
        throw UserError(
            withReason(411, "The backup could not be verified and was deleted: ", e.message()));
    } catch (...) {
        QFile::remove(unfinished);
        throw;
    }
    QFile::remove(archive);
    if (!QFile::rename(unfinished, archive)) {
        QFile::remove(unfinished);
        throw UserError(QStringLiteral("Cannot write the archive %1.").arg(archive));
    }
    backup::deleteOldArchives(m_places.backupFolder, keep);
    return archive;
}

void BackupService::restore(const QString &archivePath, int keep, const Progress &progress) {
    zip::Reader reader(archivePath);
    const QString parent = QFileInfo(QDir::cleanPath(m_places.databaseFolder)).absolutePath();
    const QString refusal = zip::refusalOf(reader.entries(), QStorageInfo(parent).bytesAvailable());
    if (!refusal.isEmpty())
        throw UserError(withReason(412, "This archive cannot be restored: ", refusal));

    QTemporaryDir unpacked(temporaryFolderBeside(m_places.databaseFolder, "restore"));
    requireTemporaryFolder(unpacked);
    const QString root = QDir(unpacked.path()).canonicalPath() + u'/';
    const qint64 total = zip::totalSize(reader.entries());
    qint64 before = 0;
    for (int i = 0; i < reader.entries().size(); ++i) {
        const zip::Entry &entry = reader.entries().at(i);
        const QString target = QDir::cleanPath(root + entry.name);
        if (!target.startsWith(root)) // refused above already; never written outside
            throw UserError(withReason(412, "This archive cannot be restored: ", entry.name));
        if (backup::isJournalName(entry.name))
            continue;
        if (entry.folder) {
            QDir().mkpath(target);
            continue;
        }
        QDir().mkpath(QFileInfo(target).absolutePath());
        reader.extract(i, target,
                       [&](qint64 done) { return !progress || progress(before + done, total); });
        before += entry.size;
    }
    checkDatabaseFile(QDir(root).filePath(databaseName()));

    createBackup(keep, progress); // so that a wrong restore can itself be undone
    if (progress && !progress(total, total))
        throw zip::TransferCancelled{};
    if (m_db.dialect().backend() == SqlDialect::Backend::SQLite)
        replaceFileDatabase(root);
    else
        replaceServerDatabase(root);
}

void BackupService::replaceFileDatabase(const QString &unpacked) {
    const QDir folder(m_places.databaseFolder);
    const QString live = folder.filePath(databaseName());
    m_db.closeAllQueries();
    try {
        std::optional<ExclusiveHold> hold;
        if (QFileInfo::exists(live))
            hold.emplace(live, otherWorkstationMessage());
        replaceInOneRename(QDir(unpacked).filePath(databaseName()), live);
        for (const QString &name :
             QDir(unpacked).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            replaceInOneRename(QDir(unpacked).filePath(name), folder.filePath(name));
    } catch (...) {
        m_db.reopen();
        throw;
    }
    m_db.reopen();
}

// The server keeps the shop's own connection file: only the rows are replaced.
void BackupService::replaceServerDatabase(const QString &unpacked) {
    if (databasecopy::otherServerSessions(m_db) > 0)
        throw UserError(BackupService::otherWorkstationMessage());
    ConnectionSettings settings;
    settings.sqliteFile = QDir(unpacked).filePath(databaseName());
    Database source(settings, QStringLiteral("restore-source"));
    databasecopy::replaceAllRows(source, m_db);
}
