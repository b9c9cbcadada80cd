// The CSV reader of the import: bytes to text, the separator, then the records.
#include "FuzzSupport.h"

#include "core/Errors.h"
#include "import/ImportFiles.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzzing::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray bytes = fuzzing::bytesOf(data, size);
    const importfile::Encoding encoding = importfile::detectEncoding(bytes);
    // The detected encoding, and the one a user may force in the wizard.
    for (const importfile::Encoding each : {encoding, importfile::Encoding::Cp1250}) {
        const QString text = importfile::decode(bytes, each);
        const QChar delimiter = importfile::detectDelimiter(text);
        try {
            const QList<QStringList> records = importfile::parseCsv(text, delimiter);
            for (const QStringList &record : records)
                for (const QString &field : record)
                    if (field.size() > importfile::maxFieldLength)
                        std::abort(); // a limit the reader promises
        } catch (const UserError &) {
        }
    }
    return 0;
}
