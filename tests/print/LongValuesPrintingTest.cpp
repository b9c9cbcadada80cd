/*
 * Checks that the shop's printed documents hold the longest values they accept without any text
 * running out of its box. The fixture is parameterised by database engine and builds a fresh
 * installation for each test. SetUp fills it with one sale, one goods receipt and their related
 * rows, using 120-character names and the largest amount. Each test then loads English and then
 * Serbian and prints: printInvoice scripts the print dialog through ScriptedDialogs and returns
 * the report the preview captured, and pdfOf writes a report to a PDF and reads its text back.
 * Locale, amount format and language are global, so SetUp sets them and TearDown puts English and
 * the plain format back.
 */
#include "support/ReportChecks.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEngine.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "admin/FirmData.h"
#include "core/AmountFormat.h"
#include "core/InitFile.h"
#include "data/SqlDialect.h"
#include "lang/LanguageLocale.h"
#include "lang/LanguageSetup.h"
#include "lang/LanguageTable.h"
#include "print/DocumentPrinting.h"
#include "print/ListReports.h"
#include "print/PrintSetupDialog.h"
#include "print/ReportOutput.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

using kovrel::lang;

// A name of 120 characters with every Serbian letter in it.
QString longName(const QString &start) {
    // The spaces in the padding give wrapping fields places to break, while the names still run
    // long.
    const QString letters = QString::fromUtf8(" ŠĐČĆŽ šđčćž Čelični Đurđevdanski ");
    QString name = start;
    // Whole copies of the 34-character padding are appended until the name reaches 120 characters,
    // and left(120) cuts the last copy. For example, "Kupac " (6 characters) grows to 6 + 4 × 34 =
    // 142 and is cut to 120. A start longer than 120 is cut as well, so every result is exactly
    // 120 characters.
    while (name.size() < 120)
        name += letters;
    return name.left(120);
}

// The four serials are joined with ", " into the single serial field of the sale line. The invoice
// must show them as one text, and the PDF must contain each of them unbroken.
const QStringList serials = {
    QString::fromUtf8("SN-ŠĐ-0001-7F3A9C41"), QString::fromUtf8("SN-ŠĐ-0002-7F3A9C42"),
    QString::fromUtf8("SN-ŠĐ-0003-7F3A9C43"), QString::fromUtf8("SN-ŠĐ-0004-7F3A9C44")};
// Printed with the grouping format set in SetUp, this amount reads "99,999,999.99", the widest
// amount the documents have to fit.
constexpr double largest = 99999999.99;

// Every document the shop prints, filled with the longest values it takes: 120-character
// names with Serbian letters, four serial numbers on one row, 99 999 999.99 amounts shown with
// grouping and a currency, in English and in Serbian. Nothing may run out of its box, and the
// serial numbers are read whole from the PDF.
class LongValuesPrintingTest : public ::testing::TestWithParam<TestEngine> {
protected:
    // Members are initialised in declaration order, so inst exists before stored uses inst.home()
    // for its ini file path.
    TestInstallation inst{GetParam()};
    ScriptedDialogs dialogs;
    QSettings stored{inst.home() + "/stored.ini", QSettings::IniFormat};
    InitSettings settings;
    // Set by SetUp from the inserted rows and used by the tests to print that sale and that
    // receipt.
    int saleId = 0;
    int receiptId = 0;

