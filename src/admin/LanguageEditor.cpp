/*
 * Edits the program's language tables: it lists the lines of the shared LanguageTable and lets the
 * user translate, append, find and jump to lines, write the table to <language>.dat in the
 * language folder, switch, create or activate languages, and pick the character set of the files.
 * m_shownLanguage names the language whose file the table holds, and m_unsaved marks edits not yet
 * written. Switching to or creating a language first goes through offerToSaveChanges. Every change
 * the code makes to the language combo or the list is wrapped in a QSignalBlocker, so pickLanguage
 * and showLine react only to the user.
 */
#include "admin/LanguageEditor.h"

#include "core/Errors.h"
#include "core/ProgramSettings.h"
#include "data/Session.h"
#include "lang/LanguageEditing.h"
#include "lang/LanguageFile.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageSetup.h"
#include "lang/LanguageTable.h"
#include "ui/Dialogs.h"
#include "ui/Messages.h"
#include "ui/WidgetHelpers.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

using kovrel::lang;
using kovrel::named;

// Reads the stored CharSet setting on every call, so after chooseCharSet writes a new value, later
// loads and saves use it.
int storedCharSet() {
    QSettings registry = kovrel::programSettings();
    return kovrel::storedCharSet(registry);
}

// Fields of the editor hold no work of their own: the table holds the translations.
QLineEdit *editorField(QWidget *parent, const char *name) {
    auto *edit = named<QLineEdit>(parent, name);
    kovrel::markAsSearchField(edit);
    return edit;
}

} // namespace

LanguageEditor::LanguageEditor(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("languageEditor"));
    m_lines = named<QListWidget>(this, "JEZIK");
    m_lineText = editorField(this, "EditJezik");
    m_lineNumber = named<QLabel>(this, "LabelBrojLinije");
    m_addLine = named<QPushButton>(this, "FlatButton5");
    m_find = editorField(this, "EditFindInJezik");
    m_findNext = named<QPushButton>(this, "FlatButton6");
    m_goTo = editorField(this, "FlatEditGoToLine");
    m_goToMarker = named<QLabel>(this, "LabelnumberLine");
    m_save = named<QPushButton>(this, "ButtonSnimiJezikOdmah");
    m_languages = named<QComboBox>(this, "cbLanguage");
    m_newLanguage = named<QPushButton>(this, "btnNewLanguage");
    m_setActive = named<QPushButton>(this, "btnSetAsDefaultLanguage");
    m_charSets = named<QComboBox>(this, "ComboCharSet");
    m_charSetLabel = named<QLabel>(this, "LabelCharSet");
    m_instructions = named<QLabel>(this, "LabelEditjezikUput");
    m_addLineLabel = named<QLabel>(this, "LabelEditJezikDodajLiniju");
    m_findLabel = named<QLabel>(this, "LabelEditJezikNadjiRec");
    m_goToLabel = named<QLabel>(this, "LabelGoToLine");
    m_languageLabel = named<QLabel>(this, "Label59");

    m_addLine->setText(QStringLiteral("+"));
    m_findNext->setText(QStringLiteral(">"));
    // Both one-character buttons get the same fixed width of 32.
    for (QPushButton *small : {m_addLine, m_findNext})
        small->setFixedWidth(32);
    m_charSetLabel->setText(QStringLiteral("CharSet"));
    m_instructions->setWordWrap(true);
    m_lineNumber->setMinimumWidth(40);
    m_goTo->setMaximumWidth(70);
    m_goToMarker->setMinimumWidth(12);
    m_charSets->addItems(kovrel::charSetNames());
    // The stored character set is selected before connectControls, so this setting does not run
    // chooseCharSet.
    m_charSets->setCurrentIndex(kovrel::charSetIndexOf(storedCharSet()));

    buildLayout();
    connectControls();
    applyLanguage();
    showTableLines();
}

