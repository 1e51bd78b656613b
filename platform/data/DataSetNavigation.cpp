// Cursor moves and bookmarks. Every move settles a pending edit first (post
// when modified, else cancel) and fires before-scroll and after-scroll.
#include "platform/data/DataError.h"
#include "platform/data/DataSet.h"

namespace kvdata {

void DataSet::moveTo(int row) {
    // Listeners hear of a Scroll only when the row number changes; the before- and after-scroll
    // events are left to the callers.
    if (row != m_current) {
        m_current = row;
        notify(DataEvent::Kind::Scroll, m_current);
    }
}

void DataSet::first() {
    checkActive();
    checkBrowseMode();
    doBeforeScroll();
    ensureFetched(1);
    moveTo(m_records.count() > 0 ? 0 : -1);
    m_bof = true;
    m_eof = m_records.count() == 0;
    doAfterScroll();
}

void DataSet::last() {
    checkActive();
    checkBrowseMode();
    doBeforeScroll();
    // The last record is known only once the whole result has been read, so this can be costly on
    // a large one.
    fetchAll();
    moveTo(m_records.count() - 1);
    m_eof = true;
    m_bof = m_records.count() == 0;
    doAfterScroll();
}

int DataSet::moveBy(int distance) {
    checkActive();
    checkBrowseMode();
    // Moving further past an end already reached does nothing and fires no events. Settling the
    // edit comes first because cancelling an insert changes the cursor and these flags.
    if (!((distance > 0 && !m_eof) || (distance < 0 && !m_bof))) return 0;
    m_bof = m_eof = false;
    doBeforeScroll();
    const int from = m_current;
    int target = from + distance;
    if (distance > 0) {
        ensureFetched(target + 1);
        // With 10 records and the cursor on row 8, moving by 5 aims at row 13, stops at row 9,
        // sets m_eof and returns 1, the distance really moved.
        if (target >= m_records.count()) {
            target = m_records.count() - 1;
            m_eof = true;
        }
    } else if (target < 0) {
        target = m_records.count() > 0 ? 0 : -1;
        m_bof = true;
    }
    moveTo(target);
    doAfterScroll();
    return target - from;
}

void DataSet::setRecNo(int recNo) {
    checkActive();
    checkBrowseMode();
    ensureFetched(recNo);
    // A number beyond the end is clamped: 9 of 5 records goes to the fifth. Asking for the current
    // record fires no scroll events and leaves the flags alone.
    recNo = qBound(1, recNo, m_records.count());
    if (m_records.count() == 0 || recNo == m_current + 1) return;
    doBeforeScroll();
    moveTo(recNo - 1);
    m_bof = m_eof = false;
    doAfterScroll();
}

Bookmark DataSet::bookmark() const {
    return bookmarkAt(m_current);
}

Bookmark DataSet::bookmarkAt(int row) const {
    Bookmark b;
    if (!isActive() || row < 0 || row >= m_records.count()) return b;
    b.recordId = m_records.id(row);
    b.generation = m_generation;
    b.recNo = row + 1;
    // The record id is good only within one generation; the key values let gotoBookmark() find the
    // record after a reopen.
    if (!m_keyFields.isEmpty()) {
        const QList<Field*> keys = fieldList(m_keyFields);
        auto readKey = [&] {
            for (Field* f : keys)
                b.key.append(f->value());
        };
        // The current record reads its edit buffer, any other its stored values.
        if (row == m_current)
            readKey();
        else
            withRecord(row, readKey);
    }
    return b;
}

int DataSet::rowOfBookmark(const Bookmark& bookmark) const {
    // Unlike gotoBookmark(), this does not search by key, so a bookmark from before a reopen gives
    // -1.
    if (!isActive() || !bookmark.isValid() || bookmark.generation != m_generation) return -1;
    return m_records.find(bookmark.recordId);
}

bool DataSet::bookmarkValid(const Bookmark& bookmark) const {
    return bookmark.isValid() && bookmark.generation == m_generation &&
           m_records.find(bookmark.recordId) >= 0;
}

bool DataSet::gotoBookmark(const Bookmark& bookmark) {
    checkActive();
    if (!bookmark.isValid()) return false;
    checkBrowseMode();
    int row = -1;
    if (bookmark.generation == m_generation) {
        row = m_records.find(bookmark.recordId);
    } else if (!m_keyFields.isEmpty() && !bookmark.key.isEmpty()) {
        // Taken before a reopen: the key finds the record if it still exists.
        row = findRecord(m_keyFields, bookmark.key, {}, SearchReach::LoadMore);
    } else {
        // Without a key only the position is left, which may now hold a different record. Loading
        // goes on until that number is reached or no more rows come.
        do
            ensureFetched(bookmark.recNo);
        while (bookmark.recNo > m_records.count() && loadMoreRows());
        row = bookmark.recNo <= m_records.count() ? bookmark.recNo - 1 : -1;
    }
    // A record that is not found leaves the cursor where it is without scroll events, though a
    // pending edit has already been settled.
    if (row < 0) return false;
    doBeforeScroll();
    moveTo(row);
    m_bof = m_eof = false;
    doAfterScroll();
    return true;
}

} // namespace kvdata
