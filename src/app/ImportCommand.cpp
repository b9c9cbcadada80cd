/*
 * Runs an import from the command line without windows. It resolves the import kind, reads the
 * table file into an ImportRequest with its header row, data rows, column mapping and options,
 * opens the shop database, runs ImportService, and writes a summary plus one line per refused row.
 * The exit code is 2 for an unknown kind, 1 when any row was refused or a UserError stopped the
 * run, and 0 otherwise.
 */
#include "app/ImportCommand.h"

#include "app/Startup.h"
#include "core/Errors.h"
#include "core/InitFile.h"
#include "data/Database.h"
#include "data/Session.h"
#include "import/ImportFiles.h"
#include "import/ImportService.h"

#include <QDir>
#include <QTextStream>

namespace {

ImportMode modeNamed(const QString &name) {
    if (name == QLatin1String("insert"))
        return ImportMode::InsertOnly;
    if (name == QLatin1String("update"))
        return ImportMode::UpdateOnly;
    // Any other text, an empty one included, means insert or update.
    return ImportMode::InsertOrUpdate;
}

// The rows written by a window-less run name the shop's first administrator as creator.
int firstAdministrator(Database &db) {
    return db.scalar(QStringLiteral("SELECT min(employee_id) FROM employee WHERE admin=1")).toInt();
}

ImportRequest requestFor(const kovrel::CommandLine &command, ImportKind kind) {
    // The file is read before the database is opened, so an unreadable or empty file is reported
    // without touching the database.
    const importfile::TableFile file = importfile::readTableFile(command.importFile);
    if (file.rows.isEmpty())
        throw UserError(QStringLiteral("%1 holds no header row.").arg(command.importFile));
    ImportRequest request;
    request.kind = kind;
    // dirName gives the last part of the path, which here is the file's own name.
    request.fileName = QDir(command.importFile).dirName();
    request.headers = file.rows.first();
    request.rows = file.rows.mid(1);
    const ImportKindInfo &info = importKindInfo(kind);
    // Without a mapping file, columns are matched by their header names; with one, the stored
    // mapping is applied to these headers.
    request.mapping = command.importMap.isEmpty()
                          ? mapHeaders(info, request.headers)
                          : loadMapping(info, request.headers, command.importMap);
    request.options.mode = modeNamed(command.importMode);
    request.options.dryRun = command.importDryRun;
    request.options.createMissingReferences = command.importCreateMissing;
    return request;
}

void report(const ImportResult &result, QTextStream &output) {
    // For example: "kovrel: imported: 3 new, 1 updated, 0 unchanged, 2 refused (batch 7)". A dry
    // run says nothing was changed but counts the same way.
    output << (result.dryRun ? "kovrel: dry run, nothing was changed: " : "kovrel: imported: ")
           << result.inserted << " new, " << result.updated << " updated, " << result.unchanged
           << " unchanged, " << result.refused.size() << " refused";
    if (result.createdReferences > 0)
        output << ", " << result.createdReferences << " groups or manufacturers made";
    if (result.batch > 0)
        output << " (batch " << result.batch << ")";
    output << "\n";
    for (const RefusedRow &row : result.refused)
        output << "row " << row.rowNumber << (row.column.isEmpty() ? "" : ", " + row.column) << ": "
               << row.reason << "\n";
}

} // namespace

int kovrel::importFromCommandLine(const QString &installationFolder, const CommandLine &command,
                                  QTextStream &output, QTextStream &errors) {
    const std::optional<ImportKind> kind = importKindFromCode(command.importKind);
    if (!kind) {
        // Checked first, since every later step depends on the kind.
        errors << "kovrel: unknown import kind \"" << command.importKind
               << "\"; use components, groups, manufacturers, companies or customers.\n";
        return 2;
    }
    const ProgramFolders folders = ProgramFolders::under(installationFolder);
    const InitFileResult settings =
        readInitFile(QDir(installationFolder).filePath(QStringLiteral("initFile.vq")));
    try {
        ImportRequest request = requestFor(command, *kind);
        Database db(shopDatabaseConnection(settings.settings, folders, DatabaseUse::Start),
                    QStringLiteral("import"));
        request.creatorId = firstAdministrator(db);
        const ImportResult result = ImportService(db).run(request);
        report(result, output);
        // A dry run with refused rows also exits with 1.
        return result.refused.isEmpty() ? 0 : 1;
    } catch (const UserError &e) {
        // Errors go to the error stream while the summary goes to output, so the two can be
        // redirected separately.
        errors << "kovrel: " << e.message() << "\n";
        return 1;
    }
}
