/*
 * Creates and restores verified zip backups of the database folder. A backup writes a snapshot of
 * the database to a work folder, then writes it with the other archived files into a ".part"
 * archive. Meanwhile a background SnapshotCheck computes the snapshot's size and CRC and runs the
 * integrity check. The archive is read back, and it is renamed into place only when its database
 * entry matches what passed the check. A restore refuses a bad archive before writing anything,
 * unpacks into a temporary folder beside the database folder, and makes a safety backup of the
 * current data. It then either renames each unpacked entry over the live one (file engine) or
 * copies all rows into the server.
 */
#include "admin/BackupService.h"

#include "admin/BackupArchive.h"
#include "admin/ZipArchive.h"
#include "core/Errors.h"
#include "data/ConnectString.h"
#include "data/Database.h"
#include "data/DatabaseCopy.h"
#include "data/ExclusiveHold.h"
#include "data/Schema.h"
#include "data/Session.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <atomic>
#include <future>
#include <limits>
#include <optional>
#include <unistd.h>
#include <zlib.h>

namespace {

using kovrel::lang;

QString databaseName() {
    return QString::fromLatin1(backup::databaseFileName);
}

QString temporaryFolderBeside(const QString &folder, const char *purpose) {
    // cleanPath removes a trailing slash, so the suffix joins the folder's own name. For example
    // "/srv/db/" with "restore" gives "/srv/db.restore-XXXXXX", and QTemporaryDir replaces the
    // X's.
    return QDir::cleanPath(folder) + QStringLiteral(".%1-XXXXXX").arg(QLatin1String(purpose));
}

void requireTemporaryFolder(const QTemporaryDir &dir) {
    if (!dir.isValid())
        throw UserError(lang(LanguageLine::CannotCreateTemporaryFolder).arg(dir.errorString()));
}

void removeKept(const QString &kept) {
    const QFileInfo info(kept);
    // A symbolic link is removed as a link and never followed into the folder it points to.
    // isSymLink also catches a dangling link, for which exists() is false.
    if (info.isDir() && !info.isSymLink())
        QDir(kept).removeRecursively();
    else if (info.exists() || info.isSymLink())
        QFile::remove(kept);
}

// Replaces `target` by `replacement` in one rename; the former target stays as
// target.before-restore (a hard link of the file, or the renamed folder).
void replaceInOneRename(const QString &replacement, const QString &target) {
    const QString kept = target + QLatin1String(backup::replacedSuffix);
    // Any earlier kept copy is removed first, so the link or rename to the kept name can succeed.
    removeKept(kept);
    const QFileInfo old(target);
    const QByteArray from = QFile::encodeName(replacement), to = QFile::encodeName(target),
                     keptName = QFile::encodeName(kept);
    // A folder target is moved aside, so its name is briefly absent until the final rename.
    if (old.isDir() && ::rename(to.constData(), keptName.constData()) != 0)
        throw UserError(lang(LanguageLine::CannotMoveAside).arg(target));
    // A file target stays in place and gets a hard link under the kept name, or a byte copy when
    // linking fails. The final rename then replaces the target name in one step, while the kept
    // name still reaches the old data.
    if (old.isFile() && ::link(to.constData(), keptName.constData()) != 0 &&
        !QFile::copy(target, kept))
        throw UserError(lang(LanguageLine::CannotKeepCopyOf).arg(target));
    if (::rename(from.constData(), to.constData()) != 0)
        throw UserError(lang(LanguageLine::CannotPutInPlace).arg(target));
}

QString withReason(LanguageLine line, const QString &reason) {
    // No separator is added between the line and the reason.
    return lang(line) + reason;
}

// The row count of every table of the open file.
QMap<QString, qint64> rowCounts(FileConnection &connection) {
    QMap<QString, qint64> counts;
    for (const schema::Table &table : schema::tables()) {
        const QString name = QString::fromLatin1(table.name);
        const QVariant count = connection.value(
            QStringLiteral("SELECT count(*) FROM %1").arg(SqlDialect::quotedName(name)));
        // A result that is not valid, for example for a missing or unreadable table, marks the
        // whole file as damaged.
        if (!count.isValid())
            throw UserError(withReason(LanguageLine::ArchiveDatabaseDamaged,
                                       lang(LanguageLine::TableCannotBeRead).arg(name)));
        counts.insert(name, count.toLongLong());
    }
    return counts;
}

// What the archive must give back of a file: its size and CRC-32.
struct FileSum {
    qint64 size = 0;
    quint32 crc = 0;
};

// The file is read in zip::blockSize blocks. stop is checked after each block, so an abandoned
// check ends within one block. A read of 0 ends the loop at the end of the file, and a negative
// read is an error.
FileSum fileSum(const QString &path, const std::function<bool()> &stop) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(lang(LanguageLine::CannotReadFileReason).arg(path, file.errorString()));
    FileSum sum;
    // zlib's starting CRC value, which each block then extends.
    uLong crc = crc32(0, nullptr, 0);
    QByteArray block(zip::blockSize, Qt::Uninitialized);
    for (qint64 read; (read = file.read(block.data(), block.size())) != 0;) {
        if (read < 0)
            throw UserError(lang(LanguageLine::CannotReadFileReason).arg(path, file.errorString()));
        if (stop())
            throw zip::TransferCancelled{};
        crc =
            crc32(crc, reinterpret_cast<const Bytef *>(block.constData()), static_cast<uInt>(read));
        sum.size += read;
    }
    sum.crc = static_cast<quint32>(crc);
    return sum;
}

