#include "data/DatabaseInfo.h"

#include "data/Database.h"
#include "data/SchemaVersion.h"

#include <QDir>

DatabaseDescription describeDatabase(Database &db) {
    DatabaseDescription description;
    const QSqlDatabase &conn = db.conn();
    description.onServer = db.dialect().backend() == SqlDialect::Backend::PostgreSQL;
    description.engineVersion = db.scalar(db.dialect().engineVersionQuery()).toString();
    description.schemaVersion = schema::inspect(db).version;
    if (!description.onServer) {
        description.file = QDir::toNativeSeparators(conn.databaseName());
        return description;
    }
    description.server = conn.hostName();
    if (conn.port() > 0)
        description.server += QLatin1Char(':') + QString::number(conn.port());
    description.database = conn.databaseName();
    description.user = conn.userName();
    return description;
}
