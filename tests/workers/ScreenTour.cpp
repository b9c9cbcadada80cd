// Takes a picture of every work area of the program, at the window's normal size and
// maximised, on a throw-away installation with a few rows of sample data, so the screens can
// be looked at after a change (scripts/screenshots.sh runs it). A language file of the
// sources (e.g. srpski.dat) may be named to see the screens in that language.
#include "app/MainWindow.h"
#include "data/Database.h"
#include "support/RecordingReportViewer.h"
#include "support/ScriptedDialogs.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTextStream>
#include <QToolButton>

namespace {

void addSampleData(Database &db) {
    const int disks = db.insertRow("grupe", {{"group_name", "Hard disks"}, {"random", 1}});
    const int memory = db.insertRow("grupe", {{"group_name", "Memory"}, {"random", 1}});
    const int maker = db.insertRow("proizvodjaci", {{"naziv", "Seagate"}, {"random", 1}});
    const struct {
        const char *name;
        int group, quantity;
        double buy, sell;
    } components[] = {{"Seagate Barracuda 2 TB", disks, 12, 5200.5, 6990},
                      {"WD Blue 1 TB", disks, 4, 3900, 4790.9},
                      {"Kingston 16 GB DDR4", memory, 30, 3100, 3890},
                      {"Corsair 32 GB DDR5", memory, 1, 11800, 13990}};
    for (const auto &c : components)
        db.insertRow("component", {{"comp_name", c.name},
                                   {"f_group_id", c.group},
                                   {"f_proizvodjac_Id", maker},
                                   {"number", c.quantity},
                                   {"buy_price", c.buy},
                                   {"sell_price", c.sell},
                                   {"aktivna", 1},
                                   {"random", 1}});
    db.insertRow("company", {{"company_name", "Delta Computers"}, {"random", 1}});
}

void save(QWidget &window, const QDir &folder, const QString &name, QTextStream &out) {
    QApplication::processEvents();
    const QString path = folder.filePath(name + QStringLiteral(".png"));
    window.grab().save(path);
    out << path << '\n';
}

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc != 2 && argc != 3) {
        QTextStream(stderr) << "usage: kovrel_screen_tour OUTPUT-FOLDER [LANGUAGE-FILE]\n";
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath(QStringLiteral("."));
    RecordingReportViewer reports;
    ScriptedDialogs dialogs;
    TestInstallation inst{false};
    if (argc == 3) {
        const QString language = QString::fromLocal8Bit(argv[2]);
        if (!QFile::copy(QStringLiteral(KOVREL_SOURCE_DIR "/resources/language/") + language,
                         inst.folders().language + language)) {
            QTextStream(stderr) << "no language file " << language << " in the sources\n";
            return 2;
        }
        QSettings(QStringLiteral("Halvorn"), QStringLiteral("Kovrel"))
            .setValue(QStringLiteral("language"), language);
    }
    MainWindow window(inst.home());
    inst.openDatabase(false);
    addSampleData(inst.db());
    window.activateFirstTime();
    window.show();
    save(window, folder, QStringLiteral("00-login"), out);
    window.findChild<QLineEdit *>(QStringLiteral("edLoginUserName"))->setText("admin");
    window.findChild<QLineEdit *>(QStringLiteral("edLoginPassword"))->setText("secret");
    window.findChild<QPushButton *>(QStringLiteral("btnLogin"))->click();

    int shot = 1;
    for (const bool maximised : {false, true}) {
        window.findChild<QToolButton *>(QStringLiteral("btnMaximize"))->setChecked(maximised);
        for (QToolButton *button : window.findChildren<QToolButton *>()) {
            if (!button->objectName().startsWith(QStringLiteral("btnMenu")) ||
                button->objectName() == QStringLiteral("btnMenuLogOff") || button->isHidden())
                continue;
            button->click();
            save(window, folder,
                 QStringLiteral("%1-%2%3")
                     .arg(shot++, 2, 10, QChar(u'0'))
                     .arg(button->objectName(),
                          maximised ? QStringLiteral("-maximised") : QString()),
                 out);
        }
    }
    for (const QString &error : dialogs.errors)
        QTextStream(stderr) << "refused: " << error << '\n';
    return 0;
}
