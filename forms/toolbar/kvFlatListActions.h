#pragma once
// Tool bar command state shared by the forms that edit flat lists in grids (the single-grid form,
// the structure and type editors): one rule for what New, Edit, Delete, Save and Cancel allow.
#include "core/interfaces/kvFormInterfaces.h"

class QWidget;

namespace kvdata {
class DataSet;
} // namespace kvdata

namespace kv {

// Shows and enables a command of AForm's tool bar; a command the user's rights deny stays hidden
// whatever the record's state.
void SetFormAction(QWidget* AForm, IkvAction* AAction, bool AEnabled, bool AVisible = true);

// The record commands for a flat list served from ADataSet: New while the list may be edited, Edit
// on a row not being changed, Delete on a row or a change, Save and Cancel during a change. A flat
// list has no child rows, no groups to expand and no record page: those commands are hidden.
void ApplyFlatListRecordActions(QWidget* AForm, IkvToolBar* ABar, kvdata::DataSet* ADataSet, bool AEditable);

} // namespace kv
