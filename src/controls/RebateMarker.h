#pragma once

#include <QLabel>

// The rebate marker beside a sale-row box: "R%" in black, or the rebate under it in red.
class RebateMarker : public QLabel {
    Q_OBJECT
public:
    explicit RebateMarker(QWidget *parent = nullptr);

    void showRebate(double percent);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};
