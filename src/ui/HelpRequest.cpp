/*
 * Forwards each help topic to the one handler, held in a function-local static; with no handler
 * set, the request is dropped.
 */
#include "ui/HelpRequest.h"

namespace {
std::function<void(const QString &)> &helpHandler() {
    static std::function<void(const QString &)> handler;
    return handler;
}
} // namespace

void kovrel::requestHelp(const QString &topic) {
    if (helpHandler())
        helpHandler()(topic);
}

void kovrel::setHelpHandler(std::function<void(const QString &)> handler) {
    helpHandler() = std::move(handler);
}
