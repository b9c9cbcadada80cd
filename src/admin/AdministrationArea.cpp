/*
 * Builds the administration screen as seven tabs in a fixed order (warranty text, firm text, logo,
 * language editor, about, backup, stock check), with an import button below them. The two text
 * editors are loaded and saved together through FirmDataService, which carries a stamp so that a
 * save made meanwhile elsewhere is detected. Tab changes drive two things: leaving the language
 * tab offers to save its changes, and entering the backup tab refreshes its list. Tab titles start
 * empty and are set by applyLanguage, which addresses most tabs by index.
 */
#include "admin/AdministrationArea.h"

#include "admin/AboutPage.h"
#include "admin/BackupPage.h"
#include "admin/FirmData.h"
#include "admin/LanguageEditor.h"
#include "core/Errors.h"
#include "core/ProgramSettings.h"
#include "data/LookupCache.h"
#include "data/Session.h"
#include "import/ImportWizard.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/ListReports.h"
#include "stock/StockCheckPage.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>

namespace {

using kovrel::lang;

using kovrel::named;

} // namespace

AdministrationArea::AdministrationArea(QWidget *parent)
    : WorkArea(QStringLiteral("panelAdministration"), Screen::Administration,
               LanguageLine::Administration, parent) {
    m_pages = named<QTabWidget>(this, "PageControl1");
    m_warranty = named<QPlainTextEdit>(this, "memoAdminGarancija");
    m_firm = named<QPlainTextEdit>(this, "memoAdminFirma");
    m_saveWarranty = named<QPushButton>(this, "btnAdminSnimi");
    m_saveFirm = named<QPushButton>(this, "FlatButton4");
    // The warranty page and its layout must exist before addShopWarrantyMonths, which reaches into
    // the second item of that layout.
    QWidget *warrantyPage = buildTextPage("TabSheet1", m_warranty, m_saveWarranty);
    addShopWarrantyMonths(warrantyPage);
    m_pages->addTab(warrantyPage, QString());
    QWidget *firmPage = buildTextPage("TabSheet2", m_firm, m_saveFirm);
    m_firmLabel = named<QLabel>(firmPage, "LabelCompany");
    // Puts the caption above the firm editor, at index 0 of the page's vertical layout.
    static_cast<QVBoxLayout *>(firmPage->layout())->insertWidget(0, m_firmLabel);
    m_pages->addTab(firmPage, QString());
    m_pages->addTab(buildLogoPage(), QString());
    m_pages->addTab(buildLanguagePage(), QString());
    // applyLanguage relies on this tab order by index, and languagePage relies on the language
    // editor being tab 3.
    m_about = new AboutPage(m_pages);
    m_pages->addTab(m_about, QString());
    m_backupPage = named<BackupPage>(m_pages, "TabSheet6");
    m_pages->addTab(m_backupPage, QString());
    m_stockCheck = new StockCheckPage(m_pages);
    m_pages->addTab(m_stockCheck, QString());
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    m_import = named<QPushButton>(this, "btnAdminImport");
    auto *tools = new QHBoxLayout;
    tools->addWidget(m_import);
    tools->addStretch();
    layout->addLayout(tools);

    // Both save buttons run the same slot, so either one stores the firm text and the warranty
    // text together.
    connect(m_saveWarranty, &QPushButton::clicked, this, &AdministrationArea::saveFirmData);
    connect(m_saveFirm, &QPushButton::clicked, this, &AdministrationArea::saveFirmData);
    // Connected only after buildLogoPage has created the button.
    connect(m_loadLogo, &QPushButton::clicked, this, &AdministrationArea::chooseLogo);
    // m_currentPage starts at 0, the first tab shown, so the first change is judged against that
    // tab.
    connect(m_pages, &QTabWidget::currentChanged, this, &AdministrationArea::leaveLanguagePage);
    connect(m_import, &QPushButton::clicked, this, &AdministrationArea::openImport);
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int page) {
        if (m_pages->widget(page) == m_backupPage)
            m_backupPage->refreshList();
    });
    // The reload on firmDataChanged is connected only when a lookup cache exists.
    if (LookupCache::hasInstance())
        connect(&LookupCache::instance(), &LookupCache::firmDataChanged, this,
                &AdministrationArea::loadFirmData);
    trackUserInput();
}

