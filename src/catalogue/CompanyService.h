#pragma once

#include "data/Company.h"

#include <QList>
#include <QString>
#include <QVariantList>
#include <optional>

class Database;

// What the companies list shows: the search bar's choices as plain values. The fields are
// numbers of the company search-field choices.
struct CompanySearch {
    QString text; // found anywhere inside the search field; empty lists every company
    int searchField = 0;
    int sortField = 0;
};

// One row of the companies list: the company and its values of the list order, where the
// next page starts.
struct CompanyListRow {
    Company company;
    QVariantList sortValues;
};

// The supplier companies: insert, update, delete, read and the searched list.
// Refusals are UserError with the ready message; a row changed or deleted meanwhile is
// RowChangedError.
class CompanyService {
public:
    explicit CompanyService(Database &db);

    // Writes a fresh stamp; returns the new id.
    int insertCompany(const Company &company);
    // company.stamp() is the stamp remembered when the row was selected.
    int updateCompany(const Company &company);
    bool deleteCompany(int id, int seenStamp);
    std::optional<Company> readCompany(int id);

    // The page of the list after `after` (nullptr: the first page), at most limit rows:
    // companies whose search column contains the text anywhere (letter case ignored),
    // ordered by the sort column, then by name.
    QList<CompanyListRow> listCompaniesPage(const CompanySearch &search,
                                            const CompanyListRow *after, int limit);
    // Every company of the list in list order (exports, tests).
    QList<Company> searchCompanies(const QString &text, int searchField, int sortField);

private:
    Database &m_db;
};
