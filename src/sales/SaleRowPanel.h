#pragma once

#include "data/Database.h"
#include "ui/ChoiceListModel.h"

#include <QList>
#include <QScrollArea>
#include <functional>

class SaleRowBox;

// What fills the rows: the groups in their order and where each row's entries come from. The
// entries are read when a row is first opened, typed into or searched, never all up front.
struct SaleRowSource {
    static constexpr int anyComponentRow = -1;

    LookupList groups;                // by name: group row N is groups[N - 1]
    QList<int> groupsWithEntries;     // the groups with active components; the others' rows are off
    bool anyComponentEntries = false; // whether the any-component rows list anything
    // The entries of a group's row, or of an any-component row for anyComponentRow.
    std::function<ChoiceListSource(int groupId)> entriesOf;
    QString anyComponentCaption;
    int anyComponentRows = 6; // settings line 1; 0 or less makes none
    int boxWidth = 170;       // settings line 0
    bool rightToLeft = false; // settings line 16
    int charSet = 1;
};

// The sale rows of the sale screen (scroll box "ScrollBox1"): one box per component group
// ("cbOut" + N) and the any-component boxes ("cbOutAll" + N), placed left to right and wrapped
// at the panel's width. A stored sale or configuration with more lines than the rows can take
// gets extra any-component rows, which go again when the rows are cleared.
class SaleRowPanel : public QScrollArea {
    Q_OBJECT
public:
    explicit SaleRowPanel(QWidget *parent = nullptr);

    // Creates the missing boxes, drops surplus ones and refills every box's entries.
    void rebuild(const SaleRowSource &source);
    // Destroys every box (the groups changed): the next rebuild makes them again.
    void dropRows();
    bool hasRows() const { return !m_groupRows.isEmpty() || !m_anyRows.isEmpty(); }

    // Every box back to its placeholder entry with its values reset; extra rows go.
    void clearRows();

    // Group rows first, then any-component rows, each in ascending number.
    QList<SaleRowBox *> rowsInOrder() const;
    QList<SaleRowBox *> selectedRows() const;
    bool hasSelectedRow() const { return !selectedRows().isEmpty(); }
    // Group row N of the group, nullptr when the group has no row.
    SaleRowBox *groupRowOf(int groupId) const;
    // The first any-component row whose placeholder entry is chosen; a new extra row when
    // every one holds a component.
    SaleRowBox *freeAnyComponentRow();
    // The row a line of a stored sale or configuration goes to: its group row while that is
    // free, else the next free any-component row.
    SaleRowBox *rowForLine(int groupId);

    // The key under which the row's serial numbers are kept.
    static QString serialKeyOf(const SaleRowBox *row);
    static bool isSelected(const SaleRowBox *row);

    // Selects the component in the row without a choice signal; when the row does not offer
    // it (made inactive since), it is added under `name` so that nothing is lost.
    void selectComponent(SaleRowBox *row, int componentId, const QString &name);
    // Whether the row's list offers the component.
    static bool offers(const SaleRowBox *row, int componentId);

signals:
    // The user chose an entry in a row (or a search found one).
    void componentChosen(SaleRowBox *row);
    // A row's quantity or rebate changed.
    void amountChanged();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    SaleRowBox *createRow(int number, bool anyComponentRow);
    void fillRow(SaleRowBox *row, const QString &caption, bool hasEntries, int groupId);
    void fitRowWidth(SaleRowBox *row, int panelWidth) const;
    void placeRows();
    // Places the rows once control returns to the event loop: a box fits its chosen name.
    void placeRowsSoon();

    QWidget *m_canvas;
    QList<SaleRowBox *> m_groupRows;
    QList<SaleRowBox *> m_anyRows;
    int m_regularAnyRows = 0;
    bool m_placingScheduled = false;
    SaleRowSource m_source;
};
