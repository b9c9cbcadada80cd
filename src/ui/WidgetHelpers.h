#pragma once

#include <QString>
#include <QWidget>

class QComboBox;

// Shared helpers for the widgets of the work areas and pop-up forms.
namespace kovrel {

// A new widget of type W on parent, carrying name as its objectName.
template <typename W> W *named(QWidget *parent, const char *name) {
    auto *widget = new W(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// Edits directly on the panel: tag -1 (property "tag") empties them, tag -2 sets "0".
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

// The designer-style tag of a control (Delphi's Tag), kept as a dynamic property.
void setTag(QWidget *widget, int tag);
int tagOf(const QWidget *widget);

} // namespace kovrel
