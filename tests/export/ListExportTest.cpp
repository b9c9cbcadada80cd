/*
 * Checks the export function of every list screen, driving its dialogs through ScriptedDialogs
 * instead of a user. Answers for menus, file pickers and export dialogs are queued before a button
 * click, and the test then reads back what was opened, proposed and reported. Written XML files
 * are parsed by xmlValues into flat "tag=value" strings, so assertions can look for single fields.
 * The components fixture fills thirteen components and shows only one page of five, which tests
 * whether an export takes the whole list. It runs under a Serbian locale.
 */
#include "catalogue/CompanyArea.h"
#include "catalogue/ComponentService.h"
#include "catalogue/ComponentsArea.h"
#include "catalogue/EmployeesArea.h"
#include "catalogue/NamedListArea.h"
#include "finance/DebtsArea.h"
#include "finance/MonthlyOverviewArea.h"
#include "finance/PartyDialog.h"
#include "finance/SalariesArea.h"
#include "finance/SoldComponentsArea.h"
#include "receipt/ReceiptOverviewArea.h"
#include "sales/SalesOverviewArea.h"

#include "core/Stamps.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"
#include "ui/WorkArea.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

using kovrel::lang;

namespace {

// "root:name" and "tag=value" for every value in the rows of an XML file (the value without
// the line breaks around it), after a strict parse; "error: ..." when it does not parse.
QStringList xmlValues(const QString &path) {
    // Values are collected only at depth 3 (root, then row, then field), so text belongs to the
    // innermost element last started. A parse error anywhere replaces the whole result with one
    // "error: ..." entry, so callers never see a partial list.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {"error: cannot open " + path};
    QXmlStreamReader xml(&file);
    QStringList values;
    QString tag;
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        // Depth is counted from start and end events, and "tag" keeps the name of the latest start
        // element; the characters branch relies on both.
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 1)
                values << "root:" + xml.name().toString();
            tag = xml.name().toString();
        } else if (xml.isEndElement()) {
            --depth;
        } else if (xml.isCharacters() && depth == 3 && !xml.isWhitespace()) {
            values << tag + "=" + xml.text().toString().trimmed();
        }
    }
    // hasError is checked only after the loop, because QXmlStreamReader keeps reading until atEnd,
    // which is also true after an error.
    if (xml.hasError())
        return {"error: " + xml.errorString()};
    return values;
}

// The fixture gives each test its own installation, scripted dialogs and temporary output folder,
// with one component group already inserted.
class ListExportTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A Serbian Latin locale formats numbers differently from the stored values and collates
        // "Č" with "C", which the components test relies on.
        QLocale::setDefault(QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia));
        inst.lookups().loadTableStamps();
        inst.lookups().refreshAllLists();
    }
    // The C locale is restored so that later tests in the same process do not inherit the Serbian
    // default.
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    // Inserts an active component in the fixture's group with a fresh random stamp and returns
    // what insertComponent returns.
    int addComponent(const QString &name, int quantity, double buyPrice, double sellPrice) {
        Component c;
        c.setName(name);
        c.setGroupId(group);
        c.setQuantity(quantity);
        c.setBuyPrice(buyPrice);
        c.setSellPrice(sellPrice);
        c.setActive(true);
        c.setManufacturerId(-1234);
        c.setStamp(kovrel::nextRandomStamp());
        return ComponentService(inst.db()).insertComponent(c);
    }

    // Fills the export dialog with a title and footer and saves.
    static std::function<void(QDialog &)> titled(const QString &title, const QString &footer) {
        // The lambda copies title and footer by value, so it can outlive the arguments and be
        // queued as a dialog answer.
        return [title, footer](QDialog &dialog) {
            dialog.findChild<QLineEdit *>("edHeader")->setText(title);
            dialog.findChild<QLineEdit *>("edFooter")->setText(footer);
            dialog.findChild<QPushButton *>("btnSave")->click();
        };
    }

    // Members are initialised in declaration order, and "group" below calls inst.db(), so inst
    // must stay declared before it.
    TestInstallation inst;
    ScriptedDialogs dialogs;
    QTemporaryDir out;
    // The group row exists before any component is added, because addComponent assigns every
    // component to it.
    int group = inst.db().insertRow("grupe", {{"group_name", "Disks"}, {"random", 1}});
};

