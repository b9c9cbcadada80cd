#pragma once

#include <QList>
#include <QString>

class Database;

// One component of a configuration as the sale rows take it: in the order it was saved,
// with the component's group (which row it goes to) and its buy price of today.
struct ConfigurationLine {
    int componentId = 0;
    int quantity = 0;
    double rebatePercent = 0;
    // Read back only.
    int groupId = 0;
    QString componentName;
    double buyPrice = 0;
};

// One entry of a list of configuration names.
struct ConfigurationName {
    QString name;
    bool active = true;
    // Where the next page starts: the name's sort key and its first row.
    QString sortKey;
    qint64 firstRowId = 0;
};

// Configurations: named sets of components with quantities and rebates that the sale
// screen fills its rows from. A configuration is the rows of table konfiguracije sharing a
// name; names compare ignoring letter case.
class ConfigurationService {
public:
    explicit ConfigurationService(Database &db) : m_db(db) {}

    // Stores the lines in their order, active. Refuses an empty name (89 + 59), no lines
    // (263) and a name in use (90). The name is stored as typed.
    void createConfiguration(const QString &name, const QList<ConfigurationLine> &lines);
    // Refused (204) while a stored sale names the configuration.
    void deleteConfiguration(const QString &name);
    // Switches all rows of the configuration between offered and not offered.
    void toggleConfiguration(const QString &name);
    // The lines in saved order; a component deleted since gives no line.
    QList<ConfigurationLine> loadLines(const QString &name);

    // The names by name, a page after `after` (nullptr: from the start): all of them for the
    // delete list, only the active ones for the sale screen's choice.
    QList<ConfigurationName> listNamesPage(bool activeOnly, const ConfigurationName *after,
                                           int limit);
    QList<ConfigurationName> listNames(bool activeOnly);
    bool exists(const QString &name);

private:
    Database &m_db;
};
