#pragma once

#include "ui/PopupDialog.h"

#include <QString>

class QLineEdit;
class QPushButton;
class LanguageLabel;

// Asks for the title and footer of an exported document and the file it goes to. The file
// name is chosen with the save dialog ("..."); it cannot be typed.
class ExportDialog : public PopupDialog {
    Q_OBJECT
public:
    explicit ExportDialog(QWidget *parent = nullptr);

    // Shows the dialog modally with the proposed file and empty title and footer; true when
    // the user saved. fileFilter is the save dialog's list of file types.
    bool openForExport(const QString &proposedFile, const QString &fileFilter);

    QString documentTitle() const { return m_title; }
    QString documentFooter() const { return m_footer; }
    QString documentFileName() const { return m_fileName; }

    void applyLanguage() override;

private:
    void chooseFile();
    void save();

    QLineEdit *m_header = nullptr;
    QLineEdit *m_footerEdit = nullptr;
    QLineEdit *m_fileEdit = nullptr;
    QPushButton *m_browse = nullptr;
    QPushButton *m_save = nullptr;
    QPushButton *m_close = nullptr;
    QString m_fileFilter;
    QString m_title;
    QString m_footer;
    QString m_fileName;
};
