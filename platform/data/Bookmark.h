#pragma once
// A remembered record. Within one open the record id finds it again even after
// inserts, deletes and fetches. After a reopen the key values locate it (when
// the dataset names key fields), else its ordinal position does.
#include <QVariantList>

namespace kvdata {

struct Bookmark {
    quint64 recordId = 0;
    quint64 generation = 0; // the open it was taken in
    int recNo = 0;          // 1-based position when taken
    QVariantList key;       // values of the dataset's key fields
    bool isValid() const { return recordId != 0; }
    bool operator==(const Bookmark& o) const { return recordId == o.recordId && generation == o.generation; }
};

} // namespace kvdata
