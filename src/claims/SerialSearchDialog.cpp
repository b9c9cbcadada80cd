/*
 * Looks up a serial number and shows the story of each matching piece as a two-column tree of date
 * and text. search asks ClaimService for the stories and builds one expanded top-level item per
 * piece, with fact lines first and then dated events. Each event row keeps its document kind and
 * id in the first column's item data. Activating a row sends that kind and id to openDocumentOf,
 * which emits the matching signal. The host screen opens or prints the document.
 */
#include "claims/SerialSearchDialog.h"

#include "core/Dates.h"
#include "core/Errors.h"
#include "data/Session.h"
#include "lang/LanguageLine.h"
#include "lang/LanguageTable.h"
#include "ui/WidgetHelpers.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using kovrel::lang;
using kovrel::named;
using Document = SerialStoryEvent::Document;

// Both values sit on column 0 of event rows only. Title and fact rows carry no data, so for them
// the id reads back as 0.
constexpr int documentKindRole = Qt::UserRole;
constexpr int documentIdRole = Qt::UserRole + 1;

// An invalid date gives an empty cell rather than a text for an invalid date.
QString dayText(const QDate &day) {
    return day.isValid() ? kovrel::dateToText(day) : QString();
}

// The piece's facts as lines under its title.
QStringList factsOf(const SerialStory &story) {
    // Each fact appears only when its data is present. A piece never received from a named
    // supplier and never sold shows only the warranty lines that have valid dates, or nothing.
    QStringList facts;
    if (!story.supplierName.isEmpty())
        facts << lang(LanguageLine::SerialEventReceived).arg(story.supplierName) +
                     QStringLiteral(", ") + dayText(story.receivedOn);
    if (story.supplierWarrantyUntil.isValid())
        facts
            << lang(LanguageLine::SupplierWarrantyUntil).arg(dayText(story.supplierWarrantyUntil));
    if (story.saleId > 0)
        facts << lang(LanguageLine::SerialEventSold)
                         .arg(story.customerName, QString::number(story.saleId)) +
                     QStringLiteral(", ") + dayText(story.soldOn);
    if (story.warrantyUntil.isValid())
        facts << lang(LanguageLine::WarrantyUntil).arg(dayText(story.warrantyUntil));
    return facts;
}

} // namespace

SerialSearchDialog::SerialSearchDialog(QWidget *parent) : PopupDialog(parent) {
    setObjectName(QStringLiteral("fSerialSearch"));
    m_serialLabel = named<QLabel>(body(), "labSerialSearch");
    m_serial = named<QLineEdit>(body(), "edSerialSearch");
    markAsNoInput(m_serial);
    m_tree = named<QTreeWidget>(body(), "treeSerialStory");
    // The first column fits its dates and serials. The second stretches to take the remaining
    // width.
    m_tree->setColumnCount(2);
    m_tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_tree->header()->setStretchLastSection(true);
    connect(m_serial, &QLineEdit::returnPressed, this, &SerialSearchDialog::searchTyped);
    connect(m_tree, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem *item) { openDocumentOf(item); });
    auto *entry = new QHBoxLayout;
    entry->addWidget(m_serialLabel);
    entry->addWidget(m_serial, 1);
    auto *layout = new QVBoxLayout(body());
    layout->addLayout(entry);
    layout->addWidget(m_tree, 1);
    resize(700, 480);
    // Called last, once the label and tree exist, because it writes their texts and header labels.
    applyLanguage();
}

void SerialSearchDialog::applyLanguage() {
    PopupDialog::applyLanguage();
    setPopupTitle(lang(LanguageLine::SerialSearch));
    m_serialLabel->setText(lang(LanguageLine::SerialNumberPrefix));
    m_tree->setHeaderLabels({lang(LanguageLine::DateColumn), lang(LanguageLine::SerialSearch)});
}

void SerialSearchDialog::searchTyped() {
    search(m_serial->text());
}

void SerialSearchDialog::search(const QString &serial) {
    // The trimmed text is written back into the field, so the field shows what was searched.
    m_serial->setText(serial.trimmed());
    // The old results are cleared before the query, so a failed or empty search leaves the tree
    // blank with only the error showing.
    m_tree->clear();
    QList<SerialStory> stories;
    try {
        stories =
            ClaimService(Session::instance().db(), Session::currentUserId()).serialStories(serial);
    } catch (const MessageError &e) {
        showPopupError(e.message());
        return;
    }
    if (stories.isEmpty()) {
        showPopupError(lang(LanguageLine::SerialUnknown).arg(serial.trimmed()));
        return;
    }
    // Under each piece, its fact lines come before its events, and both are in the order the
    // helpers return them.
    for (const SerialStory &story : stories) {
        auto *piece = new QTreeWidgetItem(
            m_tree, {story.serial, story.componentName + QStringLiteral(" - ") + story.status});
        for (const QString &fact : factsOf(story))
            new QTreeWidgetItem(piece, {QString(), fact});
        for (const SerialStoryEvent &event : story.events) {
            auto *item = new QTreeWidgetItem(piece, {dayText(event.when.date()), event.text});
            item->setData(0, documentKindRole, static_cast<int>(event.document));
            item->setData(0, documentIdRole, event.documentId);
        }
        piece->setExpanded(true);
    }
    // Selecting the first piece and focusing the tree lets Enter fire itemActivated straight away.
    m_tree->setCurrentItem(m_tree->topLevelItem(0));
    m_tree->setFocus();
}

void SerialSearchDialog::openDocumentOf(QTreeWidgetItem *item) {
    // Rows without stored data give kind 0 and id 0. The id check below makes them do nothing,
    // whatever kind 0 maps to.
    const auto kind = static_cast<Document>(item->data(0, documentKindRole).toInt());
    const int id = item->data(0, documentIdRole).toInt();
    if (id <= 0)
        return;
    switch (kind) {
    // A sale or receipt opens on another screen, so the dialog closes with accept. A credit note
    // only prints, so the dialog stays open for further lookups.
    case Document::Sale:
        emit saleOpenRequested(id);
        accept();
        break;
    case Document::Receipt:
        emit receiptOpenRequested(id);
        accept();
        break;
    case Document::CreditNote:
        emit creditNotePrintRequested(id);
        break;
    default:
        break;
    }
}
