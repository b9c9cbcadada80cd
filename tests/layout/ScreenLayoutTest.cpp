// Every screen as a clerk sees it, in both languages, at the window's normal size, on a screen
// of 1024 x 768 and on a large one: no text cut off, lists tall enough to work with, whole
// names in the sale rows.
#include "support/ScreenLayout.h"
#include "app/MainWindow.h"
#include "controls/RebateMarker.h"
#include "controls/SaleRowBox.h"
#include "controls/SellLabel.h"
#include "export/ExportWriters.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "support/ScriptedDialogs.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"
#include "ui/WorkArea.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct ScreenCase {
    const char *language; // a language file of the sources
    screens::WindowSize size;
};

std::ostream &operator<<(std::ostream &out, const ScreenCase &c) {
    return out << c.language << " at " << c.size.name;
}

// Maximised by the window's own button on the test screen, and two screens' sizes.
const screens::WindowSize checkedSizes[] = {screens::normalSize,
                                            {"maximised", {}, true},
                                            {"1024x768", {1024, 768}, false},
                                            {"1280x1000", {1280, 1000}, false}};

std::vector<ScreenCase> everyLanguageAndSize() {
    std::vector<ScreenCase> cases;
    for (const char *language : {"english.dat", "srpski.dat"})
        for (const screens::WindowSize &size : checkedSizes)
            cases.push_back({language, size});
    return cases;
}

// The columns of a fitted list share its width in whole pixels: a few may stay over.
constexpr int fittingSlack = 24;

// Rows of a list in sight without scrolling.
int rowsInSight(const QTableView *grid) {
    return grid->viewport()->height() / grid->verticalHeader()->defaultSectionSize();
}

// The lists inside the area whose columns leave part of their width empty.
QStringList listsNotFilled(const QWidget *area) {
    QStringList names;
    for (const QTableView *grid : area->findChildren<QTableView *>()) {
        if (!grid->isVisibleTo(area))
            continue;
        const QHeaderView *header = grid->horizontalHeader();
        const int columns = header->length();
        if (columns < grid->viewport()->width() - fittingSlack)
            names << grid->objectName() +
                         QStringLiteral(": %1 of %2").arg(columns).arg(grid->viewport()->width());
    }
    return names;
}

QRect placeIn(const QWidget *root, const QWidget *widget) {
    return {widget->mapTo(root, QPoint(0, 0)), widget->size()};
}

// A caption on the field's left in its line (a label, or the check or radio button the field
// belongs to), or a label right above it, as a column's title.
bool captions(const QWidget *root, const QWidget *caption, const QRect &field) {
    const QRect place = placeIn(root, caption);
    const bool onTheLeft = place.right() < field.left() && place.top() < field.bottom() &&
                           place.bottom() > field.top();
    const bool above = qobject_cast<const QLabel *>(caption) && place.bottom() < field.top() &&
                       field.top() - place.bottom() < 12 && place.left() < field.right() &&
                       place.right() > field.left();
    return onTheLeft || above;
}

// The visible entry fields inside root with neither a caption nor a text inside telling what
// goes there.
QStringList unlabelledFields(const QWidget *root) {
    QList<const QWidget *> texts;
    for (const QLabel *label : root->findChildren<QLabel *>())
        if (label->isVisibleTo(root) && !label->text().isEmpty())
            texts << label;
    for (const QAbstractButton *button : root->findChildren<QAbstractButton *>())
        if (button->isVisibleTo(root) && button->isCheckable() && !button->text().isEmpty())
            texts << button;
    QStringList names;
    for (const QLineEdit *field : root->findChildren<QLineEdit *>()) {
        if (!field->isVisibleTo(root) || !field->placeholderText().isEmpty() ||
            qobject_cast<const QAbstractSpinBox *>(field->parentWidget()) ||
            qobject_cast<const QComboBox *>(field->parentWidget()))
            continue;
        const QRect place = placeIn(root, field);
        if (std::none_of(texts.cbegin(), texts.cend(),
                         [&](const QWidget *text) { return captions(root, text, place); }))
            names << field->objectName();
    }
    return names;
}

