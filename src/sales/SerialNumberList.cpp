/*
 * Keeps the serial-number entries of the sale's component rows in one list, each entry found by a
 * key built from the row kind, the row number and the component id; keyOf builds the key and
 * componentOfKey reads the id back from its end.
 */
#include "sales/SerialNumberList.h"

#include <algorithm>

QString SerialNumberList::keyOf(bool anyComponentRow, int rowNumber, int componentId) {
    // Group row 3 holding component 17 gives "i3i17"; the same row as an any-component row gives
    // "o3o17".
    const QChar mark = anyComponentRow ? u'o' : u'i';
    return mark + QString::number(rowNumber) + mark + QString::number(componentId);
}

void SerialNumberList::upsert(const QString &key, const QString &componentName,
                              const std::optional<QString> &serialNumbers) {
    // Searches from the end, so a key stored twice updates its last entry, while serialNumbersOf
    // reads the first.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        if (entry->key != key)
            continue;
        entry->componentName = componentName;
        // Without new serial text the entry keeps what was typed, so renaming a row's component
        // name does not clear its serials.
        if (serialNumbers)
            entry->serialNumbers = *serialNumbers;
        return;
    }
    m_entries.append({key, componentName, serialNumbers.value_or(QString())});
}

QString SerialNumberList::serialNumbersOf(const QString &key) const {
    for (const Entry &entry : m_entries)
        if (entry.key == key)
            return entry.serialNumbers;
    return {};
}

void SerialNumberList::setSerialNumbers(int index, const QString &serialNumbers) {
    m_entries[index].serialNumbers = serialNumbers;
}

int SerialNumberList::componentOfKey(const QString &key) {
    // The later of the two marks starts the id: "o3o17" gives 17, and a key with neither mark
    // gives 0.
    const qsizetype at = std::max(key.lastIndexOf(u'i'), key.lastIndexOf(u'o'));
    return at < 0 ? 0 : key.mid(at + 1).toInt();
}