// The snapshot is checked while its archive is written, in a thread of its own: its size
// and CRC, then the engine's integrity check and the reading of every table. The archive,
// whose every entry is unpacked again and checked against its CRC, must hold the very bytes
// that passed. A backup that ends early abandons the check.
class SnapshotCheck {
public:
    explicit SnapshotCheck(const QString &file)
        : m_done(std::async(std::launch::async, [this, file] {
              const auto stop = [this] { return m_abandoned.load(); };
              const FileSum sum = fileSum(file, stop);
              BackupService::checkDatabaseFile(file, stop);
              return sum;
          })) {}
    ~SnapshotCheck() {
        // The flag is raised first so that fileSum or the database check stops soon. Waiting keeps
        // the thread from outliving the flag it reads. Once passed() has taken the result, valid()
        // is false and nothing is waited for.
        m_abandoned = true;
        if (m_done.valid())
            m_done.wait();
    }
    SnapshotCheck(const SnapshotCheck &) = delete;
    SnapshotCheck &operator=(const SnapshotCheck &) = delete;

    // Waits for the check; its UserError when the snapshot failed it.
    FileSum passed() { return m_done.get(); }

private:
    std::atomic<bool> m_abandoned = false;
    std::future<FileSum> m_done;
};

} // namespace

QString BackupService::otherWorkstationMessage() {
    return lang(LanguageLine::DatabaseInUseByOthers);
}

BackupPlaces BackupPlaces::of(const Database &db, const ProgramFolders &folders) {
    const QString zipFolder = backupFolderOf(folders);
    // For PostgreSQL the database folder is the program's configured one; for SQLite it is the
    // folder holding the database file, wherever that file is.
    if (db.settings().backend == SqlDialect::Backend::PostgreSQL)
        return {folders.database, zipFolder};
    return {QFileInfo(db.settings().sqliteFile).absolutePath(), zipFolder};
}

QString BackupPlaces::backupFolderOf(const ProgramFolders &folders) {
    // The names are joined directly, so folders.program must end with a separator; for example
    // "/opt/app/" gives "/opt/app/zip".
    return folders.program + QStringLiteral("zip");
}

BackupService::BackupService(Database &db, BackupPlaces places)
    : m_db(db), m_places(std::move(places)) {}

