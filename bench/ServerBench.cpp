/*
 * Makes a fresh PostgreSQL database for a benchmark from a connection file and drops it when the
 * object is destroyed. Both steps go through a separate maintenance connection to the database the
 * file names. The constructor drops any leftover database of that name before creating it, then
 * points the settings at the new one. The destructor reports a failed drop on stderr instead of
 * throwing.
 */
#include "ServerBench.h"

#include "core/Errors.h"
#include "data/Database.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <cstdio>

namespace {

QString readFile(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw UserError(path + QStringLiteral(": ") + file.errorString());
    return QString::fromUtf8(file.readAll());
}

// A maintenance connection to the database the file names, to make and drop ours.
void runOnServer(const ServerSettings &server, const QString &sql) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), "bench-admin");
        server.applyTo(db);
        if (!db.open())
            throw UserError(db.lastError().text());
        QSqlQuery query(db);
        if (!query.exec(sql))
            throw UserError(query.lastError().text());
    }
    QSqlDatabase::removeDatabase("bench-admin");
}

} // namespace

ServerBenchDatabase::ServerBenchDatabase(const QString &connectFile, const QString &name) {
    m_settings = Database::parseConnectString(readFile(connectFile));
    if (m_settings.backend != SqlDialect::Backend::PostgreSQL)
        throw UserError(QStringLiteral("the file names no database server"));
    m_maintenance = m_settings.server;
    // The name is placed into the SQL unquoted.
    runOnServer(m_maintenance, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    runOnServer(m_maintenance, QStringLiteral("CREATE DATABASE %1").arg(name));
    m_settings.server.database = name;
    m_settings.creation = DatabaseCreation::WithFolder;
}

ServerBenchDatabase::~ServerBenchDatabase() {
    try {
        runOnServer(m_maintenance,
                    QStringLiteral("DROP DATABASE IF EXISTS %1").arg(m_settings.server.database));
    } catch (const MessageError &e) {
        std::fprintf(stderr, "the benchmark database stays: %s\n", e.what());
    }
}
