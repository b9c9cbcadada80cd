/*
 * Builds the export menu of a list screen and carries one chosen export to its file. The menu's
 * entries come from the format table; the chosen format asks for a file, plus a title and footer
 * for some formats. The grid is then read into an ExportTable holding every row, and the matching
 * writer builds the file. The folder of the last export is kept for the session and proposes the
 * next file's folder. A failure is shown as an error, and a writer's notes about what it changed
 * are shown once the file is written.
 */
#include "export/ListExport.h"

#include "core/Errors.h"
#include "data/Session.h"
#include "export/ExportDialog.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"
#include "ui/PagedListModel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QStandardPaths>
#include <QTableView>

namespace {

// One export format: its menu action's object name, its caption, the extension and file type of
// the file filter, and whether it opens the export dialog for a title and footer instead of the
// plain save dialog.
struct FormatEntry {
    ExportFormat format;
    const char *actionName;
    std::optional<LanguageLine> line; // none: the built-in caption stays in every language
    const char *builtInCaption;       // only for a format without a line
    const char *extension;
    const char *fileType;
    bool asksTitle;
};

// The menu lists the formats in this order; entryOf takes the first match, so each format is
// listed once.
const FormatEntry formatEntries[] = {
    {ExportFormat::Xml, "ExportasXMLComponent", LanguageLine::ExportAsXml, nullptr, ".xml",
     "XML files", false},
    {ExportFormat::Rtf, "ExportasRTFfileComponent", LanguageLine::ExportAsRtf, nullptr, ".rtf",
     "RTF files", true},
    {ExportFormat::Html, "ExportasHTML", LanguageLine::ExportAsHtml, nullptr, ".html", "HTML files",
     true},
    {ExportFormat::TabText, "ExportasXLS", std::nullopt, "Export as XLS", ".xls", "Excel files",
     true},
    {ExportFormat::Xlsx, "ExportasXLSX", LanguageLine::ExportAsXlsx, nullptr, ".xlsx",
     "Excel workbooks", false},
    {ExportFormat::Csv, "ExportasCSV", LanguageLine::ExportAsCsv, nullptr, ".csv", "CSV files",
     false},
};

const FormatEntry &entryOf(ExportFormat format) {
    for (const FormatEntry &entry : formatEntries)
        if (entry.format == format)
            return entry;
    // A format missing from the table falls back to the first entry, XML.
    return formatEntries[0];
}

QString captionOf(const FormatEntry &entry) {
    return entry.line ? kovrel::lang(*entry.line) : QString::fromLatin1(entry.builtInCaption);
}

QString fileFilterOf(const FormatEntry &entry) {
    // For the CSV entry this gives "CSV files (*.csv);;ALL Files (*)".
    return QStringLiteral("%1 (*%2);;ALL Files (*)")
        .arg(QLatin1String(entry.fileType), QLatin1String(entry.extension));
}

// The folder of the last export this session; the documents folder before the first.
QString &lastExportFolder() {
    // Empty until exportList sets it after the first chosen file, and kept only while the program
    // runs.
    static QString folder;
    return folder;
}

QString proposedFile(const FormatEntry &entry, const ListExportSource &source) {
    QString folder = lastExportFolder();
    if (folder.isEmpty())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The fallback order is the last export folder, then the documents folder, then the home
    // folder when neither is usable.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QDir::homePath();
    // Only XML may use its own stem, and only when the source gives one; fileStem "Debts" with CSV
    // proposes "<folder>/Debts.csv".
    const QString stem = entry.format == ExportFormat::Xml && !source.xmlFileStem.isEmpty()
                             ? source.xmlFileStem
                             : source.fileStem;
    return QDir(folder).filePath(stem + QLatin1String(entry.extension));
}

// Every row of a model that is not a paged list: what it has loaded after fetching the rest.
QList<QVariantList> modelRows(QAbstractItemModel &model) {
    // Fetching to the end puts the rows not yet loaded into the export as well.
    while (model.canFetchMore({}))
        model.fetchMore({});
    QList<QVariantList> rows;
    for (int r = 0; r < model.rowCount(); ++r) {
        QVariantList values;
        for (int c = 0; c < model.columnCount(); ++c) {
            const QModelIndex index = model.index(r, c);
            const QVariant value = model.data(index, kovrel::ExportValueRole);
            // A model that gives no export value for a cell contributes its display text instead.
            values.append(value.isValid() ? value : model.data(index, Qt::DisplayRole));
        }
        rows.append(values);
    }
    return rows;
}

struct Document {
    QString path;
    QString title;
    QString footer;
};

// The file (and title and footer) the user chose; an empty path when cancelled.
Document askDocument(const FormatEntry &entry, const ListExportSource &source) {
    const QString proposed = proposedFile(entry, source);
    // Formats without a title take their path straight from the save dialog, with an empty title
    // and footer.
    if (!entry.asksTitle)
        return {Dialogs::current().saveFileName(captionOf(entry), proposed, fileFilterOf(entry)),
                {},
                {}};
    ExportDialog dialog(source.grid->window());
    // A dialog closed without a file gives an empty Document, which makes exportList stop.
    if (!dialog.openForExport(proposed, fileFilterOf(entry)))
        return {};
    return {dialog.documentFileName(), dialog.documentTitle(), dialog.documentFooter()};
}

ExportNotes writeDocument(ExportFormat format, const ExportTable &table,
                          const ListExportSource &source, const Document &document) {
    // Only the XML, HTML and XLSX writers report notes; the other formats fall through to empty
    // notes, so nothing is reported for them.
    switch (format) {
    case ExportFormat::Xml:
        return writeXml(table, source.recordName, document.path);
    case ExportFormat::Rtf:
        writeRtf(table, document.title, document.footer, document.path);
        break;
    case ExportFormat::Html: {
        // Without a session the page gets no style text.
        const QString style = Session::hasInstance()
                                  ? htmlStyleText(Session::instance().folders().program)
                                  : QString();
        return writeHtml(table, document.title, document.footer, style, document.path);
    }
    case ExportFormat::TabText:
        writeTabText(table, document.title, document.footer, document.path);
        break;
    case ExportFormat::Xlsx:
        return writeXlsx(table, source.fileStem, document.path);
    case ExportFormat::Csv:
        writeCsv(table, document.path);
        break;
    }
    return {};
}

// A file written whole says nothing; one the writer had to change says what changed.
void tellWhatTheFileChanged(const ExportNotes &notes) {
    QStringList changes;
    // Three replaced characters and two cut cells give two lines in one message; with no changes
    // at all, no message appears.
    if (notes.replacedCharacters > 0)
        changes << kovrel::lang(LanguageLine::UnwritableCharactersReplaced)
                       .arg(notes.replacedCharacters);
    if (notes.shortenedCells > 0)
        changes << kovrel::lang(LanguageLine::LongTextsCut)
                       .arg(notes.shortenedCells)
                       .arg(workbookMaxCellText);
    if (!changes.isEmpty())
        Dialogs::current().showPlainMessage(changes.join(u'\n'));
}

} // namespace