QMap<QString, qint64> BackupService::checkDatabaseFile(const QString &file,
                                                       const std::function<bool()> &stop) {
    if (!QFileInfo(file).isFile())
        throw UserError(lang(LanguageLine::ArchiveHoldsNoDatabase));
    FileConnection connection(file);
    if (stop)
        connection.stopWhen(stop);
    // Read through the file's mapping: the check visits every page, most of them many times.
    connection.exec(QStringLiteral("PRAGMA mmap_size=%1").arg(QFileInfo(file).size()));
    // The check returns the single text "ok" for a sound file. Otherwise its first message is
    // shown, and a result that is not valid gives the NotADatabase text.
    const QVariant verdict = connection.value(QStringLiteral("PRAGMA integrity_check"));
    if (verdict.toString() != QLatin1String("ok"))
        throw UserError(
            withReason(LanguageLine::ArchiveDatabaseDamaged,
                       verdict.isValid() ? verdict.toString() : lang(LanguageLine::NotADatabase)));
    // application_id tells the program's own database from any other SQLite file. A user_version
    // above currentVersion means a newer program wrote it; an older version passes.
    if (connection.value(QStringLiteral("PRAGMA application_id")).toInt() != schema::applicationId)
        throw UserError(
            withReason(LanguageLine::ArchiveDatabaseDamaged, lang(LanguageLine::NotOurDatabase)));
    if (connection.value(QStringLiteral("PRAGMA user_version")).toInt() > schema::currentVersion)
        throw UserError(lang(LanguageLine::ArchiveDatabaseFromNewerVersion));
    return rowCounts(connection);
}

