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

// A grouped search is read once however many pages follow, also when a page is asked after
// a row that is not the last handed out (a list read again from an earlier row).
TEST(RowsReadOnce, ReadsTheSearchOnceAndHandsItOutPageByPage) {
    int reads = 0;
    RowsReadOnce<int> rows(
        [&reads] {
            ++reads;
            return QList<int>{10, 20, 30, 40, 50};
        },
        [](int a, int b) { return a == b; });
    const QList<int> first = rows.page(nullptr, 2);
    EXPECT_EQ(first, (QList<int>{10, 20}));
    EXPECT_EQ(rows.page(&first.last(), 2), (QList<int>{30, 40}));
    const int forty = 40, ten = 10, gone = 99;
    EXPECT_EQ(rows.page(&forty, 2), QList<int>{50});
    EXPECT_EQ(rows.page(&ten, 3), (QList<int>{20, 30, 40}));
    EXPECT_TRUE(rows.page(&gone, 2).isEmpty());
    EXPECT_EQ(readEveryPage<int>(
                  [&](const int *after, int limit) { return rows.page(after, limit); }, 2, 2),
              (QList<int>{10, 20, 30, 40, 50}));
    EXPECT_EQ(reads, 1);
}

} // namespace
