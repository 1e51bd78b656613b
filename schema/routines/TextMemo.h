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
    };
    struct Slot {
        size_t hash = 0;
        int entry = -1; // -1: empty
    };
    QStringView keyOf(const Entry& e) const { return QStringView(m_text).mid(e.keyAt, e.keyLength); }
    size_t slotOf(QStringView key, size_t hash) const; // the key's slot or the empty one to take
    void grow();
    QString m_text;
    std::vector<Entry> m_entries;
    // Open addressing, at most half full: a look-up reads a slot and, when the hash matches, its
    // entry, not a hash node and a chain.
    std::vector<Slot> m_slots;
};

} // namespace schema::routines
