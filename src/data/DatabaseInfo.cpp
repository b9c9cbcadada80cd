/*
 * Fills a DatabaseDescription from the open connection: the dialect's backend decides whether it
 * is a server, the engine version comes from the dialect's own query, and the schema version comes
 * from schema::inspect. A file database reports only its path. A server reports host, database and
 * user.
 */
#include "data/DatabaseInfo.h"

#include "data/Database.h"
#include "data/SchemaVersion.h"

#include <QDir>

DatabaseDescription describeDatabase(Database &db) {
    DatabaseDescription description;
    const QSqlDatabase &connection = db.connection();
    description.onServer = db.dialect().backend() == SqlDialect::Backend::PostgreSQL;
    description.engineVersion = db.scalar(db.dialect().engineVersionQuery()).toString();
    description.schemaVersion = schema::inspect(db).version;
    if (!description.onServer) {
        description.file = QDir::toNativeSeparators(connection.databaseName());
        return description;
    }
    description.server = connection.hostName();
    // The port is appended only when it is positive, so a connection without a set port shows the
    // bare host.
    if (connection.port() > 0)
        description.server += QLatin1Char(':') + QString::number(connection.port());
    description.database = connection.databaseName();
    description.user = connection.userName();
    return description;
}
