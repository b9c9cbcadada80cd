#pragma once

#include <QString>

class Database;

// Document numbers that run in series: a series is the text around the last run of digits
// of a number ("2026/" and "" in "2026/17"), and the next number of a series is its highest
// one plus one, keeping the width of its digits.
namespace numberseries {

// The numbered column of a table with its stored folded key (<column>_key).
struct NumberColumn {
    QString table;
    QString column;
};

// The next number after `highest`: "0099" -> "0100", "F-9/a" -> "F-10/a"; empty when the
// number holds no digits.
QString next(const QString &highest);

// The highest number of the series `number` belongs to among the column's numbers (letter
// case ignored); `number` itself when it holds no digits or none is higher.
QString highestInSeries(Database &db, const NumberColumn &numbers, const QString &number);

} // namespace numberseries