// Every list's export button opens the export menu; XML takes the list's record name and
// proposes the list's own file name.
TEST_F(ListExportTest, EveryListExportsUnderItsOwnRecordNameAndFileName) {
    // Each case pairs a screen factory with its export button, the expected XML record name (root
    // is record + "_Data") and the file name the save dialog should propose.
    struct Case {
        std::function<QWidget *()> make;
        const char *button;
        const char *record;
        const char *xmlFile;
    };
    const Case cases[] = {
        {[] { return new EmployeesArea; }, "btnEmployeeExport", "Employee", "employees.xml"},
        {[] { return new CompanyArea; }, "FlatButton3", "Company", "companies.xml"},
        {[] { return new ComponentsArea; }, "btnExportComponent", "Component", "components.xml"},
        {[] { return NamedListArea::createGroupArea(nullptr); }, "FlatButton7", "Group",
         "groups.xml"},
        {[] { return new ReceiptOverviewArea; }, "btnPregledInExport", "Component", "import.xml"},
        {[] { return new SalesOverviewArea; }, "FlatButton1", "Sold_item", "soldItems.xml"},
        {[] { return new SalariesArea; }, "btnPlataExport", "Payment", "payments.xml"},
        {[] { return new MonthlyOverviewArea; }, "btnMesecniPregledExport", "Month",
         "monthReview.xml"},
        {[] { return NamedListArea::createManufacturerArea(nullptr); }, "FlatButton12",
         "Manufacturer", "manufacturers.xml"},
        {[] { return new SoldComponentsArea; }, "btnProdateKomponenteExport", "soldComp",
         "soldComponents.xml"},
        {[] { return new DebtsArea; }, "btnDugExport", "debts_demand", "debts_demand.xml"},
        {[] { return new PartyDialog; }, "btnExport", "obligee_list", "obligee_list.xml"},
    };
    // Each screen is built fresh and destroyed by unique_ptr at the end of its iteration, so no
    // screen's state leaks into the next case.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        std::unique_ptr<QWidget> screen(c.make());
        // qobject_cast returns null for widgets that are not a WorkArea, such as the party dialog,
        // so only work areas get their texts applied here.
        if (auto *area = qobject_cast<WorkArea *>(screen.get()))
            area->applyLanguage();
        auto *button = screen->findChild<QPushButton *>(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), lang(LanguageLine::Export));
        EXPECT_FALSE(button->isHidden());
        const QString path = out.filePath(c.xmlFile);
        // The answers are queued before the click: the menu picks the XML entry and the file
        // dialog returns "path" inside the temporary folder.
        dialogs.menuAnswers << "ExportasXMLComponent";
        dialogs.fileAnswers << path;
        button->click();
        // value(0) returns an empty string when nothing was recorded, so a missing menu fails the
        // assertion instead of crashing.
        EXPECT_EQ(dialogs.openedMenus.value(0), "menuExport");
        EXPECT_TRUE(dialogs.suggestedFiles.value(0).endsWith(QString("/") + c.xmlFile))
            << dialogs.suggestedFiles.value(0).toStdString();
        // Only the first parsed value is checked, which is either "root:<record>_Data" or an error
        // string.
        EXPECT_EQ(xmlValues(path).value(0), QString("root:") + c.record + "_Data");
        EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
        // Clearing resets the queued answers and the recorded menus, files and errors, so value(0)
        // in the next case refers to that case only.
        dialogs.clear();
    }
}

