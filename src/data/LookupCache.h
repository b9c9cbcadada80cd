#pragma once

#include "data/Database.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// The lookup lists every screen's combo boxes show (groups, companies, manufacturers) and
// the change-stamp cache that tells when another workstation changed a shared table.
// Screens connect to the *ListChanged signals to refill their combo boxes.
class LookupCache : public QObject {
    Q_OBJECT
public:
    // Reads through the session's database unless one is set.
    explicit LookupCache(QObject *parent = nullptr);
    ~LookupCache() override;

    // The program's cache (the first one made).
    static LookupCache &instance();
    static bool hasInstance();

    void setDatabase(Database *db) { m_db = db; }

    // --- change-stamp cache ---
    void registerTableStamp(qint64 stamp, const QString &table);
    qint64 getCachedStamp(const QString &table) const;
    void setCachedStamp(qint64 stamp, const QString &table);
    qint64 readTableStamp(const QString &table) const;
    void loadTableStamps();
    void refreshAllLists();
    void refreshCompanies();
    void refreshGroups();
    void refreshComponents();
    void refreshFirmData();
    void refreshManufacturers();

    const LookupList &groups() const { return m_groups; }
    const LookupList &companies() const { return m_companies; }
    const LookupList &manufacturers() const { return m_manufacturers; }

    // Group accessors of the sale screen, 1-based; the list is loaded first when empty.
    QString groupNameAt(int i);
    int groupIdAt(int i);
    int groupPosition(int groupId);

signals:
    void companiesListChanged();
    void groupsListChanged();
    void manufacturersListChanged();
    void componentsListChanged();
    void firmDataChanged();

private:
    Database &db() const;
    bool tableChanged(const QString &table, qint64 *current) const;
    void refreshWhenChanged(const QString &table, const std::function<void()> &reload);
    void loadGroupsWhenEmpty();

    Database *m_db = nullptr;
    LookupList m_groups, m_companies, m_manufacturers;
    QList<std::pair<qint64, QString>> m_stampCache;
};
