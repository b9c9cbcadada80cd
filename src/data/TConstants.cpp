/*
 * Holds the program-wide settings object: one registered instance reached through static calls,
 * with the installation folders, the signed-in employee and cached lookup lists. Each list is
 * guarded by a stamp: refreshing compares the stamp stored in tabele with the cached one, and only
 * on a difference reloads, signals and caches the new stamp. loadTableStamps must run before any
 * refresh, because an unregistered table throws. Combo boxes get a leading none entry, which the
 * 1-based group positions follow.
 */
#include "data/TConstants.h"

#include "app/InitFile.h"
#include "data/Errors.h"
#include "lang/LanguageTable.h"

#include <QComboBox>
#include <QDir>

namespace {
TConstants *g_constants = nullptr;
constexpr int noneId = -1234;
} // namespace

// Example: "C:/App" gives "C:/App/", "C:/App/database", "C:/App/language/" and "C:/App/help/".
// Only the database folder has no trailing slash.
ProgramFolders ProgramFolders::under(const QString &installationFolder) {
    QString program = QDir(installationFolder).absolutePath();
    if (!program.endsWith(u'/'))
        program += u'/';
    return {program, program + QStringLiteral("database"), program + QStringLiteral("language/"),
            program + QStringLiteral("help/")};
}

TConstants::TConstants(const ProgramFolders &folders, QObject *parent)
    : QObject(parent), m_folders(folders) {
    // Only an object made while none is registered becomes the instance, and the destructor
    // unregisters only that one.
    if (!g_constants)
        g_constants = this;
}

TConstants::~TConstants() {
    if (g_constants == this)
        g_constants = nullptr;
}

TConstants &TConstants::instance() {
    if (!g_constants)
        throw EGreska(QStringLiteral("The program settings are not loaded."));
    return *g_constants;
}

bool TConstants::hasInstance() {
    return g_constants != nullptr;
}

// Gives 0 when no instance exists or no employee is signed in.
int TConstants::currentUserId() {
    return g_constants && g_constants->m_currentUser ? g_constants->m_currentUser->id() : 0;
}

void TConstants::setCurrentUser(std::unique_ptr<TEmployee> employee) {
    m_currentUser = std::move(employee);
}

void TConstants::registerTableStamp(qint64 stamp, const QString &table) {
    // Names are kept in upper case, so every lookup ignores the case of the name it gets.
    m_stampCache.append({stamp, table.toUpper()});
}

qint64 TConstants::getCachedStamp(const QString &table) const {
    const QString name = table.toUpper();
    for (const auto &[stamp, cached] : m_stampCache)
        if (cached == name)
            return stamp;
    throw EGreska(QStringLiteral("getCacheMilisecond : Tabela ") + name +
                  QStringLiteral(" nije kesirana!"));
}

void TConstants::setCachedStamp(qint64 stamp, const QString &table) {
    const QString name = table.toUpper();
    for (auto &entry : m_stampCache) {
        if (entry.second == name) {
            entry.first = stamp;
            return;
        }
    }
    throw EGreska(QStringLiteral("proc replaceTableCache: Table ") + name +
                  QStringLiteral(" not found in cache!"));
}

qint64 TConstants::readTableStamp(const QString &table) const {
    const QString name = table.toUpper();
    // A missing row gives an invalid QVariant, which throws.
    const QVariant stamp = db().scalar(
        QStringLiteral("SELECT milisecond FROM tabele WHERE ime=:ime"), {{"ime", name}});
    if (!stamp.isValid())
        throw EGreska(QStringLiteral("proc getTableMilisecond, table :") + name +
                      QStringLiteral(" not found!"));
    return stamp.toLongLong();
}

void TConstants::loadTableStamps() {
    // Every table starts at noneId, so unless tabele stores that value, the refreshes below load
    // their lists. Firm data and manufacturers wait for refreshAllLists.
    m_stampCache.clear();
    QSqlQuery query = db().run(QStringLiteral("SELECT ime, milisecond FROM tabele"));
    while (query.next())
        registerTableStamp(noneId, query.value(0).toString());
    refreshCompanies();
    refreshGroups();
    refreshComponents();
}

// Writes the stamp now in tabele to *current, which must not be null.
bool TConstants::tableChanged(const QString &table, qint64 *current) const {
    *current = readTableStamp(table);
    return *current != getCachedStamp(table);
}

void TConstants::refreshAllLists() {
    refreshCompanies();
    refreshGroups();
    refreshComponents();
    refreshFirmData();
    refreshManufacturers();
}

void TConstants::refreshCompanies() {
    qint64 stamp = 0;
    if (!tableChanged(QStringLiteral("COMPANY"), &stamp))
        return;
    m_companies = db().loadCompanyList();
    emit companiesListChanged();
    // Cached only after the load, so a throwing load leaves the old stamp for a retry. A change
    // written after the stamp was read makes the next refresh load once more.
    setCachedStamp(stamp, QStringLiteral("COMPANY"));
}

void TConstants::refreshGroups() {
    qint64 stamp = 0;
    if (!tableChanged(QStringLiteral("GRUPE"), &stamp))
        return;
    m_groups = db().loadGroupList();
    emit groupsListChanged();
    setCachedStamp(stamp, QStringLiteral("GRUPE"));
}

