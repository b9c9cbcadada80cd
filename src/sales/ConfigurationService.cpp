/*
 * Stores and reads configurations, each being all rows of konfiguracije that match one name
 * through textsql::equals. Creation checks the name and the lines first. Then, in one transaction,
 * it refuses a name already taken and inserts one active row per line. Deleting is refused while a
 * row of comp_out names the configuration, and toggling flips konfActive on every matching row.
 * The name list groups rows by config_name_key and is read in keyset pages. listNames collects
 * those pages through listNamesPage.
 */
#include "sales/ConfigurationService.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "data/KeysetPage.h"
#include "data/TextSql.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QSqlQuery>

namespace {

const QString configTable = QStringLiteral("konfiguracije");
const QString nameColumn = QStringLiteral("config_name");

// The rows of one configuration: its name compared through the stored folded key.
QString sameName(const QString &name, QVariantMap &params) {
    // The returned SQL fragment refers to a parameter that equals() adds to params, so each caller
    // must run its query with the same map it passed here.
    return textsql::equals({configTable, nameColumn, QString()}, QStringLiteral("config_name"),
                           name, params);
}

} // namespace

bool ConfigurationService::exists(const QString &name) {
    QVariantMap params;
    return m_db
        .firstRow(QStringLiteral("SELECT 1 FROM konfiguracije WHERE ") + sameName(name, params),
                  params)
        .has_value();
}

void ConfigurationService::createConfiguration(const QString &name,
                                               const QList<ConfigurationLine> &lines) {
    // A name of only blanks counts as empty, but the name itself is stored untrimmed, as typed.
    if (name.trimmed().isEmpty())
        throw UserError(kovrel::lang(LanguageLine::ConfigurationName) + u' ' +
                        kovrel::lang(LanguageLine::MustNotBeEmpty));
    if (lines.isEmpty())
        throw UserError(kovrel::lang(LanguageLine::NoComponentChosen));
    // The name check runs inside the same transaction as the inserts, and its UserError is thrown
    // before any row is written.
    m_db.inTransaction([&] {
        if (exists(name))
            throw UserError(kovrel::lang(LanguageLine::ConfigurationNameTaken));
        // Each line becomes its own row repeating the name; loadLines reads them back ordered by
        // konfigId to get the saved order.
        for (const ConfigurationLine &line : lines)
            m_db.insertRow(configTable, {{"config_name", name},
                                         {"f_component_id", line.componentId},
                                         {"rabatKonfig", line.rebatePercent},
                                         {"col", line.quantity},
                                         {"konfActive", 1}});
    });
}

void ConfigurationService::deleteConfiguration(const QString &name) {
    m_db.inTransaction([&] {
        QVariantMap saleParams;
        const QString soldFrom =
            textsql::equals({QStringLiteral("comp_out"), "f_config_name", QString()},
                            QStringLiteral("name"), name, saleParams);
        // A sale matching the name blocks the delete, and it is checked in the same transaction as
        // the DELETE.
        if (m_db.firstRow(QStringLiteral("SELECT 1 FROM comp_out WHERE ") + soldFrom, saleParams))
            throw UserError(kovrel::lang(LanguageLine::ConfigurationUsedBySale));
        QVariantMap params;
        m_db.run(QStringLiteral("DELETE FROM konfiguracije WHERE ") + sameName(name, params),
                 params);
    });
}

void ConfigurationService::toggleConfiguration(const QString &name) {
    m_db.inTransaction([&] {
        QVariantMap params;
        // 1 - konfActive turns 1 into 0 and 0 into 1 on each row separately; listNamesPage reports
        // the name as active when any of its rows has 1.
        m_db.run(QStringLiteral("UPDATE konfiguracije SET konfActive = 1 - konfActive WHERE ") +
                     sameName(name, params),
                 params);
    });
}

QList<ConfigurationLine> ConfigurationService::loadLines(const QString &name) {
    QVariantMap params;
    // The inner join with component drops rows whose component no longer exists, so those lines
    // simply do not appear.
    QSqlQuery query = m_db.run(
        QStringLiteral("SELECT f_component_id, col, rabatKonfig, f_group_id, comp_name, buy_price "
                       "FROM konfiguracije, component WHERE comp_id=f_component_id AND ") +
            sameName(name, params) + QStringLiteral(" ORDER BY konfigId"),
        params);
    QList<ConfigurationLine> lines;
    while (query.next())
        lines.append({query.value(0).toInt(), query.value(1).toInt(), query.value(2).toDouble(),
                      query.value(3).toInt(), query.value(4).toString(),
                      query.value(5).toDouble()});
    return lines;
}

// One entry per configuration, ordered by its sort key and then by its first row, which
// stands for the configuration's id in the page cursor.
QList<ConfigurationName>
ConfigurationService::listNamesPage(bool activeOnly, const ConfigurationName *after, int limit) {
    QVariantMap params;
    // The sort key orders the names, and min(konfigId) breaks ties between equal keys so that a
    // page boundary is never ambiguous.
    const KeysetOrder order({QStringLiteral("min(config_name_sort)")},
                            QStringLiteral("min(konfigId)"));
    const PageCursor cursor =
        after ? PageCursor::after({after->sortKey}, after->firstRowId) : PageCursor{};
    // The active filter is a WHERE, applied before grouping, while the cursor compares aggregates
    // and so must sit in HAVING. For example, rows 5 and 6 named the same give one entry whose
    // firstRowId is 5.
    const QString sql =
        QStringLiteral("SELECT min(config_name), max(konfActive), min(config_name_sort), "
                       "min(konfigId) FROM konfiguracije %1 GROUP BY config_name_key HAVING ")
            .arg(activeOnly ? QStringLiteral("WHERE konfActive=1") : QString()) +
        order.condition(cursor, params) + order.orderBy(limit);
    QSqlQuery query = m_db.run(sql, params);
    QList<ConfigurationName> names;
    while (query.next())
        names.append({query.value(0).toString(), query.value(1).toInt() != 0,
                      query.value(2).toString(), query.value(3).toLongLong()});
    return names;
}

QList<ConfigurationName> ConfigurationService::listNames(bool activeOnly) {
    return readEveryPage<ConfigurationName>([&](const ConfigurationName *after, int limit) {
        return listNamesPage(activeOnly, after, limit);
    });
}
