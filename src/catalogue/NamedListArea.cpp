/*
 * Builds one work area class that serves either the groups list or the manufacturers list, chosen
 * by the static NamedListScreen passed to the constructor. The area has an entry form (name, save,
 * delete, export, and for groups a warranty spin box and a serials check box) above a paged grid
 * whose model reads its pages through NamedListService. Choosing a grid row copies its id, name
 * and stamp to the form and stores the stamp in the Session. Save and delete hand that stored
 * stamp to the service inside runScreenWrite, clear the form and reread the list after the write,
 * and pass reselectAfterChange as the second callback. Group-only controls exist only when
 * isGroupList is true, and every use of them checks it first.
 */
#include "catalogue/NamedListArea.h"

#include "core/Errors.h"
#include "data/Database.h"
#include "data/Session.h"
#include "export/ListExport.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using kovrel::named;
constexpr int nameMaxLength = 30;
constexpr int nameColumnWidth = 770;
// Rows read at a time: a screenful and more, so scrolling rarely waits.
constexpr int pageSize = 200;

// The grid has a single column, so the column is ignored; only DisplayRole gets the name, and
// every other role gets an empty QVariant.
QVariant nameCell(const NamedListRow &row, int /*column*/, int role) {
    return role == Qt::DisplayRole ? QVariant(row.name) : QVariant();
}
} // namespace

// A function-local static, built on the first call and shared by every group area; m_screen keeps
// a reference to it, which static storage keeps valid. The positional values follow the field
// order of NamedListScreen.
const NamedListScreen &NamedListScreen::groups() {
    static const NamedListScreen screen{"panelGroup",
                                        Screen::Groups,
                                        LanguageLine::Groups,
                                        LanguageLine::EditGroup,
                                        LanguageLine::Group,
                                        LanguageLine::NewGroupSaved,
                                        LanguageLine::GroupDeleted,
                                        LanguageLine::Group,
                                        "panelGroupTop",
                                        "labelGroupName",
                                        "edGroupName",
                                        "btnSaveGroup",
                                        "btnDeleteGroup",
                                        "FlatButton7",
                                        "gridSpisakGrupa",
                                        "Group",
                                        "groups",
                                        &NamedListKind::groups};
    return screen;
}

// Same shape as groups(), with the manufacturers' control names and lines and
// NamedListKind::manufacturers as its kind.
const NamedListScreen &NamedListScreen::manufacturers() {
    static const NamedListScreen screen{"panelProizvodjac",
                                        Screen::Manufacturers,
                                        LanguageLine::Manufacturers,
                                        LanguageLine::EditManufacturer,
                                        LanguageLine::ManufacturerName,
                                        LanguageLine::NewManufacturerSaved,
                                        LanguageLine::ManufacturerDeleted,
                                        LanguageLine::Manufacturer,
                                        "panelProizvodjaciTop",
                                        "Label61",
                                        "edProizvodjacName",
                                        "btnSaveProizvodjac",
                                        "btnDeleteProizvodjac",
                                        "FlatButton12",
                                        "gridSpisakProizvodjaca",
                                        "Manufacturer",
                                        "manufacturers",
                                        &NamedListKind::manufacturers};
    return screen;
}

NamedListArea *NamedListArea::createGroupArea(QWidget *parent) {
    return new NamedListArea(NamedListScreen::groups(), parent);
}

NamedListArea *NamedListArea::createManufacturerArea(QWidget *parent) {
    return new NamedListArea(NamedListScreen::manufacturers(), parent);
}

// buildEntryForm and buildGrid must run before applyLanguage, which writes text into their
// controls and sets the model's column title.
NamedListArea::NamedListArea(const NamedListScreen &screen, QWidget *parent)
    : WorkArea(QString::fromLatin1(screen.panelName), screen.screen, screen.titleLine, parent),
      m_screen(screen) {
    auto *layout = new QVBoxLayout(this);
    buildEntryForm();
    buildGrid();
    layout->addWidget(m_entryForm);
    layout->addWidget(m_grid, 1);
    applyLanguage();
}

