/*
 * Builds the salaries work area from two stacked panels, each with its own filter and a paged list
 * fed by SalaryService. Every control that changes a filter emits searchChanged. runSearch then
 * reads both filters from the widgets and gives each list model a page reader that has captured
 * its filter. openArea resets the controls and refills the employee combo before it searches.
 * recordPayment writes a payment through runScreenWrite and then reruns the search, so the lower
 * list can show the new payment.
 */
#include "finance/SalariesArea.h"

#include "core/AmountFormat.h"
#include "core/Dates.h"
#include "core/Numbers.h"
#include "data/Database.h"
#include "data/Session.h"
#include "export/ListExport.h"
#include "finance/FinanceWidgets.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/LanguageLabel.h"
#include "ui/LookupCombos.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

using finance::named;

namespace {

// Builds a fresh service on the session's database on each call. It carries the current user's id,
// which addPayment stores as the payment's creator.
SalaryService salaryService() {
    return SalaryService(Session::instance().db(), Session::currentUserId());
}

// For export, column 1 yields the raw amount so that exports keep a number. For display, column 0
// shows the name and any other column shows the formatted amount.
QVariant salaryCell(const SalaryRow &row, int column, int role) {
    if (role == kovrel::ExportValueRole && column == 1)
        return row.amount;
    if (role != Qt::DisplayRole)
        return {};
    return column == 0 ? QVariant(row.name) : QVariant(kovrel::formatAmount(row.amount));
}

// Exports the two period columns as plain dates without their time of day and the amount as a
// number; the name column exports nothing.
QVariant paymentExportValue(const PaymentRow &row, int column) {
    switch (column) {
    case 1:
        return row.from.date();
    case 2:
        return row.to.date();
    case 3:
        return row.amount;
    default:
        return {};
    }
}

// Column 3 falls to the default branch and shows the formatted amount.
QVariant paymentCell(const PaymentRow &row, int column, int role) {
    if (role == kovrel::ExportValueRole)
        return paymentExportValue(row, column);
    if (role != Qt::DisplayRole)
        return {};
    switch (column) {
    case 0:
        return row.name;
    case 1:
        return kovrel::dateToText(row.from.date());
    case 2:
        return kovrel::dateToText(row.to.date());
    default:
        return kovrel::formatAmount(row.amount);
    }
}

// Creates a translatable label. buddy may stay null for a caption with no field, as with the two
// bold titles.
LanguageLabel *caption(QWidget *parent, const char *name, LanguageLine line,
                       QWidget *buddy = nullptr) {
    auto *label = named(new LanguageLabel(parent), name);
    label->setLanguageItem(line);
    label->setBuddy(buddy);
    return label;
}

} // namespace

// Both panels get stretch 1, so they share the height equally. applyLanguage runs last because it
// writes texts into the buttons and models that the two build calls create.
SalariesArea::SalariesArea(QWidget *parent)
    : WorkArea(QStringLiteral("panelPlata"), Screen::Salaries, LanguageLine::Salaries, parent) {
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(buildUpperPanel(), 1);
    layout->addWidget(buildLowerPanel(), 1);
    applyLanguage();
}

QWidget *SalariesArea::buildUpperPanel() {
    auto *panel = named(new QFrame(this), "panelPlataList");
    auto *layout = new QGridLayout(panel);
    m_upperCaption = caption(panel, "Label54", LanguageLine::SalaryCalculationForPeriod);
    QFont bold = m_upperCaption->font();
    bold.setBold(true);
    m_upperCaption->setFont(bold);
    m_fixed = named(new QRadioButton(panel), "rbPlataList");
    m_percentage = named(new QRadioButton(panel), "rbPlataProcenatList");
    m_turnover = named(new QRadioButton(panel), "rbPlataProdaja");
    // The fixed list is the starting choice, and openArea checks it again on every opening.
    m_fixed->setChecked(true);
    const QDate today = QDate::currentDate();
    // The period defaults to the current month so far: on the 17th of a month it runs from the 1st
    // to the 17th.
    m_from = finance::dayPicker(panel, "datePlataOd", QDate(today.year(), today.month(), 1));
    m_to = finance::dayPicker(panel, "datePlataDo", today);
    m_salaryGrid = named(new QTableView(panel), "gridPlataList");
    m_salaryModel = new SalaryModel([](const SalaryRow &row) { return row.employeeId; }, salaryCell,
                                    m_salaryGrid);
    kovrel::setUpList(m_salaryGrid, m_salaryModel, {300, 150});
    connect(m_salaryModel, &PagedListModel::readFailed, this, &kovrel::showError);

    layout->addWidget(m_upperCaption, 0, 0, 1, 4);
    layout->addWidget(m_fixed, 1, 0);
    layout->addWidget(m_percentage, 2, 0);
    layout->addWidget(m_turnover, 3, 0);
    layout->addWidget(caption(panel, "labPlataOd", LanguageLine::From, m_from), 1, 1);
    layout->addWidget(m_from, 1, 2);
    layout->addWidget(caption(panel, "labPlataDo", LanguageLine::To, m_to), 2, 1);
    layout->addWidget(m_to, 2, 2);
    // The list fills column 4 across all five rows. Stretching column 4 and the empty row 4 keeps
    // the choices and pickers packed at the top left.
    layout->addWidget(m_salaryGrid, 0, 4, 5, 1);
    layout->setColumnStretch(4, 1);
    layout->setRowStretch(4, 1);
    // A choice changes which list is read and whether the period applies, so it goes through
    // switchList, which also emits searchChanged. The pickers only change the period.
    for (QRadioButton *choice : {m_fixed, m_percentage, m_turnover})
        connect(choice, &QRadioButton::clicked, this, &SalariesArea::switchList);
    for (QDateEdit *picker : {m_from, m_to})
        connect(picker, &QDateEdit::dateChanged, this, &WorkArea::searchChanged);
    return panel;
}

