/*
 * Checks that kovrel::storedDateTimeFromText reads each accepted stored form into the same
 * QDateTime that Qt's parser or the plain fields build: full with milliseconds, without
 * milliseconds, with a T separator, or date only. Impossible days, out-of-range fields, other
 * separators, cut-short times, junk in the fraction and empty text must all give an invalid
 * QDateTime.
 */
#include "core/Dates.h"

#include <gtest/gtest.h>

namespace {

// The stored forms read by hand give what the general parser gives; anything else is no date.
TEST(StoredDates, ReadLikeTheGeneralParserAndRefuseEverythingElse) {
    // Milliseconds are three digits, so ".125" is 125 ms in the reference result built by
    // QDateTime::fromString.
    const QString full = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    const struct {
        const char *text;
        QDateTime expected;
    } cases[] = {
        {"2024-02-29 23:59:58.125", QDateTime::fromString("2024-02-29 23:59:58.125", full)},
        {"2024-03-01 00:00:00.000", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {"2024-03-01 07:05:09", QDateTime(QDate(2024, 3, 1), QTime(7, 5, 9))},
        {"2024-03-01T07:05:09.001", QDateTime(QDate(2024, 3, 1), QTime(7, 5, 9, 1))},
        {"2024-03-01", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
        {"2023-02-29 10:00:00.000", {}}, // no such day
        {"2024-13-01", {}},
        {"2024-03-01 24:00:00.000", {}},
        {"-024-03-01", {}},
        {"2024/03/01", {}},
        {"2024-03-01 07:05", {}},
        {"2024-03-01 07:05:09.1x3", {}},
        {"", {}},
    };
    for (const auto &c : cases) {
        const QDateTime read = kovrel::storedDateTimeFromText(QString::fromLatin1(c.text));
        EXPECT_EQ(read, c.expected) << c.text;
        // Checking validity on its own states the accept-or-refuse outcome directly, apart from
        // comparing the values.
        EXPECT_EQ(read.isValid(), c.expected.isValid()) << c.text;
    }
}

} // namespace