void LanguageEditor::buildLayout() {
    auto *choice = new QHBoxLayout;
    choice->addWidget(m_languageLabel);
    choice->addWidget(m_languages, 1);
    choice->addWidget(m_newLanguage);
    choice->addWidget(m_setActive);
    choice->addSpacing(12);
    choice->addWidget(m_charSetLabel);
    choice->addWidget(m_charSets);

    auto *edit = new QHBoxLayout;
    edit->addWidget(m_lineNumber);
    edit->addWidget(m_lineText, 1);
    edit->addWidget(m_save);

    auto *tools = new QHBoxLayout;
    tools->addWidget(m_addLineLabel);
    tools->addWidget(m_addLine);
    tools->addSpacing(12);
    tools->addWidget(m_findLabel);
    tools->addWidget(m_find, 1);
    tools->addWidget(m_findNext);
    tools->addSpacing(12);
    tools->addWidget(m_goToLabel);
    tools->addWidget(m_goTo);
    tools->addWidget(m_goToMarker);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addWidget(m_instructions);
    layout->addWidget(m_lines, 1);
    layout->addLayout(edit);
    layout->addLayout(tools);
}

void LanguageEditor::connectControls() {
    connect(m_lines, &QListWidget::currentRowChanged, this, &LanguageEditor::showLine);
    // After a click the edit gets focus, so typing and Enter translate the clicked line.
    connect(m_lines, &QListWidget::itemClicked, this, [this] { m_lineText->setFocus(); });
    connect(m_lineText, &QLineEdit::returnPressed, this, &LanguageEditor::translateSelectedLine);
    connect(m_addLine, &QPushButton::clicked, this, &LanguageEditor::addLine);
    connect(m_find, &QLineEdit::textChanged, this, [this] { findFrom(0); });
    connect(m_findNext, &QPushButton::clicked, this, [this] { findFrom(m_lines->currentRow()); });
    connect(m_goTo, &QLineEdit::textChanged, this, &LanguageEditor::goToLine);
    connect(m_save, &QPushButton::clicked, this, &LanguageEditor::saveAndApply);
    connect(m_languages, &QComboBox::currentIndexChanged, this, &LanguageEditor::pickLanguage);
    connect(m_setActive, &QPushButton::clicked, this, &LanguageEditor::setAsActive);
    connect(m_newLanguage, &QPushButton::clicked, this, &LanguageEditor::createLanguage);
    connect(m_charSets, &QComboBox::currentIndexChanged, this, &LanguageEditor::chooseCharSet);
}

void LanguageEditor::applyLanguage() {
    m_instructions->setText(lang(LanguageLine::LanguageEditorHelp));
    m_addLineLabel->setText(lang(LanguageLine::AddLine));
    m_findLabel->setText(lang(LanguageLine::Find));
    m_languageLabel->setText(lang(LanguageLine::LanguageTab));
    m_save->setText(lang(LanguageLine::Save));
    m_newLanguage->setText(lang(LanguageLine::NewLanguage));
    m_setActive->setText(lang(LanguageLine::SetAsActiveLanguage));
    m_goToLabel->setText(lang(LanguageLine::GoToLine));
}

void LanguageEditor::setLanguages(const QStringList &names, int selected) {
    // Without the blocker, refilling the combo would fire currentIndexChanged and so pickLanguage,
    // which offers to save and loads a file.
    const QSignalBlocker blocker(m_languages);
    m_languages->clear();
    m_languages->setEnabled(true);
    m_languages->addItems(names);
    m_languages->setCurrentIndex(selected);
    // Only the name is recorded; the table itself is not loaded here.
    m_shownLanguage = m_languages->currentText();
}

void LanguageEditor::selectLanguage(int index) {
    {
        const QSignalBlocker blocker(m_languages);
        // The blocker is scoped to the index change alone.
        m_languages->setCurrentIndex(index);
    }
    m_shownLanguage = m_languages->currentText();
    // The table is taken as the chosen language's, so nothing counts as unsaved and the list shows
    // it anew.
    m_unsaved = false;
    showTableLines();
}

void LanguageEditor::showTableLines() {
    // Blocking keeps clear() from emitting row changes into showLine while the list is rebuilt.
    const QSignalBlocker blocker(m_lines);
    m_lines->clear();
    m_lines->addItems(LanguageTable::instance().lines());
}

