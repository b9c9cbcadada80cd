/*
 * Builds a synthetic shop database for the benchmarks, opens it or a throwaway copy of its file,
 * and rebuilds the stock ledger from the stored receipts and sales. Generator fills the tables in
 * one transaction, drawing every random value from a single Mersenne Twister with a fixed seed, so
 * the order of its steps decides which values each row gets. open builds only into an empty file,
 * then makes sure the owner has a password and the ledger has its history. openCopy calls open
 * once so the file exists, then works on a fresh copy of it. setStatistics drops the planner
 * statistics, can take them again, and reopens the connection.
 */
#include "LargeShop.h"

#include "data/PasswordHash.h"

#include "core/Errors.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <random>

namespace {

// Fixed seed: each build draws the same sequence of raw numbers from m_random.
constexpr unsigned seed = 20261212;

// Twenty kinds: group g is named after kinds.at(g % 20), so the 40 groups go through the list
// twice.
const QStringList kinds = {"Procesor",      "Matična ploča",  "Memorija",     "Disk SSD",
                           "Disk HDD",      "Grafička karta", "Napajanje",    "Kućište",
                           "Čitač kartica", "Monitor",        "Tastatura",    "Miš",
                           "Zvučnici",      "Štampač",        "Skener",       "Kabl",
                           "Ventilator",    "Hladnjak",       "Mrežna karta", "Ruter"};
// First and last names are joined by pick() into customer names.
const QStringList firstNames = {"Milan", "Jovana", "Đorđe",  "Ana",  "Čedomir", "Šaban",
                                "Žarko", "Ivana",  "Nikola", "Maja", "Dušan",   "Ljiljana"};
const QStringList lastNames = {"Petrović", "Jovanović",  "Nikolić",  "Marković",
                               "Đorđević", "Stojanović", "Ilić",     "Čolić",
                               "Šarić",    "Živković",   "Kovačević"};

// Holds the database by reference and its own copy of the size; one random engine serves every
// step.
class Generator {
public:
    Generator(Database &db, const LargeShopSize &size) : m_db(db), m_size(size) {}

    // The order is required: components refer to groups 1..40 and makers 1..200, receipts refer to
    // components and suppliers, and sales refer to components and customers. All inserts share one
    // transaction, which is committed only after the last step.
    void run() {
        Transaction transaction(m_db);
        addNamedLists();
        addComponents();
        addCustomers();
        addReceipts();
        addSales();
        transaction.commit();
    }

private:
    // Uniform in [0, n-1]; n must be positive, because uniform_int_distribution needs its lower
    // bound no greater than its upper.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(m_random); }
    QString pick(const QStringList &list) { return list.at(below(static_cast<int>(list.size()))); }
    // A day up to 1094 days after the start, at a time between 08:00:00 and 17:59:59, since
    // below(36000) adds at most 35999 seconds.
    QDateTime someDay() {
        const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
        return start.addDays(below(3 * 365)).addSecs(below(10 * 3600));
    }

    // The 40 groups and 200 makers are fixed; only the number of suppliers follows the size.
    void addNamedLists() {
        m_db.insertRow("employee", {{"username", "owner"},
                                    {"password", kovrel::hashPassword(LargeShop::ownerPassword)},
                                    {"first_name", "Vlasnik"},
                                    {"last_name", "Radnje"},
                                    {"admin", 1},
                                    {"aktivan", 1}});
        // For example, g = 25 gives kinds.at(5) and the name "Grafička karta 25".
        for (int g = 0; g < 40; ++g)
            m_db.insertRow("grupe",
                           {{"group_name", QStringLiteral("%1 %2").arg(kinds.at(g % 20)).arg(g)},
                            {"random", 100}});
        for (int m = 0; m < 200; ++m)
            m_db.insertRow("proizvodjaci",
                           {{"naziv", QStringLiteral("Proizvođač %1").arg(m)}, {"random", 100}});
        for (int s = 0; s < m_size.suppliers; ++s)
            m_db.insertRow("company",
                           {{"company_name", QStringLiteral("Dobavljač %1 d.o.o.").arg(s)},
                            {"city", "Beograd"},
                            {"random", 100}});
    }

    void addComponents() {
        for (int i = 0; i < m_size.components; ++i) {
            // Groups cycle 1..40; i = 0 gives group 1 and the name "Procesor model 0". Stock is
            // below(60) - 5, from -5 to 54, so some components start with negative stock. About
            // one in ten is inactive. The barcode is "86" followed by i * 7919 mod 10^10, padded
            // to 11 digits: i = 1 gives "8600000007919".
            const int group = 1 + i % 40;
            m_db.insertRow("component",
                           {{"comp_name",
                             QStringLiteral("%1 model %2").arg(kinds.at((group - 1) % 20)).arg(i)},
                            {"number", below(60) - 5},
                            {"buy_price", 5 + below(100000) / 100.0},
                            {"sell_price", 6 + below(120000) / 100.0},
                            {"f_group_id", group},
                            {"f_proizvodjac_Id", 1 + below(200)},
                            {"aktivna", below(10) == 0 ? 0 : 1},
                            {"barkod", QStringLiteral("86%1").arg(i * 7919LL % 10000000000LL, 11,
                                                                  10, QChar(u'0'))},
                            {"random", 100},
                            {"kreiraoId", 1}});
        }
    }

