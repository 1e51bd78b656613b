#pragma once
// The columns an administrator grid shows out of every column of its dataset: the named ones, in
// the order given, with their captions; the rest are hidden.
#include <QList>
#include <QString>
#include <utility>

namespace kvgrid {
class RecordView;
}

namespace kv {

// Each entry is a field name and its caption (empty: the caption stays as it is).
using TkvShownColumns = QList<std::pair<QString, QString>>;

void ShowOnlyColumns(kvgrid::RecordView* AView, const TkvShownColumns& AColumns);

} // namespace kv
