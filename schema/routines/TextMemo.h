#pragma once
// A map from texts to texts (or to none) kept in one buffer: forgetting it frees a
// few blocks instead of two strings for each entry. The routines remember a text
// for every tree position a list shows, hundreds of thousands on a large plant, and
// forget them all after any write.
#include <optional>
#include <QHash>
#include <QString>
#include <QStringView>
#include <vector>

namespace schema::routines {

class TextMemo {
public:
    // The value kept for `key`: nullopt when none is kept, a null QString when the
    // kept value is none.
    std::optional<QString> find(QStringView key) const;
    void insert(QStringView key, const QString& value);
    int size() const { return int(m_entries.size()); }
    void clear();

private:
    struct Entry {
        qsizetype keyAt;
        qsizetype valueAt; // the value follows the key
        int keyLength;
        int valueLength; // -1: none
        int next;        // the next entry whose key has the same hash, -1 at the end
    };
    QStringView keyOf(const Entry& e) const { return QStringView(m_text).mid(e.keyAt, e.keyLength); }
    QString m_text;
    std::vector<Entry> m_entries;
    QHash<size_t, int> m_firstByHash; // plain values: freed a block at a time
};

} // namespace schema::routines
