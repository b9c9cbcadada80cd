/*
 * Draws grouped bar charts for the overviews and reads their values back. showBars rebuilds the
 * whole chart on each call: it drops the old series and axes, adds one bar set per series, a
 * category axis and a value axis, and keeps the categories it was given. valuesOf and categories
 * then report what is shown, with a horizontal chart turned back into the caller's order.
 */
#include "finance/OverviewChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QValueAxis>
#include <algorithm>

OverviewChart::OverviewChart(QWidget *parent) : QChartView(new QChart(), parent) {
    setRenderHint(QPainter::Antialiasing);
    chart()->legend()->setAlignment(Qt::AlignBottom);
    chart()->setMargins(QMargins(4, 4, 4, 4));
    chart()->setAnimationOptions(QChart::NoAnimation);
    setMinimumWidth(280);
}

void OverviewChart::showBars(const QString &title, const QStringList &categories,
                             const QList<Series> &series, Qt::Orientation orientation) {
    m_categories = categories;
    const bool horizontal = orientation == Qt::Horizontal;
    QChart *bars = chart();
    bars->removeAllSeries();
    for (QAbstractAxis *axis : bars->axes()) {
        // The chart gives ownership of a removed axis back, so each old axis is deleted here;
        // otherwise every redraw would leave the previous axes behind.
        bars->removeAxis(axis); // gives the axis back to us
        delete axis;
    }
    bars->setTitle(title);

    QAbstractBarSeries *barSeries =
        horizontal ? static_cast<QAbstractBarSeries *>(new QHorizontalBarSeries())
                   : static_cast<QAbstractBarSeries *>(new QBarSeries());
    // Both bounds start at 0, so the value axis always includes 0, even when every value is
    // positive or every value is negative.
    double highest = 0, lowest = 0;
    for (const Series &one : series) {
        auto *set = new QBarSet(one.name);
        set->setColor(one.color);
        set->setBorderColor(one.color.darker(130));
        // Horizontal bars are drawn from the bottom up.
        QList<double> values = one.values;
        if (horizontal)
            std::reverse(values.begin(), values.end());
        for (const double value : values) {
            set->append(value);
            highest = std::max(highest, value);
            lowest = std::min(lowest, value);
        }
        barSeries->append(set);
    }
    bars->addSeries(barSeries);
    auto *categoryAxis = new QBarCategoryAxis();
    QStringList shown = categories;
    if (horizontal)
        std::reverse(shown.begin(), shown.end());
    categoryAxis->append(shown);
    bars->addAxis(categoryAxis, horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    barSeries->attachAxis(categoryAxis);
    auto *valueAxis = new QValueAxis();
    // Whole-number labels need a span of at least one unit per tick, or they repeat.
    const double leastSpan = valueAxis->tickCount() - 1;
    // With the default five ticks leastSpan is 4: values 0, 1 and 2 give lowest 0 and highest 2,
    // so the range is set to 0..4 before applyNiceNumbers, and the labels can read 0, 1, 2, 3, 4.
    valueAxis->setRange(lowest, std::max(highest, lowest + leastSpan));
    valueAxis->applyNiceNumbers();
    valueAxis->setLabelFormat(QStringLiteral("%.0f"));
    bars->addAxis(valueAxis, horizontal ? Qt::AlignBottom : Qt::AlignLeft);
    barSeries->attachAxis(valueAxis);
    // The legend shows only when there are at least two series to tell apart.
    bars->legend()->setVisible(series.size() > 1);
}

QList<double> OverviewChart::valuesOf(int series) const {
    QList<double> values;
    const QList<QAbstractSeries *> all = chart()->series();
    if (all.isEmpty())
        return values;
    const auto *barSeries = qobject_cast<const QAbstractBarSeries *>(all.first());
    // Only the first series of the chart is read, because showBars adds exactly one; an empty
    // chart or a series index past the last bar set gives an empty list.
    if (!barSeries || series >= barSeries->count())
        return values;
    const QBarSet *set = barSeries->barSets().at(series);
    for (int i = 0; i < set->count(); ++i)
        values << set->at(i);
    // This reversal undoes the one in showBars, so the values come back in category order.
    if (barSeries->type() == QAbstractSeries::SeriesTypeHorizontalBar)
        std::reverse(values.begin(), values.end());
    return values;
}
