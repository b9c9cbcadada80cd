#pragma once

#include <QVariantMap>

#include "catalogue/NamedListService.h"
#include "lang/LanguageLine.h"
#include "ui/PagedListModel.h"
#include "ui/WorkArea.h"

class QCheckBox;
class QLabel;
class QSpinBox;
class QLineEdit;
class QPushButton;
class QTableView;

using NamedListModel = RowListModel<NamedListRow>;

// What tells the two twin work areas apart: control names and language lines.
struct NamedListScreen {
    const char *panelName;
    Screen screen;
    LanguageLine titleLine;
    LanguageLine selectedTitleLine;
    LanguageLine fieldLabelLine; // the name field's label and its required-text check
    LanguageLine savedNewLine;
    LanguageLine deletedLine;
    LanguageLine columnTitleLine;
    const char *entryFormName;
    const char *nameLabelName;
    const char *nameEditName;
    const char *saveButtonName;
    const char *deleteButtonName;
    const char *exportButtonName;
    const char *gridName;
    const char *exportRecordName; // the element of a row in an exported XML file
    const char *exportFileStem;   // the proposed name of an exported file
    const NamedListKind &(*kind)();

    static const NamedListScreen &groups();
    static const NamedListScreen &manufacturers();
};

// The groups and the manufacturers work area: one name field, save, delete and the list.
class NamedListArea : public WorkArea {
    Q_OBJECT
public:
    NamedListArea(const NamedListScreen &screen, QWidget *parent = nullptr);

    static NamedListArea *createGroupArea(QWidget *parent);
    static NamedListArea *createManufacturerArea(QWidget *parent);

    void openArea() override;
    void applyLanguage() override;

    int selectedId() const { return m_selectedId; }

protected:
    QAbstractButton *formSaveButton() const override;
    QWidget *firstEntryField() const override;

private:
    bool isGroupList() const;
    QVariantMap termsFromForm() const;
    void buildEntryForm();
    void buildGrid();
    // The form empty, nothing selected, the list read anew.
    void resetArea();
    void runList();
    void selectRow(int row);
    // After a refused save of a changed row: the list anew, the same row selected again.
    void reselectAfterChange(int keptRow);
    void saveName();
    void deleteSelected();
    NamedListService service() const;

    const NamedListScreen &m_screen;
    int m_selectedId = -1;
    QWidget *m_entryForm = nullptr;
    QLabel *m_nameLabel = nullptr;
    QLineEdit *m_nameEdit = nullptr;
    QPushButton *m_saveButton = nullptr;
    QPushButton *m_deleteButton = nullptr;
    QPushButton *m_exportButton = nullptr;
    // The group list's terms; none on another list.
    QLabel *m_warrantyLabel = nullptr;
    QSpinBox *m_warrantyMonths = nullptr;
    QCheckBox *m_serialsRequired = nullptr;
    QTableView *m_grid = nullptr;
    NamedListModel *m_model = nullptr;
};
