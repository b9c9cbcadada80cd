// Measures the list queries a shop uses all day on a catalogue of realistic size and on a
// large one: names are compared through their stored folded keys and sorted by their stored
// sort keys, so equality, prefix search and the list in name order are served by indexes.
#include "catalogue/ComponentService.h"
#include "core/Stamps.h"
#include "data/Database.h"
#include "data/Session.h"
#include "data/TextSql.h"
#include "lang/LanguageTable.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

namespace {

// dir is declared first, so it is destroyed last, after the session and the database that use its
// file.
struct Catalogue {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Session> session;

    // Installs 400 placeholder language lines, then adds 40 groups and the components in one
    // transaction. Component i is named "Čip model i rev i%7" and gets the barcode "860" plus i
    // padded to nine digits: i = 12345 gives "860000012345".
    explicit Catalogue(int components) {
        QStringList lines;
        for (int i = 0; i < 400; ++i)
            lines << QStringLiteral("line %1").arg(i);
        LanguageTable::instance().setLines(lines);
        ConnectionSettings settings;
        settings.sqliteFile = dir.filePath(QStringLiteral("kovreldb.db"));
        settings.creation = DatabaseCreation::InExistingFolder;
        db = std::make_unique<Database>(settings, QStringLiteral("bench-%1").arg(components));
        session = std::make_unique<Session>(ProgramFolders::under(dir.path()));
        session->setDatabase(db.get());
        Transaction transaction(*db);
        for (int g = 1; g <= 40; ++g)
            db->insertRow(QStringLiteral("grupe"),
                          {{"group_name", QStringLiteral("Grupa %1").arg(g)}, {"random", g}});
        for (int i = 0; i < components; ++i)
            db->insertRow(QStringLiteral("component"),
                          {{"comp_name", QStringLiteral("Čip model %1 rev %2").arg(i).arg(i % 7)},
                           {"number", i % 50},
                           {"buy_price", 10.0 + i % 100},
                           {"sell_price", 12.5 + i % 100},
                           {"f_group_id", 1 + i % 40},
                           {"aktivna", 1},
                           {"barkod", QStringLiteral("860%1").arg(i, 9, 10, QChar(u'0'))},
                           {"random", kovrel::nextRandomStamp()}});
        transaction.commit();
    }
};

// One catalogue per size, built once for every case that uses it.
Catalogue &catalogueOf(const benchmark::State &state) {
    // Catalogues are keyed by the benchmark argument, built on first use and kept for the life of
    // the process.
    static std::map<int, std::unique_ptr<Catalogue>> catalogues;
    const int components = static_cast<int>(state.range(0));
    auto &catalogue = catalogues[components];
    if (!catalogue)
        catalogue = std::make_unique<Catalogue>(components);
    return *catalogue;
}

void componentSearchByName(benchmark::State &state) {
    Catalogue &catalogue = catalogueOf(state);
    ComponentService service(*catalogue.db);
    ComponentFilter filter;
    filter.searchField = ComponentFilter::ByName;
    // The search text mixes letter case, so it matches only through the folded name keys.
    filter.searchText = QStringLiteral("čIP MODEL 12");
    for (auto _ : state)
        benchmark::DoNotOptimize(service.listComponents(filter));
    // Items are counted as catalogue rows per iteration.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(componentSearchByName)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void componentListSortedByName(benchmark::State &state) {
    Catalogue &catalogue = catalogueOf(state);
    ComponentService service(*catalogue.db);
    const ComponentFilter filter;
    for (auto _ : state)
        benchmark::DoNotOptimize(service.listComponents(filter));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(componentListSortedByName)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The name order alone, without turning the rows into list rows: what the sort costs.
void componentIdsInNameOrder(benchmark::State &state) {
    Catalogue &catalogue = catalogueOf(state);
    for (auto _ : state) {
        // Every row is stepped through and counted, so the whole ordered result is read.
        QSqlQuery query = catalogue.db->run(QStringLiteral(
            "SELECT comp_id FROM component WHERE aktivna=1 ORDER BY comp_name_sort, comp_id"));
        int rows = 0;
        while (query.next())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(componentIdsInNameOrder)->Arg(100000)->Unit(benchmark::kMillisecond);

void nameUniquenessCheck(benchmark::State &state) {
    Catalogue &catalogue = catalogueOf(state);
    // The name exists under different letter case: component 999 is "Čip model 999 rev 5", since
    // 999 % 7 = 5.
    for (auto _ : state)
        benchmark::DoNotOptimize(catalogue.db->isValueTaken(
            QStringLiteral("component"), QStringLiteral("comp_name"),
            QStringLiteral("ČIP MODEL 999 REV 5"), QStringLiteral("comp_id")));
}
BENCHMARK(nameUniquenessCheck)->Arg(100000)->Unit(benchmark::kMicrosecond);

// Names starting with a typed prefix, letter case ignored: a range on the folded key.
void namePrefixSearch(benchmark::State &state) {
    Catalogue &catalogue = catalogueOf(state);
    QVariantMap params;
    // Fills params with the prefix's values under the name p. In the 100000-row catalogue, names
    // for 4242 and 42420..42429 match: 11 rows.
    const QString condition =
        textsql::startsWith({QStringLiteral("component"), QStringLiteral("comp_name")},
                            QStringLiteral("p"), QStringLiteral("čIP MODEL 4242"), params);
    const QString sql = QStringLiteral("SELECT comp_id, comp_name FROM component WHERE ") +
                        condition + QStringLiteral(" ORDER BY comp_name_key");
    for (auto _ : state) {
        QSqlQuery query = catalogue.db->run(sql, params);
        int rows = 0;
        while (query.next())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(namePrefixSearch)->Arg(100000)->Unit(benchmark::kMicrosecond);

void barcodeLookup(benchmark::State &state) {
    Catalogue &catalogue = catalogueOf(state);
    ComponentService service(*catalogue.db);
    // The barcode of component 12345, as built by Catalogue.
    for (auto _ : state)
        benchmark::DoNotOptimize(service.findComponentByBarcode(QStringLiteral("860000012345")));
}
BENCHMARK(barcodeLookup)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
