// The archive reader of the backups: listing, the refusal check, then testing and unpacking
// every entry into the scratch folder (under its index, never its name, whatever the check
// says: a fuzz run must not write outside its folder).
#include "FuzzSupport.h"

#include "admin/ZipArchive.h"
#include "core/Errors.h"

namespace {
constexpr qint64 roomOnDisk = 64 * 1024 * 1024;
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzzing::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString archive =
        fuzzing::scratchFile(QStringLiteral("backup.zip"), fuzzing::bytesOf(data, size));
    try {
        zip::Reader reader(archive);
        for (const zip::Entry &entry : reader.entries())
            zip::unsafeNameReason(entry.name);
        if (!zip::refusalOf(reader.entries(), roomOnDisk).isEmpty())
            return 0;
        for (int i = 0; i < reader.entries().size(); ++i) {
            if (reader.entries().at(i).folder || reader.entries().at(i).symlink)
                continue;
            try {
                reader.testEntry(i);
                reader.extract(i, fuzzing::scratchFolder().filePath(QString::number(i)));
            } catch (const UserError &) {
            }
        }
    } catch (const UserError &) {
    }
    return 0;
}