void TConstants::refreshComponents() {
    qint64 stamp = 0;
    if (!tableChanged(QStringLiteral("COMPONENT"), &stamp))
        return;
    // Only empties the list and signals; no components are loaded here.
    m_components.clear();
    emit componentsListChanged();
    setCachedStamp(stamp, QStringLiteral("COMPONENT"));
}

void TConstants::refreshFirmData() {
    qint64 stamp = 0;
    if (!tableChanged(QStringLiteral("FIRMDATA"), &stamp))
        return;
    emit firmDataChanged();
    setCachedStamp(stamp, QStringLiteral("FIRMDATA"));
}

void TConstants::refreshManufacturers() {
    qint64 stamp = 0;
    if (!tableChanged(QStringLiteral("PROIZVODJACI"), &stamp))
        return;
    m_manufacturers = db().loadManufacturerList();
    emit manufacturersListChanged();
    setCachedStamp(stamp, QStringLiteral("PROIZVODJACI"));
}

LookupList TConstants::loadComponentChoice() const {
    return initSettings().makerBeforeName ? db().loadComponentListWithMaker()
                                          : db().loadComponentList();
}

// Positions are 1-based, matching combos whose index 0 is the none entry. Position 0 gives a
// default-constructed entry's name, and an empty list is loaded again on every call.
QString TConstants::groupNameAt(int i) {
    if (m_groups.isEmpty())
        m_groups = db().loadGroupList();
    return m_groups.value(i - 1).name;
}

int TConstants::groupIdAt(int i) {
    if (m_groups.isEmpty())
        m_groups = db().loadGroupList();
    return m_groups.value(i - 1).id;
}

// Example: groups with ids 4 and 9 give groupPosition(9) = 2 and groupIdAt(2) = 9. An unknown id
// gives 0.
int TConstants::groupPosition(int groupId) {
    if (m_groups.isEmpty())
        m_groups = db().loadGroupList();
    for (int i = 0; i < m_groups.size(); ++i)
        if (m_groups.at(i).id == groupId)
            return i + 1;
    return 0;
}

namespace {
void refill(QComboBox *combo, const LookupList &list) {
    combo->clear();
    combo->addItem(kovrel::noneEntryText(), noneId);
    for (const LookupEntry &entry : list)
        combo->addItem(entry.name, entry.id);
}
} // namespace

void TConstants::fillEmployeeCombo(QComboBox *combo) const {
    refill(combo, db().loadEmployeeNames());
    combo->setCurrentIndex(0);
}

void TConstants::fillLookupCombo(const LookupList &list, QComboBox *combo) {
    // A current index of -1 means nothing was selected, and the none entry is chosen in that case.
    const bool hadSelection = combo->currentIndex() >= 0;
    const QVariant selectedId = combo->currentData();
    // Blocked so that clearing and refilling fire no selection changes.
    const QSignalBlocker blocker(combo);
    refill(combo, list);
    combo->setEnabled(true);
    const int keep = hadSelection ? combo->findData(selectedId) : -1;
    // Keeps the previous selection by id when the new list still holds it, otherwise takes the
    // none entry.
    combo->setCurrentIndex(keep >= 0 ? keep : 0);
}

QList<TConstants::Choice> TConstants::buildChoices(const QList<int> &lines,
                                                   const QStringList &columns) const {
    QList<Choice> choices;
    // Pairs lines and columns by index, so columns needs at least as many entries as lines.
    for (int i = 0; i < lines.size(); ++i)
        choices.append({kovrel::lang(lines.at(i)), columns.at(i)});
    return choices;
}

const QList<TConstants::Choice> &TConstants::componentSortFields() {
    if (m_componentSort.isEmpty())
        m_componentSort = buildChoices({103, 31, 45}, {" comp_name ", " group_name ", " number "});
    return m_componentSort;
}

const QList<TConstants::Choice> &TConstants::companySearchFields() {
    if (m_companySearch.isEmpty())
        m_companySearch = buildChoices({102, 37, 13, 12, 40}, {" company_name ", " contact_person ",
                                                               " city ", " address ", " note "});
    return m_companySearch;
}

const QList<TConstants::Choice> &TConstants::employeeSearchFields() {
    if (m_employeeSearch.isEmpty())
        m_employeeSearch =
            buildChoices({51, 54, 55, 12, 40},
                         {" username ", " first_name ", " last_name ", " address ", " note "});
    return m_employeeSearch;
}

QString TConstants::choiceColumn(const QList<Choice> &choices, int index) {
    if (choices.isEmpty())
        return {};
    // An index out of range falls back to the first choice, and an empty list gives an empty
    // string.
    return (index >= 0 && index < choices.size() ? choices.at(index) : choices.first()).column;
}

void TConstants::rememberRowStamp(const QString &table, int stamp) {
    m_rowStamps.insert(table.toUpper(), stamp);
}

int TConstants::rememberedRowStamp(const QString &table) const {
    // Gives noneId when nothing was remembered for the table.
    return m_rowStamps.value(table.toUpper(), noneId);
}