    void SetUp() override {
        // Fixing the default locale to C keeps number formatting the same on every machine. The
        // expected texts rely on ',' for grouping and '.' for decimals.
        QLocale::setDefault(QLocale::c());
        // A grouping format makes amounts as wide as they get; TearDown restores "###0.00".
        kovrel::setAmountFormat("#,##0.00");
        Database &db = inst.db();
        // The firm name has a line break right after its first words, so the document header must
        // also hold a two-line name.
        FirmDataService(db).save({longName("Računari Đukić d.o.o.\n"), longName("Garancija ")});
        // Rows are inserted parents first, because each later row stores an id returned here. The
        // group and maker go into the component, and the component goes into the sale and receipt
        // lines.
        const int group = db.insertRow("grupe", {{"group_name", longName("Grupa ")}});
        const int maker = db.insertRow("proizvodjaci", {{"naziv", "Seagate"}});
        const int part = db.insertRow("component", {{"comp_name", longName("Komponenta ")},
                                                    {"f_group_id", group},
                                                    {"f_proizvodjac_Id", maker},
                                                    {"number", 5}});
        // The sale fills every tax rate and amount column, so each tax mode of the invoice test
        // has figures to print. vatIznos is one sixth of the largest amount (99999999.99 / 6 =
        // 16666666.665), which is the tax part of a gross amount at the rate of 20 given beside
        // it.
        saleId = db.insertRow(
            "comp_out",
            {{"customer_name", longName("Kupac ")},
             {"customer_address", longName("Adresa ")},
             {"customer_city", longName("Grad ")},
             {"customer_vatNumber", "123456789"},
             {"customer_pdvNumber", "RS123456789"},
             {"date_enter", SqlDialect::toDbDate(QDateTime(QDate(2026, 12, 24), QTime(10, 0)))},
             {"predracun", 0},
             {"out_sifra", "2026-99999"},
             {"samoSuma", largest},
             {"porez", 20},
             {"porezIznos", 0},
             {"rabat", 0},
             {"rabatIznos", 0},
             {"vat", 20},
             {"vatIznos", 16666666.665},
             {"gst", 5},
             {"gstIznos", 0},
             {"pst", 7},
             {"pstIznos", 0},
             {"suma", largest},
             {"payed", "f"},
             {"payed_date", SqlDialect::toDbDate(QDateTime(QDate(2026, 12, 31), QTime(0, 0)))}});
        // The sale's single line holds the long component at the largest price and all four
        // serials in one field.
        db.insertRow("comp_out_data", {{"f_out_id", saleId},
                                       {"f_comp_id", part},
                                       {"col", 1},
                                       {"price", largest},
                                       {"rabatStavka", 0},
                                       {"serijskiBroj", serials.join(", ")}});
        // A single installment row for the sale, of the largest amount.
        db.insertRow("rate", {{"f_comp_out_id", saleId},
                              {"brojRate", 1},
                              {"datum", SqlDialect::toDbDate(QDateTime(QDate(2027, 1, 31), {}))},
                              {"iznos", largest},
                              {"placeno", 0}});
        // The supplier has a long name, address and city, so the receipt header is as wide as it
        // gets.
        const int supplier = db.insertRow("company", {{"company_name", longName("Dobavljač ")},
                                                      {"address", longName("Adresa ")},
                                                      {"city", longName("Grad ")},
                                                      {"phone", "+381 11 123 4567"}});
        // The receipt total matches its single line below: both are the largest amount.
        receiptId = db.insertRow(
            "comp_in",
            {{"f_company_id", supplier},
             {"suma", largest},
             {"payed", "f"},
             {"payed_date", SqlDialect::toDbDate(QDateTime(QDate(2026, 12, 31), QTime(0, 0)))}});
        db.insertRow("comp_in_data",
                     {{"f_in_id", receiptId}, {"f_comp_id", part}, {"col", 1}, {"price", largest}});
    }
    // Undoes the global changes made by SetUp and load, so tests that run later in the same
    // process see English, no loaded language and the plain amount format.
    void TearDown() override {
        TestInstallation::loadEnglish();
        kovrel::setLoadedLanguage({});
        kovrel::setAmountFormat("###0.00");
    }

    // Loads the named language file from the language resources of the source tree, replacing the
    // texts the documents print.
    void load(const char *file) {
        kovrel::loadLanguage(KOVREL_SOURCE_DIR "/resources/language", file, 238);
    }