// Adds a components screen with thirteen components, open and shown, and its paged grid set to
// five rows per page.
class ComponentsExportTest : public ListExportTest {
protected:
    void SetUp() override {
        ListExportTest::SetUp();
        // The arg(i, 2, 10, '0') padding gives "Disk 00" to "Disk 11", so text order equals number
        // order and "Disk 11" sorts last; buy price 1234.5 + i gives 1245.5 for i = 11.
        for (int i = 0; i < 12; ++i)
            addComponent(QStringLiteral("Disk %1").arg(i, 2, 10, QChar(u'0')), i, 1234.5 + i, 0.1);
        // The name mixes a non-ASCII letter with characters that XML and other formats must
        // escape, and the quantity and sell price are negative and large.
        addComponent(QString::fromUtf8("Čitač <b>&\"'{}\\"), -2, 0.25, 1e7);
        area = std::make_unique<ComponentsArea>();
        area->resize(1100, 700);
        area->applyLanguage();
        area->openArea();
        area->show();
        // With five rows per page the reloaded model holds fewer than the thirteen rows, so an
        // export can only be complete if it reads beyond the loaded page.
        pagedModelOf(grid())->setPageSize(5);
        pagedModelOf(grid())->reload();
    }
    QTableView *grid() { return area->findChild<QTableView *>("gridComponentList"); }
    // The menu entry is queued, then the export button is clicked; any file or dialog answers must
    // already be queued by the caller.
    void exportAs(const char *entry) {
        dialogs.menuAnswers << entry;
        area->findChild<QPushButton *>("btnExportComponent")->click();
    }

    std::unique_ptr<ComponentsArea> area;
};

// The file holds every row of the list in its order, not only the loaded page, with numbers
// as stored (not as the screen formats them); the screen keeps its rows and its row.
TEST_F(ComponentsExportTest, XmlHoldsTheWholeListWithStoredValuesAndTheScreenStays) {
    // A selected row and the loaded row count are recorded so the end of the test can check the
    // export left both unchanged.
    grid()->selectRow(2);
    const int loaded = grid()->model()->rowCount();
    // Guards the premise: if all thirteen rows were loaded, the whole-list check below would prove
    // nothing.
    ASSERT_LT(loaded, 13);
    const QString path = out.filePath("list.xml");
    dialogs.fileAnswers << path;
    exportAs("ExportasXMLComponent");

    const QStringList values = xmlValues(path);
    // Field elements are named after the translated column title with spaces turned into
    // underscores, as an XML name cannot contain a space.
    const QString nameTag = lang(LanguageLine::Component).replace(' ', '_');
    QStringList names;
    for (const QString &value : values)
        if (value.startsWith(nameTag + "="))
            names << value.mid(nameTag.size() + 1);
    ASSERT_EQ(names.size(), 13) << values.join('\n').toStdString();
    EXPECT_EQ(names.first(), QString::fromUtf8("Čitač <b>&\"'{}\\")) << "Č sorts with C";
    EXPECT_EQ(names.last(), "Disk 11");
    // 1245.5 is the buy price of "Disk 11"; the Serbian screen format would show it differently,
    // so a match proves the stored value was written.
    EXPECT_TRUE(values.contains(lang(LanguageLine::BuyPrice).replace(' ', '_') + "=1245.5"))
        << "a stored number";
    EXPECT_TRUE(values.contains(lang(LanguageLine::SellPrice).replace(' ', '_') + "=10000000"));
    EXPECT_TRUE(values.contains(lang(LanguageLine::Quantity).replace(' ', '_') + "=-2"));
    // The row count and current row must equal the values read before export, so exporting did not
    // reload or reset the grid.
    EXPECT_EQ(grid()->model()->rowCount(), loaded);
    EXPECT_EQ(grid()->currentIndex().row(), 2);
}

