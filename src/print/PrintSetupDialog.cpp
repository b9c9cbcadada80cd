/*
 * Shows the invoice print options: five check boxes, a comment and a multiplier, all taken from
 * child widgets found by object name in the popup's body and arranged in a grid. The constructor
 * loads the check boxes from QSettings. prepare must run before each showing to set the comment,
 * the multiplier's visibility and its meaning. Print goes through acceptIfValid, which fills
 * m_options. done then writes the options back to the settings, but only on accept, and options()
 * returns them afterwards.
 */
#include "print/PrintSetupDialog.h"

#include "core/Numbers.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/WidgetHelpers.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>

namespace {

using kovrel::lang;

using kovrel::named;

// Only the exact string "true" counts as checked. A missing key or any other value gives false,
// which matches the "true"/"false" strings that done writes.
bool storedFlag(QSettings &settings, const char *key) {
    return settings.value(QString::fromLatin1(key)).toString() == QLatin1String("true");
}

} // namespace

PrintSetupDialog::PrintSetupDialog(QSettings &settings, QWidget *parent)
    : PopupDialog(parent), m_settings(settings) {
    setObjectName(QStringLiteral("fPrintOutSetupForm"));
    m_serialNumbers = named<QCheckBox>(body(), "checkPrintSerialNumbers");
    m_prices = named<QCheckBox>(body(), "checkPrintCeneKomponenti");
    m_comment = named<QCheckBox>(body(), "checkPrintKomentar");
    m_manufacturers = named<QCheckBox>(body(), "checkStampajproizvodjace");
    m_warrantyEnds = named<QCheckBox>(body(), "checkPrintWarranty");
    m_commentText = named<QLineEdit>(body(), "edKomentar");
    m_commentLabel = named<QLabel>(body(), "labKomentar");
    // Makes the comment label's mnemonic move focus to the comment field.
    m_commentLabel->setBuddy(m_commentText);
    m_multiplierLabel = named<QLabel>(body(), "Label1");
    m_multiplier = named<QLineEdit>(body(), "edMnozitiSa");
    m_print = named<QPushButton>(body(), "btnOutPrint");
    m_close = named<QPushButton>(body(), "btnClose1");

    // The grid has two columns. Rows 0–4 hold the check boxes in the order serial numbers, prices,
    // manufacturers, warranty ends and comment, each spanning both columns. Row 5 holds the
    // comment, row 6 the multiplier, and row 7 the buttons pushed to the right.
    auto *grid = new QGridLayout(body());
    int row = 0;
    for (QCheckBox *box : {m_serialNumbers, m_prices, m_manufacturers, m_warrantyEnds, m_comment})
        grid->addWidget(box, row++, 0, 1, 2);
    grid->addWidget(m_commentLabel, row, 0);
    grid->addWidget(m_commentText, row++, 1);
    grid->addWidget(m_multiplierLabel, row, 0);
    grid->addWidget(m_multiplier, row++, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(m_close);
    grid->addLayout(buttons, row, 0, 1, 2);
    m_print->setDefault(true);

    // Check box states are loaded once, at construction. The multiplier text is reloaded in every
    // prepare instead.
    m_serialNumbers->setChecked(storedFlag(settings, "printSerial"));
    m_prices->setChecked(storedFlag(settings, "printIndividualPrices"));
    m_comment->setChecked(storedFlag(settings, "printComment"));
    m_manufacturers->setChecked(storedFlag(settings, "printProizvodjac"));
    m_warrantyEnds->setChecked(storedFlag(settings, "printWarranty"));
    setDefaultButton(m_print);
    // Print does not accept directly, so an invalid multiplier keeps the dialog open.
    connect(m_print, &QPushButton::clicked, this, &PrintSetupDialog::acceptIfValid);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 285);
}

