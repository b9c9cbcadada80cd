// connectString.vq, which names the database and its server.
#include "FuzzSupport.h"

#include "core/Errors.h"
#include "data/ConnectString.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzzing::startQt(argc, argv);
    return 0;
}

// Feeds the whole input to the parser, then asks the parsed server for its shown name and options;
// a UserError is an expected refusal, any other exception ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    try {
        const ConnectionSettings settings = connectstring::parse(fuzzing::bytesOf(data, size));
        settings.server.shownName();
        settings.server.connectOptions();
    } catch (const UserError &) {
    }
    return 0;
}
