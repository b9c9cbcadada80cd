#pragma once

#include "data/Database.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <functional>
#include <optional>

// Where the entries of a long drop-down come from: its length, a block of entries by
// position and the searches that find a position without reading the entries before it.
struct ChoiceListSource {
    std::function<int()> count;
    std::function<LookupList(int offset, int limit)> read;
    std::function<std::optional<int>(int id)> positionOf;
    // The number of entries sorting before those that start with the text.
    std::function<int(const QString &typed)> positionBefore;
    std::function<std::optional<int>(const QStringList &words)> firstWithWords;
};

// The entries of a drop-down that may list a whole shop's components. Row 0 is the
// placeholder. Until the entries are needed (the list opened, typed into, searched) the model
// holds only the placeholder and the entries chosen into it, so filling a screen of such
// drop-downs reads nothing; once read, the length comes from one count and the entries a
// block at a time as they are shown. An entry chosen into it that the list does not offer
// (made inactive since) stays after the list, so nothing chosen is lost. The id of an entry
// is its Qt::UserRole data.
class ChoiceListModel : public QAbstractListModel {
    Q_OBJECT
public:
    static constexpr int blockSize = 200;
    static constexpr int placeholderId = -5;

    explicit ChoiceListModel(QObject *parent = nullptr);

    // Back to the placeholder alone with a new source, the entries unread.
    void restart(const QString &placeholder, ChoiceListSource source);
    bool entriesRead() const { return m_read; }
    // Reads the length of the list; entries chosen before that it lists go to their places.
    void readEntries();

    // The row of the entry, which is kept when the list does not offer it.
    int rowOfEntry(int id, const QString &name);
    bool offers(int id) const;
    // The first row whose text starts with `typed` (letter case ignored), or -1.
    int firstRowStartingWith(const QString &typed) const;
    // The first row whose text contains every word, or -1.
    int firstRowWithWords(const QStringList &words) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    // Searches by id (Qt::UserRole) and by the start of the text go to the source.
    QModelIndexList match(const QModelIndex &start, int role, const QVariant &value, int hits,
                          Qt::MatchFlags flags) const override;

signals:
    // Reading a block failed (the database went away): the entries show empty.
    void readFailed(const QString &message) const;

private:
    template <typename Result, typename Call> Result guarded(Result fallback, Call call) const;
    std::optional<int> sourcePositionOf(int id) const;
    const LookupEntry *listedEntry(int position) const;
    const LookupEntry *entryAtRow(int row) const;
    int firstListedRow() const { return 1; }
    int extraRowsStart() const { return 1 + m_listed; }

    QString m_placeholder;
    ChoiceListSource m_source;
    bool m_read = false;
    int m_listed = 0;
    LookupList m_kept; // chosen entries: before reading all of them, after it the unlisted ones
    mutable QHash<int, LookupList> m_blocks;
};
