// The operations a large shop runs all day, each through the program's own path (service,
// list model, screen) beside the bare SQL a skilled engineer would write on the same file,
// in the same run. Prints a table with the ratio of each pair.
//
//   bench/bench_large_shop [--shop-folder DIR] [--statistics none|analyzed]
//       (default: large-shop/ in the current folder, built there on the first run, then
//        reused; the planner's statistics dropped, as a shop's file starts, or taken afresh)
#include "LargeShop.h"
#include "Timing.h"

#include "app/LoginArea.h"
#include "app/MainWindow.h"
#include "app/Startup.h"
#include "catalogue/ComponentService.h"
#include "catalogue/ComponentsArea.h"
#include "catalogue/CustomerDialog.h"
#include "catalogue/CustomerService.h"
#include "core/Dates.h"
#include "core/InitFile.h"
#include "data/LookupCache.h"
#include "data/PasswordHash.h"
#include "data/Session.h"
#include "finance/OverviewService.h"
#include "lang/LanguageTable.h"
#include "sales/SaleArea.h"
#include "sales/SaleService.h"
#include "sales/SalesOverviewService.h"
#include "stock/StockCheckService.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QSettings>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Default shop folder, replaced by the value after --shop-folder; the child processes get the same
// folder, so every measurement reads one shop.
QString g_shopFolder = QStringLiteral("large-shop");
// Set in main before any benchmark runs; main's unique_ptr owns the database, and this pointer
// only borrows it.
Database *g_db = nullptr;

// One printed row: a case's name with the program's and the bare SQL's times in microseconds, as
// comparePair took them.
struct Pair {
    std::string name;
    double programMicros = 0, bareMicros = 0;
};
// Filled by comparePair in the order the cases run and printed by printTable once all benchmarks
// are done.
std::vector<Pair> g_pairs;

// Steps through every row and passes every column value to DoNotOptimize, so the bare side pays
// for reading each value and not just for stepping the statement. Returns the number of rows, 0 on
// an empty result.
int countRows(const QString &sql, const QVariantMap &params = {}) {
    QSqlQuery query = g_db->run(sql, params);
    const int columns = query.record().count();
    int rows = 0;
    while (query.next()) {
        for (int c = 0; c < columns; ++c)
            benchmark::DoNotOptimize(query.value(c));
        ++rows;
    }
    return rows;
}

// One benchmark case: the program's operation beside the bare SQL.
void comparePair(benchmark::State &state, const std::string &name,
                 const std::function<void()> &program, const std::function<void()> &bare,
                 int repetitions = 15) {
    // All cases are registered with Iterations(1), so this body runs once per case and each case
    // appends exactly one Pair. The repeating happens inside medianMicros, with the given
    // repetition count. The ratio is the program's time over the bare time: 300 µs against 200 µs
    // gives 1.50.
    for (auto _ : state) {
        Pair pair{name, medianMicros(program, repetitions), medianMicros(bare, repetitions)};
        state.counters["program_us"] = pair.programMicros;
        state.counters["bare_us"] = pair.bareMicros;
        state.counters["ratio"] = pair.programMicros / pair.bareMicros;
        g_pairs.push_back(pair);
    }
}

// Returns a default-constructed filter. The bare queries set beside it select aktivna=1 and order
// by comp_name_sort, then comp_id.
ComponentFilter activeByName() {
    return ComponentFilter{};
}

// The shared column list ends in a space after its WHERE, so each case appends "AND ..." directly.
// In SQLite a CROSS JOIN keeps component as the outer table, so the planner cannot reorder the
// join.
constexpr auto bareComponentColumns =
    "SELECT c.comp_id, c.comp_name, c.number, c.buy_price, c.sell_price, c.f_group_id, "
    "g.group_name, c.f_proizvodjac_Id, c.aktivna, c.barkod, c.random, c.comp_name_sort "
    "FROM component c CROSS JOIN grupe g WHERE c.f_group_id=g.group_id ";

// The page size of 200 matches the bare query's LIMIT 200.
void componentsFirstPage(benchmark::State &state) {
    ComponentService service(*g_db);
    comparePair(
        state, "components list, active, by name: first page (200)",
        [&] { benchmark::DoNotOptimize(service.listComponentsPage(activeByName(), nullptr, 200)); },
        [&] {
            countRows(QString::fromLatin1(bareComponentColumns) +
                      "AND c.aktivna=1 ORDER BY c.comp_name_sort, c.comp_id LIMIT 200");
        });
}

// Only 5 repetitions, since each one reads every active component.
void componentsAllRows(benchmark::State &state) {
    ComponentService service(*g_db);
    comparePair(
        state, "components list, active, by name: all rows",
        [&] { benchmark::DoNotOptimize(service.listComponents(activeByName())); },
        [&] {
            countRows(QString::fromLatin1(bareComponentColumns) +
                      "AND c.aktivna=1 ORDER BY c.comp_name_sort, c.comp_id");
        },
        5);
}

// quantityLimit = 1 is compared with the bare condition c.number<=1, on active components only.
void componentsLowStock(benchmark::State &state) {
    ComponentService service(*g_db);
    ComponentFilter filter;
    filter.quantityLimit = 1;
    comparePair(
        state, "components with quantity <= 1: all rows",
        [&] { benchmark::DoNotOptimize(service.listComponents(filter)); },
        [&] {
            countRows(QString::fromLatin1(bareComponentColumns) +
                      "AND c.aktivna=1 AND c.number<=1 ORDER BY c.comp_name_sort, c.comp_id");
        },
        5);
}

// The bare side looks the text up in the component_search full-text table. The MATCH limits the
// search to the barkod_key column and quotes the text as a phrase, then keeps components whose
// comp_id is among the matching rowids.
void barCodeContains(benchmark::State &state) {
    ComponentService service(*g_db);
    ComponentFilter filter;
    filter.searchField = ComponentFilter::ByBarCode;
    filter.searchText = QStringLiteral("12345");
    comparePair(
        state, "bar code contains \"12345\"",
        [&] { benchmark::DoNotOptimize(service.listComponents(filter)); },
        [&] {
            countRows(QString::fromLatin1(bareComponentColumns) +
                          "AND c.aktivna=1 AND c.comp_id IN (SELECT rowid FROM component_search "
                          "WHERE component_search MATCH :m) ORDER BY c.comp_name_sort, c.comp_id",
                      {{"m", "barkod_key : \"12345\""}});
        });
}

