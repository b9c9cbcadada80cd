/*
 * Checks that every caption on screen comes from the loaded language lines and is taken again when
 * the language changes. A probe language, whose lines name their own index, is loaded, and the
 * main window retitles itself through applyLanguage. A table of expected captions is then compared
 * with what the widgets show; each entry names a window, an object, the part to read and a
 * language line. Helpers find a named object within its own window and read that part, stripping
 * the accelerator marks and key hints the window adds. Further tests switch to Serbian, edit and
 * save a line in the editor, turn on right-to-left, and quit with unsaved edits.
 */
#include "admin/LanguageEditor.h"
#include "app/MainWindow.h"
#include "catalogue/CustomerDialog.h"
#include "core/InitFile.h"
#include "data/Session.h"
#include "lang/LanguageFile.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageSetup.h"
#include "lang/LanguageTable.h"
#include "print/PrintSetupDialog.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"
#include "ui/LanguageLabel.h"
#include "ui/WorkArea.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A language whose line n reads "L<n>": every caption tells which line it came from.
QByteArray probeLanguage() {
    // 450 lines reach past the highest index the caption tables use (384), so every looked-up line
    // exists in the probe.
    QByteArray bytes;
    for (int n = 0; n < 450; ++n)
        bytes += "L" + QByteArray::number(n) + "\r\n";
    return bytes;
}

// The named object of the window `scope` belongs to (not of a pop-up window inside it).
QObject *objectIn(QObject *scope, const QString &name) {
    // A widget's window() is its top-level window, so comparing windows skips objects of the same
    // name that sit in a dialog owned by the scope.
    const auto *scopeWidget = qobject_cast<QWidget *>(scope);
    for (QObject *object : scope->findChildren<QObject *>(name)) {
        const auto *widget = qobject_cast<QWidget *>(object);
        // Objects that are not widgets, such as actions, count as found, and so does any object
        // when the scope is not a widget. Menus are let through because each menu is a pop-up
        // window of its own and would otherwise never match.
        if (!widget || !scopeWidget || qobject_cast<const QMenu *>(widget) ||
            widget->window() == scopeWidget->window())
            return object;
    }
    return nullptr;
}

// "text", "toolTip", "title", "windowTitle"; "colN": the title of grid column N; "itemN":
// entry N of a combo box; "tab": the title of a page.
QString captionOf(QObject *object, const QString &what) {
    // colN reads header section N of the view's model in the horizontal direction; for example,
    // col1 reads section 1.
    if (what.startsWith("col"))
        return qobject_cast<QAbstractItemView *>(object)
            ->model()
            ->headerData(what.mid(3).toInt(), Qt::Horizontal)
            .toString();
    if (what.startsWith("item"))
        return qobject_cast<QComboBox *>(object)->itemText(what.mid(4).toInt());
    // A tab page sits inside the tab widget's internal stack, so the tab widget is the page's
    // grandparent.
    if (what == "tab") {
        auto *page = qobject_cast<QWidget *>(object);
        auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget());
        return tabs->tabText(tabs->indexOf(page));
    }
    QString text = object->property(what.toLatin1().constData()).toString();
    // A menu's letter ("&"), the key beside a menu item and a speed button's key in its hint
    // come with the caption, not from the language line.
    if (qobject_cast<QAction *>(object) || qobject_cast<QMenu *>(object))
        text = text.section(u'\t', 0, 0).remove(QRegularExpression(QStringLiteral("&(?=[^&])")));
    if (what == "toolTip" && qobject_cast<QToolButton *>(object))
        text.remove(QRegularExpression(QStringLiteral(" \\([^()]*\\)$")));
    return text;
}

// One expected caption: the object named `name` inside `window`, the part `what` as captionOf
// reads it, and the language line whose text must appear. A name equal to the window's name means
// the window itself.
struct Caption {
    const char *window; // "MainWindow", a work area's panel or a pop-up window
    const char *name;
    const char *what;
    int line;
    const char *format = "%1";
};