// Under the warranty text, the customer's warranty in months of components whose own and
// group's are not set: the registry value "warrantyMonths", kept as it is changed.
void AdministrationArea::addShopWarrantyMonths(QWidget *warrantyPage) {
    m_shopWarrantyLabel = named<QLabel>(warrantyPage, "labShopWarrantyMonths");
    m_shopWarrantyMonths = named<QSpinBox>(warrantyPage, "edShopWarrantyMonths");
    // The range is 0 to 600 months, and each change goes straight to the settings, with no save
    // button involved.
    m_shopWarrantyMonths->setRange(0, 600);
    m_shopWarrantyMonths->setValue(kovrel::shopWarrantyMonths(kovrel::programSettings()));
    connect(m_shopWarrantyMonths, &QSpinBox::valueChanged, this, [](int months) {
        kovrel::programSettings().setValue(QStringLiteral("warrantyMonths"), months);
    });
    // Item 1 of the page's vertical layout is the buttons row made by buildTextPage, so inserting
    // at 1 and 2 places the label and spin box after the save button and before the stretch.
    auto *row = static_cast<QBoxLayout *>(warrantyPage->layout()->itemAt(1)->layout());
    row->insertWidget(1, m_shopWarrantyLabel);
    row->insertWidget(2, m_shopWarrantyMonths);
}

QWidget *AdministrationArea::buildTextPage(const char *pageName, QPlainTextEdit *editor,
                                           QPushButton *save) {
    auto *page = named<QWidget>(m_pages, pageName);
    auto *layout = new QVBoxLayout(page);
    editor->setParent(page);
    save->setParent(page);
    layout->addWidget(editor);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(save);
    buttons->addStretch();
    layout->addLayout(buttons);
    return page;
}

QWidget *AdministrationArea::buildLogoPage() {
    auto *page = named<QWidget>(m_pages, "TabSheet3");
    m_logo = named<QLabel>(page, "imgAdminLogo");
    // The logo is scaled into this same 528 by 65 box by showLogo.
    m_logo->setMinimumSize(528, 65);
    m_logo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_loadLogo = named<QPushButton>(page, "btnLoadLogo");
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(m_logo);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_loadLogo);
    buttons->addStretch();
    layout->addLayout(buttons);
    layout->addStretch();
    return page;
}

QWidget *AdministrationArea::buildLanguagePage() {
    auto *page = named<QWidget>(m_pages, "TabSheet4");
    m_languageEditor = new LanguageEditor(page);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_languageEditor);
    return page;
}

// Changes to the language lines are offered for saving when the user leaves their page.
void AdministrationArea::leaveLanguagePage(int page) {
    // The new page is recorded first, so m_currentPage stays correct on every change. The method
    // returns early unless the user left the language page for another page and offerToSaveChanges
    // returned false.
    const int left = m_currentPage;
    m_currentPage = page;
    if (left != languagePage || page == languagePage || m_languageEditor->offerToSaveChanges())
        return;
    // Saving failed: the user stays with his changes.
    const QSignalBlocker blocker(m_pages);
    m_pages->setCurrentIndex(languagePage);
    m_currentPage = languagePage;
}

// The pages of tools that come with their own screens later.
QWidget *AdministrationArea::placeholderPage(const char *pageName) {
    auto *page = named<QWidget>(m_pages, pageName);
    new QVBoxLayout(page);
    return page;
}

