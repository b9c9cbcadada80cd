/*
 * Builds a modal popup that edits one instalment: a date picker, an amount field and a paid check
 * box in a grid, with accept and close buttons. editInstalment fills the fields through prepare,
 * runs the dialog and returns m_edited only when it was accepted. acceptInstalment overwrites
 * m_edited only after the amount passes the number check, so a cancelled or refused edit hands
 * back nothing new.
 */
#include "sales/InstalmentsDialog.h"

#include "core/Numbers.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"
#include "ui/LanguageLabel.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The buddy makes a mnemonic in the label's text move the focus to its field.
LanguageLabel *caption(const char *name, LanguageLine line, QWidget *buddy, QWidget *parent) {
    auto *label = new LanguageLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setLanguageItem(line);
    label->setBuddy(buddy);
    return label;
}

} // namespace

InstalmentsDialog::InstalmentsDialog(QWidget *parent) : PopupDialog(parent) {
    setObjectName(QStringLiteral("InstalmentsDialog"));
    resize(360, 150);
    m_date = new QDateEdit(body());
    m_date->setObjectName(QStringLiteral("dtDatum"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd-MM-yyyy"));
    m_amount = new QLineEdit(body());
    m_amount->setObjectName(QStringLiteral("edIznos"));
    m_paid = new QCheckBox(body());
    m_paid->setObjectName(QStringLiteral("checkPlaceno"));
    m_accept = new QPushButton(body());
    m_accept->setObjectName(QStringLiteral("btnPrihvati"));
    m_close = new QPushButton(body());
    m_close->setObjectName(QStringLiteral("btnClose1"));
    // Without this, the close button would become the default while it holds the focus, and Enter
    // would close instead of accepting.
    m_close->setAutoDefault(false);

    auto *grid = new QGridLayout(body());
    grid->addWidget(caption("Flabel1", LanguageLine::Date, m_date, body()), 0, 0);
    grid->addWidget(m_date, 0, 1);
    grid->addWidget(caption("Flabel2", LanguageLine::Amount, m_amount, body()), 1, 0);
    grid->addWidget(m_amount, 1, 1);
    grid->addWidget(m_paid, 2, 1);
    grid->addWidget(m_accept, 3, 0);
    grid->addWidget(m_close, 3, 1);

    setDefaultButton(m_accept);
    connect(m_accept, &QPushButton::clicked, this, &InstalmentsDialog::acceptInstalment);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Runs after every widget exists, since it sets their texts through the member pointers.
    applyLanguage();
}

void InstalmentsDialog::applyLanguage() {
    PopupDialog::applyLanguage();
    m_paid->setText(kovrel::lang(LanguageLine::PaidCaption));
    m_accept->setText(kovrel::lang(LanguageLine::Accept));
    m_close->setText(kovrel::lang(LanguageLine::Close));
}

void InstalmentsDialog::prepare(int number, const InstalmentLine &line) {
    setPopupTitle(kovrel::lang(LanguageLine::Instalment) + u' ' + QString::number(number));
    // A line that was never recomputed has no valid date, so the picker starts on today instead.
    m_date->setDate(line.dueDate.isValid() ? line.dueDate : QDate::currentDate());
    m_amount->setText(line.amountText.trimmed());
    m_paid->setChecked(line.paid);
    // m_edited starts as the given line, so editedLine returns it unchanged until an accept
    // replaces it.
    m_edited = line;
}

std::optional<InstalmentLine> InstalmentsDialog::editInstalment(int number,
                                                                const InstalmentLine &line) {
    prepare(number, line);
    m_amount->setFocus();
    // Any result but Accepted, including Esc and the close button, returns nothing.
    if (Dialogs::current().execDialog(*this) != QDialog::Accepted)
        return std::nullopt;
    return m_edited;
}

void InstalmentsDialog::acceptInstalment() {
    // A refused amount keeps the dialog open and leaves m_edited as it was.
    if (!popupRequireNumber(m_amount, kovrel::lang(LanguageLine::Amount)))
        return;
    // The amount text is kept as typed, untrimmed.
    m_edited = {m_date->date(), m_amount->text(), m_paid->isChecked()};
    accept();
}