void LanguageEditor::showLine(int line) {
    // Guards against -1 (no selection) and rows outside the list.
    if (line < 0 || line >= m_lines->count())
        return;
    m_lineText->setText(m_lines->item(line)->text());
    // Line numbers are the 0-based positions in the table.
    m_lineNumber->setText(QString::number(line));
}

void LanguageEditor::clearShownLine() {
    // Row -1 reaches showLine, which ignores it, so the edit and the number are cleared here.
    m_lines->setCurrentRow(-1);
    m_lineText->clear();
    m_lineNumber->clear();
}

void LanguageEditor::translateSelectedLine() {
    const int line = m_lines->currentRow();
    // With no line selected, Enter changes nothing.
    if (line < 0)
        return;
    // The table and the list item are updated together, so the list stays in step without being
    // rebuilt.
    LanguageTable::instance().setLine(line, m_lineText->text());
    m_lines->item(line)->setText(m_lineText->text());
    m_unsaved = true;
}

void LanguageEditor::addLine() {
    LanguageTable::instance().appendLine(QString());
    m_lines->addItem(QString());
    // Selecting the new row shows it through showLine: with 500 lines, the new empty line is
    // number 500.
    m_lines->setCurrentRow(m_lines->count() - 1);
    m_lines->scrollToBottom();
    m_unsaved = true;
    m_lineText->setFocus();
}

// A line that matches becomes the selected line; otherwise nothing is selected and the
// edit keeps what it showed.
void LanguageEditor::findFrom(int after) {
    const int found =
        kovrel::findLineStartingWith(LanguageTable::instance().lines(), m_find->text(), after);
    // A failed search passes -1 and clears the selection.
    m_lines->setCurrentRow(found);
    if (found < 0)
        return;
    showLine(found);
    m_lines->scrollToItem(m_lines->item(found));
}

void LanguageEditor::goToLine(const QString &text) {
    bool isNumber = false;
    const int line = text.trimmed().toInt(&isNumber);
    if (!isNumber || line < 0 || line >= m_lines->count()) {
        m_goToMarker->setText(QStringLiteral("?"));
        clearShownLine();
        return;
    }
    m_lines->setCurrentRow(line);
    showLine(line);
    m_lines->scrollToItem(m_lines->item(line), QAbstractItemView::PositionAtTop);
    m_goToMarker->setText(QStringLiteral("#"));
}

QString LanguageEditor::languageFolder() const {
    return Session::instance().folders().language;
}

QString LanguageEditor::currentLanguage() const {
    return m_languages->currentText();
}

// Writes the table to the file of the language it holds.
bool LanguageEditor::save() {
    // The language the table was loaded from is used, and the combo's text only when none is
    // recorded; with both empty nothing is written and false is returned.
    const QString name = m_shownLanguage.isEmpty() ? currentLanguage() : m_shownLanguage;
    if (name.isEmpty())
        return false;
    try {
        // The file is written in the character set stored now.
        kovrel::writeLanguageFile(QDir(languageFolder()).filePath(name + QStringLiteral(".dat")),
                                  LanguageTable::instance().lines(), storedCharSet());
    } catch (const UserError &e) {
        // On failure m_unsaved stays set, so the user will be asked again.
        kovrel::showError(e.message());
        return false;
    }
    m_unsaved = false;
    return true;
}

void LanguageEditor::saveAndApply() {
    if (!save())
        return;
    // The apply request and the notice follow only a successful write.
    emit languageApplyRequested();
    kovrel::showNotice(lang(LanguageLine::DataSaved));
}

bool LanguageEditor::offerToSaveChanges() {
    if (!m_unsaved)
        return true;
    // On yes, the switch goes on only if the write succeeded; a failed save returns false and
    // callers keep the current language.
    if (Dialogs::current().askYesNo(
            lang(LanguageLine::QuestionSaveLanguageChanges).arg(m_shownLanguage)))
        return save();
    // Discarded: the table goes back to what the file holds.
    if (!loadLanguage(m_shownLanguage))
        m_unsaved = false;
    return true;
}

