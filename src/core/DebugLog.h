#pragma once

#include <QString>

// debuglog.txt in the installation folder: start-up traces when the file exists (the user
// creates it to switch tracing on), and failures the user was shown in plain words, with
// the technical details support needs.
namespace kovrel {

void setDebugLogFolder(const QString &folder);
// Appends a trace line when debuglog.txt exists.
void writeDebugTrace(const QString &text);
// Appends a line, creating debuglog.txt when needed.
void writeDebugFailure(const QString &text);

} // namespace kovrel
