#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class LanguageLabel;

// The language page of the administration screen: shows the lines of the language table,
// translates them one by one, finds and jumps to lines, saves them to the language's file,
// makes a new language from English, sets a language as active and chooses the character
// set in which language files are read and written.
class LanguageEditor : public QWidget {
    Q_OBJECT
public:
    explicit LanguageEditor(QWidget *parent = nullptr);

    void applyLanguage();
    // The language names of the language folder and the one to select (-1: none).
    void setLanguages(const QStringList &names, int selected);
    // Selects the language at that position without loading it (the table already holds it).
    void selectLanguage(int index);
    // Shows the lines of the language table as they are now.
    void showTableLines();

    bool hasUnsavedChanges() const { return m_unsaved; }
    // Asks whether to save the changes not yet saved, and saves them on yes. False only
    // when the user wanted them saved and saving failed (the caller then stays).
    bool offerToSaveChanges();

signals:
    // The language table or what it shows changed: captions must be set again.
    void languageApplyRequested();

private:
    void buildLayout();
    void connectControls();
    void showLine(int line);
    void clearShownLine();
    void translateSelectedLine();
    void addLine();
    void findFrom(int after);
    void goToLine(const QString &text);
    bool save();
    void saveAndApply();
    void pickLanguage(int index);
    bool loadLanguage(const QString &name);
    void setAsActive();
    void createLanguage();
    void chooseCharSet(int index);
    QString currentLanguage() const;
    QString languageFolder() const;

    QListWidget *m_lines;
    QLineEdit *m_lineText;
    QLabel *m_lineNumber;
    QPushButton *m_addLine;
    QLineEdit *m_find;
    QPushButton *m_findNext;
    QLineEdit *m_goTo;
    QLabel *m_goToMarker;
    QPushButton *m_save;
    QComboBox *m_languages;
    QPushButton *m_newLanguage;
    QPushButton *m_setActive;
    QComboBox *m_charSets;
    QLabel *m_charSetLabel;
    QLabel *m_instructions, *m_addLineLabel, *m_findLabel, *m_goToLabel, *m_languageLabel;

    QString m_shownLanguage; // the language whose lines the table holds
    bool m_unsaved = false;
};
