/*
 * A list model for a chooser. Row 0 is the placeholder. It is followed by m_listed entries the
 * source reads lazily in blocks of blockSize, and then kept entries that rowOfEntry added because
 * the source does not list them. restart resets everything, and readEntries asks the source for
 * its count once. Lookups ask the source for a position and fall back to the kept entries. Source
 * failures reach readFailed through guarded instead of escaping an event handler.
 */
#include "ui/ChoiceListModel.h"

#include "core/Errors.h"

namespace {
// Blocks kept at most: a clerk scrolling through the whole shop keeps memory bounded.
constexpr int keptBlocks = 64;
// Entries looked through past the sorted position for one that starts with the typed text
// (letters the alphabet sorts as one, such as "Lj", can put others first).
constexpr int startLookahead = 2 * ChoiceListModel::blockSize;
} // namespace

ChoiceListModel::ChoiceListModel(QObject *parent) : QAbstractListModel(parent) {}

// The source reads the database; these calls come from key and paint events, where a failure
// must become a message instead of leaving the event loop.
template <typename Result, typename Call>
Result ChoiceListModel::guarded(Result fallback, Call call) const {
    try {
        return call();
    } catch (const MessageError &e) {
        emit readFailed(e.message());
        return fallback;
    }
}

void ChoiceListModel::restart(const QString &placeholder, ChoiceListSource source) {
    beginResetModel();
    m_placeholder = placeholder;
    m_source = std::move(source);
    m_read = false;
    m_listed = 0;
    m_kept.clear();
    m_blocks.clear();
    endResetModel();
}

void ChoiceListModel::readEntries() {
    if (m_read || !m_source.count)
        return;
    // A count is never negative, so -1 marks a failed read.
    const int listed = guarded(-1, [this] { return m_source.count(); });
    if (listed < 0)
        return; // stays unread: the next opening tries again
    // Kept entries that the source now lists are dropped because they appear among the listed
    // rows. The rest stay after them.
    LookupList unlisted;
    for (const LookupEntry &entry : std::as_const(m_kept))
        if (!sourcePositionOf(entry.id))
            unlisted.append(entry);
    beginResetModel();
    m_listed = listed;
    m_kept = unlisted;
    m_blocks.clear();
    m_read = true;
    endResetModel();
}

// Before the source is read, only kept entries are searched. An id found nowhere is appended as a
// new kept entry, so a current choice outside the source still has a row to show.
int ChoiceListModel::rowOfEntry(int id, const QString &name) {
    if (m_read) {
        if (const std::optional<int> position = sourcePositionOf(id))
            return firstListedRow() + *position;
    }
    for (int i = 0; i < m_kept.size(); ++i)
        if (m_kept.at(i).id == id)
            return extraRowsStart() + i;
    const int row = extraRowsStart() + static_cast<int>(m_kept.size());
    beginInsertRows({}, row, row);
    m_kept.append({name, id});
    endInsertRows();
    return row;
}

std::optional<int> ChoiceListModel::sourcePositionOf(int id) const {
    if (!m_source.positionOf)
        return std::nullopt;
    return guarded(std::optional<int>(), [this, id] { return m_source.positionOf(id); });
}

bool ChoiceListModel::offers(int id) const {
    return sourcePositionOf(id).has_value();
}

int ChoiceListModel::firstRowStartingWith(const QString &typed) const {
    if (m_read && m_source.positionBefore) {
        // When positionBefore fails, from becomes m_listed and the loop is skipped. Otherwise,
        // with from = 10, positions 10 up to 10 + startLookahead - 1, capped at m_listed, are
        // checked. Kept entries are searched after that, and -1 means no match.
        const int from =
            guarded(m_listed, [this, &typed] { return m_source.positionBefore(typed); });
        for (int p = from; p < std::min(m_listed, from + startLookahead); ++p) {
            const LookupEntry *entry = listedEntry(p);
            if (entry && entry->name.startsWith(typed, Qt::CaseInsensitive))
                return firstListedRow() + p;
        }
    }
    for (int i = 0; i < m_kept.size(); ++i)
        if (m_kept.at(i).name.startsWith(typed, Qt::CaseInsensitive))
            return extraRowsStart() + i;
    return -1;
}

