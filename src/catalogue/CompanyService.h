#pragma once

#include "data/Company.h"

#include <QList>
#include <QString>
#include <optional>

class Database;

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
    bool deleteCompany(int id);
    std::optional<Company> readCompany(int id);

    // Companies whose search column contains text anywhere (letter case ignored; every
    // company when text is empty), ordered by the sort column. Both columns are chosen by
    // their number in the company search-field choices.
    QList<Company> searchCompanies(const QString &text, int searchField, int sortField);

private:
    Database &m_db;
};
