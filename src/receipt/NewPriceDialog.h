#pragma once

#include "receipt/Receipt.h"
#include "ui/PopupDialog.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

// Offers new buy and sell prices for a component whose received price differs from its
// stored buy price. Asked before a receipt is saved, never while the save holds the
// database.
class NewPriceDialog : public PopupDialog {
    Q_OBJECT
public:
    explicit NewPriceDialog(QWidget *parent = nullptr);

    // Shows the component's name and stored prices; the prices entered when the user
    // confirms them, nothing when he closes the dialog.
    std::optional<ComponentPrices> ask(const QString &componentName, const ComponentPrices &stored);
    void applyLanguage() override;

private:
    void confirm();

    QLabel *m_name;
    QLineEdit *m_buyPrice;
    QLineEdit *m_sellPrice;
    QPushButton *m_change;
};
