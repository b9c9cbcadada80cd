#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The backup archives of the backup folder: their names, the list the backup tab shows, the
// files a backup takes from the database folder, and the clean-up of old archives.
namespace backup {

// "BACKUP_" + year, month, day, hour, minute, second (two digits each) + the milliseconds
// (a leading zero only below 10) + ".zip".
QString archiveName(const QDateTime &time);
// When a name of archiveName's form was made; nothing for any other name.
std::optional<QDateTime> madeAt(const QString &fileName);
// Any file whose extension, upper-cased, is ".ZIP".
bool isArchiveName(const QString &fileName);

struct ListedArchive {
    QString fileName;
    QDateTime modified;
    bool operator==(const ListedArchive &) const = default;
};
// The archives directly in the folder, by name; empty when the folder does not exist.
QList<ListedArchive> listArchives(const QString &backupFolder);

// The database file, and the files beside it that are never archived as they are: the
// engine's journals change under a running workstation.
inline constexpr char databaseFileName[] = "kovreldb.db";
inline constexpr char replacedSuffix[] = ".before-restore";
// The engine's journals of the database file: never archived, never restored (a journal
// beside a restored file would be replayed into it).
bool isJournalName(const QString &fileName);
// The files directly in the database folder that a backup archives as they are, by name.
QStringList filesToArchive(const QString &databaseFolder);

// Deletes the archives made by the program beyond the `keep` newest. Returns how many.
int deleteOldArchives(const QString &backupFolder, int keep);
// True when the newest archive made by the program is older than `days` days, or there is
// none.
bool backupOverdue(const QString &backupFolder, const QDateTime &now, int days = 7);
// The registry value "keepBackups": how many of its archives the program keeps (default 30).
int keptBackups();
void setKeptBackups(int count);

// Removes the files a restore kept as *.before-restore (after a successful start).
void forgetReplacedFiles(const QString &databaseFolder);

} // namespace backup
