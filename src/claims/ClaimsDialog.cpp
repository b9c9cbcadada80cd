/*
 * Runs the warranty-claims screen: an entry panel that looks up a scanned serial and opens a
 * claim, a claim list, and buttons that move the selected claim through its steps, print its
 * papers or start a refund. Each action makes a fresh ClaimService for the session's database and
 * user. Step buttons pass the selected claim's id and stamp, show any MessageError in a popup,
 * then reload the list and reselect the claim by id. The list is read whole in reloadList and
 * paged out of memory by the model. Texts come from the loaded language and are set again in
 * applyLanguage.
 */
#include "claims/ClaimsDialog.h"

#include "core/Dates.h"
#include "core/Errors.h"
#include "data/KeysetPage.h"
#include "data/Session.h"
#include "export/ListExport.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/DocumentData.h"
#include "print/DocumentReports.h"
#include "print/ListReports.h"
#include "print/ReportOutput.h"
#include "sales/CreditNoteDialog.h"
#include "ui/Dialogs.h"
#include "ui/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <memory>

namespace {

using kovrel::lang;
using kovrel::named;

// The grid's column order; claimCell, columnWidths and the captions in applyLanguage all follow
// it.
enum Column { Number, Received, Age, Step, Component, Serial, Customer, Supplier };
const QList<int> columnWidths{60, 80, 60, 110, 150, 100, 110, 110};

QString dateText(const QDateTime &when) {
    return when.isValid() ? kovrel::dateToText(when.date()) : QString();
}

QVariant claimCell(const Claim &claim, int column, int role) {
    // Only the display and export roles have values. Export gets the received date as a date time,
    // display gets it as text.
    if (role != Qt::DisplayRole && role != kovrel::ExportValueRole)
        return {};
    switch (column) {
    case Number:
        return claim.number;
    case Received:
        return role == kovrel::ExportValueRole ? QVariant(claim.received)
                                               : QVariant(dateText(claim.received));
    case Age:
        // Counted from the received day to today when the cell is asked for, so a claim received
        // three days ago shows 3.
        return claim.received.date().daysTo(QDate::currentDate());
    case Step:
        // Once the supplier has answered, the outcome follows the status as "status - outcome".
        return claimStatusText(claim.status) +
               (claim.outcome == ClaimOutcome::None
                    ? QString()
                    : QStringLiteral(" - ") + claimOutcomeText(claim.outcome));
    case Component:
        return claim.componentName;
    case Serial:
        return claim.serial;
    case Customer:
        return claim.customerName;
    // The only remaining column is Supplier.
    default:
        return claim.supplierName;
    }
}

QString withoutColon(QString caption) {
    // Removes every colon from a caption reused as a column title, so "Supplier:" gives
    // "Supplier".
    return caption.remove(u':').trimmed();
}

QString warrantyText(bool inWarranty, const QDate &until) {
    // With no warranty end, the piece is out of warranty and no date is shown; otherwise the state
    // is followed by the end date in brackets.
    if (!until.isValid())
        return lang(LanguageLine::OutOfWarranty);
    return (inWarranty ? lang(LanguageLine::InWarranty) : lang(LanguageLine::OutOfWarranty)) +
           QStringLiteral(" (") + lang(LanguageLine::WarrantyUntil).arg(kovrel::dateToText(until)) +
           u')';
}

} // namespace

ClaimsDialog::ClaimsDialog(QWidget *parent) : PopupDialog(parent) {
    setObjectName(QStringLiteral("fClaims"));
    auto *layout = new QVBoxLayout(body());
    // The panels are built before applyLanguage, which sets texts on their widgets; the first
    // claim number and the list are filled last.
    layout->addWidget(buildEntry());
    layout->addWidget(buildList(), 1);
    layout->addWidget(buildSteps());
    resize(780, 540); // inside the smallest main window (790 x 590)
    applyLanguage();
    m_number->setText(service().nextNumber());
    reloadList();
}

