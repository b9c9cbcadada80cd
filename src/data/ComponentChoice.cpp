/*
 * Answers a sale row's drop-down questions with SQL built from shared pieces: a scope condition
 * with its parameters, a FROM clause and the order terms. Every query pastes the same pieces
 * together, so count, read, positionOf, positionBefore and firstWithWords agree on which
 * components the row offers and in which order. The maker join and the maker sort term appear only
 * when the maker stands before the name, and a group row binds its group as :choice_group.
 * positionOf turns a component's sort values into a count of the entries before it, and
 * firstWithWords reuses it to report where its match lies.
 */
#include "data/ComponentChoice.h"

#include "core/TextKeys.h"
#include "data/KeysetPage.h"
#include "data/SqlDialect.h"

#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

ComponentChoice::ComponentChoice(Database &db, int groupId, bool makerBeforeName)
    : m_db(db), m_groupId(groupId), m_makerBeforeName(makerBeforeName) {}

// An any-component row without makers lists every component, inactive ones too; the others
// offer what can be sold.
QString ComponentChoice::scopeCondition() const {
    // A group row filters by group and by activity; scopeParams binds :choice_group exactly when
    // this branch is taken, so the two must change together.
    if (m_groupId != everyGroup)
        return QStringLiteral("c.f_group_id=:choice_group AND c.aktivna=1");
    return m_makerBeforeName ? QStringLiteral("c.aktivna=1") : QStringLiteral("1=1");
}

QVariantMap ComponentChoice::scopeParams() const {
    // The any-component conditions name no parameter, so nothing is bound for them.
    if (m_groupId == everyGroup)
        return {};
    return {{QStringLiteral("choice_group"), m_groupId}};
}

QString ComponentChoice::fromClause() const {
    // The LEFT JOIN keeps components without a maker in the list; their maker columns come back
    // NULL.
    return m_makerBeforeName ? QStringLiteral("component c LEFT JOIN proizvodjaci p ON "
                                              "p.id=c.f_proizvodjac_Id")
                             : QStringLiteral("component c");
}

QStringList ComponentChoice::orderTerms() const {
    // c.comp_id ends the order so that components with equal sort names still have one fixed
    // order, which read's offsets and positionOf's counting both rely on.
    QStringList terms{QStringLiteral("c.comp_name_sort"), QStringLiteral("c.comp_id")};
    if (m_makerBeforeName)
        terms.prepend(QStringLiteral("COALESCE(p.naziv_sort, '')"));
    return terms;
}

QString ComponentChoice::orderColumns() const {
    return orderTerms().join(QStringLiteral(", "));
}

int ComponentChoice::count() const {
    return m_db
        .scalar(QStringLiteral("SELECT count(*) FROM component c WHERE ") + scopeCondition(),
                scopeParams())
        .toInt();
}

// EXISTS can stop at the first offered row instead of counting them all.
bool ComponentChoice::exists() const {
    return m_db
        .scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM component c WHERE %1)")
                    .arg(scopeCondition()),
                scopeParams())
        .toBool();
}

LookupList ComponentChoice::read(int offset, int limit) const {
    QVariantMap params = scopeParams();
    params.insert(QStringLiteral("choice_limit"), limit);
    params.insert(QStringLiteral("choice_offset"), offset);
    // Without the join there is no p table, so a NULL third column keeps the result shape the loop
    // below reads.
    const QString maker = m_makerBeforeName ? QStringLiteral("p.naziv") : QStringLiteral("NULL");
    QSqlQuery query =
        m_db.run(QStringLiteral("SELECT c.comp_id, c.comp_name, %1 FROM %2 WHERE %3 ORDER BY %4 "
                                "LIMIT :choice_limit OFFSET :choice_offset")
                     .arg(maker, fromClause(), scopeCondition(), orderColumns()),
                 params);
    LookupList entries;
    entries.reserve(limit);
    while (query.next()) {
        const QString name = query.value(1).toString();
        const QString makerName = query.value(2).toString();
        // An empty or NULL maker leaves the plain name; otherwise the text is maker, '-', name,
        // e.g. maker "Acme" and name "Cable" give "Acme-Cable".
        entries.append(
            {makerName.isEmpty() ? name : makerName + u'-' + name, query.value(0).toInt()});
    }
    return entries;
}

