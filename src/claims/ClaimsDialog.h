#pragma once

#include "claims/ClaimService.h"
#include "ui/PagedListModel.h"
#include "ui/PopupDialog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

// Warranty claims. The clerk scans the serial number of the piece brought back (its sale,
// customer and warranty show at once), types the fault and the accessories and takes the
// claim in (Ctrl+Enter). The list shows the open claims with their age and step (or every
// claim, or those waiting at a supplier for more than some days) and exports like every list;
// the selected claim moves on by its step buttons: checked, sent to the supplier, back from
// the supplier (repaired, replaced by a new serial number, credited or refused) and handed
// back (its own piece, the replacement, or a piece from stock). The claim receipt and the
// supplier's dispatch note print.
class ClaimsDialog : public PopupDialog {
    Q_OBJECT
public:
    explicit ClaimsDialog(QWidget *parent = nullptr);

    void applyLanguage() override;

protected:
    QWidget *firstField() const override;

private:
    ClaimService service() const;
    QWidget *buildEntry();
    QWidget *buildList();
    QWidget *buildSteps();
    void showPiece();
    void openClaim();
    void reloadList();
    std::optional<Claim> selectedClaim();
    // Runs a step on the selected claim; its refusal shows in the window.
    void runStep(const std::function<Claim(const Claim &)> &step);
    void printClaimReceipt(const Claim &claim);
    void printDispatchNote();

    QLabel *m_numberLabel;
    QLineEdit *m_number;
    QLabel *m_serialLabel;
    QLineEdit *m_serial;
    QLabel *m_piece;
    QLabel *m_faultLabel;
    QLineEdit *m_fault;
    QLabel *m_accessoriesLabel;
    QLineEdit *m_accessories;
    QPushButton *m_open;
    QCheckBox *m_openOnly;
    QLabel *m_waitingLabel;
    QLineEdit *m_waitingDays;
    QPushButton *m_export;
    QTableView *m_grid;
    RowListModel<Claim> *m_model;
    QPushButton *m_check;
    QPushButton *m_send;
    QComboBox *m_outcome;
    QLineEdit *m_replacement;
    QPushButton *m_back;
    QLineEdit *m_fromStock;
    QPushButton *m_handBack;
    QPushButton *m_printReceipt;
    QPushButton *m_printDispatch;
    QPushButton *m_refund;
    QPushButton *m_close;
};