// A file engine's pages are copied at one moment while others keep writing; a server's rows
// are copied into a new database file in one transaction.
void BackupService::takeSnapshot(const QString &file) {
    // For a server, a new SQLite file is created at `file` and every row is copied into it, so
    // each archive holds a database file of the same kind.
    if (m_db.dialect().backend() == SqlDialect::Backend::SQLite) {
        copyDatabaseFile(m_db.connection(), file);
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
    // The database file is listed by its name but read from the snapshot. Sorting fixes the entry
    // order, and the totals below use the same order.
    names << databaseName();
    names.sort();
    const QDir folder(m_places.databaseFolder);
    auto pathOf = [&](const QString &name) {
        return name == databaseName() ? snapshot : folder.filePath(name);
    };
    // The total is summed before writing so that the callback sees one running count. For example,
    // files of 4 MB and 1 MB report 0 to 5 MB, with the second file starting at 4 MB.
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

// Reads the archive back as a restore reads it, with its limits, each entry unpacked in
// memory and its CRC checked.
void BackupService::verifyArchive(const QString &archive, const Progress &progress) {
    zip::Reader reader(archive);
    // The limits of a restore hold here too, so an archive that was verified always restores.
    const QString refusal = zip::refusalOf(reader.entries(), std::numeric_limits<qint64>::max());
    if (!refusal.isEmpty())
        throw UserError(refusal);
    // Entry sizes from the archive give the running total; before moves past each entry once it
    // has been tested.
    const qint64 total = zip::totalSize(reader.entries());
    qint64 before = 0;
    for (int i = 0; i < reader.entries().size(); ++i) {
        reader.testEntry(i,
                         [&](qint64 done) { return !progress || progress(before + done, total); });
        before += reader.entries().at(i).size;
    }
}

namespace {

// The archived database: its recorded size and CRC (which the read-back held every byte to).
std::optional<zip::Entry> archivedDatabase(const QString &archive) {
    const zip::Reader reader(archive);
    for (const zip::Entry &entry : reader.entries())
        if (entry.name == databaseName())
            return entry;
    return std::nullopt;
}

} // namespace

QString BackupService::makeVerifiedArchive(const Snapshot &snapshotInto, const Progress &progress,
                                           const Confirm &confirmOverwrite) {
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(m_places.backupFolder))
        throw UserError(lang(LanguageLine::CannotCreateBackupFolder).arg(m_places.backupFolder));
    const QString archive =
        QDir(m_places.backupFolder).filePath(backup::archiveName(QDateTime::currentDateTime()));
    // Names carry milliseconds, so a clash is rare. When one occurs, only a yes from
    // confirmOverwrite goes on. An empty result tells the caller that nothing was made; a restore
    // passes no confirm, so it gets an empty result in that case.
    if (QFileInfo::exists(archive) &&
        !(confirmOverwrite && confirmOverwrite(lang(LanguageLine::QuestionOverwriteFile))))
        return {};
    // The work folder sits in the backup folder under a name derived from ".backup". It is deleted
    // with the snapshot when this function returns.
    QTemporaryDir work(temporaryFolderBeside(
        QDir(m_places.backupFolder).filePath(QStringLiteral(".backup")), "work"));
    requireTemporaryFolder(work);
    const QString snapshot = work.filePath(databaseName());
    snapshotInto(snapshot);
    // The check reads the snapshot while writeArchive reads it too; neither writes to it.
    SnapshotCheck check(snapshot);
    const QString unfinished = archive + QStringLiteral(".part");
    writeArchive(unfinished, snapshot, progress);
    try {
        verifyArchive(unfinished, progress);
        // The check is awaited only after the read-back, so the two run at the same time. A
        // UserError from the check is rethrown here.
        const FileSum passed = check.passed();
        const std::optional<zip::Entry> database = archivedDatabase(unfinished);
        if (!database)
            throw UserError(lang(LanguageLine::ArchiveHoldsNoDatabase));
        // The read-back held every entry to its recorded CRC. A recorded size and CRC equal to
        // those of the checked snapshot therefore show that the archive holds exactly the bytes
        // that passed.
        if (database->size != passed.size || database->crc != passed.crc)
            throw UserError(
                lang(LanguageLine::ArchiveDamaged).arg(QFileInfo(unfinished).fileName()));
    } catch (const UserError &e) {
        // On any failure the .part file is deleted. A UserError gets the BackupNotVerified prefix,
        // while a cancel or any other error passes unchanged. Leaving by exception also destroys
        // check, which abandons the thread and waits for it.
        QFile::remove(unfinished);
        throw UserError(withReason(LanguageLine::BackupNotVerified, e.message()));
    } catch (...) {
        QFile::remove(unfinished);
        throw;
    }
    // A confirmed overwrite removes the old archive first, because QFile::rename does not replace
    // an existing file.
    QFile::remove(archive);
    if (!QFile::rename(unfinished, archive)) {
        QFile::remove(unfinished);
        throw UserError(lang(LanguageLine::CannotWriteArchive).arg(archive));
    }
    return archive;
}

BackupOutcome BackupService::createBackup(int keep, const Progress &progress,
                                          const Confirm &confirmOverwrite) {
    BackupOutcome outcome;
    outcome.archive = makeVerifiedArchive([this](const QString &file) { takeSnapshot(file); },
                                          progress, confirmOverwrite);
    // An empty name means the user declined to overwrite, so nothing is cleaned up.
    if (outcome.archive.isEmpty())
        return outcome;
    const QDateTime now = QDateTime::currentDateTime();
    // The new archive's name is passed so that the clean-up never deletes it.
    const backup::CleanUp cleanUp = backup::deleteOldArchives(
        m_places.backupFolder, keep, QFileInfo(outcome.archive).fileName(), now);
    // The clean-up stopped without deleting anything; the note shows both the current time and the
    // newest archive time.
    if (cleanUp.clockBehind)
        outcome.notes << lang(LanguageLine::ClockBehindNewestBackup)
                             .arg(QLocale().toString(now, QLocale::ShortFormat),
                                  QLocale().toString(cleanUp.newest, QLocale::ShortFormat));
    return outcome;
}

// The safety backup of the data a restore replaces. A database too damaged to be read whole
// (the very case a shop restores for) is kept as a raw copy of its files instead.
QString BackupService::safetyBackup(const Snapshot &snapshotInto, const Progress &progress,
                                    QStringList &notes) {
    // Only a UserError falls back to a raw copy; a cancel passes through and stops the restore.
    // The result is empty when a raw copy was kept instead, or when an archive of that name
    // already existed.
    try {
        return makeVerifiedArchive(snapshotInto, progress, {});
    } catch (const UserError &e) {
        const QString copy = keepRawCopy();
        notes << lang(LanguageLine::CurrentDataCopiedInstead).arg(e.message(), copy);
        return {};
    }
}

QString BackupService::keepRawCopy() {
    // chopped(4) removes ".zip"; for example "BACKUP_...123.zip" gives the folder
    // "BACKUP_...123.damaged-database".
    const QString stem = backup::archiveName(QDateTime::currentDateTime()).chopped(4);
    const QString folder =
        QDir(m_places.backupFolder).filePath(stem + QStringLiteral(".damaged-database"));
    if (!QDir().mkpath(folder))
        throw UserError(lang(LanguageLine::CannotCreateFolder).arg(folder));
    const QDir source(m_places.databaseFolder);
    // The file and its "-journal" and "-wal" companions are copied when present, so the raw copy
    // keeps the engine's journals with the file.
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal")}) {
        const QString name = databaseName() + suffix;
        if (QFileInfo::exists(source.filePath(name)) &&
            !QFile::copy(source.filePath(name), QDir(folder).filePath(name)))
            throw UserError(lang(LanguageLine::CannotCopyTo).arg(name, folder));
    }
    return folder;
}

