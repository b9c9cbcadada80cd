#pragma once

#include <QList>
#include <QString>
#include <optional>

// The serial numbers typed for the rows of the sale on screen. Each entry belongs to a sale
// row holding a component, found by the row's key: "i" + N + "i" + component id for group
// row N, "o" + N + "o" + component id for any-component row N, so that choosing another
// component in a row starts a new entry. Entries of rows since emptied stay until the list
// is cleared; the save looks up the keys of the chosen rows only.
class SerialNumberList {
public:
    struct Entry {
        QString key;
        QString componentName;
        QString serialNumbers;
        bool operator==(const Entry &) const = default;
    };

    static QString keyOf(bool anyComponentRow, int rowNumber, int componentId);
    // The component id a key ends with; 0 for none.
    static int componentOfKey(const QString &key);

    const QList<Entry> &entries() const { return m_entries; }
    void clear() { m_entries.clear(); }
    // Writes the row's name (and serial text when given) into the entry of the key, the last
    // one when the key is there twice, or appends an entry.
    void upsert(const QString &key, const QString &componentName,
                const std::optional<QString> &serialNumbers = std::nullopt);
    // The serial text of the first entry with the key; empty when there is none.
    QString serialNumbersOf(const QString &key) const;
    void setSerialNumbers(int index, const QString &serialNumbers);

private:
    QList<Entry> m_entries;
};