// The width a sale-row box leaves the name of the entry it shows.
int nameRoom(const SaleRowBox *row) {
    QStyleOptionComboBox option;
    option.initFrom(row);
    return row->style()
        ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, row)
        .width();
}

QList<QWidget *> partsOf(const SaleRowBox *row) {
    return {const_cast<SaleRowBox *>(row), row->sellLabel(), row->rebateLabel(), row->stockLabel()};
}

class ScreenLayout : public ::testing::TestWithParam<ScreenCase> {
protected:
    void SetUp() override {
        ASSERT_TRUE(screens::chooseLanguage(inst, QString::fromLatin1(GetParam().language)));
        window = std::make_unique<MainWindow>(inst.home());
        ASSERT_TRUE(window->startupError().isEmpty());
        inst.openDatabase(false);
        screens::addSampleShopData(inst.db());
        window->activateFirstTime();
        window->show();
        screens::logInAsAdministrator(*window);
        ASSERT_TRUE(dialogs.errors.isEmpty()) << dialogs.lastError().toStdString();
    }
    void TearDown() override {
        window.reset();
        inst.closeDatabase();
        TestInstallation::loadEnglish();
    }

    void showAtCheckedSize() { screens::showWindowAt(*window, GetParam().size); }
    QTableView *grid(const char *name) { return childNamed<QTableView>(window.get(), name); }
    void open(const char *button) {
        window->findChild<QToolButton *>(QString::fromLatin1(button))->click();
        QApplication::processEvents();
    }

    TestInstallation inst{false};
    ScriptedDialogs dialogs;
    std::unique_ptr<MainWindow> window;
};

// No text cut off, nothing beyond the window's edge, the lists' columns use their width and
// every field has its caption.
TEST_P(ScreenLayout, EveryWorkAreaShowsItsTextsWholeAndFillsItsLists) {
    showAtCheckedSize();
    int areas = 0;
    screens::visitEachWorkArea(*window, [&](const QString &button) {
        ++areas;
        EXPECT_EQ(screens::clippedTexts(window->visibleWorkArea()).join(u'\n').toStdString(), "")
            << button.toStdString();
        EXPECT_EQ(listsNotFilled(window->visibleWorkArea()).join(u'\n').toStdString(), "")
            << button.toStdString();
        EXPECT_EQ(unlabelledFields(window->visibleWorkArea()).join(u'\n').toStdString(), "")
            << button.toStdString();
    });
    EXPECT_EQ(areas, workAreaButtons.size());
    EXPECT_EQ(screens::clippedTexts(window->centralWidget()).join(u'\n').toStdString(), "")
        << "title and menu";
}

// As the work areas, and every field of a pop-up says what goes into it.
TEST_P(ScreenLayout, EveryPopupShowsItsTextsWholeAndFillsItsLists) {
    showAtCheckedSize();
    QStringList seen;
    screens::visitEachPopup(*window, dialogs, [&](QDialog &popup, const QString &name) {
        seen << name;
        EXPECT_EQ(screens::clippedTexts(&popup).join(u'\n').toStdString(), "")
            << name.toStdString();
        EXPECT_EQ(listsNotFilled(&popup).join(u'\n').toStdString(), "") << name.toStdString();
        EXPECT_EQ(unlabelledFields(&popup).join(u'\n').toStdString(), "") << name.toStdString();
    });
    EXPECT_EQ(seen, (QStringList{"customers", "serial-numbers", "instalments", "export",
                                 "stocktake", "stock-reports", "credit-note", "claims",
                                 "serial-search", "print-options", "message", "message-error"}));
}

