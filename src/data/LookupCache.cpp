/*
 * Keeps the shared lookup lists and a change stamp per table, and reloads a list only when the
 * stamp stored in the tabele table differs from the one cached here. loadTableStamps must run
 * first, because it registers every table named in tabele. The refresh calls then look a table up
 * both there and in the cache, and throw UserError when either lacks it. Each reload emits the
 * matching signal so that screens refill.
 */
#include "data/LookupCache.h"

#include "core/Errors.h"
#include "data/Session.h"

namespace {
LookupCache *g_cache = nullptr;
// loadTableStamps caches this for every table, so each first refresh reloads unless the stored
// stamp happens to equal this value.
constexpr qint64 notLoadedStamp = -1234;
} // namespace

// Only the first cache made becomes the one instance() returns; caches made later stay
// independent.
LookupCache::LookupCache(QObject *parent) : QObject(parent) {
    if (!g_cache)
        g_cache = this;
}

// Destroying a later cache leaves the registered one in place. Once the registered one is gone,
// instance() throws until another cache is made.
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
    // Names are kept upper-case, so lookups ignore case. Registering a name twice adds a
    // duplicate, and both the getter and the setter then use the first entry.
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
    // An invalid result is reported as an error instead of being read as stamp 0.
    if (!stamp.isValid())
        throw UserError(QStringLiteral("proc getTableMilisecond, table :") + name +
                        QStringLiteral(" not found!"));
    return stamp.toLongLong();
}

void LookupCache::loadTableStamps() {
    // Clearing first drops the stamps of tables no longer listed. Every stamp then starts at
    // notLoadedStamp, so the three refreshes below reload their lists.
    m_stampCache.clear();
    QSqlQuery query = db().run(QStringLiteral("SELECT ime, milisecond FROM tabele"));
    while (query.next())
        registerTableStamp(notLoadedStamp, query.value(0).toString());
    refreshCompanies();
    refreshGroups();
    refreshComponents();
}

// Reads the stored stamp first, so a table missing from tabele throws before the cache is checked.
// The stamp it read is passed out, so the caller caches exactly the value it compared.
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

// Runs reload when another workstation (or this one) changed the table since the last look.
void LookupCache::refreshWhenChanged(const QString &table, const std::function<void()> &reload) {
    qint64 stamp = 0;
    if (!tableChanged(table, &stamp))
        return;
    // The stamp is cached only after reload returns, so a reload that throws leaves the old stamp
    // and the next call tries again.
    reload();
    setCachedStamp(stamp, table);
}

void LookupCache::refreshCompanies() {
    refreshWhenChanged(QStringLiteral("COMPANY"), [this] {
        m_companies = db().loadCompanyList();
        emit companiesListChanged();
    });
}

void LookupCache::refreshGroups() {
    refreshWhenChanged(QStringLiteral("GRUPE"), [this] {
        m_groups = db().loadGroupList();
        emit groupsListChanged();
    });
}

void LookupCache::refreshComponents() {
    // No component list is kept here; the signal alone tells screens to reload.
    refreshWhenChanged(QStringLiteral("COMPONENT"), [this] { emit componentsListChanged(); });
}

void LookupCache::refreshFirmData() {
    refreshWhenChanged(QStringLiteral("FIRMDATA"), [this] { emit firmDataChanged(); });
}

void LookupCache::refreshManufacturers() {
    refreshWhenChanged(QStringLiteral("PROIZVODJACI"), [this] {
        m_manufacturers = db().loadManufacturerList();
        emit manufacturersListChanged();
    });
}

void LookupCache::loadGroupsWhenEmpty() {
    // An empty list is read again on every call, also when the table simply has no groups.
    if (m_groups.isEmpty())
        m_groups = db().loadGroupList();
}

QString LookupCache::groupNameAt(int i) {
    loadGroupsWhenEmpty();
    // For 0, a negative index or one past the end, value() returns a default-constructed entry
    // instead of failing.
    return m_groups.value(i - 1).name;
}

int LookupCache::groupIdAt(int i) {
    loadGroupsWhenEmpty();
    return m_groups.value(i - 1).id;
}

// Returns the 1-based position of the first group with that id, or 0 when no group has it.
int LookupCache::groupPosition(int groupId) {
    loadGroupsWhenEmpty();
    for (int i = 0; i < m_groups.size(); ++i)
        if (m_groups.at(i).id == groupId)
            return i + 1;
    return 0;
}
