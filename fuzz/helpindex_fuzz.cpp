// helpIndex.vq, which finds a help page for a topic. The first line of an input is the topic
// asked for, the rest the index.
#include "FuzzSupport.h"

#include "core/HelpIndex.h"

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv) {
    fuzzing::startQt(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QString text = QString::fromUtf8(fuzzing::bytesOf(data, size));
    const qsizetype lineEnd = text.indexOf(u'\n');
    const QString topic = lineEnd < 0 ? text : text.left(lineEnd);
    const kovrel::HelpIndex index(lineEnd < 0 ? QString() : text.mid(lineEnd + 1));
    index.pageFor(topic);
    index.pageFor(kovrel::helpTopicOfScreen(static_cast<Screen>(size % 64)));
    return 0;
}
