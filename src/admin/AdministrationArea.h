#pragma once

#include "ui/WorkArea.h"

class AboutPage;
class LanguageEditor;
class BackupPage;
class StockCheckPage;
class QLabel;
class QSpinBox;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The administration screen: the warranty text, the firm text and the logo printed on the
// shop's documents, and the pages of the language, about and backup tools.
class AdministrationArea : public WorkArea {
    Q_OBJECT
public:
    explicit AdministrationArea(QWidget *parent = nullptr);

    void openArea() override;
    void showPage(int page) override;
    void applyLanguage() override;
    bool hasUnsavedWork() const override;
    bool saveWork() override;

    // Reads the stored texts into the two editors (also when another workstation saved
    // them); the editors keep their text when none are stored.
    void loadFirmData();

    LanguageEditor *languageEditor() const { return m_languageEditor; }

private:
    void addShopWarrantyMonths(QWidget *warrantyPage);
    QWidget *buildTextPage(const char *pageName, QPlainTextEdit *editor, QPushButton *save);
    QWidget *buildLogoPage();
    QWidget *buildLanguagePage();
    void leaveLanguagePage(int page);
    QWidget *placeholderPage(const char *pageName);
    void saveFirmData();
    void chooseLogo();
    void showLogo();
    void openImport();

    QTabWidget *m_pages = nullptr;
    QPlainTextEdit *m_warranty = nullptr;
    QPlainTextEdit *m_firm = nullptr;
    int m_firmStamp = -1; // the stamp of the shown firm texts (FirmTexts::noneStored)
    QPushButton *m_saveWarranty = nullptr;
    QLabel *m_shopWarrantyLabel = nullptr;
    QSpinBox *m_shopWarrantyMonths = nullptr;
    QPushButton *m_saveFirm = nullptr;
    QLabel *m_firmLabel = nullptr;
    QLabel *m_logo = nullptr;
    QPushButton *m_loadLogo = nullptr;
    AboutPage *m_about = nullptr;
    LanguageEditor *m_languageEditor = nullptr;
    static constexpr int languagePage = 3;
    int m_currentPage = 0;
    QPushButton *m_import = nullptr;
    BackupPage *m_backupPage = nullptr;
    StockCheckPage *m_stockCheck = nullptr;
};
