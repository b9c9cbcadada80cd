#include "import/ImportWizard.h"

#include "core/Errors.h"
#include "data/Session.h"
#include "export/ExportWriters.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"
#include "ui/WidgetHelpers.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using kovrel::lang;
using kovrel::named;

namespace {

constexpr int previewRows = 20;

const QString fileFilter = QStringLiteral("CSV, XLSX (*.csv *.txt *.xlsx);;* (*)");
const QString mappingFilter = QStringLiteral("JSON (*.json)");
const QString reportFilter = QStringLiteral("CSV (*.csv);;XLSX (*.xlsx)");

void fillModel(QStandardItemModel *model, const QStringList &headers,
               const QList<QStringList> &rows) {
    model->clear();
    model->setHorizontalHeaderLabels(headers);
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &cell : row) {
            auto *item = new QStandardItem(cell);
            item->setEditable(false);
            items << item;
        }
        model->appendRow(items);
    }
}

QTableView *listView(QWidget *parent, const char *name, QStandardItemModel *model) {
    auto *view = named<QTableView>(parent, name);
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->verticalHeader()->hide();
    view->horizontalHeader()->setStretchLastSection(true);
    return view;
}

} // namespace

ImportWizard::ImportWizard(QWidget *parent) : PopupDialog(parent) {
    setObjectName(QStringLiteral("fImport"));
    resize(1000, 720);
    m_previewModel = new QStandardItemModel(this);
    m_refusedModel = new QStandardItemModel(this);
    buildControls();
    applyLanguage();
    showLastBatch();
}

QWidget *ImportWizard::captioned(QWidget *widget, LanguageLine line) {
    m_captions.append({widget, line});
    return widget;
}

void ImportWizard::buildControls() {
    auto *layout = new QVBoxLayout(body());
    layout->addWidget(buildFilePanel());
    auto *middle = new QHBoxLayout;
    auto *scroll = named<QScrollArea>(body(), "scrollImportMapping");
    m_mappingPanel = named<QWidget>(scroll, "panelImportMapping");
    m_mappingGrid = new QGridLayout(m_mappingPanel);
    scroll->setWidget(m_mappingPanel);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(380);
    middle->addWidget(scroll);
    m_preview = listView(body(), "gridImportPreview", m_previewModel);
    middle->addWidget(m_preview, 1);
    layout->addLayout(middle, 2);
    layout->addWidget(buildOptionsPanel());
    layout->addWidget(buildResultPanel(), 1);
}

QWidget *ImportWizard::buildFilePanel() {
    auto *panel = named<QWidget>(body(), "panelImportFile");
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    m_kind = named<QComboBox>(panel, "cbImportKind");
    m_fileName = named<QLineEdit>(panel, "edImportFile");
    m_fileName->setReadOnly(true);
    m_chooseFile = named<QPushButton>(panel, "btnImportChooseFile");
    m_encoding = named<QComboBox>(panel, "cbImportEncoding");
    m_sheet = named<QComboBox>(panel, "cbImportSheet");
    m_encoding->setEnabled(false);
    m_sheet->setEnabled(false);
    for (qsizetype i = 0; i < importKinds().size(); ++i)
        m_kind->addItem(QString());
    for (importfile::Encoding encoding : importfile::allEncodings())
        m_encoding->addItem(importfile::encodingName(encoding));
    row->addWidget(captioned(named<QLabel>(panel, "labImportKind"), LanguageLine::WhatToImport));
    row->addWidget(m_kind);
    row->addWidget(captioned(named<QLabel>(panel, "labImportFile"), LanguageLine::FileName));
    row->addWidget(m_fileName, 1);
    row->addWidget(captioned(m_chooseFile, LanguageLine::Choose));
    row->addWidget(captioned(named<QLabel>(panel, "labImportEncoding"), LanguageLine::Encoding));
    row->addWidget(m_encoding);
    row->addWidget(captioned(named<QLabel>(panel, "labImportSheet"), LanguageLine::Sheet));
    row->addWidget(m_sheet);
    connect(m_kind, &QComboBox::activated, this, [this] {
        m_mapping = mapHeaders(kind(), m_file.rows.value(0));
        showMapping();
        fillOptionCombos();
        settingsChanged();
    });
    connect(m_chooseFile, &QPushButton::clicked, this, &ImportWizard::chooseFile);
    connect(m_encoding, &QComboBox::activated, this, &ImportWizard::readFile);
    connect(m_sheet, &QComboBox::activated, this, &ImportWizard::readFile);
    return panel;
}

