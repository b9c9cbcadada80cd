/*
 * Checks that ReceiptDraft keeps its running total in step as rows are stored, taken out for
 * editing and deleted, and that a receipt opened from storage starts from the total it was given
 * rather than from its rows.
 */
#include "receipt/ReceiptDraft.h"

#include <gtest/gtest.h>

namespace {

// Builds a draft row whose name and price text follow from the id and price, so the rows differ
// only in what each test varies.
DraftRow row(int componentId, int quantity, double price) {
    return {componentId, QStringLiteral("component %1").arg(componentId), quantity, price,
            QString::number(price)};
}

// The running total after each step of entering a receipt, as the total label shows it.
TEST(ReceiptDraft, RunningTotalFollowsStoringSelectingAndDeletingRows) {
    ReceiptDraft draft;
    // Each step runs its action and is then checked against the expected total, the row count and
    // the edited row index, where -1 means no row is selected. Traced: 2 x 10 = 20, plus 3 x 5.5 =
    // 36.5, plus 1 x 4 = 40.5; taking row 1 out removes its 16.5 to give 24; storing it back as 1
    // x 5.5 gives 29.5; taking row 0 out removes 20 to give 9.5.
    const struct {
        const char *step;
        std::function<void()> act;
        double total;
        int rows;
        int edited;
    } steps[] = {
        {"store 2 x 10", [&] { draft.storeRow(row(1, 2, 10)); }, 20, 1, -1},
        {"store 3 x 5.5", [&] { draft.storeRow(row(2, 3, 5.5)); }, 36.5, 2, -1},
        {"store 1 x 4 of the first component again", [&] { draft.storeRow(row(1, 1, 4)); }, 40.5, 3,
         -1},
        {"select the second row: its amount leaves the total", [&] { draft.takeRowForEditing(1); },
         24, 3, 1},
        {"store it back changed to 1 x 5.5", [&] { draft.storeRow(row(2, 1, 5.5)); }, 29.5, 3, -1},
        {"select the first row", [&] { draft.takeRowForEditing(0); }, 9.5, 3, 0},
        {"delete it: the total stays", [&] { draft.deleteEditedRow(); }, 9.5, 2, -1},
        {"delete without a selection does nothing", [&] { draft.deleteEditedRow(); }, 9.5, 2, -1},
    };
    for (const auto &s : steps) {
        // SCOPED_TRACE adds the step's description to any failure inside this pass of the loop.
        SCOPED_TRACE(s.step);
        s.act();
        EXPECT_DOUBLE_EQ(draft.total(), s.total);
        EXPECT_EQ(draft.rows().size(), s.rows);
        EXPECT_EQ(draft.editedRow(), s.edited);
    }
    // Deleting the first row shifts the changed component-2 row to index 0 and leaves the 1 x 4
    // row of component 1 at index 1.
    EXPECT_EQ(draft.rows().at(0).quantity, 1) << "the changed row stayed in its place";
    EXPECT_EQ(draft.receiptRows().size(), 2);
    EXPECT_EQ(draft.receiptRows().at(1).componentId, 1);
}

TEST(ReceiptDraft, StoredReceiptStartsFromItsStoredTotal) {
    ReceiptDraft draft;
    // The total passed to open is kept as given; these two rows, 2 x 10 and 1 x 80, happen to add
    // up to the same 100.
    draft.open(100, {row(1, 2, 10), row(2, 1, 80)});
    EXPECT_DOUBLE_EQ(draft.total(), 100);
    // Taking row 1 out subtracts its 1 x 80 from 100, leaving 20.
    draft.takeRowForEditing(1);
    EXPECT_DOUBLE_EQ(draft.total(), 20);
    draft.clear();
    EXPECT_TRUE(draft.isEmpty());
    EXPECT_DOUBLE_EQ(draft.total(), 0);
    EXPECT_FALSE(draft.isEditing());
}

} // namespace
