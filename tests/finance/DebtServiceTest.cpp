/*
 * Tests the debt service on each test engine: parties, debt and claim entries, filters, sorting,
 * paging and the checks applied when saving. The fixture saves through one DebtService bound to
 * the admin and builds filters covering the thirty days up to a fixed day. Entries are read back
 * by description so expected orders can be compared as string lists. Concurrent editing is
 * simulated by passing old or missing stamps to saveDebt and saveParty.
 */
#include "finance/DebtService.h"

#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include <gtest/gtest.h>

using kovrel::lang;

namespace {

// Parameterised by TestEngine; GetParam chooses the engine the installation is built on.
class DebtServiceTest : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    // The service is declared after inst because it is built from inst.db() and the admin's id.
    DebtService debts{inst.db(), inst.adminId()};
    // Fixed day that entries default to and that ends every filter made by of().
    const QDate day{2024, 5, 10};

    int party(const char *name, bool active = true) {
        PartyRecord record;
        record.name = QString::fromUtf8(name);
        record.active = active;
        return debts.saveParty(record);
    }
    // Dates are optional: an invalid (default) QDate means the fixture's day, so entries fall
    // inside of()'s range unless told otherwise.
    int entry(int partyId, const char *description, double amount, bool isClaim, QDate date = {}) {
        DebtInput input;
        input.partyId = partyId;
        input.description = QString::fromUtf8(description);
        input.amount = amount;
        input.isClaim = isClaim;
        input.date = date.isValid() ? date : day;
        return debts.saveDebt(input);
    }
    // The range is day - 30 to day inclusive; the first test checks both ends.
    DebtFilter of(int partyId) const {
        DebtFilter filter;
        filter.partyId = partyId;
        filter.from = day.addDays(-30);
        filter.to = day;
        return filter;
    }
    QStringList descriptions(const DebtFilter &filter) {
        QStringList texts;
        for (const DebtEntry &e : debts.entries(filter))
            texts << e.description;
        return texts;
    }
    // Scans every party, active or not, and returns a default PartyRecord when no name matches
    // exactly.
    PartyRecord partyNamed(const QString &name) {
        for (const PartyRecord &p : debts.parties({QString(), false}))
            if (p.name == name)
                return p;
        return {};
    }
};

TEST_P(DebtServiceTest, TotalsAndTheTwoBalancesOfOppositeSign) {
    const int bank = party("Bank"), other = party("Other");
    // Bank gets a debt of 50 and a claim of 20 in range, and a debt of 1000 one day before the
    // range starts.
    entry(bank, "loan", 50, false);
    entry(bank, "deposit", 20, true, day.addDays(-30)); // the first day is wholly inside
    entry(bank, "old", 1000, false, day.addDays(-31));  // outside the dates, still in the balance
    entry(other, "theirs", 7, true);

    // Totals follow the filter's dates: debts 50, claims 20, and balance() is debts minus claims,
    // 50 - 20 = 30.
    const DebtTotals totals = debts.totals(of(bank));
    EXPECT_DOUBLE_EQ(totals.debts, 50);
    EXPECT_DOUBLE_EQ(totals.claims, 20);
    EXPECT_DOUBLE_EQ(totals.balance(), 30);
    // The party's balance ignores dates and has the opposite sign: claims minus debts, 20 - (50 +
    // 1000) = -1030, while Other has only its claim of 7.
    EXPECT_DOUBLE_EQ(partyNamed("Bank").balance, 20 - 1050);
    EXPECT_DOUBLE_EQ(partyNamed("Other").balance, 7);

    // No party chosen: nothing listed and every total 0.
    EXPECT_TRUE(debts.entries(of(PartyRecord::newParty)).isEmpty());
    // newParty stands for no chosen party; both entries and totals come back empty.
    EXPECT_DOUBLE_EQ(debts.totals(of(PartyRecord::newParty)).balance(), 0);
}

