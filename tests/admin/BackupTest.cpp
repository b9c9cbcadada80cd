#include "support/ScriptedDialogs.h"
#include "support/TestEngine.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "admin/BackupArchive.h"
#include "admin/BackupPage.h"
#include "admin/BackupService.h"
#include "admin/ZipArchive.h"
#include "core/Errors.h"
#include "data/Database.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

using kovrel::lang;

void writeFile(const QString &path, const QByteArray &content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(content);
}

// Runs a tool; its exit code, and its output in `output`.
int runTool(const QString &program, const QStringList &arguments, QString *output = nullptr) {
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
    for (const char *other : {"BACKUP_2006.zip", "mine.zip", "BACKUP_2006030514070945.zip.bak"})
        EXPECT_FALSE(backup::madeAt(other).has_value()) << other;
}

TEST(BackupNames, TheListShowsZipFilesOfAnyCaseOnly) {
    QTemporaryDir dir;
    for (const char *name : {"b.zip", "A.ZIP", "c.Zip", "d.zip.bak", "e.txt", "zip"})
        writeFile(dir.filePath(name), "x");
    QDir(dir.path()).mkdir("folder.zip");
    QStringList listed;
    for (const backup::ListedArchive &archive : backup::listArchives(dir.path()))
        listed << archive.fileName;
    EXPECT_EQ(listed, QStringList({"A.ZIP", "b.zip", "c.Zip"}));
    EXPECT_TRUE(backup::listArchives(dir.filePath("missing")).isEmpty());
}

TEST(BackupNames, OldArchivesGoOnlyWhenMadeByTheProgram) {
    QTemporaryDir dir;
    const QStringList made = {"BACKUP_2026010100000005.zip", "BACKUP_20260102000000123.zip",
                              "BACKUP_2026010300000045.zip"};
    for (const QString &name : made + QStringList{"handmade.zip"})
        writeFile(dir.filePath(name), "x");
    const QDateTime newest = *backup::madeAt(made.last());
    EXPECT_FALSE(backup::backupOverdue(dir.path(), newest.addDays(6)));
    EXPECT_TRUE(backup::backupOverdue(dir.path(), newest.addDays(8)));
    EXPECT_EQ(backup::deleteOldArchives(dir.path(), 2), 1);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files, QDir::Name),
              QStringList(
                  {"BACKUP_20260102000000123.zip", "BACKUP_2026010300000045.zip", "handmade.zip"}));
    QTemporaryDir empty;
    EXPECT_TRUE(backup::backupOverdue(empty.path(), newest));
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
    for (const auto &c : cases)
        EXPECT_EQ(zip::unsafeNameReason(c.name).isEmpty(), c.safe) << c.name;
}

// The files this process holds open.
qsizetype openFiles() {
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
    const qsizetype second = bytes.indexOf("PK\x01\x02", bytes.indexOf("PK\x01\x02") + 1);
    ASSERT_GT(second, 0);
    bytes.replace(second, 4, "PK\x02\x01");
    writeFile(archive, bytes);

    const qsizetype before = openFiles();
    for (int attempt = 0; attempt < 3; ++attempt)
        EXPECT_TRUE(failureOf([&] { zip::Reader reader(archive); }).contains("is damaged"));
    EXPECT_EQ(openFiles(), before) << "every refused archive is closed again";
}

class BackupTest : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    QString backups() const { return inst.home() + "/zip"; }
    QString databaseFolder() const { return inst.folders().database; }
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
    const QString archive = service().createBackup();
    ASSERT_TRUE(QFileInfo(archive).isFile());
    EXPECT_EQ(QFileInfo(archive).absolutePath(), QFileInfo(backups()).absoluteFilePath());
    EXPECT_TRUE(backup::madeAt(QFileInfo(archive).fileName()).has_value());

    QStringList names;
    const zip::Reader reader(archive);
    for (const zip::Entry &entry : reader.entries())
        names << entry.name;
    QStringList expected = {"kovreldb.db", "notes.txt"};
    if (inst.engine() == TestEngine::PostgreSQL)
        expected.prepend("connectString.vq");
    EXPECT_EQ(names, expected) << "bare names, by name, no journals, no subfolder";

    QString output;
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
    const auto counts = BackupService::checkDatabaseFile(unpackDatabase(archive, check.path()));
    EXPECT_EQ(counts.value("grupe"), groups(inst.db()));
}

