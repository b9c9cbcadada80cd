/*
 * Runs a stocktake. With no count open, it shows a checklist of groups to start one; while a count
 * is open, it shows a list of the count's lines with a scan field and a field for counted pieces.
 * showState reads the open count from StocktakeService, switches panels and buttons to match, and
 * points the list's page reader at that count. Pieces are counted by scanning, by typing them for
 * the selected line, or by importing a filled-in count sheet. Every write goes through runWrite,
 * which shows a MessageError and reports failure so the caller stops. service() builds a new
 * service for the current user on each call.
 */
#include "stock/StocktakeDialog.h"

#include "core/AmountFormat.h"
#include "core/Dates.h"
#include "core/Errors.h"
#include "data/Session.h"
#include "export/ExportWriters.h"
#include "import/ImportFiles.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/ListReports.h"
#include "print/ReportOutput.h"
#include "ui/Dialogs.h"
#include "ui/WidgetHelpers.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

using kovrel::lang;
using kovrel::named;

// The column order matches the headers set in applyLanguage and the widths below.
enum Column { Name, BarCode, Group, Counted, Book, Difference };
const QList<int> columnWidths{230, 110, 110, 80, 80, 80};
constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

// The display and export roles get the same values. A line not yet counted has empty Counted and
// Difference cells, not zero.
QVariant cellData(const StocktakeLine &line, int column, int role) {
    if (role != Qt::DisplayRole && role != kovrel::ExportValueRole)
        return {};
    switch (column) {
    case Name:
        return line.componentName;
    case BarCode:
        return line.barCode;
    case Group:
        return line.groupName;
    case Counted:
        return line.counted ? QVariant(*line.counted) : QVariant(QString());
    case Book:
        return line.bookNow;
    case Difference:
        // The difference is taken against the current book stock.
        return line.counted ? QVariant(line.difference(line.bookNow)) : QVariant(QString());
    }
    return {};
}

// The groups a count covers, as its title says them.
QString groupsText(const QList<int> &groupIds) {
    // An empty selection means the count covers every group.
    if (groupIds.isEmpty())
        return lang(LanguageLine::AllGroups);
    QStringList names;
    // Names follow the group list's order, and ids missing from that list add nothing.
    for (const LookupEntry &group : Session::instance().db().loadGroupList())
        if (groupIds.contains(group.id))
            names << group.name;
    return names.join(QStringLiteral(", "));
}

QString countTitle(int stocktakeId) {
    return lang(LanguageLine::StocktakeNumber).arg(stocktakeId);
}

} // namespace

StocktakeDialog::StocktakeDialog(QWidget *parent) : PopupDialog(parent) {
    setObjectName(QStringLiteral("fStocktake"));
    auto *layout = new QVBoxLayout(body());
    layout->addWidget(buildStartPanel());
    layout->addWidget(buildCountPanel(), 1);
    layout->addWidget(buildButtons());
    resize(780, 540); // inside the smallest main window (790 x 590)
    applyLanguage();
    showState();
}

