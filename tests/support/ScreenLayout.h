#pragma once

#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>

class Database;
class MainWindow;
class QDialog;
class QWidget;
class ScriptedDialogs;
class TestInstallation;

// What the screen tour and the layout tests need to show every screen as a clerk sees it.
namespace screens {

// A shop's worth of sample rows: groups, components with names of a real shop's length, a
// supplier, a customer, sales paid and unpaid, a goods receipt, a debt.
void addSampleShopData(Database &db);

// Makes the language file of the sources (e.g. "srpski.dat") the installation's language, as
// the login choice does; an empty name keeps English. False when the sources lack the file.
bool chooseLanguage(TestInstallation &inst, const QString &languageFile);

// A size of the window: the normal one (its restore size), maximised by the window's own
// button, or a screen of that size (the window resized to it, as maximising on it does).
struct WindowSize {
    const char *name;
    QSize size; // empty for the normal size and for maximised
    bool maximised;
};
inline const WindowSize normalSize{"790x590", {}, false};
void showWindowAt(MainWindow &window, const WindowSize &size);

// Logs the administrator in ("admin", "secret"): every work area's button shows.
void logInAsAdministrator(MainWindow &window);

// Opens each work area the administrator may open by its speed button and calls look with the
// button's objectName while the area is on show.
void visitEachWorkArea(MainWindow &window, const std::function<void(const QString &)> &look);

// Opens the main pop-ups one after another where the clerk opens them (customers, serial
// numbers and instalments on the sale screen, the export of the components list, the print
// options, the message box) and calls look with each, shown, and a name for it.
void visitEachPopup(MainWindow &window, ScriptedDialogs &dialogs,
                    const std::function<void(QDialog &, const QString &)> &look);

// The visible labels and buttons inside root whose text does not fit them, and the visible
// controls that reach beyond the part of root they are shown in, each as "objectName: text".
QStringList clippedTexts(const QWidget *root);

} // namespace screens
