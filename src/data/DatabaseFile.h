#pragma once

#include "data/SqlDialect.h"

#include <QString>

// When opening the shop's database may create it.
enum class DatabaseCreation {
    Never,            // the database must exist
    InExistingFolder, // a missing database is created; its folder must exist
    WithFolder,       // a missing folder and database are created (the default folder)
    LeaveEmpty,       // an empty server database is opened as it is, for a copy to fill
};

// The checks made before a connection opens the database file, and the making of a new one,
// so that the program never starts a second shop in a folder that is only unreachable, never
// adds its tables to another program's file or to one a failed copy left empty, and never
// leaves a half-made database for another workstation to find.
namespace databasefile {

// Refuses (UserError naming the folder or file) a missing folder or database that `creation`
// does not let it create, and an empty file. Makes a missing database when allowed: built
// under a temporary name and moved into place only when complete, so workstations starting
// together all open the one that landed first. Returns true when this call made it.
bool prepare(const QString &file, DatabaseCreation creation, const SqlDialect &dialect);

// True when the folder lies on a network file system (NFS, SMB/CIFS), whose locking WAL
// cannot rely on; false also when the folder does not exist (yet).
bool isOnNetworkShare(const QString &folder);
// True for the file system types statfs reports for network shares.
bool isNetworkFileSystemType(unsigned long type);
QString networkShareMessage(const QString &folder);

// The messages of the refusals made once the file is open.
QString notOurDatabaseMessage(const QString &file);
QString newerVersionMessage(const QString &file);
QString readOnlyMessage(const QString &file);
QString duplicateNameMessage(const QString &name, const QString &table);

} // namespace databasefile