    // Prints the invoice with every column and option on; the scripted preview fails the test
    // on any text that does not fit.
    const PreparedReport &printInvoice() {
        // A new printer is made for each invoice, after the caller has filled settings for the
        // current mode.
        DocumentPrinting printing(inst.db(), settings, stored, inst.home());
        // The answer is queued before printing, and the scripted dialogs run it when the print
        // dialog opens. It ticks the four option boxes, writes a 120-character comment and presses
        // print, so every optional column and text appears.
        dialogs.dialogAnswers.enqueue([](QDialog &dialog) {
            for (const char *box : {"checkPrintSerialNumbers", "checkPrintCeneKomponenti",
                                    "checkPrintKomentar", "checkStampajproizvodjace"})
                dialog.findChild<QCheckBox *>(box)->setChecked(true);
            dialog.findChild<QLineEdit *>("edKomentar")->setText(longName("Napomena "));
            dialog.findChild<QPushButton *>("btnOutPrint")->click();
        });
        // printInvoice must report success. The report returned is the last one the scripted
        // dialogs captured.
        EXPECT_TRUE(printing.printInvoice(saleId));
        return dialogs.reports.last();
    }

    // Writes the PDF under the installation home and also keeps a copy under a descriptive name
    // through keepReportPdf. It returns the text extracted from the written file, which is what
    // the tests search.
    QString pdfOf(const PreparedReport &report, const QString &name) {
        const QString path = inst.home() + "/" + name + ".pdf";
        writeReportPdf(report.definition, report.pages, path);
        keepReportPdf(report.definition, report.pages, "long-values " + name);
        return pdfText(path);
    }
};

// Nine modes in each of two languages give 18 invoices per engine. SCOPED_TRACE tags every failure
// with the language and mode.
TEST_P(LongValuesPrintingTest, InvoicesInEveryTaxModeFitAndShowTheSerialNumbersWhole) {
    const struct {
        const char *what;
        std::function<void(InitSettings &)> set;
    } modes[] = {
        {"turnover tax", [](InitSettings &) {}},
        {"rebate and tax swapped", [](InitSettings &s) { s.swapRebateAndTax = true; }},
        {"VAT", [](InitSettings &s) { s.taxMode = 1; }},
        {"VAT added",
         [](InitSettings &s) {
             s.taxMode = 1;
             s.vatAddedMarker = 1;
         }},
        {"GST and PST", [](InitSettings &s) { s.taxMode = 2; }},
        {"region rs", [](InitSettings &s) { s.regionCode = "rs"; }},
        {"region rs, VAT",
         [](InitSettings &s) {
             s.regionCode = "rs";
             s.taxMode = 1;
         }},
        {"second currency",
         [](InitSettings &s) {
             s.secondCurrency = true;
             s.secondCurrencyLabel = "EUR";
         }},
        {"KZ",
         [](InitSettings &s) {
             s.secondCurrency = true;
             s.secondCurrencyLabel = "KZ";
         }},
    };
    for (const char *language : {"english.dat", "srpski.dat"}) {
        load(language);
        for (const auto &mode : modes) {
            // Settings are reset for each mode, so one mode's flags never carry into the next.
            // Currency text, net prices and invoice numbers are switched on before the mode's
            // lambda changes the rest.
            settings = InitSettings{};
            settings.currencyText = "SD ";
            settings.printNetPrice = true;
            settings.invoiceNumbers = true;
            mode.set(settings);
            SCOPED_TRACE(std::string(language) + ", " + mode.what);
            const PreparedReport &invoice = printInvoice();
            // overflowsOf gives an empty string when no text exceeds its box; otherwise the
            // failure shows what overflowed.
            EXPECT_EQ(overflowsOf(invoice.pages), "");
            const QStringList texts = dialogs.lastReportTexts();
            // With the makers box ticked, the component name is printed with the maker's name in
            // front.
            EXPECT_TRUE(texts.contains(longName("Komponenta ").prepend("Seagate ")));
            // The report must hold the joined serials as one text. The PDF check below looks for
            // each serial separately, since a wrapped value can be split over several lines.
            EXPECT_TRUE(texts.contains(serials.join(", ")));
            const QString pdf = pdfOf(invoice, QString("invoice %1 %2").arg(language, mode.what));
            for (const QString &serial : serials)
                EXPECT_TRUE(pdf.contains(serial)) << serial.toStdString() << "\n"
                                                  << pdf.toStdString();
        }
    }
}

