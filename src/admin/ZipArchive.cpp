/*
 * Wraps minizip so backups can be written and read back a block at a time. Writer opens the
 * archive in its constructor; each addFile opens, fills and closes one entry, and finish closes
 * the archive. Until finish has run, the destructor deletes the file. Reader lists the central
 * directory once in its constructor into m_entries. extract and testEntry both go through read,
 * which finds the entry by walking from the first one and checks its size and CRC. Progress
 * callbacks run after every block. refusalOf and unsafeNameLine judge, from the listing alone,
 * whether an archive may be unpacked into a folder.
 */
#include "admin/ZipArchive.h"

#include "core/Errors.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <unzip.h>
#include <zip.h>

namespace zip {
namespace {

constexpr int maximumCompression = 9;
// General purpose flag bit 11 of the zip format: the entry name is stored as UTF-8.
constexpr quint16 utf8NameFlag = 0x800;
// The upper byte of the "version made by" field names the host system; 3 means Unix, the only host
// whose external attributes hold a Unix file mode.
constexpr int unixHost = 3;
// These are the Unix file-type mask and the symbolic-link type. A Unix host keeps them in the
// upper 16 bits of the external attributes.
constexpr uLong fileTypeMask = 0170000;
constexpr uLong symlinkType = 0120000;
constexpr qint64 bombRatio = 100;
constexpr qint64 honestSmallSize = 1 << 20;

// The handles are kept as void pointers in the classes, and these casts turn them back into
// minizip's types.
zipFile asZip(void *handle) {
    return static_cast<zipFile>(handle);
}
unzFile asUnzip(void *handle) {
    return static_cast<unzFile>(handle);
}

// minizip opens files by a C string, so the path is converted to the local 8-bit file-name
// encoding.
QByteArray localPath(const QString &path) {
    return QFile::encodeName(path);
}

// Decides the UTF-8 flag: an all-ASCII name reads the same whether a reader decodes it as UTF-8 or
// Latin-1, so only names with a byte above 127 get the flag.
bool isAscii(const QByteArray &text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) > 127)
            return false;
    return true;
}

zip_fileinfo fileInfoOf(const QFileInfo &file) {
    const QDateTime time = file.lastModified().toLocalTime();
    zip_fileinfo info{};
    info.tmz_date.tm_year = static_cast<uInt>(time.date().year());
    // minizip months run from 0, hence the minus one; timeOf adds it back when reading.
    info.tmz_date.tm_mon = static_cast<uInt>(time.date().month() - 1);
    info.tmz_date.tm_mday = static_cast<uInt>(time.date().day());
    info.tmz_date.tm_hour = static_cast<uInt>(time.time().hour());
    info.tmz_date.tm_min = static_cast<uInt>(time.time().minute());
    info.tmz_date.tm_sec = static_cast<uInt>(time.time().second());
    return info;
}

// Builds a local time with no zone, matching how fileInfoOf stored it. DOS times keep seconds only
// in steps of two, so an odd second written may read back one lower.
QDateTime timeOf(const tm_unz &date) {
    return QDateTime(QDate(static_cast<int>(date.tm_year), static_cast<int>(date.tm_mon) + 1,
                           static_cast<int>(date.tm_mday)),
                     QTime(static_cast<int>(date.tm_hour), static_cast<int>(date.tm_min),
                           static_cast<int>(date.tm_sec)));
}

QString damagedMessage(const QString &archive) {
    return kovrel::lang(LanguageLine::ArchiveDamaged).arg(QFileInfo(archive).fileName());
}

// An empty Progress means no reporting. A callback that returns false ends the transfer by
// throwing TransferCancelled, which the callers let pass.
void checkProgress(const Progress &progress, qint64 done) {
    if (progress && !progress(done))
        throw TransferCancelled{};
}

} // namespace

Writer::Writer(const QString &archivePath) : m_path(archivePath) {
    // APPEND_STATUS_CREATE starts a new archive at that path rather than appending to an existing
    // one.
    m_zip = zipOpen64(localPath(archivePath).constData(), APPEND_STATUS_CREATE);
    if (!m_zip)
        throw UserError(kovrel::lang(LanguageLine::CannotCreateArchive).arg(archivePath));
}

// m_zip is still set only when finish() was never reached, for example after an error or a
// cancelled addFile. In that case the half-written archive is closed and deleted.
Writer::~Writer() {
    if (!m_zip)
        return;
    zipClose(asZip(m_zip), nullptr);
    QFile::remove(m_path);
}