ExportTable exportTableOf(const QTableView &grid) {
    ExportTable table;
    table.font = grid.font();
    QAbstractItemModel *model = grid.model();
    // Without a model the table has only the font, with no columns and no rows.
    if (!model)
        return table;
    for (int c = 0; c < model->columnCount(); ++c) {
        const bool hidden = grid.isColumnHidden(c);
        table.columns.append(
            {model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), !hidden,
             hidden ? grid.horizontalHeader()->defaultSectionSize() : grid.columnWidth(c)});
    }
    // A paged list hands over every row it has, not only its loaded pages; any other model is
    // fetched to the end.
    if (auto *paged = qobject_cast<PagedListModel *>(model))
        table.rows = paged->everyRowValues();
    else
        table.rows = modelRows(*model);
    return table;
}

void exportList(ExportFormat format, const ListExportSource &source) {
    if (!source.grid)
        return;
    const FormatEntry &entry = entryOf(format);
    const Document document = askDocument(entry, source);
    if (document.path.isEmpty())
        return;
    // The folder is remembered as soon as the file is chosen, even if writing then fails.
    lastExportFolder() = QFileInfo(document.path).absolutePath();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Reading the grid happens inside the try as well, so its failures are shown like a writer's.
    try {
        const ExportNotes notes =
            writeDocument(format, exportTableOf(*source.grid), source, document);
        // The cursor is restored on both paths before any message appears, so no dialog opens
        // under the wait cursor.
        QApplication::restoreOverrideCursor();
        tellWhatTheFileChanged(notes);
    } catch (const std::exception &error) {
        QApplication::restoreOverrideCursor();
        Dialogs::current().showError(QString::fromUtf8(error.what()));
    }
}

void showExportMenu(QWidget *button, const ListExportSource &source) {
    QMenu menu(button);
    menu.setObjectName(QStringLiteral("menuExport"));
    for (const FormatEntry &entry : formatEntries) {
        QAction *action = menu.addAction(captionOf(entry));
        action->setObjectName(QLatin1String(entry.actionName));
        action->setData(static_cast<int>(entry.format));
    }
    QPoint below = button->mapToGlobal(QPoint(0, button->height()));
    // One pixel up, so the menu opens on the button's bottom edge rather than just below it.
    below.ry() -= 1;
    // Each action's data holds its format as an int; dismissing the menu returns no action, and
    // nothing is exported.
    if (QAction *chosen = Dialogs::current().chooseMenuEntry(menu, below))
        exportList(static_cast<ExportFormat>(chosen->data().toInt()), source);
}
