/*
 * Keeps the bookmark list and the set of record ids in step: adding, removing and pruning each
 * change both, so the set can answer for the list.
 */
#include "platform/grid/RecordSelection.h"

#include "platform/data/DataSet.h"

namespace kvgrid {

void RecordSelection::clear() {
    m_marks.clear();
    m_ids.clear();
}

bool RecordSelection::add(const kvdata::Bookmark& mark) {
    if (!mark.isValid() || m_ids.contains(mark.recordId)) return false;
    m_marks.append(mark);
    m_ids.insert(mark.recordId);
    return true;
}

bool RecordSelection::remove(quint64 recordId) {
    if (!m_ids.remove(recordId)) return false;
    m_marks.removeIf([recordId](const kvdata::Bookmark& b) { return b.recordId == recordId; });
    return true;
}

void RecordSelection::prune(const kvdata::DataSet& dataSet) {
    m_marks.removeIf([&](const kvdata::Bookmark& b) { return dataSet.rowOfBookmark(b) < 0; });
    // The ids are rebuilt from the surviving marks, because removeIf tells only how many went.
    m_ids.clear();
    for (const auto& b : m_marks)
        m_ids.insert(b.recordId);
}

} // namespace kvgrid
