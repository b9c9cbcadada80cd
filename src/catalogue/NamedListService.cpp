/*
 * Describes the groups and manufacturers tables as two static NamedListKind values, and provides a
 * service that writes and reads either table through Database using the names held in its kind.
 * Each insert, update and delete runs inside m_db.inTransaction: first a check that can throw
 * UserError (name taken, row still used by a component), then the write, then stampTableChange on
 * the kind's stamp name. Update and delete pass the caller's stored row stamp to updateStamped and
 * deleteStamped. Listing is keyset paging in the order of the name's sort key and then the id, and
 * listNames chains every page.
 */
#include "catalogue/NamedListService.h"

#include "core/Errors.h"
#include "core/Stamps.h"
#include "data/Database.h"
#include "data/KeysetPage.h"
#include "data/Session.h"
#include "data/TextSql.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QSqlQuery>
#include <algorithm>

// Groups show the taken name without parentheses and use the same line for both taken cases.
const NamedListKind &NamedListKind::groups() {
    static const NamedListKind kind{QStringLiteral("grupe"),
                                    QStringLiteral("group_id"),
                                    QStringLiteral("group_name"),
                                    QStringLiteral("GRUPE"),
                                    QStringLiteral("f_group_id"),
                                    LanguageLine::GroupNameTaken,
                                    LanguageLine::GroupNameTaken,
                                    LanguageLine::GroupUsedByComponents,
                                    false,
                                    LanguageLine::Group};
    return kind;
}

// Manufacturers show the taken name in parentheses and share one line between the taken-on-update
// and still-used refusals.
const NamedListKind &NamedListKind::manufacturers() {
    static const NamedListKind kind{QStringLiteral("proizvodjaci"),
                                    QStringLiteral("id"),
                                    QStringLiteral("naziv"),
                                    QStringLiteral("PROIZVODJACI"),
                                    QStringLiteral("f_proizvodjac_Id"),
                                    LanguageLine::ManufacturerNameTaken,
                                    LanguageLine::ManufacturerTakenOrUsed,
                                    LanguageLine::ManufacturerTakenOrUsed,
                                    true,
                                    LanguageLine::ManufacturerName};
    return kind;
}

NamedListService::NamedListService(Database &db, const NamedListKind &kind)
    : m_db(db), m_kind(kind) {}

QString NamedListService::takenMessage(LanguageLine line, const QString &name) const {
    // Example: the line's text plus "X" gives "...(X)" for manufacturers and "...X" for groups.
    const QString shown = m_kind.nameInParentheses ? u'(' + name + u')' : name;
    return kovrel::lang(line) + shown;
}

// A blank name is refused before anything is written.
void NamedListService::requireName(const QString &name) const {
    // The name is trimmed first, so a name of only spaces is refused as well; the message is the
    // name's caption, a space, and the must-not-be-empty text.
    if (name.trimmed().isEmpty())
        throw UserError(kovrel::lang(m_kind.nameLabelLine) + u' ' +
                        kovrel::lang(LanguageLine::MustNotBeEmpty));
}

int NamedListService::insertName(const QString &name, const QVariantMap &more) {
    // The check runs before the transaction opens, so a blank name never starts one.
    requireName(name);
    return m_db.inTransaction([&] {
        // The name is checked inside the transaction, so the check and the insert happen together.
        if (m_db.isValueTaken(m_kind.table, m_kind.nameColumn, name, m_kind.idColumn))
            throw UserError(takenMessage(m_kind.takenOnInsertLine, name));
        // `more` is copied first, so the name inserted next overrides any same key in it.
        QVariantMap values = more;
        values.insert(m_kind.nameColumn, name);
        // The creator and a fresh random stamp are written only on insert.
        values.insert(QStringLiteral("kreiraoId"), Session::currentUserId());
        values.insert(QStringLiteral("random"), kovrel::nextRandomStamp());
        const int id = m_db.insertRow(m_kind.table, values);
        m_db.stampTableChange(m_kind.stampTable);
        return id;
    });
}

