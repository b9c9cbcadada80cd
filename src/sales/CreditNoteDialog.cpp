/*
 * Returns pieces of one sold invoice as a credit note. The constructor builds the header, the scan
 * entry, the grid and the buttons, then load reads the returnable invoice and proposes the next
 * number. Grid rows follow m_invoice.lines by index, and m_serials keeps the serials scanned for
 * each row at the same index. A scanned serial or a typed quantity sets a row's ToReturn cell, and
 * each change recomputes the refund from draft() through the service. Save passes the draft to the
 * service, prints the stored note and closes. m_ready stays false when loading fails.
 */
#include "sales/CreditNoteDialog.h"

#include "core/AmountFormat.h"
#include "core/Dates.h"
#include "core/Errors.h"
#include "data/Session.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/DocumentPrinting.h"
#include "sales/SaleArea.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

using kovrel::lang;
using kovrel::named;

// The enumerators follow the header labels set in applyLanguage, and Columns is their count; the
// resize loop in the constructor relies on this order.
enum Column { Name, Price, Sold, Returned, Returnable, ToReturn, BackToStock, Serials, Columns };
constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

// The flags leave out ItemIsEditable, so these cells change only through code such as setToReturn.
QTableWidgetItem *readOnlyItem(const QString &text,
                               Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter) {
    auto *item = new QTableWidgetItem(text);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setTextAlignment(alignment);
    return item;
}

// The price of one piece as the invoice charged it, rebate taken off.
double piecePrice(const ReturnableLine &line) {
    // Computed for a quantity of 1 with the line's unit price and rebate.
    return SaleCalculator::lineTotal(1, line.unitPrice, line.rebatePercent);
}

} // namespace

CreditNoteDialog::CreditNoteDialog(int saleId, QWidget *parent) : PopupDialog(parent) {
    setObjectName(QStringLiteral("fCreditNote"));
    auto *layout = new QVBoxLayout(body());
    layout->addWidget(buildHeader());
    layout->addWidget(buildEntry());
    m_grid = named<QTableWidget>(body(), "gridReturnLines");
    m_grid->setColumnCount(Columns);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    // The figures take the room their titles need, in either language; the names the rest.
    QHeaderView *header = m_grid->horizontalHeader();
    // The loop covers Price up to BackToStock, because Serials is excluded by the < and is
    // stretched below instead.
    for (int column = Price; column < Serials; ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(Name, QHeaderView::Stretch);
    header->setSectionResizeMode(Serials, QHeaderView::Stretch);
    layout->addWidget(m_grid, 1);
    layout->addWidget(buildButtons());
    resize(780, 540); // inside the smallest main window (790 x 590)
    // Sets the fixed captions before load; load calls it again once m_ready is set, to fill the
    // invoice line.
    applyLanguage();
    load(saleId);
}

QWidget *CreditNoteDialog::buildHeader() {
    auto *panel = new QWidget(body());
    m_invoiceInfo = named<QLabel>(panel, "labReturnInvoice");
    m_numberLabel = named<QLabel>(panel, "labCreditNoteNumber");
    m_number = named<QLineEdit>(panel, "edCreditNoteNumber");
    m_number->setMaxLength(30);
    m_dateLabel = named<QLabel>(panel, "labCreditNoteDate");
    m_date = named<QDateEdit>(panel, "dtCreditNoteDate");
    m_date->setCalendarPopup(true);
    m_date->setDate(QDate::currentDate());
    m_date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    m_reasonLabel = named<QLabel>(panel, "labReturnReason");
    m_reason = named<QLineEdit>(panel, "edReturnReason");
    m_reason->setMaxLength(200);
    auto *fields = new QHBoxLayout;
    fields->addWidget(m_numberLabel);
    fields->addWidget(m_number);
    fields->addWidget(m_dateLabel);
    fields->addWidget(m_date);
    fields->addWidget(m_reasonLabel);
    fields->addWidget(m_reason, 1);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_invoiceInfo);
    layout->addLayout(fields);
    return panel;
}

