#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class LanguageLabel;

// Base of every pop-up dialog: a borderless window with a title bar that drags it, a
// close button, a status title and a notice line that hides itself after two seconds.
// Subclasses put their controls into body().
class PopupDialog : public QDialog {
    Q_OBJECT
public:
    explicit PopupDialog(QWidget *parent = nullptr);

    // Captions of the language labels (those with a languageItem) and the close button's hint.
    // Subclasses override it and call the base first.
    virtual void applyLanguage();

    QWidget *body() const { return m_body; }
    void setPopupTitle(const QString &text);
    void showPopupError(const QString &text);
    // Shows a notice in place of the title for two seconds.
    void showNotice(const QString &text);

    bool popupRequireText(QLineEdit *edit, const QString &message);
    bool popupRequireNumber(QLineEdit *edit, const QString &fieldLabel);
    // Edits on the panel: tag -1 emptied, tag -2 set to "0"; combo boxes with tag -1 go to
    // their first entry.
    void clearPopupPanel(QWidget *panel);

    // The button Enter presses from any field of the window (OK, Save); the title bar's close
    // button never is one, so Enter can no longer drop what was typed.
    void setDefaultButton(QPushButton *button);
    QPushButton *defaultButton() const { return m_defaultButton; }
    // A field whose text is no input to keep (a search): Esc does not ask about it.
    static void markAsNoInput(QWidget *field);
    // Esc, the close button and a Cancel button ask before dropping text the user typed since
    // the window opened or last stored it; Save presses the default button.
    void reject() override;
    void setVisible(bool visible) override;

protected:
    // True while a field holds text typed by the user (edits whose text was not set by the
    // program since). Windows with other input extend it.
    virtual bool hasTypedInput() const;
    // Where the focus goes each time the window opens: the first field of its Tab chain.
    virtual QWidget *firstField() const;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_titleBar;
    LanguageLabel *m_labelInfo;
    LanguageLabel *m_labelError;
    QPushButton *m_close;
    QTimer *m_timerMessage;
    QWidget *m_body;
    QPushButton *m_defaultButton = nullptr;
};
