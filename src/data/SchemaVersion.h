#pragma once

class Database;

// What an opened database file holds, and bringing an older schema up to date.
namespace schema {

enum class Content {
    Ours,    // every table of the program
    Foreign, // some other database, or no tables at all
};

struct FileContent {
    Content content = Content::Foreign;
    int version = 0;
};

// Reads only; a file that is no database raises the engine's SqlError.
FileContent inspect(Database &db);

// A server database is made empty by its administrator; the program adds its tables.
enum class ServerContent { Empty, Tables };
ServerContent inspectServer(Database &db);

// Rebuilds the tables of a database of an older version in the current layout, keeping every
// row and filling the name keys. Runs inside the caller's write transaction; on a failure
// (UserError) the caller's rollback leaves the database as it was.
void upgrade(Database &db, int fromVersion);

} // namespace schema
