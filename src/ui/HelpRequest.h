#pragma once

#include <QString>
#include <functional>

// Help buttons ask for a topic here; the main window answers by opening the topic's page.
namespace kovrel {

// An empty topic asks for the page of the work area on show.
void requestHelp(const QString &topic = QString());
// The main window registers who opens help pages; without one a request does nothing.
void setHelpHandler(std::function<void(const QString &)> handler);

} // namespace kovrel