// The lists a clerk works in stay tall enough to pick from, and a larger window gives them
// more room, never less.
TEST_P(ScreenLayout, ListsKeepTheirRowsAndGrowWithTheWindow) {
    const struct {
        const char *button;
        const char *grid;
        int rowsAtNormalSize;
    } lists[] = {{"btnMenuComponent", "gridComponentList", 8}, {"btnMenuIn", "gridIn", 6}};
    for (const auto &list : lists) {
        screens::showWindowAt(*window, screens::normalSize);
        open(list.button);
        const int normalHeight = grid(list.grid)->height();
        EXPECT_GE(rowsInSight(grid(list.grid)), list.rowsAtNormalSize) << list.grid;
        showAtCheckedSize();
        open(list.button);
        EXPECT_GE(grid(list.grid)->height(), normalHeight) << list.grid;
    }
}

// Each row's box shows the whole name of every component it offers, and no row's labels run
// into another row.
TEST_P(ScreenLayout, SaleRowsShowWholeNamesAndStayApart) {
    showAtCheckedSize();
    open("btnMenuOut");
    const QList<SaleRowBox *> rows = window->findChildren<SaleRowBox *>();
    ASSERT_FALSE(rows.isEmpty());
    for (SaleRowBox *row : rows) {
        row->setCurrentIndex(row->count() - 1);
        emit row->activated(row->count() - 1); // a priced row: the longest sell label
        for (int i = 0; i < row->count(); ++i)
            EXPECT_LE(row->fontMetrics().horizontalAdvance(row->itemText(i)), nameRoom(row))
                << row->itemText(i).toStdString() << " in " << row->objectName().toStdString();
    }
    for (SaleRowBox *row : rows)
        for (SaleRowBox *other : rows)
            for (QWidget *part : partsOf(other))
                if (other != row) {
                    EXPECT_FALSE(row->sellLabel()->geometry().intersects(part->geometry()))
                        << row->sellLabel()->text().toStdString() << " over "
                        << part->objectName().toStdString() << " of "
                        << other->objectName().toStdString();
                }
}

// A yes or no reads as a word in every list that shows one, and in what the lists export.
// Words do not depend on the window's size: both languages at the normal size.
class YesNoWords : public ScreenLayout {};

TEST_P(YesNoWords, ListsSayYesAndNoInWords) {
    const QStringList words = {kovrel::lang(LanguageLine::Yes), kovrel::lang(LanguageLine::No)};
    const struct {
        const char *button;
        const char *grid;
        int column;
    } lists[] = {{"btnMenuPregledOut", "gridPregledOut", 3},
                 {"btnMenuPregledIn", "gridPregledIn", 5},
                 {"btnMenuRadnici", "gridEmployeeList", 6}};
    for (const auto &list : lists) {
        open(list.button);
        const QAbstractItemModel *model = grid(list.grid)->model();
        ASSERT_GT(model->rowCount(), 0) << list.grid;
        for (int row = 0; row < model->rowCount(); ++row)
            EXPECT_TRUE(words.contains(model->index(row, list.column).data().toString()))
                << list.grid << ": "
                << model->index(row, list.column).data().toString().toStdString();
    }
    EXPECT_EQ(exportText(true), words.at(0));
    EXPECT_EQ(exportText(false), words.at(1));
}

std::string caseName(const ::testing::TestParamInfo<ScreenCase> &info) {
    return QString::fromLatin1(info.param.language)
        .section(u'.', 0, 0)
        .append(u'_')
        .append(QLatin1String(info.param.size.name))
        .toStdString();
}

INSTANTIATE_TEST_SUITE_P(BothLanguagesAtEverySize, ScreenLayout,
                         ::testing::ValuesIn(everyLanguageAndSize()), caseName);
INSTANTIATE_TEST_SUITE_P(BothLanguages, YesNoWords,
                         ::testing::Values(ScreenCase{"english.dat", screens::normalSize},
                                           ScreenCase{"srpski.dat", screens::normalSize}),
                         caseName);

} // namespace
