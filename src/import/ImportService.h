#pragma once

#include "import/ImportFields.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Database;

enum class ImportMode { InsertOrUpdate, InsertOnly, UpdateOnly };
// Automatic: by bar code when the file maps one (components), else by name.
enum class MatchKey { Automatic, BarCode, Name };
enum class OnRefusal { Skip, Stop };

struct ImportOptions {
    ImportMode mode = ImportMode::InsertOrUpdate;
    MatchKey matchKey = MatchKey::Automatic;
    OnRefusal onRefusal = OnRefusal::Skip;
    bool createMissingReferences = false; // groups and manufacturers named by components
    bool dryRun = true;                   // everything is checked and rolled back
};

// What is imported: the file's header row and data rows (row i of `rows` is the file's row
// i + 2), the mapping of its columns and the choices.
struct ImportRequest {
    ImportKind kind = ImportKind::Components;
    QString fileName; // kept with the batch
    QStringList headers;
    QList<QStringList> rows;
    ColumnMapping mapping;
    ImportOptions options;
    int creatorId = 0;
};

// A row the import did not take, with where and why, in the user's language.
struct RefusedRow {
    int rowNumber = 0; // as the spreadsheet numbers it (the header is row 1)
    QString column;    // the file's header of the column at fault; empty for the whole row
    QString reason;
    QStringList cells; // the row as read, to be fixed and imported again
};

struct ImportResult {
    int inserted = 0;
    int updated = 0;
    int unchanged = 0;
    int createdReferences = 0; // groups and manufacturers made for components
    QList<RefusedRow> refused;
    bool dryRun = true;
    bool stopped = false; // a refusal stopped the run: nothing was written
    int batch = 0;        // the batch number written; 0 for a dry or stopped run
};

struct ImportBatch {
    int id = 0;
    QString kindCode;
    QString fileName;
    QDateTime when;
};

// A row an undo left as it is, and why.
struct KeptRow {
    enum class Reason { UsedByDocuments, ChangedSince };
    QString table;
    int id = 0;
    QString name;
    Reason reason = Reason::ChangedSince;
};

struct UndoResult {
    int batch = 0;
    int deleted = 0;  // rows the batch inserted
    int reverted = 0; // rows the batch updated, given back their former values
    int kept = 0;     // rows already used by documents, or changed since the import
    QList<KeptRow> keptRows;
};

// Imports rows of a file into one of the catalogue's tables with the rules of its entry
// screen, in one transaction, and takes the last batch back.
class ImportService {
public:
    explicit ImportService(Database &db) : m_db(db) {}

    // progress(done, total) is called now and then while the rows are written.
    ImportResult run(const ImportRequest &request,
                     const std::function<void(int, int)> &progress = {});

    // The newest batch that has not been undone.
    std::optional<ImportBatch> lastBatch();
    // Deletes the rows the last batch inserted where nothing refers to them yet and gives the
    // rows it updated their former values, unless they were changed since. UserError when
    // there is no batch to undo.
    UndoResult undoLastBatch();

private:
    Database &m_db;
};

// The refused rows as a table to save (CSV or XLSX): the file's headers, then "Row",
// "Column" and "Reason"; the rows' cells are cut or filled to columnCount.
QStringList refusedReportHeaders(const QStringList &fileHeaders);
QList<QStringList> refusedReportRows(const ImportResult &result, int columnCount);