QWidget *ImportWizard::buildOptionsPanel() {
    auto *panel = named<QWidget>(body(), "panelImportOptions");
    auto *grid = new QGridLayout(panel);
    grid->setContentsMargins(0, 0, 0, 0);
    m_mode = named<QComboBox>(panel, "cbImportMode");
    m_match = named<QComboBox>(panel, "cbImportMatch");
    m_onRefusal = named<QComboBox>(panel, "cbImportOnRefusal");
    m_createMissing = named<QCheckBox>(panel, "chkImportCreateMissing");
    m_loadMapping = named<QPushButton>(panel, "btnImportLoadMapping");
    m_saveMapping = named<QPushButton>(panel, "btnImportSaveMapping");
    for (QComboBox *combo : {m_mode, m_match, m_onRefusal})
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    grid->addWidget(m_mode, 0, 0);
    grid->addWidget(m_match, 0, 1);
    grid->addWidget(captioned(m_loadMapping, LanguageLine::LoadMapping), 0, 3);
    grid->addWidget(m_onRefusal, 1, 0);
    grid->addWidget(captioned(m_createMissing, LanguageLine::CreateMissingGroupsAndManufacturers),
                    1, 1);
    grid->addWidget(captioned(m_saveMapping, LanguageLine::SaveMapping), 1, 3);
    grid->setColumnStretch(2, 1);
    for (QComboBox *combo : {m_mode, m_match, m_onRefusal})
        connect(combo, &QComboBox::activated, this, &ImportWizard::settingsChanged);
    connect(m_createMissing, &QCheckBox::toggled, this, &ImportWizard::settingsChanged);
    connect(m_loadMapping, &QPushButton::clicked, this, &ImportWizard::loadMapping);
    connect(m_saveMapping, &QPushButton::clicked, this, &ImportWizard::saveMapping);
    return panel;
}

QWidget *ImportWizard::buildResultPanel() {
    auto *panel = named<QWidget>(body(), "panelImportResult");
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *buttons = new QHBoxLayout;
    m_check = named<QPushButton>(panel, "btnImportCheck");
    m_import = named<QPushButton>(panel, "btnImportRun");
    m_progress = named<QProgressBar>(panel, "progressImport");
    m_counts = named<QLabel>(panel, "labImportCounts");
    m_saveReport = named<QPushButton>(panel, "btnImportSaveReport");
    m_undo = named<QPushButton>(panel, "btnImportUndo");
    m_lastBatch = named<QLabel>(panel, "labImportLastBatch");
    buttons->addWidget(captioned(m_check, LanguageLine::CheckNothingIsSaved));
    buttons->addWidget(captioned(m_import, LanguageLine::Import));
    buttons->addWidget(m_progress, 1);
    buttons->addWidget(captioned(m_saveReport, LanguageLine::SaveRefusedRows));
    layout->addLayout(buttons);
    layout->addWidget(m_counts);
    m_refused = listView(panel, "gridImportRefused", m_refusedModel);
    layout->addWidget(m_refused, 1);
    auto *undoRow = new QHBoxLayout;
    undoRow->addWidget(m_lastBatch, 1);
    undoRow->addWidget(captioned(m_undo, LanguageLine::UndoLastImport));
    layout->addLayout(undoRow);
    m_import->setEnabled(false);
    m_check->setEnabled(false);
    m_saveReport->setEnabled(false);
    connect(m_check, &QPushButton::clicked, this, [this] { runImport(true); });
    connect(m_import, &QPushButton::clicked, this, [this] { runImport(false); });
    connect(m_saveReport, &QPushButton::clicked, this, &ImportWizard::saveReport);
    connect(m_undo, &QPushButton::clicked, this, &ImportWizard::undoLastImport);
    return panel;
}

