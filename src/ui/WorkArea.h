#pragma once

#include "core/Screen.h"
#include "lang/LanguageLine.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QString>
#include <functional>
#include <optional>

class QAbstractButton;

class Component;
class QTableView;

// One screen of the main window: a full-width panel shown alone. The main window
// creates every work area at start, switches between them and dispatches the shared
// search debounce to the visible one.
class WorkArea : public QFrame {
    Q_OBJECT
public:
    // panelName is the panel's objectName (e.g. "panelGroup"); screen the screen it stands
    // for; titleLine the language line shown in the status label when it opens (none: the
    // area sets the status itself).
    WorkArea(const QString &panelName, Screen screen, std::optional<LanguageLine> titleLine,
             QWidget *parent = nullptr);

    Screen screen() const { return m_screen; }
    std::optional<LanguageLine> titleLine() const { return m_titleLine; }

    // Called each time the area is opened, after the lookup lists were refreshed.
    virtual void openArea() {}
    // Called instead when the area opens as the given screen; areas with more than one
    // layout choose it by the screen.
    virtual void openAs(Screen screen) {
        Q_UNUSED(screen);
        openArea();
    }
    // Areas with pages (administration) open on the given page.
    virtual void showPage(int page) { Q_UNUSED(page); }
    // The search of this area; the main window's debounce timer runs it.
    virtual void runSearch() {}
    // Re-fits the area's grids to the available width.
    virtual void fitGrids(int availableWidth);
    // Sets captions, hints and column titles from the active language.
    virtual void applyLanguage() {}

    // Screens that take bar codes: the component a scanned code found.
    virtual void showScannedComponent(const Component &component) { Q_UNUSED(component); }

    // Puts the keyboard focus on the first entry field, or on the area itself when it has
    // none, so a key typed next lands in the area and never on the window's buttons.
    void focusFirstEntryField();
    // Orders the Tab key through the area's controls as they stand on screen (done each time
    // the area is shown, after its layout settled).
    void orderTabs();

    // Follows what the user types into the area's edit fields (called once it is built).
    void trackUserInput();
    // True when the user changed an edit field since the area was opened, and the program
    // has not set that field since (a save or reset refills the fields).
    bool hasUnsavedInput() const;
    // The area was just opened: what the user typed before no longer counts.
    void forgetUserInput();

    // Work on the area that leaving it would lose (a sale being made, firm data typed): the
    // main window asks Save / Discard / Cancel before another area opens or the program ends.
    // Areas that hold no such work keep the default, none.
    // By default: text typed into the fields of a form that has a save button.
    virtual bool hasUnsavedWork() const;
    // Saves that work as the area's own save does; true when nothing is left unsaved.
    virtual bool saveWork();

signals:
    // A search field changed: the main window restarts its debounce timer.
    void searchChanged();
    // Asks the main window to open a work area as its speed button does.
    void workAreaRequested(const QString &panelName, Screen screen,
                           std::optional<LanguageLine> titleLine);
    // Asks the main window to show this area, as the screen given, with what it holds now
    // (a stored document opened from an overview): the lists are refreshed first.
    void showRequested(Screen screen);
    // Asks for the bar-code field to be emptied and focused, ready for a code.
    void barcodeEntryRequested();

protected:
    void showEvent(QShowEvent *event) override;
    // The button that stores the area's form; none for areas without one.
    virtual QAbstractButton *formSaveButton() const { return nullptr; }
    // Grids fitted by fitGrids (registered by the subclass).
    void addFittedGrid(QTableView *grid) { m_fittedGrids.append(grid); }
    // Fits the grids again to the width they were fitted to last (after their columns changed).
    void refitGrids();
    // The field that takes the focus when the area opens; by default the first edit field
    // of the tab order, else its first field that takes the focus at all.
    virtual QWidget *firstEntryField() const;

private:
    Screen m_screen;
    std::optional<LanguageLine> m_titleLine;
    QList<QTableView *> m_fittedGrids;
    int m_fittedWidth = 0;
    QHash<const QObject *, QString> m_userTexts; // edit field -> the text the user typed
};

// Spreads the available width over a grid's visible columns: the sum of all column widths
// is subtracted, the rest is shared equally (integer division) and no column ends
// narrower than 7 pixels.
void fitGridColumns(QTableView *grid, int availableWidth);

// Runs a write a screen asked for. A refusal (UserError) is shown in the error box; a row
// that another workstation changed or deleted (RowChangedError) is shown too, and then
// `reread` shows the list again so the user sees the other workstation's data and a
// fresh stamp. Returns true when the write went through.
bool runScreenWrite(const std::function<void()> &write, const std::function<void()> &reread = {});
