#pragma once

#include "export/ExportWriters.h"

#include <QString>

class QTableView;
class QWidget;

// What a list screen offers for export: its grid (columns, hidden columns, widths and the
// list model behind it), the XML record name and the proposed file name's stem.
struct ListExportSource {
    ListExportSource(QTableView *grid, QString recordName, QString fileStem,
                     QString xmlFileStem = {})
        : grid(grid), recordName(std::move(recordName)), fileStem(std::move(fileStem)),
          xmlFileStem(std::move(xmlFileStem)) {}

    QTableView *grid;
    QString recordName;
    QString fileStem;
    QString xmlFileStem; // the stem of an XML file when it differs from fileStem
};

enum class ExportFormat { Xml, Rtf, Html, TabText, Xlsx, Csv };

// The grid's columns as they are on screen and every row of its list as filtered and sorted
// (not only the rows loaded so far).
ExportTable exportTableOf(const QTableView &grid);

// Asks for the file (and, for RTF, HTML and tab text, the title and footer) and writes it.
// Cancelling stops without a message; a failure is shown and leaves no file.
void exportList(ExportFormat format, const ListExportSource &source);

// The export menu under the button (its lower left corner); the chosen entry exports.
void showExportMenu(QWidget *button, const ListExportSource &source);
