#pragma once

#include <QLabel>

// The label above a sale-row box: the row's caption followed by its quantity and amount,
// e.g. "Memory (2): 7,780.00".
class SellLabel : public QLabel {
    Q_OBJECT
public:
    explicit SellLabel(QWidget *parent = nullptr);

    QString prefix() const { return m_prefix; }
    void setPrefix(const QString &prefix) { m_prefix = prefix; }

    void showAmount(int quantity, double total, double unitPrice);

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QString m_prefix;
};
