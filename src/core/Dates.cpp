/*
 * Converts between dates and text: "dd-MM-yyyy" for what people read and type, and a strict
 * "yyyy-MM-dd" form with an optional time for stored values. Helpers give the start, end and nine
 * o'clock of a day and the bounds of a year. readLocalTimeZoneOnce prepares the C library's local
 * time zone.
 */
#include "core/Dates.h"

#include <ctime>

#include <utility>

QString kovrel::dateToText(const QDate &date) {
    return date.toString(QStringLiteral("dd-MM-yyyy"));
}

// Day, month and year are read at fixed positions, and the separators at positions 2 and 5 are not
// checked. Text too short for a field fails toInt and gives a null date, and impossible
// combinations give an invalid QDate.
QDate kovrel::textToDate(const QString &text) {
    const QString t = text.trimmed();
    bool okDay = false, okMonth = false, okYear = false;
    const int day = t.mid(0, 2).toInt(&okDay);
    const int month = t.mid(3, 2).toInt(&okMonth);
    const int year = t.mid(6, 4).toInt(&okYear);
    if (!okDay || !okMonth || !okYear)
        return {};
    return QDate(year, month, day);
}

QDateTime kovrel::startOfDay(const QDateTime &dt) {
    return QDateTime(dt.date(), QTime(0, 0));
}
QDateTime kovrel::atNineOClock(const QDateTime &dt) {
    return QDateTime(dt.date(), QTime(9, 0));
}
// Ends at 23:59:59 with no milliseconds, so a time later in that last second falls after it.
QDateTime kovrel::endOfDay(const QDateTime &dt) {
    return QDateTime(dt.date(), QTime(23, 59, 59));
}
QDateTime kovrel::startOfYear(int year) {
    return QDateTime(QDate(year, 1, 1), QTime(0, 0));
}
QDateTime kovrel::endOfYear(int year) {
    return QDateTime(QDate(year, 12, 31), QTime(23, 59, 59));
}
int kovrel::yearOf(const QDateTime &dt) {
    return dt.date().year();
}

namespace {
// The number in text[from, from + length), digits only; -1 otherwise.
int digitsAt(QStringView text, qsizetype from, qsizetype length) {
    // Only ASCII digits count, so signs and spaces that toInt would take give -1. The caller keeps
    // the range inside the text.
    int value = 0;
    for (qsizetype i = from; i < from + length; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}
} // namespace

QDateTime kovrel::storedDateTimeFromText(QStringView text) {
    const qsizetype size = text.size();
    // The length picks the form: 10 is the date alone, 19 adds the time and 23 adds milliseconds.
    // The separators are checked before any digits are read, so every index used later lies inside
    // the text.
    if ((size != 10 && size != 19 && size != 23) || text[4] != u'-' || text[7] != u'-')
        return {};
    if (size > 10 && ((text[10] != u' ' && text[10] != u'T') || text[13] != u':' ||
                      text[16] != u':' || (size == 23 && text[19] != u'.')))
        return {};
    // Year, month, day, hours, minutes, seconds, milliseconds: where each stands and its width.
    static constexpr std::pair<int, int> fields[] = {{0, 4},  {5, 2},  {8, 2}, {11, 2},
                                                     {14, 2}, {17, 2}, {20, 3}};
    // Time fields that are not present stay 0, so a bare date becomes midnight.
    const int present = size == 10 ? 3 : size == 19 ? 6 : 7;
    int values[7] = {0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < present; ++i)
        if ((values[i] = digitsAt(text, fields[i].first, fields[i].second)) < 0)
            return {};
    const QDate date(values[0], values[1], values[2]);
    const QTime time(values[3], values[4], values[5], values[6]);
    return date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
}

void kovrel::readLocalTimeZoneOnce() {
    // A TZ already set is kept. tzset then makes the C library's local-time conversions read that
    // zone.
    if (!qEnvironmentVariableIsSet("TZ"))
        qputenv("TZ", ":/etc/localtime");
    tzset();
}