void AdministrationArea::applyLanguage() {
    // Tabs 0, 1, 2, 4 and 5 are addressed by fixed index, the language tab by languagePage, and
    // stock check is looked up; all of them follow the constructor's order.
    const std::pair<int, LanguageLine> pageTitles[] = {{0, LanguageLine::WarrantyText},
                                                       {1, LanguageLine::FirmData},
                                                       {2, LanguageLine::Logo},
                                                       {4, LanguageLine::About}};
    for (const auto &[page, line] : pageTitles)
        m_pages->setTabText(page, lang(line));
    m_pages->setTabText(5, lang(LanguageLine::BackupDatabase));
    m_firmLabel->setText(lang(LanguageLine::FirmData));
    m_saveWarranty->setText(lang(LanguageLine::Save));
    m_shopWarrantyLabel->setText(lang(LanguageLine::WarrantyMonths));
    m_saveFirm->setText(lang(LanguageLine::Save));
    m_loadLogo->setText(lang(LanguageLine::LoadLogo));
    m_about->applyLanguage();
    m_pages->setTabText(languagePage, lang(LanguageLine::LanguageTab));
    m_languageEditor->applyLanguage();
    m_backupPage->applyLanguage();
    m_pages->setTabText(m_pages->indexOf(m_stockCheck), lang(LanguageLine::StockCheck));
    m_stockCheck->applyLanguage();
    m_import->setText(lang(LanguageLine::ImportData));
}

void AdministrationArea::openImport() {
    ImportWizard wizard(this);
    Dialogs::current().execDialog(wizard);
}

void AdministrationArea::openArea() {
    // The editors are cleared first because loadFirmData keeps their text when nothing is stored,
    // which would otherwise show texts left from an earlier opening.
    m_warranty->clear();
    m_firm->clear();
    loadFirmData();
    showLogo();
    m_about->refresh();
    forgetUserInput();
}

void AdministrationArea::showPage(int page) {
    m_pages->setCurrentIndex(page);
}

void AdministrationArea::loadFirmData() {
    try {
        // The stamp is reset before loading, so an empty store or a failed load leaves no stale
        // stamp to save against.
        m_firmStamp = FirmTexts::noneStored;
        if (const auto texts = FirmDataService(Session::instance().db()).load()) {
            m_firm->setPlainText(texts->firm);
            m_warranty->setPlainText(texts->warranty);
            m_firmStamp = texts->stamp;
        }
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
    }
}

bool AdministrationArea::hasUnsavedWork() const {
    return m_firm->document()->isModified() || m_warranty->document()->isModified();
}

bool AdministrationArea::saveWork() {
    // Success is judged by hasUnsavedWork after the attempt, because saveFirmData reports its
    // failures itself and returns nothing.
    saveFirmData();
    return !hasUnsavedWork();
}

void AdministrationArea::saveFirmData() {
    try {
        // The stamp sent is that of the texts shown; the service returns a new one, which is kept
        // for the next save.
        m_firmStamp = FirmDataService(Session::instance().db())
                          .save({m_firm->toPlainText(), m_warranty->toPlainText(), m_firmStamp});
        kovrel::showNotice(lang(LanguageLine::DataSaved));
        forgetUserInput();
    } catch (const RowChangedError &e) {
        // Saved meanwhile at another workstation: its texts are shown to work on.
        kovrel::showError(e.message());
        // Reloading replaces the user's edits and the stamp with the stored ones.
        loadFirmData();
        forgetUserInput();
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
    }
}

void AdministrationArea::chooseLogo() {
    const QString file =
        Dialogs::current().openFileName(lang(LanguageLine::LoadLogo), QString(), QString());
    // An empty name stops here, with nothing stored.
    if (file.isEmpty())
        return;
    try {
        storeShopLogo(Session::instance().folders().program, file);
    } catch (const MessageError &e) {
        kovrel::showError(e.message());
        // On failure the picture already shown is left as it was.
        return;
    }
    showLogo();
}

// The stored logo, when there is one; a missing logo leaves the picture empty, silently.
void AdministrationArea::showLogo() {
    const QImage logo = shopLogo(Session::instance().folders().program);
    if (logo.isNull()) {
        m_logo->clear();
        return;
    }
    // The picture is fitted inside the minimum size; for example, a 1056 by 260 image is scaled by
    // min(0.5, 0.25) to 264 by 65.
    m_logo->setPixmap(QPixmap::fromImage(
        logo.scaled(m_logo->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}
