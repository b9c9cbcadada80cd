#include "core/Dates.h"

QString kovrel::dateToText(const QDate &date) {
    return date.toString(QStringLiteral("dd-MM-yyyy"));
}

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
