/*
 * Implements the kovrel helpers. They cover locale-aware number parsing that refuses group
 * separators and non-finite values, and a process-wide generator for version stamps. They also
 * cover round-half-to-even rounding, fixed "dd-MM-yyyy" date text, day and year boundaries, and
 * the boot-time clock.
 */
#include "app/Helpers.h"

#include <QLocale>
#include <QRandomGenerator>
#include <cfenv>
#include <cmath>
#include <ctime>

namespace {
QRandomGenerator &stampGenerator() {
    // Created on first use and seeded from the current time. seedRandomStamps reseeds this same
    // object, so later stamps follow the new seed.
    static QRandomGenerator generator(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    return generator;
}

QLocale strictLocale() {
    QLocale locale;
    // The default locale is the system's. Refusing group separators means, in an English locale,
    // that "1,000" is not a number.
    locale.setNumberOptions(QLocale::RejectGroupSeparator);
    return locale;
}
} // namespace

bool kovrel::isInteger(const QString &text) {
    bool ok = false;
    // Unlike parseNumber, this uses plain base-10 parsing rather than the locale.
    text.toInt(&ok, 10);
    return ok;
}

std::optional<double> kovrel::parseNumber(const QString &text) {
    bool ok = false;
    const double value = strictLocale().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool kovrel::isNumber(const QString &text) {
    return parseNumber(text).has_value();
}

double kovrel::toNumber(const QString &text) {
    return parseNumber(text).value_or(0.0);
}

void kovrel::seedRandomStamps(quint32 seed) {
    stampGenerator().seed(seed);
}

int kovrel::nextRandomStamp() {
    // bounded(32650) yields 0 to 32649, so the stamp runs from 100 to 32749.
    return 100 + static_cast<int>(stampGenerator().bounded(32650));
}

double kovrel::roundToDigits(int digits, double x) {
    // For example, digits -2 gives scale 100: x 0.125 becomes 12.5, which rounds to even as 12, so
    // the result is 0.12.
    const double scale = std::pow(10.0, -digits);
    const int previousMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double scaled = std::nearbyint(x * scale);
    // The previous rounding mode is restored so other floating-point code keeps its own mode.
    std::fesetround(previousMode);
    return scaled / scale;
}

QString kovrel::dateToText(const QDate &date) {
    return date.toString(QStringLiteral("dd-MM-yyyy"));
}

QDate kovrel::textToDate(const QString &text) {
    const QString t = text.trimmed();
    bool okDay = false, okMonth = false, okYear = false;
    // Reads fixed positions: day at 0–1, month at 3–4, year at 6–9. The separator characters are
    // not checked. Numbers that parse but make no real date give QDate's invalid date.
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

QString kovrel::padLeft16(const QString &text) {
    return text.trimmed().rightJustified(16, u' ');
}

int kovrel::lastCharPos(const QString &text, QChar c) {
    const int index = text.lastIndexOf(c);
    // For example, "a/b/c" with '/' gives lastIndexOf 3 and returns 4.
    return index < 0 ? -1 : index + 1;
}

qint64 kovrel::millisecondsSinceBoot() {
    timespec ts{};
    // CLOCK_BOOTTIME also counts time the machine spent suspended.
    clock_gettime(CLOCK_BOOTTIME, &ts);
    return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}