TEST_P(DebtServiceTest, DescriptionFilterIsAPatternAsTyped) {
    const int bank = party("Bank");
    // Entries are saved in this order, and the expected lists keep it, as the results follow
    // insertion order.
    for (const char *description : {"rent", "rent May", "Rent", "current"})
        entry(bank, description, 1, false);
    const struct {
        const char *pattern;
        QStringList expected;
    } cases[] = {
        {"rent", {"rent", "Rent"}}, // no wildcard: the whole description, letter case ignored
        {"rent%", {"rent", "rent May", "Rent"}},
        {"%rent%", {"rent", "rent May", "Rent", "current"}},
        {"", {"rent", "rent May", "Rent", "current"}},
    };
    // Each pattern is set on an otherwise identical filter, so only the description decides which
    // of the four entries appear.
    for (const auto &c : cases) {
        DebtFilter filter = of(bank);
        filter.description = QString::fromUtf8(c.pattern);
        EXPECT_EQ(descriptions(filter), c.expected) << c.pattern;
    }
}

TEST_P(DebtServiceTest, SortEntriesAndActiveOnly) {
    const int bank = party("Bank");
    entry(bank, "b", 10, false, day.addDays(-2));
    entry(bank, "a", 30, true, day.addDays(-1));
    const int closed = entry(bank, "c", 20, false, day);
    // Entry c is saved again as not active with its current stamp, which later lets activeOnly
    // leave it out.
    DebtInput input{closed, bank, "c", day, 20, false, false, 0};
    input.rememberedStamp = debts.entries(of(bank)).last().stamp;
    debts.saveDebt(input);

    // b is a debt of 10 two days back, a a claim of 30 one day back, c a debt of 20 on the day;
    // all share one creator, so ByCreator expects the same order as ByDate.
    const struct {
        int sort;
        QStringList expected;
    } cases[] = {{DebtFilter::ById, {"b", "a", "c"}},
                 {DebtFilter::ByDate, {"c", "a", "b"}},
                 {DebtFilter::ByDebt, {"c", "b", "a"}},
                 {DebtFilter::ByClaim, {"a", "b", "c"}},
                 {DebtFilter::ByCreator, {"c", "a", "b"}}};
    for (const auto &c : cases) {
        DebtFilter filter = of(bank);
        filter.sort = c.sort;
        EXPECT_EQ(descriptions(filter), c.expected) << c.sort;
        QList<DebtEntry> paged;
        // Pages of one entry are fetched, each after the last entry received; the loop ends at the
        // first empty page and should have collected all three.
        for (QList<DebtEntry> page; paged.isEmpty() || page.size() == 1;) {
            page = debts.entriesPage(filter, paged.isEmpty() ? nullptr : &paged.last(), 1);
            paged += page;
            if (page.isEmpty())
                break;
        }
        EXPECT_EQ(paged.size(), 3) << c.sort;
    }
    DebtFilter active = of(bank);
    active.activeOnly = true;
    // Only c was marked not active, so it drops out and b and a keep their order.
    EXPECT_EQ(descriptions(active), (QStringList{"b", "a"}));
}

// Each refusal breaks several rules at once, so the expected message shows which check comes
// first: party, then amount, then a description that is not blank.
TEST_P(DebtServiceTest, SavingRefusesInOrderAndOnlyTheCreatorChanges) {
    const int bank = party("Bank");
    const struct {
        int partyId;
        double amount;
        const char *description;
        LanguageLine line;
    } refusals[] = {{PartyRecord::newParty, 0, "", LanguageLine::ChooseCreditorDebtor},
                    {bank, 0, "", LanguageLine::DebtAmountMustBePositive},
                    {bank, -1, "x", LanguageLine::DebtAmountMustBePositive},
                    {bank, 5, "   ", LanguageLine::EnterDescription}};
    for (const auto &r : refusals) {
        DebtInput input{
            DebtEntry::newEntry, r.partyId, r.description, day, r.amount, false, true, 0};
        EXPECT_EQ(failureOf([&] { debts.saveDebt(input); }), lang(r.line));
    }

    // The stored stamp read here is passed back so the next save is accepted as current.
    const int id = entry(bank, "loan", 100, false);
    DebtEntry stored = debts.entries(of(bank)).first();
    // Turned into a claim: the debt amount becomes 0.
    debts.saveDebt({id, bank, "loan", day, 100, true, true, stored.stamp});
    stored = debts.entries(of(bank)).first();
    EXPECT_DOUBLE_EQ(stored.debt, 0);
    EXPECT_DOUBLE_EQ(stored.claim, 100);
    EXPECT_EQ(stored.date, QDateTime(day, QTime(9, 0)));

    // A second DebtService bound to a non-admin employee, who did not create the entry.
    const int clerk = inst.addEmployee("clerk", "pw", false, true);
    DebtService clerks(inst.db(), clerk);
    EXPECT_EQ(failureOf([&] {
                  clerks.saveDebt({id, bank, "mine", day, 1, false, true, stored.stamp});
              }),
              lang(LanguageLine::OnlyOwnEntriesChangeable));
    // A stamp one below the stored one is refused as a change made by another user, prefixed with
    // "changed: ".
    EXPECT_EQ(failureOf([&] {
                  debts.saveDebt({id, bank, "stale", day, 1, false, true, stored.stamp - 1});
              }),
              "changed: " + lang(LanguageLine::RecordChangedByAnotherUser));
    clerks.deleteDebt(id); // deleting asks for neither creator nor stamp
    // After the delete, the same stamp now meets no row, and the failure reports a deletion
    // instead of a change.
    EXPECT_EQ(failureOf([&] {
                  debts.saveDebt({id, bank, "gone", day, 1, false, true, stored.stamp});
              }),
              "changed: " + lang(LanguageLine::RecordDeletedByAnotherUser));
}

