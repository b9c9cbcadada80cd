#include "ui/ScanDetector.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A field watched by a detector whose clock the test moves: each key is typed a given number
// of milliseconds after the one before. "40012" is the only known code.
class ScanDetectorTest : public ::testing::Test {
protected:
    void SetUp() override { detector.installOnApplication(); }

    void type(const QString &text, int millisecondsApart) {
        for (QChar c : text) {
            now += millisecondsApart;
            QTest::keyClick(&field, c.toLatin1());
        }
    }

    qint64 now = 1000;
    QLineEdit field;
    QLineEdit unwatched;
    ScanDetector detector{[this](const QWidget *w) { return w == &field; },
                          [](const QString &code) { return code == "40012"; },
                          [this] { return now; }};
    QSignalSpy scans{&detector, &ScanDetector::scanned};
};

TEST_F(ScanDetectorTest, AFastBurstOfAKnownCodeIsAScanAndNeverReachesTheField) {
    const struct {
        const char *typed;
        int apart;
        bool endWithEnter;
        const char *fieldText; // what the field holds afterwards
        bool scanned;
    } cases[] = {
        {"40012", 5, true, "", true},
        {"40012", 5, false, "", true},        // no terminator: the pause ends the burst
        {"40012", 80, false, "40012", false}, // typed by hand
        {"40013", 5, false, "40013", false},  // fast, but no known code
        {"400", 5, false, "400", false},      // too short for a code
    };
    for (const auto &c : cases) {
        field.clear();
        scans.clear();
        type(c.typed, c.apart);
        if (c.endWithEnter)
            QTest::keyClick(&field, Qt::Key_Return);
        detector.finishBurst();
        EXPECT_EQ(field.text(), c.fieldText) << c.typed << " " << c.apart;
        EXPECT_EQ(scans.count(), c.scanned ? 1 : 0) << c.typed << " " << c.apart;
        if (c.scanned) {
            EXPECT_EQ(scans.first().first().toString(), "40012");
        }
    }
}

TEST_F(ScanDetectorTest, HeldKeysReachTheFieldBeforeACommandKeyAndKeysElsewherePass) {
    field.setText("ab");
    field.setCursorPosition(2);
    type("cd", 5);
    QTest::keyClick(&field, Qt::Key_Backspace); // hands on "cd" first, then deletes "d"
    EXPECT_EQ(field.text(), "abc");
    EXPECT_FALSE(detector.isHolding());
    QTest::keyClicks(&unwatched, "xyz");
    EXPECT_EQ(unwatched.text(), "xyz");
    // A burst broken by a pause: the part before it is typing.
    type("9", 5);
    now += 100;
    type("40012", 5);
    detector.finishBurst();
    EXPECT_EQ(field.text(), "abc9");
    EXPECT_EQ(scans.count(), 1);
}

} // namespace
