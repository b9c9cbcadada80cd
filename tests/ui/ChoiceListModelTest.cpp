#include "ui/ChoiceListModel.h"
#include "core/Errors.h"
#include "ui/KeyboardHabits.h"

#include <QComboBox>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A long sorted list held in memory, counting what the model asks of it.
struct CountingSource {
    LookupList entries;
    int blocksRead = 0;

    explicit CountingSource(int size) {
        for (int i = 0; i < size; ++i)
            entries.append({QStringLiteral("Entry %1").arg(i, 5, 10, QLatin1Char('0')), 1000 + i});
    }
    ChoiceListSource source() {
        ChoiceListSource s;
        s.count = [this] { return static_cast<int>(entries.size()); };
        s.read = [this](int offset, int limit) {
            ++blocksRead;
            return entries.mid(offset, limit);
        };
        s.positionOf = [this](int id) -> std::optional<int> {
            for (int i = 0; i < entries.size(); ++i)
                if (entries.at(i).id == id)
                    return i;
            return std::nullopt;
        };
        s.positionBefore = [this](const QString &typed) {
            int before = 0;
            while (before < entries.size() &&
                   entries.at(before).name.compare(typed, Qt::CaseInsensitive) < 0)
                ++before;
            return before;
        };
        s.firstWithWords = [this](const QStringList &words) -> std::optional<int> {
            for (int i = 0; i < entries.size(); ++i)
                if (entries.at(i).name.contains(words.value(0)))
                    return i;
            return std::nullopt;
        };
        return s;
    }
};

// Until its entries are needed the list holds the placeholder and what was chosen into it;
// once read, an entry it lists goes to its place, one it does not list stays after the list,
// and only the blocks shown are read.
TEST(ChoiceListModel, ReadsNothingUntilNeededAndThenOnlyTheBlocksShown) {
    CountingSource shop(1000);
    ChoiceListModel model;
    model.restart(QStringLiteral("-- choose --"), shop.source());
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.rowOfEntry(1500, QStringLiteral("Entry 00500")), 1);
    EXPECT_EQ(model.rowOfEntry(7, QStringLiteral("Made inactive")), 2);
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_EQ(shop.blocksRead, 0);

    model.readEntries();
    EXPECT_EQ(model.rowCount(), 1 + 1000 + 1);
    EXPECT_EQ(model.rowOfEntry(1500, QString()), 501);
    EXPECT_EQ(model.index(1001).data().toString(), "Made inactive");
    EXPECT_EQ(model.index(1001).data(Qt::UserRole).toInt(), 7);
    EXPECT_EQ(model.index(501).data().toString(), "Entry 00500");
    EXPECT_EQ(model.index(999).data(Qt::UserRole).toInt(), 1998);
    EXPECT_EQ(shop.blocksRead, 2);
    EXPECT_EQ(model.index(0).data(Qt::UserRole).toInt(), ChoiceListModel::placeholderId);
}

// A drop-down over such a list finds entries by id, by typed letters and by words without
// going through the entries before them.
TEST(ChoiceListModel, ADropDownFindsEntriesThroughTheSource) {
    KeyboardHabits::installOnApplication();
    CountingSource shop(5000);
    QComboBox box;
    auto *model = new ChoiceListModel(&box);
    box.setModel(model);
    model->restart(QStringLiteral("-- choose --"), shop.source());
    model->readEntries();
    EXPECT_EQ(box.findData(1000 + 4321), 1 + 4321);
    EXPECT_EQ(box.findData(42), -1);
    QTest::keyClicks(&box, "entry 0432");
    EXPECT_EQ(box.currentText(), "Entry 04320");
    EXPECT_EQ(model->firstRowWithWords({"03999"}), 1 + 3999);
    EXPECT_EQ(model->firstRowWithWords({"none"}), -1);
    EXPECT_LE(shop.blocksRead, 3) << "only the blocks around what was found";
}

// A database that went away is reported, never thrown into the event that asked; the list
// stays unread and tries again when next opened.
TEST(ChoiceListModel, AFailedReadIsReportedAndTriedAgain) {
    CountingSource shop(10);
    bool away = true;
    ChoiceListSource source = shop.source();
    const auto count = source.count;
    source.count = [&away, count] {
        if (away)
            throw UserError(QStringLiteral("The database is not open."));
        return count();
    };
    ChoiceListModel model;
    model.restart(QStringLiteral("-- choose --"), source);
    QStringList reported;
    QObject::connect(&model, &ChoiceListModel::readFailed,
                     [&reported](const QString &text) { reported << text; });
    EXPECT_NO_THROW(model.readEntries());
    EXPECT_EQ(reported, QStringList{"The database is not open."});
    EXPECT_FALSE(model.entriesRead());
    away = false;
    model.readEntries();
    EXPECT_EQ(model.rowCount(), 11);
}

} // namespace
