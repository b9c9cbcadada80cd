#pragma once

#include <QString>
#include <QWidget>
#include <functional>
#include <optional>
#include <type_traits>

class QAbstractButton;
class QAbstractItemModel;
class QComboBox;
class QLineEdit;
class QTableView;
class QToolButton;

// Shared helpers for the widgets of the work areas and pop-up forms.
namespace kovrel {

// A widget carrying name as its objectName: named(new QLabel(text, panel), "lab") names the
// widget given, named<QLabel>(panel, "lab") first makes a new QLabel on panel.
template <typename W = void, typename T> auto *named(T *widgetOrParent, const char *name) {
    if constexpr (std::is_void_v<W>) {
        widgetOrParent->setObjectName(QString::fromLatin1(name));
        return widgetOrParent;
    } else {
        return named(new W(widgetOrParent), name);
    }
}

// How every list of the work areas and pop-up forms is set up: read-only, whole rows, one row
// chosen at a time, no row numbers.
void setUpList(QTableView *grid);
// The same list showing the model, the columns as wide as given and the last one taking the
// rest of the width.
void setUpList(QTableView *grid, QAbstractItemModel *model, const QList<int> &widths);

// What clearing a form puts into an entry field: a Text field is emptied (a list goes back to
// its first entry), an Amount field gets "0". A field without a kind keeps what it holds.
enum class FieldKind { Text, Amount };
void setFieldKind(QWidget *field, FieldKind kind);
std::optional<FieldKind> fieldKindOf(const QWidget *field);

// Empties the edits directly on the panel by their field kind.
void clearPanelEdits(QWidget *panel);
// Replaces the text of every edit and memo directly on the panel by its trimmed text.
void trimPanelEdits(QWidget *panel);
// Selects the entry with that text / attached id; otherwise the first entry.
void selectComboText(QComboBox *combo, const QString &text);
void selectComboObject(QComboBox *combo, int id);
// The id attached to the selected entry; -1234 ("none") without a selection.
int selectedComboId(const QComboBox *combo);

// A read-only list combo box discards every typed key, so it changes only by selection.
void discardTypedKeys(QComboBox *combo);
// A field whose text finds rather than stores (a search, a tool's field): leaving it typed
// loses no work.
void markAsSearchField(QLineEdit *field);
inline constexpr char discardsTypedKeysProperty[] = "discardsTypedKeys";

// Return or the keypad's Enter.
bool isEnterKey(int key);

// How the keyboard chooses a row of a list. A click and Enter always choose the row; with
// MoveChooses, moving onto a row with the arrow or page keys chooses it too (once the key is
// let go), as on the lists whose row fills the form beside them. Lists whose row opens
// another screen take EnterChooses, so moving through them never leaves the screen.
enum class RowKeys { MoveChooses, EnterChooses };
void chooseRowsBy(QTableView *grid, std::function<void(int row)> choose, RowKeys keys);

// Enter in a list's search field runs the search typed so far at once and chooses the
// highlighted row, or the first one found; with nothing found the field keeps its text.
void chooseFoundRowOnEnter(QLineEdit *search, QTableView *grid, std::function<void()> searchNow,
                           std::function<void(int row)> choose);

// Enter in one of the form's entry fields moves to the next field; in its last field it
// presses the save button. Esc anywhere in the form runs clear.
void submitFormByKeys(QWidget *form, QAbstractButton *save, std::function<void()> clear);

// A small white button of a dark title strip (close, maximise, help). It never holds the
// keyboard: a Space meant for a field must not close the window.
QToolButton *titleBarButton(QWidget *parent, const char *name, const QString &text);

// The key presses the first of the buttons that is visible and enabled, wherever the focus is
// inside the screen; a screen's "Ctrl+S saves" and the like.
void pressButtonByKey(QWidget *screen, QKeyCombination key, QList<QAbstractButton *> buttons);

// Orders the Tab key through the focusable controls inside the container as they stand on
// screen: row by row from the top, left to right within a row.
void orderTabsVisually(QWidget *container);

// A field for a number: right-aligned and as wide as `digits` digits, not the whole row.
void shapeAsNumberField(QLineEdit *edit, int digits = 14);

// The caption with "&" before its first letter not yet in takenLetters (compared without
// case), which takes the letter; "&" characters of the caption are doubled first. Without a
// free letter the caption stays as it is.
QString withMnemonic(const QString &caption, QString &takenLetters);

} // namespace kovrel