QWidget *ClaimsDialog::buildEntry() {
    auto *panel = named<QWidget>(body(), "panelNewClaim");
    m_numberLabel = named<QLabel>(panel, "labClaimNumber");
    m_number = named<QLineEdit>(panel, "edClaimNumber");
    m_number->setMaxLength(30);
    m_serialLabel = named<QLabel>(panel, "labClaimSerial");
    m_serial = named<QLineEdit>(panel, "edClaimSerial");
    m_piece = named<QLabel>(panel, "labClaimPiece");
    m_piece->setWordWrap(true);
    m_faultLabel = named<QLabel>(panel, "labClaimFault");
    m_fault = named<QLineEdit>(panel, "edClaimFault");
    m_fault->setMaxLength(300);
    m_accessoriesLabel = named<QLabel>(panel, "labClaimAccessories");
    m_accessories = named<QLineEdit>(panel, "edClaimAccessories");
    m_accessories->setMaxLength(200);
    m_open = named<QPushButton>(panel, "btnClaimOpen");
    // Enter in the serial field shows the piece's facts, and Ctrl+Enter presses Open.
    connect(m_serial, &QLineEdit::returnPressed, this, &ClaimsDialog::showPiece);
    connect(m_open, &QPushButton::clicked, this, &ClaimsDialog::openClaim);
    kovrel::pressButtonByKey(this, Qt::CTRL | Qt::Key_Return, {m_open});
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_serialLabel, 0, 0);
    grid->addWidget(m_serial, 0, 1);
    grid->addWidget(m_numberLabel, 0, 2);
    grid->addWidget(m_number, 0, 3);
    grid->addWidget(m_piece, 1, 0, 1, 4);
    grid->addWidget(m_faultLabel, 2, 0);
    grid->addWidget(m_fault, 2, 1, 1, 3);
    grid->addWidget(m_accessoriesLabel, 3, 0);
    grid->addWidget(m_accessories, 3, 1, 1, 2);
    grid->addWidget(m_open, 3, 3);
    grid->setColumnStretch(1, 1);
    return panel;
}

QWidget *ClaimsDialog::buildList() {
    auto *panel = new QWidget(body());
    m_openOnly = named<QCheckBox>(panel, "checkClaimsOpenOnly");
    m_openOnly->setChecked(true);
    m_waitingLabel = named<QLabel>(panel, "labClaimsWaiting");
    m_waitingDays = named<QLineEdit>(panel, "edClaimsWaitingDays");
    // The waiting-days field takes a number of up to four digits; Enter in it reloads the list, as
    // the open-only box does.
    markAsNoInput(m_waitingDays);
    kovrel::shapeAsNumberField(m_waitingDays, 4);
    m_export = named<QPushButton>(panel, "btnExportClaims");
    m_grid = named<QTableView>(panel, "gridClaims");
    // Rows are identified by claim id, which the reselecting after a reload depends on.
    m_model =
        new RowListModel<Claim>([](const Claim &claim) { return claim.id; }, claimCell, m_grid);
    kovrel::setUpList(m_grid, m_model, columnWidths);
    connect(m_model, &PagedListModel::readFailed, this, &ClaimsDialog::showPopupError);
    connect(m_openOnly, &QCheckBox::clicked, this, &ClaimsDialog::reloadList);
    connect(m_waitingDays, &QLineEdit::returnPressed, this, &ClaimsDialog::reloadList);
    connect(m_export, &QPushButton::clicked, this, [this] {
        showExportMenu(m_export, {m_grid, QStringLiteral("Claim"), QStringLiteral("claims")});
    });
    auto *filters = new QHBoxLayout;
    filters->addWidget(m_openOnly);
    filters->addStretch();
    filters->addWidget(m_waitingLabel);
    filters->addWidget(m_waitingDays);
    filters->addWidget(m_export);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(filters);
    layout->addWidget(m_grid, 1);
    return panel;
}