// Receipt printing here queues no dialog answer and uses the default settings in both languages.
TEST_P(LongValuesPrintingTest, TheReceiptFitsInBothLanguages) {
    for (const char *language : {"english.dat", "srpski.dat"}) {
        load(language);
        SCOPED_TRACE(language);
        DocumentPrinting(inst.db(), settings, stored, inst.home()).printReceipt(receiptId);
        const PreparedReport &receipt = dialogs.reports.last();
        EXPECT_EQ(overflowsOf(receipt.pages), "");
        EXPECT_TRUE(dialogs.lastReportTexts().contains(longName("Komponenta ")));
        // Exactly three, so a missing or doubled amount fails. The ',' grouping in the literal
        // comes from the format set in SetUp.
        EXPECT_EQ(dialogs.lastReportTexts().count("99,999,999.99"), 3) << "price, row and total";
        EXPECT_TRUE(pdfOf(receipt, QString("receipt ") + language).contains("99,999,999.99"));
    }
}

// The debt card and three list reports are laid out straight from ReportData, without the
// database. Only the debt card is also written to a PDF; the lists are checked for overflow alone.
TEST_P(LongValuesPrintingTest, TheDebtCardAndTheListsFitInBothLanguages) {
    // The first 80 characters of a long name serve as each entry's description.
    const QString description = longName("Opis ").left(80);
    const QString amount = kovrel::formatAmount(largest);
    QList<QVariantList> entries;
    for (int i = 0; i < 3; ++i)
        entries << QVariantList{QDate(2026, 12, 20 + i), description, largest, largest};
    const ReportData debts({"Datum", "opis", "Dugovanje", "Potraznja"}, entries);
    const ReportData components(
        {"Comp_name", "Number", "Buy_price", "Sell_price", "Group_name"},
        {{longName("Komponenta "), 99999, largest, largest, longName("Grupa ")}});
    const ReportData companies(
        {"company_name", "phone", "Contact_person", "Address", "City", "Mobile", "Fax", "Email",
         "Webcity"},
        {{longName("Firma "), "+381 11 123 4567", longName("Kontakt "), longName("Adresa "),
          longName("Grad "), "+381 64 123 4567", "+381 11 765 4321", "prodaja@racunari-djukic.rs",
          "www.racunari-djukic.rs"}});
    const ReportData employees(
        {"First_name", "Last_name", "Username", "Phone", "Email", "Address", "City"},
        {{longName("Ime "), longName("Prezime "), "korisnik", "+381 64 123 4567",
          "radnik.sa.dugom.adresom@racunari-djukic.rs", longName("Adresa "), longName("Grad ")}});
    const QDateTime printedAt(QDate(2026, 12, 24), QTime(23, 59));
    for (const char *language : {"english.dat", "srpski.dat"}) {
        load(language);
        SCOPED_TRACE(language);
        // The totals carry the formatted amount twice and its negative as the last figure.
        const DebtCardTotals totals{longName("Poverilac "), amount, amount, "-" + amount};
        const PreparedReport card =
            PreparedReport::of(debtCardReport({}, printedAt, totals), debts);
        EXPECT_EQ(overflowsOf(card.pages), "");
        const QString pdf = pdfOf(card, QString("debts card ") + language);
        // Three rows with two amounts each give six, and the totals add three more, making nine.
        // The negative total also counts, because count finds "99,999,999.99" inside
        // "-99,999,999.99".
        EXPECT_EQ(pdf.count("99,999,999.99"), 9) << "rows, totals, balance\n" << pdf.toStdString();
        EXPECT_TRUE(pdf.contains("-99,999,999.99"));
        // A structured binding over tuples lays out each list report with its one-row data and
        // names the report in any failure.
        for (const auto &[what, report, data] :
             {std::tuple{"components", componentListReport({}), components},
              std::tuple{"companies", companyListReport({}, printedAt), companies},
              std::tuple{"employees", employeeListReport({}), employees}})
            EXPECT_EQ(overflowsOf(layoutReport(report, data)), "") << what;
    }
}

// Instantiates the parameterised fixture once for each database engine the project tests.
KOVREL_ON_EVERY_ENGINE(LongValuesPrintingTest);

} // namespace