    // Names such as "Petrović Ana 7" are numbered, so they differ even when the random parts
    // repeat. The VAT number is 100000000 + (i * 37 % 900000000), always nine digits: i = 2 gives
    // 100000074.
    void addCustomers() {
        for (int i = 0; i < m_size.customers; ++i)
            m_db.insertRow(
                "customers",
                {{"naziv",
                  QStringLiteral("%1 %2 %3").arg(pick(lastNames), pick(firstNames)).arg(i)},
                 {"grad", "Novi Sad"},
                 {"vatnumber", QStringLiteral("%1").arg(100000000 + i * 37 % 900000000)},
                 {"aktivan", 1},
                 {"random", 100},
                 {"kreiraoId", 1}});
    }

    // A statement that fails to prepare throws UserError carrying its SQL text.
    QSqlQuery prepared(const QString &sql) {
        QSqlQuery query(m_db.connection());
        if (!query.prepare(sql))
            throw UserError(sql);
        return query;
    }
    // A failed execution throws UserError carrying the statement's text.
    static void exec(QSqlQuery &query) {
        if (!query.exec())
            throw UserError(query.lastQuery());
    }

    // Each receipt's rows are inserted before its header, because the header's sum is the total of
    // quantity × price over those rows. Receipt ids are bound explicitly as 1..receipts. The bind
    // calls must follow the order of the placeholders.
    void addReceipts() {
        QSqlQuery receipt = prepared("INSERT INTO comp_in (in_id, date_enter, suma, f_company_id, "
                                     "payed, random, kreiraoId) VALUES (?, ?, ?, ?, 'Y', 100, 1)");
        QSqlQuery row = prepared(
            "INSERT INTO comp_in_data (f_in_id, f_comp_id, col, price) VALUES (?, ?, ?, ?)");
        // Rows are shared out evenly and the remainder is dropped: the defaults give 100000 /
        // 20000 = 5 rows per receipt. The test for zero receipts avoids a division by zero.
        const int rowsEach = m_size.receipts ? m_size.receiptRows / m_size.receipts : 0;
        for (int r = 1; r <= m_size.receipts; ++r) {
            double sum = 0;
            for (int k = 0; k < rowsEach; ++k) {
                const int quantity = 1 + below(20);
                const double price = 5 + below(100000) / 100.0;
                sum += quantity * price;
                row.addBindValue(r);
                row.addBindValue(1 + below(m_size.components));
                row.addBindValue(quantity);
                row.addBindValue(price);
                exec(row);
            }
            receipt.addBindValue(r);
            receipt.addBindValue(SqlDialect::toDbDate(someDay()));
            receipt.addBindValue(sum);
            receipt.addBindValue(1 + below(m_size.suppliers));
            exec(receipt);
        }
    }

    // Shares saleLines out over the sales so that the total is exact. The lines of each sale are
    // inserted before its header, which carries their sum.
    void addSales() {
        QSqlQuery sale = prepared(
            "INSERT INTO comp_out (out_id, date_enter, kreiraoId, customerId, customer_name, "
            "predracun, out_sifra, samoSuma, suma, ukupnaRazlikaUCeni, payed, random) VALUES "
            "(?, ?, 1, ?, ?, ?, ?, ?, ?, ?, 'Y', 100)");
        QSqlQuery line = prepared("INSERT INTO comp_out_data (f_out_id, f_comp_id, col, price, "
                                  "rabatStavka, serijskiBroj) VALUES (?, ?, ?, ?, 0, '')");
        int linesLeft = m_size.saleLines;
        for (int s = 1; s <= m_size.sales; ++s) {
            const int salesLeft = m_size.sales - s + 1;
            // The last sale takes whatever lines are left. Every other sale draws
            // 1..2*linesLeft/salesLeft lines, capped so that each later sale can still get one.
            // With the defaults at s = 1: 2*1000000/272000 = 7, so 1..7 lines, under a cap of
            // 1000000 - 271999 = 728001.
            const int lines = s == m_size.sales
                                  ? linesLeft
                                  : std::max(1, std::min(linesLeft - (salesLeft - 1),
                                                         1 + below(2 * linesLeft / salesLeft)));
            linesLeft -= lines;
            double sum = 0;
            for (int k = 0; k < lines; ++k) {
                const int quantity = 1 + below(3);
                const double price = 6 + below(120000) / 100.0;
                sum += quantity * price;
                line.addBindValue(s);
                line.addBindValue(1 + below(m_size.components));
                line.addBindValue(quantity);
                line.addBindValue(price);
                exec(line);
            }
            // One sale in five has no customer (id 0, with an empty name); the rest pick a
            // customer from 1..customers.
            const int customer = below(5) == 0 ? 0 : 1 + below(m_size.customers);
            sale.addBindValue(s);
            sale.addBindValue(SqlDialect::toDbDate(someDay()));
            sale.addBindValue(customer);
            sale.addBindValue(customer ? QStringLiteral("Kupac %1").arg(customer) : QString(""));
            // One sale in twenty is marked predracun = 1; the ledger history leaves these out.
            sale.addBindValue(below(20) == 0 ? 1 : 0);
            sale.addBindValue(QString::number(s));
            sale.addBindValue(sum);
            // samoSuma is the plain sum; suma and ukupnaRazlikaUCeni are bound as the sum times
            // 1.2 and times 0.15.
            sale.addBindValue(sum * 1.2);
            sale.addBindValue(sum * 0.15);
            exec(sale);
        }
    }

