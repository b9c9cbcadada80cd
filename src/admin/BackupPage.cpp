/*
 * Builds the backup page and wires its three buttons and the keep spin box to BackupService.
 * Restore and delete take the archive name from column 0 of the selected row. Backup and restore
 * run through runWithProgress, which shows an hourglass and a progress dialog and turns a cancel
 * or a MessageError into an Outcome that the caller reports. The list is read again from the
 * backup folder after each backup, delete or successful restore. A successful restore shows its
 * notes and then leaves the event loop.
 */
#include "admin/BackupPage.h"

#include "admin/BackupArchive.h"
#include "admin/ZipArchive.h"
#include "core/Errors.h"
#include "data/Database.h"
#include "data/Session.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

using kovrel::lang;
using kovrel::named;

// Pixel widths of the file name, date, time and folder columns, applied in that order by the
// constructor.
constexpr int columnWidths[] = {215, 92, 77, 257};
constexpr int rowHeight = 16;

// The hourglass for the length of an operation, also when it fails.
class BusyCursor {
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Each instance pushes one override cursor on Qt's cursor stack, so the destructor pops
    // exactly the one it pushed.
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

// A progress dialog for a long backup or restore; its Cancel stops the work before anything
// is replaced.
class ProgressWindow {
public:
    // A range of 0 to 0 makes Qt show a busy indicator until the first callback sets a real
    // maximum.
    ProgressWindow(QWidget *parent, const QString &title)
        : m_dialog(title, QString(), 0, 0, parent) {
        m_dialog.setObjectName(QStringLiteral("progressBackup"));
        m_dialog.setCancelButtonText(lang(LanguageLine::Cancel));
        m_dialog.setWindowModality(Qt::WindowModal);
        // Qt shows the dialog only when the work is expected to last longer than 500 ms, so a
        // quick operation shows no window.
        m_dialog.setMinimumDuration(500);
        // With auto-reset the dialog would reset and hide once the value reaches the maximum. One
        // window serves several phases (writing, then reading back; a restore's final progress(1,
        // 1)), so it must stay up between them.
        m_dialog.setAutoReset(false);
    }
    // The callback captures this, so it is valid only while the ProgressWindow lives;
    // runWithProgress uses it only inside the window's scope.
    BackupService::Progress callback() {
        return [this](qint64 done, qint64 total) {
            constexpr qint64 unit = 1024; // the bar counts kilobytes: an int holds 2 TB
            // Example: a total of 3,145,728 bytes gives a maximum of 3072. A total below 1 KB
            // still gives 1, so the bar does not fall back to the busy range.
            m_dialog.setMaximum(static_cast<int>(std::max<qint64>(total / unit, 1)));
            // done is clamped to total, so the value never passes the maximum.
            m_dialog.setValue(static_cast<int>(std::min(done, total) / unit));
            // The work runs on this thread, so events are processed here to keep the window
            // painted and to let a Cancel click register.
            QCoreApplication::processEvents();
            // A false return asks the work to stop; runWithProgress reports the resulting
            // zip::TransferCancelled as a cancel.
            return !m_dialog.wasCanceled();
        };
    }

private:
    QProgressDialog m_dialog;
};

// The long time format of the locale (with seconds) without the time zone.
QString longTimeWithoutZone(const QLocale &locale) {
    // Every 't' is removed, which drops the zone field; for example "HH:mm:ss t" becomes
    // "HH:mm:ss" after trimming.
    QString format = locale.timeFormat(QLocale::LongFormat);
    format.remove(QLatin1Char('t'));
    return format.trimmed();
}

} // namespace