// The same full-text form as the bar-code case, here on comp_name_key with the two-word phrase
// "model 4711".
void nameContains(benchmark::State &state) {
    ComponentService service(*g_db);
    ComponentFilter filter;
    filter.searchField = ComponentFilter::ByName;
    filter.searchText = QStringLiteral("model 4711");
    comparePair(
        state, "name contains \"model 4711\"",
        [&] { benchmark::DoNotOptimize(service.listComponents(filter)); },
        [&] {
            countRows(QString::fromLatin1(bareComponentColumns) +
                          "AND c.aktivna=1 AND c.comp_id IN (SELECT rowid FROM component_search "
                          "WHERE component_search MATCH :m) ORDER BY c.comp_name_sort, c.comp_id",
                      {{"m", "comp_name_key : \"model 4711\""}});
        });
}

// The bar code is read once from comp_id 54321, before timing starts, so both sides look up a code
// that exists. The bare query also excludes empty keys, so an empty code cannot match every
// component that has no bar code.
void barCodeLookup(benchmark::State &state) {
    ComponentService service(*g_db);
    const QString code =
        g_db->scalar("SELECT barkod FROM component WHERE comp_id=54321").toString();
    // Prepared once outside the timed lambda. Each repetition then only binds, executes, reads one
    // row and calls finish(), which frees the statement for the next execution. The 2001
    // repetitions, against the default 15, suit a lookup of a single row.
    QSqlQuery bare(g_db->connection());
    bare.prepare("SELECT * FROM component WHERE barkod_key=? AND barkod_key<>''");
    comparePair(
        state, "bar-code lookup",
        [&] { benchmark::DoNotOptimize(service.findComponentByBarcode(code)); },
        [&] {
            bare.addBindValue(code);
            bare.exec();
            bare.next();
            benchmark::DoNotOptimize(bare.record());
            bare.finish();
        },
        2001);
}

// The program gets the name in mixed case. The bare side binds it already lower-cased against
// comp_name_key, so it skips the program's own path to the key. comp_id<>1 leaves out the row with
// id 1, which the program call also names.
void nameUniqueness(benchmark::State &state) {
    QSqlQuery bare(g_db->connection());
    bare.prepare("SELECT 1 FROM component WHERE comp_name_key=? AND comp_id<>?");
    comparePair(
        state, "name uniqueness check",
        [&] {
            benchmark::DoNotOptimize(
                g_db->isValueTaken("component", "comp_name", "Procesor MODEL 4711", "comp_id", 1));
        },
        [&] {
            bare.addBindValue(QStringLiteral("procesor model 4711"));
            bare.addBindValue(1);
            bare.exec();
            benchmark::DoNotOptimize(bare.next());
            bare.finish();
        },
        2001);
}

// Each customer's turnover is a correlated subquery summing comp_out.suma for that customer. There
// is no WHERE clause, so callers append either an ORDER BY or a WHERE with an ORDER BY.
constexpr auto bareCustomers =
    "SELECT p.id, p.naziv, p.adresa, p.postBroj, p.grad, p.zemlja, p.telefon, p.mobilni, p.fax, "
    "p.email, p.kontakt, p.vatnumber, p.pdvnumber, p.komentar, p.aktivan, p.random, "
    "(SELECT sum(d.suma) FROM comp_out d WHERE d.customerId=p.id) FROM customers p ";

// Default search and a page of 200, set against the bare ORDER BY naziv_sort, id LIMIT 200.
void customerFirstPage(benchmark::State &state) {
    CustomerService service(*g_db);
    comparePair(
        state, "customer dialog: first page (200) with turnover",
        [&] { benchmark::DoNotOptimize(service.searchCustomersPage({}, nullptr, 200)); },
        [&] {
            countRows(QString::fromLatin1(bareCustomers) + "ORDER BY p.naziv_sort, p.id LIMIT 200");
        });
}

// For all rows, the bare side sums comp_out once per customer in a grouped subquery and LEFT JOINs
// it. A customer with no sales gets a NULL turnover there, as the correlated form gives.
void customerAllRows(benchmark::State &state) {
    CustomerService service(*g_db);
    comparePair(
        state, "customer dialog: all rows with turnover",
        [&] {
            benchmark::DoNotOptimize(service.searchCustomers({}, CustomerSearchField::None, false));
        },
        [&] {
            countRows(
                "SELECT p.id, p.naziv, p.adresa, p.postBroj, p.grad, p.zemlja, p.telefon, "
                "p.mobilni, p.fax, p.email, p.kontakt, p.vatnumber, p.pdvnumber, p.komentar, "
                "p.aktivan, p.random, t.promet FROM customers p LEFT JOIN (SELECT customerId, "
                "sum(suma) AS promet FROM comp_out GROUP BY customerId) t ON "
                "t.customerId=p.id ORDER BY p.naziv_sort, p.id");
        },
        3);
}

// Searches by prefix as a range on the stored key column. The text is case-folded, and the upper
// bound is the same text with its last character raised by one code point, so "1234" gives the
// range [1234, 1235), which holds every key that starts with 1234. Both callers pass non-empty
// prefixes.
void customerPrefix(benchmark::State &state, CustomerSearchField field, const char *text,
                    const char *keyColumn, const std::string &name) {
    CustomerService service(*g_db);
    const QString folded = QString::fromUtf8(text).toCaseFolded();
    QString next = folded;
    next[next.size() - 1] = QChar(next.at(next.size() - 1).unicode() + 1);
    comparePair(
        state, name,
        [&] {
            benchmark::DoNotOptimize(
                service.searchCustomers(QString::fromUtf8(text), field, false));
        },
        [&] {
            countRows(QString::fromLatin1(bareCustomers) +
                          QStringLiteral("WHERE p.%1>=:a AND p.%1<:b ORDER BY p.naziv_sort, p.id")
                              .arg(QLatin1String(keyColumn)),
                      {{"a", folded}, {"b", next}});
        });
}