QWidget *StocktakeDialog::buildStartPanel() {
    m_startPanel = named<QWidget>(body(), "panelStartStocktake");
    // Each group is a checkable item that holds its id in Qt::UserRole; all start unchecked.
    m_groups = named<QListWidget>(m_startPanel, "listStocktakeGroups");
    for (const LookupEntry &group : Session::instance().db().loadGroupList()) {
        auto *item = new QListWidgetItem(group.name, m_groups);
        item->setData(Qt::UserRole, group.id);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    m_start = named<QPushButton>(m_startPanel, "btnStartStocktake");
    connect(m_start, &QPushButton::clicked, this, &StocktakeDialog::startCount);
    auto *layout = new QHBoxLayout(m_startPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_groups, 1);
    layout->addWidget(m_start, 0, Qt::AlignTop);
    return m_startPanel;
}

QWidget *StocktakeDialog::buildCountPanel() {
    m_countPanel = named<QWidget>(body(), "panelStocktakeCount");
    m_info = named<QLabel>(m_countPanel, "labelStocktakeInfo");
    m_scanLabel = named<QLabel>(m_countPanel, "labelStocktakeScan");
    m_scan = named<QLineEdit>(m_countPanel, "edStocktakeScan");
    markAsNoInput(m_scan);
    m_countedLabel = named<QLabel>(m_countPanel, "labelStocktakeCounted");
    m_counted = named<QLineEdit>(m_countPanel, "edStocktakeCounted");
    markAsNoInput(m_counted);
    kovrel::shapeAsNumberField(m_counted, 8);
    m_grid = named<QTableView>(m_countPanel, "gridStocktake");
    // Lines are keyed by componentId, which rowOfId uses after each reload.
    m_model = new RowListModel<StocktakeLine>(
        [](const StocktakeLine &line) { return line.componentId; }, cellData, m_grid);
    kovrel::setUpList(m_grid, m_model, columnWidths);
    // Errors while reading pages of lines appear as a popup.
    connect(m_model, &PagedListModel::readFailed, this, &StocktakeDialog::showPopupError);
    connect(m_scan, &QLineEdit::returnPressed, this, &StocktakeDialog::countScan);
    connect(m_counted, &QLineEdit::returnPressed, this, &StocktakeDialog::typeCounted);

    auto *entry = new QHBoxLayout;
    entry->addWidget(m_scanLabel);
    entry->addWidget(m_scan, 1);
    entry->addWidget(m_countedLabel);
    entry->addWidget(m_counted);
    auto *layout = new QVBoxLayout(m_countPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_info);
    layout->addLayout(entry);
    layout->addWidget(m_grid, 1);
    return m_countPanel;
}

QWidget *StocktakeDialog::buildButtons() {
    auto *panel = new QWidget(body());
    m_printSheets = named<QPushButton>(panel, "btnPrintCountSheets");
    m_exportSheets = named<QPushButton>(panel, "btnExportCountSheets");
    m_import = named<QPushButton>(panel, "btnImportCounts");
    m_apply = named<QPushButton>(panel, "btnApplyStocktake");
    m_cancel = named<QPushButton>(panel, "btnCancelStocktake");
    m_report = named<QPushButton>(panel, "btnPrintStocktakeReport");
    m_close = named<QPushButton>(panel, "btnCloseStocktake");
    connect(m_printSheets, &QPushButton::clicked, this, &StocktakeDialog::printCountSheets);
    connect(m_exportSheets, &QPushButton::clicked, this, &StocktakeDialog::exportCountSheets);
    connect(m_import, &QPushButton::clicked, this, &StocktakeDialog::importCounts);
    connect(m_apply, &QPushButton::clicked, this, &StocktakeDialog::applyCount);
    connect(m_cancel, &QPushButton::clicked, this, &StocktakeDialog::cancelCount);
    connect(m_report, &QPushButton::clicked, this, &StocktakeDialog::printReport);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Two rows, so every caption stays whole in the smallest window: the count sheets, then
    // what ends the count.
    auto *sheets = new QHBoxLayout;
    for (QPushButton *button : {m_printSheets, m_exportSheets, m_import})
        sheets->addWidget(button);
    sheets->addStretch();
    auto *ending = new QHBoxLayout;
    for (QPushButton *button : {m_apply, m_cancel, m_report})
        ending->addWidget(button);
    ending->addStretch();
    ending->addWidget(m_close);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(sheets);
    layout->addLayout(ending);
    return panel;
}

void StocktakeDialog::applyLanguage() {
    PopupDialog::applyLanguage();
    setPopupTitle(lang(LanguageLine::Stocktake));
    m_start->setText(lang(LanguageLine::StartCount));
    m_scanLabel->setText(lang(LanguageLine::ScanOrTypeBarCode));
    m_countedLabel->setText(lang(LanguageLine::CountedPieces));
    m_model->setColumns({{lang(LanguageLine::Component)},
                         {lang(LanguageLine::BarCode)},
                         {lang(LanguageLine::Group)},
                         {lang(LanguageLine::Counted), right},
                         {lang(LanguageLine::BookStock), right},
                         {lang(LanguageLine::Difference), right}});
    m_printSheets->setText(lang(LanguageLine::PrintCountSheets));
    m_exportSheets->setText(lang(LanguageLine::ExportCountSheets));
    m_import->setText(lang(LanguageLine::ImportCountedPieces));
    m_apply->setText(lang(LanguageLine::ApplyStocktake));
    m_cancel->setText(lang(LanguageLine::CancelStocktake));
    m_report->setText(lang(LanguageLine::PrintStocktakeReport));
    m_close->setText(lang(LanguageLine::Close));
    // The info line appears only for an open count and shows its start date and groups.
    if (m_open)
        m_info->setText(
            lang(LanguageLine::StocktakeStarted)
                .arg(kovrel::dateToText(m_open->started.date()), groupsText(m_open->groupIds)));
}

StocktakeService StocktakeDialog::service() const {
    return StocktakeService(Session::instance().db(), Session::currentUserId());
}

// The open count, or the groups to start one; the buttons that fit either.
void StocktakeDialog::showState() {
    // If reading throws, the assignment never happens and m_open keeps its previous value.
    try {
        m_open = service().openStocktake();
    } catch (const MessageError &e) {
        showPopupError(e.message());
    }
    const bool counting = m_open.has_value();
    m_startPanel->setVisible(!counting);
    m_countPanel->setVisible(counting);
    // With no open count, only the report and close buttons stay visible.
    for (QPushButton *button : {m_printSheets, m_exportSheets, m_import, m_apply, m_cancel})
        button->setVisible(counting);
    if (counting) {
        const int id = m_open->id;
        // The reader captures the count's id instead of reading m_open, and it is set again each
        // time showState runs.
        m_model->setPageReader([this, id](const StocktakeLine *after, int limit) {
            return service().linesPage(id, after, limit);
        });
        // Called again here so the info label shows the count just read.
        applyLanguage();
        m_scan->setFocus();
    }
}

// Only a MessageError is caught; any other exception goes on to the caller.
bool StocktakeDialog::runWrite(const std::function<void()> &write) {
    try {
        write();
        return true;
    } catch (const MessageError &e) {
        showPopupError(e.message());
        return false;
    }
}

void StocktakeDialog::startCount() {
    QList<int> groupIds;
    for (int row = 0; row < m_groups->count(); ++row)
        if (m_groups->item(row)->checkState() == Qt::Checked)
            groupIds << m_groups->item(row)->data(Qt::UserRole).toInt();
    // An empty list is passed on unchanged and means all groups; the panels switch only when
    // starting succeeds.
    if (runWrite([&] { service().start(groupIds); }))
        showState();
}

// A scanned code counts one more piece of its component and selects its line.
void StocktakeDialog::countScan() {
    const QString code = m_scan->text().trimmed();
    // The field is cleared before the checks so it is ready for the next scan, even when this code
    // is ignored.
    m_scan->clear();
    if (code.isEmpty() || !m_open)
        return;
    StocktakeLine line;
    // If the service refuses the code, nothing is reloaded or selected.
    if (!runWrite([&] { line = service().countScanned(m_open->id, code); }))
        return;
    m_model->reload();
    const int row = m_model->rowOfId(line.componentId);
    if (row >= 0)
        m_grid->selectRow(row);
    // The notice shows the component and its new counted pieces.
    showNotice(line.componentName + QStringLiteral(": ") + QString::number(*line.counted));
    m_scan->setFocus();
}

// The pieces typed for the selected line.
void StocktakeDialog::typeCounted() {
    const int row = m_grid->currentIndex().row();
    // A line must be selected and the field must hold a number.
    if (!m_open || row < 0 || !popupRequireNumber(m_counted, lang(LanguageLine::CountedPieces)))
        return;
    bool whole = false;
    // Only a whole number is accepted; for example, "2.5" fails toInt and shows an error.
    const int counted = m_counted->text().trimmed().toInt(&whole);
    if (!whole) {
        showPopupError(lang(LanguageLine::EnterWholeNumber));
        return;
    }
    const int componentId = m_model->rowAt(row).componentId;
    if (!runWrite([&] { service().setCounted(m_open->id, componentId, counted); }))
        return;
    m_counted->clear();
    m_model->reload();
    // Selection moves to the next line, but never past the last one: with 10 rows, the line at row
    // 4 moves to row 5, and row 9 stays at row 9.
    m_grid->selectRow(std::min(m_model->rowOfId(componentId) + 1, m_model->rowCount() - 1));
    m_counted->setFocus();
}

void StocktakeDialog::printCountSheets() {
    if (!m_open)
        return;
    const int id = m_open->id;
    // The lines are read when the preview builds the report, not when the button is pressed.
    previewReport([this, id] {
        QList<QVariantList> rows;
        for (const StocktakeLine &line : service().lines(id))
            rows << QVariantList{line.barCode, line.componentName, line.groupName};
        return PreparedReport::of(countSheetReport(shopLogo(Session::instance().folders().program),
                                                   QDateTime::currentDateTime(),
                                                   lang(LanguageLine::CountSheet) +
                                                       QStringLiteral(" - ") + countTitle(id)),
                                  ReportData({"Bar_code", "Comp_name", "Group_name"}, rows));
    });
}

// A workbook of the count's components with an empty column for the pieces; filled in, it
// comes back through importCounts.
void StocktakeDialog::exportCountSheets() {
    if (!m_open)
        return;
    // The suggested file is in the program folder, named with the count-sheet text and the count's
    // id plus ".xlsx".
    const QString path = Dialogs::current().saveFileName(
        lang(LanguageLine::ExportCountSheets),
        QDir(Session::instance().folders().program)
            .filePath(lang(LanguageLine::CountSheet) + QStringLiteral(" %1.xlsx").arg(m_open->id)),
        QStringLiteral("Excel (*.xlsx)"));
    if (path.isEmpty())
        return;
    ExportTable table;
    // These are the same columns as the printed sheet, plus a Counted column that starts empty.
    for (const LanguageLine title : {LanguageLine::BarCode, LanguageLine::Component,
                                     LanguageLine::Group, LanguageLine::Counted})
        table.columns.append({lang(title), true, 120});
    // Reading the lines and writing the file are both guarded, so either failure shows as a popup.
    runWrite([&] {
        for (const StocktakeLine &line : service().lines(m_open->id))
            table.rows.append({line.barCode, line.componentName, line.groupName, QVariant()});
        writeXlsx(table, lang(LanguageLine::CountSheet), path);
    });
}

void StocktakeDialog::importCounts() {
    if (!m_open)
        return;
    const QString path = Dialogs::current().openFileName(
        lang(LanguageLine::ImportCountedPieces), Session::instance().folders().program,
        QStringLiteral("Excel, CSV (*.xlsx *.csv)"));
    if (path.isEmpty())
        return;
    QStringList refused;
    if (!runWrite([&] {
            // The first row is dropped as the header, matching the header row the export writes.
            // The service returns the rows it refused.
            const importfile::TableFile file = importfile::readTableFile(path);
            refused = service().importCounts(m_open->id, file.rows.mid(1));
        }))
        return;
    m_model->reload();
    // The notice gives the number of refused rows, and the warning then lists them one per line.
    showNotice(lang(LanguageLine::CountsImported).arg(refused.size()));
    if (!refused.isEmpty())
        Dialogs::current().showWarning(refused.join(u'\n'));
}

// Asked before anything is written; where stock moved since the count started, how the
// counted pieces meet it.
void StocktakeDialog::applyCount() {
    if (!m_open)
        return;
    QList<StocktakeLine> moved;
    int counted = 0;
    if (!runWrite([&] {
            // Both reads happen before any question is asked, so a failure stops before anything
            // is written.
            moved = service().movedSinceStart(m_open->id);
            counted = service().countedLines(m_open->id);
        }))
        return;
    if (!Dialogs::current().askYesNo(lang(LanguageLine::QuestionApplyStocktake).arg(counted),
                                     Dialogs::Question::Destructive))
        return;
    // Now is the default; only a "no" to the second question, which is asked only when stock
    // moved, switches to AtStart.
    CountMoment moment = CountMoment::Now;
    if (!moved.isEmpty()) {
        QStringList names;
        // At most ten lines are named, as "name start -> now", but the question gives the full
        // count of moved lines.
        for (const StocktakeLine &line : moved.mid(0, 10))
            names << QStringLiteral("%1 %2 -> %3")
                         .arg(line.componentName)
                         .arg(line.bookAtStart)
                         .arg(line.bookNow);
        if (!Dialogs::current().askYesNo(lang(LanguageLine::QuestionCountedNow)
                                             .arg(moved.size())
                                             .arg(names.join(QStringLiteral("; ")))))
            moment = CountMoment::AtStart;
    }
    // A copy is kept because the showState call after applying replaces m_open; the stamp goes to
    // the service with the id.
    const Stocktake applied = *m_open;
    if (!runWrite([&] { service().apply(applied.id, applied.stamp, moment); }))
        return;
    showNotice(lang(LanguageLine::StocktakeApplied));
    showState();
}

void StocktakeDialog::cancelCount() {
    if (!m_open || !Dialogs::current().askYesNo(lang(LanguageLine::QuestionCancelStocktake),
                                                Dialogs::Question::Destructive))
        return;
    // A copy for the same reason as in applyCount.
    const Stocktake open = *m_open;
    if (runWrite([&] { service().cancel(open.id, open.stamp); }))
        showState();
}

// The differences of the last applied count, in pieces and at the buy price then; the
// totals are added from the printed figures.
void StocktakeDialog::printReport() {
    std::optional<Stocktake> last;
    // With no applied count, or a failed read, nothing is printed.
    if (!runWrite([&] { last = service().lastApplied(); }) || !last)
        return;
    const int id = last->id;
    previewReport([this, id] {
        QList<QVariantList> rows;
        int pieces = 0;
        double value = 0;
        for (const StocktakeLine &line : service().lines(id)) {
            // Lines that were not counted, or that needed no change, are left out of the report.
            if (!line.counted || line.adjustment == 0)
                continue;
            // Each value is rounded as printed before it is summed, so the totals match the rows.
            const double lineValue = kovrel::shownAmount(line.adjustment * line.buyPrice);
            // The six values fill the report fields c0 to c5 in this order.
            rows << QVariantList{line.componentName, line.bookAtApply, *line.counted,
                                 line.adjustment,    line.buyPrice,    lineValue};
            pieces += line.adjustment;
            value += lineValue;
        }
        return PreparedReport::of(
            stocktakeReport(shopLogo(Session::instance().folders().program),
                            QDateTime::currentDateTime(),
                            {countTitle(id), QString::number(pieces), kovrel::formatAmount(value)}),
            ReportData({"c0", "c1", "c2", "c3", "c4", "c5"}, rows));
    });
}
