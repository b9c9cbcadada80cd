/*
 * Tests backup archives from their names to full restores: parsing the time out of archive names,
 * listing and pruning old archives, reading the kept-count setting, checking zip entry names, and
 * BackupService creating, verifying and restoring archives on each test engine. BackupTest builds
 * a new BackupService for every call, over the installation database, with the database folder as
 * source and home/zip as the backup folder. Archives are read back by zip::Reader and also checked
 * with the external tools unzip and python3, and malformed archives are built with python3's
 * zipfile. A restore is refused while a second connection is open, and every refused or cancelled
 * operation must leave files and data as they were.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestEngine.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "admin/BackupArchive.h"
#include "admin/BackupPage.h"
#include "admin/BackupService.h"
#include "admin/ZipArchive.h"
#include "core/Errors.h"
#include "core/ProgramSettings.h"
#include "data/Database.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using kovrel::lang;

// Runs a tool; its exit code, and its output in `output`.
int runTool(const QString &program, const QStringList &arguments, QString *output = nullptr) {
    // Stdout and stderr are merged and read only after the process ends. A timeout after 120 s or
    // a crash gives -1 and leaves output unset; otherwise the exit code is returned.
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000))
        return -1;
    if (output)
        *output = QString::fromUtf8(process.readAll());
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

// Every file below the folder, as paths relative to it.
QStringList filesBelow(const QString &folder) {
    QStringList files;
    // Hidden and system files are included so that no stray file escapes the comparisons, and the
    // list is sorted so two listings compare equal whatever order the iterator used.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

TEST(BackupNames, DigitsOfTheArchiveName) {
    const struct {
        QDateTime time;
        const char *name;
    } cases[] = {
        {{QDate(2006, 3, 5), QTime(14, 7, 9, 45)}, "BACKUP_2006030514070945.zip"},
        {{QDate(2006, 10, 15), QTime(9, 0, 0, 5)}, "BACKUP_2006101509000005.zip"},
        {{QDate(2026, 12, 31), QTime(23, 59, 59, 123)}, "BACKUP_20261231235959123.zip"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(backup::archiveName(c.time), c.name);
        EXPECT_EQ(backup::madeAt(c.name), c.time) << c.name;
    }
    // A name too short, a name without the prefix and a name with a further suffix all give no
    // time.
    for (const char *other : {"BACKUP_2006.zip", "mine.zip", "BACKUP_2006030514070945.zip.bak"})
        EXPECT_FALSE(backup::madeAt(other).has_value()) << other;
}

TEST(BackupNames, TheListShowsZipFilesOfAnyCaseOnly) {
    QTemporaryDir dir;
    for (const char *name : {"b.zip", "A.ZIP", "c.Zip", "d.zip.bak", "e.txt", "zip"})
        writeFile(dir.filePath(name), "x");
    // A folder named like an archive must not be listed, and a missing folder gives an empty list
    // instead of failing.
    QDir(dir.path()).mkdir("folder.zip");
    QStringList listed;
    for (const backup::ListedArchive &archive : backup::listArchives(dir.path()))
        listed << archive.fileName;
    EXPECT_EQ(listed, QStringList({"A.ZIP", "b.zip", "c.Zip"}));
    EXPECT_TRUE(backup::listArchives(dir.filePath("missing")).isEmpty());
}

// An archive file with the time of its name as its file time, as the program makes it.
void writeArchiveFile(const QString &path, const QDateTime &fileTime) {
    writeFile(path, "x");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // The file time must be set explicitly because writeFile stamps the file with the current
    // time.
    file.setFileTime(fileTime, QFileDevice::FileModificationTime);
}

void writeMadeArchives(const QString &folder, const QStringList &names) {
    for (const QString &name : names)
        writeArchiveFile(QDir(folder).filePath(name), *backup::madeAt(name));
}

QStringList filesIn(const QString &folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

TEST(BackupNames, OldArchivesGoOnlyWhenMadeByTheProgram) {
    QTemporaryDir dir;
    const QStringList made = {"BACKUP_2026010100000005.zip", "BACKUP_20260102000000123.zip",
                              "BACKUP_2026010300000045.zip"};
    writeMadeArchives(dir.path(), made);
    writeFile(dir.filePath("handmade.zip"), "x");
    const QDateTime newest = *backup::madeAt(made.last());
    // The newest archive is from 3 Jan: 6 days later a backup is not yet due, 8 days later it is.
    EXPECT_FALSE(backup::backupOverdue(dir.path(), newest.addDays(6)));
    EXPECT_TRUE(backup::backupOverdue(dir.path(), newest.addDays(8)));
    // With two kept, only the 1 Jan archive is deleted. handmade.zip is not a program name, so it
    // is neither counted nor deleted.
    EXPECT_EQ(backup::deleteOldArchives(dir.path(), 2, made.last(), newest.addDays(1)).deleted, 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              QStringList(
                  {"BACKUP_20260102000000123.zip", "BACKUP_2026010300000045.zip", "handmade.zip"}));
    QTemporaryDir empty;
    // A folder without archives holds no backup, so one is due at any time.
    EXPECT_TRUE(backup::backupOverdue(empty.path(), newest));
}

// Archives are ordered by their file time; the one just made and the newest always stay.
TEST(BackupNames, CleanUpKeepsTheNewestByFileTimeAndTheArchiveJustMade) {
    QTemporaryDir dir;
    const QDateTime day(QDate(2026, 6, 1), QTime(12, 0));
    // Named early but copied back in last: the newest file.
    writeArchiveFile(dir.filePath("BACKUP_2026010100000000.zip"), day.addSecs(300));
    writeArchiveFile(dir.filePath("BACKUP_2026050100000000.zip"), day.addSecs(100));
    writeArchiveFile(dir.filePath("BACKUP_2026050200000000.zip"), day.addSecs(200));
    // Made just now, yet the oldest file of all (a file system that keeps coarse times).
    writeArchiveFile(dir.filePath("BACKUP_2026060112000000.zip"), day);
    // File times are +300, +100, +200 and +0 seconds. Keeping one leaves the +300 file, and the
    // just-made +0 file stays too. The +100 and +200 files go, giving 2. The clock is not behind
    // because now (+400) lies after every name and file time.
    const backup::CleanUp cleanUp =
        backup::deleteOldArchives(dir.path(), 1, "BACKUP_2026060112000000.zip", day.addSecs(400));
    EXPECT_FALSE(cleanUp.clockBehind);
    EXPECT_EQ(cleanUp.deleted, 2);
    EXPECT_EQ(filesIn(dir.path()),
              QStringList({"BACKUP_2026010100000000.zip", "BACKUP_2026060112000000.zip"}));
}

// A clock set back behind the newest archive would make every new backup the oldest: nothing
// is deleted, the caller warns, and archives dated ahead tell nothing about the last backup.
TEST(BackupNames, AClockBehindTheNewestArchiveDeletesNothing) {
    QTemporaryDir dir;
    const QStringList ahead = {"BACKUP_2030010100000000.zip", "BACKUP_2030010200000000.zip",
                               "BACKUP_2030010300000000.zip"};
    writeMadeArchives(dir.path(), ahead);
    const QDateTime now(QDate(2026, 12, 13), QTime(10, 0));
    // The 2030 archives lie after now and are disregarded, so no backup made before now is known.
    EXPECT_TRUE(backup::backupOverdue(dir.path(), now)) << "no backup is known before now";
    const QString justMade = backup::archiveName(now);
    writeArchiveFile(dir.filePath(justMade), now);
    // The three 2030 file times are newer than the archive just made, so pruning would remove it
    // first. Nothing is deleted, and newest reports the 3 Jan 2030 time so the caller can warn.
    const backup::CleanUp cleanUp = backup::deleteOldArchives(dir.path(), 2, justMade, now);
    EXPECT_TRUE(cleanUp.clockBehind);
    EXPECT_EQ(cleanUp.newest, *backup::madeAt(ahead.last()));
    EXPECT_EQ(cleanUp.deleted, 0);
    EXPECT_EQ(filesIn(dir.path()).size(), 4);
    // Once an archive made at now exists, a backup is no longer due.
    EXPECT_FALSE(backup::backupOverdue(dir.path(), now));
}

TEST(BackupNames, OnlyTheDatabaseAndPlainFilesAreRestored) {
    const struct {
        const char *name;
        bool folder;
        const char *refusal; // empty: restored
    } cases[] = {
        {"kovreldb.db", false, ""},
        {"notes.txt", false, ""},
        {"connectString.vq", false, ""}, // left out with a note, never refused
        {"kovreldb.db-shm/", true, "journal"},
        {"kovreldb.db-wal", false, "journal"},
        {"kovreldb.db-journal\\", false, "journal"},
        {"photos/", true, "folder"},
        {"sub/inner.txt", false, "subfolder"},
        {"kovreldb.db.before-restore", false, "keeps aside"},
    };
    for (const auto &c : cases) {
        // Each refusal text must contain the word for its reason. Journal names are refused
        // whether they come as a folder, a plain file or with a trailing backslash.
        const QString refusal = backup::restoreRefusalOf(c.name, c.folder);
        if (*c.refusal == 0)
            EXPECT_TRUE(refusal.isEmpty()) << c.name << ": " << refusal.toStdString();
        else
            EXPECT_TRUE(refusal.contains(QLatin1String(c.refusal))) << c.name;
    }
}

// The number of archives kept is read where every registry value lives; a number stored by an
// earlier version under the lower-case program name is carried over, never silently lost.
TEST(BackupSettings, TheKeptCountIsCarriedOverFromTheEarlierPlace) {
    const struct {
        const char *what;
        QVariant earlier;
        QVariant current;
        int kept;
    } cases[] = {
        {"nothing stored", {}, {}, 30},
        {"stored by an earlier version", 60, {}, 60},
        {"stored in both places", 60, 12, 12},
        {"a count that makes no sense", {}, 0, 30},
    };
    for (const auto &c : cases) {
        // Each case builds its own installation, so settings written by one case cannot reach the
        // next.
        SCOPED_TRACE(c.what);
        TestInstallation inst(false); // the settings go into its own folder
        QSettings earlier("Halvorn", "kovrel");
        if (c.earlier.isValid())
            earlier.setValue("keepBackups", c.earlier);
        // sync writes the earlier-place value to storage before keptBackups reads it.
        earlier.sync();
        if (c.current.isValid())
            kovrel::programSettings().setValue("keepBackups", c.current);
        // Nothing stored gives the default 30. Only 60 in the earlier place gives 60. With 60
        // there and 12 in the current place, the current 12 wins. A current 0 is disregarded,
        // giving 30.
        EXPECT_EQ(backup::keptBackups(), c.kept);
        // A second read must give the same count, so carrying the value over does not change the
        // answer.
        EXPECT_EQ(backup::keptBackups(), c.kept) << "read again";
    }
}

TEST(ZipNames, UnsafeEntryNames) {
    const struct {
        const char *name;
        bool safe;
    } cases[] = {
        {"kovreldb.db", true}, {"sub/file.txt", true}, {"a..b", true},
        {"../../evil", false}, {"sub/../../x", false}, {"/etc/evil", false},
        {"..\\evil", false},   {"C:/evil", false},     {"c:evil", false},
        {"", false},
    };
    // Whole ".." components, leading slashes, drive letters with or without a slash, backslashes
    // and the empty name are refused. "a..b" is an ordinary name because ".." is not a whole
    // component there.
    for (const auto &c : cases)
        EXPECT_EQ(zip::unsafeNameReason(c.name).isEmpty(), c.safe) << c.name;
}

// The files this process holds open.
qsizetype openFiles() {
    // Counts the entries of /proc/self/fd, so this check depends on /proc, as on Linux.
    return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size();
}

TEST(ZipReading, AnArchiveWithADamagedDirectoryIsRefusedAndLeftClosed) {
    QTemporaryDir dir;
    writeFile(dir.filePath("a.txt"), "first");
    writeFile(dir.filePath("b.txt"), "second");
    const QString archive = dir.filePath("damaged.zip");
    {
        zip::Writer writer(archive);
        writer.addFile(dir.filePath("a.txt"), "a.txt");
        writer.addFile(dir.filePath("b.txt"), "b.txt");
        writer.finish();
    }
    // The second directory record loses its mark, as a cut or scrambled copy may.
    QByteArray bytes = contentOf(archive);
    // The search for the second central directory record starts just past the first one.
    const qsizetype second = bytes.indexOf("PK\x01\x02", bytes.indexOf("PK\x01\x02") + 1);
    ASSERT_GT(second, 0);
    // Only these four bytes change, so the local entries stay intact and just the directory is
    // unreadable.
    bytes.replace(second, 4, "PK\x02\x01");
    writeFile(archive, bytes);

    const qsizetype before = openFiles();
    // Three tries show that the archive is refused the same way each time and that its file is
    // released, which the descriptor count then confirms.
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_TRUE(failureOf([&] { zip::Reader reader(archive); }).contains("is damaged"));
    EXPECT_EQ(openFiles(), before) << "every refused archive is closed again";
}

class BackupTest : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    QString backups() const { return inst.home() + "/zip"; }
    QString databaseFolder() const { return inst.folders().database; }
    // A new service for every call means no state carries over between createBackup and restore.
    BackupService service() { return BackupService(inst.db(), {databaseFolder(), backups()}); }
    QString liveFile() const { return databaseFolder() + "/kovreldb.db"; }

    int groups(Database &db) { return db.scalar("SELECT count(*) FROM grupe").toInt(); }
    void addGroup(Database &db, const QString &name) {
        db.inTransaction([&] {
            db.insertRow("grupe", {{"group_name", name}, {"random", 1}, {"kreiraoId", 1}});
        });
    }
    // The database of an archive, unpacked into `folder`.
    QString unpackDatabase(const QString &archive, const QString &folder) {
        // Only the kovreldb.db entry is extracted. The path is returned even if the archive holds
        // no such entry.
        zip::Reader reader(archive);
        for (int i = 0; i < reader.entries().size(); ++i)
            if (reader.entries().at(i).name == "kovreldb.db")
                reader.extract(i, folder + "/kovreldb.db");
        return folder + "/kovreldb.db";
    }
};

TEST_P(BackupTest, ABackupHoldsTheDataAndTheFolderFilesAndOtherToolsReadIt) {
    addGroup(inst.db(), "Monitors");
    writeFile(databaseFolder() + "/notes.txt", "kept beside the database");
    writeFile(databaseFolder() + "/sub/inner.txt", "not archived");
    const QString archive = service().createBackup().archive;
    ASSERT_TRUE(QFileInfo(archive).isFile());
    EXPECT_EQ(QFileInfo(archive).absolutePath(), QFileInfo(backups()).absoluteFilePath());
    EXPECT_TRUE(backup::madeAt(QFileInfo(archive).fileName()).has_value());

    QStringList names;
    const zip::Reader reader(archive);
    for (const zip::Entry &entry : reader.entries())
        names << entry.name;
    // Entries are bare names in name order. PostgreSQL installations also archive their connection
    // file, which sorts first.
    QStringList expected = {"kovreldb.db", "notes.txt"};
    if (inst.engine() == TestEngine::PostgreSQL)
        expected.prepend("connectString.vq");
    EXPECT_EQ(names, expected) << "bare names, by name, no journals, no subfolder";

    QString output;
    // unzip -t checks every entry's CRC. The python script then checks the layout the program
    // writes.
    EXPECT_EQ(runTool("unzip", {"-t", archive}, &output), 0) << output.toStdString();
    const char *python = R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
for i in z.infolist():
    assert i.compress_type == zipfile.ZIP_DEFLATED, i
    assert i.flag_bits & 2, i          # maximum compression
    assert not i.flag_bits & 8, i      # sizes in the local header, no data descriptor
    assert i.extra == b'' and i.comment == b'' and i.external_attr == 0, i
assert z.comment == b''
print('ok')
)";
    EXPECT_EQ(runTool("python3", {"-c", python, archive}, &output), 0) << output.toStdString();

    QTemporaryDir check;
    const QString unpacked = unpackDatabase(archive, check.path());
    if (inst.engine() == TestEngine::SQLite) {
        // Bytes 18 and 19 of an SQLite header are the file format's write and read versions.
        const QByteArray header = contentOf(unpacked).left(20);
        ASSERT_EQ(header.size(), 20);
        EXPECT_EQ(header.at(18), 1) << "the copied pages keep a rollback journal, not WAL";
        EXPECT_EQ(header.at(19), 1);
    }
    // checkDatabaseFile returns row counts by table. The archived group count must equal the live
    // one because nothing was written after the backup.
    const auto counts = BackupService::checkDatabaseFile(unpacked);
    EXPECT_EQ(counts.value("grupe"), groups(inst.db()));
}

// The snapshot is checked in a thread of its own while its archive is written and read back:
// a backup cancelled at either step stops that check and leaves nothing behind.
TEST_P(BackupTest, ACancelledBackupLeavesNothingBehind) {
    addGroup(inst.db(), "Monitors");
    for (const bool whileReadingBack : {false, true}) {
        bool written = false;
        // Returning false cancels. In the first pass the very first call cancels, during writing.
        // In the second pass it returns true until done reaches total, marking the write finished,
        // and the next call, during read-back, cancels.
        const auto progress = [&](qint64 done, qint64 total) {
            if (!whileReadingBack || written)
                return false;
            written = done == total;
            return true;
        };
        EXPECT_THROW(service().createBackup(30, progress), zip::TransferCancelled)
            << whileReadingBack;
        EXPECT_EQ(written, whileReadingBack);
        // Neither the partial archive nor any other file may be left in the backup folder.
        EXPECT_EQ(filesBelow(backups()), QStringList()) << whileReadingBack;
    }
    // A cancelled run leaves nothing that would stop the next backup.
    EXPECT_TRUE(QFileInfo(service().createBackup().archive).isFile());
}

TEST_P(BackupTest, ABackupDuringWritesIsAConsistentSnapshot) {
    std::atomic<bool> stop = false;
    std::atomic<int> written = 0;
    std::thread writer([&] {
        // The writer uses its own connection, so its commits run concurrently with the backup's
        // snapshot.
        Database db(inst.db().settings(), "writer");
        for (int i = 0; !stop; ++i) {
            addGroup(db, QString("Sale %1").arg(i, 6, 10, QChar('0')));
            written = i + 1;
        }
    });
    // Waiting for 20 rows makes the backup start while writes are steadily under way.
    while (written < 20)
        std::this_thread::yield();
    // before and after bracket the rows committed around the backup, and the snapshot's count must
    // fall between them.
    const int before = written;
    QString archive;
    const QString failure = failureOf([&] { archive = service().createBackup().archive; });
    const int after = written;
    stop = true;
    writer.join();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    QTemporaryDir check;
    const QString copy = unpackDatabase(archive, check.path());
    EXPECT_FALSE(BackupService::checkDatabaseFile(copy).isEmpty()) << "integrity_check passed";
    ConnectionSettings settings;
    settings.sqliteFile = copy;
    // The unpacked copy is opened as an SQLite file, whatever the engine of the installation.
    Database restored(settings, "archived");
    const int archived =
        restored.scalar("SELECT count(*) FROM grupe WHERE group_name LIKE 'Sale %'").toInt();
    EXPECT_GE(archived, before);
    EXPECT_LE(archived, after + 1); // the last one may be committed but not yet counted
    // Names are padded to six digits so that the text maximum equals the numeric one. For example,
    // 25 archived rows must have "Sale 000024" as their maximum, and with unique names counted
    // from 0 that means rows 0 to 24 are all present.
    EXPECT_EQ(restored.scalar("SELECT max(group_name) FROM grupe WHERE group_name LIKE 'Sale %'")
                  .toString(),
              QString("Sale %1").arg(archived - 1, 6, 10, QChar('0')))
        << "every sale up to the snapshot, none missing";
}

TEST_P(BackupTest, RestoreBringsTheBackupBackAndKeepsTheReplacedData) {
    addGroup(inst.db(), "Kept");
    const QString archive = service().createBackup().archive;
    addGroup(inst.db(), "Added after the backup");
    const int withLater = groups(inst.db());

    // The restore first backs up the current data and then replaces it, and the existing
    // connection goes on working.
    service().restore(archive);
    EXPECT_EQ(groups(inst.db()), withLater - 1) << "the connection works on the restored data";
    QStringList made = QDir(backups()).entryList({"BACKUP_*.zip"}, QDir::Files);
    // Sorting by madeAt instead of by text matters: within one second, "…45.zip" sorts after
    // "…123.zip" as text even though 45 ms comes first.
    std::sort(made.begin(), made.end(), [](const QString &a, const QString &b) {
        return *backup::madeAt(a) < *backup::madeAt(b);
    });
    ASSERT_EQ(made.size(), 2) << "the data before the restore was backed up first";
    if (inst.engine() == TestEngine::SQLite) {
        // On SQLite the replaced file stays beside the database as .before-restore until
        // forgetReplacedFiles removes it.
        EXPECT_TRUE(QFile::exists(liveFile() + ".before-restore"));
        backup::forgetReplacedFiles(databaseFolder());
        EXPECT_FALSE(QFile::exists(liveFile() + ".before-restore"));
    }
    // The later archive is the one the restore made, which still holds the group added after the
    // first backup.
    service().restore(QDir(backups()).filePath(made.last()));
    EXPECT_EQ(groups(inst.db()), withLater) << "and that backup undoes the restore";
}

TEST_P(BackupTest, RestoreIsRefusedWhileAnotherWorkstationIsConnected) {
    const QString archive = service().createBackup().archive;
    addGroup(inst.db(), "Today's work");
    // While this second connection is open, the restore is refused and today's group survives.
    // After reset, the restore goes ahead and drops it.
    auto other = inst.openSecondConnection();
    EXPECT_EQ(failureOf([&] { service().restore(archive); }),
              BackupService::otherWorkstationMessage());
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM grupe WHERE group_name='Today''s work'"), 1);
    other.reset();
    service().restore(archive);
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM grupe WHERE group_name='Today''s work'"), 0);
}

// A refused restore writes and deletes nothing: no archive goes, the one chosen included.
TEST_P(BackupTest, RefusedRestoresDeleteNoArchive) {
    for (int i = 0; i < 3; ++i)
        service().createBackup(3);
    const QStringList before = filesBelow(backups());
    ASSERT_EQ(before.size(), 3);
    const QString oldest = QDir(backups()).filePath(before.first());
    auto other = inst.openSecondConnection();
    // Repeated refusals must neither create nor delete any archive, including the oldest one,
    // which is the one chosen.
    for (int attempt = 0; attempt < 5; ++attempt)
        EXPECT_EQ(failureOf([&] { service().restore(oldest); }),
                  BackupService::otherWorkstationMessage());
    EXPECT_EQ(filesBelow(backups()), before);
    other.reset();
    const BackupOutcome restored = service().restore(oldest);
    EXPECT_TRUE(restored.notes.isEmpty());
    EXPECT_TRUE(QFileInfo(restored.archive).isFile()) << "the replaced data was backed up";
    // Three archives from before plus the one the restore made give 4.
    EXPECT_EQ(filesBelow(backups()).size(), 4) << "a restore deletes no archive";
}

// The very case a shop restores for: a database too damaged to be copied whole. Its files are
// kept as they are, and the restore goes on.
TEST_P(BackupTest, ADamagedDatabaseIsKeptAsARawCopyAndRestored) {
    if (inst.engine() != TestEngine::SQLite)
        GTEST_SKIP() << "a server keeps its own files";
    addGroup(inst.db(), "Kept");
    const QString archive = service().createBackup().archive;
    const int archived = groups(inst.db());
    // Rows enough for pages of their own at the end of the file, then those pages broken.
    inst.db().inTransaction([&] {
        for (int i = 0; i < 600; ++i)
            inst.db().insertRow(
                "grupe",
                {{"group_name", QString("Group %1").arg(i)}, {"random", 1}, {"kreiraoId", 1}});
    });
    inst.db().closeAllQueries();
    {
        QFile live(liveFile());
        ASSERT_TRUE(live.open(QIODevice::ReadWrite));
        QByteArray bytes = live.readAll();
        constexpr int pageSize = 4096;
        // The loop starts four pages from the end. With 40 pages, pages 36 to 39 each get their
        // first byte overwritten, assuming 4096-byte pages.
        for (qsizetype page = bytes.size() / pageSize - 4; page * pageSize < bytes.size(); ++page)
            bytes[page * pageSize] = static_cast<char>(0x55); // no page of any kind
        live.seek(0);
        live.write(bytes);
    }
    const QByteArray damaged = contentOf(liveFile());

    // The damaged live file cannot be backed up first, so no archive is returned. Instead one note
    // names the folder holding the raw copy.
    const BackupOutcome restored = service().restore(archive);
    EXPECT_TRUE(restored.archive.isEmpty());
    ASSERT_EQ(restored.notes.size(), 1);
    EXPECT_TRUE(restored.notes.first().contains("damaged")) << restored.notes.first().toStdString();
    QDir raw(backups());
    const QStringList copies = raw.entryList({"*.damaged-database"}, QDir::Dirs);
    ASSERT_EQ(copies.size(), 1);
    EXPECT_TRUE(restored.notes.first().contains(copies.first()));
    // Every page as it was; the header shows the journal mode the hold switched to.
    EXPECT_TRUE(contentOf(raw.filePath(copies.first() + "/kovreldb.db")).mid(100) ==
                damaged.mid(100));
    // Despite the damage, the restore still brings back the archived rows.
    EXPECT_EQ(groups(inst.db()), archived);
}

// A server shop's archive holds its connection file; restoring it on another installation
// must not switch that installation over to the server.
TEST_P(BackupTest, TheConnectionFileIsNeverRestored) {
    const QString archive = service().createBackup().archive;
    const QString withConnection = backups() + "/with-connection.zip";
    // The script copies every entry except the connection file, then adds a connection file that
    // names the server shop-server.
    const char *python = R"(
import sys, zipfile
source, target = zipfile.ZipFile(sys.argv[1]), zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED)
for info in source.infolist():
    if info.filename != 'connectString.vq':
        target.writestr(info.filename, source.read(info))
target.writestr('connectString.vq', 'Driver=PostgreSQL\r\nServer=shop-server\r\nDatabase=kovrel\r\n')
target.close()
)";
    QString output;
    ASSERT_EQ(runTool("python3", {"-c", python, archive, withConnection}, &output), 0)
        << output.toStdString();
    const QByteArray ownConnection = contentOf(databaseFolder() + "/connectString.vq");

    const BackupOutcome restored = service().restore(withConnection);
    ASSERT_EQ(restored.notes.size(), 1);
    // The single note names the server from the connection file that was left out.
    EXPECT_TRUE(restored.notes.first().contains("shop-server"))
        << restored.notes.first().toStdString();
    EXPECT_TRUE(contentOf(databaseFolder() + "/connectString.vq") == ownConnection)
        << "the installation keeps its own database";
}

// The limits a restore applies are checked when the backup is verified: a backup that would
// be refused later is refused now, while the shop can still act.
TEST_P(BackupTest, AVerifiedArchiveAlwaysRestores) {
    // 30 << 20 bytes is 30 MiB of zeros placed beside the database.
    writeFile(databaseFolder() + "/zeros.bin", QByteArray(30 << 20, '\0'));
    const QString failure = failureOf([&] { service().createBackup(); });
    EXPECT_TRUE(failure.startsWith(lang(LanguageLine::BackupNotVerified))) << failure.toStdString();
    EXPECT_TRUE(failure.contains("more than a backup ever holds")) << failure.toStdString();
    // A backup refused at verification leaves no archive behind.
    EXPECT_TRUE(filesBelow(backups()).isEmpty());

    QFile::remove(databaseFolder() + "/zeros.bin");
    const QString archive = service().createBackup().archive;
    // Without the large file, the backup verifies and the restore succeeds.
    EXPECT_TRUE(failureOf([&] { service().restore(archive); }).isEmpty());
}

TEST_P(BackupTest, AnInterruptedRestoreLeavesTheDatabaseByteForByte) {
    const QString archive = service().createBackup().archive;
    addGroup(inst.db(), "Today's work");
    inst.db().closeAllQueries();
    const QByteArray before = contentOf(liveFile());
    inst.db().reopen();

    // Cancelled half-way through unpacking.
    bool asked = false;
    EXPECT_THROW(service().restore(archive,
                                   [&](qint64 done, qint64 total) {
                                       asked = true;
                                       // With 1000 bytes in total, the callback returns true while
                                       // done is below 500 and cancels at the first call with 500
                                       // or more.
                                       return done < total / 2;
                                   }),
                 zip::TransferCancelled);
    EXPECT_TRUE(asked);
    // A damaged database entry.
    QFile::copy(archive, backups() + "/damaged.zip");
    {
        QFile damaged(backups() + "/damaged.zip");
        ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
        QByteArray bytes = damaged.readAll();
        // 64 bytes starting 40 bytes past the first occurrence of the entry's name are flipped, so
        // unpacking that entry fails.
        const qsizetype data = bytes.indexOf("kovreldb.db") + 40;
        for (qsizetype i = data; i < data + 64; ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
        damaged.seek(0);
        damaged.write(bytes);
    }
    EXPECT_FALSE(failureOf([&] { service().restore(backups() + "/damaged.zip"); }).isEmpty());

    inst.db().closeAllQueries();
    // Holding the file against other workstations rewrites its header's journal mode and
    // change counter; every page of data stays as it was.
    constexpr int headerSize = 100;
    EXPECT_TRUE(contentOf(liveFile()).mid(headerSize) == before.mid(headerSize))
        << "the database file is untouched";
    inst.db().reopen();
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM grupe WHERE group_name='Today''s work'"), 1);
    // A failed restore leaves no .before-restore file behind.
    EXPECT_FALSE(QFile::exists(liveFile() + ".before-restore"));
    EXPECT_EQ(QDir(inst.home()).entryList({"database.*"}, QDir::AllEntries | QDir::Hidden),
              QStringList())
        << "no temporary folder is left";
}

// Archives made by hand, as an attacker or a broken copy would.
class HostileArchiveTest : public BackupTest {
protected:
    QString makeArchive(const char *kind) {
        // Each kind adds one bad entry after a dummy kovreldb.db; the result is written as
        // kind.zip in the backup folder.
        const QString path = backups() + QString("/%1.zip").arg(kind);
        QDir().mkpath(backups());
        const char *python = R"(
import sys, zipfile, zlib
kind, path = sys.argv[1], sys.argv[2]
z = zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED)
z.writestr('kovreldb.db', 'SQLite format 3' * 100)
if kind == 'traversal': z.writestr('../../evil', 'x')
if kind == 'absolute': z.writestr('/tmp/kovrel-evil', 'x')
if kind == 'backslash': z.writestr('..\\..\\evil', 'x')
if kind == 'symlink':
    info = zipfile.ZipInfo('link'); info.create_system = 3
    info.external_attr = (0o120777 << 16); z.writestr(info, '../../evil')
if kind == 'shm-folder': z.writestr('kovreldb.db-shm/', '')
if kind == 'subfolder': z.writestr('sub/inner.txt', 'x')
if kind == 'journal': z.writestr('kovreldb.db-wal', 'x')
if kind == 'bomb':
    with z.open('zeros.bin', 'w') as f:
        block = bytes(1 << 20)
        for _ in range(200): f.write(block)
z.close()
if kind == 'truncated':
    data = open(path, 'rb').read(); open(path, 'wb').write(data[:len(data) // 2])
)";
        QString output;
        EXPECT_EQ(runTool("python3", {"-c", python, kind, path}, &output), 0)
            << output.toStdString();
        return path;
    }
};

TEST_P(HostileArchiveTest, IsRefusedWithNothingWrittenOutside) {
    // Taken before any archive is made. filesBelow compares names only, so writes inside the
    // database file do not count.
    const QStringList outsideBefore = filesBelow(inst.home());
    addGroup(inst.db(), "Today's work");
    const struct {
        const char *kind;
        const char *reason;
    } cases[] = {
        {"traversal", "outside the folder"},
        {"absolute", "absolute path"},
        {"backslash", "backslash"},
        {"symlink", "symbolic link"},
        {"bomb", "unpack to 200 MB"},
        {"truncated", "damaged or incomplete"},
        {"shm-folder", "journal"},
        {"subfolder", "subfolder"},
        {"journal", "journal"},
    };
    for (const auto &c : cases) {
        // The bomb entry is 200 blocks of 1 MiB zeros, 200 MiB unpacked. The symlink entry carries
        // the Unix link mode 0o120777 in the high bits of its external attributes.
        const QString archive = makeArchive(c.kind);
        const QString failure = failureOf([&] { service().restore(archive); });
        EXPECT_TRUE(failure.contains(c.reason)) << c.kind << ": " << failure.toStdString();
        // Removing each archive after its case keeps the cases from piling up in the folder.
        QFile::remove(archive);
    }
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM grupe WHERE group_name='Today''s work'"), 1);
    QStringList outsideAfter = filesBelow(inst.home());
    // bomb.zip is left out of the comparison.
    outsideAfter.removeAll("zip/bomb.zip");
    EXPECT_EQ(outsideAfter, outsideBefore);
    // The traversal and absolute-path entries must not have been written at the places they name.
    EXPECT_FALSE(QFile::exists(QDir(inst.home()).filePath("../../evil")));
    EXPECT_FALSE(QFile::exists("/tmp/kovrel-evil"));
}

TEST_P(BackupTest, ThePageBacksUpListsDeletesAndRestoresAfterAsking) {
    ScriptedDialogs dialogs;
    BackupPage page;
    page.applyLanguage();
    page.refreshList();
    auto *list = childNamed<QTableWidget>(&page, "zipAdmin");
    // With no archives, the list still shows one empty row.
    EXPECT_EQ(list->rowCount(), 1) << "one empty row without archives";
    auto click = [&](const char *button) { childNamed<QPushButton>(&page, button)->click(); };

    click("btnZipBackup");
    ASSERT_EQ(list->rowCount(), 2) << dialogs.lastError().toStdString();
    const QString first = list->item(0, 0)->text();
    EXPECT_TRUE(backup::madeAt(first).has_value()) << first.toStdString();
    // Column 3 of the row shows the database folder the archive was made from.
    EXPECT_EQ(QDir::cleanPath(list->item(0, 3)->text()), QDir::cleanPath(databaseFolder()));
    addGroup(inst.db(), "After the backup");

    list->setCurrentCell(0, 0);
    // The first answer is no, so the data stays. The question asked must match restoreQuestion for
    // the chosen name.
    dialogs.yesNoAnswers << false;
    click("btnZipRestore");
    EXPECT_EQ(dialogs.questions.last(), BackupPage::restoreQuestion(first));
    dialogs.yesNoAnswers << true;
    click("btnZipRestore");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM grupe WHERE group_name='After the backup'"),
              0);
    // The restore reports through a warning, not through a plain message.
    EXPECT_EQ(dialogs.warnings.last(), BackupPage::restoredNotice());
    EXPECT_TRUE(dialogs.plainMessages.isEmpty()) << "the restore speaks in the program's own box";
    // The third row is the backup the restore made before replacing the data.
    EXPECT_EQ(list->rowCount(), 3) << "with the backup made before the restore";

    // Names with two and three digits of milliseconds need not list in the order made.
    auto selectFirst = [&] {
        list->setCurrentItem(list->findItems(first, Qt::MatchExactly).at(0));
    };
    selectFirst();
    // Two answers are queued: the first delete click is declined and keeps 3 rows, the second is
    // accepted and removes the file.
    dialogs.yesNoAnswers << false << true;
    click("btnZipDeleteBackup");
    EXPECT_EQ(list->rowCount(), 3);
    selectFirst();
    click("btnZipDeleteBackup");
    EXPECT_EQ(dialogs.questions.last(), BackupPage::deleteQuestion(first));
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_FALSE(QFile::exists(backups() + "/" + first));
}

KOVREL_ON_EVERY_ENGINE(BackupTest);
KOVREL_ON_EVERY_ENGINE(HostileArchiveTest);

} // namespace