QWidget *ClaimsDialog::buildSteps() {
    auto *panel = named<QWidget>(body(), "panelClaimSteps");
    m_check = named<QPushButton>(panel, "btnClaimCheck");
    m_send = named<QPushButton>(panel, "btnClaimSend");
    m_outcome = named<QComboBox>(panel, "cbClaimOutcome");
    m_replacement = named<QLineEdit>(panel, "edClaimReplacement");
    m_back = named<QPushButton>(panel, "btnClaimBack");
    m_fromStock = named<QLineEdit>(panel, "edClaimFromStock");
    m_handBack = named<QPushButton>(panel, "btnClaimHandBack");
    m_printReceipt = named<QPushButton>(panel, "btnPrintClaimReceipt");
    m_printDispatch = named<QPushButton>(panel, "btnPrintDispatchNote");
    m_refund = named<QPushButton>(panel, "btnClaimRefund");
    m_close = named<QPushButton>(panel, "btnCloseClaims");
    // The date is taken once here, so every step clicked in this dialog is dated with the day the
    // dialog was built.
    const QDate today = QDate::currentDate();
    connect(m_check, &QPushButton::clicked, this, [this, today] {
        runStep([&](const Claim &c) { return service().check(c.id, c.stamp, today); });
    });
    connect(m_send, &QPushButton::clicked, this, [this, today] {
        runStep([&](const Claim &c) { return service().sendToSupplier(c.id, c.stamp, today); });
    });
    connect(m_back, &QPushButton::clicked, this, [this, today] {
        // The outcome is the item data set in applyLanguage, read at the click; the replacement
        // serial is passed as typed and trimmed by the service.
        const auto outcome = static_cast<ClaimOutcome>(m_outcome->currentData().toInt());
        runStep([&](const Claim &c) {
            return service().backFromSupplier(c.id, c.stamp, today, outcome, m_replacement->text());
        });
    });
    connect(m_handBack, &QPushButton::clicked, this, [this, today] {
        runStep([&](const Claim &c) {
            // An empty from-stock field hands back the claim's own piece or the supplier's
            // replacement.
            return service().handBack(c.id, c.stamp, {today, m_fromStock->text()});
        });
    });
    connect(m_printReceipt, &QPushButton::clicked, this, [this] {
        if (const std::optional<Claim> claim = selectedClaim())
            printClaimReceipt(*claim);
    });
    connect(m_printDispatch, &QPushButton::clicked, this, &ClaimsDialog::printDispatchNote);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // A customer refunded instead of given a piece: the return window of the claim's invoice.
    connect(m_refund, &QPushButton::clicked, this, [this] {
        const std::optional<Claim> claim = selectedClaim();
        // Only a claim with a sale can be refunded, and the credit-note dialog opens only when it
        // reports itself ready.
        if (!claim || claim->saleId <= 0)
            return;
        CreditNoteDialog refund(claim->saleId, this);
        if (refund.isReady())
            Dialogs::current().execDialog(refund);
    });
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_check, 0, 0);
    grid->addWidget(m_send, 0, 1);
    grid->addWidget(m_outcome, 0, 2);
    grid->addWidget(m_replacement, 0, 3);
    grid->addWidget(m_back, 0, 4);
    grid->addWidget(m_fromStock, 1, 2, 1, 2);
    grid->addWidget(m_handBack, 1, 4);
    grid->addWidget(m_printReceipt, 1, 0);
    grid->addWidget(m_printDispatch, 1, 1);
    grid->addWidget(m_refund, 2, 0);
    grid->addWidget(m_close, 2, 4);
    grid->setColumnStretch(3, 1);
    return panel;
}

