// The workbook reader of the import. An input starting with "PK" is taken as the workbook
// file itself. Any other input is split at each byte 0x01 into a sheet, shared strings and
// styles, which are packed unsqueezed into a workbook with the other parts it needs, so that
// mutations reach the sheet reader rather than only the unpacker.
#include "FuzzSupport.h"

#include "core/Errors.h"
#include "import/ImportFiles.h"

#include <zip.h>

namespace {

const QByteArray workbookXml =
    R"(<workbook xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<sheets><sheet name="A" sheetId="1" r:id="rId1"/><sheet name="B" sheetId="2" r:id="rId2"/>)"
    R"(</sheets></workbook>)";
const QByteArray relationsXml =
    R"(<Relationships><Relationship Id="rId1" Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" Target="/xl/worksheets/sheet1.xml"/></Relationships>)";

void addPart(zipFile zip, const char *name, const QByteArray &bytes) {
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, 0, 0) != ZIP_OK ||
        zipWriteInFileInZip(zip, bytes.constData(), static_cast<unsigned>(bytes.size())) !=
            ZIP_OK ||
        zipCloseFileInZip(zip) != ZIP_OK)
        std::abort();
}

QString packedWorkbook(const QByteArray &input) {
    const QString path = fuzzing::scratchFolder().filePath(QStringLiteral("packed.xlsx"));
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        std::abort();
    const QList<QByteArray> parts = input.split('\x01');
    addPart(zip, "xl/workbook.xml", workbookXml);
    addPart(zip, "xl/_rels/workbook.xml.rels", relationsXml);
    addPart(zip, "xl/worksheets/sheet1.xml", parts.value(0));
    if (parts.size() > 1)
        addPart(zip, "xl/sharedStrings.xml", parts.at(1));
    if (parts.size() > 2)
        addPart(zip, "xl/styles.xml", parts.at(2));
    zipClose(zip, nullptr);
    return path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzzing::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input = fuzzing::bytesOf(data, size);
    const QString path = input.startsWith("PK")
                             ? fuzzing::scratchFile(QStringLiteral("input.xlsx"), input)
                             : packedWorkbook(input);
    try {
        const QStringList names = importfile::xlsxSheetNames(path);
        for (int sheet = 0; sheet < names.size() && sheet < 2; ++sheet)
            for (const QStringList &row : importfile::readXlsx(path, sheet))
                if (row.size() > importfile::maxColumns)
                    std::abort(); // a limit the reader promises
    } catch (const UserError &) {
    }
    return 0;
}
