// Language files, read in the code page of a character set: the first byte of an input picks
// the character set, the rest is the file.
#include "FuzzSupport.h"

#include "core/Errors.h"
#include "lang/LanguageFile.h"

#include <array>

namespace {
// Every character set the language files may be written in.
constexpr std::array charSets = {238, 1,   0,   204, 161, 178, 130, 129,
                                 222, 186, 162, 134, 136, 128, 177};
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzzing::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0)
        return 0;
    const int charSet = charSets[data[0] % charSets.size()];
    const QString path =
        fuzzing::scratchFile(QStringLiteral("language.dat"), fuzzing::bytesOf(data + 1, size - 1));
    try {
        kovrel::readLanguageFile(path, charSet);
    } catch (const UserError &) {
    }
    return 0;
}
