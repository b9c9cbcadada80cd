#pragma once

#include <QLabel>

// A label whose caption is a language line, so applying a language retitles it.
class LanguageLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(int languageItem READ languageItem WRITE setLanguageItem)
public:
    explicit LanguageLabel(QWidget *parent = nullptr);
    explicit LanguageLabel(const QString &caption, QWidget *parent = nullptr);

    // The language line of the caption; -1 keeps the caption the label was given.
    int languageItem() const { return m_languageItem; }
    void setLanguageItem(int line) { m_languageItem = line; }
    int charSet() const { return m_charSet; }
    void setCharSet(int charSet) { m_charSet = charSet; }

    // Sets the caption of root and of every LanguageLabel below it that names a language line.
    static void applyLanguageTo(QWidget *root);

private:
    void applyDefaults();
    void applyLanguage();

    int m_languageItem = -1;
    int m_charSet = 238;
};
