#pragma once

#include <QString>

class Database;

// What the about page tells of the database in use.
struct DatabaseDescription {
    bool onServer = false;
    QString engineVersion;
    QString file;     // the database file of the embedded engine
    QString server;   // host:port of the server ("local socket" folder when no host is set)
    QString database; // the database's name on the server
    QString user;     // the server account
    int schemaVersion = 0;
};

// Reads the description from the open connection.
DatabaseDescription describeDatabase(Database &db);
