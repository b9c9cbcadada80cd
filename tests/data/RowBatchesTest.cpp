#include "data/RowBatches.h"

#include <gtest/gtest.h>

namespace {

// Batches cover every row once, in order, largest first, never above the largest size.
TEST(RowBatches, CoverEveryRowInPowerOfTwoBatches) {
    const struct {
        qsizetype rows;
        QList<qsizetype> sizes;
    } cases[] = {
        {0, {}},
        {1, {1}},
        {10, {8, 2}},
        {31, {16, 8, 4, 2, 1}},
        {32, {32}},
        {45, {32, 8, 4, 1}},
        {70, {32, 32, 4, 2}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(rowbatch::sizes(c.rows), c.sizes) << c.rows << " rows";
        QList<qsizetype> firsts;
        rowbatch::forEachBatch(c.rows, [&](qsizetype first, qsizetype) { firsts << first; });
        qsizetype expected = 0;
        for (qsizetype i = 0; i < c.sizes.size(); ++i) {
            EXPECT_EQ(firsts.value(i, -1), expected) << c.rows << " rows, batch " << i;
            expected += c.sizes.at(i);
        }
    }
}

// No parameter name of a batch begins with another one, so no driver can mistake them.
TEST(RowBatches, ParameterNamesOfABatchAreDistinct) {
    EXPECT_EQ(rowbatch::parameterList("id", 3), ":r0_id, :r1_id, :r2_id");
    EXPECT_EQ(rowbatch::valueRows({"a", "b"}, 2), "(:r0_a, :r0_b), (:r1_a, :r1_b)");
    for (qsizetype a = 0; a < rowbatch::maxRowBatch; ++a)
        for (qsizetype b = 0; b < rowbatch::maxRowBatch; ++b)
            if (a != b) {
                EXPECT_FALSE(
                    rowbatch::parameterName("id", b).startsWith(rowbatch::parameterName("id", a)))
                    << a << " " << b;
            }
}

} // namespace
