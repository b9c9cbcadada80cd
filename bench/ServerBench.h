#pragma once

#include "data/ConnectString.h"

#include <QString>

// A database of the benchmark's own on a database server: made empty from the settings of a
// connectString.vq (Driver=PostgreSQL, Database= one the user may connect to, e.g.
// postgres), dropped again when the object goes.
class ServerBenchDatabase {
public:
    // Throws UserError when the file names no server or the server refuses.
    ServerBenchDatabase(const QString &connectFile, const QString &name);
    ~ServerBenchDatabase();
    ServerBenchDatabase(const ServerBenchDatabase &) = delete;
    ServerBenchDatabase &operator=(const ServerBenchDatabase &) = delete;

    // The settings that open the benchmark's database (and may create the tables in it).
    const ConnectionSettings &settings() const { return m_settings; }

private:
    ServerSettings m_maintenance;
    ConnectionSettings m_settings;
};