const Caption captions[] = {
    {"MainWindow", "btnMinimize", "toolTip", 49},
    {"MainWindow", "btnQuit", "toolTip", 50},
    {"MainWindow", "btnMenuOut", "toolTip", 0},
    {"MainWindow", "btnMenuPlata", "toolTip", 149},
    {"MainWindow", "btnMenuDug", "toolTip", 306},
    {"MainWindow", "labMenuSelling", "title", 176, "   %1"},
    {"MainWindow", "labMenuAbout", "title", 179, "   %1"},
    {"MainWindow", "Prodajadelova1", "text", 0},
    {"MainWindow", "Languagesetup1", "text", 186},
    {"MainWindow", "Loadfirmlogo1", "text", 190},
    {"PanelLogin", "LabelLoginUserName", "text", 51},
    {"PanelLogin", "btnLogin", "text", 111},
    {"PanelLogin", "Label4", "text", 174},
    {"panelComponent", "labelCompName", "text", 103},
    {"panelComponent", "btnSaveComponent", "text", 19},
    {"panelComponent", "checkComponentActive", "text", 314},
    {"panelComponent", "gridComponentList", "col1", 173},
    {"panelComponent", "cbCompProizvodjac", "item0", 88, "-- %1 --"},
    {"panelCompany", "labelCompanyName", "text", 102},
    {"panelCompany", "btnDeleteCompany", "text", 21},
    {"panelCompany", "gridCompanyList", "col0", 165},
    {"panelRadnici", "labelUsername", "text", 51},
    {"panelRadnici", "checkBoxAdmin", "text", 339},
    {"panelRadnici", "rbPlataProcenat", "text", 145},
    {"panelRadnici", "gridEmployeeList", "col5", 40},
    {"panelGroup", "labelGroupName", "text", 31},
    {"panelProizvodjac", "Label61", "text", 269},
    {"panelIn", "Label27", "text", 102},
    {"panelIn", "checkInPayed", "text", 105},
    {"panelIn", "btnInBarKod", "text", 328},
    {"panelIn", "btnInBarKod", "toolTip", 330},
    {"panelPregledIn", "checkPregledInViewComponenets", "text", 258},
    {"panelPregledIn", "gridPregledIn", "col7", 168},
    {"panelOut", "Flabel4", "text", 11},
    {"panelOut", "checkOutPredracun", "text", 151},
    {"panelOut", "btnSerialNumbers", "text", 246},
    {"panelPregledOut", "checkPregledOutPredracuni", "text", 152},
    {"panelPregledOut", "btnPregledOutPredracunDelete", "text", 153},
    {"panelPregledOut", "gridPregledOut", "col8", 237},
    {"panelPlata", "LabelPrimljenePlate", "text", 147},
    {"panelPlata", "rbPlataProdaja", "text", 148},
    {"panelPlata", "gridZadnjaPlata", "col3", 107},
    {"panMesecniPregled", "checkMesecniPregledDatum", "text", 213},
    {"panMesecniPregled", "gridMesecniPregled", "col4", 238},
    {"panMesecniPregled", "cbMesecniPregledOd", "item0", 88, "-- %1 --"},
    {"panMesecniPregled", "cbMesecniPregledDo", "item12", 225},
    {"panelProdateKomponente", "checkProdatoPrikaziRacune", "text", 384},
    {"panelProdateKomponente", "gridPregledProdatihKomponenti", "col3", 300},
    {"panelProdateKomponente", "cbProdatoSort", "item4", 173},
    {"panelDug", "rbPotraznja", "text", 305},
    {"panelDug", "edDugTraziOpis", "toolTip", 313},
    {"panelDug", "gridDug", "col4", 303},
    {"panelDug", "cbDugSort", "item2", 304},
    {"panelAdministration", "TabSheet4", "tab", 28},
    {"panelAdministration", "LabelEditjezikUput", "text", 46},
    {"panelAdministration", "LabelEditJezikDodajLiniju", "text", 47},
    {"panelAdministration", "LabelEditJezikNadjiRec", "text", 48},
    {"panelAdministration", "Label59", "text", 28},
    {"panelAdministration", "ButtonSnimiJezikOdmah", "text", 19},
    {"panelAdministration", "btnNewLanguage", "text", 289},
    {"panelAdministration", "btnSetAsDefaultLanguage", "text", 290},
    {"InstalmentsDialog", "checkPlaceno", "text", 15},
    {"InstalmentsDialog", "btnPrihvati", "text", 233},
    {"InstalmentsDialog", "btnClose1", "text", 232},
    {"InstalmentsDialog", "btnClose", "toolTip", 232},
    {"InstalmentsDialog", "Flabel1", "text", 106},
    {"InstalmentsDialog", "Flabel2", "text", 107},
    {"SerialNumbersDialog", "LabelINFO", "text", 235},
    {"SerialNumbersDialog", "btnClose", "toolTip", 232},
    {"SerialNumbersDialog", "grid", "col1", 172},
    {"SerialNumbersDialog", "grid", "col2", 236},
    {"NewPriceDialog", "btnChange", "text", 84},
    {"NewPriceDialog", "Flabel1", "text", 43},
    {"NewPriceDialog", "Flabel2", "text", 44},
    {"NewPriceDialog", "NewPriceDialog", "windowTitle", 337},
    {"InvoiceNumberDialog", "btnnastavi", "text", 355},
    {"InvoiceNumberDialog", "btnClose1", "text", 232},
    {"InvoiceNumberDialog", "InvoiceNumberDialog", "windowTitle", 359},
    {"InvoiceNumberDialog", "Flabel1", "text", 356},
    {"InvoiceNumberDialog", "Flabel3", "text", 357},
    {"InvoiceNumberDialog", "Flabel5", "text", 358},
    {"PartyDialog", "checkAktivan", "text", 227},
    {"PartyDialog", "checkPrikaziAktivne", "text", 228},
    {"PartyDialog", "btnNew", "text", 22},
    {"PartyDialog", "grid", "col2", 301},
    {"PartyDialog", "Flabel5", "text", 321},
    {"CustomerDialog", "btnSelect", "text", 343},
    {"CustomerDialog", "grid", "col3", 344},
    {"CustomerDialog", "cbSearchField", "item2", 347},
    {"CustomerDialog", "Flabel15", "text", 362},
};

