/*
 * Builds the popup asking for the invoice number of the sale being saved, with the last invoice
 * and pro-forma numbers shown above the entry field. askNumber calls prepare, which records the
 * sale id and fills every field through a SaleService obtained fresh from m_service, then runs the
 * dialog modally. Before accepting, continueWithNumber checks the trimmed number through another
 * fresh service; a taken number or a UserError keeps the dialog open.
 */
#include "sales/InvoiceNumberDialog.h"

#include "core/Errors.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "sales/SaleService.h"
#include "ui/Dialogs.h"
#include "ui/LanguageLabel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

LanguageLabel *caption(const char *name, LanguageLine line, QWidget *parent) {
    auto *label = new LanguageLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setLanguageItem(line);
    return label;
}

QLabel *valueLabel(const char *name, QWidget *parent) {
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

} // namespace

InvoiceNumberDialog::InvoiceNumberDialog(ServiceSource service, QWidget *parent)
    : PopupDialog(parent), m_service(std::move(service)) {
    setObjectName(QStringLiteral("InvoiceNumberDialog"));
    resize(460, 170);
    m_lastInvoice = valueLabel("labelbrojfakture", body());
    m_lastProForma = valueLabel("labelBrojPredracuna", body());
    m_number = new QLineEdit(body());
    m_number->setObjectName(QStringLiteral("edBrojfakture"));
    m_continue = new QPushButton(body());
    m_continue->setObjectName(QStringLiteral("btnnastavi"));
    m_cancel = new QPushButton(body());
    m_cancel->setObjectName(QStringLiteral("btnClose1"));
    // Keeps the cancel button from becoming the default when it has the focus, so Enter still runs
    // the number check.
    m_cancel->setAutoDefault(false);

    auto *grid = new QGridLayout(body());
    grid->addWidget(caption("Flabel1", LanguageLine::LastInvoiceNumber, body()), 0, 0);
    grid->addWidget(m_lastInvoice, 0, 1);
    grid->addWidget(caption("Flabel3", LanguageLine::LastProFormaInvoiceNumber, body()), 1, 0);
    grid->addWidget(m_lastProForma, 1, 1);
    grid->addWidget(caption("Flabel5", LanguageLine::EnterInvoiceNumberToPrint, body()), 2, 0);
    grid->addWidget(m_number, 2, 1);
    grid->addWidget(m_continue, 3, 0);
    grid->addWidget(m_cancel, 3, 1);

    setDefaultButton(m_continue);
    connect(m_continue, &QPushButton::clicked, this, &InvoiceNumberDialog::continueWithNumber);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    applyLanguage();
}

void InvoiceNumberDialog::applyLanguage() {
    PopupDialog::applyLanguage();
    m_continue->setText(kovrel::lang(LanguageLine::Continue));
    m_cancel->setText(kovrel::lang(LanguageLine::Close));
    setWindowTitle(kovrel::lang(LanguageLine::InvoiceNumberOfNewSale));
}

void InvoiceNumberDialog::prepare(int saleId, bool proForma) {
    m_saleId = saleId;
    // One service serves all reads of this opening; a new one is taken each time the dialog is
    // prepared.
    SaleService service = m_service();
    // Any negative id, such as the default -1, counts as a new sale.
    const bool stored = saleId >= 0;
    setWindowTitle(kovrel::lang(stored ? LanguageLine::InvoiceNumberOfStoredSale
                                       : LanguageLine::InvoiceNumberOfNewSale));
    setPopupTitle(windowTitle());
    const LastInvoiceNumbers last = service.lastInvoiceNumbers();
    // A new document is offered the number after the highest of its series.
    m_number->setText(stored     ? service.storedInvoiceNumber(saleId)
                      : proForma ? last.nextProForma
                                 : last.nextInvoice);
    // An empty last number, as when no document of that kind exists yet, is shown as "0".
    m_lastInvoice->setText(last.invoice.isEmpty() ? QStringLiteral("0") : last.invoice);
    m_lastProForma->setText(last.proForma.isEmpty() ? QStringLiteral("0") : last.proForma);
}

std::optional<QString> InvoiceNumberDialog::askNumber(int saleId, bool proForma) {
    prepare(saleId, proForma);
    m_number->setFocus();
    if (Dialogs::current().execDialog(*this) != QDialog::Accepted)
        return std::nullopt;
    return number();
}

QString InvoiceNumberDialog::number() const {
    return m_number->text().trimmed();
}

void InvoiceNumberDialog::continueWithNumber() {
    try {
        // m_saleId comes from the last prepare; without one the default -1 is checked, as for a
        // new sale.
        if (m_service().isInvoiceNumberTaken(number(), m_saleId)) {
            // The warning leaves the dialog open with the focus back on the number to correct it.
            Dialogs::current().showWarning(kovrel::lang(LanguageLine::InvoiceNumberTaken));
            m_number->setFocus();
            return;
        }
    } catch (const UserError &e) {
        showPopupError(e.message());
        return;
    }
    // Reached only when the number is not taken and the check raised nothing.
    accept();
}