// The name prefix holds a non-ASCII letter; the bare bound is built on its case-folded form and
// compared with naziv_key.
void customerNamePrefix(benchmark::State &state) {
    customerPrefix(state, CustomerSearchField::Name, "petrović mil", "naziv_key",
                   "customers whose name starts \"petrović mil\"");
}
// A VAT prefix of digits only, compared with vatnumber_key, while the rows are still ordered by
// name.
void customerVatPrefix(benchmark::State &state) {
    customerPrefix(state, CustomerSearchField::VatNumber, "1234", "vatnumber_key",
                   "customers whose VAT number starts \"1234\"");
}

// The overviews over a year of the shop: a third of its million sale lines.
constexpr int overviewYear = 2025;

void soldComponentsYear(benchmark::State &state) {
    OverviewService overview(*g_db);
    SoldComponentsFilter filter;
    filter.from = QDate(overviewYear, 1, 1);
    filter.to = QDate(overviewYear, 12, 31);
    filter.sort = SoldComponentsFilter::ByName;
    comparePair(
        state, "sold components of a year, by name: first page",
        [&] { benchmark::DoNotOptimize(overview.soldComponentsPage(filter, nullptr, 200)); },
        [&] {
            countRows("SELECT c.comp_id, c.comp_name, t.q, t.a FROM (SELECT cd.f_comp_id AS id, "
                      "sum(cd.col) AS q, sum(cd.col*cd.price) AS a FROM comp_out co JOIN "
                      "comp_out_data cd ON cd.f_out_id=co.out_id WHERE co.predracun=0 AND "
                      "co.date_enter BETWEEN :od AND :do GROUP BY cd.f_comp_id) t JOIN component c "
                      "ON c.comp_id=t.id ORDER BY c.comp_name_sort, c.comp_id LIMIT 200",
                      {{"od", "2025-01-01 00:00:00.000"}, {"do", "2025-12-31 23:59:59.999"}});
        },
        5);
}

// No sort is set, since the result is one sum; the bare side returns a single row.
void soldComponentsYearTotal(benchmark::State &state) {
    OverviewService overview(*g_db);
    SoldComponentsFilter filter;
    filter.from = QDate(overviewYear, 1, 1);
    filter.to = QDate(overviewYear, 12, 31);
    comparePair(
        state, "sold components of a year: total",
        [&] { benchmark::DoNotOptimize(overview.soldComponentsTotal(filter)); },
        [&] {
            countRows("SELECT sum(cd.col*cd.price) FROM comp_out co JOIN comp_out_data cd ON "
                      "cd.f_out_id=co.out_id WHERE co.predracun=0 AND co.date_enter BETWEEN :od "
                      "AND :do",
                      {{"od", "2025-01-01 00:00:00.000"}, {"do", "2025-12-31 23:59:59.999"}});
        },
        5);
}

// substr(date_enter, 6, 2) picks the month out of the stored text, so "2025-03-14 10:00:00.000"
// groups under "03". This gives at most twelve rows.
void monthlyYear(benchmark::State &state) {
    OverviewService overview(*g_db);
    MonthlyFilter filter;
    filter.year = overviewYear;
    comparePair(
        state, "monthly turnover and profit of a year",
        [&] { benchmark::DoNotOptimize(overview.monthly(filter)); },
        [&] {
            countRows("SELECT substr(date_enter, 6, 2) AS m, sum(suma), sum(ukupnaRazlikaUCeni) "
                      "FROM comp_out WHERE predracun=0 AND date_enter BETWEEN :od AND :do "
                      "GROUP BY m ORDER BY m",
                      {{"od", "2025-01-01 00:00:00.000"}, {"do", "2025-12-31 23:59:59.999"}});
        });
}

// With perDay and perEmployee both set, the bare side groups on the first ten characters
// ("2025-03-14") and the employee id who created the sale, and keeps the first 200 groups.
void monthlyYearPerDay(benchmark::State &state) {
    OverviewService overview(*g_db);
    MonthlyFilter filter;
    filter.year = overviewYear;
    filter.perDay = filter.perEmployee = true;
    comparePair(
        state, "monthly overview of a year per day and employee",
        [&] { benchmark::DoNotOptimize(overview.monthlyPage(filter, nullptr, 200)); },
        [&] {
            countRows("SELECT substr(o.date_enter, 1, 10) AS d, e.employee_id, sum(o.suma), "
                      "sum(o.ukupnaRazlikaUCeni) FROM comp_out o JOIN employee e ON "
                      "o.kreiraoId=e.employee_id WHERE o.predracun=0 AND o.date_enter BETWEEN :od "
                      "AND :do GROUP BY d, e.employee_id ORDER BY d, e.employee_id LIMIT 200",
                      {{"od", "2025-01-01 00:00:00.000"}, {"do", "2025-12-31 23:59:59.999"}});
        });
}

// For each sale: the employee's last and first name joined by a space, and the sum of its rate
// rows with placeno=0 as a correlated subquery. Only rows with predracun=0 inside the bound dates
// are listed, ordered by date, then out_id.
constexpr auto bareSalesOverview =
    "SELECT o.out_id, o.date_enter, e.last_name || ' ' || e.first_name, o.f_config_name, "
    "o.payed, o.payed_date, o.suma, o.customer_name, o.customer_city, (SELECT sum(r.iznos) "
    "FROM rate r WHERE r.f_comp_out_id=o.out_id AND r.placeno=0), o.ukupnaRazlikaUCeni, "
    "o.predracun FROM comp_out o JOIN employee e ON e.employee_id=o.kreiraoId WHERE "
    "o.predracun=0 AND o.date_enter BETWEEN :od AND :do ORDER BY o.date_enter, o.out_id";

