#pragma once

#include "stock/StockHistoryService.h"
#include "ui/PagedListModel.h"
#include "ui/PopupDialog.h"

#include <optional>

class QPushButton;
class QTableView;

// The stock history of one component: every movement, newest first, with its cause, its
// document, the pieces and the stock after it. Enter, a double click or "Open document" on a
// receipt's or a sale's row closes the window with that document chosen.
class StockHistoryDialog : public PopupDialog {
    Q_OBJECT
public:
    StockHistoryDialog(int componentId, const QString &componentName, QWidget *parent = nullptr);

    void applyLanguage() override;

    // The document to open, after the window closed with one chosen.
    struct ChosenDocument {
        stockledger::DocumentKind kind;
        int id;
    };
    std::optional<ChosenDocument> chosenDocument() const { return m_chosen; }

private:
    void openDocumentAt(int row);

    int m_componentId;
    QString m_componentName;
    QTableView *m_grid;
    RowListModel<StockMovementRow> *m_model;
    QPushButton *m_open;
    QPushButton *m_close;
    std::optional<ChosenDocument> m_chosen;
};
