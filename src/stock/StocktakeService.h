#pragma once

#include "data/Database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// A count of the stock as it is stored.
struct Stocktake {
    enum class Status { Counting = 0, Applied = 1, Cancelled = 2 };
    int id = 0;
    QDateTime started;
    QList<int> groupIds; // empty: every component
    Status status = Status::Counting;
    QDateTime applied;
    int stamp = 0;
};

// One component of a count.
struct StocktakeLine {
    int componentId = 0;
    QString componentName;
    QString barCode;
    QString groupName;
    int bookAtStart = 0;
    std::optional<int> counted; // none until counted
    int bookNow = 0;            // the component's stock as the list was read
    int bookAtApply = 0;        // once applied
    int adjustment = 0;         // once applied
    double buyPrice = 0;        // now; once applied, the price then
    QString nameSort;           // where the line stands in the list (the name's sort key)

    // The difference the count shows: counted less the stock it is measured against.
    int difference(int book) const { return counted ? *counted - book : 0; }
};

// How the counted pieces meet stock that moved while the count went on.
enum class CountMoment {
    Now,     // the shelves were counted as the stock stands now: counted less the stock now
    AtStart, // they were counted as the count started: the movements since stay on top
};

// Counting the stock: a count for all components or chosen groups, the pieces counted by scan,
// by typing or from a workbook, and the adjustments applied to the stock through the ledger.
class StocktakeService {
public:
    StocktakeService(Database &db, int employeeId);

    // Starts a count of the components of the groups (none: of all) with their stock now.
    // Refused while another count is open: two counts of one shelf cannot both be right.
    int start(const QList<int> &groupIds);
    // The count not applied or cancelled yet; none when there is none.
    std::optional<Stocktake> openStocktake();
    std::optional<Stocktake> read(int stocktakeId);

    // One scanned piece: the component of the bar code counts one more. Returns its line;
    // refused when no component has the code or the count does not take its group.
    StocktakeLine countScanned(int stocktakeId, const QString &barCode);
    // The pieces typed for a component of the count (0 and more).
    void setCounted(int stocktakeId, int componentId, int counted);
    // Counts read from a workbook: each row names a component by bar code or name and gives
    // its pieces. Returns the rows refused ("row: reason"); the others are counted.
    QStringList importCounts(int stocktakeId, const QList<QStringList> &rows);

    // The lines of the count by component name, with the stock now.
    QList<StocktakeLine> lines(int stocktakeId);
    // The page of those lines after `after` (nullptr: from the first), at most `limit`.
    QList<StocktakeLine> linesPage(int stocktakeId, const StocktakeLine *after, int limit);
    // The last count applied; none before the first.
    std::optional<Stocktake> lastApplied();
    // How many components of the count were counted.
    int countedLines(int stocktakeId);
    // The counted lines whose stock moved since the count started.
    QList<StocktakeLine> movedSinceStart(int stocktakeId);

    // Applies the counted lines while the count still carries seenStamp: each component's
    // stock moves by the counted pieces less its stock now (CountMoment::Now) or at the start
    // (AtStart), through the ledger with the count's number. Components not counted stay.
    void apply(int stocktakeId, int seenStamp, CountMoment moment);
    void cancel(int stocktakeId, int seenStamp);

private:
    StocktakeLine lineOf(int stocktakeId, int componentId);
    void requireCounting(int stocktakeId);

    Database &m_db;
    int m_employeeId;
};
