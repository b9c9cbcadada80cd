// Takes a picture of every work area of the program and of its main pop-ups, at the window's
// normal size (790 x 590), on a screen of 1024 x 768 and maximised, on a throw-away
// installation with a shop's worth of sample data, so the screens can be looked at after a
// change (scripts/screenshots.sh runs it). A language file of the sources (e.g. srpski.dat)
// may be named to see the screens in that language. Texts that do not fit their place are
// listed on the error output.
#include "app/MainWindow.h"
#include "support/ScreenLayout.h"
#include "support/ScriptedDialogs.h"
#include "support/TestInstallation.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTextStream>

namespace {

const screens::WindowSize tourSizes[] = {
    screens::normalSize, {"1024x768", {1024, 768}, false}, {"maximised", {}, true}};

class Tour {
public:
    Tour(const QDir &folder) : m_folder(folder), m_out(stdout), m_err(stderr) {}

    void take(QWidget &widget, const QString &name) {
        const QString path = m_folder.filePath(name + QStringLiteral(".png"));
        widget.grab().save(path);
        m_out << path << '\n';
        for (const QString &fault : screens::clippedTexts(&widget))
            m_err << name << ": " << fault << '\n';
    }

private:
    QDir m_folder;
    QTextStream m_out, m_err;
};

} // namespace

int main(int argc, char **argv) {
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        QTextStream(stderr) << "usage: kovrel_screen_tour OUTPUT-FOLDER [LANGUAGE-FILE]\n";
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    folder.mkpath(QStringLiteral("."));
    ScriptedDialogs dialogs;
    TestInstallation inst{false};
    const QString language = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (!screens::chooseLanguage(inst, language)) {
        QTextStream(stderr) << "no language file " << language << " in the sources\n";
        return 2;
    }
    MainWindow window(inst.home());
    inst.openDatabase(false);
    screens::addSampleShopData(inst.db());
    window.activateFirstTime();
    window.show();
    Tour tour(folder);
    tour.take(window, QStringLiteral("00-login"));
    screens::logInAsAdministrator(window);

    for (const screens::WindowSize &size : tourSizes) {
        screens::showWindowAt(window, size);
        const QString prefix = QString::fromLatin1(size.name) + u'-';
        int shot = 1;
        screens::visitEachWorkArea(window, [&](const QString &button) {
            tour.take(window,
                      prefix + QStringLiteral("%1-%2").arg(shot++, 2, 10, QChar(u'0')).arg(button));
        });
        screens::visitEachPopup(window, dialogs, [&](QDialog &dialog, const QString &name) {
            tour.take(dialog, prefix + QStringLiteral("popup-") + name);
        });
    }
    for (const QString &error : dialogs.errors)
        QTextStream(stderr) << "refused: " << error << '\n';
    return 0;
}