const QString serbianFile = QStringLiteral(KOVREL_SOURCE_DIR "/resources/language/srpski.dat");

class LanguageApplied : public ::testing::Test {
protected:
    void SetUp() override {
        // The probe and the Serbian file are copied into the installation's language folder before
        // the window starts, so both can be loaded later.
        writeFile(inst.folders().language + "probe.dat", probeLanguage());
        QFile::copy(serbianFile, inst.folders().language + "srpski.dat");
        form = std::make_unique<MainWindow>(inst.home());
        ASSERT_TRUE(form->startupError().isEmpty());
        inst.openDatabase(false);
        form->activateFirstTime();
    }
    void TearDown() override {
        form.reset();
        inst.closeDatabase();
    }
    // MainWindow means the form itself; any other window is searched by object name among the
    // form's descendants.
    QObject *window(const char *name) {
        if (QLatin1String(name) == QLatin1String("MainWindow"))
            return form.get();
        return form->findChild<QWidget *>(name);
    }
    void applyProbeLanguage() {
        // Loads probe.dat from the installation's language folder, then has the main window
        // retitle itself from it.
        kovrel::loadLanguage(inst.folders().language, "probe.dat", 238);
        form->applyLanguage();
    }

    TestInstallation inst{false};
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> form;
};

TEST_F(LanguageApplied, EveryWindowTakesItsCaptionsFromTheLanguageLines) {
    Session::instance().setAdminLoggedIn(true); // the profit column is the administrator's
    applyProbeLanguage();
    // Each object is looked up in its own window; a missing one is reported and skipped, so the
    // rest are still compared.
    for (const Caption &c : captions) {
        QObject *scope = window(c.window);
        ASSERT_NE(scope, nullptr) << c.window;
        QObject *object = QLatin1String(c.name) == QLatin1String(c.window)
                              ? scope
                              : objectIn(scope, QString::fromLatin1(c.name));
        EXPECT_NE(object, nullptr) << c.window << " " << c.name;
        if (!object)
            continue;
        EXPECT_EQ(captionOf(object, c.what),
                  QString::fromLatin1(c.format).arg("L" + QString::number(c.line)))
            << c.window << " " << c.name << " " << c.what;
    }
    for (const char *months : {"cbMesecniPregledOd", "cbMesecniPregledDo"}) {
        auto *combo = form->findChild<QComboBox *>(months);
        EXPECT_EQ(combo->count(), 13) << months;
        EXPECT_EQ(combo->itemText(1), "L214") << months;
    }
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
}