int ChoiceListModel::firstRowWithWords(const QStringList &words) const {
    if (m_read && m_source.firstWithWords) {
        // The source does the word search over all listed entries, while kept entries need every
        // word as a case-sensitive substring.
        const std::optional<int> position = guarded(
            std::optional<int>(), [this, &words] { return m_source.firstWithWords(words); });
        if (position)
            return firstListedRow() + *position;
    }
    for (int i = 0; i < m_kept.size(); ++i) {
        const QString &name = m_kept.at(i).name;
        if (std::all_of(words.begin(), words.end(),
                        [&name](const QString &word) { return name.contains(word); }))
            return extraRowsStart() + i;
    }
    return -1;
}

int ChoiceListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : 1 + m_listed + static_cast<int>(m_kept.size());
}

const LookupEntry *ChoiceListModel::listedEntry(int position) const {
    if (position < 0 || position >= m_listed)
        return nullptr;
    // Position p lies in block p / blockSize at offset p % blockSize. When the cache is full, it
    // is emptied entirely before the new block is read. A failed read caches an empty block, so
    // its rows show nothing until the cache is emptied or the model is reset. The pointer returned
    // lies in the cache and should be used before a later lookup empties it.
    const int block = position / blockSize;
    auto found = m_blocks.constFind(block);
    if (found == m_blocks.constEnd()) {
        if (m_blocks.size() >= keptBlocks)
            m_blocks.clear();
        found = m_blocks.insert(block, guarded(LookupList(), [this, block] {
                                    return m_source.read(block * blockSize, blockSize);
                                }));
    }
    const int inBlock = position % blockSize;
    return inBlock < found->size() ? &found->at(inBlock) : nullptr;
}

const LookupEntry *ChoiceListModel::entryAtRow(int row) const {
    if (row >= extraRowsStart())
        return row - extraRowsStart() < m_kept.size() ? &m_kept.at(row - extraRowsStart())
                                                      : nullptr;
    return listedEntry(row - firstListedRow());
}

QVariant ChoiceListModel::data(const QModelIndex &index, int role) const {
    // Only the display, edit and user roles are answered. The user role gives the id, and
    // placeholderId for row 0.
    if (!index.isValid() || index.row() >= rowCount() ||
        (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::UserRole))
        return {};
    if (index.row() == 0)
        return role == Qt::UserRole ? QVariant(placeholderId) : QVariant(m_placeholder);
    const LookupEntry *entry = entryAtRow(index.row());
    if (!entry)
        return {};
    return role == Qt::UserRole ? QVariant(entry->id) : QVariant(entry->name);
}

QModelIndexList ChoiceListModel::match(const QModelIndex &start, int role, const QVariant &value,
                                       int hits, Qt::MatchFlags flags) const {
    // Two cases a combo box asks for are answered directly so that no block has to be read row by
    // row: an exact id under UserRole, and a case-insensitive prefix on the display text. Every
    // other case goes to the base class. At most one row is returned, and none when it lies before
    // start.
    const Qt::MatchFlags how = flags & Qt::MatchTypeMask;
    int row = -1;
    if (role == Qt::UserRole && how == Qt::MatchExactly) {
        const int id = value.toInt();
        if (id == placeholderId) {
            row = 0;
        } else if (m_read) {
            if (const std::optional<int> position = sourcePositionOf(id))
                row = firstListedRow() + *position;
        }
        for (int i = 0; row < 0 && i < m_kept.size(); ++i)
            if (m_kept.at(i).id == id)
                row = extraRowsStart() + i;
    } else if (role == Qt::DisplayRole && how == Qt::MatchStartsWith &&
               !(flags & Qt::MatchCaseSensitive)) {
        row = m_placeholder.startsWith(value.toString(), Qt::CaseInsensitive)
                  ? 0
                  : firstRowStartingWith(value.toString());
    } else {
        return QAbstractListModel::match(start, role, value, hits, flags);
    }
    if (row < 0 || row < start.row())
        return {};
    return {index(row)};
}