TEST_P(BackupTest, ABackupDuringWritesIsAConsistentSnapshot) {
    std::atomic<bool> stop = false;
    std::atomic<int> written = 0;
    std::thread writer([&] {
        Database db(inst.db().settings(), "writer");
        for (int i = 0; !stop; ++i) {
            addGroup(db, QString("Sale %1").arg(i, 6, 10, QChar('0')));
            written = i + 1;
        }
    });
    while (written < 20)
        std::this_thread::yield();
    const int before = written;
    QString archive;
    const QString failure = failureOf([&] { archive = service().createBackup(); });
    const int after = written;
    stop = true;
    writer.join();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();

    QTemporaryDir check;
    const QString copy = unpackDatabase(archive, check.path());
    EXPECT_FALSE(BackupService::checkDatabaseFile(copy).isEmpty()) << "integrity_check passed";
    ConnectionSettings settings;
    settings.sqliteFile = copy;
    Database restored(settings, "archived");
    const int archived =
        restored.scalar("SELECT count(*) FROM grupe WHERE group_name LIKE 'Sale %'").toInt();
    EXPECT_GE(archived, before);
    EXPECT_LE(archived, after + 1); // the last one may be committed but not yet counted
    EXPECT_EQ(restored.scalar("SELECT max(group_name) FROM grupe WHERE group_name LIKE 'Sale %'")
                  .toString(),
              QString("Sale %1").arg(archived - 1, 6, 10, QChar('0')))
        << "every sale up to the snapshot, none missing";
}

TEST_P(BackupTest, RestoreBringsTheBackupBackAndKeepsTheReplacedData) {
    addGroup(inst.db(), "Kept");
    const QString archive = service().createBackup();
    addGroup(inst.db(), "Added after the backup");
    const int withLater = groups(inst.db());

    service().restore(archive);
    EXPECT_EQ(groups(inst.db()), withLater - 1) << "the connection works on the restored data";
    QStringList made = QDir(backups()).entryList({"BACKUP_*.zip"}, QDir::Files);
    std::sort(made.begin(), made.end(), [](const QString &a, const QString &b) {
        return *backup::madeAt(a) < *backup::madeAt(b);
    });
    ASSERT_EQ(made.size(), 2) << "the data before the restore was backed up first";
    if (inst.engine() == TestEngine::SQLite) {
        EXPECT_TRUE(QFile::exists(liveFile() + ".before-restore"));
        backup::forgetReplacedFiles(databaseFolder());
        EXPECT_FALSE(QFile::exists(liveFile() + ".before-restore"));
    }
    service().restore(QDir(backups()).filePath(made.last()));
    EXPECT_EQ(groups(inst.db()), withLater) << "and that backup undoes the restore";
}

TEST_P(BackupTest, RestoreIsRefusedWhileAnotherWorkstationIsConnected) {
    const QString archive = service().createBackup();
    addGroup(inst.db(), "Today's work");
    auto other = inst.openSecondConnection();
    EXPECT_EQ(failureOf([&] { service().restore(archive); }),
              BackupService::otherWorkstationMessage());
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM grupe WHERE group_name='Today''s work'"), 1);
    other.reset();
    service().restore(archive);
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM grupe WHERE group_name='Today''s work'"), 0);
}