void ImportWizard::applyLanguage() {
    PopupDialog::applyLanguage();
    setPopupTitle(lang(LanguageLine::ImportData));
    for (const auto &[widget, line] : std::as_const(m_captions))
        widget->setProperty("text", lang(line));
    for (int i = 0; i < m_kind->count(); ++i)
        m_kind->setItemText(i, importKindInfo(importKinds().at(i)).shownLabel());
    fillOptionCombos();
    showMapping();
}

const ImportKindInfo &ImportWizard::kind() const {
    return importKindInfo(importKinds().value(m_kind->currentIndex(), ImportKind::Components));
}

// Bar codes are a component's only: the other kinds match by name.
void ImportWizard::fillOptionCombos() {
    const int mode = qMax(0, m_mode->currentIndex());
    const int onRefusal = qMax(0, m_onRefusal->currentIndex());
    const int match = qMax(0, m_match->currentIndex());
    m_mode->clear();
    m_mode->addItems({lang(LanguageLine::InsertAndUpdateRows),
                      lang(LanguageLine::InsertNewRowsOnly),
                      lang(LanguageLine::UpdateStoredRowsOnly)});
    m_mode->setCurrentIndex(mode);
    m_onRefusal->clear();
    m_onRefusal->addItems(
        {lang(LanguageLine::SkipRefusedRows), lang(LanguageLine::StopAtFirstRefusedRow)});
    m_onRefusal->setCurrentIndex(onRefusal);
    m_match->clear();
    m_match->addItem(lang(LanguageLine::MatchByBarCodeElseName));
    m_match->addItem(lang(LanguageLine::MatchByBarCode));
    m_match->addItem(lang(LanguageLine::MatchByName));
    m_match->setCurrentIndex(match);
    const bool components = kind().kind == ImportKind::Components;
    m_match->setEnabled(components);
    m_createMissing->setEnabled(components);
    if (!components)
        m_match->setCurrentIndex(0);
}

void ImportWizard::chooseFile() {
    const QString path = Dialogs::current().openFileName(lang(LanguageLine::ImportData),
                                                         QFileInfo(m_path).path(), fileFilter);
    if (!path.isEmpty())
        openFile(path);
}

void ImportWizard::openFile(const QString &path) {
    m_path = path;
    m_fileName->setText(QDir::toNativeSeparators(path));
    m_encoding->setCurrentIndex(-1);
    m_sheet->clear();
    readFile();
}

// The encoding and sheet combos hold the choice; -1 lets the reader decide.
void ImportWizard::readFile() {
    if (m_path.isEmpty())
        return;
    const int encodingIndex = m_encoding->currentIndex();
    const std::optional<importfile::Encoding> encoding =
        encodingIndex >= 0 ? std::optional(importfile::allEncodings().at(encodingIndex))
                           : std::nullopt;
    try {
        m_file = importfile::readTableFile(m_path, encoding, qMax(0, m_sheet->currentIndex()));
    } catch (const UserError &e) {
        m_file = {};
        showPopupError(e.message());
    }
    const bool csv = m_file.format == importfile::TableFile::Format::Csv;
    m_encoding->setEnabled(csv && !m_file.rows.isEmpty());
    m_encoding->setCurrentIndex(
        csv ? static_cast<int>(importfile::allEncodings().indexOf(m_file.encoding)) : -1);
    if (!csv && m_sheet->count() == 0) {
        m_sheet->addItems(m_file.sheetNames);
        m_sheet->setCurrentIndex(m_file.sheet);
    }
    m_sheet->setEnabled(!csv);
    m_mapping = mapHeaders(kind(), m_file.rows.value(0));
    showMapping();
    showPreview();
    settingsChanged();
}