BackupPage::BackupPage(QWidget *parent) : QWidget(parent) {
    m_note = named<QLabel>(this, "LabelZipNote");
    m_list = named<QTableWidget>(this, "zipAdmin");
    m_list->setColumnCount(4);
    kovrel::setUpList(m_list);
    m_list->verticalHeader()->setDefaultSectionSize(rowHeight);
    m_list->setShowGrid(false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setCursor(Qt::PointingHandCursor);
    for (int column = 0; column < 4; ++column)
        m_list->setColumnWidth(column, columnWidths[column]);
    m_backup = named<QPushButton>(this, "btnZipBackup");
    m_restore = named<QPushButton>(this, "btnZipRestore");
    m_delete = named<QPushButton>(this, "btnZipDeleteBackup");
    m_keepLabel = named<QLabel>(this, "labKeepBackups");
    m_keep = named<QSpinBox>(this, "spinKeepBackups");
    // The range is set before the stored value, so a stored count outside 1 to 999 is clamped into
    // it.
    m_keep->setRange(1, 999);
    m_keep->setValue(backup::keptBackups());

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_note);
    layout->addWidget(m_list, 1);
    auto *buttons = new QHBoxLayout;
    for (QWidget *widget : {static_cast<QWidget *>(m_backup), static_cast<QWidget *>(m_restore),
                            static_cast<QWidget *>(m_delete)})
        buttons->addWidget(widget);
    buttons->addStretch();
    buttons->addWidget(m_keepLabel);
    buttons->addWidget(m_keep);
    layout->addLayout(buttons);

    connect(m_backup, &QPushButton::clicked, this, &BackupPage::backUp);
    connect(m_restore, &QPushButton::clicked, this, &BackupPage::restore);
    connect(m_delete, &QPushButton::clicked, this, &BackupPage::deleteBackup);
    // Each change is stored at once; backUp reads keptBackups() again rather than reading the spin
    // box.
    connect(m_keep, &QSpinBox::valueChanged, this, &backup::setKeptBackups);
}

QString BackupPage::restoreQuestion(const QString &archive) {
    return lang(LanguageLine::QuestionRestoreBackup).arg(archive);
}

QString BackupPage::deleteQuestion(const QString &archive) {
    return lang(LanguageLine::QuestionDeleteBackup).arg(archive);
}

QString BackupPage::restoredNotice() {
    return lang(LanguageLine::DataRestoredRestartProgram);
}

// The column titles are set only here, so the four columns get their headers once this has run.
void BackupPage::applyLanguage() {
    m_note->setText(lang(LanguageLine::RestoreOverwritesAllData));
    m_backup->setText(lang(LanguageLine::BackupData));
    m_restore->setText(lang(LanguageLine::RestoreData));
    m_delete->setText(lang(LanguageLine::DeleteBackupButton));
    m_keepLabel->setText(lang(LanguageLine::KeepNewestBackups));
    m_list->setHorizontalHeaderLabels({lang(LanguageLine::ZipFile), lang(LanguageLine::Date),
                                       lang(LanguageLine::Time), lang(LanguageLine::Folder)});
}

// Read from the current Session on every call, so each operation uses the database and folders in
// effect at that moment.
BackupPlaces BackupPage::places() const {
    const Session &session = Session::instance();
    return BackupPlaces::of(session.db(), session.folders());
}

void BackupPage::refreshList() {
    // The table is cleared first, so a failure below leaves only the single empty row set in the
    // catch.
    m_list->setRowCount(0);
    try {
        const BackupPlaces where = places();
        const QLocale locale;
        const QList<backup::ListedArchive> archives = backup::listArchives(where.backupFolder);
        m_list->setRowCount(static_cast<int>(archives.size()) + 1); // ends with an empty row
        for (int row = 0; row < archives.size(); ++row) {
            const backup::ListedArchive &archive = archives.at(row);
            const QStringList cells = {
                archive.fileName, locale.toString(archive.modified.date(), QLocale::ShortFormat),
                locale.toString(archive.modified.time(), longTimeWithoutZone(locale)),
                QDir::toNativeSeparators(where.databaseFolder + u'/')};
            for (int column = 0; column < cells.size(); ++column)
                m_list->setItem(row, column, new QTableWidgetItem(cells.at(column)));
        }
    } catch (const MessageError &e) {
        m_list->setRowCount(1);
        kovrel::showError(e.message());
    }
}

