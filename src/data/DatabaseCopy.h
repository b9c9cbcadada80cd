#pragma once

#include <QString>

class Database;

// Moving a shop from its database file to a database server.
namespace databasecopy {

// Copies every table of `source` into the empty server database `target` in one
// transaction: the tables, then every row with its id, then the id sequences set past the
// highest id. Before committing, the row count and the sum of every amount column of every
// table are compared with the source; on any difference (UserError naming the table) the
// transaction rolls back and the target stays empty. Returns the number of rows copied.
qint64 copyAll(Database &source, Database &target);

// Replaces every row of every table of `target` (a database of the current version, on
// either engine) by the rows of `source`, with the same checks as copyAll, in one
// transaction: on any failure the target keeps its rows. Returns the number of rows copied.
qint64 replaceAllRows(Database &source, Database &target);

// The number of other sessions connected to the server database of `db` (server only); one
// closing at this moment is waited for.
int otherServerSessions(Database &db);

} // namespace databasecopy
