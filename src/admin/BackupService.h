#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

namespace zip {
class Reader;
}

class Database;
struct ProgramFolders;

// Where the shop's files are: the folder of the database file (its other files, such as
// connectString.vq, are archived beside it) and the folder of the archives.
struct BackupPlaces {
    QString databaseFolder;
    QString backupFolder;

    // The folder of the open database file (on a server: the default database folder, where
    // connectString.vq lives) and the folder zip below the installation folder.
    static BackupPlaces of(const Database &db, const ProgramFolders &folders);
    // The folder zip below the installation folder, where the archives are kept.
    static QString backupFolderOf(const ProgramFolders &folders);
};

// What a backup or restore tells the user besides success: a clean-up held back by the
// clock, a raw copy kept of a database that could not be backed up, a connection file left
// out of a restore.
struct BackupOutcome {
    QString archive; // the verified archive made; empty when the overwrite was declined
    QStringList notes;
};

// Making, checking and restoring backups. A backup archives a consistent snapshot of the
// database (never the live file and its journals), is read back and checked before it
// counts, and only then are archives beyond the newest `keep` deleted. A restore first makes
// sure no other workstation holds the database, checks the whole archive in a temporary
// folder, backs the current data up (a raw copy of its files when the database is too damaged
// for that) and replaces the database: in one rename on the file engine (the replaced files
// kept as *.before-restore), in one transaction on the server. A restore deletes no archive
// and never restores the connection file. Every failure is a UserError;
// zip::TransferCancelled when the progress callback cancels. On any failure or cancellation
// the database is left as it was.
class BackupService {
public:
    static constexpr int defaultKeep = 30;

    // Bytes done of a total; returning false cancels (before anything is replaced).
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    // Asked when an archive of the new name exists; false keeps it and stops.
    using Confirm = std::function<bool(const QString &question)>;

    BackupService(Database &db, BackupPlaces places);

    BackupOutcome createBackup(int keep = defaultKeep, const Progress &progress = {},
                               const Confirm &confirmOverwrite = {});
    // Restores the archive over the database. On the file engine the program's connection
    // is closed for the whole restore and opened again afterwards (on the restored data).
    // The outcome's archive is the backup of the data replaced.
    BackupOutcome restore(const QString &archivePath, const Progress &progress = {});

    // The row count of every table after `PRAGMA integrity_check` passed; UserError naming
    // the file otherwise, and for a file that is not this program's database or is newer.
    // When `stop` returns true the check is abandoned with a UserError.
    static QMap<QString, qint64> checkDatabaseFile(const QString &file,
                                                   const std::function<bool()> &stop = {});
    // The refusal of a restore while another workstation holds the database.
    static QString otherWorkstationMessage();

private:
    using Snapshot = std::function<void(const QString &file)>;
    QString makeVerifiedArchive(const Snapshot &snapshotInto, const Progress &progress,
                                const Confirm &confirmOverwrite);
    QString safetyBackup(const Snapshot &snapshotInto, const Progress &progress,
                         QStringList &notes);
    QString keepRawCopy();
    void unpackForRestore(zip::Reader &reader, const QString &root, const Progress &progress,
                          QStringList &notes);
    BackupOutcome restoreFileDatabase(zip::Reader &reader, const Progress &progress);
    BackupOutcome restoreServerDatabase(zip::Reader &reader, const Progress &progress);
    void takeSnapshot(const QString &file);
    void writeArchive(const QString &archive, const QString &snapshot, const Progress &progress);
    void verifyArchive(const QString &archive, const Progress &progress);

    Database &m_db;
    BackupPlaces m_places;
};
