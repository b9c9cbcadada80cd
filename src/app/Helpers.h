#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Small shared helpers of every screen: number checks, dates, rounding, padding, stamps.
namespace kovrel {

bool isInteger(const QString &text);
// A finite number in the system's decimal notation, without group separators; "inf" and
// "nan" are no amounts. nullopt for anything else.
std::optional<double> parseNumber(const QString &text);
bool isNumber(const QString &text);
// The value isNumber accepted (0 when it did not).
double toNumber(const QString &text);

// Seeds the stamp generator; called once at start (tests may seed a fixed value).
void seedRandomStamps(quint32 seed);
// A pseudo-random version stamp in 100..32749.
int nextRandomStamp();

// x rounded to a multiple of 10^digits (digits -3: three decimals), halves to even.
double roundToDigits(int digits, double x);

QString dateToText(const QDate &date);       // "dd-MM-yyyy"
QDate textToDate(const QString &text);       // inverse of dateToText; invalid date on bad text
QDateTime startOfDay(const QDateTime &dt);   // 00:00:00.000
QDateTime atNineOClock(const QDateTime &dt); // 09:00:00.000
QDateTime endOfDay(const QDateTime &dt);     // 23:59:59.000
QDateTime startOfYear(int year);             // 1 January 00:00:00.000
QDateTime endOfYear(int year);               // 31 December 23:59:59.000
int yearOf(const QDateTime &dt);

// The trimmed text, prefixed with blanks to 16 characters when shorter.
QString padLeft16(const QString &text);
// 1-based position of the last occurrence of c, -1 when absent.
int lastCharPos(const QString &text, QChar c);

// Milliseconds since the machine booted (the change stamps of shared tables).
qint64 millisecondsSinceBoot();

} // namespace kovrel