void ClaimsDialog::applyLanguage() {
    PopupDialog::applyLanguage();
    setPopupTitle(lang(LanguageLine::WarrantyClaims));
    m_numberLabel->setText(lang(LanguageLine::ClaimNumber));
    m_serialLabel->setText(lang(LanguageLine::SerialNumberPrefix));
    m_faultLabel->setText(lang(LanguageLine::Fault));
    m_accessoriesLabel->setText(lang(LanguageLine::Accessories));
    m_open->setText(lang(LanguageLine::WarrantyClaim) + QStringLiteral(" (Ctrl+Enter)"));
    m_openOnly->setText(lang(LanguageLine::OpenClaimsOnly));
    m_waitingLabel->setText(lang(LanguageLine::WaitingAtSupplierDays));
    m_export->setText(lang(LanguageLine::Export));
    m_model->setColumns({{withoutColon(lang(LanguageLine::ClaimNumber))},
                         {lang(LanguageLine::DateColumn)},
                         {lang(LanguageLine::AgeDays), Qt::AlignRight | Qt::AlignVCenter},
                         {lang(LanguageLine::ClaimStatusColumn)},
                         {lang(LanguageLine::Component)},
                         {lang(LanguageLine::SerialNo)},
                         {lang(LanguageLine::CustomerColumn)},
                         {withoutColon(lang(LanguageLine::Supplier))}});
    m_check->setText(lang(LanguageLine::ClaimChecked));
    m_send->setText(lang(LanguageLine::ClaimSentToSupplier));
    m_back->setText(lang(LanguageLine::ClaimBackFromSupplier));
    m_handBack->setText(lang(LanguageLine::ClaimHandedBack));
    m_printReceipt->setText(lang(LanguageLine::ClaimReceipt));
    m_printDispatch->setText(lang(LanguageLine::DispatchNote));
    m_refund->setText(lang(LanguageLine::CreditNote));
    m_close->setText(lang(LanguageLine::Close));
    m_replacement->setPlaceholderText(lang(LanguageLine::ReplacementSerial));
    m_fromStock->setPlaceholderText(lang(LanguageLine::PieceFromStock));
    // The outcome box is refilled on every language change. None is not offered, and each item's
    // data is the stored outcome number.
    m_outcome->clear();
    for (const ClaimOutcome outcome : {ClaimOutcome::Repaired, ClaimOutcome::Replaced,
                                       ClaimOutcome::Credited, ClaimOutcome::Refused})
        m_outcome->addItem(claimOutcomeText(outcome), static_cast<int>(outcome));
}

QWidget *ClaimsDialog::firstField() const {
    return m_serial;
}

ClaimService ClaimsDialog::service() const {
    // A new service on each call, taking the session's current database and user at that moment.
    return ClaimService(Session::instance().db(), Session::currentUserId());
}

// The piece of the scanned serial number: its sale, customer and warranty, or why none.
void ClaimsDialog::showPiece() {
    try {
        const QList<SerialStory> stories = service().serialStories(m_serial->text());
        if (stories.isEmpty()) {
            m_piece->setText(lang(LanguageLine::SerialUnknown).arg(m_serial->text().trimmed()));
            return;
        }
        // Only the first piece with the serial is shown. Its warranty is judged against today,
        // with the last day counting.
        const SerialStory &piece = stories.first();
        const bool inWarranty =
            piece.warrantyUntil.isValid() && QDate::currentDate() <= piece.warrantyUntil;
        m_piece->setText(lang(LanguageLine::ClaimPieceFacts)
                             .arg(piece.componentName, piece.customerName,
                                  kovrel::dateToText(piece.soldOn), QString::number(piece.saleId),
                                  warrantyText(inWarranty, piece.warrantyUntil)));
        // Focus moves on to the fault only when the piece was found.
        m_fault->setFocus();
    } catch (const MessageError &e) {
        showPopupError(e.message());
    }
}

void ClaimsDialog::openClaim() {
    // The draft leaves component and customer empty, so the service takes the one piece with the
    // serial (the sold one first) and the sale's customer.
    ClaimDraft draft;
    draft.number = m_number->text();
    draft.date = QDate::currentDate();
    draft.serial = m_serial->text();
    draft.fault = m_fault->text();
    draft.accessories = m_accessories->text();
    Claim claim;
    try {
        claim = service().open(draft);
    } catch (const MessageError &e) {
        // On failure, the typed fields stay so they can be corrected.
        showPopupError(e.message());
        return;
    }
    // After a claim opens, the entry is cleared and given the next number, the new claim is
    // selected in the reloaded list, and its receipt is printed.
    for (QLineEdit *edit : {m_serial, m_fault, m_accessories})
        edit->clear();
    m_piece->clear();
    m_number->setText(service().nextNumber());
    reloadList();
    m_grid->selectRow(m_model->rowOfId(claim.id));
    printClaimReceipt(claim);
    m_serial->setFocus();
}

void ClaimsDialog::reloadList() {
    ClaimFilter filter;
    filter.openOnly = m_openOnly->isChecked();
    // Empty or non-numeric text gives 0, which turns the waiting filter off.
    filter.waitingDays = m_waitingDays->text().trimmed().toInt();
    filter.today = QDate::currentDate();
    // Open claims are few: one read gives the whole list, handed out a page at a time.
    auto rows = std::make_shared<RowsReadOnce<Claim>>(
        [this, filter] { return service().list(filter); },
        [](const Claim &a, const Claim &b) { return a.id == b.id; });
    m_model->setPageReader(
        [rows](const Claim *after, int limit) { return rows->page(after, limit); });
}

