#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

// Zip archives of the backups: written with deflate at level 9, bare entry names and DOS
// times, no extra fields or comments; read back with every CRC checked. Failures raise
// UserError with a message ready to show; a cancelled transfer raises TransferCancelled.
namespace zip {

// Called after every block with the bytes moved so far in this transfer; returning false
// cancels it.
using Progress = std::function<bool(qint64 bytesDone)>;
// Takes the unpacked bytes of an entry, a block at a time.
using Sink = std::function<void(const char *data, qint64 size)>;

// Files are read and unpacked a block at a time: large enough that the work per block
// outweighs the calls around it, small enough for a progress bar to move.
inline constexpr qint64 blockSize = 1 << 20;

// The user cancelled a transfer: nothing was replaced.
struct TransferCancelled {};

struct Entry {
    QString name;
    qint64 compressedSize = 0;
    qint64 size = 0;
    quint32 crc = 0;    // the CRC-32 of the unpacked bytes, as the directory records it
    QDateTime modified; // local time of the DOS date and time
    bool symlink = false;
    bool folder = false; // a name ending with '/'
};

// Writes one archive. The archive is complete only after finish(); an unfinished writer
// removes its file when destroyed.
class Writer {
public:
    explicit Writer(const QString &archivePath);
    ~Writer();
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    // Adds the file under entryName, read and compressed a block (blockSize) at a time, with
    // the file's modification time.
    void addFile(const QString &filePath, const QString &entryName, const Progress &progress = {});
    void finish();

private:
    QString m_path;
    void *m_zip = nullptr;
};

// Reads one archive. An archive whose end record or central directory cannot be read
// (truncated, not a zip) is refused in the constructor.
class Reader {
public:
    explicit Reader(const QString &archivePath);
    ~Reader();
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    const QList<Entry> &entries() const { return m_entries; }
    // Writes entry `index` to targetFile with the entry's time; a CRC or size mismatch
    // (a damaged archive) raises UserError and removes the partial file.
    void extract(int index, const QString &targetFile, const Progress &progress = {});
    // Unpacks one entry and checks its CRC, keeping nothing.
    void testEntry(int index, const Progress &progress = {});
    // Unpacks one entry into sink, block by block; a CRC or size mismatch raises UserError
    // once the entry is read (sink has then seen bytes that are not the entry's).
    void read(int index, const Sink &sink, const Progress &progress = {});

private:
    void listEntries();
    QString m_path;
    void *m_unzip = nullptr;
    QList<Entry> m_entries;
};

// Why entries may not be unpacked into a folder: an absolute name, a drive letter, a
// backslash, a ".." part, a symlink, a duplicate; an archive unpacking to more than 100
// times its compressed size (beyond the first MiB, which a small database of mostly
// empty pages can reach honestly) or to more than freeBytes. Empty when they may.
QString refusalOf(const QList<Entry> &entries, qint64 freeBytes);
// Why one entry name is unsafe, naming the entry; an empty text when it is safe.
QString unsafeNameReason(const QString &name);

qint64 totalSize(const QList<Entry> &entries);

} // namespace zip
