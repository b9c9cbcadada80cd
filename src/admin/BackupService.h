#pragma once

#include <QMap>
#include <QString>
#include <functional>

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

// Making, checking and restoring backups. A backup archives a consistent snapshot of the
// database (never the live file and its journals), is read back and checked before it
// counts, and only then are archives beyond the newest `keep` deleted. A restore checks the
// whole archive in a temporary folder, backs the current data up, and replaces the
// database only when no other workstation holds it: in one rename on the file engine (the
// replaced files kept as *.before-restore), in one transaction on the server. Every failure
// is a UserError; zip::TransferCancelled when the progress callback cancels. On any failure
// or cancellation the database is left as it was.
class BackupService {
public:
    static constexpr int defaultKeep = 30;

    // Bytes done of a total; returning false cancels (before anything is replaced).
    using Progress = std::function<bool(qint64 done, qint64 total)>;
    // Asked when an archive of the new name exists; false keeps it and stops.
    using Confirm = std::function<bool(const QString &question)>;

    BackupService(Database &db, BackupPlaces places);

    // Returns the path of the verified archive; empty when the overwrite question was
    // answered no.
    QString createBackup(int keep = defaultKeep, const Progress &progress = {},
                         const Confirm &confirmOverwrite = {});
    // Restores the archive over the database. On the file engine the program's connection
    // is closed for the swap and opened again afterwards (on the restored data).
    void restore(const QString &archivePath, int keep = defaultKeep, const Progress &progress = {});

    // The row count of every table after `PRAGMA integrity_check` passed; UserError naming
    // the file otherwise, and for a file that is not this program's database or is newer.
    static QMap<QString, qint64> checkDatabaseFile(const QString &file);
    // The refusal of a restore while another workstation holds the database.
    static QString otherWorkstationMessage();

private:
    void takeSnapshot(const QString &file);
    void writeArchive(const QString &archive, const QString &snapshot, const Progress &progress);
    void verifyArchive(const QString &archive, const QString &checkFolder,
                       const QMap<QString, qint64> &expected, const Progress &progress);
    void replaceFileDatabase(const QString &unpacked);
    void replaceServerDatabase(const QString &unpacked);

    Database &m_db;
    BackupPlaces m_places;
};
