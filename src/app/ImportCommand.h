#pragma once

#include <QString>

class QTextStream;

namespace kovrel {

struct CommandLine;

// `kovrel --import KIND FILE [--map MAPFILE] [--dry-run] [--mode M] [--create-missing]`:
// imports the file into the shop's database without a window, matching rows by bar code
// when the file has one and else by name, skipping refused rows. Prints the counts and every
// refused row with its reason. Returns 0 when every row went in, 1 when rows were refused or
// the import failed, 2 for a wrong kind.
int importFromCommandLine(const QString &installationFolder, const CommandLine &command,
                          QTextStream &output, QTextStream &errors);

} // namespace kovrel