// The program gets its bounds from OverviewService::rangeStart and rangeEnd. The bare side writes
// the same whole days as text: for the month, 2025-03-01 00:00:00.000 to 2025-03-31 23:59:59.999.
void salesOverviewAllRows(benchmark::State &state, const std::string &name, const QDate &from,
                          const QDate &to) {
    SalesOverviewService service(*g_db);
    SalesOverviewFilter filter;
    filter.from = OverviewService::rangeStart(from);
    filter.to = OverviewService::rangeEnd(to);
    comparePair(
        state, name, [&] { benchmark::DoNotOptimize(service.listAll(filter)); },
        [&] {
            countRows(QString::fromLatin1(bareSalesOverview),
                      {{"od", from.toString(Qt::ISODate) + " 00:00:00.000"},
                       {"do", to.toString(Qt::ISODate) + " 23:59:59.999"}});
        },
        3);
}

void salesOverviewYear(benchmark::State &state) {
    salesOverviewAllRows(state, "sales overview of a year: all rows", QDate(2025, 1, 1),
                         QDate(2025, 12, 31));
}

void salesOverviewMonth(benchmark::State &state) {
    salesOverviewAllRows(state, "sales overview of a month: all rows", QDate(2025, 3, 1),
                         QDate(2025, 3, 31));
}

// An empty filter stands for every sale. The bare side returns one row: the count, the sums of
// suma and of the unpaid rate rows, and the profit column.
void salesOverviewTotalsEverything(benchmark::State &state) {
    SalesOverviewService service(*g_db);
    comparePair(
        state, "sales overview totals of every sale",
        [&] { benchmark::DoNotOptimize(service.totals({})); },
        [&] {
            countRows("SELECT count(*), sum(o.suma), sum((SELECT sum(r.iznos) FROM rate r WHERE "
                      "r.f_comp_out_id=o.out_id AND r.placeno=0)), sum(o.ukupnaRazlikaUCeni) FROM "
                      "comp_out o JOIN employee e ON e.employee_id=o.kreiraoId WHERE "
                      "o.predracun=0");
        },
        3);
}

// Same aggregation as the first-page case, without the LIMIT and with comp_name_sort among the
// columns, over 3 repetitions.
void soldComponentsYearAllRows(benchmark::State &state) {
    OverviewService overview(*g_db);
    SoldComponentsFilter filter;
    filter.from = QDate(overviewYear, 1, 1);
    filter.to = QDate(overviewYear, 12, 31);
    filter.sort = SoldComponentsFilter::ByName;
    comparePair(
        state, "sold components of a year, by name: all rows",
        [&] { benchmark::DoNotOptimize(overview.soldComponents(filter)); },
        [&] {
            countRows("SELECT c.comp_id, c.comp_name, c.comp_name_sort, t.q, t.a FROM (SELECT "
                      "cd.f_comp_id AS id, sum(cd.col) AS q, sum(cd.col*cd.price) AS a FROM "
                      "comp_out co JOIN comp_out_data cd ON cd.f_out_id=co.out_id WHERE "
                      "co.predracun=0 AND co.date_enter BETWEEN :od AND :do GROUP BY "
                      "cd.f_comp_id) t JOIN component c ON c.comp_id=t.id ORDER BY "
                      "c.comp_name_sort, c.comp_id",
                      {{"od", "2025-01-01 00:00:00.000"}, {"do", "2025-12-31 23:59:59.999"}});
        },
        3);
}

// Google Benchmark runs the cases in the order they are registered, which is also the order of the
// printed table.
BENCHMARK(salesOverviewYear)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(salesOverviewMonth)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(salesOverviewTotalsEverything)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(soldComponentsYearAllRows)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(componentsFirstPage)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(componentsAllRows)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(componentsLowStock)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(barCodeContains)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(nameContains)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(barCodeLookup)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(nameUniqueness)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(customerFirstPage)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(customerAllRows)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(customerNamePrefix)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(customerVatPrefix)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(soldComponentsYear)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(soldComponentsYearTotal)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(monthlyYear)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(monthlyYearPerDay)->Iterations(1)->Unit(benchmark::kMicrosecond);

// A counter sale of ten components spread over the shop, as the sale screen hands it over.
SaleDocument tenLineSale() {
    // The first value of each line, 1 + i * 9973, gives 1, 9974, 19947 up to 89758 for i from 0 to
    // 9, spreading the lines over the shop. The second value cycles 1, 2, 3.
    SaleDocument sale;
    sale.saleDate = QDate::currentDate();
    sale.dueDate = sale.saleDate;
    sale.customer.name = QStringLiteral("Counter customer");
    for (int i = 0; i < 10; ++i)
        sale.lines.append({1 + i * 9973, 1 + i % 3, 100.0 + i, 0, QString()});
    sale.amounts.rowsSum = 1234.5;
    sale.amounts.total = 1234.5;
    return sale;
}

// 28 columns and 28 placeholders, bound by position in bareSave.
constexpr auto bareSaleDocument =
    "INSERT INTO comp_out (kreiraoId, date_enter, predracun, random, customer_vatNumber, "
    "customer_pdvNumber, out_sifra, payed, payed_date, comment, f_config_name, customer_name, "
    "customer_city, customer_address, customer_phone, samoSuma, porez, porezIznos, rabat, "
    "rabatIznos, vat, vatIznos, gst, gstIznos, pst, pstIznos, suma, ukupnaRazlikaUCeni) "
    "VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)";

// The same inserts and updates in one transaction, written by hand.
void bareSave(const SaleDocument &sale, QSqlQuery &document, QSqlQuery &line, QSqlQuery &stock) {
    // BEGIN IMMEDIATE takes SQLite's write lock at the start of the transaction rather than at the
    // first write.
    QSqlQuery(QStringLiteral("BEGIN IMMEDIATE"), g_db->connection());
    const QVariant day = sale.saleDate.startOfDay();
    // 28 values in the placeholders' column order; the sale's total of 1234.5 goes to samoSuma and
    // suma.
    const QVariantList values{1,         day,       0,         4242,
                              QString(), QString(), QString(), QStringLiteral("f"),
                              day,       QString(), QString(), sale.customer.name,
                              QString(), QString(), QString(), 1234.5,
                              0,         0,         0,         0,
                              0,         0,         0,         0,
                              0,         0,         1234.5,    0};
    for (const QVariant &value : values)
        document.addBindValue(value);
    document.exec();
    // The new document's id, read before the lines, because each line refers to it in f_out_id.
    const QVariant saleId = document.lastInsertId();
    // Each line is one insert into comp_out_data and one stock update that lowers number by the
    // line's quantity and adds 1 to random, as the prepared update does.
    for (const SaleLineRecord &l : sale.lines) {
        for (const QVariant &value : QVariantList{saleId, l.componentId, l.unitPrice, l.quantity,
                                                  l.rebatePercent, l.serialNumbers, l.buyPrice})
            line.addBindValue(value);
        line.exec();
        stock.addBindValue(l.quantity);
        stock.addBindValue(l.componentId);
        stock.exec();
    }
    QSqlQuery(QStringLiteral("COMMIT"), g_db->connection());
}

