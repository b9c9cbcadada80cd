/*
 * Tests RowListModel paging through keyset pages of a small table ordered by key and then id,
 * three rows a page. readPage builds each query from the last row read: with no row it reads the
 * first page, otherwise it uses a KeysetOrder condition that continues after that row's key and
 * id, and it counts every page asked for. expectedOrder reads the whole table in the same order
 * for comparison.
 */
#include "support/TestInstallation.h"

#include "data/KeysetPage.h"
#include "ui/PagedListModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct Item {
    qint64 id = 0;
    QString key;
};

// A table whose sort key repeats across page boundaries, read three rows a page.
class PagedList : public ::testing::Test {
protected:
    void SetUp() override {
        db.run("CREATE TABLE item (id INTEGER PRIMARY KEY, k TEXT NOT NULL)");
        model.setColumns({{"Key"}});
        model.setPageSize(3);
    }
    void addItems(const QStringList &keys) {
        for (const QString &key : keys)
            db.run("INSERT INTO item (k) VALUES (:k)", {{"k", key}});
    }
    QList<Item> readPage(const Item *after, int limit) {
        ++pagesRead;
        // The id breaks ties between equal keys, so a page boundary inside a run of equal keys
        // neither repeats nor skips a row.
        const KeysetOrder order({"k"}, "id");
        QVariantMap params;
        const PageCursor cursor = after ? PageCursor::after({after->key}, after->id) : PageCursor{};
        QSqlQuery query = db.run("SELECT id, k FROM item WHERE " + order.condition(cursor, params) +
                                     order.orderBy(limit),
                                 params);
        QList<Item> items;
        while (query.next())
            items.append({query.value(0).toLongLong(), query.value(1).toString()});
        return items;
    }
    QList<qint64> expectedOrder() {
        QList<qint64> ids;
        QSqlQuery query = db.run("SELECT id FROM item ORDER BY k, id");
        while (query.next())
            ids.append(query.value(0).toLongLong());
        return ids;
    }
    void startReading() {
        model.setPageReader(
            [this](const Item *after, int limit) { return readPage(after, limit); });
    }

    TestInstallation inst;
    Database &db = inst.db();
    int pagesRead = 0;
    RowListModel<Item> model{[](const Item &item) { return item.id; },
                             [](const Item &item, int, int role) {
                                 return role == Qt::DisplayRole ? QVariant(item.key) : QVariant();
                             }};
};

TEST_F(PagedList, EveryRowComesOnceInOrderAcrossPagesWithEqualKeys) {
    // These 11 rows repeat "a" and "b", so equal keys fall on both sides of page boundaries. The
    // expected order comes from the same ORDER BY, so "č" sorts alike in both reads.
    addItems({"b", "a", "b", "b", "c", "a", "b", "b", "a", "č", "c"});
    startReading();
    EXPECT_EQ(model.rowCount(), 3) << "only the first page is read at first";
    model.fetchAll();
    QList<qint64> shown;
    for (int row = 0; row < model.rowCount(); ++row)
        shown.append(model.idAt(row));
    EXPECT_EQ(shown, expectedOrder());
    EXPECT_EQ(model.index(0, 0).data().toString(), "a");
    EXPECT_FALSE(model.canFetchMore({}));
}

TEST_F(PagedList, EmptyOneRowAndExactlyOnePage) {
    const struct {
        QStringList keys;
        int pagesToExhaust;
    } cases[] = {{{}, 1}, {{"x"}, 1}, {{"x", "y", "z"}, 2}, {{"x", "y", "z", "w"}, 2}};
    for (const auto &c : cases) {
        db.run("DELETE FROM item");
        addItems(c.keys);
        pagesRead = 0;
        startReading();
        model.fetchAll();
        EXPECT_EQ(model.rowCount(), c.keys.size());
        EXPECT_EQ(pagesRead, c.pagesToExhaust) << c.keys.size() << " rows";
    }
}

TEST_F(PagedList, ARowIsFoundAgainAfterAReloadEvenOnALaterPage) {
    addItems({"a", "b", "c", "d", "e", "f", "g", "h"});
    startReading();
    // With keys a to h, g is at row 6, beyond the first page, so finding it makes the model read
    // further. After "b" is deleted, the reload keeps only the first page of 3 rows, and g is
    // found again at row 5.
    const qint64 idOfG = expectedOrder().at(6);
    EXPECT_EQ(model.rowOfId(idOfG), 6);
    db.run("DELETE FROM item WHERE k='b'");
    model.reload();
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(model.rowOfId(idOfG), 5);
    EXPECT_EQ(model.rowOfId(9999), -1);
}

TEST_F(PagedList, AFailedPageEndsTheListAndIsReported) {
    addItems({"a", "b", "c", "d"});
    startReading();
    QSignalSpy failures(&model, &PagedListModel::readFailed);
    // Dropping the table makes the next page's query fail. The three rows already read stay, the
    // failure is signalled once, and the list reports nothing more to fetch.
    db.run("DROP TABLE item");
    model.fetchMore({});
    EXPECT_EQ(failures.count(), 1);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_FALSE(model.canFetchMore({}));
}

// A language switch renames the columns: the rows read so far and the view's state stay.
TEST_F(PagedList, NewTitlesKeepTheRowsAndANewColumnSetStartsOver) {
    addItems({"a", "b", "c", "d"});
    startReading();
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    // The same column count with new titles and alignment only raises headerDataChanged. A
    // different count, as with the two columns next, resets the model.
    model.setColumns({{"Ključ", Qt::AlignRight}});
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(headers.count(), 1);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Ključ");
    EXPECT_EQ(model.index(0, 0).data(Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight);
    EXPECT_EQ(model.rowCount(), 3);
    model.setColumns({{"Key"}, {"Id"}});
    EXPECT_EQ(resets.count(), 1);
    EXPECT_EQ(model.columnCount(), 2);
}

} // namespace
