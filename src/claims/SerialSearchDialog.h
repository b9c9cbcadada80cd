#pragma once

#include "claims/ClaimService.h"
#include "ui/PopupDialog.h"

class QLabel;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

// Every piece with a serial number and its story: where it came from (supplier, date, the
// supplier's warranty), where it went (invoice, customer, date, the customer's warranty), and
// each receipt, sale, return and claim step in order. Enter on a receipt or sale opens it on
// its own screen; on a credit note it prints it.
class SerialSearchDialog : public PopupDialog {
    Q_OBJECT
public:
    explicit SerialSearchDialog(QWidget *parent = nullptr);

    void applyLanguage() override;
    void search(const QString &serial);

signals:
    void saleOpenRequested(int saleId);
    void receiptOpenRequested(int receiptId);
    void creditNotePrintRequested(int creditNoteId);

private:
    void searchTyped();
    void openDocumentOf(QTreeWidgetItem *item);

    QLabel *m_serialLabel;
    QLineEdit *m_serial;
    QTreeWidget *m_tree;
};
