// Measures the list queries a shop uses all day on a catalogue of realistic size: the
// case-folding collation and LIKE run in the program's own code for every row compared.
#include "catalogue/ComponentService.h"
#include "core/Stamps.h"
#include "data/Database.h"
#include "data/Session.h"
#include "lang/LanguageTable.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Catalogue {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Session> session;

    explicit Catalogue(int components) {
        QStringList lines;
        for (int i = 0; i < 400; ++i)
            lines << QStringLiteral("line %1").arg(i);
        LanguageTable::instance().setLines(lines);
        ConnectionSettings settings;
        settings.sqliteFile = dir.filePath(QStringLiteral("kovreldb.db"));
        settings.creation = DatabaseCreation::InExistingFolder;
        db = std::make_unique<Database>(settings, QStringLiteral("bench"));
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

void componentSearchByName(benchmark::State &state) {
    Catalogue catalogue(static_cast<int>(state.range(0)));
    ComponentService service(*catalogue.db);
    ComponentFilter filter;
    filter.searchField = ComponentFilter::ByName;
    filter.searchText = QStringLiteral("čIP MODEL 12");
    for (auto _ : state)
        benchmark::DoNotOptimize(service.listComponents(filter));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(componentSearchByName)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void componentListSortedByName(benchmark::State &state) {
    Catalogue catalogue(static_cast<int>(state.range(0)));
    ComponentService service(*catalogue.db);
    const ComponentFilter filter;
    for (auto _ : state)
        benchmark::DoNotOptimize(service.listComponents(filter));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(componentListSortedByName)->Arg(1000)->Arg(20000)->Unit(benchmark::kMillisecond);

void nameUniquenessCheck(benchmark::State &state) {
    Catalogue catalogue(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(catalogue.db->isValueTaken(
            QStringLiteral("component"), QStringLiteral("comp_name"),
            QStringLiteral("ČIP MODEL 999 REV 5"), QStringLiteral("comp_id")));
}
BENCHMARK(nameUniquenessCheck)->Arg(20000)->Unit(benchmark::kMicrosecond);

void barcodeLookup(benchmark::State &state) {
    Catalogue catalogue(static_cast<int>(state.range(0)));
    ComponentService service(*catalogue.db);
    for (auto _ : state)
        benchmark::DoNotOptimize(service.findComponentByBarcode(QStringLiteral("860000012345")));
}
BENCHMARK(barcodeLookup)->Arg(20000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
