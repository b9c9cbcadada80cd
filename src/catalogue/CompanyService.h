#pragma once

#include "data/Company.h"

#include <QList>
#include <QString>
#include <optional>

class Tbaze;

// The supplier companies: insert, update, delete, read and the searched list.
// Refusals are EGreska with the ready message; a row changed or deleted meanwhile is
// EChangedException.
class CompanyService {
public:
    explicit CompanyService(Tbaze &db);

    // Writes a fresh stamp; returns the new id.
    int insertCompany(const TCompany &company);
    // company.stamp() is the stamp remembered when the row was selected.
    int updateCompany(const TCompany &company);
    bool deleteCompany(int id);
    std::optional<TCompany> readCompany(int id);

    // Companies whose search column contains text anywhere (letter case ignored; every
    // company when text is empty), ordered by the sort column. Both columns are chosen by
    // their number in the company search-field choices.
    QList<TCompany> searchCompanies(const QString &text, int searchField, int sortField);

private:
    Tbaze &m_db;
};
