#pragma once
// Plan hints the engine gives SQLite while preparing a translation.
//
// Walking a tree with a recursive common table expression, SQLite (3.38 and
// later, once statistics exist) takes the queue of the recursive step for a
// million rows and builds a Bloom filter over the whole joined table before the
// walk, on every run: a line's subtree of a thousand positions then reads the
// half million rows of the structure table. The queue holds one row at a time, so
// the filter never pays; such statements are prepared without Bloom filters.
// Results are the same either way: only the plan changes.
#include <sqlite3.h>

namespace tsql {

class WithoutBloomFilters {
public:
    WithoutBloomFilters(sqlite3* db, bool active) : m_db(active ? db : nullptr) {
        // SQLite's optimisation mask: the bit of its Bloom filters (SQLITE_BloomFilter).
        constexpr int kBloomFilter = 0x00080000;
        if (m_db) sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, m_db, kBloomFilter);
    }
    ~WithoutBloomFilters() {
        if (m_db)
            sqlite3_test_control(SQLITE_TESTCTRL_OPTIMIZATIONS, m_db, 0); // the engine turns off nothing else
    }
    WithoutBloomFilters(const WithoutBloomFilters&) = delete;
    WithoutBloomFilters& operator=(const WithoutBloomFilters&) = delete;

private:
    sqlite3* m_db;
};

} // namespace tsql
