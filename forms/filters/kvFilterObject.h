#pragma once
// What the filter editor works on: the columns a filter may name (the dataset's fields that have
// a control row in the form view), and the report filters over a report's default dataset.
#include "forms/filters/kvFilterValueEditors.h"

#include <QHash>

class QWidget;

namespace kv {
class TkvDataSet;
class TkvLookupInfo;
} // namespace kv

namespace kvdata {
class DataSet;
}

namespace kv::filters {

// The fields of ADataSet with a control row in AFormViewID (valid, default or of ARecordType),
// captioned by the control's text and typed by the field; a look-up field by its key field, its
// list added to ALookups (by lower-case field name) when given.
QList<FilterColumn> AllowedColumns(TkvDataSet* ADataSet, const QString& AFormViewID,
                                   const QString& ARecordType,
                                   QHash<QString, FilterLookupList>* ALookups = nullptr);

// Every field of ADataSet as a column captioned by its label; a look-up field as in
// AllowedColumns (by its key field, its list added to ALookups when given).
QList<FilterColumn> DataSetColumns(kvdata::DataSet* ADataSet,
                                   QHash<QString, FilterLookupList>* ALookups = nullptr);

} // namespace kv::filters

namespace kv {

// Opens the filter editor for the filters of a report over the report's default dataset. False
// (message shown) when the report has no default statement or its dataset cannot be opened;
// else whether something was saved, copied or deleted.
bool ShowReportFilterAgenda(const QString& AReportID, const QString& AFilterID, QWidget* AParent = nullptr);

} // namespace kv