void ImportWizard::showMapping() {
    while (QLayoutItem *item = m_mappingGrid->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_fieldCombos.clear();
    const QStringList headers = m_file.rows.value(0);
    if (headers.isEmpty())
        return;
    m_mappingGrid->addWidget(new QLabel(lang(LanguageLine::ColumnInFile), m_mappingPanel), 0, 0);
    m_mappingGrid->addWidget(new QLabel(lang(LanguageLine::ImportedAs), m_mappingPanel), 0, 1);
    for (int column = 0; column < headers.size(); ++column) {
        auto *combo = new QComboBox(m_mappingPanel);
        combo->setObjectName(QStringLiteral("cbImportField%1").arg(column));
        combo->addItem(lang(LanguageLine::NotImported), QString());
        for (const ImportField &field : kind().fields)
            combo->addItem(field.shownLabel(), field.column);
        combo->setCurrentIndex(qMax(0, combo->findData(m_mapping.fieldOfColumn.value(column))));
        connect(combo, &QComboBox::activated, this,
                [this, column](int entry) { mappingChosen(column, entry); });
        m_mappingGrid->addWidget(new QLabel(headers.at(column), m_mappingPanel), column + 1, 0);
        m_mappingGrid->addWidget(combo, column + 1, 1);
        m_fieldCombos << combo;
    }
    m_mappingGrid->setRowStretch(static_cast<int>(headers.size()) + 1, 1);
}

// A field is filled by one column: choosing it for a column frees the column that had it.
void ImportWizard::mappingChosen(int column, int entry) {
    const QString field = m_fieldCombos.at(column)->itemData(entry).toString();
    const int previous = m_mapping.columnOf(field);
    if (previous >= 0 && previous != column) {
        m_mapping.fieldOfColumn[previous].clear();
        m_fieldCombos.at(previous)->setCurrentIndex(0);
    }
    while (m_mapping.fieldOfColumn.size() <= column)
        m_mapping.fieldOfColumn << QString();
    m_mapping.fieldOfColumn[column] = field;
    settingsChanged();
}

void ImportWizard::showPreview() {
    fillModel(m_previewModel, m_file.rows.value(0), m_file.rows.mid(1, previewRows));
    m_preview->resizeColumnsToContents();
}

// A change of any choice makes the last check stale: the import waits for a new one.
void ImportWizard::settingsChanged() {
    m_checked = false;
    m_import->setEnabled(false);
    m_check->setEnabled(m_file.rows.size() > 1);
    m_progress->setValue(0);
}

ImportRequest ImportWizard::request(bool dryRun) const {
    ImportRequest request;
    request.kind = kind().kind;
    request.fileName = QFileInfo(m_path).fileName();
    request.headers = m_file.rows.value(0);
    request.rows = m_file.rows.mid(1);
    request.mapping = m_mapping;
    request.options.mode = static_cast<ImportMode>(m_mode->currentIndex());
    request.options.matchKey = static_cast<MatchKey>(m_match->currentIndex());
    request.options.onRefusal = static_cast<OnRefusal>(m_onRefusal->currentIndex());
    request.options.createMissingReferences =
        m_createMissing->isEnabled() && m_createMissing->isChecked();
    request.options.dryRun = dryRun;
    request.creatorId = Session::currentUserId();
    return request;
}

void ImportWizard::runImport(bool dryRun) {
    if (!dryRun && !m_checked)
        return;
    const ImportRequest wanted = request(dryRun);
    m_progress->setRange(0, static_cast<int>(wanted.rows.size()));
    try {
        // The progress bar is repainted; nothing the user does reaches the dialog meanwhile.
        const ImportResult result =
            ImportService(Session::instance().db()).run(wanted, [this](int done, int) {
                m_progress->setValue(done);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            });
        showResult(result);
        m_checked = dryRun && !result.stopped;
        m_import->setEnabled(m_checked && result.inserted + result.updated > 0);
    } catch (const MessageError &e) {
        showPopupError(e.message());
    }
    showLastBatch();
}

void ImportWizard::showResult(const ImportResult &result) {
    m_result = result;
    QString text = lang(LanguageLine::ImportCounts)
                       .arg(result.inserted)
                       .arg(result.updated)
                       .arg(result.unchanged)
                       .arg(result.refused.size());
    if (result.stopped && !result.refused.isEmpty())
        text += QStringLiteral(". ") +
                lang(LanguageLine::ImportStoppedAtRow).arg(result.refused.constLast().rowNumber);
    else if (result.batch > 0)
        text += QStringLiteral(". ") + lang(LanguageLine::ImportedAsBatch).arg(result.batch);
    m_counts->setText(text);
    fillModel(m_refusedModel,
              {lang(LanguageLine::Row), lang(LanguageLine::Column), lang(LanguageLine::Reason)},
              {});
    for (const RefusedRow &row : result.refused)
        m_refusedModel->appendRow({new QStandardItem(QString::number(row.rowNumber)),
                                   new QStandardItem(row.column), new QStandardItem(row.reason)});
    m_refused->resizeColumnsToContents();
    m_saveReport->setEnabled(!result.refused.isEmpty());
}

void ImportWizard::saveReport() {
    const QString path = Dialogs::current().saveFileName(lang(LanguageLine::SaveRefusedRows),
                                                         QString(), reportFilter);
    if (path.isEmpty())
        return;
    const QStringList headers = m_file.rows.value(0);
    ExportTable table;
    for (const QString &title : refusedReportHeaders(headers))
        table.columns.append({title});
    for (const QStringList &row : refusedReportRows(m_result, static_cast<int>(headers.size()))) {
        QVariantList values;
        for (const QString &cell : row)
            values << cell;
        table.rows << values;
    }
    try {
        if (QFileInfo(path).suffix().compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
            writeXlsx(table, QFileInfo(m_path).completeBaseName().left(31), path);
        else
            writeCsv(table, path);
        showNotice(lang(LanguageLine::DataSaved));
    } catch (const MessageError &e) {
        showPopupError(e.message());
    }
}

void ImportWizard::saveMapping() {
    const QString path =
        Dialogs::current().saveFileName(lang(LanguageLine::SaveMapping), QString(), mappingFilter);
    if (path.isEmpty())
        return;
    try {
        ::saveMapping(kind(), m_file.rows.value(0), m_mapping, path);
        showNotice(lang(LanguageLine::DataSaved));
    } catch (const MessageError &e) {
        showPopupError(e.message());
    }
}

void ImportWizard::loadMapping() {
    const QString path =
        Dialogs::current().openFileName(lang(LanguageLine::LoadMapping), QString(), mappingFilter);
    if (path.isEmpty())
        return;
    try {
        m_mapping = ::loadMapping(kind(), m_file.rows.value(0), path);
    } catch (const MessageError &e) {
        showPopupError(e.message());
        return;
    }
    showMapping();
    settingsChanged();
}

void ImportWizard::showLastBatch() {
    std::optional<ImportBatch> batch;
    try {
        batch = ImportService(Session::instance().db()).lastBatch();
    } catch (const MessageError &) {
    }
    m_undo->setEnabled(batch.has_value());
    m_lastBatch->setText(
        batch ? QStringLiteral("%1 %2 (%3, %4)")
                    .arg(lang(LanguageLine::ImportData))
                    .arg(batch->id)
                    .arg(batch->fileName, QLocale().toString(batch->when, QLocale::ShortFormat))
              : QString());
}

namespace {

// The rows an undo left in place, one line each with its reason; a long list ends with how
// many more there are.
QString keptRowsText(const QList<KeptRow> &kept) {
    constexpr qsizetype shownRows = 40;
    QStringList lines;
    for (const KeptRow &row : kept.mid(0, shownRows)) {
        const QString name = row.name.isEmpty() ? u'#' + QString::number(row.id) : row.name;
        lines << lang(row.reason == KeptRow::Reason::UsedByDocuments
                          ? LanguageLine::ImportedRowUsedKept
                          : LanguageLine::ImportedRowChangedKept)
                     .arg(name);
    }
    if (kept.size() > shownRows)
        lines << QStringLiteral("… (+%1)").arg(kept.size() - shownRows);
    return lines.join(u'\n');
}

} // namespace

void ImportWizard::undoLastImport() {
    const std::optional<ImportBatch> batch = ImportService(Session::instance().db()).lastBatch();
    if (!batch)
        return;
    const QString question =
        lang(LanguageLine::QuestionUndoImport)
            .arg(batch->id)
            .arg(QLocale().toString(batch->when, QLocale::ShortFormat), batch->fileName);
    if (!Dialogs::current().askYesNo(question))
        return;
    try {
        const UndoResult undone = ImportService(Session::instance().db()).undoLastBatch();
        m_counts->setText(lang(LanguageLine::ImportUndone)
                              .arg(undone.deleted)
                              .arg(undone.reverted)
                              .arg(undone.kept));
        if (!undone.keptRows.isEmpty())
            Dialogs::current().showPlainMessage(keptRowsText(undone.keptRows));
    } catch (const MessageError &e) {
        showPopupError(e.message());
    }
    showLastBatch();
}