QWidget *SalariesArea::buildLowerPanel() {
    m_lowerPanel = named(new QFrame(this), "panelPlataTop");
    auto *layout = new QGridLayout(m_lowerPanel);
    auto *title =
        caption(m_lowerPanel, "LabelPrimljenePlate", LanguageLine::SalariesPaidInChosenPeriod);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    m_employee = named(new QComboBox(m_lowerPanel), "cbPlataRadnik");
    const QDate today = QDate::currentDate();
    // By default, payments are searched from the first of January of the current year up to today.
    m_paidFrom = finance::dayPicker(m_lowerPanel, "datePlataRadnikOd", QDate(today.year(), 1, 1));
    m_paidTo = finance::dayPicker(m_lowerPanel, "datePlataRadnikDo", today);
    m_amount = named(new QLineEdit(m_lowerPanel), "edPlataIznos");
    kovrel::setFieldKind(m_amount, kovrel::FieldKind::Amount);
    kovrel::shapeAsNumberField(m_amount);
    m_save = named(new QPushButton(m_lowerPanel), "btnPlataSave");
    m_export = named(new QPushButton(m_lowerPanel), "btnPlataExport");
    m_paymentGrid = named(new QTableView(m_lowerPanel), "gridZadnjaPlata");
    // Rows are keyed by employeeId, so an employee with several payments gives several rows with
    // the same key.
    m_paymentModel = new PaymentModel([](const PaymentRow &row) { return row.employeeId; },
                                      paymentCell, m_paymentGrid);
    kovrel::setUpList(m_paymentGrid, m_paymentModel, {220, 100, 100, 120});
    connect(m_paymentModel, &PagedListModel::readFailed, this, &kovrel::showError);

    layout->addWidget(title, 0, 0, 1, 3);
    layout->addWidget(caption(m_lowerPanel, "labPlataRadnik", LanguageLine::Employee, m_employee),
                      1, 0);
    layout->addWidget(m_employee, 1, 1);
    layout->addWidget(caption(m_lowerPanel, "labPlataRadnikOd", LanguageLine::From, m_paidFrom), 2,
                      0);
    layout->addWidget(m_paidFrom, 2, 1);
    layout->addWidget(caption(m_lowerPanel, "labPlataRadnikDo", LanguageLine::To, m_paidTo), 3, 0);
    layout->addWidget(m_paidTo, 3, 1);
    layout->addWidget(caption(m_lowerPanel, "labPlataIznos", LanguageLine::Amount, m_amount), 4, 0);
    layout->addWidget(m_amount, 4, 1);
    layout->addWidget(m_save, 5, 1);
    layout->addWidget(m_export, 6, 1, Qt::AlignTop);
    layout->addWidget(m_paymentGrid, 0, 3, 7, 1);
    layout->setColumnStretch(3, 1);
    layout->setRowStretch(6, 1);
    // The button and Enter in the amount field both record a payment.
    connect(m_save, &QPushButton::clicked, this, &SalariesArea::recordPayment);
    connect(m_export, &QPushButton::clicked, this, [this] {
        showExportMenu(m_export,
                       {m_paymentGrid, QStringLiteral("Payment"), QStringLiteral("payments")});
    });
    connect(m_amount, &QLineEdit::returnPressed, this, &SalariesArea::recordPayment);
    // Each change of employee or payment days reruns the search through searchChanged.
    // fillEmployees blocks the combo's signals, so refilling the combo does not trigger this.
    connect(m_employee, &QComboBox::currentIndexChanged, this, &WorkArea::searchChanged);
    for (QDateEdit *picker : {m_paidFrom, m_paidTo})
        connect(picker, &QDateEdit::dateChanged, this, &WorkArea::searchChanged);
    return m_lowerPanel;
}

