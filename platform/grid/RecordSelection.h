#pragma once
// The selected records of a view, in the order the user selected them. Each
// entry is a dataset bookmark, so the selection survives fetches, inserts and
// deletes of other rows; a lookup set answers "is this row selected" while
// painting without a per-row structure.
#include "platform/data/Bookmark.h"

#include <QList>
#include <QSet>

namespace kvdata {
class DataSet;
}

namespace kvgrid {

class RecordSelection {
public:
    void clear();
    int count() const { return int(m_marks.size()); }
    const kvdata::Bookmark& at(int i) const { return m_marks.at(i); }
    bool contains(quint64 recordId) const { return m_ids.contains(recordId); }
    // Appends unless present; true when added.
    bool add(const kvdata::Bookmark& mark);
    bool remove(quint64 recordId);
    // Drops entries of an older open or of records that are gone.
    void prune(const kvdata::DataSet& dataSet);

private:
    QList<kvdata::Bookmark> m_marks;
    QSet<quint64> m_ids;
};

} // namespace kvgrid
