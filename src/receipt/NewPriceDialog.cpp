/*
 * Shows one component's name with editable buy and sell prices and hands the edited prices back to
 * the caller. ask fills the fields from the stored prices and runs the popup modally through
 * Dialogs. The Change button leads to confirm, which accepts only once both fields read as
 * numbers, so ask can convert them without checking again. Closing or rejecting the popup gives no
 * prices.
 */
#include "receipt/NewPriceDialog.h"

#include "core/Numbers.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"
#include "ui/LanguageLabel.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// Every widget is created on body(), the popup's content area, so the popup owns them and the grid
// below can place them.
NewPriceDialog::NewPriceDialog(QWidget *parent)
    : PopupDialog(parent), m_name(new QLabel(body())), m_buyPrice(new QLineEdit(body())),
      m_sellPrice(new QLineEdit(body())), m_change(new QPushButton(body())) {
    setObjectName(QStringLiteral("NewPriceDialog"));
    resize(360, 170);
    m_name->setObjectName(QStringLiteral("labCompName"));
    m_name->setStyleSheet(QStringLiteral("font-weight: bold;"));
    m_buyPrice->setObjectName(QStringLiteral("edBuyPrice"));
    m_sellPrice->setObjectName(QStringLiteral("edSellPrice"));
    m_change->setObjectName(QStringLiteral("btnChange"));
    m_change->setDefault(true);

    auto *buyLabel = new LanguageLabel(body());
    buyLabel->setObjectName(QStringLiteral("Flabel2"));
    buyLabel->setLanguageItem(LanguageLine::BuyPrice);
    auto *sellLabel = new LanguageLabel(body());
    sellLabel->setObjectName(QStringLiteral("Flabel1"));
    sellLabel->setLanguageItem(LanguageLine::SellPrice);
    auto *grid = new QGridLayout(body());
    grid->addWidget(m_name, 0, 0, 1, 2);
    grid->addWidget(buyLabel, 1, 0);
    grid->addWidget(m_buyPrice, 1, 1);
    grid->addWidget(sellLabel, 2, 0);
    grid->addWidget(m_sellPrice, 2, 1);
    grid->addWidget(m_change, 3, 1, Qt::AlignRight);
    setDefaultButton(m_change);
    connect(m_change, &QPushButton::clicked, this, &NewPriceDialog::confirm);
    // Called last, once m_change exists, because it sets the button's caption as well as the
    // title.
    applyLanguage();
}

void NewPriceDialog::applyLanguage() {
    PopupDialog::applyLanguage();
    setPopupTitle(kovrel::lang(LanguageLine::NewPrices));
    setWindowTitle(kovrel::lang(LanguageLine::NewPrices));
    m_change->setText(kovrel::lang(LanguageLine::Change));
}

std::optional<ComponentPrices> NewPriceDialog::ask(const QString &componentName,
                                                   const ComponentPrices &stored) {
    m_name->setText(componentName);
    m_buyPrice->setText(kovrel::numberToEditText(stored.buyPrice));
    m_sellPrice->setText(kovrel::numberToEditText(stored.sellPrice));
    // The buy price gets the focus with its text selected, so typing replaces the stored value at
    // once.
    m_buyPrice->setFocus();
    m_buyPrice->selectAll();
    // execDialog blocks until the popup closes; any result but Accepted, such as closing it, means
    // the user gave no new prices.
    if (Dialogs::current().execDialog(*this) != QDialog::Accepted)
        return std::nullopt;
    // Reached only through confirm's accept, so both trimmed texts are known to be numbers here.
    return ComponentPrices{kovrel::toNumber(m_buyPrice->text().trimmed()),
                           kovrel::toNumber(m_sellPrice->text().trimmed())};
}

void NewPriceDialog::confirm() {
    // The buy price is checked before the sell price, and the focus goes to the first field that
    // fails, with the popup left open.
    for (QLineEdit *edit : {m_buyPrice, m_sellPrice}) {
        if (!kovrel::isNumber(edit->text().trimmed())) {
            edit->setFocus();
            showPopupError(kovrel::lang(LanguageLine::EnterValidNumber));
            return;
        }
    }
    accept();
}