void Writer::addFile(const QString &filePath, const QString &entryName, const Progress &progress) {
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(
            kovrel::lang(LanguageLine::CannotReadFileReason).arg(filePath, file.errorString()));
    const QByteArray name = entryName.toUtf8();
    const zip_fileinfo info = fileInfoOf(QFileInfo(filePath));
    const int zip64 = file.size() >= 0xffffffffLL ? 1 : 0; // else no extra field at all
    // Opens the entry as raw deflate (negative window bits, as the zip format requires) with no
    // extra field, comment or password. The UTF-8 flag is set only for names that are not ASCII.
    if (zipOpenNewFileInZip4_64(asZip(m_zip), name.constData(), &info, nullptr, 0, nullptr, 0,
                                nullptr, Z_DEFLATED, maximumCompression, 0, -MAX_WBITS,
                                DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                isAscii(name) ? 0 : utf8NameFlag, zip64) != ZIP_OK)
        throw UserError(kovrel::lang(LanguageLine::CannotAddToArchive).arg(entryName));
    QByteArray block(blockSize, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const qint64 read = file.read(block.data(), blockSize);
        if (read < 0)
            throw UserError(
                kovrel::lang(LanguageLine::CannotReadFileReason).arg(filePath, file.errorString()));
        if (read == 0)
            break;
        // A failed write into the archive is reported as a full disk on the archive path, not on
        // the source file.
        if (zipWriteInFileInZip(asZip(m_zip), block.constData(), static_cast<unsigned>(read)) !=
            ZIP_OK)
            throw UserError(kovrel::lang(LanguageLine::ArchiveWriteFailedDiskFull).arg(m_path));
        done += read;
        checkProgress(progress, done);
    }
    // Closing the entry is what writes its CRC and sizes. Without this call the next entry or
    // finish would leave this one incomplete.
    if (zipCloseFileInZip(asZip(m_zip)) != ZIP_OK)
        throw UserError(kovrel::lang(LanguageLine::ArchiveWriteFailedDiskFull).arg(m_path));
}

void Writer::finish() {
    const int result = zipClose(asZip(m_zip), nullptr);
    // Cleared before the result is checked so the destructor never closes the handle a second
    // time. On failure the file is removed here instead.
    m_zip = nullptr;
    if (result != ZIP_OK) {
        QFile::remove(m_path);
        throw UserError(kovrel::lang(LanguageLine::ArchiveFinishFailedDiskFull).arg(m_path));
    }
}

Reader::Reader(const QString &archivePath) : m_path(archivePath) {
    // Checked before opening so a missing path gets its own message rather than the
    // damaged-archive one.
    if (!QFileInfo(archivePath).isFile())
        throw UserError(kovrel::lang(LanguageLine::ArchiveDoesNotExist).arg(archivePath));
    m_unzip = unzOpen64(localPath(archivePath).constData());
    if (!m_unzip)
        throw UserError(damagedMessage(archivePath));
    try {
        listEntries();
    } catch (const UserError &) {
        unzClose(asUnzip(m_unzip)); // no destructor runs for a refused archive
        throw;
    }
}

void Reader::listEntries() {
    // The zip name-length field is 16 bits wide, so 65536 bytes always holds a whole name.
    QByteArray name(65536, Qt::Uninitialized);
    for (int found = unzGoToFirstFile(asUnzip(m_unzip)); found != UNZ_END_OF_LIST_OF_FILE;
         found = unzGoToNextFile(asUnzip(m_unzip))) {
        unz_file_info64 info{};
        // found also carries errors from unzGoToNextFile; any value but UNZ_OK or the end of the
        // list means the directory is unreadable.
        if (found != UNZ_OK || unzGetCurrentFileInfo64(asUnzip(m_unzip), &info, name.data(),
                                                       static_cast<uLong>(name.size()), nullptr, 0,
                                                       nullptr, 0) != UNZ_OK)
            throw UserError(damagedMessage(m_path));
        // The buffer is not terminated, so the name is cut at the length the directory records.
        const QByteArray raw(name.constData(), static_cast<qsizetype>(info.size_filename));
        Entry entry;
        // Without the UTF-8 flag the bytes are decoded as Latin-1.
        entry.name = (info.flag & utf8NameFlag) ? QString::fromUtf8(raw) : QString::fromLatin1(raw);
        entry.compressedSize = static_cast<qint64>(info.compressed_size);
        entry.size = static_cast<qint64>(info.uncompressed_size);
        entry.crc = static_cast<quint32>(info.crc);
        entry.modified = timeOf(info.tmu_date);
        // For example, external attributes 0xA1FF0000 shift to 0xA1FF, which is 0120777; masked
        // with 0170000 this gives 0120000, so the entry is a symlink.
        entry.symlink = (info.version >> 8) == unixHost &&
                        ((info.external_fa >> 16) & fileTypeMask) == symlinkType;
        entry.folder = entry.name.endsWith(u'/');
        m_entries << entry;
    }
}

Reader::~Reader() {
    if (m_unzip)
        unzClose(asUnzip(m_unzip));
}

