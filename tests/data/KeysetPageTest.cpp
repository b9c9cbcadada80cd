#include "data/KeysetPage.h"

#include <gtest/gtest.h>

namespace {

// A list of `count` rows 1..count, read a page at a time after the last row's value; the
// limits asked for are recorded.
struct CountingList {
    int count = 0;
    QList<int> limits;

    QList<int> page(const int *after, int limit) {
        limits << limit;
        QList<int> rows;
        for (int value = after ? *after + 1 : 1; value <= count && rows.size() < limit; ++value)
            rows << value;
        return rows;
    }
};

// Pages of 2 growing to at most 8: empty lists, lists ending exactly on a page boundary and
// lists ending inside a page all come back whole, each row once, in order.
TEST(EveryPage, ReadsEachRowOnceInOrderWhilePagesGrow) {
    const struct {
        int rows;
        QList<int> limits;
    } cases[] = {
        {0, {2}},       {1, {2}},           {2, {2, 4}},           {6, {2, 4, 8}},
        {7, {2, 4, 8}}, {14, {2, 4, 8, 8}}, {22, {2, 4, 8, 8, 8}},
    };
    for (const auto &c : cases) {
        CountingList list{c.rows, {}};
        const QList<int> rows = readEveryPage<int>(
            [&](const int *after, int limit) { return list.page(after, limit); }, 2, 8);
        QList<int> expected;
        for (int value = 1; value <= c.rows; ++value)
            expected << value;
        EXPECT_EQ(rows, expected) << c.rows << " rows";
        EXPECT_EQ(list.limits, c.limits) << c.rows << " rows";
    }
}

} // namespace