// Banka Intesa is active and Old supplier is not; the name checks ignore letter case and refuse
// names that are only spaces.
TEST_P(DebtServiceTest, PartiesHaveUniqueNamesAndOnlyActiveOnesAreOffered) {
    const int bank = party("Banka Intesa");
    party("Old supplier", false);
    EXPECT_EQ(failureOf([&] { party("BANKA intesa"); }),
              lang(LanguageLine::CreditorDebtorNameTaken));
    EXPECT_EQ(failureOf([&] { party("  "); }), lang(LanguageLine::EnterName));
    EXPECT_EQ(debts.activeParties(), (LookupList{{"Banka Intesa", bank}}));
    // The second filter value limits the list to active parties: "%" with true finds 1, an empty
    // pattern with false finds both.
    EXPECT_EQ(debts.parties({QStringLiteral("banka%"), true}).size(), 1);
    EXPECT_EQ(debts.parties({QStringLiteral("%"), true}).size(), 1);
    EXPECT_EQ(debts.parties({QString(), false}).size(), 2);

    PartyRecord renamed = partyNamed("Banka Intesa");
    renamed.name = "Banka";
    // "renamed" still carries the stamp read before this save, so saving it a second time is seen
    // as stale.
    debts.saveParty(renamed);
    EXPECT_EQ(failureOf([&] { debts.saveParty(renamed); }),
              "changed: " + lang(LanguageLine::RecordChangedByAnotherUser));
}

TEST_P(DebtServiceTest, DeletingAPartyRemovesItsEntriesInOneTransaction) {
    const int bank = party("Bank"), other = party("Other");
    entry(bank, "one", 1, false);
    entry(bank, "two", 2, true);
    entry(other, "kept", 3, false);

    // On SQLite a trigger makes deleting the party fail; the two entries must still exist
    // afterwards, which shows they are removed in the same transaction.
    if (GetParam() == TestEngine::SQLite) {
        // When the party cannot go, its entries stay too.
        inst.db().run("CREATE TRIGGER keep_party BEFORE DELETE ON poverioci "
                      "BEGIN SELECT RAISE(ABORT, 'party kept'); END");
        EXPECT_FALSE(failureOf([&] {
                         debts.deleteParty(bank, storedStamp(inst.db(), "poverioci", "id", bank));
                     }).isEmpty());
        EXPECT_EQ(debts.entries(of(bank)).size(), 2);
        inst.db().run("DROP TRIGGER keep_party");
    }
    debts.deleteParty(bank, storedStamp(inst.db(), "poverioci", "id", bank));
    EXPECT_TRUE(debts.entries(of(bank)).isEmpty());
    // Only Other's entry "kept" remains in the entries table.
    EXPECT_EQ(inst.db().scalar("SELECT count(*) FROM dugovanja").toInt(), 1);
    EXPECT_EQ(debts.parties({QString(), false}).size(), 1);
}

KOVREL_ON_EVERY_ENGINE(DebtServiceTest);

} // namespace
