#pragma once
// Fetched rows kept packed: the values of a row written one after another into
// large shared blocks (a type byte, then the value's bytes; ASCII text one byte
// a character), unpacked into a Row only when the row is read as a whole. A
// QVariant is 32 bytes and a text value a heap block of its own, so a row kept
// as QVariants weighs several times its text; packed it weighs about its text.
#include "platform/data/Value.h"

#include <memory>
#include <string>
#include <vector>

namespace kvdata {

// Writes `row` into `out` (cleared first); false when a value has a type this
// format does not keep exactly, and the row must stay a Row.
bool packRow(const Row& row, std::string& out);
// The row packed at `data`, into `row`.
void unpackRow(const char* data, Row& row);
// The number of values in the row packed at `data`.
int packedColumnCount(const char* data);
// One value of the row packed at `data`; Null past the row's end.
QVariant unpackValue(const char* data, int column);

// Append-only storage for packed rows, in blocks freed all at once.
class RowArena {
public:
    const char* store(const std::string& bytes);
    void clear() {
        m_blocks.clear();
        m_used = m_capacity = 0;
    }

private:
    static constexpr size_t kBlockSize = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> m_blocks;
    size_t m_used = 0, m_capacity = 0;
};

} // namespace kvdata
