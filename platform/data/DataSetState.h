#pragma once
// Dataset states and the notifications a dataset sends to what is bound to it.
namespace kvdata {

class Field;

// SetKey exists only as an exclusion (no field-change notification in it);
// CalcFields and Filter are entered only while their handlers run.
enum class DataSetState { Inactive, Browse, Edit, Insert, SetKey, CalcFields, Filter };

// What a bound view or data source hears. Rows are logical positions.
struct DataEvent {
    enum class Kind {
        StateChange,          // the state changed (open, close, edit, insert, post, cancel)
        DataSetChange,        // anything may have changed: reopen, refilter, controls re-enabled
        Scroll,               // the current record moved to `row`
        RowsFetched,          // `count` rows were appended at `row` by a fetch
        RowAboutToBeInserted, // a new record is about to appear at `row`
        RowInserted,          // a new record appeared at `row` (insert or append)
        RowAboutToBeRemoved,  // the record at `row` is about to go
        RowRemoved,           // the record at `row` is gone (delete, cancelled insert)
        RowChanged,           // values of the record at `row` changed (post, cancel, refresh)
        FieldChange,          // `field` of the current record (at `row`) was assigned
        UpdateRecord,         // editors write their pending values now (before a post)
    };
    Kind kind;
    int row = -1;
    int count = 0;
    Field* field = nullptr;
};

class DataSet;

// An observer of a dataset (data sources and item models).
class DataLink {
public:
    virtual ~DataLink() = default;
    virtual void dataEvent(DataSet& dataSet, const DataEvent& event) = 0;
    // The dataset is being destroyed; forget it.
    virtual void dataSetDestroyed(DataSet& dataSet) {}
};

} // namespace kvdata
