#pragma once

#include "lang/LanguageLine.h"

#include <QLabel>
#include <optional>

// A label whose caption is a language line, so applying a language retitles it.
class LanguageLabel : public QLabel {
    Q_OBJECT
public:
    explicit LanguageLabel(QWidget *parent = nullptr);
    explicit LanguageLabel(const QString &caption, QWidget *parent = nullptr);

    // The language line of the caption; none keeps the caption the label was given.
    std::optional<LanguageLine> languageItem() const { return m_languageItem; }
    void setLanguageItem(LanguageLine line) { m_languageItem = line; }
    int charSet() const { return m_charSet; }
    void setCharSet(int charSet) { m_charSet = charSet; }

    // Sets the caption of root and of every LanguageLabel below it that names a language line.
    static void applyLanguageTo(QWidget *root);

private:
    void applyDefaults();
    void applyLanguage();

    std::optional<LanguageLine> m_languageItem;
    int m_charSet = 238;
};
