#pragma once

#include <QString>

class QTextStream;
struct InitSettings;
struct ProgramFolders;

// Program start outside the main window: where the installation lives, where the
// database is, and the window-less creation of a first administrator.
namespace kovrel {

// --home DIR, else $KOVREL_HOME, else the executable's folder.
QString resolveInstallationFolder(const QString &homeOption, const QString &environment,
                                  const QString &executableFolder);

// Settings line 5 when line 4 is on and line 5 names a folder (relative to the
// installation folder), otherwise the default database folder.
QString databaseFolderFor(const InitSettings &settings, const ProgramFolders &folders);

// `kovrel --init-db --admin NAME`: creates the database when needed and its first
// administrator with the password read from the first line of `input`. Returns the exit
// code; messages go to `output` / `errors`.
int initDatabase(const QString &installationFolder, const QString &adminName, QTextStream &input,
                 QTextStream &output, QTextStream &errors);

} // namespace kovrel