// The three bare statements are prepared once here, so each timed repetition only binds and
// executes them.
void saveTenLineSale(benchmark::State &state) {
    SaleService service(*g_db, 1);
    const SaleDocument sale = tenLineSale();
    QSqlQuery document(g_db->connection()), line(g_db->connection()), stock(g_db->connection());
    document.prepare(QString::fromLatin1(bareSaleDocument));
    line.prepare("INSERT INTO comp_out_data (f_out_id, f_comp_id, price, col, rabatStavka, "
                 "serijskiBroj, buy_price) VALUES (?,?,?,?,?,?,?)");
    stock.prepare("UPDATE component SET number = number - ?, random = random + 1 WHERE comp_id=?");
    comparePair(
        state, "save a 10-line sale (document, lines, stock)",
        [&] { benchmark::DoNotOptimize(service.saveSale(sale, CustomerAnswer::LeaveCustomers)); },
        [&] { bareSave(sale, document, line, stock); });
}

// A stored sale opened from the overview: read and shown in the sale screen's rows (built
// once before, as the program builds them when the area is first entered).
void openStoredSale(benchmark::State &state) {
    // The session, the lookup stamps and the opened sale area are set up once before the
    // comparison, so only openStoredSale is timed on the program side. The sale is the one with
    // the highest out_id among rows with predracun=0.
    Session session(ProgramFolders::under(g_shopFolder));
    session.setDatabase(g_db);
    LookupCache lookups;
    lookups.setDatabase(g_db);
    lookups.loadTableStamps();
    SaleArea area;
    area.resize(1100, 700);
    area.openArea();
    const int saleId = g_db->scalar("SELECT max(out_id) FROM comp_out WHERE predracun=0").toInt();
    comparePair(
        state, "open a stored sale: read and fill the sale screen",
        [&] { area.openStoredSale(saleId); },
        [&] {
            // Three reads: the document, its lines joined with component, and its rate rows in
            // brojRate order.
            countRows("SELECT * FROM comp_out WHERE out_id=:id", {{"id", saleId}});
            countRows("SELECT d.*, c.comp_name, c.f_group_id, c.buy_price, c.number FROM "
                      "comp_out_data d JOIN component c ON c.comp_id=d.f_comp_id "
                      "WHERE d.f_out_id=:id",
                      {{"id", saleId}});
            countRows("SELECT * FROM rate WHERE f_comp_out_id=:id ORDER BY brojRate",
                      {{"id", saleId}});
        });
}

// The stored sale read by the service alone, beside the same reads by hand: what opening a
// sale asks of the database, without the screen's own work.
void readStoredSale(benchmark::State &state) {
    // The same sale and the same three bare reads as the screen case, over 201 repetitions.
    SaleService service(*g_db, 1);
    const int saleId = g_db->scalar("SELECT max(out_id) FROM comp_out WHERE predracun=0").toInt();
    comparePair(
        state, "read a stored sale (document, lines, instalments)",
        [&] { benchmark::DoNotOptimize(service.loadSale(saleId)); },
        [&] {
            countRows("SELECT * FROM comp_out WHERE out_id=:id", {{"id", saleId}});
            countRows("SELECT d.*, c.comp_name, c.f_group_id, c.buy_price, c.number FROM "
                      "comp_out_data d JOIN component c ON c.comp_id=d.f_comp_id "
                      "WHERE d.f_out_id=:id",
                      {{"id", saleId}});
            countRows("SELECT * FROM rate WHERE f_comp_out_id=:id ORDER BY brojRate",
                      {{"id", saleId}});
        },
        201);
}

// Every component's stock against its ledger, beside the same two queries by hand.
void verifyStock(benchmark::State &state) {
    // The bare side runs two queries. The first lists components whose number differs from the sum
    // of their ledger pieces; COALESCE turns a component with no ledger rows into 0. The second
    // finds, per component, the first ledger row whose balance_after differs from the running sum:
    // pieces +5 then -2 give running sums 5 and 3, so a second row holding 4 is reported.
    StockCheckService check(*g_db);
    comparePair(
        state, "verify stock (every component against its ledger)",
        [&] { benchmark::DoNotOptimize(check.findDiscrepancies()); },
        [&] {
            countRows("SELECT c.comp_id, c.comp_name, c.number, COALESCE(l.total, 0) FROM "
                      "component c LEFT JOIN (SELECT f_comp_id, sum(pieces) AS total FROM "
                      "stock_ledger GROUP BY f_comp_id) l ON l.f_comp_id=c.comp_id WHERE "
                      "c.number<>COALESCE(l.total, 0)");
            countRows("SELECT r.f_comp_id, min(r.ledger_id) FROM (SELECT f_comp_id, ledger_id, "
                      "balance_after, sum(pieces) OVER (PARTITION BY f_comp_id ORDER BY "
                      "ledger_id ROWS UNBOUNDED PRECEDING) AS running FROM stock_ledger) r "
                      "WHERE r.balance_after<>r.running GROUP BY r.f_comp_id");
        });
}

// Reported in milliseconds, unlike the other cases, since it reads the whole ledger.
BENCHMARK(verifyStock)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(readStoredSale)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(saveTenLineSale)->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(openStoredSale)->Iterations(1)->Unit(benchmark::kMicrosecond);

