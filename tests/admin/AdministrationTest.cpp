/*
 * Tests how the shop's firm and warranty texts are stored, shown in the administration area, and
 * how a chosen picture becomes the shop logo. FirmDataService keeps a single firmData row, and
 * each save is checked against the stamp its texts were read with. Each save also updates the
 * FIRMDATA mark in tabele so that other workstations notice the change. AdministrationArea is
 * driven through child widgets found by object name, and errors are collected by ScriptedDialogs.
 * The logo test checks that storeShopLogo re-encodes any picture as JPEG and refuses content that
 * is not a picture.
 */
#include "support/ScriptedDialogs.h"
#include "support/TestEngine.h"
#include "support/TestHelpers.h"
#include "support/TestInstallation.h"

#include "admin/AdministrationArea.h"
#include "admin/FirmData.h"
#include "core/Errors.h"
#include "core/ProgramSettings.h"
#include "data/Database.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using kovrel::lang;

class FirmDataTest : public ::testing::TestWithParam<TestEngine> {
protected:
    TestInstallation inst{GetParam()};
    ScriptedDialogs dialogs;

    // Counting the rows proves that a save overwrites the single firmData row instead of adding
    // another.
    int rows() { return inst.db().scalar("SELECT count(*) FROM firmData").toInt(); }
    // Reads the milisecond mark of the FIRMDATA row in tabele, which a save must change.
    qint64 stamp() {
        return inst.db().scalar("SELECT milisecond FROM tabele WHERE ime='FIRMDATA'").toLongLong();
    }
};

TEST_P(FirmDataTest, SavingKeepsOneRowAndMarksTheTableChanged) {
    FirmDataService service(inst.db());
    EXPECT_FALSE(service.load().has_value());
    // Setting the mark to -1 first means the check below passes only if the save wrote a new
    // value.
    inst.db().run("UPDATE tabele SET milisecond=-1 WHERE ime='FIRMDATA'");
    service.save({QString::fromUtf8("Računari Đukić\nBulevar 1"), "12 meseci"});
    EXPECT_NE(stamp(), -1) << "other workstations see the change";
    const int first = service.load()->stamp;
    // The stamp from the last load is passed back, and the returned stamp is the one the next load
    // must report; CRLF and non-ASCII text must come back exactly.
    const int second =
        service.save({"Second", QString::fromUtf8("Garancija: 24 meseca\r\nčšž"), first});
    EXPECT_EQ(rows(), 1);
    const FirmTexts texts = *service.load();
    EXPECT_EQ(texts.firm, "Second");
    EXPECT_EQ(texts.warranty, QString::fromUtf8("Garancija: 24 meseca\r\nčšž"));
    EXPECT_EQ(texts.stamp, second);

    // Texts read before another workstation saved, or before any were stored, save nothing.
    for (const int stale : {first, FirmTexts::noneStored})
        EXPECT_EQ(failureOf([&] {
                      service.save({"Stale", "none", stale});
                  }),
                  "changed: " + lang(LanguageLine::RecordChangedByAnotherUser));
    EXPECT_EQ(service.load()->firm, "Second");
    EXPECT_EQ(rows(), 1);
}

