/*
 * Runs ConfigurationService on each test engine. The tests check that a named configuration's
 * lines come back in entry order with the component data current at load time, and that creation
 * refuses blank, empty and duplicate names, with names compared regardless of case. They also
 * check that toggling hides a configuration only from the active list, and that deletion is
 * refused while a sale names it.
 */
#include "sales/ConfigurationService.h"

#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <gtest/gtest.h>
#include <optional>

using kovrel::lang;

namespace {

class ConfigurationServiceTest : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    ConfigurationService service{inst.db()};
    // Member initializers run in declaration order, so inst exists before these components are
    // added.
    int cpu = addComponent("CPU", 1, 200.0);
    int ram = addComponent("RAM", 1, 40.0);
    int disk = addComponent("Disk", 2, 55.5);

    int addComponent(const QString &name, int groupId, double buyPrice) {
        return inst.db().insertRow("component", {{"comp_name", name},
                                                 {"f_group_id", groupId},
                                                 {"buy_price", buyPrice},
                                                 {"random", 1},
                                                 {"kreiraoId", inst.adminId()}});
    }
    QStringList names(bool activeOnly) {
        QStringList list;
        for (const ConfigurationName &n : service.listNames(activeOnly))
            list << n.name;
        return list;
    }
};

TEST_P(ConfigurationServiceTest, LinesComeBackInTheirOrderWithTodaysComponentData) {
    // Each line is given as component id, quantity and rebate percent; changing the CPU's buy
    // price after creation checks that loadLines reads the price at load time.
    service.createConfiguration("Office", {{disk, 2, 5.0}, {cpu, 1, 0.0}, {ram, 4, 10.0}});
    inst.db().run("UPDATE component SET buy_price=210 WHERE comp_id=:id", {{"id", cpu}});
    // Looked up in upper case, showing that the name matches regardless of case.
    const QList<ConfigurationLine> lines = service.loadLines("OFFICE");
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0].componentId, disk);
    EXPECT_EQ(lines[0].quantity, 2);
    EXPECT_DOUBLE_EQ(lines[0].rebatePercent, 5.0);
    EXPECT_EQ(lines[0].groupId, 2);
    EXPECT_EQ(lines[1].componentName, "CPU");
    EXPECT_DOUBLE_EQ(lines[1].buyPrice, 210.0);
    EXPECT_EQ(lines[2].componentId, ram);
    // One konfiguracije row is stored per line, each marked active.
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM konfiguracije WHERE konfActive=1").toInt(), 3);
}

TEST_P(ConfigurationServiceTest, CreationRefusesBadInput) {
    service.createConfiguration("Gamer", {{cpu, 1, 0.0}});
    const struct {
        QString name;
        QList<ConfigurationLine> lines;
        QString refusal;
    } cases[] = {
        {"  ",
         {{cpu, 1, 0.0}},
         lang(LanguageLine::ConfigurationName) + ' ' + lang(LanguageLine::MustNotBeEmpty)},
        {"Office", {}, lang(LanguageLine::NoComponentChosen)},
        {"gAMER", {{ram, 1, 0.0}}, lang(LanguageLine::ConfigurationNameTaken)},
    };
    for (const auto &c : cases)
        EXPECT_EQ(failureOf([&] { service.createConfiguration(c.name, c.lines); }), c.refusal)
            << c.name.toStdString();
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM konfiguracije").toInt(), 1);
}

TEST_P(ConfigurationServiceTest, ToggleHidesFromTheSaleChoiceOnlyAndTwiceRestores) {
    service.createConfiguration("Office", {{cpu, 1, 0.0}, {ram, 2, 0.0}});
    service.createConfiguration("Gamer", {{cpu, 1, 0.0}});
    service.createConfiguration("  Budget", {{disk, 1, 0.0}}); // stored as typed
    // The leading spaces are kept, so "  Budget" sorts before the other names.
    EXPECT_EQ(names(true), (QStringList{"  Budget", "Gamer", "Office"}));
    // Toggled by a name in other case, the configuration leaves the active list but stays in the
    // full one, where it is last and inactive.
    service.toggleConfiguration("office");
    EXPECT_EQ(names(true), (QStringList{"  Budget", "Gamer"}));
    EXPECT_EQ(names(false), (QStringList{"  Budget", "Gamer", "Office"}));
    EXPECT_FALSE(service.listNames(false).last().active);
    service.toggleConfiguration("Office");
    EXPECT_EQ(names(true), (QStringList{"  Budget", "Gamer", "Office"}));

    // Paged one name at a time, the list is the same.
    QStringList paged;
    std::optional<ConfigurationName> last;
    // Each page of one name continues after the last name read, and an empty page ends the loop.
    for (;;) {
        const auto page = service.listNamesPage(false, last ? &*last : nullptr, 1);
        if (page.isEmpty())
            break;
        paged << page.first().name;
        last = page.first();
    }
    EXPECT_EQ(paged, names(false));
}

TEST_P(ConfigurationServiceTest, DeleteIsRefusedWhileASaleNamesTheConfiguration) {
    service.createConfiguration("Office", {{cpu, 1, 0.0}, {ram, 2, 0.0}});
    service.createConfiguration("Gamer", {{cpu, 1, 0.0}});
    // A comp_out row naming "Office" is enough to block its deletion, even when it is asked for as
    // "OFFICE".
    inst.db().insertRow("comp_out", {{"f_config_name", "Office"}, {"kreiraoId", inst.adminId()}});
    EXPECT_EQ(failureOf([&] { service.deleteConfiguration("OFFICE"); }),
              lang(LanguageLine::ConfigurationUsedBySale));
    service.deleteConfiguration("gamer");
    EXPECT_EQ(names(false), QStringList{"Office"});
    EXPECT_TRUE(service.exists("office"));
    EXPECT_FALSE(service.exists("Gamer"));
}

KOVREL_ON_EVERY_ENGINE(ConfigurationServiceTest);

} // namespace