QWidget *CreditNoteDialog::buildEntry() {
    auto *panel = new QWidget(body());
    m_serialLabel = named<QLabel>(panel, "labReturnSerial");
    m_serial = named<QLineEdit>(panel, "edReturnSerial");
    markAsNoInput(m_serial);
    m_quantityLabel = named<QLabel>(panel, "labReturnQuantity");
    m_quantity = named<QLineEdit>(panel, "edReturnQuantity");
    markAsNoInput(m_quantity);
    kovrel::shapeAsNumberField(m_quantity, 6);
    connect(m_serial, &QLineEdit::returnPressed, this, &CreditNoteDialog::scanSerial);
    connect(m_quantity, &QLineEdit::returnPressed, this, &CreditNoteDialog::typeQuantity);
    auto *layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_serialLabel);
    layout->addWidget(m_serial, 1);
    layout->addWidget(m_quantityLabel);
    layout->addWidget(m_quantity);
    return panel;
}

QWidget *CreditNoteDialog::buildButtons() {
    auto *panel = new QWidget(body());
    m_cash = named<QRadioButton>(panel, "rbRefundCash");
    m_claim = named<QRadioButton>(panel, "rbRefundClaim");
    m_cash->setChecked(true);
    m_refundLabel = named<QLabel>(panel, "labRefundCaption");
    m_refund = named<QLabel>(panel, "labRefundAmount");
    m_everything = named<QPushButton>(panel, "btnReturnEverything");
    m_save = named<QPushButton>(panel, "btnSaveCreditNote");
    m_close = named<QPushButton>(panel, "btnCloseCreditNote");
    connect(m_everything, &QPushButton::clicked, this, &CreditNoteDialog::returnEverything);
    connect(m_save, &QPushButton::clicked, this, &CreditNoteDialog::save);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // F8 presses "return everything" and Ctrl+S presses save.
    kovrel::pressButtonByKey(this, Qt::Key_F8, {m_everything});
    kovrel::pressButtonByKey(this, Qt::CTRL | Qt::Key_S, {m_save});
    // m_grid already exists here because the constructor creates it before calling buildButtons.
    // Toggling a BackToStock box or changing a cell's text therefore refreshes the refund.
    connect(m_grid, &QTableWidget::itemChanged, this, [this] { showRefund(); });
    auto *refund = new QHBoxLayout;
    refund->addWidget(m_cash);
    refund->addWidget(m_claim);
    refund->addStretch();
    refund->addWidget(m_refundLabel);
    refund->addWidget(m_refund);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_everything);
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(refund);
    layout->addLayout(buttons);
    return panel;
}

void CreditNoteDialog::applyLanguage() {
    PopupDialog::applyLanguage();
    setPopupTitle(lang(LanguageLine::CreditNote));
    m_numberLabel->setText(lang(LanguageLine::CreditNoteNumber));
    m_dateLabel->setText(lang(LanguageLine::Date));
    m_reasonLabel->setText(lang(LanguageLine::ReturnReason));
    m_serialLabel->setText(lang(LanguageLine::ScanSerialToReturn));
    m_quantityLabel->setText(lang(LanguageLine::PiecesToReturn) + u':');
    m_grid->setHorizontalHeaderLabels(
        {lang(LanguageLine::Component), lang(LanguageLine::Price), lang(LanguageLine::SoldPieces),
         lang(LanguageLine::ReturnedPieces), lang(LanguageLine::ReturnablePieces),
         lang(LanguageLine::PiecesToReturn), lang(LanguageLine::BackToStock),
         lang(LanguageLine::SerialNumbers)});
    m_cash->setText(lang(LanguageLine::RefundInCash));
    m_claim->setText(lang(LanguageLine::RefundAsClaim));
    m_refundLabel->setText(lang(LanguageLine::RefundAmount));
    m_everything->setText(lang(LanguageLine::ReturnEverything) + QStringLiteral(" (F8)"));
    m_save->setText(lang(LanguageLine::Save));
    m_close->setText(lang(LanguageLine::Close));
    // The invoice caption needs m_invoice, which is only filled once load has succeeded.
    if (m_ready)
        m_invoiceInfo->setText(lang(LanguageLine::CreditNoteTitle)
                                   .arg(m_number->text(), m_invoice.invoiceNumber,
                                        kovrel::dateToText(m_invoice.invoiceDate)) +
                               QStringLiteral(" - ") + m_invoice.customerName);
}