std::optional<int> ComponentChoice::positionOf(int componentId) const {
    QVariantMap params = scopeParams();
    params.insert(QStringLiteral("choice_id"), componentId);
    const QString where = QStringLiteral(" WHERE ") + scopeCondition();
    // Reads the component's own sort values, in orderTerms order, and only if it lies within the
    // row's scope; a component outside it yields no row and so nullopt.
    const QString offered = QStringLiteral("SELECT %1 FROM %2%3 AND c.comp_id=:choice_id")
                                .arg(orderColumns(), fromClause(), where);
    const std::optional<QSqlRecord> row = m_db.firstRow(offered, params);
    if (!row)
        return std::nullopt;
    // Its position is the number of entries before it: the keyset condition read backwards
    // (every term descending) from its sort values.
    QVariantList sortValues;
    // The values stay in the order of orderTerms, which the loop below pairs with the same
    // columns.
    for (int i = 0; i < row->count(); ++i)
        sortValues.append(row->value(i));
    QList<SortTerm> backwards;
    for (const QString &column : orderTerms())
        backwards.append({column, true});
    // Starts from the scope parameters so the counting query can still bind :choice_group beside
    // what the keyset condition needs.
    QVariantMap countParams = scopeParams();
    const QString before = MixedKeysetOrder(backwards).condition(&sortValues, countParams);
    // Example: with entries ordered A, B, C and C asked for, two entries sort before it, so its
    // position is 2.
    return m_db
        .scalar(QStringLiteral("SELECT count(*) FROM %1%2 AND %3").arg(fromClause(), where, before),
                countParams)
        .toInt();
}

// Counts by the first sort column only: the maker when it stands first, the name otherwise. The
// typed text goes through ShopAlphabet::sortKey so it is compared in the same form as the _sort
// column.
int ComponentChoice::positionBefore(const QString &typed) const {
    QVariantMap params = scopeParams();
    params.insert(QStringLiteral("choice_key"), kovrel::ShopAlphabet::sortKey(typed));
    const QString sortColumn = m_makerBeforeName ? QStringLiteral("COALESCE(p.naziv_sort, '')")
                                                 : QStringLiteral("c.comp_name_sort");
    return m_db
        .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 AND %3 < :choice_key")
                    .arg(fromClause(), scopeCondition(), sortColumn),
                params)
        .toInt();
}

std::optional<int> ComponentChoice::firstWithWords(const QStringList &words) const {
    QVariantMap params = scopeParams();
    QString condition = scopeCondition();
    for (int i = 0; i < words.size(); ++i) {
        // Each word gets its own parameter, choice_word0, choice_word1 and so on, so no typed text
        // enters the SQL itself.
        const QString param = QStringLiteral("choice_word%1").arg(i);
        params.insert(param, words.at(i));
        // Every word must be contained; with no words only the scope is left and the first offered
        // entry is found.
        condition += QStringLiteral(" AND ") +
                     m_db.dialect().containsText(QStringLiteral("c.comp_name"), param);
    }
    const QVariant id =
        m_db.scalar(QStringLiteral("SELECT c.comp_id FROM %1 WHERE %2 ORDER BY %3 LIMIT 1")
                        .arg(fromClause(), condition, orderColumns()),
                    params);
    // No match gives nullopt; a match is turned into its position in the row's order.
    if (id.isNull())
        return std::nullopt;
    return positionOf(id.toInt());
}

QList<int> ComponentChoice::groupsWithActiveComponents(Database &db, const QList<int> &groupIds) {
    QList<int> offering;
    // One query lists every group that has an active component; the given list is then filtered in
    // memory, keeping the caller's order and any repeated ids.
    QSqlQuery query = db.run(QStringLiteral(
        "SELECT g.group_id FROM grupe g WHERE EXISTS (SELECT 1 FROM component c WHERE "
        "c.f_group_id=g.group_id AND c.aktivna=1)"));
    QSet<int> withComponents;
    while (query.next())
        withComponents.insert(query.value(0).toInt());
    for (int id : groupIds)
        if (withComponents.contains(id))
            offering.append(id);
    return offering;
}
