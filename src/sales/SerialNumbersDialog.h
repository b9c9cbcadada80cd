#pragma once

#include "sales/SerialNumberList.h"
#include "ui/PopupDialog.h"

class QListWidget;
class QListWidgetItem;
class QTableWidget;
class QTableWidgetItem;

// The serial numbers of the sale on screen, one grid line per sale row that held a component:
// the row's key (hidden), the component's name and the serial numbers typed for it. The grid
// always ends with one empty line, which cannot be typed into.
class SerialNumbersDialog : public PopupDialog {
    Q_OBJECT
public:
    explicit SerialNumbersDialog(QWidget *parent = nullptr);

    // The list the grid shows and edits; it lives as long as the sale on screen.
    SerialNumberList &list() { return m_list; }
    const SerialNumberList &list() const { return m_list; }
    // Shows the list in the grid (after the list was changed from outside).
    void refreshGrid();
    // Shows the grid modally; what is typed stays in the list however the dialog closes.
    void showSerialNumbers();
    void applyLanguage() override;

private:
    void takeTypedText(QTableWidgetItem *item);
    // The pieces in stock of the current line's component, those on the sale left out.
    void showPiecesInStock();
    void pickPiece(QListWidgetItem *item);

    QTableWidget *m_grid = nullptr;
    QListWidget *m_inStock = nullptr;
    SerialNumberList m_list;
    bool m_filling = false;
};
