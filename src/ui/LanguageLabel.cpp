/*
 * Gives every LanguageLabel the same look and re-captions labels from the language table.
 * applyLanguageTo walks a widget tree, and only labels with a language line take that line's text.
 */
#include "ui/LanguageLabel.h"

#include "lang/LanguageTable.h"

LanguageLabel::LanguageLabel(QWidget *parent) : QLabel(parent) {
    applyDefaults();
}

LanguageLabel::LanguageLabel(const QString &caption, QWidget *parent) : QLabel(caption, parent) {
    applyDefaults();
}

// Both constructors end here; without autoFillBackground the Window colour would not be painted
// behind the text.
void LanguageLabel::applyDefaults() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(240, 240, 240));
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(pal);
    setAutoFillBackground(true);
    setFont(QFont(QStringLiteral("Verdana"), 9));
}

void LanguageLabel::applyLanguage() {
    if (m_languageItem)
        setText(kovrel::lang(*m_languageItem));
}

void LanguageLabel::applyLanguageTo(QWidget *root) {
    if (!root)
        return;
    if (auto *self = qobject_cast<LanguageLabel *>(root))
        self->applyLanguage();
    // findChildren searches the whole tree below root but not root itself, hence the separate
    // check above.
    const auto labels = root->findChildren<LanguageLabel *>();
    for (LanguageLabel *label : labels)
        label->applyLanguage();
}
