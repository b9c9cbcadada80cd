#include "support/PlainSqlite.h"
#include "support/TestInstallation.h"

#include "catalogue/ComponentService.h"
#include "catalogue/CustomerService.h"
#include "catalogue/NamedListService.h"
#include "core/Stamps.h"
#include "data/ComponentChoice.h"
#include "data/TextSql.h"

#include <gtest/gtest.h>

namespace {

// The engine runs the statements the services send through indexes: equality and prefix
// searches by name through the folded keys, lists in name order straight from the sort
// keys, with no sorting step. The plans are asked both without statistics (a shop's
// database) and with them (after a tool ran ANALYZE).
class NameLookupPlans : public ::testing::TestWithParam<bool> {
protected:
    TestInstallation inst;
    Database &db = inst.db();
    ComponentService components{db};
    int group = 0;

    void SetUp() override {
        group = GroupService(db).insertGroup("Čitači");
        Transaction transaction(db);
        for (int i = 0; i < 300; ++i)
            db.insertRow("component", {{"comp_name", QStringLiteral("Čip %1").arg(i)},
                                       {"f_group_id", group + i % 3},
                                       {"aktivna", i % 5 ? 1 : 0},
                                       {"barkod", i % 2 ? QStringLiteral("86%1").arg(i) : ""},
                                       {"random", 100}});
        transaction.commit();
        if (GetParam())
            db.run("ANALYZE");
    }

    // The plan of the one traced statement that contains `part`.
    QString planOf(const SqlTrace &trace, const QString &part) {
        const QStringList statements = trace.containing(part);
        return statements.isEmpty() ? QString() : queryPlan(db, statements.first());
    }
};

TEST_P(NameLookupPlans, EqualityAndPrefixSearchesUseTheFoldedKeys) {
    SqlTrace trace(db);
    Component comp;
    comp.setName("ČIP NOVI");
    comp.setGroupId(group);
    comp.setBarCode("ABC");
    components.insertComponent(comp);
    components.findComponentByBarcode("abc");
    db.checkLogin("ADMIN", "secret");
    CustomerService(db).searchCustomers("đo", CustomerSearchField::Name, false);
    const struct {
        const char *statementPart;
        const char *index;
    } lookups[] = {
        {"comp_name_key\"=", "ix_component_comp_name_key"},
        {"barkod_key=", "ix_component_barkod_key"},
        {"username_key=", "ix_employee_username_key"},
        {"naziv_key\">=", "ix_customers_naziv_key"},
    };
    for (const auto &lookup : lookups) {
        const QString plan = planOf(trace, lookup.statementPart);
        EXPECT_TRUE(plan.contains(lookup.index)) << plan.toStdString();
        EXPECT_FALSE(plan.contains("SCAN")) << plan.toStdString();
    }

    // Any name prefix, as the range on the folded key.
    QVariantMap params;
    const QString startsWith =
        textsql::startsWith({"component", "comp_name"}, "p", QString::fromUtf8("ČIP 1"), params);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM component WHERE " + startsWith, params).toInt(), 111);
    const QString plan = planOf(trace, "SELECT count(*) FROM component");
    EXPECT_TRUE(plan.contains("ix_component_comp_name_key")) << plan.toStdString();
}

TEST_P(NameLookupPlans, ListsComeInNameOrderWithoutASortingStep) {
    SqlTrace trace(db);
    components.listComponents({});
    ComponentFilter inGroup;
    inGroup.groupId = group;
    components.listComponents(inGroup);
    ComponentChoice(db, group, false).read(0, 50); // a sale row of the group
    for (const char *part : {"aktivna=1 ORDER BY", "f_group_id=1 AND aktivna=1"}) {
        for (const QString &statement : trace.containing(part)) {
            const QString plan = queryPlan(db, statement);
            EXPECT_FALSE(plan.contains("TEMP B-TREE")) << plan.toStdString();
            EXPECT_FALSE(plan.contains("SCAN component")) << plan.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Statistics, NameLookupPlans, ::testing::Bool(),
                         [](const auto &info) { return info.param ? "analyzed" : "fresh"; });

} // namespace
