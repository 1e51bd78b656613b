#pragma once
// Takes the text of a cell editor still open in an item view into its cell, as leaving the
// cell would, so that buttons read what the user typed.
class QAbstractItemView;

namespace kv {

void PostGridEdit(QAbstractItemView* AView);

} // namespace kv