// The clerk scans first: the piece brought back names its line.
QWidget *CreditNoteDialog::firstField() const {
    return m_serial;
}

// A new service is built on each call from the current session's database, user and tax settings.
CreditNoteService CreditNoteDialog::service() const {
    return CreditNoteService(Session::instance().db(), Session::currentUserId(),
                             taxSettingsOfInstallation());
}

// After a load error, or when nothing is left to return, this returns with m_ready false and an
// empty grid, so scan, quantity entry and save do nothing.
void CreditNoteDialog::load(int saleId) {
    try {
        m_invoice = service().returnableInvoice(saleId);
        m_number->setText(service().nextNumber());
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
        return;
    }
    const bool anythingLeft =
        std::any_of(m_invoice.lines.cbegin(), m_invoice.lines.cend(),
                    [](const ReturnableLine &line) { return line.returnable() > 0; });
    if (!anythingLeft) {
        kovrel::showError(lang(LanguageLine::InvoiceFullyReturned));
        return;
    }
    m_ready = true;
    // One empty serial list per invoice line keeps m_serials aligned with the grid rows.
    m_serials = QList<QStringList>(m_invoice.lines.size());
    fillGrid();
    applyLanguage();
    if (m_grid->rowCount() > 0)
        m_grid->selectRow(0);
    showRefund();
}

void CreditNoteDialog::fillGrid() {
    // Without the blocker, each setItem would fire itemChanged and call showRefund. Because
    // m_ready is already true, draft() would then read ToReturn cells of rows that are not filled
    // yet.
    const QSignalBlocker quiet(m_grid);
    m_grid->setRowCount(static_cast<int>(m_invoice.lines.size()));
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const ReturnableLine &line = m_invoice.lines.at(row);
        m_grid->setItem(row, Name, readOnlyItem(line.componentName));
        m_grid->setItem(row, Price, readOnlyItem(kovrel::formatAmount(piecePrice(line)), right));
        m_grid->setItem(row, Sold, readOnlyItem(QString::number(line.sold), right));
        m_grid->setItem(row, Returned, readOnlyItem(QString::number(line.returned), right));
        m_grid->setItem(row, Returnable, readOnlyItem(QString::number(line.returnable()), right));
        // Each line starts with 0 pieces to return and with its pieces going back to stock
        // checked.
        m_grid->setItem(row, ToReturn, readOnlyItem(QStringLiteral("0"), right));
        auto *back = new QTableWidgetItem;
        back->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        back->setCheckState(Qt::Checked);
        m_grid->setItem(row, BackToStock, back);
        m_grid->setItem(row, Serials, readOnlyItem(QString()));
    }
}

// The cell is written only by setToReturn and fillGrid, so it always holds a whole number.
int CreditNoteDialog::toReturn(int row) const {
    return m_grid->item(row, ToReturn)->text().toInt();
}

void CreditNoteDialog::setToReturn(int row, int pieces) {
    m_grid->item(row, ToReturn)->setText(QString::number(pieces));
    // The Serials column lists the serials scanned for the row, comma separated.
    m_grid->item(row, Serials)->setText(m_serials.at(row).join(QStringLiteral(", ")));
    m_grid->selectRow(row);
    showRefund();
}

// Only rows with pieces to return become lines. Each carries the invoice's unit price and rebate
// rather than the piece price shown, plus the BackToStock check and the row's serials.
CreditNoteDraft CreditNoteDialog::draft() const {
    CreditNoteDraft draft;
    draft.saleId = m_invoice.saleId;
    draft.number = m_number->text().trimmed();
    draft.date = m_date->date();
    draft.reason = m_reason->text().trimmed();
    draft.refundAsClaim = m_claim->isChecked();
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        const ReturnableLine &line = m_invoice.lines.at(row);
        if (toReturn(row) > 0)
            draft.lines.append({line.componentId, line.unitPrice, line.rebatePercent, toReturn(row),
                                m_grid->item(row, BackToStock)->checkState() == Qt::Checked,
                                m_serials.at(row)});
    }
    return draft;
}

