#pragma once

#include <QDateTime>
#include <QString>

// Dates as the screens show and filter them.
namespace kovrel {

QString dateToText(const QDate &date);       // "dd-MM-yyyy"
QDate textToDate(const QString &text);       // inverse of dateToText; invalid date on bad text
QDateTime startOfDay(const QDateTime &dt);   // 00:00:00.000
QDateTime atNineOClock(const QDateTime &dt); // 09:00:00.000
QDateTime endOfDay(const QDateTime &dt);     // 23:59:59.000
QDateTime startOfYear(int year);             // 1 January 00:00:00.000
QDateTime endOfYear(int year);               // 31 December 23:59:59.000
int yearOf(const QDateTime &dt);

// A date as the database stores it, "yyyy-MM-dd HH:mm:ss.zzz" (or without the milliseconds,
// the time, or with a "T" between), read by hand: a list of many rows reads two a row, and
// the general text parser costs far more than the row. An invalid date for any other text.
QDateTime storedDateTimeFromText(QStringView text);

// The C library looks at the system's zone file again on every local-time conversion unless
// TZ names the zone; lists convert two dates a row. Names the system's zone (the same file)
// once for the process, when TZ is not set already.
void readLocalTimeZoneOnce();

} // namespace kovrel
