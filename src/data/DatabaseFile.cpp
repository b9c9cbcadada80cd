/*
 * Checks the path of the shop's database file before a connection opens it and, when the caller's
 * DatabaseCreation allows, makes a new database. The new one is built in a temporary file beside
 * the target: it gets the whole schema in one transaction and is then moved to the real name
 * without replacing anything, so workstations starting together all end up with one file. The
 * remaining functions build localized messages that show paths with native separators, and they
 * recognise network file systems by the type statfs reports.
 */
#include "data/DatabaseFile.h"

#include "data/Schema.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryFile>
#include <QUuid>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

QString shown(const QString &path) {
    return QDir::toNativeSeparators(path);
}

QString missingFolderMessage(const QString &folder) {
    return kovrel::lang(LanguageLine::DatabaseFolderUnreachable).arg(shown(folder));
}

QString noDatabaseMessage(const QString &folder) {
    return kovrel::lang(LanguageLine::DatabaseFolderHoldsNoDatabase).arg(shown(folder));
}

QString emptyFileMessage(const QString &file) {
    return kovrel::lang(LanguageLine::DatabaseFileEmpty).arg(shown(file));
}

void exec(QSqlDatabase &db, const QString &sql) {
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw UserError(query.lastError().text() + u'\n' + sql);
}

// Writes the whole current schema into the empty file at path, in one transaction.
void writeNewSchema(const QString &path, const SqlDialect &dialect) {
    // The UUID makes the connection name unique, so two calls in one process never share an entry
    // in Qt's registry of named connections.
    const QString connection = QStringLiteral("kovrel-new-") + QUuid::createUuid().toString();
    {
        // The inner block ends this handle before removeDatabase runs, as Qt needs no QSqlDatabase
        // object left using a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        if (!db.open())
            throw UserError(db.lastError().text());
        // A failing statement throws before COMMIT, so moveIntoPlace is never reached and no
        // half-made file gets the real name.
        exec(db, dialect.beginWriteTransaction());
        for (const QString &statement : schema::createStatements(dialect))
            exec(db, statement);
        exec(db, QStringLiteral("COMMIT"));
        // Born shared: workstations opening it together need not switch it.
        dialect.enableSharedAccess(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
}

enum class Placed { Moved, AlreadyThere };

// Moves the new database to its name unless a file is there already; never overwrites.
Placed moveIntoPlace(const QString &from, const QString &to) {
    // The POSIX calls below take the path in the local 8-bit encoding.
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
#ifdef RENAME_NOREPLACE
    // This rename fails with EEXIST instead of replacing an existing target. Any other failure,
    // such as a file system that lacks the flag, falls through to the link attempt.
    if (::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) ==
        0)
        return Placed::Moved;
    if (errno == EEXIST)
        return Placed::AlreadyThere;
#endif
    // File systems that cannot rename without replacing still refuse an existing link name.
    if (::link(source.constData(), target.constData()) == 0) {
        ::unlink(source.constData());
        // The link gave the file its real name, so removing the temporary name leaves just that
        // one name.
        return Placed::Moved;
    }
    if (errno == EEXIST)
        return Placed::AlreadyThere;
    // Any other errno is shown to the user as its strerror text.
    throw UserError(kovrel::lang(LanguageLine::CannotCreateDatabase)
                        .arg(shown(to), QString::fromLocal8Bit(std::strerror(errno))));
}

bool makeDatabase(const QString &file, const SqlDialect &dialect) {
    // Qt replaces XXXXXX with random characters. Because the file sits in the target's own folder,
    // the rename or link stays on one file system.
    QTemporaryFile temporary(file + QStringLiteral(".XXXXXX.new"));
    if (!temporary.open())
        throw UserError(kovrel::lang(LanguageLine::CannotCreateDatabase)
                            .arg(shown(file), temporary.errorString()));
    // The file is closed so that SQLite can open it by name in writeNewSchema.
    temporary.close();
    // What the engine gives a database it makes: the temporary file would keep only its owner.
    temporary.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                             QFile::ReadOther);
    writeNewSchema(temporary.fileName(), dialect);
    // False when another workstation's file landed first. QTemporaryFile removes its file by
    // default when it goes out of scope, which disposes of the unused copy.
    return moveIntoPlace(temporary.fileName(), file) == Placed::Moved;
}

// Only WithFolder may create a missing folder, and mkpath also makes any missing parents.
void requireFolder(const QString &folder, DatabaseCreation creation) {
    if (QFileInfo(folder).isDir())
        return;
    if (creation != DatabaseCreation::WithFolder)
        throw UserError(missingFolderMessage(folder));
    if (!QDir().mkpath(folder))
        throw UserError(kovrel::lang(LanguageLine::CannotCreateDatabaseFolder).arg(shown(folder)));
}

} // namespace

// The folder is checked first, so a missing folder gives the folder message rather than "no
// database". An existing directory is refused as not ours, and a zero-byte file is refused as
// empty. Any other existing file returns false without being opened. Every mode except Never makes
// a missing file, LeaveEmpty included.
bool databasefile::prepare(const QString &file, DatabaseCreation creation,
                           const SqlDialect &dialect) {
    const QFileInfo info(file);
    requireFolder(info.absolutePath(), creation);
    if (info.exists()) {
        if (!info.isFile())
            throw UserError(notOurDatabaseMessage(file));
        if (info.size() == 0)
            throw UserError(emptyFileMessage(file));
        return false;
    }
    if (creation == DatabaseCreation::Never)
        throw UserError(noDatabaseMessage(info.absolutePath()));
    return makeDatabase(info.absoluteFilePath(), dialect);
}

QString databasefile::notOurDatabaseMessage(const QString &file) {
    return kovrel::lang(LanguageLine::FileIsNotOurDatabase).arg(shown(file));
}

QString databasefile::newerVersionMessage(const QString &file) {
    return kovrel::lang(LanguageLine::DatabaseFromNewerVersion).arg(shown(file));
}

QString databasefile::readOnlyMessage(const QString &file) {
    return kovrel::lang(LanguageLine::DatabaseReadOnlyForWorkstation).arg(shown(file));
}

QString databasefile::duplicateNameMessage(const QString &name, const QString &table) {
    return kovrel::lang(LanguageLine::DatabaseUpgradeDuplicateName).arg(name, table);
}

// A linear scan over the eight named constants.
bool databasefile::isNetworkFileSystemType(unsigned long type) {
    constexpr unsigned long nfs = 0x6969, smb = 0x517B, cifs = 0xFF534D42, smb2 = 0xFE534D42,
                            afs = 0x5346414F, coda = 0x73757245, ncp = 0x564C, ceph = 0x00C36400;
    for (unsigned long network : {nfs, smb, cifs, smb2, afs, coda, ncp, ceph})
        if (type == network)
            return true;
    return false;
}

bool databasefile::isOnNetworkShare(const QString &folder) {
    // A failing statfs, as for a folder that does not exist, counts as not a network share.
    struct statfs info {};
    if (::statfs(QFile::encodeName(folder).constData(), &info) != 0)
        return false;
    return isNetworkFileSystemType(static_cast<unsigned long>(info.f_type));
}

QString databasefile::networkShareMessage(const QString &folder) {
    return kovrel::lang(LanguageLine::DatabaseFolderOnNetworkShare).arg(shown(folder));
}
