#pragma once

#include "finance/SalaryService.h"
#include "ui/PagedListModel.h"
#include "ui/WorkArea.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;
class LanguageLabel;

using SalaryModel = RowListModel<SalaryRow>;
using PaymentModel = RowListModel<PaymentRow>;

// The salaries work area: above, the fixed salaries, the percentage salaries earned in a
// period or every employee's sales in it; below, recording a payment for a period and the
// payments made within the chosen days.
class SalariesArea : public WorkArea {
    Q_OBJECT
public:
    explicit SalariesArea(QWidget *parent = nullptr);

    void openArea() override;
    void runSearch() override;
    void applyLanguage() override;

    SalaryFilter salaryFilter() const;
    PaymentFilter paymentFilter() const;
    SalaryModel *salaryModel() const { return m_salaryModel; }
    PaymentModel *paymentModel() const { return m_paymentModel; }
    void recordPayment();

protected:
    QAbstractButton *formSaveButton() const override;

private:
    QWidget *buildUpperPanel();
    QWidget *buildLowerPanel();
    void fillEmployees();
    void switchList();

    LanguageLabel *m_upperCaption = nullptr;
    QRadioButton *m_fixed = nullptr;
    QRadioButton *m_percentage = nullptr;
    QRadioButton *m_turnover = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QTableView *m_salaryGrid = nullptr;
    SalaryModel *m_salaryModel = nullptr;
    QWidget *m_lowerPanel = nullptr;
    QComboBox *m_employee = nullptr;
    QDateEdit *m_paidFrom = nullptr;
    QDateEdit *m_paidTo = nullptr;
    QLineEdit *m_amount = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_export = nullptr;
    QTableView *m_paymentGrid = nullptr;
    PaymentModel *m_paymentModel = nullptr;
};
