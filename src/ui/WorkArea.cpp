#include "ui/WorkArea.h"

#include "core/Errors.h"
#include "ui/Messages.h"

#include <QHeaderView>
#include <QTableView>

WorkArea::WorkArea(const QString &panelName, int screenCode, int titleLine, QWidget *parent)
    : QFrame(parent), m_screenCode(screenCode), m_titleLine(titleLine) {
    setObjectName(panelName);
    setProperty("tag", -1);
    setFrameShape(QFrame::NoFrame);
}

void WorkArea::fitGrids(int availableWidth) {
    for (QTableView *grid : m_fittedGrids)
        fitGridColumns(grid, availableWidth);
}

void fitGridColumns(QTableView *grid, int availableWidth) {
    const QHeaderView *header = grid->horizontalHeader();
    const int columns = header->count();
    int total = 0, visible = 0;
    for (int c = 0; c < columns; ++c) {
        total += header->sectionSize(c) + (grid->showGrid() ? 1 : 0);
        if (!grid->isColumnHidden(c))
            ++visible;
    }
    if (grid->verticalHeader()->isVisible())
        total += 11;
    if (visible == 0)
        return;
    const int share = (availableWidth - total) / visible;
    for (int c = 0; c < columns; ++c)
        if (!grid->isColumnHidden(c))
            grid->setColumnWidth(c, std::max(7, header->sectionSize(c) + share));
}

bool runScreenWrite(const std::function<void()> &write, const std::function<void()> &reread) {
    try {
        write();
        return true;
    } catch (const RowChangedError &e) {
        kovrel::showError(e.message());
        if (reread)
            reread();
    } catch (const UserError &e) {
        kovrel::showError(e.message());
    }
    return false;
}

int rowAfterReread(const QList<int> &listedIds, int id, int previousRow) {
    if (listedIds.isEmpty())
        return -1;
    const int row = listedIds.indexOf(id);
    if (row >= 0)
        return row;
    return std::clamp(previousRow, 0, static_cast<int>(listedIds.size()) - 1);
}
