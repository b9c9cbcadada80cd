/*
 * A label with a light grey background, dark blue Verdana text and an optional language item.
 * applyLanguageTo refreshes the label passed in and every such label beneath it.
 */
#include "controls/Flabel.h"

#include "lang/LanguageTable.h"

TFlabel::TFlabel(QWidget *parent) : QLabel(parent) {
    applyDefaults();
}

TFlabel::TFlabel(const QString &caption, QWidget *parent) : QLabel(caption, parent) {
    applyDefaults();
}

void TFlabel::applyDefaults() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(QFont(QStringLiteral("Verdana"), 9));
}

void TFlabel::applyLanguage() {
    // A negative language item means the label keeps whatever text it was given.
    if (m_languageItem >= 0)
        setText(kovrel::lang(m_languageItem));
}

void TFlabel::applyLanguageTo(QWidget *root) {
    if (!root)
        return;
    // The root itself is included, because findChildren returns only its descendants.
    if (auto *self = qobject_cast<TFlabel *>(root))
        self->applyLanguage();
    const auto labels = root->findChildren<TFlabel *>();
    for (TFlabel *label : labels)
        label->applyLanguage();
}
