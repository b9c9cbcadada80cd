#pragma once

#include "import/ImportFiles.h"
#include "import/ImportService.h"
#include "lang/LanguageLine.h"
#include "ui/PopupDialog.h"

#include <QList>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStandardItemModel;
class QTableView;

// The import of a spreadsheet: choose the kind and the file (encoding or sheet), check the
// mapping of its columns, run the mandatory check, import, save the refused rows; and undo the
// last import. The writing is ImportService's.
class ImportWizard : public PopupDialog {
    Q_OBJECT
public:
    explicit ImportWizard(QWidget *parent = nullptr);

    void applyLanguage() override;
    // Reads the file (also what tests and a chosen file use).
    void openFile(const QString &path);

private:
    void buildControls();
    QWidget *buildFilePanel();
    QWidget *buildOptionsPanel();
    QWidget *buildResultPanel();
    void chooseFile();
    void readFile();
    void showMapping();
    void showPreview();
    void fillOptionCombos();
    void settingsChanged();
    void mappingChosen(int column, int entry);
    ImportRequest request(bool dryRun) const;
    void runImport(bool dryRun);
    void showResult(const ImportResult &result);
    void saveReport();
    void saveMapping();
    void loadMapping();
    void undoLastImport();
    void showLastBatch();
    const ImportKindInfo &kind() const;

    QComboBox *m_kind = nullptr;
    QLineEdit *m_fileName = nullptr;
    QPushButton *m_chooseFile = nullptr;
    QComboBox *m_encoding = nullptr;
    QComboBox *m_sheet = nullptr;
    QWidget *m_mappingPanel = nullptr;
    QGridLayout *m_mappingGrid = nullptr;
    QList<QComboBox *> m_fieldCombos;
    QTableView *m_preview = nullptr;
    QStandardItemModel *m_previewModel = nullptr;
    QComboBox *m_mode = nullptr;
    QComboBox *m_match = nullptr;
    QComboBox *m_onRefusal = nullptr;
    QCheckBox *m_createMissing = nullptr;
    QPushButton *m_saveMapping = nullptr;
    QPushButton *m_loadMapping = nullptr;
    QPushButton *m_check = nullptr;
    QPushButton *m_import = nullptr;
    QProgressBar *m_progress = nullptr;
    QLabel *m_counts = nullptr;
    QTableView *m_refused = nullptr;
    QStandardItemModel *m_refusedModel = nullptr;
    QPushButton *m_saveReport = nullptr;
    QPushButton *m_undo = nullptr;
    QLabel *m_lastBatch = nullptr;
    // The controls whose text is a language line.
    QList<std::pair<QWidget *, LanguageLine>> m_captions;
    QWidget *captioned(QWidget *widget, LanguageLine line);

    QString m_path;
    importfile::TableFile m_file;
    ColumnMapping m_mapping;
    ImportResult m_result;
    bool m_checked = false; // the shown result is a check of the current choices
};
