#pragma once

#include "sales/InstalmentSchedule.h"
#include "ui/PopupDialog.h"

#include <optional>

class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;

// Edits one instalment of the sale on screen: its due date, amount and paid mark. "Prihvati"
// wants a number as the amount; "Zatvori" and Esc leave the line unchanged.
class InstalmentsDialog : public PopupDialog {
    Q_OBJECT
public:
    explicit InstalmentsDialog(QWidget *parent = nullptr);

    // Shows the line of instalment `number` (from 1) modally; the edited line after OK.
    std::optional<InstalmentLine> editInstalment(int number, const InstalmentLine &line);
    // The fields of that line without showing the dialog.
    void prepare(int number, const InstalmentLine &line);
    // The line as accepted (meaningful after OK).
    const InstalmentLine &editedLine() const { return m_edited; }
    void applyLanguage() override;

private:
    void acceptInstalment();

    QDateEdit *m_date = nullptr;
    QLineEdit *m_amount = nullptr;
    QCheckBox *m_paid = nullptr;
    QPushButton *m_accept = nullptr;
    QPushButton *m_close = nullptr;
    InstalmentLine m_edited;
};
