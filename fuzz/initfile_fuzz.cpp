// initFile.vq, the positional settings file.
#include "FuzzSupport.h"

#include "core/InitFile.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzzing::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // The result is ignored and nothing is caught, so any exception or crash ends the run.
    parseInitFile(fuzzing::bytesOf(data, size));
    return 0;
}