QString BackupPage::selectedArchive() const {
    const int row = m_list->currentRow();
    // With no current row, or with the trailing empty row, which has no item, the result is empty;
    // restore then does nothing and delete only refreshes.
    const QTableWidgetItem *item = row >= 0 ? m_list->item(row, 0) : nullptr;
    return item ? item->text() : QString();
}

// The cursor and the window are locals of the try block, so both are gone before an Outcome is
// returned. A default Outcome means success. Exceptions other than TransferCancelled and
// MessageError pass through.
BackupPage::Outcome BackupPage::runWithProgress(const QString &title, const Work &work) {
    try {
        BusyCursor busy;
        ProgressWindow progress(this, title);
        work(progress.callback());
        return {};
    } catch (const zip::TransferCancelled &) {
        return {true, {}};
    } catch (const MessageError &e) {
        return {false, e.message()};
    }
}

void BackupPage::backUp() {
    BackupOutcome made;
    const Outcome outcome =
        runWithProgress(lang(LanguageLine::BackingUpData), [&](const BackupService::Progress &p) {
            // made keeps an empty archive when the user declines to overwrite an existing archive
            // of the same name; no notice is shown then.
            made = BackupService(Session::instance().db(), places())
                       .createBackup(backup::keptBackups(), p, [](const QString &question) {
                           return Dialogs::current().askYesNo(question);
                       });
        });
    if (outcome.cancelled)
        kovrel::showNotice(lang(LanguageLine::BackupWasCancelled));
    else if (!outcome.failure.isEmpty())
        kovrel::showError(outcome.failure);
    else if (!made.archive.isEmpty()) {
        refreshList();
        kovrel::showNotice(lang(LanguageLine::BackupCreated));
        // The notes hold, for example, the warning that the clock is behind the newest archive.
        if (!made.notes.isEmpty())
            Dialogs::current().showWarning(made.notes.join(u'\n'));
    }
}

void BackupPage::restore() {
    const QString archive = selectedArchive();
    if (archive.isEmpty() || !Dialogs::current().askYesNo(restoreQuestion(archive)))
        return;
    BackupOutcome restored;
    const Outcome outcome =
        runWithProgress(lang(LanguageLine::RestoringData), [&](const BackupService::Progress &p) {
            // The folders are found inside the work, so a MessageError raised here is reported as
            // a failure like any other error of the restore.
            const BackupPlaces where = places();
            restored = BackupService(Session::instance().db(), where)
                           .restore(QDir(where.backupFolder).filePath(archive), p);
        });
    if (outcome.cancelled) {
        kovrel::showNotice(lang(LanguageLine::RestoreCancelled));
        return;
    }
    if (!outcome.failure.isEmpty()) {
        kovrel::showError(outcome.failure);
        return;
    }
    refreshList();
    kovrel::showNotice(lang(LanguageLine::DataRestoredFromBackup));
    // The service's notes come first and the restart notice last, all shown in one box.
    QStringList notes = restored.notes;
    notes << restoredNotice();
    // In the program's own box, like every other message of the backup page.
    Dialogs::current().showWarning(notes.join(u'\n'));
    // Leaves the event loop only after the user has closed the box, so nothing of the page keeps
    // running on the data that was replaced.
    QCoreApplication::exit(0);
}

void BackupPage::deleteBackup() {
    const QString archive = selectedArchive();
    if (!archive.isEmpty() && Dialogs::current().askYesNo(deleteQuestion(archive))) {
        const QString path = QDir(places().backupFolder).filePath(archive);
        // An archive that is already gone is not an error; only a failed remove is reported. The
        // list is read again in every case, also after a No.
        if (QFile::exists(path) && !QFile::remove(path))
            kovrel::showError(lang(LanguageLine::CannotDelete).arg(path));
    }
    refreshList();
}
