#pragma once

#include "sales/CreditNoteService.h"
#include "ui/PopupDialog.h"

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableWidget;

// Taking goods of a stored invoice back with a credit note. The invoice's lines show what was
// sold, what went back before and what can still go back; the clerk scans the serial numbers
// of the pieces brought back (each scan takes one piece of its line) or types the pieces of
// the selected line, ticks whether each line goes back to stock, types the reason and saves.
// F8 takes back everything that is left. The saved credit note is printed.
class CreditNoteDialog : public PopupDialog {
    Q_OBJECT
public:
    CreditNoteDialog(int saleId, QWidget *parent = nullptr);

    void applyLanguage() override;
    // False when the invoice cannot be returned (the reason was shown).
    bool isReady() const { return m_ready; }
    int savedCreditNoteId() const { return m_savedId; }

protected:
    QWidget *firstField() const override;

private:
    CreditNoteService service() const;
    QWidget *buildHeader();
    QWidget *buildEntry();
    QWidget *buildButtons();
    void load(int saleId);
    void fillGrid();
    void showRefund();
    void scanSerial();
    void typeQuantity();
    void returnEverything();
    void save();
    CreditNoteDraft draft() const;
    int toReturn(int row) const;
    void setToReturn(int row, int pieces);

    ReturnableInvoice m_invoice;
    QList<QStringList> m_serials; // per line, the serial numbers scanned
    bool m_ready = false;
    int m_savedId = 0;

    QLabel *m_invoiceInfo;
    QLabel *m_numberLabel;
    QLineEdit *m_number;
    QLabel *m_dateLabel;
    QDateEdit *m_date;
    QLabel *m_reasonLabel;
    QLineEdit *m_reason;
    QLabel *m_serialLabel;
    QLineEdit *m_serial;
    QLabel *m_quantityLabel;
    QLineEdit *m_quantity;
    QTableWidget *m_grid;
    QRadioButton *m_cash;
    QRadioButton *m_claim;
    QLabel *m_refundLabel;
    QLabel *m_refund;
    QPushButton *m_everything;
    QPushButton *m_save;
    QPushButton *m_close;
};
