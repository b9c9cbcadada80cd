#include "catalogue/SearchChoices.h"

#include "lang/LanguageTable.h"

#include <QStringList>

namespace {
SearchChoices buildChoices(const QList<int> &lines, const QStringList &columns) {
    SearchChoices choices;
    for (int i = 0; i < lines.size(); ++i)
        choices.append({kovrel::lang(lines.at(i)), columns.at(i)});
    return choices;
}
} // namespace

SearchChoices componentSortChoices() {
    return buildChoices({103, 31, 45}, {" comp_name ", " group_name ", " number "});
}

SearchChoices companySearchChoices() {
    return buildChoices({102, 37, 13, 12, 40},
                        {" company_name ", " contact_person ", " city ", " address ", " note "});
}

SearchChoices employeeSearchChoices() {
    return buildChoices({51, 54, 55, 12, 40},
                        {" username ", " first_name ", " last_name ", " address ", " note "});
}

QString choiceColumn(const SearchChoices &choices, int index) {
    if (choices.isEmpty())
        return {};
    return (index >= 0 && index < choices.size() ? choices.at(index) : choices.first()).column;
}
