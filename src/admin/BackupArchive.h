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

// What a clean-up did: how many archives went, and whether it stopped because the clock is
// behind an archive's time (`newest` then names that archive's time).
struct CleanUp {
    int deleted = 0;
    bool clockBehind = false;
    QDateTime newest;
};
// Deletes the archives made by the program beyond the `keep` newest, ordered by file time
// with the time in the name breaking ties. Never the archive just made, never the newest;
// nothing at all when an archive's time is later than `now` (a clock set back would
// otherwise delete every new backup as the oldest).
CleanUp deleteOldArchives(const QString &backupFolder, int keep, const QString &justMade,
                          const QDateTime &now);
// True when the newest archive made by the program is older than `days` days, or there is
// none. Archives dated after `now` tell nothing about the last backup and are passed over.
bool backupOverdue(const QString &backupFolder, const QDateTime &now, int days = 7);

// The connection file of a server installation (connectString.vq): it names which database
// the installation uses, so a restore never puts an archived one in place.
bool isConnectionFileName(const QString &entryName);
// Why an entry may not be restored into the database folder, or an empty text: only the
// database file and the plain files a backup archives are restored; folder entries, entries
// in subfolders, the engine's journals (also when named as folders) and the files a restore
// keeps aside are refused.
QString restoreRefusalOf(const QString &entryName, bool folder);
// The registry value "keepBackups": how many of its archives the program keeps (default 30).
int keptBackups();
void setKeptBackups(int count);

// Removes the files a restore kept as *.before-restore (after a successful start).
void forgetReplacedFiles(const QString &databaseFolder);

} // namespace backup