// A memory figure of this process from /proc/self/status ("VmHWM:" the peak, "VmRSS:" the
// resident memory now), in KiB; -1 when it cannot be read.
long statusKiB(const QByteArray &field) {
    // Example: the line "VmHWM:   123456 kB" loses its field name, is trimmed to "123456 kB", and
    // the first space-separated token gives 123456. Without /proc, the file does not open and the
    // result is -1.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toLong();
    return -1;
}

// VmHWM is the peak resident set of this process.
long peakRssKiB() {
    return statusKiB("VmHWM:");
}

// The screens are opened in a process of their own, so the peak memory is the screen's, not
// the generator's. Each prints "milliseconds peak-KiB rows".
int printScreenFigures(QWidget &screen, QElapsedTimer &timer, QAbstractItemModel *list) {
    // grab() paints the widget, so the time taken after it covers building and painting. The timer
    // was started by the caller. With no list model, 0 rows are printed. The result is 1 when the
    // grab gives a null image, which the parent process treats as a failure.
    screen.show();
    const QImage painted = screen.grab().toImage();
    const double millis = timer.nsecsElapsed() / 1e6;
    std::printf("%.1f %ld %d\n", millis, peakRssKiB(), list ? list->rowCount() : 0);
    return painted.isNull() ? 1 : 0;
}

// A benchmark answers no question: whatever the program asks or reports is printed and the
// process ends with a failure, so a measurement never waits on a window nobody sees.
class ReportingDialogs : public Dialogs {
public:
    // Every answer prints the kind and text to stderr and ends the process with status 3 through
    // std::exit. The returned values only satisfy the signatures.
    void showError(const QString &text) override { fail("error", text); }
    void showWarning(const QString &text) override { fail("warning", text); }
    void showPlainMessage(const QString &text) override { fail("message", text); }
    bool askYesNo(const QString &text, Question) override { return fail("question", text); }
    UnsavedWork askAboutUnsavedWork(const QString &text) override {
        fail("question", text);
        return UnsavedWork::Cancel;
    }
    std::optional<QString> askText(const QString &, const QString &prompt,
                                   const QString &) override {
        fail("question", prompt);
        return std::nullopt;
    }
    QString openFileName(const QString &caption, const QString &, const QString &) override {
        fail("file chooser", caption);
        return {};
    }
    QString saveFileName(const QString &caption, const QString &, const QString &) override {
        fail("file chooser", caption);
        return {};
    }
    int execDialog(QDialog &dialog) override {
        fail("dialog", dialog.objectName());
        return 0;
    }
    // The only member that neither prints nor ends the process: it returns no entry.
    QAction *chooseMenuEntry(QMenu &, const QPoint &) override { return nullptr; }

private:
    // Never returns, because of std::exit. Callers that return its bool never reach their return.
    static bool fail(const char *kind, const QString &text) {
        std::fprintf(stderr, "unexpected %s: %s\n", kind, qPrintable(text));
        std::exit(3);
    }
};

// A screen opens in a session whose login window has shown already: the toolkit's first
// widget, style and fonts are paid for before the screen's own time starts.
void warmUpAsTheLoginWindowDid() {
    // Shows a label and a line edit and grabs both, so the first-widget, style and font costs fall
    // before the screen's timer starts. main calls this only in the screen processes.
    QLabel label(QStringLiteral("Kovrel 0123456789"));
    QLineEdit edit(QStringLiteral("owner"));
    label.show();
    edit.show();
    benchmark::DoNotOptimize(label.grab().toImage());
    benchmark::DoNotOptimize(edit.grab().toImage());
}

// The timer starts before loadTableStamps, so loading the stamps counts in the screen's time. The
// row count comes from the model of the table view named "gridComponentList".
int openComponentsScreen() {
    Session session(ProgramFolders::under(g_shopFolder));
    session.setDatabase(g_db);
    LookupCache lookups;
    lookups.setDatabase(g_db);
    QElapsedTimer timer;
    timer.start();
    lookups.loadTableStamps();
    ComponentsArea area;
    area.resize(1100, 700);
    area.applyLanguage();
    area.openArea();
    return printScreenFigures(area, timer,
                              area.findChild<QTableView *>("gridComponentList")->model());
}

// The step times are cumulative since the timer started. They go to stderr, and only when
// KOVREL_BENCH_STEPS is set, so stdout keeps the three fields the parent parses.
int openSaleScreen() {
    Session session(ProgramFolders::under(g_shopFolder));
    session.setDatabase(g_db);
    LookupCache lookups;
    lookups.setDatabase(g_db);
    QElapsedTimer timer;
    timer.start();
    lookups.loadTableStamps();
    const double stamps = timer.nsecsElapsed() / 1e6;
    SaleArea area;
    const double built = timer.nsecsElapsed() / 1e6;
    area.resize(1100, 700);
    area.applyLanguage();
    const double language = timer.nsecsElapsed() / 1e6;
    area.openArea();
    const double opened = timer.nsecsElapsed() / 1e6;
    if (qEnvironmentVariableIsSet("KOVREL_BENCH_STEPS"))
        std::fprintf(stderr, "stamps %.1f built %.1f language %.1f opened %.1f\n", stamps, built,
                     language, opened);
    return printScreenFigures(area, timer, nullptr);
}

// No lookup cache here; the row count comes from the model of the view named "grid".
int openCustomerDialog() {
    Session session(ProgramFolders::under(g_shopFolder));
    session.setDatabase(g_db);
    QElapsedTimer timer;
    timer.start();
    CustomerDialog dialog;
    dialog.applyLanguage();
    dialog.prepareForOpening();
    return printScreenFigures(dialog, timer, dialog.findChild<QTableView *>("grid")->model());
}

// What the program does from its start to the painted login window: the main window with
// its settings, language and work areas, the database opened and checked for a first
// administrator.
// The program as its start makes it on the trial installation: the main window (on the
// installation's stored window settings, not those of the user running it), then the shop's
// database. Empty when the window reports a start-up error.
struct StartedProgram {
    // The main window and the database connection made from its session's folders. Both stay empty
    // when the start fails.
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<Database> db;

