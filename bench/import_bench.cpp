// A supplier's price list of 5 000 components imported into the catalogue, beside the bare
// inserts of the same rows in one transaction: the import checks every row (names, bar codes,
// groups) and records its batch, and should stay within twice the bare inserts.
#include "core/Stamps.h"
#include "data/Database.h"
#include "data/Session.h"
#include "import/ImportService.h"
#include "lang/LanguageTable.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int groups = 40;

struct Shop {
    QTemporaryDir dir;
    std::unique_ptr<Database> db;
    std::unique_ptr<Session> session;

    Shop() {
        QStringList lines;
        for (int i = 0; i < 520; ++i)
            lines << QStringLiteral("line %1").arg(i);
        LanguageTable::instance().setLines(lines);
        ConnectionSettings settings;
        settings.sqliteFile = dir.filePath(QStringLiteral("kovreldb.db"));
        settings.creation = DatabaseCreation::InExistingFolder;
        db = std::make_unique<Database>(settings, QStringLiteral("bench-import"));
        session = std::make_unique<Session>(ProgramFolders::under(dir.path()));
        session->setDatabase(db.get());
        Transaction transaction(*db);
        for (int g = 1; g <= groups; ++g)
            db->insertRow(QStringLiteral("grupe"),
                          {{"group_name", QStringLiteral("Grupa %1").arg(g)}, {"random", g}});
        transaction.commit();
    }

    void emptyCatalogue() {
        db->run(QStringLiteral("DELETE FROM component"));
        db->run(QStringLiteral("DELETE FROM import_changes"));
        db->run(QStringLiteral("DELETE FROM import_batches"));
    }
};

Shop &shop() {
    static Shop instance;
    return instance;
}

// The price list: name, bar code, quantity, buy and sell price (decimal commas), group.
ImportRequest priceList(int rows, double priceRise) {
    ImportRequest request;
    request.kind = ImportKind::Components;
    request.headers = {"Naziv", "Barkod", "Količina", "Nabavna cena", "Prodajna cena", "Grupa"};
    for (int i = 0; i < rows; ++i)
        request.rows.append(
            {QStringLiteral("Čip model %1 rev %2").arg(i).arg(i % 7),
             QStringLiteral("860%1").arg(i, 9, 10, QChar(u'0')), QString::number(i % 50),
             QStringLiteral("%1,5").arg(10 + i % 100),
             QStringLiteral("%1,25").arg(static_cast<int>(12 + i % 100 + priceRise)),
             QStringLiteral("Grupa %1").arg(1 + i % groups)});
    request.mapping = mapHeaders(importKindInfo(request.kind), request.headers);
    request.options.dryRun = false;
    return request;
}

void importNewPriceList(benchmark::State &state) {
    Shop &s = shop();
    const ImportRequest request = priceList(static_cast<int>(state.range(0)), 0);
    for (auto _ : state) {
        state.PauseTiming();
        s.emptyCatalogue();
        state.ResumeTiming();
        const ImportResult result = ImportService(*s.db).run(request);
        if (result.inserted != state.range(0))
            state.SkipWithError("rows were refused");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(importNewPriceList)->Arg(5000)->Unit(benchmark::kMillisecond);

// The same rows written with no check at all: the yardstick of the import.
void bareInsertsOfThePriceList(benchmark::State &state) {
    Shop &s = shop();
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        s.emptyCatalogue();
        state.ResumeTiming();
        Transaction transaction(*s.db);
        for (int i = 0; i < rows; ++i)
            s.db->insertRow(QStringLiteral("component"),
                            {{"comp_name", QStringLiteral("Čip model %1 rev %2").arg(i).arg(i % 7)},
                             {"barkod", QStringLiteral("860%1").arg(i, 9, 10, QChar(u'0'))},
                             {"number", i % 50},
                             {"buy_price", 10.5 + i % 100},
                             {"sell_price", 12.25 + i % 100},
                             {"f_group_id", 1 + i % groups},
                             {"aktivna", 1},
                             {"random", kovrel::nextRandomStamp()}});
        transaction.commit();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(bareInsertsOfThePriceList)->Arg(5000)->Unit(benchmark::kMillisecond);

// A month later: the same list with new prices, matched by bar code.
void reimportWithNewPrices(benchmark::State &state) {
    Shop &s = shop();
    const int rows = static_cast<int>(state.range(0));
    const ImportRequest first = priceList(rows, 0);
    const ImportRequest next = priceList(rows, 3);
    for (auto _ : state) {
        state.PauseTiming();
        s.emptyCatalogue();
        ImportService(*s.db).run(first);
        state.ResumeTiming();
        const ImportResult result = ImportService(*s.db).run(next);
        if (result.updated != rows)
            state.SkipWithError("rows were not updated");
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(reimportWithNewPrices)->Arg(5000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