TEST_F(LanguageApplied, SwitchingToSerbianRetitlesTheTitleBarFiltersAndCaptionsAtOnce) {
    // The expected texts are read straight from the Serbian source file, so the checks follow that
    // file's lines.
    const QStringList serbian = kovrel::readLanguageFile(serbianFile, 238);
    ASSERT_TRUE(form->openWorkArea("panelPlata", Screen::Salaries,
                                   LanguageLine::Salaries)); // fills its employee filter
    ASSERT_TRUE(form->openWorkArea("panelAdministration", Screen::Administration,
                                   LanguageLine::Administration));
    // LabelINFO is the main window's title bar; it shows the open area's title, still in English
    // at this point.
    auto *title = qobject_cast<QLabel *>(objectIn(form.get(), "LabelINFO"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Administration");

    auto *languages = qobject_cast<QComboBox *>(objectIn(form.get(), "cbLanguage"));
    languages->setCurrentIndex(languages->findText("srpski"));
    // Picking srpski on the administration page and making it the default must retitle everything
    // at once, without reopening any area.
    qobject_cast<QPushButton *>(objectIn(form.get(), "btnSetAsDefaultLanguage"))->click();

    EXPECT_EQ(title->text(), serbian.at(5)) << "the title bar";
    const Caption switched[] = {
        {"panelPlata", "cbPlataRadnik", "item0", 394, "-- %1 --"},
        {"panelComponent", "cbCompProizvodjac", "item0", 88, "-- %1 --"},
        {"panelComponent", "gridComponentList", "col1", 173},
        {"MainWindow", "Languagesetup1", "text", 186},
        {"MainWindow", "labMenuAdmin", "title", 178, "   %1"},
        {"panelAdministration", "TabSheet4", "tab", 28},
        {"PanelLogin", "btnLogin", "text", 111},
        {"CustomerDialog", "CustomerDialog", "windowTitle", 597},
    };
    for (const Caption &c : switched) {
        QObject *scope = window(c.window);
        QObject *object = QLatin1String(c.name) == QLatin1String(c.window)
                              ? scope
                              : objectIn(scope, QString::fromLatin1(c.name));
        ASSERT_NE(object, nullptr) << c.name;
        EXPECT_EQ(captionOf(object, c.what), QString::fromLatin1(c.format).arg(serbian.at(c.line)))
            << c.window << " " << c.name << " " << c.what;
    }
    // The choice is stored in the program's QSettings as the file name.
    EXPECT_EQ(QSettings("Halvorn", "Kovrel").value("language").toString(), "srpski.dat");
    EXPECT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
}

TEST_F(LanguageApplied, ThePrintSetupAndALazilyMadeCustomerListFollowTheLanguage) {
    QSettings settings("Halvorn", "Kovrel");
    // The setup dialog reads the shared settings. The probe is loaded before prepare, and the
    // checks below expect probe lines after prepare.
    PrintSetupDialog setup(settings);
    kovrel::loadLanguage(inst.folders().language, "probe.dat", 238);
    setup.prepare("comment", true, false);
    const std::pair<const char *, int> setupCaptions[] = {
        {"btnOutPrint", 20},
        {"btnClose1", 232},
        {"checkPrintSerialNumbers", 239},
        {"checkPrintCeneKomponenti", 240},
        {"checkPrintKomentar", 241},
        {"checkStampajproizvodjace", 277},
        {"Label1", 257},
    };
    for (const auto &[name, line] : setupCaptions)
        EXPECT_EQ(objectIn(&setup, name)->property("text").toString(), "L" + QString::number(line))
            << name;

    // English is loaded back before the customer list is made, so its L343 caption can only come
    // from the later applyLanguage and not from its construction.
    TestInstallation::loadEnglish();
    auto *customers = new CustomerDialog(form->workArea("panelOut"));
    // Renamed so that it is not the customer dialog the window made itself.
    customers->setObjectName("fCustomers");
    applyProbeLanguage();
    EXPECT_EQ(objectIn(customers, "btnSelect")->property("text").toString(), "L343");
}

TEST_F(LanguageApplied, SavingInTheEditorRetitlesAtOnceAndRightToLeftFollowsTheSetting) {
    EXPECT_EQ(form->layoutDirection(), Qt::LeftToRight);
    auto *lines = form->findChild<QListWidget *>("JEZIK");
    auto *edit = form->findChild<QLineEdit *>("EditJezik");
    lines->setCurrentRow(111);
    edit->setText("Enter");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(form->findChild<QPushButton *>("btnLogin")->text(), "Login") << "not yet applied";
    // Saving retitles the open window at once and writes the line into english.dat between CRLF
    // line ends.
    form->findChild<QPushButton *>("ButtonSnimiJezikOdmah")->click();
    EXPECT_EQ(form->findChild<QPushButton *>("btnLogin")->text(), "Enter");
    EXPECT_TRUE(contentOf(inst.folders().language + "english.dat").contains("\r\nEnter\r\n"));

    // With the setting off nothing changed direction; on, the main window and the pop-ups turn.
    for (QWidget *dialog : form->findChildren<QDialog *>())
        EXPECT_EQ(dialog->layoutDirection(), Qt::LeftToRight) << dialog->objectName().toStdString();
    // The setting is turned off again right after applyLanguage; the checks below show that the
    // direction already applied stays.
    initSettings().rightToLeft = true;
    form->applyLanguage();
    initSettings().rightToLeft = false;
    EXPECT_EQ(form->layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(form->findChild<QWidget *>("panelOut")->layoutDirection(), Qt::RightToLeft);
    // The six pop-up dialogs owned by the window turn with it.
    for (const char *name : {"InstalmentsDialog", "SerialNumbersDialog", "NewPriceDialog",
                             "PartyDialog", "CustomerDialog", "InvoiceNumberDialog"})
        EXPECT_EQ(form->findChild<QWidget *>(name)->layoutDirection(), Qt::RightToLeft) << name;
}

TEST_F(LanguageApplied, QuittingWithUnsavedEditorChangesOffersToSaveThem) {
    auto *lines = form->findChild<QListWidget *>("JEZIK");
    auto *edit = form->findChild<QLineEdit *>("EditJezik");
    lines->setCurrentRow(0);
    edit->setText("Selling");
    QTest::keyClick(edit, Qt::Key_Return);
    dialogs.yesNoAnswers.enqueue(true);
    EXPECT_TRUE(form->close());
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions.first().contains("english"));
    EXPECT_TRUE(contentOf(inst.folders().language + "english.dat").startsWith("Selling\r\n"));
}

// A LanguageLabel without a language item keeps its built-in text; one given an item takes that
// line's text when applyLanguageTo walks the parent.
TEST(LanguageLabelRule, ALabelWithoutALineKeepsItsCaption) {
    TestInstallation inst(false);
    QWidget parent;
    auto *fixed = new LanguageLabel("built in", &parent);
    auto *byLine = new LanguageLabel("old", &parent);
    byLine->setLanguageItem(LanguageLine::Administration);
    LanguageLabel::applyLanguageTo(&parent);
    EXPECT_EQ(fixed->text(), "built in");
    EXPECT_EQ(byLine->text(), kovrel::lang(LanguageLine::Administration));
}

} // namespace