// Moves to entry `index` and feeds its bytes to sink; the entry must yield exactly its
// recorded size with the recorded CRC.
void Reader::read(int index, const Sink &sink, const Progress &progress) {
    // index must be a valid position in m_entries.
    const Entry &entry = m_entries.at(index);
    // minizip has no direct jump by position here, so the walk starts at the first entry on every
    // call; reaching entry n takes n steps.
    int result = unzGoToFirstFile(asUnzip(m_unzip));
    for (int i = 0; i < index && result == UNZ_OK; ++i)
        result = unzGoToNextFile(asUnzip(m_unzip));
    if (result != UNZ_OK || unzOpenCurrentFile(asUnzip(m_unzip)) != UNZ_OK)
        throw UserError(damagedMessage(m_path));
    QByteArray block(blockSize, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const int read = unzReadCurrentFile(asUnzip(m_unzip), block.data(), blockSize);
        // Stops as soon as the entry would exceed its recorded size, so sink never gets more than
        // entry.size bytes.
        if (read < 0 || done + read > entry.size) {
            unzCloseCurrentFile(asUnzip(m_unzip));
            throw UserError(damagedMessage(m_path));
        }
        if (read == 0)
            break;
        sink(block.constData(), read);
        done += read;
        checkProgress(progress, done);
    }
    // unzCloseCurrentFile reports a CRC mismatch once the whole entry is read. The done check
    // catches an entry that ended short.
    if (unzCloseCurrentFile(asUnzip(m_unzip)) != UNZ_OK || done != entry.size)
        throw UserError(damagedMessage(m_path));
}

void Reader::extract(int index, const QString &targetFile, const Progress &progress) {
    QFile file(targetFile);
    // Truncate means an existing target is overwritten from the start.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw UserError(
            kovrel::lang(LanguageLine::CannotWriteReason).arg(targetFile, file.errorString()));
    try {
        read(
            index,
            [&](const char *data, qint64 size) {
                if (file.write(data, size) != size)
                    throw UserError(kovrel::lang(LanguageLine::CannotWriteReason)
                                        .arg(targetFile, file.errorString()));
            },
            progress);
        if (!file.flush())
            throw UserError(
                kovrel::lang(LanguageLine::CannotWriteReason).arg(targetFile, file.errorString()));
        // Set after the last write and flush so no later write moves the modification time again.
        file.setFileTime(m_entries.at(index).modified, QFileDevice::FileModificationTime);
    } catch (...) {
        file.close();
        file.remove();
        throw;
    }
}

void Reader::testEntry(int index, const Progress &progress) {
    // The bytes are thrown away; the size and CRC checks inside read are the test.
    read(
        index, [](const char *, qint64) {}, progress);
}

// The language line that says why the entry name is unsafe; none when it is safe.
std::optional<LanguageLine> unsafeNameLine(const QString &name) {
    // The order of the checks decides which reason is given. For example, "/../x" is reported as
    // absolute, not as pointing outside.
    if (name.isEmpty())
        return LanguageLine::EntryHasEmptyName;
    if (name.startsWith(u'/'))
        return LanguageLine::EntryHasAbsolutePath;
    if (name.contains(u'\\'))
        return LanguageLine::EntryHasBackslash;
    if (name.size() >= 2 && name.at(1) == u':' && name.at(0).isLetter())
        return LanguageLine::EntryNamesDrive;
    // Only a whole part equal to ".." counts. "a/../b" is refused, while "a..b" or "..." pass.
    for (const QString &part : name.split(u'/'))
        if (part == QLatin1String(".."))
            return LanguageLine::EntryPointsOutside;
    return std::nullopt;
}

QString unsafeNameReason(const QString &name) {
    const std::optional<LanguageLine> line = unsafeNameLine(name);
    return line ? kovrel::lang(*line).arg(name) : QString();
}

qint64 totalSize(const QList<Entry> &entries) {
    qint64 total = 0;
    for (const Entry &entry : entries)
        total += entry.size;
    return total;
}

// The first entry that fails decides the message. For each entry the name is checked first, then
// symlink, then duplicate. Duplicates compare the exact name, case included. The size limits are
// checked only once every entry has passed.
QString refusalOf(const QList<Entry> &entries, qint64 freeBytes) {
    QSet<QString> seen;
    qint64 compressed = 0;
    for (const Entry &entry : entries) {
        std::optional<LanguageLine> reasonLine = unsafeNameLine(entry.name);
        if (!reasonLine && entry.symlink)
            reasonLine = LanguageLine::EntryIsSymbolicLink;
        if (!reasonLine && seen.contains(entry.name))
            reasonLine = LanguageLine::EntryAppearsTwice;
        if (reasonLine)
            return kovrel::lang(*reasonLine).arg(entry.name);
        seen.insert(entry.name);
        compressed += entry.compressedSize;
    }
    const qint64 size = totalSize(entries);
    // For example, 200 MiB unpacked from 1 MiB compressed exceeds 100 times and is refused. Any
    // total up to 1 MiB is never refused by the ratio. The message gives the size in MiB and the
    // compressed size in KiB.
    if (size > honestSmallSize && size > bombRatio * compressed)
        return kovrel::lang(LanguageLine::ArchiveUnpacksTooLarge)
            .arg(size >> 20)
            .arg(compressed >> 10);
    // Reached only by archives that pass the ratio check.
    if (size > freeBytes)
        return kovrel::lang(LanguageLine::NotEnoughDiskSpace).arg(size >> 20).arg(freeBytes >> 20);
    return {};
}

} // namespace zip
