#pragma once

#include "ui/PopupDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSettings;

// What the user chose for printing an invoice.
struct InvoiceOptions {
    bool serialNumbers = false;
    bool componentPrices = false;
    bool manufacturers = false;
    bool comment = false;
    QString commentText;
    QString multiplier;        // trimmed; empty when none
    bool warrantyEnds = false; // "warranty until ..." under each line's component
};

// Asks for the print options of an invoice. The check boxes and the multiplier come from
// the stored settings and go back to them when the dialog closes with OK.
class PrintSetupDialog : public PopupDialog {
    Q_OBJECT
public:
    // settings: the program's stored settings ("printSerial", "mnozitiSa", ...), not owned.
    PrintSetupDialog(QSettings &settings, QWidget *parent = nullptr);

    // Before showing: the sale's comment, whether the multiplier is offered and whether it
    // is an exchange rate (second currency).
    void prepare(const QString &comment, bool showMultiplier, bool secondCurrency);
    void applyLanguage() override;

    InvoiceOptions options() const { return m_options; }

protected:
    void done(int result) override;

private:
    void acceptIfValid();

    QSettings &m_settings;
    QCheckBox *m_serialNumbers, *m_prices, *m_comment, *m_manufacturers, *m_warrantyEnds;
    QLineEdit *m_commentText, *m_multiplier;
    QLabel *m_commentLabel = nullptr;
    QLabel *m_multiplierLabel;
    QPushButton *m_print, *m_close;
    bool m_secondCurrency = false;
    InvoiceOptions m_options;
};