TEST_P(FirmDataTest, TheAreaShowsSavesAndOpensOnTheAskedPage) {
    AdministrationArea area;
    area.applyLanguage();
    area.openArea();
    auto *warranty = area.findChild<QPlainTextEdit *>("memoAdminGarancija");
    auto *firm = area.findChild<QPlainTextEdit *>("memoAdminFirma");
    EXPECT_TRUE(warranty->toPlainText().isEmpty());
    EXPECT_TRUE(firm->toPlainText().isEmpty());
    warranty->setPlainText("12 meseci");
    firm->setPlainText(QString::fromUtf8("Računari Đukić"));
    area.findChild<QPushButton *>("FlatButton4")->click(); // either button saves both texts
    EXPECT_EQ(rows(), 1);
    EXPECT_TRUE(dialogs.errors.isEmpty());

    // A second service on the same database saves new texts and moves the stamp past the one the
    // area read when it opened.
    FirmDataService elsewhere(inst.db());
    elsewhere.save({"Changed elsewhere", "24 meseca", elsewhere.load()->stamp});
    firm->setPlainText("Typed over an old reading");
    area.findChild<QPushButton *>("FlatButton4")->click();
    // The area still holds its old stamp, so the save is refused, the error is shown, and the
    // stored texts replace what was typed.
    EXPECT_EQ(dialogs.lastError(), lang(LanguageLine::RecordChangedByAnotherUser));
    EXPECT_EQ(firm->toPlainText(), "Changed elsewhere") << "the newer texts are shown";
    EXPECT_EQ(warranty->toPlainText(), "24 meseca");
    // With the fresh stamp, this click saves the reloaded texts, so the stored firm text stays as
    // the other service wrote it.
    area.findChild<QPushButton *>("FlatButton4")->click();
    EXPECT_EQ(elsewhere.load()->firm, "Changed elsewhere");
    EXPECT_EQ(rows(), 1);

    auto *pages = area.findChild<QTabWidget *>("PageControl1");
    // showPage counts from zero: page 2 is the third tab, TabSheet3.
    area.showPage(2);
    EXPECT_EQ(pages->currentWidget()->objectName(), "TabSheet3");
    EXPECT_EQ(pages->tabText(0), lang(LanguageLine::WarrantyText));

    // The shop's warranty months stand under the warranty text and are kept as changed.
    auto *months = area.findChild<QSpinBox *>("edShopWarrantyMonths");
    ASSERT_NE(months, nullptr);
    EXPECT_EQ(months->value(), kovrel::shopWarrantyMonths(kovrel::programSettings()));
    // The spin box writes the setting at once. The key is removed afterwards so later tests do not
    // inherit 24.
    months->setValue(24);
    EXPECT_EQ(kovrel::shopWarrantyMonths(kovrel::programSettings()), 24);
    kovrel::programSettings().remove("warrantyMonths");
}

KOVREL_ON_EVERY_ENGINE(FirmDataTest);

// Any picture becomes a real JPEG logo; a file that is not a picture is refused and the
// old logo stays as it was.
TEST(ShopLogo, AnyPictureIsStoredAsJpegAndOtherFilesAreRefused) {
    TestInstallation inst(false);
    QTemporaryDir pictures;
    const QString logo = inst.home() + "/logo.jpg";
    // A fully transparent picture shows how the alpha channel is flattened, since JPEG keeps no
    // transparency.
    QImage png(60, 20, QImage::Format_ARGB32);
    png.fill(Qt::transparent);
    ASSERT_TRUE(png.save(pictures.filePath("logo.png"), "PNG"));
    storeShopLogo(inst.home(), pictures.filePath("logo.png"));
    QImageReader stored(logo);
    EXPECT_EQ(stored.format(), "jpeg");
    const QImage read = stored.read();
    EXPECT_EQ(read.size(), QSize(60, 20));
    EXPECT_EQ(read.pixelColor(5, 5), QColor(Qt::white)) << "transparency on white paper";

    const QByteArray before = contentOf(logo);
    // A text file with a .jpg suffix shows that the content, not the file name, decides whether a
    // logo is accepted.
    QFile text(pictures.filePath("notes.jpg"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not a picture at all");
    text.close();
    try {
        storeShopLogo(inst.home(), text.fileName());
        ADD_FAILURE() << "a text file was taken as the logo";
    } catch (const UserError &e) {
        EXPECT_EQ(e.message(), lang(LanguageLine::LogoNotLoaded));
    }
    // The refused file must leave the earlier logo byte for byte as it was.
    EXPECT_EQ(contentOf(logo), before);
}

} // namespace
