/*
 * Builds the sort and search choices for the components, companies and employees lists, each
 * choice pairing a translated caption with a column name, and picks the column for a chosen index.
 */
#include "catalogue/SearchChoices.h"

#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QStringList>

namespace {
// Lines and columns are paired by index, so columns must have at least as many entries as lines.
SearchChoices buildChoices(const QList<LanguageLine> &lines, const QStringList &columns) {
    SearchChoices choices;
    for (int i = 0; i < lines.size(); ++i)
        choices.append({kovrel::lang(lines.at(i)), columns.at(i)});
    return choices;
}
} // namespace

SearchChoices componentSortChoices() {
    return buildChoices(
        {LanguageLine::Component, LanguageLine::Group, LanguageLine::QuantityInStock},
        {" comp_name ", " group_name ", " number "});
}

SearchChoices companySearchChoices() {
    return buildChoices({LanguageLine::Company, LanguageLine::ContactPerson, LanguageLine::City,
                         LanguageLine::Address, LanguageLine::Note},
                        {" company_name ", " contact_person ", " city ", " address ", " note "});
}

SearchChoices employeeSearchChoices() {
    return buildChoices({LanguageLine::UserName, LanguageLine::FirstName, LanguageLine::LastName,
                         LanguageLine::Address, LanguageLine::Note},
                        {" username ", " first_name ", " last_name ", " address ", " note "});
}

// An empty list gives an empty string. An index outside the list, such as -1 from a combo box with
// no current item, falls back to the first choice.
QString choiceColumn(const SearchChoices &choices, int index) {
    if (choices.isEmpty())
        return {};
    return (index >= 0 && index < choices.size() ? choices.at(index) : choices.first()).column;
}