    Database &m_db;
    LargeShopSize m_size;
    std::mt19937 m_random{seed};
};

} // namespace

// Built as a shop's file is: the statistics come from the program's own upkeep, not from here.
void LargeShop::build(Database &db, const LargeShopSize &size) {
    // The generator lives only for this call, so each build starts again from the seed.
    Generator(db, size).run();
}

// ANALYZE writes sqlite_stat1 again; with Statistics::None both tables stay dropped.
void LargeShop::setStatistics(Database &db, Statistics statistics) {
    db.run(QStringLiteral("DROP TABLE IF EXISTS sqlite_stat1"));
    db.run(QStringLiteral("DROP TABLE IF EXISTS sqlite_stat4"));
    if (statistics == Statistics::Analyzed)
        db.run(QStringLiteral("ANALYZE"));
    // The planner reads the statistics as a connection opens.
    db.reopen();
}

namespace {

// Every movement of the shop's history as the ledger would have recorded it: the receipt rows
// in and the sale lines out (pro-forma invoices take no stock), in the order they happened.
constexpr auto historyMoves =
    "SELECT d.f_comp_id AS comp, d.col AS pieces, 1 AS cause, d.f_in_id AS doc, "
    "i.date_enter AS happened, 0 AS kind, d.rowid AS seq FROM comp_in_data d JOIN comp_in i "
    "ON i.in_id=d.f_in_id UNION ALL SELECT d.f_comp_id, -d.col, 4, d.f_out_id, o.date_enter, 1, "
    "d.rowid FROM comp_out_data d JOIN comp_out o ON o.out_id=d.f_out_id WHERE o.predracun=0";

} // namespace

// A shop built or upgraded without its history in the ledger (an upgrade writes opening
// balances only) gets it: the opening stock that, with every receipt and sale since, comes to
// today's stock, then one row per movement with its running balance. Verifying the stock then
// reads a ledger as large as a real shop's.
void LargeShop::giveLedgerHistory(Database &db) {
    // The history is written only while the ledger holds no more rows than comp_out_data has
    // lines; a larger ledger counts as already having it, so repeated opens do not rewrite it.
    const int lines = db.scalar(QStringLiteral("SELECT count(*) FROM comp_out_data")).toInt();
    if (db.scalar(QStringLiteral("SELECT count(*) FROM stock_ledger")).toInt() > lines)
        return;
    const QString moves = QString::fromLatin1(historyMoves);
    db.inTransaction([&] {
        // Clearing first means any partial ledger is replaced, not added to.
        db.run(QStringLiteral("DELETE FROM stock_ledger"));
        // Opening stock = today's number minus the net of all moves. For example: number 10,
        // received 12, sold 5, so moved = 7 and opening = 3. A component with no moves gets its
        // whole number through COALESCE.
        db.run(QStringLiteral("CREATE TEMP TABLE opening AS SELECT c.comp_id AS comp, c.number - "
                              "COALESCE(m.moved, 0) AS pieces FROM component c LEFT JOIN (SELECT "
                              "comp, sum(pieces) AS moved FROM (%1) GROUP BY comp) m "
                              "ON m.comp=c.comp_id")
                   .arg(moves));
        // One opening row per component with nonzero stock, with cause 0 and document 0, and a
        // timestamp earlier than any someDay() value so it comes before every movement. Its
        // balance equals its pieces.
        db.run(QStringLiteral("INSERT INTO stock_ledger (f_comp_id, pieces, balance_after, cause, "
                              "f_document_id, f_employee_id, date_enter) SELECT comp, pieces, "
                              "pieces, 0, 0, 1, '2020-01-01 00:00:00.000' FROM opening "
                              "WHERE pieces<>0 ORDER BY comp"));
        // The running balance is the opening plus the window sum, ordered by time, then kind
        // (receipts before sales at the same moment), then rowid. With the example above: +12
        // gives 15, then -5 gives 10.
        db.run(QStringLiteral("INSERT INTO stock_ledger (f_comp_id, pieces, balance_after, cause, "
                              "f_document_id, f_employee_id, date_enter) SELECT m.comp, m.pieces, "
                              "o.pieces + sum(m.pieces) OVER (PARTITION BY m.comp ORDER BY "
                              "m.happened, m.kind, m.seq ROWS UNBOUNDED PRECEDING), m.cause, "
                              "m.doc, 1, m.happened FROM (%1) m JOIN opening o ON o.comp=m.comp "
                              "ORDER BY m.happened, m.kind, m.seq")
                   .arg(moves));
        // The temp table is created without IF NOT EXISTS, so it has to go before another call on
        // this connection.
        db.run(QStringLiteral("DROP TABLE opening"));
    });
}

