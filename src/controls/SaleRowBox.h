#pragma once

#include <QComboBox>
#include <QPointer>

class QLabel;
class RebateMarker;
class SellLabel;

// The box of one sale row. It carries the row's quantity, price, rebate and total and owns
// three labels around it: the sell label above (caption and amount; a click asks the
// quantity, or searches an entry when none is chosen), the rebate label "R" to the right (a
// click asks the rebate) and the stock label below. The labels are siblings of the box: they
// follow its parent, its visibility and its lifetime.
//
// The component choice of the row is the combo box's `activated` signal: the user's choice
// and a successful search both emit it.
class SaleRowBox : public QComboBox {
    Q_OBJECT
public:
    explicit SaleRowBox(QWidget *parent = nullptr);
    ~SaleRowBox() override;

    QString groupCaption() const { return m_groupCaption; }
    int quantity() const { return m_quantity; }
    int componentId() const { return m_componentId; }
    double unitPrice() const { return m_unitPrice; }
    double rebatePercent() const { return m_rebatePercent; }
    double lineTotal() const { return m_lineTotal; }
    double buyPrice() const { return m_buyPrice; }
    int stockShown() const { return m_stockShown; }
    bool isAnyComponentRow() const { return m_isAnyComponentRow; }
    int charSet() const { return m_charSet; }
    // The row's number among the rows of its kind (group rows, any-component rows).
    int rowNumber() const { return m_rowNumber; }

    void setGroupCaption(const QString &caption);
    void setQuantity(int quantity);
    void setRebate(double percent);
    void setUnitPrice(double price);
    void setRowValues(int quantity, double percent, double price);
    void resetRow();
    void setComponentId(int id) { m_componentId = id; }
    void setBuyPrice(double price) { m_buyPrice = price; }
    void setStockShown(int stock);
    void setIsAnyComponentRow(bool anyComponent) { m_isAnyComponentRow = anyComponent; }
    void setCharSet(int charSet) { m_charSet = charSet; }
    void setRowNumber(int number) { m_rowNumber = number; }

    // Places the box at (x, y) with its labels around it.
    void moveTo(int x, int y);
    void setVisible(bool visible) override;

    RebateMarker *rebateLabel() const { return m_rebateLabel; }
    SellLabel *sellLabel() const { return m_sellLabel; }
    QLabel *stockLabel() const { return m_stockLabel; }

    // The dialogs behind a click on the rebate label and on the sell label.
    void askRebate();
    void askQuantityOrSearch();

    // A row whose entries are read when first needed reads them now (the list opened, typed
    // into or searched); the chosen entry stays chosen.
    void readEntriesWhenUnread();
    // The width that shows the chosen entry whole.
    int widthForChosenEntry() const;
    void showPopup() override;

signals:
    // Quantity or rebate changed through setQuantity or setRebate.
    void amountChanged(SaleRowBox *box);

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    // "*" asks the quantity (or searches when nothing is chosen), "%" the rebate, Ctrl+F
    // searches, Enter goes on to the next field: a row is sold without the mouse.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createRebateLabel();
    void createSellLabel();
    void createStockLabel();
    QList<QWidget *> ownedLabels() const;
    void followParent();
    void recalculateLineTotal();
    void refreshLabels();
    void askQuantity();
    void searchEntry();
    int findEntryWithWords(const QStringList &words) const;

    QString m_groupCaption = QStringLiteral("Group");
    int m_quantity = 1;
    int m_componentId = -1;
    double m_unitPrice = 0;
    double m_rebatePercent = 0;
    double m_lineTotal = 0;
    double m_buyPrice = 0;
    int m_stockShown = 0;
    bool m_isAnyComponentRow = false;
    int m_charSet = 1;
    int m_rowNumber = 0;

    QPointer<RebateMarker> m_rebateLabel;
    QPointer<SellLabel> m_sellLabel;
    QPointer<QLabel> m_stockLabel;
};