void PrintSetupDialog::applyLanguage() {
    // The base class handles its own texts first. The labels below are then set from the current
    // language.
    PopupDialog::applyLanguage();
    m_print->setText(lang(LanguageLine::Print));
    m_close->setText(lang(LanguageLine::Close));
    m_close->setToolTip(lang(LanguageLine::Close));
    m_serialNumbers->setText(lang(LanguageLine::PrintSerialNumbers));
    m_prices->setText(lang(LanguageLine::PrintComponentPrices));
    m_manufacturers->setText(lang(LanguageLine::PrintManufacturers));
    m_comment->setText(lang(LanguageLine::PrintComment));
    m_warrantyEnds->setText(lang(LanguageLine::PrintWarrantyEnds));
    m_multiplierLabel->setText(lang(LanguageLine::MultiplyAmountsBy));
    m_commentLabel->setText(lang(LanguageLine::Comment));
}

// The multiplier field shows the last stored "mnozitiSa" value every time. When it is hidden, that
// stored value is still passed through to the options unchanged.
void PrintSetupDialog::prepare(const QString &comment, bool showMultiplier, bool secondCurrency) {
    applyLanguage();
    setPopupTitle(lang(LanguageLine::PrintOptions));
    m_secondCurrency = secondCurrency;
    m_commentText->setText(comment);
    m_multiplier->setText(m_settings.value(QStringLiteral("mnozitiSa")).toString());
    m_multiplierLabel->setVisible(showMultiplier);
    m_multiplier->setVisible(showMultiplier);
    m_commentText->setFocus();
}

// With a second currency the multiplier is an exchange rate and must be a number; without it
// a comma is refused, as the multiplier is read with a decimal point.
void PrintSetupDialog::acceptIfValid() {
    // The trimmed text is what gets checked and stored, even when the field is hidden and its
    // checks are skipped.
    const QString multiplier = m_multiplier->text().trimmed();
    if (!m_multiplier->isHidden()) {
        // The trimmed value is shown back in the field, so the user sees what was accepted.
        m_multiplier->setText(multiplier);
        // For an exchange rate, popupRequireNumber decides whether the text is acceptable.
        // Rejection returns here with the dialog still open.
        if (m_secondCurrency && !popupRequireNumber(m_multiplier, m_multiplierLabel->text()))
            return;
        if (!m_secondCurrency && multiplier.contains(u',')) {
            showPopupError(lang(LanguageLine::MultiplierHasComma));
            m_multiplier->setFocus();
            return;
        }
        // Read with a decimal point: anything else would print wrong amounts.
        bool isNumber = false;
        multiplier.toDouble(&isNumber);
        // An empty multiplier is allowed and stands for none.
        if (!m_secondCurrency && !multiplier.isEmpty() && !isNumber) {
            showPopupError(lang(LanguageLine::EnterValidNumberFor) + u' ' +
                           m_multiplierLabel->text());
            m_multiplier->setFocus();
            return;
        }
    }
    // These values fill InvoiceOptions in the order its fields are declared: serialNumbers,
    // componentPrices, manufacturers, comment, commentText, multiplier, warrantyEnds.
    m_options = InvoiceOptions{m_serialNumbers->isChecked(), m_prices->isChecked(),
                               m_manufacturers->isChecked(), m_comment->isChecked(),
                               m_commentText->text(),        multiplier,
                               m_warrantyEnds->isChecked()};
    accept();
}

void PrintSetupDialog::done(int result) {
    // A rejected dialog, through Close or Escape, leaves the stored settings as they were.
    if (result == QDialog::Accepted) {
        const auto store = [this](const char *key, bool value) {
            m_settings.setValue(QString::fromLatin1(key),
                                value ? QStringLiteral("true") : QStringLiteral("false"));
        };
        store("printSerial", m_options.serialNumbers);
        store("printIndividualPrices", m_options.componentPrices);
        store("printComment", m_options.comment);
        store("printProizvodjac", m_options.manufacturers);
        store("printWarranty", m_options.warrantyEnds);
        // The multiplier is stored trimmed, and may be empty.
        m_settings.setValue(QStringLiteral("mnozitiSa"), m_options.multiplier);
    }
    PopupDialog::done(result);
}
