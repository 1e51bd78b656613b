#include "schema/routines/TextMemo.h"

namespace schema::routines {

std::optional<QString> TextMemo::find(QStringView key) const {
    const auto it = m_firstByHash.constFind(qHash(key));
    if (it == m_firstByHash.constEnd()) return std::nullopt;
    for (int i = *it; i >= 0; i = m_entries[size_t(i)].next) {
        const Entry& e = m_entries[size_t(i)];
        if (keyOf(e) != key) continue;
        if (e.valueLength < 0) return QString();
        if (e.valueLength == 0) return QStringLiteral(""); // empty, not none
        return QStringView(m_text).mid(e.valueAt, e.valueLength).toString();
    }
    return std::nullopt;
}

void TextMemo::insert(QStringView key, const QString& value) {
    if (find(key)) return;
    Entry e;
    e.keyAt = m_text.size();
    e.keyLength = int(key.size());
    m_text.append(key);
    e.valueAt = m_text.size();
    e.valueLength = value.isNull() ? -1 : int(value.size());
    m_text.append(value);
    const size_t h = qHash(key);
    const auto it = m_firstByHash.constFind(h);
    e.next = it == m_firstByHash.constEnd() ? -1 : *it;
    m_firstByHash.insert(h, int(m_entries.size()));
    m_entries.push_back(e);
}

void TextMemo::clear() {
    m_text = QString();
    m_entries = {};
    m_firstByHash = {};
}

} // namespace schema::routines