    // QSettings::setPath must come before the window is built, so the window reads the user-scope
    // native settings under home/settings. On a start-up error it prints the message and returns
    // an empty program, which callers detect by a null db.
    static StartedProgram start(const QString &home) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, home + "/settings");
        StartedProgram program;
        program.form = std::make_unique<MainWindow>(home);
        if (!program.form->startupError().isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(program.form->startupError()));
            return {};
        }
        program.db = std::make_unique<Database>(kovrel::shopDatabaseConnection(
            initSettings(), program.form->session().folders(), kovrel::DatabaseUse::Start));
        return program;
    }
};

// Timed from before the program starts. An empty start, or a shop with no employees, ends with 1,
// so the parent prints a failure.
int openLoginWindow(const QString &home) {
    QElapsedTimer timer;
    timer.start();
    StartedProgram program = StartedProgram::start(home);
    if (!program.db || program.db->countEmployees() == 0)
        return 1;
    return printScreenFigures(*program.form, timer, nullptr);
}

long residentKiB() {
    return statusKiB("VmRSS:");
}

// From the login button to the painted first screen, as the program starts: the window, its
// first activation (while the user types), then the login. Prints "milliseconds RSS-KiB 0",
// the memory held after the login.
int logInToFirstScreen(const QString &home) {
    // The window is shown and activated, and the user name and password are filled in before
    // either timer starts. The stored hash is read first, so the separate check times only
    // verifyPassword.
    StartedProgram program = StartedProgram::start(home);
    if (!program.db)
        return 1;
    MainWindow &form = *program.form;
    Database &db = *program.db;
    form.show();
    form.activateFirstTime();
    QCoreApplication::processEvents();
    auto *login = form.findChild<LoginArea *>();
    login->userNameEdit()->setText(QStringLiteral("owner"));
    login->passwordEdit()->setText(QString::fromLatin1(LargeShop::ownerPassword));
    // The password check alone (Argon2id at libsodium's interactive limits) is part of every
    // login and costs the same on any shop: it is printed beside the whole.
    const QString hash =
        db.scalar(QStringLiteral("SELECT password FROM employee WHERE username='owner'"))
            .toString();
    QElapsedTimer check;
    check.start();
    const bool verified =
        kovrel::verifyPassword(hash, QString::fromLatin1(LargeShop::ownerPassword));
    const double checkMillis = check.nsecsElapsed() / 1e6;
    QElapsedTimer timer;
    timer.start();
    form.logIn();
    const QImage painted = form.grab().toImage();
    const double millis = timer.nsecsElapsed() / 1e6;
    // What the screen does once it shows (totals after the paint) belongs to the memory held.
    QCoreApplication::processEvents();
    // Four fields: milliseconds, resident KiB, 0, and the check's milliseconds. measureStartUp
    // needs all four. The figures are printed even when the check failed, but the exit status of 1
    // makes the parent discard them.
    std::printf("%.1f %ld 0 %.1f\n", millis, residentKiB(), checkMillis);
    if (!verified)
        return 1;
    return painted.isNull() || form.session().currentUser() == nullptr ? 1 : 0;
}

// Each row's ratio is the program's time divided by the bare time, as in comparePair's counter.
void printTable() {
    std::printf("\n%-52s %12s %12s %7s\n", "operation", "program", "bare SQL", "ratio");
    for (const Pair &pair : g_pairs)
        std::printf("%-52s %10.1f µs %10.1f µs %7.2f\n", pair.name.c_str(), pair.programMicros,
                    pair.bareMicros, pair.programMicros / pair.bareMicros);
}

// Runs the given program with the arguments and waits without a timeout. The wall time covers
// process start as well. The trimmed stdout is split on single spaces; a non-zero exit or fewer
// than three fields prints the child's stderr and returns an empty list.
QStringList figuresFromOwnProcess(const QString &program, const QStringList &arguments,
                                  double *wallMillis = nullptr) {
    QElapsedTimer timer;
    timer.start();
    QProcess child;
    child.start(program, arguments);
    child.waitForFinished(-1);
    if (wallMillis)
        *wallMillis = timer.nsecsElapsed() / 1e6;
    const QStringList fields =
        QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(u' ');
    if (child.exitCode() != 0 || fields.size() < 3) {
        std::printf("(failed: %s)\n", child.readAllStandardError().constData());
        return {};
    }
    return fields;
}

// Field 1 is KiB and is divided by 1024: 204800 is printed as 200.0 MiB.
void measureScreenInItsOwnProcess(const QString &program, const char *screen,
                                  const QString &option) {
    const QStringList fields =
        figuresFromOwnProcess(program, {QStringLiteral("--shop-folder"), g_shopFolder, option});
    if (fields.isEmpty())
        return;
    std::printf("open %s (offscreen, to the painted first page): %s ms, peak RSS of the "
                "process %.1f MiB, %s rows read\n",
                screen, qPrintable(fields.at(0)), fields.at(1).toDouble() / 1024,
                qPrintable(fields.at(2)));
}

// An installation folder whose settings name databaseFolder as the database folder.
void writeInstallation(const QString &home, const QString &databaseFolder) {
    // Creates the language and database folders and copies english.dat from the program's
    // resources.
    QDir(home).mkpath(QStringLiteral("language"));
    QDir(home).mkpath(QStringLiteral("database"));
    QFile::copy(QStringLiteral(":/language/english.dat"), home + "/language/english.dat");
    QByteArray settings;
    // Writes 26 lines of the form "x=value" ending in CRLF, most with fixed values. The sixth line
    // holds the database folder's absolute path, so the child finds the shop wherever it runs.
    for (int line = 0; line < 26; ++line) {
        QByteArray value = line == 0 ? "170" : line == 1 ? "6" : line == 11 ? "0" : "";
        if (line == 3)
            value = "###0.00";
        if (line == 4)
            value = "ENABLED";
        if (line == 5)
            value = QDir(databaseFolder).absolutePath().toUtf8();
        settings += "x=" + value + "\r\n";
    }
    QFile file(home + "/initFile.vq");
    if (file.open(QIODevice::WriteOnly))
        file.write(settings);
}

