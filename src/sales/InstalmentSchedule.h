#pragma once

#include "sales/SaleRecords.h"

#include <QDate>
#include <QList>
#include <QString>

// Instalment amounts in thousandths, the precision a sale total is stored with, so that shares
// and sums add up exactly.
long long instalmentThousandths(double amount);
// UserError when the paid instalments (in thousandths) add up to more than the sale total.
void refusePaidAboveTotal(long long paidThousandths, double saleTotal);

// One line of the instalment list: its due date, its amount as the text shown, and whether it
// is paid. A new line is empty until the list is recomputed.
struct InstalmentLine {
    QDate dueDate;
    QString amountText;
    bool paid = false;

    bool operator==(const InstalmentLine &) const = default;
};

// The instalments of the sale on screen. Paid lines keep their amount and date; the unpaid
// lines share what the paid ones leave of the sale total in equal amounts the amount format
// shows whole, the last taking the remainder so the schedule adds up to the total. Each falls
// due a calendar month after the one before it, the first on the sale date.
class InstalmentSchedule {
public:
    static constexpr int maxInstalments = 99;

    int count() const { return static_cast<int>(m_lines.size()); }
    const QList<InstalmentLine> &lines() const { return m_lines; }
    const InstalmentLine &line(int index) const { return m_lines.at(index); }

    // Appends empty lines or drops the last ones (paid or not) until there are n (0..99).
    void setCount(int n);
    void clear() { m_lines.clear(); }
    // Puts the line edited in the instalment dialog in place; no recomputation follows.
    void setLine(int index, const InstalmentLine &line);
    void setPaid(int index, bool paid);

    // Rewrites the unpaid lines from the sale total. A paid line whose amount is no number or
    // negative, or paid lines adding up to more than the total, raise UserError and leave every
    // line as it was.
    void recalculate(double saleTotal, const QDate &saleDate);

    // The line as the list shows it, in the fixed layout: number right-aligned in characters
    // 1-2, the date ("dd-MM-yyyy") in 4-13, the amount right-aligned to 16 characters from 15.
    QString lineText(int index) const;
    static QString formatLine(int number, const QDate &dueDate, const QString &amountText);
    // The date and amount of a line text in that layout (an invalid date or empty text where
    // the layout holds none).
    static InstalmentLine parseLine(const QString &text, bool paid);

    // The stored form, numbered from 1; a line's amount text read as a number.
    QList<InstalmentRecord> records() const;
    static InstalmentSchedule fromRecords(const QList<InstalmentRecord> &records);

private:
    QList<InstalmentLine> m_lines;
};
