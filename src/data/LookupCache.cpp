#include "data/LookupCache.h"

#include "core/Errors.h"
#include "core/InitFile.h"
#include "data/Session.h"

namespace {
LookupCache *g_cache = nullptr;
constexpr qint64 notLoadedStamp = -1234;
} // namespace

LookupCache::LookupCache(QObject *parent) : QObject(parent) {
    if (!g_cache)
        g_cache = this;
}

LookupCache::~LookupCache() {
    if (g_cache == this)
        g_cache = nullptr;
}

LookupCache &LookupCache::instance() {
    if (!g_cache)
        throw UserError(QStringLiteral("The lookup lists are not loaded."));
    return *g_cache;
}

bool LookupCache::hasInstance() {
    return g_cache != nullptr;
}

Database &LookupCache::db() const {
    return m_db ? *m_db : Session::instance().db();
}

void LookupCache::registerTableStamp(qint64 stamp, const QString &table) {
    m_stampCache.append({stamp, table.toUpper()});
}

qint64 LookupCache::getCachedStamp(const QString &table) const {
    const QString name = table.toUpper();
    for (const auto &[stamp, cached] : m_stampCache)
        if (cached == name)
            return stamp;
    throw UserError(QStringLiteral("getCacheMilisecond : Tabela ") + name +
                    QStringLiteral(" nije kesirana!"));
}

void LookupCache::setCachedStamp(qint64 stamp, const QString &table) {
    const QString name = table.toUpper();
    for (auto &entry : m_stampCache) {
        if (entry.second == name) {
            entry.first = stamp;
            return;
        }
    }
    throw UserError(QStringLiteral("proc replaceTableCache: Table ") + name +
                    QStringLiteral(" not found in cache!"));
}

qint64 LookupCache::readTableStamp(const QString &table) const {
    const QString name = table.toUpper();
    const QVariant stamp = db().scalar(
        QStringLiteral("SELECT milisecond FROM tabele WHERE ime=:ime"), {{"ime", name}});
    if (!stamp.isValid())
        throw UserError(QStringLiteral("proc getTableMilisecond, table :") + name +
                        QStringLiteral(" not found!"));
    return stamp.toLongLong();
}

void LookupCache::loadTableStamps() {
    m_stampCache.clear();
    QSqlQuery query = db().run(QStringLiteral("SELECT ime, milisecond FROM tabele"));
    while (query.next())
        registerTableStamp(notLoadedStamp, query.value(0).toString());
    refreshCompanies();
    refreshGroups();
    refreshComponents();
}

bool LookupCache::tableChanged(const QString &table, qint64 *current) const {
    *current = readTableStamp(table);
    return *current != getCachedStamp(table);
}

void LookupCache::refreshAllLists() {
    refreshCompanies();
    refreshGroups();
    refreshComponents();
    refreshFirmData();
    refreshManufacturers();
}

void LookupCache::refreshCompanies() {
    qint64 stamp = 0;
    if (!tableChanged(QStringLiteral("COMPANY"), &stamp))
        return;
    m_companies = db().loadCompanyList();
    emit companiesListChanged();
    setCachedStamp(stamp, QStringLiteral("COMPANY"));
}

void LookupCache::refreshGroups() {
    qint64 stamp = 0;
    if (!tableChanged(QStringLiteral("GRUPE"), &stamp))
        return;
    m_groups = db().loadGroupList();
    emit groupsListChanged();
    setCachedStamp(stamp, QStringLiteral("GRUPE"));
}

void LookupCache::refreshComponents() {
    qint64 stamp = 0;
    if (!tableChanged(QStringLiteral("COMPONENT"), &stamp))
        return;
    emit componentsListChanged();
    setCachedStamp(stamp, QStringLiteral("COMPONENT"));
}

void LookupCache::refreshFirmData() {
    qint64 stamp = 0;
    if (!tableChanged(QStringLiteral("FIRMDATA"), &stamp))
        return;
    emit firmDataChanged();
    setCachedStamp(stamp, QStringLiteral("FIRMDATA"));
}

void LookupCache::refreshManufacturers() {
    qint64 stamp = 0;
    if (!tableChanged(QStringLiteral("PROIZVODJACI"), &stamp))
        return;
    m_manufacturers = db().loadManufacturerList();
    emit manufacturersListChanged();
    setCachedStamp(stamp, QStringLiteral("PROIZVODJACI"));
}

LookupList LookupCache::loadComponentChoice() const {
    return initSettings().makerBeforeName ? db().loadComponentListWithMaker()
                                          : db().loadComponentList();
}

void LookupCache::loadGroupsWhenEmpty() {
    if (m_groups.isEmpty())
        m_groups = db().loadGroupList();
}

QString LookupCache::groupNameAt(int i) {
    loadGroupsWhenEmpty();
    return m_groups.value(i - 1).name;
}

int LookupCache::groupIdAt(int i) {
    loadGroupsWhenEmpty();
    return m_groups.value(i - 1).id;
}

int LookupCache::groupPosition(int groupId) {
    loadGroupsWhenEmpty();
    for (int i = 0; i < m_groups.size(); ++i)
        if (m_groups.at(i).id == groupId)
            return i + 1;
    return 0;
}