// Start-up to the painted login window, timed from the start of the process, on the large
// shop and on a shop with one employee and nothing else: it must not grow with the database.
void measureStartUp(const QString &program) {
    // Two temporary installations: one pointing at the large shop, one at a new shop built at the
    // first-day size inside its own folder. Both are deleted when the function returns.
    QTemporaryDir large, small;
    writeInstallation(large.path(), g_shopFolder);
    writeInstallation(small.path(), small.filePath(QStringLiteral("shop")));
    LargeShop::open(small.filePath(QStringLiteral("shop")), LargeShopSize::firstDay());
    for (const auto &[name, home] :
         {std::pair{"large shop", large.path()}, std::pair{"first-day shop", small.path()}}) {
        std::vector<double> wall;
        QStringList fields;
        // Five start-ups per shop. The median wall time is at index 2 of the five sorted values;
        // the window time and peak memory printed come from the last run. Any failed run returns
        // at once and skips the remaining figures.
        for (int run = 0; run < 5; ++run) {
            double millis = 0;
            fields = figuresFromOwnProcess(program, {QStringLiteral("--open-login-window"), home},
                                           &millis);
            if (fields.isEmpty())
                return;
            wall.push_back(millis);
        }
        std::sort(wall.begin(), wall.end());
        std::printf("start-up to the painted login window, %s: %.1f ms from process start "
                    "(window built and painted in %s ms), peak RSS %.1f MiB\n",
                    name, wall.at(wall.size() / 2), qPrintable(fields.at(0)),
                    fields.at(1).toDouble() / 1024);
        // Five logins per shop, with the median of the whole login and of the password check taken
        // separately. The resident memory printed is the last run's.
        std::vector<double> login, check;
        for (int run = 0; run < 5; ++run) {
            fields = figuresFromOwnProcess(program, {QStringLiteral("--log-in"), home});
            if (fields.size() < 4)
                return;
            login.push_back(fields.at(0).toDouble());
            check.push_back(fields.at(3).toDouble());
        }
        std::sort(login.begin(), login.end());
        std::sort(check.begin(), check.end());
        std::printf("login to the painted first screen, %s: %.1f ms, of which the password "
                    "check %.1f ms; resident memory after the login %.1f MiB\n",
                    name, login.at(login.size() / 2), check.at(check.size() / 2),
                    fields.at(1).toDouble() / 1024);
    }
}
} // namespace

int main(int argc, char **argv) {
    // As the program does at its start.
    kovrel::readLocalTimeZoneOnce();
    // Set before QApplication is built, because the platform plugin is chosen at construction, so
    // no window ever reaches a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ReportingDialogs dialogs;
    // Installed before any mode runs, so any question or message in the child processes ends them
    // with status 3 and none of them waits.
    Dialogs::install(&dialogs);
    const QStringList args = app.arguments();
    // The value after --shop-folder replaces the default; a flag with nothing after it leaves the
    // default in place.
    const qsizetype folderAt = args.indexOf(QStringLiteral("--shop-folder"));
    if (folderAt >= 0 && folderAt + 1 < args.size())
        g_shopFolder = args.at(folderAt + 1);
    const qsizetype loginAt = args.indexOf(QStringLiteral("--open-login-window"));
    // The start-up and login modes return before the shop is opened here, since they open their
    // database through StartedProgram.
    if (loginAt >= 0 && loginAt + 1 < args.size())
        return openLoginWindow(args.at(loginAt + 1));
    const qsizetype logInAt = args.indexOf(QStringLiteral("--log-in"));
    if (logInAt >= 0 && logInAt + 1 < args.size())
        return logInToFirstScreen(args.at(logInAt + 1));
    LanguageTable::instance().setLines({});
    QElapsedTimer opening;
    opening.start();
    std::unique_ptr<Database> db = LargeShop::open(g_shopFolder);
    g_db = db.get();
    // The screen modes open the shop first and warm the toolkit up. Each then returns the exit
    // status that printScreenFigures gives.
    const bool screenProcess = args.contains(QStringLiteral("--open-components-screen")) ||
                               args.contains(QStringLiteral("--open-customer-dialog")) ||
                               args.contains(QStringLiteral("--open-sale-screen"));
    if (screenProcess)
        warmUpAsTheLoginWindowDid();
    if (args.contains(QStringLiteral("--open-components-screen")))
        return openComponentsScreen();
    if (args.contains(QStringLiteral("--open-customer-dialog")))
        return openCustomerDialog();
    if (args.contains(QStringLiteral("--open-sale-screen")))
        return openSaleScreen();
    // --statistics analyzed: the planner's statistics freshly taken; otherwise none, as a
    // shop's file has them before the program's own upkeep ran.
    const qsizetype statisticsAt = args.indexOf(QStringLiteral("--statistics"));
    // Only the exact word "analyzed" takes fresh statistics; any other value, or no flag, drops
    // them.
    const bool analyzed = statisticsAt >= 0 && statisticsAt + 1 < args.size() &&
                          args.at(statisticsAt + 1) == QLatin1String("analyzed");
    LargeShop::setStatistics(*db, analyzed ? LargeShop::Statistics::Analyzed
                                           : LargeShop::Statistics::None);
    // opening.elapsed() is in milliseconds, so it is divided by 1000 to print seconds.
    std::printf("shop ready in %.1f s (%s), planner statistics: %s\n", opening.elapsed() / 1000.0,
                qPrintable(g_shopFolder), analyzed ? "analyzed" : "none");
    // Start-up and the three screens are measured in child processes of this same executable,
    // before the in-process benchmarks.
    measureStartUp(app.applicationFilePath());
    measureScreenInItsOwnProcess(app.applicationFilePath(), "the components screen",
                                 QStringLiteral("--open-components-screen"));
    measureScreenInItsOwnProcess(app.applicationFilePath(), "the customer dialog",
                                 QStringLiteral("--open-customer-dialog"));
    measureScreenInItsOwnProcess(app.applicationFilePath(), "the sale screen",
                                 QStringLiteral("--open-sale-screen"));
    // Google Benchmark runs the registered cases; the table follows from the pairs they collected.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    printTable();
    return 0;
}