void NamedListArea::buildEntryForm() {
    m_entryForm = new QFrame(this);
    m_entryForm->setObjectName(QString::fromLatin1(m_screen.entryFormName));
    m_nameLabel = new QLabel(m_entryForm);
    m_nameLabel->setObjectName(QString::fromLatin1(m_screen.nameLabelName));
    m_nameEdit = new QLineEdit(m_entryForm);
    m_nameEdit->setObjectName(QString::fromLatin1(m_screen.nameEditName));
    m_nameEdit->setMaxLength(nameMaxLength);
    kovrel::setFieldKind(m_nameEdit, kovrel::FieldKind::Text);
    m_saveButton = new QPushButton(m_entryForm);
    m_saveButton->setObjectName(QString::fromLatin1(m_screen.saveButtonName));
    m_deleteButton = new QPushButton(m_entryForm);
    m_deleteButton->setObjectName(QString::fromLatin1(m_screen.deleteButtonName));
    // Delete stays hidden until a row is chosen: selectRow shows it and resetArea hides it again.
    m_deleteButton->hide();
    m_exportButton = new QPushButton(m_entryForm);
    m_exportButton->setObjectName(QString::fromLatin1(m_screen.exportButtonName));

    auto *row = new QHBoxLayout(m_entryForm);
    row->addWidget(m_nameLabel);
    row->addWidget(m_nameEdit, 1);
    // On the manufacturers screen these three members stay null, so every later use is guarded by
    // isGroupList.
    if (isGroupList()) {
        // What the group sets for its components.
        m_warrantyLabel = named<QLabel>(m_entryForm, "labGroupWarrantyMonths");
        m_warrantyMonths = named<QSpinBox>(m_entryForm, "edGroupWarrantyMonths");
        // The range is 0 to 600 months, up to fifty years; GroupTerms::columns also stores any
        // negative value as 0.
        m_warrantyMonths->setRange(0, 600);
        m_serialsRequired = named<QCheckBox>(m_entryForm, "checkGroupSerialsRequired");
        row->addWidget(m_warrantyLabel);
        row->addWidget(m_warrantyMonths);
        row->addWidget(m_serialsRequired);
    }
    row->addWidget(m_saveButton);
    row->addWidget(m_deleteButton);
    row->addWidget(m_exportButton);
    row->addStretch();

    connect(m_saveButton, &QPushButton::clicked, this, &NamedListArea::saveName);
    connect(m_deleteButton, &QPushButton::clicked, this, &NamedListArea::deleteSelected);
    // Enter in the name field saves, exactly like the Save button.
    connect(m_nameEdit, &QLineEdit::returnPressed, this, &NamedListArea::saveName);
    // The export receives the grid together with the screen's XML row element name and its
    // proposed file name.
    connect(m_exportButton, &QPushButton::clicked, this, [this] {
        showExportMenu(m_exportButton, {m_grid, QString::fromLatin1(m_screen.exportRecordName),
                                        QString::fromLatin1(m_screen.exportFileStem)});
    });
}

void NamedListArea::buildGrid() {
    m_grid = new QTableView(this);
    m_grid->setObjectName(QString::fromLatin1(m_screen.gridName));
    // Rows are keyed by their id and drawn by nameCell. The model is parented to the grid, so it
    // is deleted with the grid.
    m_model = new NamedListModel([](const NamedListRow &row) { return row.id; }, nameCell, m_grid);
    m_model->setPageSize(pageSize);
    m_grid->setModel(m_model);
    // Errors from reading a page are shown to the user through showError.
    connect(m_model, &PagedListModel::readFailed, this, &kovrel::showError);
    kovrel::setUpList(m_grid);
    m_grid->setColumnWidth(0, nameColumnWidth);
    // The one column of names takes the whole width of a larger window.
    m_grid->horizontalHeader()->setStretchLastSection(true);
    addFittedGrid(m_grid);
    // Each row chosen through the grid goes to selectRow, which fills the form.
    kovrel::chooseRowsBy(
        m_grid, [this](int row) { selectRow(row); }, kovrel::RowKeys::MoveChooses);
}

// Runs from the constructor and again on every language change; besides the captions it resets the
// model's one column title.
void NamedListArea::applyLanguage() {
    m_nameLabel->setText(kovrel::lang(m_screen.fieldLabelLine));
    m_saveButton->setText(kovrel::lang(LanguageLine::Save));
    m_deleteButton->setText(kovrel::lang(LanguageLine::Delete));
    m_exportButton->setText(kovrel::lang(LanguageLine::Export));
    if (isGroupList()) {
        m_warrantyLabel->setText(kovrel::lang(LanguageLine::WarrantyMonths));
        m_serialsRequired->setText(kovrel::lang(LanguageLine::SerialsRequired));
    }
    m_model->setColumns({{kovrel::lang(m_screen.columnTitleLine)}});
}

// A new service is made on each call from the session's database and this screen's kind; it holds
// only references to them.
NamedListService NamedListArea::service() const {
    return NamedListService(Session::instance().db(), m_screen.kind());
}

QWidget *NamedListArea::firstEntryField() const {
    return m_nameEdit;
}

void NamedListArea::openArea() {
    resetArea();
    kovrel::showNotice(kovrel::lang(m_screen.titleLine));
}

// The kinds are function-local statics, so comparing addresses identifies the groups list.
bool NamedListArea::isGroupList() const {
    return &m_screen.kind() == &NamedListKind::groups();
}

