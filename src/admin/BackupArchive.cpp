/*
 * Names, lists, ranks and prunes the zip archives in a backup folder, and judges which files and
 * archive entries a backup or restore may touch. Archive names carry their time to the
 * millisecond, and madeAt reads that time back. Archives whose names madeAt cannot read are listed
 * but never ranked, pruned or counted for the overdue check. Ranking is newest first by file time,
 * and pruning is skipped whenever any archive looks newer than the present clock.
 */
#include "admin/BackupArchive.h"

#include "core/ProgramSettings.h"
#include "data/ConnectString.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSettings>
#include <algorithm>

namespace backup {
namespace {

// Width 2 is a minimum, so msec 7 gives "07" but 123 keeps all three digits, which is why madeAt
// accepts two or three.
QString twoDigits(int value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The database file, its journals and anything a restore set aside are kept out of archives.
bool isLiveDatabaseFile(const QString &name) {
    return name == QLatin1String(databaseFileName) || isJournalName(name) ||
           name.endsWith(QLatin1String(replacedSuffix));
}

struct MadeArchive {
    QString fileName;
    QDateTime fileTime;
    QDateTime nameTime;

    // The later of the two times, used to spot archives that look newer than the clock.
    QDateTime latest() const { return std::max(fileTime, nameTime); }
};

// The program's archives, newest first: by file time, the name's time breaking ties.
QList<MadeArchive> madeArchives(const QString &backupFolder) {
    QList<MadeArchive> made;
    for (const ListedArchive &archive : listArchives(backupFolder))
        if (const auto time = madeAt(archive.fileName))
            made.append({archive.fileName, archive.modified, *time});
    // The sort is stable, so archives equal in both times keep the name order that listArchives
    // gives.
    std::stable_sort(made.begin(), made.end(), [](const MadeArchive &a, const MadeArchive &b) {
        return a.fileTime != b.fileTime ? a.fileTime > b.fileTime : a.nameTime > b.nameTime;
    });
    return made;
}

// For example, "data//" becomes "data".
QString withoutTrailingSeparators(QString name) {
    while (name.endsWith(u'/') || name.endsWith(u'\\'))
        name.chop(1);
    return name;
}

} // namespace

bool isJournalName(const QString &fileName) {
    const QString database = QString::fromLatin1(databaseFileName);
    return fileName == database + QStringLiteral("-wal") ||
           fileName == database + QStringLiteral("-shm") ||
           fileName == database + QStringLiteral("-journal");
}

QString archiveName(const QDateTime &time) {
    const QDate date = time.date();
    const QTime clock = time.time();
    return QStringLiteral("BACKUP_") + QString::number(date.year()) + twoDigits(date.month()) +
           twoDigits(date.day()) + twoDigits(clock.hour()) + twoDigits(clock.minute()) +
           twoDigits(clock.second()) + twoDigits(clock.msec()) + QStringLiteral(".zip");
}

std::optional<QDateTime> madeAt(const QString &fileName) {
    // Fourteen digits of date and time, then two or three of milliseconds, in either letter case;
    // digits that name no real time, such as month 13, give nullopt.
    static const QRegularExpression pattern(QStringLiteral("^BACKUP_(\\d{14})(\\d{2,3})\\.zip$"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(fileName);
    if (!match.hasMatch())
        return std::nullopt;
    QDateTime time = QDateTime::fromString(match.captured(1), QStringLiteral("yyyyMMddHHmmss"));
    if (!time.isValid())
        return std::nullopt;
    // For example, "07" adds 7 ms and "123" adds 123 ms.
    return time.addMSecs(match.captured(2).toInt());
}

bool isArchiveName(const QString &fileName) {
    // Any file ending in .zip counts, in any letter case; only those that madeAt reads are ranked.
    return fileName.toUpper().endsWith(QLatin1String(".ZIP"));
}

QList<ListedArchive> listArchives(const QString &backupFolder) {
    QList<ListedArchive> archives;
    // Hidden files are included, sorted by name; folders are not listed.
    const QFileInfoList files =
        QDir(backupFolder).entryInfoList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QFileInfo &file : files)
        if (isArchiveName(file.fileName()))
            archives.append({file.fileName(), file.lastModified()});
    return archives;
}

// Only files directly in the database folder are taken, the live ones excepted.
QStringList filesToArchive(const QString &databaseFolder) {
    QStringList files;
    for (const QString &name :
         QDir(databaseFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name))
        if (!isLiveDatabaseFile(name))
            files << name;
    return files;
}

CleanUp deleteOldArchives(const QString &backupFolder, int keep, const QString &justMade,
                          const QDateTime &now) {
    const QList<MadeArchive> made = madeArchives(backupFolder);
    CleanUp result;
    // Any archive dated after now means the clock is behind; the newest such time is reported and
    // nothing is deleted.
    for (const MadeArchive &archive : made)
        if (archive.latest() > now && (!result.clockBehind || archive.latest() > result.newest)) {
            result.clockBehind = true;
            result.newest = archive.latest();
        }
    if (result.clockBehind)
        return result;
    // At least one archive is kept even when keep is 0 or negative. With 5 archives and keep 3,
    // indexes 3 and 4 are removed unless one of them is justMade, and only successful removals are
    // counted.
    for (qsizetype i = std::max(keep, 1); i < made.size(); ++i) {
        if (made.at(i).fileName == justMade)
            continue;
        result.deleted += QFile::remove(QDir(backupFolder).filePath(made.at(i).fileName)) ? 1 : 0;
    }
    return result;
}

bool backupOverdue(const QString &backupFolder, const QDateTime &now, int days) {
    // Archives dated after now are skipped, and the newest one at or before now decides. With days
    // 7, an archive made 8 days ago makes a backup overdue, and so does having no archive at all.
    for (const MadeArchive &archive : madeArchives(backupFolder))
        if (archive.nameTime <= now)
            return archive.nameTime.addDays(days) < now;
    return true;
}

bool isConnectionFileName(const QString &entryName) {
    return entryName.compare(QLatin1String(connectstring::fileName), Qt::CaseInsensitive) == 0;
}

QString restoreRefusalOf(const QString &entryName, bool folder) {
    // The checks run in this order, so a journal name wins over every other reason; an empty
    // result means the entry may be restored.
    const QString name = withoutTrailingSeparators(entryName);
    if (isJournalName(name))
        return kovrel::lang(LanguageLine::EntryIsDatabaseJournal).arg(entryName);
    // A trailing separator marks a folder even when the entry is not flagged as one, as with
    // "data/".
    if (folder || name != entryName)
        return kovrel::lang(LanguageLine::EntryIsFolder).arg(entryName);
    if (name.contains(u'/') || name.contains(u'\\'))
        return kovrel::lang(LanguageLine::EntryInSubfolder).arg(entryName);
    if (name.endsWith(QLatin1String(replacedSuffix)))
        return kovrel::lang(LanguageLine::EntryKeptAsideByRestore).arg(entryName);
    return {};
}

int keptBackups() {
    constexpr int defaultKept = 30;
    const QString key = QStringLiteral("keepBackups");
    QSettings settings = kovrel::programSettings();
    if (!settings.contains(key)) {
        // Earlier versions kept this one value under the program's lower-case name; it is
        // carried over, so a shop never loses more archives than it chose to keep.
        const QSettings earlier(QStringLiteral("Halvorn"), QStringLiteral("kovrel"));
        if (earlier.contains(key))
            settings.setValue(key, earlier.value(key));
    }
    // A stored value that is zero, negative or not a number falls back to 30.
    const int kept = settings.value(key, defaultKept).toInt();
    return kept > 0 ? kept : defaultKept;
}

void setKeptBackups(int count) {
    // The count is stored as given; keptBackups turns values below 1 into the default when
    // reading.
    kovrel::programSettings().setValue(QStringLiteral("keepBackups"), count);
}

void forgetReplacedFiles(const QString &databaseFolder) {
    const QDir folder(databaseFolder);
    const QFileInfoList kept =
        folder.entryInfoList({QStringLiteral("*") + QLatin1String(replacedSuffix)},
                             QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QFileInfo &file : kept) {
        // A link to a folder is removed as a link, leaving its target; a real folder is removed
        // with everything in it.
        if (file.isDir() && !file.isSymLink())
            QDir(file.absoluteFilePath()).removeRecursively();
        else
            QFile::remove(file.absoluteFilePath());
    }
}

} // namespace backup