// The refund as the save would store it; nothing while no piece is chosen.
void CreditNoteDialog::showRefund() {
    const CreditNoteDraft chosen = draft();
    if (!m_ready || chosen.lines.isEmpty()) {
        m_refund->setText(kovrel::formatAmount(0));
        return;
    }
    try {
        // When the service refuses the draft, the error pops up and the label keeps its previous
        // amount.
        m_refund->setText(kovrel::formatAmount(service().draftAmounts(chosen).total));
    } catch (const MessageError &e) {
        showPopupError(e.message());
    }
}

// A scanned serial number takes one piece of the line that sold it.
void CreditNoteDialog::scanSerial() {
    const QString serial = m_serial->text().trimmed();
    // The field is cleared before any check, so it is ready for the next scan even after an error.
    m_serial->clear();
    if (serial.isEmpty() || !m_ready)
        return;
    // Serials compare ignoring letter case.
    const auto matches = [&serial](const QStringList &serials) {
        return std::any_of(serials.cbegin(), serials.cend(), [&serial](const QString &s) {
            return s.compare(serial, Qt::CaseInsensitive) == 0;
        });
    };
    // The first line that sold the serial decides the outcome, and the scan ends there whether it
    // is taken or refused.
    for (int row = 0; row < m_invoice.lines.size(); ++row) {
        const ReturnableLine &line = m_invoice.lines.at(row);
        if (!matches(line.soldSerials))
            continue;
        // The piece was either returned on an earlier credit note or has already been scanned in
        // this dialog.
        if (matches(line.returnedSerials) || matches(m_serials.at(row))) {
            showPopupError(lang(LanguageLine::SerialAlreadyReturned).arg(serial));
        } else if (toReturn(row) >= line.returnable()) {
            showPopupError(lang(LanguageLine::ReturnAboveSold)
                               .arg(line.componentName)
                               .arg(line.returnable())
                               .arg(toReturn(row) + 1));
        } else {
            m_serials[row].append(serial);
            setToReturn(row, toReturn(row) + 1);
            showNotice(line.componentName + QStringLiteral(": ") + serial);
        }
        return;
    }
    showPopupError(lang(LanguageLine::SerialNotOnInvoice).arg(serial));
}

// The pieces typed for the selected line (serial numbers scanned for it stay).
void CreditNoteDialog::typeQuantity() {
    const int row = m_grid->currentRow();
    if (!m_ready || row < 0 || !popupRequireNumber(m_quantity, lang(LanguageLine::PiecesToReturn)))
        return;
    bool whole = false;
    // toInt fails on text such as "2.5", leaving whole false.
    const int pieces = m_quantity->text().trimmed().toInt(&whole);
    const ReturnableLine &line = m_invoice.lines.at(row);
    if (!whole || pieces < 0) {
        showPopupError(lang(LanguageLine::EnterWholeNumber));
        return;
    }
    if (pieces > line.returnable()) {
        showPopupError(lang(LanguageLine::ReturnAboveSold)
                           .arg(line.componentName)
                           .arg(line.returnable())
                           .arg(pieces));
        return;
    }
    m_quantity->clear();
    // Keeps the first `pieces` scanned serials. With 3 scanned and 1 typed, only the first stays;
    // typing more than were scanned keeps all of them.
    m_serials[row] = m_serials.at(row).mid(0, pieces);
    setToReturn(row, pieces);
    // Moves the selection to the next line so quantities can be typed down the list, staying on
    // the last row at the end.
    m_grid->selectRow(std::min(row + 1, m_grid->rowCount() - 1));
    m_quantity->setFocus();
}

void CreditNoteDialog::returnEverything() {
    for (int row = 0; row < m_invoice.lines.size(); ++row)
        setToReturn(row, m_invoice.lines.at(row).returnable());
}

void CreditNoteDialog::save() {
    if (!m_ready)
        return;
    // If the service refuses, the error pops up and the dialog stays open for correction. Only a
    // successful save prints the note and accepts.
    try {
        m_savedId = service().save(draft()).creditNoteId;
    } catch (const MessageError &e) {
        showPopupError(e.message());
        return;
    }
    kovrel::showNotice(lang(LanguageLine::CreditNoteSaved));
    DocumentPrinting::printCreditNoteHere(m_savedId);
    accept();
}