TEST_P(BackupTest, AnInterruptedRestoreLeavesTheDatabaseByteForByte) {
    const QString archive = service().createBackup();
    addGroup(inst.db(), "Today's work");
    inst.db().closeAllQueries();
    const QByteArray before = contentOf(liveFile());
    inst.db().reopen();

    // Cancelled half-way through unpacking.
    bool asked = false;
    EXPECT_THROW(service().restore(archive, 30,
                                   [&](qint64 done, qint64 total) {
                                       asked = true;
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
        const qsizetype data = bytes.indexOf("kovreldb.db") + 40;
        for (qsizetype i = data; i < data + 64; ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5a);
        damaged.seek(0);
        damaged.write(bytes);
    }
    EXPECT_FALSE(failureOf([&] { service().restore(backups() + "/damaged.zip"); }).isEmpty());

    inst.db().closeAllQueries();
    EXPECT_TRUE(contentOf(liveFile()) == before) << "the database file is untouched";
    inst.db().reopen();
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM grupe WHERE group_name='Today''s work'"), 1);
    EXPECT_FALSE(QFile::exists(liveFile() + ".before-restore"));
    EXPECT_EQ(QDir(inst.home()).entryList({"database.*"}, QDir::AllEntries | QDir::Hidden),
              QStringList())
        << "no temporary folder is left";
}

// Archives made by hand, as an attacker or a broken copy would.
class HostileArchiveTest : public BackupTest {
protected:
    QString makeArchive(const char *kind) {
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
    const QStringList outsideBefore = filesBelow(inst.home());
    addGroup(inst.db(), "Today's work");
    const struct {
        const char *kind;
        const char *reason;
    } cases[] = {
        {"traversal", "outside the folder"}, {"absolute", "absolute path"},
        {"backslash", "backslash"},          {"symlink", "symbolic link"},
        {"bomb", "unpack to 200 MB"},        {"truncated", "damaged or incomplete"},
    };
    for (const auto &c : cases) {
        const QString archive = makeArchive(c.kind);
        const QString failure = failureOf([&] { service().restore(archive); });
        EXPECT_TRUE(failure.contains(c.reason)) << c.kind << ": " << failure.toStdString();
        QFile::remove(archive);
    }
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM grupe WHERE group_name='Today''s work'"), 1);
    QStringList outsideAfter = filesBelow(inst.home());
    outsideAfter.removeAll("zip/bomb.zip");
    EXPECT_EQ(outsideAfter, outsideBefore);
    EXPECT_FALSE(QFile::exists(QDir(inst.home()).filePath("../../evil")));
    EXPECT_FALSE(QFile::exists("/tmp/kovrel-evil"));
}

TEST_P(BackupTest, ThePageBacksUpListsDeletesAndRestoresAfterAsking) {
    ScriptedDialogs dialogs;
    BackupPage page;
    page.applyLanguage();
    page.refreshList();
    auto *list = childNamed<QTableWidget>(&page, "zipAdmin");
    EXPECT_EQ(list->rowCount(), 1) << "one empty row without archives";
    auto click = [&](const char *button) { childNamed<QPushButton>(&page, button)->click(); };

    click("btnZipBackup");
    ASSERT_EQ(list->rowCount(), 2) << dialogs.lastError().toStdString();
    const QString first = list->item(0, 0)->text();
    EXPECT_TRUE(backup::madeAt(first).has_value()) << first.toStdString();
    EXPECT_EQ(QDir::cleanPath(list->item(0, 3)->text()), QDir::cleanPath(databaseFolder()));
    addGroup(inst.db(), "After the backup");

    list->setCurrentCell(0, 0);
    dialogs.yesNoAnswers << false;
    click("btnZipRestore");
    EXPECT_EQ(dialogs.questions.last(), BackupPage::restoreQuestion(first));
    dialogs.yesNoAnswers << true;
    click("btnZipRestore");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM grupe WHERE group_name='After the backup'"),
              0);
    EXPECT_EQ(dialogs.plainMessages.last(), BackupPage::restoredNotice());
    EXPECT_EQ(list->rowCount(), 3) << "with the backup made before the restore";

    // Names with two and three digits of milliseconds need not list in the order made.
    auto selectFirst = [&] {
        list->setCurrentItem(list->findItems(first, Qt::MatchExactly).at(0));
    };
    selectFirst();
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