// RTF, HTML and tab text ask for a title, a footer and the file in the export dialog; the
// footer and title reach the file.
TEST_F(ComponentsExportTest, TitledFormatsTakeTitleAndFooterFromTheExportDialog) {
    // Each case gives the menu entry, the file to write and the ending of the file name the export
    // dialog proposes.
    struct Case {
        const char *entry;
        const char *file;
        const char *proposed;
    };
    const Case cases[] = {{"ExportasHTML", "list.html", "/components.html"},
                          {"ExportasXLS", "list.xls", "/components.xls"},
                          {"ExportasRTFfileComponent", "list.rtf", "/components.rtf"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        const QString path = out.filePath(c.file);
        QString proposed;
        // The answer runs inside exportAs during this iteration, so capturing "path" and
        // "proposed" by reference stays valid.
        dialogs.dialogAnswers << [&](QDialog &dialog) {
            proposed = dialog.findChild<QLineEdit *>("edFilename")->text();
            // The file answer is queued just before btnChooseFile is clicked, because that click
            // opens the file dialog that consumes it.
            dialogs.fileAnswers << path;
            // After the file is chosen, the title and footer are filled in and btnSave is clicked
            // through titled.
            dialog.findChild<QPushButton *>("btnChooseFile")->click();
            titled("Stock on hand", "Checked by Ana")(dialog);
        };
        exportAs(c.entry);
        EXPECT_EQ(dialogs.openedDialogs.value(0), "ExportDialog");
        EXPECT_TRUE(proposed.endsWith(c.proposed)) << proposed.toStdString();
        const QByteArray written = contentOf(path);
        EXPECT_TRUE(written.contains("Stock on hand"));
        EXPECT_TRUE(written.contains("Disk 11"));
        if (QByteArray(c.entry) != "ExportasRTFfileComponent") {
            EXPECT_TRUE(written.contains("Checked by Ana"));
        }
        dialogs.clear();
    }
    const QStringList tabLines =
        QString::fromUtf8(contentOf(out.filePath("list.xls"))).split("\r\n", Qt::SkipEmptyParts);
    EXPECT_EQ(tabLines.size(), 13 + 2) << "title, a line per component, footer";
}

// An empty file name is refused and the dialog stays open; cancelling writes nothing and
// says nothing.
TEST_F(ComponentsExportTest, EmptyFileNameIsRefusedAndCancelWritesNothing) {
    bool stayedOpen = false;
    // The answer clears the file name and saves, records whether the dialog was still not
    // accepted, then closes it with btnClose1.
    dialogs.dialogAnswers << [&](QDialog &dialog) {
        dialog.findChild<QLineEdit *>("edFilename")->clear();
        dialog.findChild<QPushButton *>("btnSave")->click();
        // A refused save leaves result() not equal to Accepted, which is what "stayed open" means
        // here.
        stayedOpen = dialog.result() != QDialog::Accepted;
        dialog.findChild<QPushButton *>("btnClose1")->click();
    };
    exportAs("ExportasHTML");
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(dialogs.warnings, QStringList{lang(LanguageLine::ChooseFileName)});

    exportAs("ExportasXMLComponent"); // the save dialog is cancelled
    // The folder is still empty, so neither the refused HTML export nor the cancelled XML export
    // created a file.
    EXPECT_TRUE(QDir(out.path()).isEmpty());
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

// A file that cannot be written is reported and an existing file keeps its content; the next
// export proposes the list's own name again, in the folder used last.
TEST_F(ComponentsExportTest, FailedWriteIsReportedAndTheNextExportProposesTheDefaultName) {
    // A file in a folder nobody can write to, not even the administrator of the machine.
    const QString existing = QStringLiteral("/proc/version");
    // The content is read first so the test can show the failed export did not alter the existing
    // file.
    const QByteArray before = contentOf(existing);
    dialogs.fileAnswers << existing;
    exportAs("ExportasCSV");
    EXPECT_FALSE(dialogs.errors.isEmpty()) << "the failure is shown";
    EXPECT_EQ(contentOf(existing), before);

    // A successful export to the temporary folder makes that folder the one last used.
    dialogs.fileAnswers << out.filePath("first.csv");
    exportAs("ExportasCSV");

    dialogs.fileAnswers << out.filePath("other.xlsx");
    exportAs("ExportasXLSX");
    // The proposal is the temporary folder plus "components.xlsx", not the failed path or
    // "first.csv", so only the folder is remembered.
    EXPECT_EQ(dialogs.suggestedFiles.last(), QDir(out.path()).filePath("components.xlsx"));
    EXPECT_TRUE(QFile::exists(out.filePath("other.xlsx")));
}

} // namespace
