#pragma once
// Rows of a SQL statement, read through a client cursor. The owner supplies the
// function that sends the statement (it composes the text and runs its
// statement list first); each open of the dataset calls it once.
#include "platform/data/RowProvider.h"

#include <functional>

namespace kvdata {

class SqlCursorRowProvider : public RowProvider {
public:
    using CursorOpener = std::function<std::unique_ptr<sqlclient::Cursor>()>;
    explicit SqlCursorRowProvider(CursorOpener opener) : m_opener(std::move(opener)) {}
    // A statement that returns no rows opens as an empty result without columns.
    std::unique_ptr<RowReader> open() override;

private:
    CursorOpener m_opener;
};

} // namespace kvdata
