/*
 * Builds the export form once in the constructor; openForExport then resets it and runs it modally
 * through Dialogs. Browse fills the read-only file field. Save checks that a file was chosen,
 * copies the three fields into members and accepts. Callers read those members through the
 * accessors after a true return. A rejected dialog leaves the members holding whatever the last
 * save stored.
 */
#include "export/ExportDialog.h"

#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"
#include "ui/LanguageLabel.h"
#include "ui/WidgetHelpers.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

using kovrel::named;

namespace {

LanguageLabel *caption(QWidget *parent, const char *name, LanguageLine line, QWidget *buddy) {
    auto *label = named<LanguageLabel>(parent, name);
    label->setLanguageItem(line);
    label->setBuddy(buddy);
    return label;
}

} // namespace

ExportDialog::ExportDialog(QWidget *parent) : PopupDialog(parent) {
    setObjectName(QStringLiteral("ExportDialog"));
    resize(650, 197);
    m_header = named<QLineEdit>(body(), "edHeader");
    m_footerEdit = named<QLineEdit>(body(), "edFooter");
    m_fileEdit = named<QLineEdit>(body(), "edFilename");
    m_fileEdit->setReadOnly(true);
    m_browse = named<QPushButton>(body(), "btnChooseFile");
    m_browse->setText(QStringLiteral("..."));
    m_save = named<QPushButton>(body(), "btnSave");
    m_close = named<QPushButton>(body(), "btnClose1");
    // Close and browse may not act as auto-default buttons, so Enter in a text field reaches Save,
    // which is made the default below.
    m_close->setAutoDefault(false);
    m_browse->setAutoDefault(false);

    auto *grid = new QGridLayout(body());
    grid->addWidget(caption(body(), "labelHeader", LanguageLine::DocumentTitle, m_header), 0, 0);
    grid->addWidget(m_header, 0, 1, 1, 2);
    grid->addWidget(caption(body(), "labelFooter", LanguageLine::DocumentFooter, m_footerEdit), 1,
                    0);
    grid->addWidget(m_footerEdit, 1, 1, 1, 2);
    // The file field cannot be typed in, so this label's shortcut moves focus to the browse button
    // instead.
    grid->addWidget(caption(body(), "labelFilename", LanguageLine::FileName, m_browse), 2, 0);
    grid->addWidget(m_fileEdit, 2, 1);
    grid->addWidget(m_browse, 2, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    grid->addLayout(buttons, 3, 0, 1, 3);
    // Only the edit column widens with the dialog; the labels and the browse button keep their
    // size.
    grid->setColumnStretch(1, 1);
    setTabOrder(m_header, m_footerEdit);
    setTabOrder(m_footerEdit, m_browse);
    setTabOrder(m_browse, m_save);
    setTabOrder(m_save, m_close);

    connect(m_browse, &QPushButton::clicked, this, &ExportDialog::chooseFile);
    setDefaultButton(m_save);
    connect(m_save, &QPushButton::clicked, this, &ExportDialog::save);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last because it sets the texts of the buttons created above.
    applyLanguage();
}

void ExportDialog::applyLanguage() {
    PopupDialog::applyLanguage();
    setWindowTitle(kovrel::lang(LanguageLine::ExportList));
    setPopupTitle(windowTitle());
    m_save->setText(kovrel::lang(LanguageLine::Save));
    m_close->setText(kovrel::lang(LanguageLine::Close));
}

bool ExportDialog::openForExport(const QString &proposedFile, const QString &fileFilter) {
    // The filter is kept for chooseFile, which runs while the dialog is open.
    m_fileFilter = fileFilter;
    m_fileEdit->setText(proposedFile);
    m_header->clear();
    m_footerEdit->clear();
    m_header->setFocus();
    return Dialogs::current().execDialog(*this) == QDialog::Accepted;
}

void ExportDialog::chooseFile() {
    const QString chosen =
        Dialogs::current().saveFileName(windowTitle(), m_fileEdit->text(), m_fileFilter);
    // An empty name means the save dialog was cancelled, and the previously proposed file stays.
    if (!chosen.isEmpty())
        m_fileEdit->setText(chosen);
}

void ExportDialog::save() {
    // A name of only spaces counts as none. Focus goes to browse because the field itself cannot
    // be edited.
    if (m_fileEdit->text().trimmed().isEmpty()) {
        Dialogs::current().showWarning(kovrel::lang(LanguageLine::ChooseFileName));
        m_browse->setFocus();
        return;
    }
    m_title = m_header->text();
    m_footer = m_footerEdit->text();
    m_fileName = m_fileEdit->text();
    accept();
}
