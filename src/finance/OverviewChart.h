#pragma once

#include <QChartView>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

// Bars beside an overview's grid: one group of bars per category (a month, a component),
// one bar of each series in it, with a value axis that starts at 0.
class OverviewChart : public QChartView {
    Q_OBJECT
public:
    struct Series {
        QString name;
        QList<double> values; // one per category
        QColor color;
    };

    explicit OverviewChart(QWidget *parent = nullptr);

    // Horizontal bars suit long category names (components); the first category is on top.
    void showBars(const QString &title, const QStringList &categories, const QList<Series> &series,
                  Qt::Orientation orientation = Qt::Vertical);
    // The categories and the values of one series as the chart shows them.
    QStringList categories() const { return m_categories; }
    QList<double> valuesOf(int series) const;

private:
    QStringList m_categories;
};
