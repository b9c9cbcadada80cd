/*
 * Checks how ComponentChoice lists the components of one group or of every group, optionally
 * prefixed with their maker, and how it finds entries in that list. SetUp writes two groups, two
 * makers and seven components, so every test starts from the same rows. Each expected list is
 * compared against entries read two at a time through read(), so block boundaries are exercised
 * too. positionOf, positionBefore and firstWithWords are then checked against the positions shown
 * in those lists.
 */
#include "support/TestEngine.h"
#include "support/TestInstallation.h"

#include "data/ComponentChoice.h"

#include <gtest/gtest.h>

namespace {

// A few components in the shop's alphabet (Č after C, Lj after L), one inactive, two groups,
// two makers: every answer is checked against the whole list read block by block.
class ComponentChoiceTest : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    // Row ids filled in by SetUp; a maker of 0 passed to add() means the component gets no maker
    // at all.
    int disks = 0, cables = 0, intel = 0, acme = 0;
    // Component name to inserted id, so positions can be checked by name.
    QMap<QString, int> ids;

    void SetUp() override {
        disks = inst.db().insertRow("grupe", {{"group_name", "Disks"}, {"random", 1}});
        cables = inst.db().insertRow("grupe", {{"group_name", "Cables"}, {"random", 1}});
        intel = inst.db().insertRow("proizvodjaci", {{"naziv", "Intel"}, {"random", 1}});
        acme = inst.db().insertRow("proizvodjaci", {{"naziv", "Acme"}, {"random", 1}});
        add("Čitač kartica", disks, intel);
        add("Cable USB", cables, acme);
        add("cable HDMI", cables, intel);
        add("Ljepilo", cables, 0);
        add("Lampa", disks, acme);
        add("Disk old", disks, intel, false);
        add("Disk 1TB", disks, acme);
    }
    void add(const QString &name, int group, int maker, bool active = true) {
        QVariantMap row{{"comp_name", name},
                        {"f_group_id", group},
                        {"aktivna", active ? 1 : 0},
                        {"number", 1},
                        {"random", 1}};
        // Zero leaves the maker column unset; in the maker lists such a component (Ljepilo) comes
        // first and carries no prefix.
        if (maker)
            row.insert("f_proizvodjac_Id", maker);
        ids.insert(name, inst.db().insertRow("component", row));
    }
    static QStringList everyEntry(const ComponentChoice &choice) {
        QStringList names;
        // Blocks of two: with seven entries the offsets are 0, 2, 4 and 6, and the last read
        // returns a single entry.
        for (int offset = 0; offset < choice.count(); offset += 2)
            for (const LookupEntry &entry : choice.read(offset, 2))
                names << entry.name;
        return names;
    }
};

TEST_P(ComponentChoiceTest, ListsEachRowsEntriesInTheShopsOrderBlockByBlock) {
    const struct {
        int group;
        bool maker;
        QStringList names;
    } cases[] = {
        {ComponentChoice::everyGroup,
         false,
         {"cable HDMI", "Cable USB", "Čitač kartica", "Disk 1TB", "Disk old", "Lampa", "Ljepilo"}},
        {disks, false, {"Čitač kartica", "Disk 1TB", "Lampa"}},
        {ComponentChoice::everyGroup,
         true,
         {"Ljepilo", "Acme-Cable USB", "Acme-Disk 1TB", "Acme-Lampa", "Intel-cable HDMI",
          "Intel-Čitač kartica"}},
        {cables, true, {"Ljepilo", "Acme-Cable USB", "Intel-cable HDMI"}},
    };
    for (const auto &c : cases) {
        const ComponentChoice choice(inst.db(), c.group, c.maker);
        const QStringList names = everyEntry(choice);
        EXPECT_EQ(names, c.names) << c.group << c.maker;
        // Every entry's position is where the list shows it; an entry not offered has none.
        for (int i = 0; i < names.size(); ++i) {
            // Takes the text after the last '-', which strips a maker prefix such as "Acme-"; a
            // name without '-' is returned whole.
            const QString name = names.at(i).section(u'-', -1);
            EXPECT_EQ(choice.positionOf(ids.value(name)), i) << name.toStdString();
        }
    }
    // Disk old is inactive and Cable USB belongs to another group, so neither has a position in
    // the Disks list.
    EXPECT_EQ(ComponentChoice(inst.db(), disks, false).positionOf(ids.value("Disk old")),
              std::nullopt);
    EXPECT_EQ(ComponentChoice(inst.db(), disks, false).positionOf(ids.value("Cable USB")),
              std::nullopt);
}

TEST_P(ComponentChoiceTest, FindsWhereTypedTextStartsAndWhereWordsStand) {
    const ComponentChoice all(inst.db(), ComponentChoice::everyGroup, false);
    const struct {
        const char *typed;
        int position;
    } starts[] = {{"c", 0}, {"ca", 0}, {"Č", 2}, {"di", 3}, {"l", 5}, {"lj", 6}, {"z", 7}};
    for (const auto &s : starts)
        EXPECT_EQ(all.positionBefore(QString::fromUtf8(s.typed)), s.position) << s.typed;
    EXPECT_EQ(all.firstWithWords({"Disk"}), 3);
    // Word order does not matter: both words are found in Čitač kartica at position 2.
    EXPECT_EQ(all.firstWithWords({"kartica", "Čitač"}), 2);
    EXPECT_EQ(all.firstWithWords({"disk"}), std::nullopt) << "words are matched as typed";
    EXPECT_TRUE(all.exists());
    const int empty = inst.db().insertRow("grupe", {{"group_name", "Empty"}, {"random", 1}});
    // The empty group is dropped and the remaining groups keep the order they were passed in.
    EXPECT_EQ(ComponentChoice::groupsWithActiveComponents(inst.db(), {empty, cables, disks}),
              (QList<int>{cables, disks}));
}

KOVREL_ON_EVERY_ENGINE(ComponentChoiceTest);

} // namespace