int NamedListService::updateName(int id, const QString &name, int rememberedStamp,
                                 const QVariantMap &more) {
    requireName(name);
    return m_db.inTransaction([&] {
        // Unlike the insert check, this one passes the row's own id along.
        if (m_db.isValueTaken(m_kind.table, m_kind.nameColumn, name, m_kind.idColumn, id))
            throw UserError(takenMessage(m_kind.takenOnUpdateLine, name));
        QVariantMap values = more;
        values.insert(m_kind.nameColumn, name);
        m_db.updateStamped(m_kind.table, m_kind.idColumn, id, rememberedStamp, values);
        m_db.stampTableChange(m_kind.stampTable);
        return id;
    });
}

bool NamedListService::deleteName(int id, int seenStamp) {
    return m_db.inTransaction([&] {
        // Both kinds check the component table; only the referring column differs.
        if (m_db.isValueUsed(QStringLiteral("component"), m_kind.usedByColumn, id))
            throw UserError(kovrel::lang(m_kind.stillUsedLine));
        m_db.deleteStamped(m_kind.table, m_kind.idColumn, id, seenStamp);
        m_db.stampTableChange(m_kind.stampTable);
        return true;
    });
}

std::optional<NamedListRow> NamedListService::readName(int id) {
    // The column and table names come from the kind and are placed in double quotes; the id is
    // bound as the :id parameter.
    const auto row = m_db.firstRow(QStringLiteral("SELECT \"%1\", \"%2\", random FROM %3 WHERE "
                                                  "\"%1\"=:id")
                                       .arg(m_kind.idColumn, m_kind.nameColumn, m_kind.table),
                                   {{"id", id}});
    if (!row)
        return std::nullopt;
    return NamedListRow{row->value(0).toInt(), row->value(1).toString(), row->value(2).toInt()};
}

QList<NamedListRow> NamedListService::listNamesPage(const NamedListRow *after, int limit) {
    // The name's sort expression depends on the database dialect, and the quoted id column breaks
    // ties between equal names.
    const KeysetOrder order({textsql::orderBy(m_db.dialect(), {m_kind.table, m_kind.nameColumn})},
                            u'"' + m_kind.idColumn + u'"');
    // With no `after` the cursor is empty, so the first page is read.
    const PageCursor cursor =
        after ? PageCursor::after({after->sortValue}, after->id) : PageCursor{};
    QVariantMap params;
    // The sort expression is selected as a fourth column so each row carries the sortValue that
    // the next page's cursor starts from.
    const QString sql =
        QStringLiteral("SELECT \"%1\", \"%2\", random, %3 FROM %4 WHERE ")
            .arg(m_kind.idColumn, m_kind.nameColumn, order.sortColumns().first(), m_kind.table) +
        order.condition(cursor, params) + order.orderBy(limit);
    QSqlQuery query = m_db.run(sql, params);
    QList<NamedListRow> rows;
    while (query.next())
        rows.append({query.value(0).toInt(), query.value(1).toString(), query.value(2).toInt(),
                     query.value(3)});
    return rows;
}

QList<NamedListRow> NamedListService::listNames() {
    // readEveryPage keeps calling the page reader until it has every row.
    return readEveryPage<NamedListRow>(
        [this](const NamedListRow *after, int limit) { return listNamesPage(after, limit); });
}

QVariantMap GroupTerms::columns() const {
    // Example: terms {-3, true} give warranty_months 0 and serials_required 1.
    return {{QStringLiteral("warranty_months"), std::max(warrantyMonths, 0)},
            {QStringLiteral("serials_required"), serialsRequired ? 1 : 0}};
}

GroupTerms GroupService::terms(int groupId) {
    const auto row = m_groupDb.firstRow(
        QStringLiteral("SELECT warranty_months, serials_required FROM grupe WHERE group_id=:id"),
        {{"id", groupId}});
    // A group that is not found yields the default terms: 0 months, no serials.
    if (!row)
        return {};
    return {row->value(0).toInt(), row->value(1).toInt() != 0};
}