// The group's terms as the form holds them; none for another list.
QVariantMap NamedListArea::termsFromForm() const {
    if (!isGroupList())
        return {};
    // GroupTerms::columns turns the terms into warranty_months and serials_required values, which
    // are written together with the name.
    return GroupTerms{m_warrantyMonths->value(), m_serialsRequired->isChecked()}.columns();
}

// The group terms are set back to 0 and unchecked explicitly, and the id goes back to -1, so the
// next save inserts a new row.
void NamedListArea::resetArea() {
    kovrel::clearPanelEdits(m_entryForm);
    if (isGroupList()) {
        m_warrantyMonths->setValue(0);
        m_serialsRequired->setChecked(false);
    }
    m_selectedId = -1;
    m_deleteButton->hide();
    runList();
    m_nameEdit->setFocus();
}

void NamedListArea::runList() {
    // The reader captures this and calls service() for every page, so each page is read from the
    // session's current database. The first page is requested with a null `after`.
    m_model->setPageReader([this](const NamedListRow *after, int limit) {
        return service().listNamesPage(after, limit);
    });
    m_grid->setColumnWidth(0, nameColumnWidth);
}

void NamedListArea::selectRow(int row) {
    // A row outside the model, such as -1 from an empty grid, is ignored.
    if (row < 0 || row >= m_model->rowCount())
        return;
    const NamedListRow selected = m_model->rowAt(row);
    kovrel::showNotice(kovrel::lang(m_screen.selectedTitleLine));
    m_selectedId = selected.id;
    m_nameEdit->setText(selected.name);
    if (isGroupList()) {
        // The terms are read separately because NamedListRow carries only the id, the name, the
        // stamp and the sort value.
        const GroupTerms terms = GroupService(Session::instance().db()).terms(selected.id);
        m_warrantyMonths->setValue(terms.warrantyMonths);
        m_serialsRequired->setChecked(terms.serialsRequired);
    }
    // The stamp is stored in the session under the kind's stampTable name; saveName and
    // deleteSelected read it back so the service can refuse a row that changed in the meantime.
    Session::instance().rememberRowStamp(m_screen.kind().stampTable, selected.stamp);
    m_grid->selectRow(row);
    m_deleteButton->show();
    m_nameEdit->setFocus();
}

void NamedListArea::reselectAfterChange(int keptRow) {
    const int id = m_selectedId;
    runList();
    // Example: if row 5 held id 12, with keptRow 5 the found row is selected even when its id
    // differs, but with keptRow -1 it is selected only if it still holds id 12.
    const int row = m_model->rowAfterReload(id, keptRow);
    // Without a kept row only the edited name itself is selected again.
    if (row >= 0 && (keptRow >= 0 || m_model->idAt(row) == id))
        selectRow(row);
}

void NamedListArea::saveName() {
    const QString name = m_nameEdit->text();
    const QString table = m_screen.kind().stampTable;
    // The current row is taken before the write, because resetArea rereads the list; it is -1 when
    // the grid has no current index.
    const int keptRow = m_grid->currentIndex().row();
    // The lambdas capture name, table and keptRow by reference, so they rely on runScreenWrite
    // calling them before saveName returns.
    runScreenWrite(
        [&] {
            LanguageLine doneLine = LanguageLine::DataSaved;
            // A selected id of -1 means the form holds a new name: it is inserted and the kind's
            // own "new saved" line is shown, while an update shows the shared DataSaved line.
            if (m_selectedId == -1) {
                service().insertName(name, termsFromForm());
                doneLine = m_screen.savedNewLine;
            } else {
                // The stamp stored by selectRow is passed along so the service can detect a row
                // that was changed or deleted after it was chosen.
                service().updateName(m_selectedId, name,
                                     Session::instance().rememberedRowStamp(table),
                                     termsFromForm());
            }
            resetArea();
            kovrel::showNotice(kovrel::lang(doneLine));
        },
        [&] { reselectAfterChange(keptRow); });
}

void NamedListArea::deleteSelected() {
    // With nothing selected nothing is asked. Otherwise the row is deleted only after the user
    // confirms a destructive yes/no question.
    if (m_selectedId == -1 ||
        !Dialogs::current().askYesNo(kovrel::lang(LanguageLine::QuestionDeleteRow),
                                     Dialogs::Question::Destructive))
        return;
    const int keptRow = m_grid->currentIndex().row();
    runScreenWrite(
        [&] {
            service().deleteName(
                m_selectedId, Session::instance().rememberedRowStamp(m_screen.kind().stampTable));
            resetArea();
            kovrel::showNotice(kovrel::lang(m_screen.deletedLine));
        },
        [&] { reselectAfterChange(keptRow); });
}

QAbstractButton *NamedListArea::formSaveButton() const {
    return m_saveButton;
}
