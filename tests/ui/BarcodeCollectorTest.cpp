#include "ui/BarcodeCollector.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A collector on a field, with a clock the test moves: no test waits for real time.
class BarcodeCollectorFixture : public ::testing::Test {
protected:
    // Types the text one character at a time, `gap` milliseconds apart, letting the
    // collector's timer run whenever its time has come.
    void typeSlowly(const QString &text, int gap) {
        for (const QChar c : text) {
            field.setText(field.text() + c);
            now += gap;
            collector.collectIfDue();
        }
    }
    void waitCollectTime() {
        now += ScanTiming::collectMilliseconds;
        collector.collectIfDue();
    }
    QStringList codes() const {
        QStringList taken;
        for (const QList<QVariant> &signal : scanned)
            taken << signal.at(0).toString();
        return taken;
    }

    qint64 now = 1000;
    QLineEdit field;
    BarcodeCollector collector{&field, [this] { return now; }};
    QSignalSpy scanned{&collector, &BarcodeCollector::scanned};
};

TEST_F(BarcodeCollectorFixture, ScannerTypedCodeIsTakenOnceAfterItsTimeAndTheFieldEmptied) {
    typeSlowly(QStringLiteral(" 8600001234567"), 5); // 14 characters in 70 ms
    EXPECT_TRUE(codes().isEmpty()) << "the code is not taken before its time";
    waitCollectTime();
    EXPECT_EQ(codes(), QStringList{"8600001234567"});
    EXPECT_TRUE(field.text().isEmpty());
    waitCollectTime();
    EXPECT_EQ(scanned.size(), 1) << "an emptied field takes nothing";
}

TEST_F(BarcodeCollectorFixture, LaterCharactersDoNotPutTheMomentOff) {
    typeSlowly(QStringLiteral("123"), 90); // the third character comes 180 ms after the first
    now += 30;                             // 210 ms after the first
    collector.collectIfDue();
    EXPECT_EQ(codes(), QStringList{"123"});
}

TEST_F(BarcodeCollectorFixture, HandTypingSlowerThanTheCollectTimeGivesOnlyPartialCodes) {
    typeSlowly(QStringLiteral("8600001"), 150);
    waitCollectTime();
    EXPECT_GT(scanned.size(), 1);
    EXPECT_FALSE(codes().contains(QStringLiteral("8600001")));
    EXPECT_EQ(codes().join(QString()), QStringLiteral("8600001")) << "no character is lost";
}

TEST_F(BarcodeCollectorFixture, BlankTextStartsNothing) {
    field.setText(QStringLiteral("   "));
    waitCollectTime();
    EXPECT_TRUE(codes().isEmpty());
    EXPECT_EQ(field.text(), QStringLiteral("   "));
}

} // namespace