// Loads the language into the table; on failure the table and the choice stay as they were.
bool LanguageEditor::loadLanguage(const QString &name) {
    QString notice;
    try {
        notice =
            kovrel::loadLanguage(languageFolder(), name + QStringLiteral(".dat"), storedCharSet());
    } catch (const UserError &e) {
        kovrel::showError(e.message());
        // The combo goes back to the shown language without firing pickLanguage; findText gives -1
        // when that name is not listed.
        const QSignalBlocker blocker(m_languages);
        m_languages->setCurrentIndex(m_languages->findText(m_shownLanguage));
        return false;
    }
    m_shownLanguage = name;
    m_unsaved = false;
    showTableLines();
    // After a load no line is selected and the edit is empty.
    clearShownLine();
    if (!notice.isEmpty())
        kovrel::showWarning(notice);
    return true;
}

void LanguageEditor::pickLanguage(int index) {
    const QString name = m_languages->itemText(index);
    // A false result means the user chose to save and the save failed; the combo returns quietly
    // to the shown language.
    if (!offerToSaveChanges()) {
        const QSignalBlocker blocker(m_languages);
        m_languages->setCurrentIndex(m_languages->findText(m_shownLanguage));
        return;
    }
    // A failed load reverts the combo itself.
    loadLanguage(name);
}

void LanguageEditor::setAsActive() {
    if (currentLanguage().isEmpty())
        return;
    // The active language is stored with its .dat ending, the form in which language file names
    // are passed elsewhere (such as "english.dat").
    kovrel::programSettings().setValue(QStringLiteral("language"), currentLanguage() + ".dat");
    emit languageApplyRequested();
}

void LanguageEditor::createLanguage() {
    if (!offerToSaveChanges())
        return;
    // A cancelled prompt gives an empty name, which goes through the same name check.
    const QString name =
        Dialogs::current()
            .askText(lang(LanguageLine::NewLanguageTitle), lang(LanguageLine::LanguagePrompt))
            .value_or(QString())
            .trimmed();
    if (const QString problem = kovrel::newLanguageNameProblem(name); !problem.isEmpty()) {
        kovrel::showError(problem);
        return;
    }
    const bool exists = QFileInfo::exists(QDir(languageFolder()).filePath(name + ".dat"));
    // An existing file is replaced only after the user confirms; when the user declines, the
    // existing file is kept and still selected and loaded.
    try {
        if (!exists ||
            Dialogs::current().askYesNo(lang(LanguageLine::QuestionOverwriteLanguageFile)))
            kovrel::copyBaseLanguage(languageFolder(), name);
    } catch (const UserError &e) {
        kovrel::showError(e.message());
        return;
    }
    // The blocker lasts to the end of the method, so adding and selecting the name does not run
    // pickLanguage a second time on top of the loadLanguage below.
    const QSignalBlocker blocker(m_languages);
    if (m_languages->findText(name) < 0)
        m_languages->addItem(name);
    m_languages->setCurrentIndex(m_languages->findText(name));
    loadLanguage(name);
}

// The character set is the code page of the language files: the table is read again in it,
// or, with changes not yet saved, its lines are recoded, so the same bytes show the new way.
void LanguageEditor::chooseCharSet(int index) {
    // The old value is read before it is overwritten, because recoding needs both the old and the
    // new code page.
    const int previous = storedCharSet();
    kovrel::programSettings().setValue(QStringLiteral("CharSet"), kovrel::charSetValueAt(index));
    // With edits pending, with no language shown, or when the reload fails, the lines in memory
    // are recoded from the old to the new set, which keeps any edits; otherwise the file is read
    // again in the new set. loadLanguage is tried only when nothing is unsaved and a language is
    // known.
    if (m_unsaved || m_shownLanguage.isEmpty() || !loadLanguage(m_shownLanguage)) {
        LanguageTable &table = LanguageTable::instance();
        table.setLines(kovrel::recodeLines(table.lines(), previous, storedCharSet()));
        showTableLines();
    }
    // Every path ends with the apply request, so the rest of the program picks up the new
    // character set.
    emit languageApplyRequested();
}
