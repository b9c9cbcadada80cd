/*
 * Drives the main window for screen-layout tests. It seeds sample shop rows, picks a language
 * file, sizes the window, logs in, and walks through every work area and pop-up dialog. Dialogs
 * that open modally are inspected by queuing an answer on ScriptedDialogs before the click that
 * opens them. That answer shows and lays out the dialog, then hands it to the caller's look
 * callback. clippedTexts then lists labels and buttons whose text does not fit, and controls that
 * stick out past the edge of the inspected widget.
 */
#include "support/ScreenLayout.h"

#include "app/MainWindow.h"
#include "controls/RebateMarker.h"
#include "controls/SaleRowBox.h"
#include "controls/SellLabel.h"
#include "core/ProgramSettings.h"
#include "data/Database.h"
#include "data/Session.h"
#include "data/SqlDialect.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "print/PrintSetupDialog.h"
#include "sales/SaleService.h"
#include "stock/StocktakeService.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"
#include "ui/MessageBox.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QStyleOptionButton>
#include <QTableView>
#include <QToolButton>

namespace screens {

namespace {

// Adds three groups and six components through raw insertRow calls that use the schema's column
// names.
void addComponents(Database &db, int maker) {
    const int disks = db.insertRow("grupe", {{"group_name", "Hard disks"}, {"random", 1}});
    const int memory = db.insertRow("grupe", {{"group_name", "Memory"}, {"random", 1}});
    const int boards = db.insertRow("grupe", {{"group_name", "Motherboards"}, {"random", 1}});
    const struct {
        const char *name;
        int group, quantity;
        double buy, sell;
    } components[] = {{"Seagate Barracuda 2 TB", disks, 12, 5200.5, 6990},
                      {"WD Blue 1 TB", disks, 4, 3900, 4790.9},
                      {"Kingston Fury Beast 16 GB DDR4 3200", memory, 30, 3100, 3890},
                      {"Corsair Vengeance 32 GB DDR5", memory, 1, 11800, 13990},
                      {"ASUS PRIME B550M-A WIFI II", boards, 3, 12400, 14990},
                      {"Gigabyte B760M DS3H DDR4", boards, 0, 11900, 13490}};
    for (const auto &c : components)
        db.insertRow("component", {{"comp_name", c.name},
                                   {"f_group_id", c.group},
                                   {"f_proizvodjac_Id", maker},
                                   {"number", c.quantity},
                                   {"buy_price", c.buy},
                                   {"sell_price", c.sell},
                                   {"aktivna", c.quantity > 0 ? 1 : 0},
                                   {"random", 1}});
}

void addSales(Database &db, int seller) {
    // The sales are dated today at 10:30, so their dates follow the day the test runs.
    const QDateTime when(QDate::currentDate(), QTime(10, 30));
    // Adds two sales to the same customer, one paid and one unpaid, with different sums.
    for (const bool paid : {true, false})
        db.insertRow("comp_out", {{"date_enter", SqlDialect::toDbDate(when)},
                                  {"kreiraoId", seller},
                                  {"customer_name", "Jovanović i sinovi d.o.o."},
                                  {"suma", paid ? 17990.0 : 125480.5},
                                  {"ukupnaRazlikaUCeni", 2100.0},
                                  {"predracun", 0},
                                  {"payed", paid ? "t" : "f"},
                                  {"random", 1}});
}

} // namespace

void addSampleShopData(Database &db) {
    // The seller is the lowest employee id. With no employee, MIN gives NULL and toInt gives 0.
    const int seller = db.scalar("SELECT MIN(employee_id) FROM employee").toInt();
    const int maker = db.insertRow("proizvodjaci", {{"naziv", "Seagate"}, {"random", 1}});
    addComponents(db, maker);
    const int company =
        db.insertRow("company", {{"company_name", "Delta Computers"}, {"random", 1}});
    db.insertRow("customers", {{"naziv", "Jovanović i sinovi d.o.o."},
                               {"adresa", "Bulevar kralja Aleksandra 73"},
                               {"grad", "Beograd"},
                               {"aktivan", 1},
                               {"random", 1}});
    addSales(db, seller);
    // Three days ago at 9:00 is shared by the stock receipt, its payment date and the debt.
    const QDateTime when(QDate::currentDate().addDays(-3), QTime(9, 0));
    db.insertRow("comp_in", {{"date_enter", SqlDialect::toDbDate(when)},
                             {"suma", 62400.0},
                             {"f_company_id", company},
                             {"payed", "t"},
                             {"payed_date", SqlDialect::toDbDate(when)},
                             {"kreiraoId", seller},
                             {"random", 1}});
    const int party = db.insertRow(
        "poverioci",
        {{"naziv", "Petar Petrović"}, {"grad", "Novi Sad"}, {"aktivan", 1}, {"random", 1}});
    // An active debt row linked to the creditor just inserted.
    db.insertRow("dugovanja", {{"f_duznik_id", party},
                               {"opis", "Laptop na odloženo plaćanje"},
                               {"datum", SqlDialect::toDbDate(when)},
                               {"dugovanje", 45000.0},
                               {"potraznja", 0.0},
                               {"aktivan", 1},
                               {"random", 1}});
}

bool chooseLanguage(TestInstallation &inst, const QString &languageFile) {
    // An empty name keeps the current language and counts as success.
    if (languageFile.isEmpty())
        return true;
    const QString target = inst.folders().language + languageFile;
    // The file is copied from the source tree only when the installation lacks it. A failed copy
    // returns false and leaves the language setting unchanged.
    if (!QFile::exists(target) &&
        !QFile::copy(QStringLiteral(KOVREL_SOURCE_DIR "/resources/language/") + languageFile,
                     target))
        return false;
    kovrel::programSettings().setValue(QStringLiteral("language"), languageFile);
    return true;
}

void showWindowAt(MainWindow &window, const WindowSize &size) {
    auto *maximise = window.findChild<QToolButton *>(QStringLiteral("btnMaximize"));
    // The maximise button is toggled only when its state differs. When it is already unmaximised,
    // layoutWindow restores the normal size, and then an explicit size, if given, is applied.
    if (maximise->isChecked() != size.maximised)
        maximise->setChecked(size.maximised);
    else if (!size.maximised)
        window.layoutWindow(); // back to the normal size after a resize
    if (!size.maximised && !size.size.isEmpty())
        window.resize(size.size);
    // Activating the layout and processing events lets geometry settle before anything is
    // measured.
    if (window.centralWidget()->layout())
        window.centralWidget()->layout()->activate();
    QApplication::processEvents();
}

void logInAsAdministrator(MainWindow &window) {
    window.findChild<QLineEdit *>(QStringLiteral("edLoginUserName"))->setText("admin");
    window.findChild<QLineEdit *>(QStringLiteral("edLoginPassword"))->setText("secret");
    window.findChild<QPushButton *>(QStringLiteral("btnLogin"))->click();
}

void visitEachWorkArea(MainWindow &window, const std::function<void(const QString &)> &look) {
    // Buttons that are absent or hidden for this user are skipped, and look is called only for
    // areas actually opened.
    for (const QString &name : workAreaButtons) {
        auto *button = window.findChild<QToolButton *>(name);
        if (!button || button->isHidden())
            continue;
        button->click();
        QApplication::processEvents();
        look(name);
    }
}

namespace {

// The dialog as the clerk sees it: shown over the window, laid out.
void lookWhileShown(QDialog &dialog, const QString &name,
                    const std::function<void(QDialog &, const QString &)> &look) {
    // The dialog is shown and its layout activated first, so widgets have their real sizes when
    // look measures them.
    dialog.show();
    if (dialog.layout())
        dialog.layout()->activate();
    QApplication::processEvents();
    look(dialog, name);
    dialog.hide();
}

void scriptLook(ScriptedDialogs &dialogs, const QString &name,
                const std::function<void(QDialog &, const QString &)> &look) {
    // The answer is queued before the click that opens the dialog. The lambda captures name and
    // look by value because it runs later, inside the modal call.
    dialogs.dialogAnswers.enqueue(
        [name, look](QDialog &dialog) { lookWhileShown(dialog, name, look); });
}

void click(MainWindow &window, const char *name) {
    // The named button must exist, because the result is used unchecked.
    window.findChild<QAbstractButton *>(QString::fromLatin1(name))->click();
    QApplication::processEvents();
}

void visitSalePopups(MainWindow &window, ScriptedDialogs &dialogs,
                     const std::function<void(QDialog &, const QString &)> &look) {
    click(window, "btnMenuOut");
    scriptLook(dialogs, QStringLiteral("customers"), look);
    click(window, "btnOutCustomerList");

    // A component chosen, so the serial-number list has a line to show.
    auto *row = window.findChild<SaleRowBox *>(QStringLiteral("cbOut1"));
    // setCurrentIndex does not emit activated, so the signal is emitted by hand, as if the clerk
    // had picked the second entry.
    row->setCurrentIndex(1);
    emit row->activated(1);
    scriptLook(dialogs, QStringLiteral("serial-numbers"), look);
    click(window, "btnSerialNumbers");

    // With three instalments the list gets items, and its pop-up is visited only when there is an
    // item to activate.
    window.findChild<QSpinBox *>(QStringLiteral("edOutBrojRata"))->setValue(3);
    auto *instalments = window.findChild<QListWidget *>(QStringLiteral("lbOutBrojRata"));
    if (instalments->count() > 0) {
        scriptLook(dialogs, QStringLiteral("instalments"), look);
        emit instalments->itemActivated(instalments->item(0));
    }
}

} // namespace

void visitEachPopup(MainWindow &window, ScriptedDialogs &dialogs,
                    const std::function<void(QDialog &, const QString &)> &look) {
    visitSalePopups(window, dialogs, look);

    // The sale begun for the pop-ups is dropped.
    dialogs.unsavedWorkAnswers.enqueue(Dialogs::UnsavedWork::Discard);
    click(window, "btnMenuComponent");
    dialogs.unsavedWorkAnswers.clear();
    // The export menu's choice is queued together with the look at the dialog it opens.
    dialogs.menuAnswers.enqueue(QStringLiteral("ExportasHTML"));
    scriptLook(dialogs, QStringLiteral("export"), look);
    click(window, "btnExportComponent");
    // The stocktake while a count is open: its list, its entry fields and all its buttons.
    StocktakeService counting(Session::instance().db(), Session::currentUserId());
    // A count is started through the service before the click, so the stocktake dialog opens with
    // a count in progress. It is cancelled afterwards with its current stamp.
    const int count = counting.start({});
    scriptLook(dialogs, QStringLiteral("stocktake"), look);
    click(window, "btnStocktake");
    counting.cancel(count, counting.read(count)->stamp);
    scriptLook(dialogs, QStringLiteral("stock-reports"), look);
    click(window, "btnStockReports");

    // Goods of a stored invoice taken back: the return window over the sales overview.
    Database &db = Session::instance().db();
    SaleDocument sale;
    sale.saleDate = QDate::currentDate();
    sale.customer.name = QStringLiteral("Marko Marković");
    // The sale has two pieces of the lowest-id component, carrying two serials at a price of 100,
    // so the sums are 2 × 100 = 200.
    sale.lines = {{db.scalar(QStringLiteral("SELECT min(comp_id) FROM component")).toInt(), 2, 100,
                   0, QStringLiteral("SN-1, SN-2"), 60}};
    sale.amounts.rowsSum = sale.amounts.total = 200;
    SaleService(db, Session::currentUserId()).saveSale(sale, CustomerAnswer::LeaveCustomers);
    click(window, "btnMenuPregledOut");
    // Selecting the first row gives the return button a stored sale to work on.
    window.findChild<QTableView *>(QStringLiteral("gridPregledOut"))->selectRow(0);
    scriptLook(dialogs, QStringLiteral("credit-note"), look);
    click(window, "btnPregledOutReturn");
    // The claims and the serial search, as any screen opens them.
    scriptLook(dialogs, QStringLiteral("claims"), look);
    // The menu actions are triggered directly, without opening their menus.
    window.findChild<QAction *>(QStringLiteral("Claims1"))->trigger();
    scriptLook(dialogs, QStringLiteral("serial-search"), look);
    window.findChild<QAction *>(QStringLiteral("SerialSearch1"))->trigger();

    QSettings registry = kovrel::programSettings();
    // The print setup and the message box are built and shown here directly, not through
    // ScriptedDialogs.
    PrintSetupDialog printOptions(registry, &window);
    printOptions.prepare(QString(), true, false);
    lookWhileShown(printOptions, QStringLiteral("print-options"), look);

    MessageBox message(&window);
    message.layoutForUnsavedWork(kovrel::lang(LanguageLine::QuestionSaveUnsavedChanges));
    lookWhileShown(message, QStringLiteral("message"), look);
    // The same message box is laid out a second time, for an error, and inspected again.
    message.layoutFor(kovrel::lang(LanguageLine::LoginFailed), false);
    lookWhileShown(message, QStringLiteral("message-error"), look);
}

namespace {

QString withoutMnemonic(QString text) {
    // A doubled ampersand is a literal ampersand. It is parked as \x01 while the single mnemonic
    // marks are removed, so "Save && &Close" becomes "Save & Close".
    text.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    text.remove(u'&');
    text.replace(u'\x01', u'&');
    return text;
}

int widestLine(const QFontMetrics &metrics, const QString &text) {
    int widest = 0;
    // For text with line breaks, only the widest line matters.
    for (const QString &line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// The room a label leaves its text: a word-wrapped one has all lines it needs in height.
bool labelTextFits(const QLabel *label) {
    // Rich text cannot be measured with plain font metrics, so it is counted as fitting.
    if (label->text().isEmpty() || label->textFormat() == Qt::RichText ||
        Qt::mightBeRichText(label->text()))
        return true;
    const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(),
                                                      -label->margin(), -label->margin());
    // A word-wrapped label fits when the height it needs at its current width is no more than its
    // height.
    if (label->wordWrap())
        return label->heightForWidth(label->width()) <= label->height();
    // Otherwise the widest line is compared with the contents rectangle minus the margin on each
    // side.
    return widestLine(label->fontMetrics(), label->text()) <= room.width();
}

bool buttonTextFits(const QAbstractButton *button) {
    const QString text = withoutMnemonic(button->text());
    if (text.isEmpty())
        return true;
    if (const auto *tool = qobject_cast<const QToolButton *>(button)) {
        // An icon-only tool button with an icon shows no text, so it cannot clip any.
        if (tool->toolButtonStyle() == Qt::ToolButtonIconOnly && !tool->icon().isNull())
            return true;
        return widestLine(tool->fontMetrics(), text) <= tool->contentsRect().width();
    }
    // The style is asked for the contents rectangle of a push button, check box or radio button,
    // built from an option that mirrors this button.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = text;
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox *>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton *>(button))
        contents = QStyle::SE_RadioButtonContents;
    int room = button->style()->subElementRect(contents, &option, button).width();
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    return widestLine(button->fontMetrics(), text) <= room;
}

// Controls inside a scrolled list or box may lie beyond what is in sight: they scroll.
bool scrolls(const QWidget *widget, const QWidget *root) {
    // Ancestors are walked up to the root. Any scroll area on the way means the widget may
    // legitimately lie out of sight.
    for (const QWidget *w = widget->parentWidget(); w && w != root; w = w->parentWidget())
        if (qobject_cast<const QAbstractScrollArea *>(w))
            return true;
    return false;
}

bool reachesBeyond(const QWidget *widget, const QWidget *root) {
    // The root itself, separate windows and scrolled content never count as sticking out.
    if (widget == root || widget->isWindow() || scrolls(widget, root))
        return false;
    // The widget's rectangle is mapped into root coordinates and must lie wholly inside the root's
    // rectangle.
    const QRect shown(widget->mapTo(root, QPoint(0, 0)), widget->size());
    return !root->rect().contains(shown);
}

QString describe(const QWidget *widget, const QString &text, const char *fault) {
    return widget->objectName() + QStringLiteral(" (") + QString::fromLatin1(fault) +
           QStringLiteral("): ") + text;
}

} // namespace

QStringList clippedTexts(const QWidget *root) {
    QStringList faults;
    for (const QWidget *widget : root->findChildren<QWidget *>()) {
        // Widgets hidden relative to the root, separate windows and zero-sized widgets are
        // skipped.
        if (!widget->isVisibleTo(root) || widget->isWindow() || widget->size().isEmpty())
            continue;
        if (const auto *label = qobject_cast<const QLabel *>(widget);
            label && !labelTextFits(label))
            faults << describe(label, label->text(), "text cut");
        if (const auto *button = qobject_cast<const QAbstractButton *>(widget);
            button && !buttonTextFits(button))
            faults << describe(button, button->text(), "text cut");
        // Only the outermost control that pokes out, not everything inside it.
        if (reachesBeyond(widget, root) && !reachesBeyond(widget->parentWidget(), root))
            faults << describe(widget, widget->metaObject()->className(), "beyond the edge");
    }
    return faults;
}

} // namespace screens
