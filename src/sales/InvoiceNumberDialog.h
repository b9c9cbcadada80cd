#pragma once

#include "ui/PopupDialog.h"

#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class SaleService;

// Asks for the invoice number to print on the document being saved, showing the last
// invoice and pro-forma numbers. A number another document carries is refused; the stored
// sale's own number is offered and accepted again.
class InvoiceNumberDialog : public PopupDialog {
    Q_OBJECT
public:
    // The service the dialog reads numbers through (made afresh for every opening).
    using ServiceSource = std::function<SaleService()>;
    explicit InvoiceNumberDialog(ServiceSource service, QWidget *parent = nullptr);

    // Shows the dialog modally for the sale (SaleDocument::newSaleId for a new one); the
    // trimmed number after "Nastavi", none when cancelled. A new sale is offered the next
    // number of its kind.
    std::optional<QString> askNumber(int saleId, bool proForma = false);
    // The fields for the sale without showing the dialog.
    void prepare(int saleId, bool proForma = false);
    QString number() const;
    void applyLanguage() override;

private:
    void continueWithNumber();

    ServiceSource m_service;
    QLabel *m_lastInvoice = nullptr;
    QLabel *m_lastProForma = nullptr;
    QLineEdit *m_number = nullptr;
    QPushButton *m_continue = nullptr;
    QPushButton *m_cancel = nullptr;
    int m_saleId = -1;
};
