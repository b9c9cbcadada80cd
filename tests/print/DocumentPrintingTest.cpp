#include "support/RecordingReportViewer.h"
#include "support/ScriptedDialogs.h"
#include "support/TestEngine.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "admin/FirmData.h"
#include "core/AmountFormat.h"
#include "core/InitFile.h"
#include "data/SqlDialect.h"
#include "lang/LanguageTable.h"
#include "print/DocumentPrinting.h"
#include "print/PrintSetupDialog.h"
#include "print/ReportOutput.h"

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

// A shop with one sale of two components (2 x 100 and 1 x 50, a 10 % rebate on the second
// line) and one receipt.
class DocumentPrintingTest : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    ScriptedDialogs dialogs;
    RecordingReportViewer viewer;
    QSettings stored{inst.home() + "/stored.ini", QSettings::IniFormat};
    InitSettings settings;
    int saleId = 0;
    int receiptId = 0;

    void SetUp() override {
        QLocale::setDefault(QLocale::c());
        kovrel::setAmountFormat("###0.00");
        Database &db = inst.db();
        const int group = db.insertRow("grupe", {{"group_name", "Diskovi"}});
        const int maker = db.insertRow("proizvodjaci", {{"naziv", "Seagate"}});
        const int disk = db.insertRow("component", {{"comp_name", QString::fromUtf8("Disk 1TB Č")},
                                                    {"f_group_id", group},
                                                    {"f_proizvodjac_Id", maker},
                                                    {"number", 5}});
        const int cable =
            db.insertRow("component", {{"comp_name", "SATA kabl"}, {"f_group_id", group}});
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
             {"rabat", 0},
             {"rabatIznos", 0},
             {"suma", 1234.56},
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
        receiptId = db.insertRow(
            "comp_in",
            {{"f_company_id", supplier},
             {"suma", 210},
             {"payed", "f"},
             {"payed_date", SqlDialect::toDbDate(QDateTime(QDate(2026, 5, 1), QTime(0, 0)))}});
        db.insertRow("comp_in_data",
                     {{"f_in_id", receiptId}, {"f_comp_id", disk}, {"col", 3}, {"price", 70}});
    }

    // Prints the sale, answering the print options with `answer` (which returns the button to
    // click, or nullptr to close the dialog).
    bool printSale(const std::function<void(PrintSetupDialog &)> &fill = {}, bool cancel = false) {
        DocumentPrinting printing(inst.db(), settings, stored, inst.home());
        printing.runSetupDialog = [&](PrintSetupDialog &dialog) {
            if (fill)
                fill(dialog);
            if (cancel)
                return int(QDialog::Rejected);
            dialog.findChild<QPushButton *>("btnOutPrint")->click();
            return dialog.result();
        };
        return printing.printInvoice(saleId);
    }
    static void check(PrintSetupDialog &dialog, const char *name, bool on) {
        dialog.findChild<QCheckBox *>(name)->setChecked(on);
    }
    static void type(PrintSetupDialog &dialog, const char *name, const QString &text) {
        dialog.findChild<QLineEdit *>(name)->setText(text);
    }
    QStringList texts() const { return viewer.lastTexts(); }
    bool printed(const QString &text) const { return texts().contains(text); }
};

TEST_P(DocumentPrintingTest, AnInvoiceWithItsColumnsTotalsAndStoredComment) {
    ASSERT_TRUE(printSale([](PrintSetupDialog &d) {
        check(d, "checkPrintSerialNumbers", true);
        check(d, "checkPrintCeneKomponenti", true);
        check(d, "checkPrintKomentar", true);
        type(d, "edKomentar", "Hvala na kupovini");
    }));
    ASSERT_EQ(viewer.reports.size(), 1);
    EXPECT_TRUE(printed(lang(116) + " " + QString::number(saleId))) << "invoice number is the id";
    EXPECT_TRUE(printed(lang(11) + QString::fromUtf8(" Đorđe Ilić")));
    EXPECT_TRUE(printed(QString::fromUtf8("Disk 1TB Č")));
    EXPECT_TRUE(printed("SN-1, SN-2"));
    EXPECT_TRUE(printed("200.00"));
    EXPECT_TRUE(printed("45.00")) << "the line rebate comes off";
    EXPECT_TRUE(printed("20%"));
    EXPECT_TRUE(printed("1234.56"));
    EXPECT_TRUE(printed("Hvala na kupovini"));
    EXPECT_FALSE(printed(lang(362) + " ")) << "no PDV number line without a number";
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
        check(d, "checkStampajproizvodjace", true);
    }));
    EXPECT_FALSE(printed("SN-1, SN-2"));
    EXPECT_FALSE(printed(lang(236)));
    EXPECT_FALSE(printed("200.00"));
    EXPECT_FALSE(printed("Hvala na kupovini"));
    EXPECT_TRUE(printed(QString::fromUtf8("Seagate Disk 1TB Č")));
}

TEST_P(DocumentPrintingTest, ClosingTheOptionsPrintsNothingAndKeepsTheComment) {
    EXPECT_FALSE(printSale([](PrintSetupDialog &d) { type(d, "edKomentar", "changed"); }, true));
    EXPECT_TRUE(viewer.reports.isEmpty());
    EXPECT_EQ(inst.db().scalar("SELECT komentar FROM comp_out").toString(), "old comment");
}

