#pragma once

#include "admin/BackupService.h"

#include <QWidget>
#include <functional>

class QLabel;
class QPushButton;
class QSpinBox;
class QTableWidget;

// The backup page of the administration area: the archives of the backup folder, and
// backing up, restoring and deleting them. A restore ends the program, which then starts
// on the restored data with nothing cached from before.
class BackupPage : public QWidget {
    Q_OBJECT
public:
    explicit BackupPage(QWidget *parent = nullptr);

    void applyLanguage();
    // Reads the backup folder again.
    void refreshList();

    // The questions and the notice of the page.
    static QString restoreQuestion(const QString &archive);
    static QString deleteQuestion(const QString &archive);
    static QString restoredNotice();

private:
    BackupPlaces places() const;
    QString selectedArchive() const;
    // How a long operation ended; the hourglass and the progress window are gone by then.
    struct Outcome {
        bool cancelled = false;
        QString failure;
    };
    using Work = std::function<void(const BackupService::Progress &)>;
    Outcome runWithProgress(const QString &title, const Work &work);
    void backUp();
    void restore();
    void deleteBackup();

    QLabel *m_note = nullptr;
    QTableWidget *m_list = nullptr;
    QPushButton *m_backup = nullptr;
    QPushButton *m_restore = nullptr;
    QPushButton *m_delete = nullptr;
    QLabel *m_keepLabel = nullptr;
    QSpinBox *m_keep = nullptr;
};
