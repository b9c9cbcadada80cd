#pragma once

#include "data/DatabaseFile.h"
#include "data/SqlDialect.h"

#include <QByteArray>
#include <QString>

// The database server of connectString.vq (Driver=PostgreSQL). The password never stands
// here: libpq reads it from the user's password file or the service file.
struct ServerSettings {
    QString host;
    int port = 0;
    QString database;
    QString user;
    QString sslMode;
    QString service; // a name of the libpq service file, instead of or beside the keys above

    // "database kovrel on server shop-server:5432", for messages.
    QString shownName() const;
    // The libpq options Qt's driver passes on besides host, port, database and user.
    QString connectOptions() const;
    // Gives a connection of Qt's server driver these settings, before it opens.
    void applyTo(QSqlDatabase &db) const;
};

// Where the database lives and which engine serves it.
struct ConnectionSettings {
    SqlDialect::Backend backend = SqlDialect::Backend::SQLite;
    QString sqliteFile;           // the database file for the embedded engine
    bool rollbackJournal = false; // Journal=DELETE: no WAL, for a file on a network share
    ServerSettings server;
    DatabaseCreation creation = DatabaseCreation::Never;
};

// connectString.vq: "Key=value" pairs, one a line or several separated by ';'. The file is
// read strictly, as a typo must never open another database than the shop's: refused are
// text that is not plain UTF-8 (or ASCII), unknown keys, keys given twice, a driver, journal
// or SSL mode the program does not know, empty values, values holding spaces, '=', quotes,
// backslashes or control characters, server keys without Driver=PostgreSQL, and a password
// in any spelling. A refusal names the file, the line and the reason, and never repeats a
// value, which might be a secret.
namespace connectstring {

// The name of the file in the default database folder.
inline constexpr auto fileName = "connectString.vq";

// The settings of the bytes of a connection file; `shownName` names the file in messages.
// UserError for a refused file, an empty one included.
ConnectionSettings parse(const QByteArray &bytes,
                         const QString &shownName = QString::fromLatin1(fileName));

// The bytes of the connection file `path`; UserError naming `shownName` when it cannot be
// read or is too large to be a connection file.
QByteArray readFile(const QString &path, const QString &shownName);

} // namespace connectstring