// With the multiplier every amount doubles, taxes and totals included; quantities and
// percentages do not. A comma or a word is refused and the dialog stays open.
TEST_P(DocumentPrintingTest, TheMultiplierDoublesEveryAmountAndRefusesBadInput) {
    settings.showMultiplier = true;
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
        EXPECT_TRUE(error.isEmpty() ||
                    error.contains(bad == QString("1,5") ? lang(256) : lang(231)))
            << error.toStdString();
    }
    ASSERT_TRUE(printSale([](PrintSetupDialog &d) {
        check(d, "checkPrintCeneKomponenti", true);
        type(d, "edMnozitiSa", " 2 ");
    }));
    EXPECT_TRUE(printed("400.00")) << "2 x 100 doubled";
    EXPECT_TRUE(printed("2469.12")) << "the total doubled";
    EXPECT_TRUE(printed("98.00")) << "the tax doubled";
    EXPECT_TRUE(printed("20%")) << "the percentage stays";
    EXPECT_TRUE(printed("2")) << "the quantity stays";
    EXPECT_EQ(stored.value("mnozitiSa").toString(), "2");
}

TEST_P(DocumentPrintingTest, ProFormaTitleAndInvoiceNumbers) {
    inst.db().run("UPDATE comp_out SET predracun=1, payed='f'");
    const struct {
        bool invoiceNumbers;
        QString title;
    } cases[] = {{false, lang(151) + " "}, {true, lang(116) + " 2026-17"}};
    for (const auto &c : cases) {
        settings.invoiceNumbers = c.invoiceNumbers;
        ASSERT_TRUE(printSale());
        EXPECT_TRUE(printed(c.title)) << c.title.toStdString();
        for (const QString &text : texts())
            EXPECT_FALSE(text.startsWith(lang(104))) << "no payment notice on a pro-forma";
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
         {lang(109) + ":", lang(155) + ":", lang(159) + ":", lang(156) + ":", lang(288)},
         {}},
        {"rebate and tax swapped",
         [](InitSettings &s) { s.swapRebateAndTax = true; },
         {lang(156) + ":", lang(155) + ":", lang(335) + ":"},
         {lang(159) + ":"}},
        {"VAT",
         [](InitSettings &s) { s.taxMode = 1; },
         {lang(287), lang(283), lang(286)},
         {lang(156) + ":"}},
        {"VAT added",
         [](InitSettings &s) {
             s.taxMode = 1;
             s.vatAddedMarker = 1;
         },
         {lang(286), lang(283)},
         {lang(287)}},
        {"GST and PST",
         [](InitSettings &s) { s.taxMode = 2; },
         {lang(297) + ":", lang(294) + ":", lang(295) + ":", lang(296) + ":"},
         {lang(155) + ":"}},
        {"region rs",
         [](InitSettings &s) { s.regionCode = "rs"; },
         {"REKAPITULACIJA POREZA NA DODATNU VRIJEDNOST PO TARIFAMA:", "Porez (PDV):"},
         {lang(155) + ":"}},
        {"second currency",
         [](InitSettings &s) {
             s.secondCurrency = true;
             s.secondCurrencyLabel = "EUR";
         },
         {"EUR 617.28", "1234.56"},
         {}},
        {"KZ",
         [](InitSettings &s) {
             s.secondCurrency = true;
             s.secondCurrencyLabel = "kz";
         },
         {"kz 617.28", "ref: " + lang(353) + "1234.56"},
         {"1234.56"}},
    };
    for (const auto &c : cases) {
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
    }
}

TEST_P(DocumentPrintingTest, AmountInWordsWithHundredths) {
    settings.regionCode = "rs";
    const struct {
        double total;
        const char *ending;
    } cases[] = {{1234.56, " i 56/100"}, {1234.05, " i 5/100"}, {1234.0, " i 0/100"}};
    for (const auto &c : cases) {
        inst.db().run("UPDATE comp_out SET suma=:s", {{"s", c.total}});
        ASSERT_TRUE(printSale());
        QString words;
        for (const QString &text : texts())
            if (text.startsWith("I slovima: "))
                words = text;
        EXPECT_TRUE(words.startsWith("I slovima: hiljadu") || words.startsWith("I slovima: jedna"))
            << words.toStdString();
        EXPECT_TRUE(words.endsWith(c.ending)) << words.toStdString();
    }
}

TEST_P(DocumentPrintingTest, AReceiptWithSupplierRowsTotalAndDueDate) {
    DocumentPrinting printing(inst.db(), settings, stored, inst.home());
    printing.printReceipt(receiptId);
    ASSERT_EQ(viewer.reports.size(), 1);
    EXPECT_TRUE(printed(lang(117) + QString::fromUtf8(" Dobavljač d.o.o.")));
    EXPECT_TRUE(printed(lang(116) + " " + QString::number(receiptId)));
    EXPECT_TRUE(printed(QString::fromUtf8("Disk 1TB Č")));
    EXPECT_TRUE(printed("70.00"));
    EXPECT_TRUE(printed("210.00"));
    EXPECT_TRUE(printed(lang(118)));
    bool dueNotice = false;
    for (const QString &text : texts())
        dueNotice |= text.startsWith(lang(104)) && text.contains("2026");
    EXPECT_TRUE(dueNotice);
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
    const PreparedReport &invoice = viewer.reports.last();
    const QString path = inst.home() + "/invoice.pdf";
    writeReportPdf(invoice.definition, invoice.pages, path);
    if (const QByteArray keep = qgetenv("KOVREL_KEEP_REPORT"); !keep.isEmpty())
        QFile::copy(path, QString::fromLocal8Bit(keep));
    const QString text = pdfText(path);
    for (const QString &expected :
         {QString::fromUtf8("Računari Đukić d.o.o."), QString::fromUtf8("Đorđe Ilić"),
          QString::fromUtf8("Disk 1TB Č"), QStringLiteral("SN-1, SN-2"), QStringLiteral("1234.56"),
          QString::fromUtf8("Garancija važi 24 meseca"), QStringLiteral("I slovima:")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
}

KOVREL_ON_EVERY_ENGINE(DocumentPrintingTest);

} // namespace
