// The shop's logo, logo.jpg in the installation folder: any picture Qt reads.
#include "FuzzSupport.h"

#include "print/ListReports.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzzing::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::scratchFile(QStringLiteral("logo.jpg"), fuzzing::bytesOf(data, size));
    const QImage logo = shopLogo(fuzzing::scratchFolder().path());
    if (!logo.isNull() && (logo.width() <= 0 || logo.height() <= 0))
        std::abort();
    return 0;
}
