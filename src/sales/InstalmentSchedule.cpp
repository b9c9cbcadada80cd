#include "sales/InstalmentSchedule.h"

#include "core/AmountFormat.h"
#include "core/Dates.h"
#include "core/Errors.h"
#include "core/Numbers.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int amountColumn = 14; // 0-based start of the amount text
// Amounts are right-aligned to 16 characters; one of 15 or more keeps its length.
constexpr int amountWidth = 16;

std::optional<double> amountOf(const InstalmentLine &line) {
    return kovrel::parseNumber(line.amountText.trimmed());
}

} // namespace

void InstalmentSchedule::setCount(int n) {
    n = std::clamp(n, 0, maxInstalments);
    while (count() < n)
        m_lines.append(InstalmentLine{});
    m_lines.resize(n);
}

void InstalmentSchedule::setLine(int index, const InstalmentLine &line) {
    m_lines[index] = line;
}

void InstalmentSchedule::setPaid(int index, bool paid) {
    m_lines[index].paid = paid;
}

long long instalmentThousandths(double amount) {
    return std::llround(amount * 1000);
}

void refusePaidAboveTotal(long long paidThousandths, double saleTotal) {
    if (paidThousandths > instalmentThousandths(saleTotal))
        throw UserError(kovrel::lang(LanguageLine::PaidInstalmentsAboveTotal)
                            .arg(kovrel::formatAmount(paidThousandths / 1000.0),
                                 kovrel::formatAmount(saleTotal)));
}

namespace {

// The unit an instalment is rounded to: the smallest amount the shop's amount format shows,
// so the printed instalments add up to the printed total too.
long long shareUnitInThousandths() {
    long long unit = 1;
    for (int d = std::clamp(kovrel::amountDecimals(), 0, 3); d < 3; ++d)
        unit *= 10;
    return unit;
}

// `left` split into `count` shares of whole units, the last taking the remainder. Halves
// round up, unless that would leave the last share negative.
QList<long long> sharesOf(long long left, int count) {
    const long long unit = shareUnitInThousandths();
    long long share = (2 * left + count * unit) / (2 * count * unit) * unit;
    if (share * (count - 1) > left)
        share = left / count / unit * unit;
    QList<long long> shares(count, share);
    shares.last() = left - share * (count - 1);
    return shares;
}

QString amountText(long long thousandths) {
    return kovrel::numberToEditText(static_cast<double>(thousandths) / 1000);
}

} // namespace

void InstalmentSchedule::recalculate(double saleTotal, const QDate &saleDate) {
    if (m_lines.isEmpty())
        return;
    long long paidSum = 0;
    int paidCount = 0;
    for (const InstalmentLine &line : std::as_const(m_lines)) {
        if (!line.paid)
            continue;
        const auto amount = amountOf(line);
        if (!amount || !std::isfinite(*amount) || *amount < 0)
            throw UserError(kovrel::lang(LanguageLine::EnterValidNumberFor) + u' ' +
                            kovrel::lang(LanguageLine::Amount));
        paidSum += instalmentThousandths(*amount);
        ++paidCount;
    }
    refusePaidAboveTotal(paidSum, saleTotal);
    if (paidCount == count())
        return;
    const QList<long long> shares =
        sharesOf(instalmentThousandths(saleTotal) - paidSum, count() - paidCount);
    QDate due = saleDate;
    int next = 0;
    for (InstalmentLine &line : m_lines) {
        if (line.paid)
            continue;
        line.dueDate = due;
        line.amountText = amountText(shares.at(next++));
        // QDate clamps the 31st to the month's last day, and the next step counts on from it.
        due = due.addMonths(1);
    }
}

QString InstalmentSchedule::formatLine(int number, const QDate &dueDate,
                                       const QString &amountText) {
    return QStringLiteral("%1 %2 %3")
        .arg(number, 2)
        .arg(dueDate.isValid() ? kovrel::dateToText(dueDate) : QString(10, u' '))
        .arg(amountText.size() >= amountWidth - 1 ? amountText
                                                  : amountText.rightJustified(amountWidth));
}

QString InstalmentSchedule::lineText(int index) const {
    const InstalmentLine &l = m_lines.at(index);
    return formatLine(index + 1, l.dueDate, l.amountText);
}

InstalmentLine InstalmentSchedule::parseLine(const QString &text, bool paid) {
    return {kovrel::textToDate(text.mid(3, 10)), text.mid(amountColumn).trimmed(), paid};
}

QList<InstalmentRecord> InstalmentSchedule::records() const {
    QList<InstalmentRecord> records;
    for (int i = 0; i < count(); ++i)
        records.append(
            {i + 1, m_lines[i].dueDate, amountOf(m_lines[i]).value_or(0), m_lines[i].paid});
    return records;
}

InstalmentSchedule InstalmentSchedule::fromRecords(const QList<InstalmentRecord> &records) {
    InstalmentSchedule schedule;
    for (const InstalmentRecord &r : records)
        schedule.m_lines.append({r.dueDate, kovrel::numberToEditText(r.amount), r.paid});
    return schedule;
}