std::optional<Claim> ClaimsDialog::selectedClaim() {
    const int row = m_grid->currentIndex().row();
    // No current row gives a negative row number, so nothing is selected.
    if (row < 0)
        return std::nullopt;
    return m_model->rowAt(row);
}

void ClaimsDialog::runStep(const std::function<Claim(const Claim &)> &step) {
    const std::optional<Claim> claim = selectedClaim();
    if (!claim)
        return;
    try {
        const Claim moved = step(*claim);
        showNotice(moved.number + QStringLiteral(": ") + claimStatusText(moved.status));
    } catch (const MessageError &e) {
        showPopupError(e.message());
    }
    // Cleared even when the step failed, and the list is reloaded in both cases.
    m_replacement->clear();
    m_fromStock->clear();
    reloadList();
    // The claim may have left the list, for example after being handed back while only open claims
    // show. A negative row is then clamped to the first row.
    m_grid->selectRow(std::max(m_model->rowOfId(claim->id), 0));
}

// What the customer signs for: the claim, the piece, the fault, what was left with it and
// its warranty, under the shop's terms.
void ClaimsDialog::printClaimReceipt(const Claim &claim) {
    // The claim is captured by value so the preview can build the report later.
    previewReport([claim] {
        DocumentData data(Session::instance().db());
        const auto [firm, terms] = data.firmAndWarrantyTexts();
        const ShopIdentity shop{shopLogo(Session::instance().folders().program), firm, terms};
        const QList<LabelledValue> facts = {
            {lang(LanguageLine::ClaimNumber), claim.number},
            {lang(LanguageLine::Date), dateText(claim.received)},
            {lang(LanguageLine::Customer), claim.customerName + u' ' + claim.customerPhone},
            {lang(LanguageLine::Component), claim.componentName},
            {lang(LanguageLine::SerialNumberPrefix), claim.serial},
            {lang(LanguageLine::Fault), claim.fault},
            {lang(LanguageLine::Accessories), claim.accessories},
            {lang(LanguageLine::WarrantyClaim),
             warrantyText(claim.inWarranty, claim.warrantyUntil)},
        };
        return PreparedReport::of(
            claimReceiptReport(shop, lang(LanguageLine::ClaimReceipt) + u' ' + claim.number, facts),
            ReportData({}, {}));
    });
}

// The pieces sent to the selected claim's supplier and not back yet.
void ClaimsDialog::printDispatchNote() {
    const std::optional<Claim> selected = selectedClaim();
    // Needs a claim that has been sent to a supplier.
    if (!selected || selected->supplierId == 0)
        return;
    // The filter keeps its default of open claims only; the rows are then limited to claims still
    // at the supplier.
    ClaimFilter filter;
    filter.supplierId = selected->supplierId;
    QList<QVariantList> rows;
    try {
        for (const Claim &claim : service().list(filter))
            if (claim.status == ClaimStatus::SentToSupplier)
                rows << QVariantList{
                    claim.number, claim.componentName, claim.serial, claim.fault,
                    warrantyText(claim.supplierInWarranty, claim.supplierWarrantyUntil)};
    } catch (const MessageError &e) {
        showPopupError(e.message());
        return;
    }
    const QString title =
        lang(LanguageLine::DispatchNote) + QStringLiteral(" - ") + selected->supplierName;
    previewReport([rows, title] {
        using Kind = TableReportColumn::Kind;
        // Data keys c0 to c4 follow the order of each row: number, component, serial, fault,
        // supplier warranty.
        return PreparedReport::of(tableReport(shopLogo(Session::instance().folders().program),
                                              QDateTime::currentDateTime(), title,
                                              {{LanguageLine::WarrantyClaim, 60, Kind::Text},
                                               {LanguageLine::Component, 130, Kind::Text},
                                               {LanguageLine::SerialNo, 90, Kind::Text},
                                               {LanguageLine::Fault, 140, Kind::Text},
                                               {LanguageLine::InWarranty, 120, Kind::Text}},
                                              {}),
                                  ReportData({"c0", "c1", "c2", "c3", "c4"}, rows));
    });
}