namespace {

QByteArray fileBytes(const QString &path) {
    QFile file(path);
    // An unreadable file gives empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What the archived connection file named, for the note that it was left out; nothing when
// it is the installation's own.
std::optional<QString> heldConnection(zip::Reader &reader, int index, const QString &scratch,
                                      const QString &ownFile) {
    // The shown name starts as the connection file's name. It becomes the server's shown name when
    // the archived file names a PostgreSQL server.
    QString shown = QString::fromLatin1(connectstring::fileName);
    QByteArray held;
    try {
        reader.extract(index, scratch);
        held = fileBytes(scratch);
        const ConnectionSettings settings = connectstring::parse(held, shown);
        if (settings.backend == SqlDialect::Backend::PostgreSQL)
            shown = settings.server.shownName();
    } catch (const UserError &) {
        // An unreadable connection file is left out all the same.
    }
    // The scratch copy is removed whether or not it could be read.
    QFile::remove(scratch);
    // When the archived bytes equal the installation's own file, nothing differs and no note is
    // made.
    if (QFileInfo::exists(ownFile) && held == fileBytes(ownFile))
        return std::nullopt;
    return shown;
}

} // namespace

// Unpacks into `root` what a restore puts in place; the connection file is left out.
void BackupService::unpackForRestore(zip::Reader &reader, const QString &root,
                                     const Progress &progress, QStringList &notes) {
    const qint64 total = zip::totalSize(reader.entries());
    qint64 before = 0;
    for (int i = 0; i < reader.entries().size(); ++i) {
        const zip::Entry &entry = reader.entries().at(i);
        const QString target = QDir::cleanPath(root + entry.name);
        // root ends with '/', so a cleaned path that still starts with it lies inside. For example
        // root "/x/r/" and entry "../db" clean to "/x/db" and are refused.
        if (!target.startsWith(root)) // refused already; never written outside
            throw UserError(withReason(LanguageLine::ArchiveCannotBeRestored, entry.name));
        if (backup::isConnectionFileName(entry.name)) {
            const auto held =
                heldConnection(reader, i, QDir::cleanPath(root) + QStringLiteral(".connection"),
                               QDir(m_places.databaseFolder)
                                   .filePath(QString::fromLatin1(connectstring::fileName)));
            if (held)
                notes << lang(LanguageLine::ConnectionFileNotRestored).arg(*held);
            continue;
        }
        reader.extract(i, target,
                       [&](qint64 done) { return !progress || progress(before + done, total); });
        before += entry.size;
    }
    // The unpacked database must pass the same check as a backup before anything live is touched.
    // Without a database entry, the file check throws ArchiveHoldsNoDatabase.
    checkDatabaseFile(QDir(root).filePath(databaseName()));
}

BackupOutcome BackupService::restore(const QString &archivePath, const Progress &progress) {
    zip::Reader reader(archivePath);
    const QString parent = QFileInfo(QDir::cleanPath(m_places.databaseFolder)).absolutePath();
    // Free space is measured at the parent of the database folder, where the temporary restore
    // folder is created beside it.
    const QString refusal = zip::refusalOf(reader.entries(), QStorageInfo(parent).bytesAvailable());
    if (!refusal.isEmpty())
        throw UserError(withReason(LanguageLine::ArchiveCannotBeRestored, refusal));
    // Every entry is judged before anything is unpacked, so one refused entry stops the whole
    // restore.
    for (const zip::Entry &entry : reader.entries()) {
        const QString entryRefusal = backup::restoreRefusalOf(entry.name, entry.folder);
        if (!entryRefusal.isEmpty())
            throw UserError(withReason(LanguageLine::ArchiveCannotBeRestored, entryRefusal));
    }
    return m_db.dialect().backend() == SqlDialect::Backend::SQLite
               ? restoreFileDatabase(reader, progress)
               : restoreServerDatabase(reader, progress);
}

// The file is held against every other workstation from the first step: a restore that is
// refused has written and deleted nothing.
BackupOutcome BackupService::restoreFileDatabase(zip::Reader &reader, const Progress &progress) {
    const QDir folder(m_places.databaseFolder);
    const QString live = folder.filePath(databaseName());
    BackupOutcome outcome;
    m_db.closeAllQueries();
    try {
        std::optional<ExclusiveHold> hold;
        // With no live file there is nothing to hold or to save, and the restore only puts the
        // files in place.
        if (QFileInfo::exists(live))
            hold.emplace(live, otherWorkstationMessage());
        QTemporaryDir unpacked(temporaryFolderBeside(m_places.databaseFolder, "restore"));
        requireTemporaryFolder(unpacked);
        // canonicalPath resolves links in the temporary path, so the prefix test in
        // unpackForRestore compares paths of the same form.
        const QString root = QDir(unpacked.path()).canonicalPath() + u'/';
        unpackForRestore(reader, root, progress, outcome.notes);
        // The safety snapshot is read through the hold's own connection.
        if (hold)
            outcome.archive = safetyBackup(
                [&](const QString &file) { copyDatabaseFile(hold->connection(), file); }, progress,
                outcome.notes);
        // This is the last point at which the restore can be cancelled; after it, the renames
        // begin.
        if (progress && !progress(1, 1))
            throw zip::TransferCancelled{};
        // The database goes first, so it is no longer in root when the folder is listed. Each
        // remaining entry, hidden ones included, then replaces its namesake and leaves a
        // .before-restore copy.
        replaceInOneRename(QDir(root).filePath(databaseName()), live);
        for (const QString &name :
             QDir(root).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            replaceInOneRename(QDir(root).filePath(name), folder.filePath(name));
    } catch (...) {
        // The failure that stopped the restore is the one to tell; a database too damaged to
        // open again adds nothing to it.
        try {
            // The database is reopened on whatever file is now in place, so the program keeps a
            // usable connection after a failed restore.
            m_db.reopen();
        } catch (const std::exception &) {
        }
        throw;
    }
    // The hold ended with the try block, so the restored file can now be opened normally.
    m_db.reopen();
    m_db.refreshStatistics();
    return outcome;
}

// The server keeps the shop's own connection file: only the rows are replaced.
BackupOutcome BackupService::restoreServerDatabase(zip::Reader &reader, const Progress &progress) {
    // Other sessions are checked here and again just before the rows are replaced, because
    // unpacking and the safety backup take time.
    if (databasecopy::otherServerSessions(m_db) > 0)
        throw UserError(BackupService::otherWorkstationMessage());
    QTemporaryDir unpacked(temporaryFolderBeside(m_places.databaseFolder, "restore"));
    requireTemporaryFolder(unpacked);
    const QString root = QDir(unpacked.path()).canonicalPath() + u'/';
    BackupOutcome outcome;
    unpackForRestore(reader, root, progress, outcome.notes);
    // The server's current rows are saved first. There is no raw-copy fallback here, so a failed
    // safety backup stops the restore.
    outcome.archive =
        makeVerifiedArchive([this](const QString &file) { takeSnapshot(file); }, progress, {});
    if (progress && !progress(1, 1))
        throw zip::TransferCancelled{};
    if (databasecopy::otherServerSessions(m_db) > 0)
        throw UserError(BackupService::otherWorkstationMessage());
    ConnectionSettings settings;
    settings.sqliteFile = QDir(root).filePath(databaseName());
    // The unpacked file is opened as a SQLite source, and its rows replace every row in the server
    // database.
    Database source(settings, QStringLiteral("restore-source"));
    databasecopy::replaceAllRows(source, m_db);
    m_db.refreshStatistics();
    return outcome;
}