// Opens the shop at folder, building it first if the file is empty.
std::unique_ptr<Database> LargeShop::open(const QString &folder, const LargeShopSize &size) {
    QDir().mkpath(folder);
    ConnectionSettings settings;
    settings.sqliteFile = QDir(folder).filePath(QStringLiteral("kovreldb.db"));
    settings.creation = DatabaseCreation::WithFolder;
    // Measured before the Database is constructed; a missing file has size 0 and counts as not
    // existing.
    const bool exists = QFileInfo(settings.sqliteFile).size() > 0;
    auto db = std::make_unique<Database>(settings, QStringLiteral("shop:") + folder);
    if (!exists)
        build(*db, size);
    // A shop built before its owner had a password can be logged into as well.
    if (db->scalar(QStringLiteral("SELECT count(*) FROM employee WHERE username='owner' AND "
                                  "(password IS NULL OR password='')"))
            .toInt() > 0)
        db->run(QStringLiteral("UPDATE employee SET password=:password WHERE username='owner'"),
                {{QStringLiteral("password"), kovrel::hashPassword(ownerPassword)}});
    // Called on every open; it returns at once when the ledger already holds the history.
    giveLedgerHistory(*db);
    return db;
}

// Returns a connection to a fresh copy of the shop file.
std::unique_ptr<Database> LargeShop::openCopy(const QString &folder, const QString &workFolder,
                                              const LargeShopSize &size) {
    const QString shopFile = QDir(folder).filePath(QStringLiteral("kovreldb.db"));
    // The returned connection is dropped at once, which closes the freshly built shop before it is
    // copied.
    if (QFileInfo(shopFile).size() == 0)
        open(folder, size); // built once, then closed
    QDir().mkpath(workFolder);
    const QString copy = QDir(workFolder).filePath(QStringLiteral("kovreldb.db"));
    // QFile::copy does not overwrite, so a copy left by an earlier run is removed first.
    QFile::remove(copy);
    if (!QFile::copy(shopFile, copy))
        throw UserError(QStringLiteral("Cannot copy %1 to %2").arg(shopFile, copy));
    // Makes the copy readable and writable by its owner, whatever the permissions of the shop
    // file.
    QFile(copy).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    ConnectionSettings settings;
    settings.sqliteFile = copy;
    settings.creation = DatabaseCreation::Never;
    return std::make_unique<Database>(settings, QStringLiteral("shop-copy:") + workFolder);
}

// Starts from the defaults; suppliers are not divided and stay at 500. Sales become 27200 with
// 100000 lines.
LargeShopSize LargeShop::tenth() {
    LargeShopSize size;
    size.components /= 10;
    size.customers /= 10;
    size.receipts /= 10;
    size.receiptRows /= 10;
    size.sales /= 10;
    size.saleLines /= 10;
    return size;
}

// Empty when the option is missing or is the last argument.
QString argumentAfter(const QStringList &args, const QString &option) {
    const qsizetype at = args.indexOf(option);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1) : QString();
}

// An explicit --shop-folder wins over the default folder, but --small still sets the tenth size.
ShopArguments ShopArguments::from(const QStringList &args) {
    const bool small = args.contains(QStringLiteral("--small"));
    ShopArguments shop;
    shop.folder = argumentAfter(args, QStringLiteral("--shop-folder"));
    if (shop.folder.isEmpty())
        shop.folder = small ? QStringLiteral("large-shop-small") : QStringLiteral("large-shop");
    shop.size = small ? LargeShop::tenth() : LargeShopSize{};
    return shop;
}
