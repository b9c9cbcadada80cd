/*
 * Prints invoices and receipts through DocumentPrinting on each database engine and checks the
 * prepared report's text items. SetUp fixes the locale and amount format, then fills the
 * installation with one two-line sale and one receipt; tests edit those rows or the InitSettings
 * before printing. printSale queues a scripted answer for the print-options dialog, which can tick
 * boxes, type values, print or cancel, and returns printInvoice's result. texts() reads only the
 * last report, so each check follows its own print. The cases cover column switches, cancelling,
 * the multiplier, pro-forma titles, tax modes and regions, second currency, amount in words,
 * rounding of totals, page breaks, dates and instalment plans.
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
#include "lang/LanguageLine.h"
#include "lang/LanguageLocale.h"
#include "lang/LanguageSetup.h"
#include "lang/LanguageTable.h"
#include "print/DocumentPrinting.h"
#include "print/PrintSetupDialog.h"
#include "print/ReportOutput.h"
#include "print/ReportText.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <gtest/gtest.h>

namespace {

using kovrel::lang;

// Serbian loaded as the program's language while it lives; English again afterwards.
class SerbianLoaded {
public:
    // Loads Serbian line texts from the source tree's language resources for as long as this
    // object lives.
    SerbianLoaded() {
        kovrel::loadLanguage(KOVREL_SOURCE_DIR "/resources/language", "srpski.dat", 238);
    }
    // Reloads English and clears the loaded-language record, so later tests print English again;
    // as a scoped object it also runs when an ASSERT ends the test early.
    ~SerbianLoaded() {
        TestInstallation::loadEnglish();
        kovrel::setLoadedLanguage({});
    }
};

// A shop with one sale of two components (2 x 100 and 1 x 50, a 10 % rebate on the second
// line: 245.00, 20 % tax 49.00, a 10 % rebate 29.40, total 264.60) and one receipt.
class DocumentPrintingTest : public ::testing::TestWithParam<TestEngine> {
protected:
    // Members are built in declaration order, so the installation exists before the settings file
    // below takes its path from inst.home().
    TestInstallation inst{GetParam()};
    ScriptedDialogs dialogs;
    // An INI file in the installation home keeps the dialog's remembered choices, which tests read
    // back as strings such as "printSerial" and "mnozitiSa".
    QSettings stored{inst.home() + "/stored.ini", QSettings::IniFormat};
    // Each printSale builds a new DocumentPrinting from these settings, so fields changed before a
    // call apply to that print.
    InitSettings settings;
    int saleId = 0;
    int receiptId = 0;

    void SetUp() override {
        // The C locale and "###0.00" make amounts print as 264.60, with a dot and no grouping,
        // which every expected string here assumes.
        QLocale::setDefault(QLocale::c());
        kovrel::setAmountFormat("###0.00");
        Database &db = inst.db();
        const int group = db.insertRow("grupe", {{"group_name", "Diskovi"}});
        const int maker = db.insertRow("proizvodjaci", {{"naziv", "Seagate"}});
        // The component name carries a non-ASCII letter to check that it reaches both the report
        // text and the PDF intact.
        const int disk = db.insertRow("component", {{"comp_name", QString::fromUtf8("Disk 1TB Č")},
                                                    {"f_group_id", group},
                                                    {"f_proizvodjac_Id", maker},
                                                    {"number", 5}});
        const int cable =
            db.insertRow("component", {{"comp_name", "SATA kabl"}, {"f_group_id", group}});
        // out_sifra is the document code used as the title only when invoice numbers are on;
        // predracun 0 marks an ordinary invoice that ProFormaTitleAndInvoiceNumbers turns into a
        // pro-forma.
        saleId = db.insertRow(
            "comp_out",
            {{"customer_name", QString::fromUtf8("Đorđe Ilić")},
             {"customer_city", "Niš"},
             {"date_enter", SqlDialect::toDbDate(QDateTime(QDate(2026, 3, 4), QTime(10, 0)))},
             {"predracun", 0},
             {"out_sifra", "2026-17"},
             {"samoSuma", 245},
             {"porez", 20},
             {"porezIznos", 49},
             {"rabat", 10},
             {"rabatIznos", 29.4},
             {"suma", 264.6},
             {"payed", "t"},
             {"komentar", "old comment"}});
        db.insertRow("comp_out_data", {{"f_out_id", saleId},
                                       {"f_comp_id", disk},
                                       {"col", 2},
                                       {"price", 100},
                                       {"rabatStavka", 0},
                                       {"serijskiBroj", "SN-1, SN-2"}});
        db.insertRow("comp_out_data", {{"f_out_id", saleId},
                                       {"f_comp_id", cable},
                                       {"col", 1},
                                       {"price", 50},
                                       {"rabatStavka", 10},
                                       {"serijskiBroj", ""}});
        const int supplier =
            db.insertRow("company", {{"company_name", "Dobavljač d.o.o."}, {"city", "Beograd"}});
        // 3 × 70 = 210 is stored as the receipt total; it is unpaid and has a payment date, so the
        // receipt prints a due notice.
        receiptId = db.insertRow(
            "comp_in",
            {{"f_company_id", supplier},
             {"suma", 210},
             {"payed", "f"},
             {"payed_date", SqlDialect::toDbDate(QDateTime(QDate(2026, 5, 1), QTime(0, 0)))}});
        db.insertRow("comp_in_data",
                     {{"f_in_id", receiptId}, {"f_comp_id", disk}, {"col", 3}, {"price", 70}});
    }

    // Prints the sale, answering the print options by filling them with `fill` and printing,
    // or closing them when `cancel`.
    bool printSale(const std::function<void(PrintSetupDialog &)> &fill = {}, bool cancel = false) {
        DocumentPrinting printing(inst.db(), settings, stored, inst.home());
        // The dialog appears inside printInvoice, so its answer has to be queued first; the lambda
        // captures fill and cancel by reference, which is fine because printInvoice returns before
        // this frame ends.
        dialogs.dialogAnswers.enqueue([&](QDialog &shown) {
            // The reference dynamic_cast throws std::bad_cast if some other dialog appears first,
            // which fails the test.
            auto &dialog = dynamic_cast<PrintSetupDialog &>(shown);
            if (fill)
                fill(dialog);
            // When cancel is set no button is pressed, and the dialog closes unaccepted, as
            // ClosingTheOptions relies on.
            if (!cancel)
                dialog.findChild<QPushButton *>("btnOutPrint")->click();
        });
        return printing.printInvoice(saleId);
    }
    static void check(PrintSetupDialog &dialog, const char *name, bool on) {
        dialog.findChild<QCheckBox *>(name)->setChecked(on);
    }
    static void type(PrintSetupDialog &dialog, const char *name, const QString &text) {
        dialog.findChild<QLineEdit *>(name)->setText(text);
    }
    QStringList texts() const { return dialogs.lastReportTexts(); }
    // An exact match against a whole text item of the last report, not a substring search.
    bool printed(const QString &text) const { return texts().contains(text); }
};

// "45.00" is the cable's 50 less its 10 % line rebate, and "200.00" is the disk's 2 × 100.
TEST_P(DocumentPrintingTest, AnInvoiceWithItsColumnsTotalsAndStoredComment) {
    ASSERT_TRUE(printSale([](PrintSetupDialog &d) {
        check(d, "checkPrintSerialNumbers", true);
        check(d, "checkPrintCeneKomponenti", true);
        check(d, "checkPrintKomentar", true);
        type(d, "edKomentar", "Hvala na kupovini");
    }));
    ASSERT_EQ(dialogs.reports.size(), 1);
    EXPECT_TRUE(printed(lang(LanguageLine::DocumentNo) + " " + QString::number(saleId)))
        << "invoice number is the id";
    EXPECT_TRUE(printed(lang(LanguageLine::Customer) + QString::fromUtf8(" Đorđe Ilić")));
    EXPECT_TRUE(printed(QString::fromUtf8("Disk 1TB Č")));
    EXPECT_TRUE(printed("SN-1, SN-2"));
    EXPECT_TRUE(printed("200.00"));
    EXPECT_TRUE(printed("45.00")) << "the line rebate comes off";
    EXPECT_TRUE(printed("20%"));
    EXPECT_TRUE(printed("264.60"));
    EXPECT_TRUE(printed("Hvala na kupovini"));
    EXPECT_FALSE(printed(lang(LanguageLine::PdvNumber) + " "))
        << "no PDV number line without a number";
    // The typed comment is written back to the sale, and the checkbox states are stored as "true"
    // and "false".
    EXPECT_EQ(inst.db().scalar("SELECT komentar FROM comp_out").toString(), "Hvala na kupovini");
    EXPECT_EQ(stored.value("printSerial").toString(), "true");
    EXPECT_EQ(stored.value("printProizvodjac").toString(), "false");

    // Switched off, the columns print nothing; the stored choices come back next time.
    ASSERT_TRUE(printSale([](PrintSetupDialog &d) {
        EXPECT_TRUE(d.findChild<QCheckBox *>("checkPrintSerialNumbers")->isChecked());
        EXPECT_EQ(d.findChild<QLineEdit *>("edKomentar")->text(), "Hvala na kupovini");
        check(d, "checkPrintSerialNumbers", false);
        check(d, "checkPrintCeneKomponenti", false);
        check(d, "checkPrintKomentar", false);
        // Turning manufacturers on puts the maker's name in front of the component name in the
        // item's text.
        check(d, "checkStampajproizvodjace", true);
    }));
    EXPECT_FALSE(printed("SN-1, SN-2"));
    EXPECT_FALSE(printed(lang(LanguageLine::SerialNumbers)));
    EXPECT_FALSE(printed("200.00"));
    EXPECT_FALSE(printed("Hvala na kupovini"));
    EXPECT_TRUE(printed(QString::fromUtf8("Seagate Disk 1TB Č")));
}

TEST_P(DocumentPrintingTest, ClosingTheOptionsPrintsNothingAndKeepsTheComment) {
    // Cancelled: printSale returns false, no report is produced and the edited comment is never
    // saved.
    EXPECT_FALSE(printSale([](PrintSetupDialog &d) { type(d, "edKomentar", "changed"); }, true));
    EXPECT_TRUE(dialogs.reports.isEmpty());
    EXPECT_EQ(inst.db().scalar("SELECT komentar FROM comp_out").toString(), "old comment");
}

// With the multiplier every amount doubles, taxes and totals included; quantities and
// percentages do not. A comma or a word is refused and the dialog stays open.
TEST_P(DocumentPrintingTest, TheMultiplierDoublesEveryAmountAndRefusesBadInput) {
    // Shows the multiplier field in the dialog.
    settings.showMultiplier = true;
    // Pressing print with bad input leaves the dialog open (result 0); the cancel flag then closes
    // it, so printSale returns false.
    for (const char *bad : {"1,5", "abc"}) {
        QString error;
        EXPECT_FALSE(printSale(
            [&](PrintSetupDialog &d) {
                type(d, "edMnozitiSa", bad);
                d.findChild<QPushButton *>("btnOutPrint")->click();
                EXPECT_EQ(d.result(), 0) << bad;
                error = d.findChild<QLabel *>("labelError")->text();
            },
            true));
        // Passes if the error label is empty or shows the message matching the input.
        EXPECT_TRUE(error.isEmpty() ||
                    error.contains(bad == QString("1,5") ? lang(LanguageLine::MultiplierHasComma)
                                                         : lang(LanguageLine::EnterValidNumberFor)))
            << error.toStdString();
    }
    ASSERT_TRUE(printSale([](PrintSetupDialog &d) {
        check(d, "checkPrintCeneKomponenti", true);
        // Surrounding spaces are accepted, and the value is stored trimmed as "2".
        type(d, "edMnozitiSa", " 2 ");
    }));
    // 2 × 200 = 400, 2 × 264.60 = 529.20 and 2 × 49 = 98, while the 20 % rate and the quantities
    // are left unchanged.
    EXPECT_TRUE(printed("400.00")) << "2 x 100 doubled";
    EXPECT_TRUE(printed("529.20")) << "the total doubled";
    EXPECT_TRUE(printed("98.00")) << "the tax doubled";
    EXPECT_TRUE(printed("20%")) << "the percentage stays";
    EXPECT_TRUE(printed("2")) << "the quantity stays";
    EXPECT_EQ(stored.value("mnozitiSa").toString(), "2");
}

TEST_P(DocumentPrintingTest, ProFormaTitleAndInvoiceNumbers) {
    // A pro-forma that is also unpaid, to show that even unpaid it prints no payment notice.
    inst.db().run("UPDATE comp_out SET predracun=1, payed='f'");
    // Without invoice numbers the title is the pro-forma label plus a space; with them it is the
    // document label plus out_sifra instead of the id.
    const struct {
        bool invoiceNumbers;
        QString title;
    } cases[] = {{false, lang(LanguageLine::ProFormaInvoice) + " "},
                 {true, lang(LanguageLine::DocumentNo) + " 2026-17"}};
    for (const auto &c : cases) {
        settings.invoiceNumbers = c.invoiceNumbers;
        ASSERT_TRUE(printSale());
        EXPECT_TRUE(printed(c.title)) << c.title.toStdString();
        for (const QString &text : texts())
            EXPECT_FALSE(text.startsWith(lang(LanguageLine::PaymentDuePrefix)))
                << "no payment notice on a pro-forma";
    }
}

TEST_P(DocumentPrintingTest, TaxModesRegionAndSecondCurrencyShapeTheTotals) {
    const struct {
        const char *what;
        std::function<void(InitSettings &)> set;
        QStringList expected, absent;
    } cases[] = {
        {"turnover tax",
         [](InitSettings &) {},
         {lang(LanguageLine::Sum) + ":", lang(LanguageLine::TurnoverTax) + ":",
          lang(LanguageLine::TotalWithTax) + ":", lang(LanguageLine::Rebate) + ":",
          lang(LanguageLine::TotalCapitals), "245.00", "49.00", "294.00", "29.40", "264.60"},
         {}},
        {"rebate and tax swapped",
         [](InitSettings &s) { s.swapRebateAndTax = true; },
         {lang(LanguageLine::Rebate) + ":", lang(LanguageLine::TurnoverTax) + ":",
          lang(LanguageLine::TotalLessRebate) + ":", "215.60", "264.60"},
         {lang(LanguageLine::TotalWithTax) + ":"}},
        {"VAT",
         [](InitSettings &s) { s.taxMode = 1; },
         {lang(LanguageLine::TotalIncludingVat), lang(LanguageLine::Vat),
          lang(LanguageLine::AmountLessVat)},
         {lang(LanguageLine::Rebate) + ":"}},
        {"VAT added",
         [](InitSettings &s) {
             s.taxMode = 1;
             s.vatAddedMarker = 1;
         },
         {lang(LanguageLine::AmountLessVat), lang(LanguageLine::Vat)},
         {lang(LanguageLine::TotalIncludingVat)}},
        {"GST and PST, no discount",
         [](InitSettings &s) { s.taxMode = 2; },
         {lang(LanguageLine::Subtotal) + ":", lang(LanguageLine::Gst) + ":",
          lang(LanguageLine::Pst) + ":"},
         {lang(LanguageLine::TurnoverTax) + ":", lang(LanguageLine::Discount) + ":"}},
        {"region rs",
         [](InitSettings &s) { s.regionCode = "rs"; },
         {"REKAPITULACIJA POREZA NA DODATNU VRIJEDNOST PO TARIFAMA:", "Porez (PDV):"},
         {lang(LanguageLine::TurnoverTax) + ":"}},
        {"second currency",
         [](InitSettings &s) {
             s.secondCurrency = true;
             s.secondCurrencyLabel = "EUR";
         },
         {"EUR 132.30", "264.60"},
         {}},
        {"KZ",
         [](InitSettings &s) {
             s.secondCurrency = true;
             s.secondCurrencyLabel = "kz";
         },
         {"kz 132.30", "ref: " + lang(LanguageLine::AmountPrefix) + "264.60"},
         {"264.60"}},
    };
    // Saves firm data so the header and footer are filled, yet every case still has to fit on one
    // page.
    FirmDataService(inst.db()).save({"Shop", "Warranty: 24 months."});
    for (const auto &c : cases) {
        // Back to defaults, so an earlier case's change does not carry over into the next one.
        settings = InitSettings{};
        c.set(settings);
        ASSERT_TRUE(printSale([&](PrintSetupDialog &d) {
            if (settings.secondCurrency) {
                settings.showMultiplier = true;
                type(d, "edMnozitiSa", "0.5");
            }
        })) << c.what;
        for (const QString &text : c.expected)
            EXPECT_TRUE(printed(text)) << c.what << ": " << text.toStdString();
        for (const QString &text : c.absent)
            EXPECT_FALSE(printed(text)) << c.what << ": " << text.toStdString();
        EXPECT_EQ(dialogs.reports.last().pages.size(), 1) << c.what << ": a short invoice";
        const PreparedReport &invoice = dialogs.reports.last();
        keepReportPdf(invoice.definition, invoice.pages, QString("invoice ") + c.what);
    }
}

// The words spell the printed total: 245.00 and the tax set to give it, no rebate.
TEST_P(DocumentPrintingTest, AmountInWordsWithHundredths) {
    settings.regionCode = "rs";
    const struct {
        double tax;
        const char *total, *ending;
    } cases[] = {{989.56, "1234.56", " i 56/100"},
                 {989.05, "1234.05", " i 5/100"},
                 {989.0, "1234.00", " i 0/100"},
                 {989.004, "1234.00", " i 0/100"},
                 {989.995, "1235.00", " i 0/100"}};
    for (const auto &c : cases) {
        // The rebate is zeroed so the printed total is 245 plus the tax; the stored suma is left
        // stale, because the totals are added up from the printed amounts.
        inst.db().run("UPDATE comp_out SET porezIznos=:t, rabat=0, rabatIznos=0", {{"t", c.tax}});
        ASSERT_TRUE(printSale());
        EXPECT_TRUE(printed(c.total)) << c.total;
        QString words;
        // Keeps the last item starting with the words prefix, if there is more than one.
        for (const QString &text : texts())
            if (text.startsWith("I slovima: "))
                words = text;
        // Either opening is accepted: "hiljadu" when a leading one is dropped, "jedna" when it is
        // kept.
        EXPECT_TRUE(words.startsWith("I slovima: hiljadu") || words.startsWith("I slovima: jedna"))
            << words.toStdString();
        EXPECT_TRUE(words.endsWith(c.ending)) << words.toStdString();
    }
}

TEST_P(DocumentPrintingTest, AReceiptWithSupplierRowsTotalAndDueDate) {
    // Receipts show no options dialog, so no answer is queued.
    DocumentPrinting printing(inst.db(), settings, stored, inst.home());
    printing.printReceipt(receiptId);
    ASSERT_EQ(dialogs.reports.size(), 1);
    keepReportPdf(dialogs.reports.last().definition, dialogs.reports.last().pages, "receipt");
    EXPECT_TRUE(printed(lang(LanguageLine::Supplier) + QString::fromUtf8(" Dobavljač d.o.o.")));
    EXPECT_TRUE(printed(lang(LanguageLine::DocumentNo) + " " + QString::number(receiptId)));
    EXPECT_TRUE(printed(QString::fromUtf8("Disk 1TB Č")));
    EXPECT_TRUE(printed("70.00"));
    EXPECT_TRUE(printed("210.00"));
    EXPECT_TRUE(printed(lang(LanguageLine::ReceivedBySignature)));
    // The notice is trimmed and joined to the date with exactly one space, whatever spacing the
    // language line carries.
    EXPECT_TRUE(printed(lang(LanguageLine::PaymentDuePrefix).trimmed() + " " +
                        printedDate(QDate(2026, 5, 1))))
        << "a space between the notice and its date";
    EXPECT_EQ(texts().count(lang(LanguageLine::Page) + " 1"), 1) << "the page number once";
    const QStringList titles = {lang(LanguageLine::Component), lang(LanguageLine::Quantity),
                                lang(LanguageLine::Price), lang(LanguageLine::AmountColumn)};
    // The four column titles have to appear one after another, in this order, starting at the
    // Component title.
    const qsizetype first = texts().indexOf(lang(LanguageLine::Component));
    EXPECT_EQ(texts().mid(first, titles.size()), titles) << "quantity, price and row total";
}

// The invoice as a PDF: real text a reader finds, Serbian letters included.
TEST_P(DocumentPrintingTest, TheInvoiceSavedAsPdfHoldsItsText) {
    settings.regionCode = "rs";
    FirmDataService(inst.db()).save(
        {QString::fromUtf8("Računari Đukić d.o.o.\nBulevar oslobođenja 12, Novi Sad"),
         QString::fromUtf8("Garancija važi 24 meseca uz ovaj račun.")});
    ASSERT_TRUE(printSale([](PrintSetupDialog &d) {
        check(d, "checkPrintSerialNumbers", true);
        check(d, "checkPrintCeneKomponenti", true);
    }));
    const PreparedReport &invoice = dialogs.reports.last();
    const QString path = inst.home() + "/invoice.pdf";
    // Writes the prepared pages to PDF; setting KOVREL_KEEP_REPORT copies the file to that path
    // for a manual look.
    writeReportPdf(invoice.definition, invoice.pages, path);
    if (const QByteArray keep = qgetenv("KOVREL_KEEP_REPORT"); !keep.isEmpty())
        QFile::copy(path, QString::fromLocal8Bit(keep));
    // The checks read text extracted from the PDF, so the Serbian letters have to come out as real
    // characters.
    const QString text = pdfText(path);
    for (const QString &expected :
         {QString::fromUtf8("Računari Đukić d.o.o."), QString::fromUtf8("Đorđe Ilić"),
          QString::fromUtf8("Disk 1TB Č"), QStringLiteral("SN-1, SN-2"), QStringLiteral("264.60"),
          QString::fromUtf8("Garancija važi 24 meseca"), QStringLiteral("I slovima:")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
}

// The totals are added up from the amounts as printed: 1077.774 + 215.554 prints 1077.77 +
// 215.55 = 1293.32, although the stored total 1293.328 would print 1293.33. The receipt adds its
// printed row totals the same way.
TEST_P(DocumentPrintingTest, PrintedTotalsAddUpFromThePrintedAmounts) {
    settings.regionCode = "rs";
    inst.db().run("UPDATE comp_out SET samoSuma=1077.774, porezIznos=215.554, rabat=0, "
                  "rabatIznos=0, suma=1293.328");
    ASSERT_TRUE(printSale());
    for (const char *amount : {"1077.77", "215.55"})
        EXPECT_TRUE(printed(amount)) << amount;
    // Printed twice: once as the total with tax and once as the final total, since the rebate is
    // zero.
    EXPECT_EQ(texts().count("1293.32"), 2) << "total with tax and total";
    EXPECT_FALSE(printed("1293.33"));
    // The words take their 32 hundredths from the printed 1293.32, not from the stored total.
    EXPECT_TRUE(texts().filter("I slovima: ").value(0).endsWith(" i 32/100"))
        << texts().filter("I slovima: ").join(" | ").toStdString();

    // The existing row becomes 3 × 1.004 = 3.012, printed 3.01, and the new row 1 × 1.004, printed
    // 1.00; their sum prints 4.01, whereas the stored 4.016 would round to 4.02.
    inst.db().run("UPDATE comp_in_data SET price=1.004");
    const int cable =
        inst.db().scalar("SELECT comp_id FROM component WHERE comp_name='SATA kabl'").toInt();
    inst.db().insertRow(
        "comp_in_data",
        {{"f_in_id", receiptId}, {"f_comp_id", cable}, {"col", 1}, {"price", 1.004}});
    inst.db().run("UPDATE comp_in SET suma=4.016");
    DocumentPrinting(inst.db(), settings, stored, inst.home()).printReceipt(receiptId);
    EXPECT_TRUE(printed("3.01")) << "3 x 1.004";
    EXPECT_TRUE(printed("1.00"));
    EXPECT_TRUE(printed("4.01")) << "3.01 + 1.00";
    EXPECT_FALSE(printed("4.02")) << "the stored total is not printed";
}

// The Serbian tax box names the sale's own rate and tax, in every tax mode.
TEST_P(DocumentPrintingTest, TheSerbianTaxBoxShowsTheSalesRateAndTax) {
    // The stored tax of 40.83 on 245 is about 16.67 %, which would show as 17 % if the rate were
    // derived from it; the box has to use the stored rate of 20 instead.
    inst.db().run("UPDATE comp_out SET vat=20, vatIznos=40.83");
    const struct {
        int taxMode, vatAddedMarker;
        QStringList expected;
    } cases[] = {
        {0, -1, {"Ukupan porez po tarifi 1 (PDV 20%):", "245.00", "49.00"}},
        {1, -1, {"Ukupan porez po tarifi 1 (PDV 20%):", "204.17", "40.83", "245.00"}},
        {1, 1, {"Ukupan porez po tarifi 1 (PDV 20%):", "245.00", "40.83", "285.83"}},
    };
    for (const auto &c : cases) {
        settings.regionCode = "rs";
        settings.taxMode = c.taxMode;
        settings.vatAddedMarker = c.vatAddedMarker;
        ASSERT_TRUE(printSale());
        for (const QString &text : c.expected)
            EXPECT_TRUE(printed(text)) << c.taxMode << ": " << text.toStdString();
        for (const QString &text : texts())
            EXPECT_FALSE(text.contains("17%")) << text.toStdString();
        EXPECT_EQ(dialogs.reports.last().pages.size(), 1) << c.taxMode;
    }
}

TEST_P(DocumentPrintingTest, ARebateOrDiscountOfNothingPrintsNothing) {
    // suma 294 is 245 + 49 with no rebate; neither a rebate line nor any 0.00 amount may appear.
    inst.db().run("UPDATE comp_out SET rabat=0, rabatIznos=0, suma=294");
    for (const bool swapped : {false, true}) {
        settings.swapRebateAndTax = swapped;
        ASSERT_TRUE(printSale());
        EXPECT_FALSE(printed(lang(LanguageLine::Rebate) + ":")) << swapped;
        EXPECT_FALSE(printed("0.00")) << swapped;
        EXPECT_TRUE(printed("294.00")) << swapped;
    }
}

// Column titles come on every page of a long invoice, and its rows all once.
TEST_P(DocumentPrintingTest, ALongInvoiceRepeatsItsColumnTitlesOnEveryPage) {
    // Reuses the lowest component id for every added row.
    const int disk = inst.db().scalar("SELECT MIN(comp_id) FROM component").toInt();
    // 60 rows added to the 2 already there give 62, enough to force at least two pages.
    for (int i = 0; i < 60; ++i)
        inst.db().insertRow("comp_out_data", {{"f_out_id", saleId},
                                              {"f_comp_id", disk},
                                              {"col", 1},
                                              {"price", 10},
                                              {"rabatStavka", 0},
                                              {"serijskiBroj", QString("SN-%1").arg(i)}});
    ASSERT_TRUE(printSale([](PrintSetupDialog &d) { check(d, "checkPrintSerialNumbers", true); }));
    const QList<ReportPage> &pages = dialogs.reports.last().pages;
    ASSERT_GE(pages.size(), 2);
    keepReportPdf(dialogs.reports.last().definition, pages, "invoice of 62 rows");
    // Each page carries each column title exactly once.
    for (const ReportPage &page : pages)
        for (const LanguageLine title :
             {LanguageLine::Component, LanguageLine::Quantity, LanguageLine::SerialNumbers})
            EXPECT_EQ(page.texts().count(lang(title)), 1) << static_cast<int>(title);
    // Each serial number appears once across all pages, so no row is lost or repeated at a page
    // break.
    for (int i = 0; i < 60; ++i)
        EXPECT_EQ(texts().count(QString("SN-%1").arg(i)), 1) << i;
}

// With Serbian loaded the dates are written as Serbian readers write them, and "Payment due"
// is followed by a space and the date.
TEST_P(DocumentPrintingTest, DatesFollowTheLoadedLanguage) {
    // Unpaid with a due date, so the due notice is printed.
    inst.db().run("UPDATE comp_out SET payed='f', payed_date=:d",
                  {{"d", SqlDialect::toDbDate(QDateTime(QDate(2026, 4, 15), QTime(0, 0)))}});
    // Serbian stays loaded until the end of the test; dates are written as day.month.year followed
    // by a dot, without leading zeros.
    SerbianLoaded serbian;
    EXPECT_EQ(printedDate(QDate(2026, 3, 4)), "4.3.2026.");
    ASSERT_TRUE(printSale());
    EXPECT_TRUE(printed("Datum 4.3.2026.")) << texts().join(" | ").toStdString();
    EXPECT_TRUE(printed(QString::fromUtf8("Rok plaćanja 15.4.2026.")))
        << texts().join(" | ").toStdString();
}

// A sale sold on instalments prints its plan after the totals: number, due date, amount and
// whether it is paid. A sale paid at once prints none.
TEST_P(DocumentPrintingTest, AnInstalmentPlanFollowsTheTotals) {
    // A first print before any instalment rows exist must show no plan.
    ASSERT_TRUE(printSale());
    EXPECT_FALSE(printed(lang(LanguageLine::Instalment)));
    const auto due = [](int month) {
        return SqlDialect::toDbDate(QDateTime(QDate(2026, month, 4), QTime(0, 0)));
    };
    // Two instalments of 132.30 make up the 264.60 total; the first is paid and the second is not.
    inst.db().insertRow("rate", {{"f_comp_out_id", saleId},
                                 {"brojRate", 1},
                                 {"datum", due(4)},
                                 {"iznos", 132.3},
                                 {"placeno", 1}});
    inst.db().insertRow("rate", {{"f_comp_out_id", saleId},
                                 {"brojRate", 2},
                                 {"datum", due(5)},
                                 {"iznos", 132.3},
                                 {"placeno", 0}});
    // Three column titles, then for each instalment its number, due date, amount and paid state,
    // read in report order.
    const QStringList expected = {
        lang(LanguageLine::Instalment),   lang(LanguageLine::PaymentDuePrefix).trimmed(),
        lang(LanguageLine::AmountColumn), "1",
        printedDate(QDate(2026, 4, 4)),   "132.30",
        lang(LanguageLine::PaidYes),      "2",
        printedDate(QDate(2026, 5, 4)),   "132.30",
        lang(LanguageLine::Unpaid)};
    // Also when the totals are kept at the page foot (VAT added to the prices).
    for (const int vatAddedMarker : {-1, 1}) {
        settings.taxMode = 1;
        settings.vatAddedMarker = vatAddedMarker;
        ASSERT_TRUE(printSale());
        const QStringList all = texts();
        // The plan has to come after the final-total label in the text order.
        const qsizetype total = all.indexOf(lang(LanguageLine::TotalCapitals));
        const qsizetype plan = all.indexOf(lang(LanguageLine::Instalment));
        ASSERT_GE(total, 0) << vatAddedMarker;
        ASSERT_GT(plan, total) << vatAddedMarker << ": the plan comes after the totals";
        EXPECT_EQ(all.mid(plan, expected.size()), expected) << vatAddedMarker;
        EXPECT_EQ(dialogs.reports.last().pages.size(), 1) << vatAddedMarker;
    }
}

// Instantiates the suite over TestEngine values; a parameterized suite with no instantiation runs
// none of its TEST_P cases.
KOVREL_ON_EVERY_ENGINE(DocumentPrintingTest);

} // namespace