// Sets the captions on the language labels, then the texts of the plain widgets and the column
// titles. The index list given after each title list names that list's amount column.
void SalariesArea::applyLanguage() {
    LanguageLabel::applyLanguageTo(this);
    m_fixed->setText(kovrel::lang(LanguageLine::FixedSalary));
    m_percentage->setText(kovrel::lang(LanguageLine::PercentageOfSales));
    m_turnover->setText(kovrel::lang(LanguageLine::ShowSalesPerEmployee));
    m_save->setText(kovrel::lang(LanguageLine::Save));
    m_export->setText(kovrel::lang(LanguageLine::Export));
    m_salaryModel->setColumns(
        finance::titledColumns({LanguageLine::Name, LanguageLine::Amount}, {1}));
    m_paymentModel->setColumns(finance::titledColumns(
        {LanguageLine::Name, LanguageLine::From, LanguageLine::To, LanguageLine::Amount}, {3}));
}

void SalariesArea::fillEmployees() {
    // Blocking the combo's signals keeps clearing and refilling it from emitting
    // currentIndexChanged, and so from starting one search per item.
    const QSignalBlocker blocker(m_employee);
    m_employee->clear();
    // As its message says, the assert ties PaymentFilter::allEmployees to the id of the "all"
    // entry; changing one without the other stops the build.
    static_assert(PaymentFilter::allEmployees == -1234, "the id of the \"all\" entry");
    kovrel::addAllEntry(m_employee);
    // Each employee's id is stored as item data, which paymentFilter reads back. Index 0 selects
    // the "all" entry added just before.
    for (const LookupEntry &entry : Session::instance().db().loadEmployeeNames())
        m_employee->addItem(entry.name, entry.id);
    m_employee->setCurrentIndex(0);
}

// Every opening starts on the fixed list with empty lower fields. fillEmployees runs before
// runSearch so that the payment filter reads the fresh combo. switchList sets the caption and the
// pickers and also emits searchChanged.
void SalariesArea::openArea() {
    m_fixed->setChecked(true);
    kovrel::clearPanelEdits(m_lowerPanel);
    fillEmployees();
    switchList();
    runSearch();
}

// The caption names a salary calculation, which the turnover list is not; the fixed list
// has no period.
void SalariesArea::switchList() {
    m_upperCaption->setVisible(!m_turnover->isChecked());
    m_from->setEnabled(!m_fixed->isChecked());
    m_to->setEnabled(!m_fixed->isChecked());
    emit searchChanged();
}

// The period goes into the filter even for the fixed list; salariesPage ignores it there.
SalaryFilter SalariesArea::salaryFilter() const {
    const SalaryList list = m_fixed->isChecked()        ? SalaryList::Fixed
                            : m_percentage->isChecked() ? SalaryList::Percentage
                                                        : SalaryList::Turnover;
    return {list, m_from->date(), m_to->date()};
}

PaymentFilter SalariesArea::paymentFilter() const {
    // Invalid item data, as when there is no current item, becomes allEmployees.
    const QVariant employee = m_employee->currentData();
    return {employee.isValid() ? employee.toInt() : PaymentFilter::allEmployees, m_paidFrom->date(),
            m_paidTo->date()};
}

// Each reader captures its filter by value. Pages read later while scrolling therefore follow this
// search's filter even after the widgets change, and only a new search picks up the new values.
void SalariesArea::runSearch() {
    const SalaryFilter salaries = salaryFilter();
    m_salaryModel->setPageReader([salaries](const SalaryRow *after, int limit) {
        return salaryService().salariesPage(salaries, after, limit);
    });
    const PaymentFilter payments = paymentFilter();
    m_paymentModel->setPageReader([payments](const PaymentRow *after, int limit) {
        return salaryService().paymentsPage(payments, after, limit);
    });
}

void SalariesArea::recordPayment() {
    // parseNumber rejects text that is not a number. A zero or negative amount passes here, and
    // addPayment refuses it as a UserError.
    const std::optional<double> amount = kovrel::parseNumber(m_amount->text().trimmed());
    if (!amount) {
        kovrel::showError(kovrel::lang(LanguageLine::AmountMustBePositive));
        m_amount->setFocus();
        return;
    }
    // With the "all" entry chosen, the id is allEmployees, which addPayment refuses.
    const PaymentInput payment{paymentFilter().employeeId, *amount, m_paidFrom->date(),
                               m_paidTo->date()};
    // If runScreenWrite returns false, the method stops here without rereading the lists or
    // resetting the amount.
    if (!runScreenWrite([&] { salaryService().addPayment(payment); }))
        return;
    // Reruns both searches so the new payment shows if its period lies within the chosen days,
    // then sets the amount back to 0.
    runSearch();
    m_amount->setText(QStringLiteral("0"));
    kovrel::showNotice(kovrel::lang(LanguageLine::DataSaved));
}

// Returns the form's save button, the one that recordPayment is connected to.
QAbstractButton *SalariesArea::formSaveButton() const {
    return m_save;
}
