#pragma once
// The dataset: an ordered set of records read from a row provider, a current
// record, the fields that view it, the states browse/edit/insert with the
// standard events in the platform's order, bookmarks, Locate/Lookup, record
// filtering, master-detail links and writes through a resolver.
//
// Rows arrive on demand: opening reads the first window of rows, moving past
// the fetched rows reads the next window, Last and FetchAll read everything.
// So RecordCount is the number of rows fetched so far until IsFullyLoaded.
//
// The events are std::function hooks called through virtual do...() methods,
// so a derived dataset can wrap each with its own handlers before and after.
#include "platform/data/Bookmark.h"
#include "platform/data/DataSetState.h"
#include "platform/data/Field.h"
#include "platform/data/FieldFactory.h"
#include "platform/data/RecordBuffer.h"
#include "platform/data/Resolver.h"
#include "platform/data/RowProvider.h"
#include "platform/data/ValueMatch.h"

#include <functional>
#include <memory>
#include <QBitArray>
#include <QStringList>
#include <vector>

namespace kvdata {

class DataSource;
class MasterLink;

enum class PostErrorAction { Fail, Abort, Retry };

class DataSet {
public:
    explicit DataSet(const QString& name = QString());
    virtual ~DataSet();
    DataSet(const DataSet&) = delete;
    DataSet& operator=(const DataSet&) = delete;

    QString name; // names the dataset in messages

    // --- where rows come from and where changes go ---------------------------
    void setProvider(std::shared_ptr<RowProvider> provider) { m_provider = std::move(provider); }
    RowProvider* provider() const { return m_provider.get(); }
    // Without a resolver, posts and deletes change only the fetched rows.
    void setResolver(std::shared_ptr<Resolver> resolver) { m_resolver = std::move(resolver); }
    Resolver* resolver() const { return m_resolver.get(); }
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }
    bool canModify() const { return isActive() && !m_readOnly; }
    // Runs a post's body (before-post to after-post) inside the owner's
    // transaction; an exception leaving it means the post failed.
    std::function<void(const std::function<void()>& body)> postTransaction;

    // --- fetching -------------------------------------------------------------
    void setFetchWindow(int rows) { m_fetchWindow = qMax(1, rows); }
    int fetchWindow() const { return m_fetchWindow; }
    // Reads up to `rows` more rows (a window when <= 0); returns the rows read.
    int fetchMore(int rows = 0);
    void fetchAll();
    bool isFullyLoaded() const { return m_reader == nullptr; }
    // Fetches until `count` records are visible or all rows are read.
    void ensureFetched(int count);

    // --- fields ---------------------------------------------------------------
    int fieldCount() const { return int(m_fields.size()); }
    Field* field(int index) const { return m_fields[size_t(index)].get(); }
    QList<Field*> fields() const;
    Field* findField(const QString& name) const;   // case-insensitive; nullptr when missing
    Field& fieldByName(const QString& name) const; // raises "Field '%s' not found"
    int fieldIndex(const Field* f) const;
    // Persistent fields, added while closed. Data fields bind to the result
    // column of the same name on every open; without any, default fields are
    // made from the result's columns and dropped at close.
    Field& addField(std::unique_ptr<Field> field);
    Field& addField(std::unique_ptr<Field> field, const QString& name);
    Field& addCalculatedField(std::unique_ptr<Field> field, const QString& name);
    Field& addLookupField(std::unique_ptr<Field> field, const QString& name, const QString& keyFields,
                          DataSet* lookupDataSet, const QString& lookupKeyFields,
                          const QString& lookupResultField);
    void removeField(Field* field);
    void clearFields();
    // Definitions of the last opened result's columns.
    const QVector<FieldDef>& fieldDefs() const { return m_defs; }
    const QVector<sqlclient::ColumnInfo>& columns() const { return m_columns; }
    // The data field bound to a result column, nullptr when no field shows it.
    Field* fieldForColumn(int column) const;

    // --- state ----------------------------------------------------------------
    DataSetState state() const { return m_state; }
    bool isActive() const { return m_state != DataSetState::Inactive; }
    bool isEditing() const { return m_state == DataSetState::Edit; }
    bool isInserting() const { return m_state == DataSetState::Insert; }
    bool isEditingOrInserting() const { return isEditing() || isInserting(); }
    bool isEmpty() const { return !isActive() || m_records.count() == 0; }
    bool isModified() const { return m_modified; }
    // True while a post or cancel of an inserted record runs.
    bool isEndingInsert() const { return m_endingInsert; }
    bool isPosting() const { return m_posting; }

    void open();
    void close();
    void setActive(bool active) { active ? open() : close(); }
    // Re-reads the rows and keeps the current record (by key fields, else by
    // position); first record when it is gone.
    void refresh();

    // --- navigation -----------------------------------------------------------
    void first();
    void last();
    void next() { moveBy(1); }
    void prior() { moveBy(-1); }
    int moveBy(int distance);
    bool bof() const { return m_bof; }
    bool eof() const { return m_eof; }
    int recNo() const { return m_current + 1; } // 1-based, 0 without a record
    void setRecNo(int recNo);
    int recordCount() const { return m_records.count(); } // fetched so far

    // Key fields (";"-list) make bookmarks survive a reopen.
    void setKeyFields(const QString& fields) { m_keyFields = fields; }
    const QString& keyFields() const { return m_keyFields; }
    Bookmark bookmark() const;
    // False (without moving) when the record is gone.
    bool gotoBookmark(const Bookmark& bookmark);
    bool bookmarkValid(const Bookmark& bookmark) const;
    // The bookmark of the fetched record at logical `row`, without moving.
    Bookmark bookmarkAt(int row) const;
    // The id of the fetched record at logical `row` (what bookmarks of this open hold); 0 when none.
    quint64 recordIdAt(int row) const { return row >= 0 && row < m_records.count() ? m_records.id(row) : 0; }
    // The logical row of a bookmark of this open; -1 when gone or older.
    int rowOfBookmark(const Bookmark& bookmark) const;

    // --- editing --------------------------------------------------------------
    void edit();
    void insert();
    void append();
    void post();
    void cancel();
    void deleteRecord();
    // Posts a modified record, cancels an unmodified one.
    void checkBrowseMode();
    // Asks bound editors to write their pending values.
    void updateRecord();

    // --- search ---------------------------------------------------------------
    // keyFields is a ";"-list with one value per field. Reads more rows until the
    // record is found; does not move when nothing matches.
    bool locate(const QString& keyFields, const QVariantList& values, LocateOptions options = {});
    bool locate(const QString& keyField, const QVariant& value, LocateOptions options = {}) {
        return locate(keyField, QVariantList{value}, options);
    }
    // The value(s) of resultFields of the first record matching exactly, without
    // moving; Null when none. Several result fields give a QVariantList.
    // Locate, lookup and bookmark moves read on through a provider's longer
    // lists (RowProvider::loadMore) until the record is found.
    QVariant lookup(const QString& keyFields, const QVariantList& values, const QString& resultFields);

    // --- bound controls ---------------------------------------------------------
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }
    void addLink(DataLink* link);
    void removeLink(DataLink* link);

    // --- record filter ----------------------------------------------------------
    void setFiltered(bool filtered);
    bool isFiltered() const { return m_filtered; }
    // Decides whether the record being filtered (readable through the fields) is shown.
    std::function<bool(DataSet&)> onFilterRecord;
    // Applies a changed filter handler or condition to the fetched rows.
    void refilter();

    // --- master-detail ----------------------------------------------------------
    // Follows the master's current record through `source`: masterFields and
    // detailFields are ";"-lists paired by position. Without onMasterChange the
    // detail shows only its records whose detail fields equal the master's values
    // (text compared ignoring case); with it, the owner reloads the detail.
    void setMasterSource(DataSource* source, const QString& masterFields, const QString& detailFields);
    DataSource* masterSource() const;
    std::function<void(DataSet& detail, const QVariantList& masterValues)> onMasterChange;
    // Called by the link when the master moved or changed.
    void masterChanged();

    // --- reading any fetched record (views) -------------------------------------
    // Runs `fn` with the fields reading the record at logical `row`, without
    // moving the cursor or firing events.
    template <typename Fn> auto withRecord(int row, Fn&& fn) const {
        // A shared copy of the values: the record stays packed, and a nested
        // read of another record cannot pull them away.
        Row values = m_records.peek(row);
        ReadScope scope(*this, &values);
        return fn();
    }
    const Row& recordValues(int row) const { return m_records.row(row); }
    // One field's value of the record at logical `row`, without unpacking the record: for a
    // view reading one column over many rows (a look-up field is read through withRecord).
    QVariant valueAt(int row, const Field& field) const;
    int currentRow() const { return m_current; }
    // Bumped by every open and refresh: rows of an older generation are gone.
    quint64 generation() const { return m_generation; }
    // Bumped whenever rows are inserted, removed or refiltered (not by fetches).
    quint64 structureStamp() const { return m_structureStamp; }

    // --- events -----------------------------------------------------------------
    using Handler = std::function<void(DataSet&)>;
    Handler beforeOpen, afterOpen, beforeClose, afterClose;
    Handler beforeInsert, afterInsert, beforeEdit, afterEdit;
    Handler beforePost, afterPost, beforeCancel, afterCancel;
    Handler beforeDelete, afterDelete, beforeScroll, afterScroll;
    Handler beforeRefresh, afterRefresh;
    Handler onNewRecord, onCalcFields;
    // An error while writing the row: fail (raise it), abort (raise silently) or retry.
    std::function<PostErrorAction(DataSet&, const std::exception&)> onPostError;

    // Used by Field.
    QVariant fieldValue(const Field& field) const;
    void setFieldValue(Field& field, const QVariant& value);
    QVariant fieldOldValue(const Field& field) const;

protected:
    virtual void doBeforeOpen() { fire(beforeOpen); }
    virtual void doAfterOpen() { fire(afterOpen); }
    virtual void doBeforeClose() { fire(beforeClose); }
    virtual void doAfterClose() { fire(afterClose); }
    virtual void doBeforeInsert() { fire(beforeInsert); }
    virtual void doAfterInsert() { fire(afterInsert); }
    virtual void doBeforeEdit() { fire(beforeEdit); }
    virtual void doAfterEdit() { fire(afterEdit); }
    virtual void doBeforePost() { fire(beforePost); }
    virtual void doAfterPost() { fire(afterPost); }
    virtual void doBeforeCancel() { fire(beforeCancel); }
    virtual void doAfterCancel() { fire(afterCancel); }
    virtual void doBeforeDelete() { fire(beforeDelete); }
    virtual void doAfterDelete() { fire(afterDelete); }
    virtual void doBeforeScroll() { fire(beforeScroll); }
    virtual void doAfterScroll() { fire(afterScroll); }
    virtual void doBeforeRefresh() { fire(beforeRefresh); }
    virtual void doAfterRefresh() { fire(afterRefresh); }
    virtual void doOnNewRecord() { fire(onNewRecord); }
    // After every field assignment outside set-key, once the field's own
    // OnChange has run.
    virtual void doFieldChange(Field& field) {}

    void notify(DataEvent::Kind kind, int row = -1, int count = 0, Field* field = nullptr);
    void setState(DataSetState state);

private:
    // Points the fields at another record for a while (views, calc, filter).
    class ReadScope {
    public:
        ReadScope(const DataSet& ds, const Row* row) : m_ds(ds), m_saved(ds.m_readRow) {
            m_ds.m_readRow = const_cast<Row*>(row);
        }
        ~ReadScope() { m_ds.m_readRow = m_saved; }

    private:
        const DataSet& m_ds;
        Row* m_saved;
    };
    // Enters calc-fields or filter state while a handler runs.
    struct StateScope {
        StateScope(DataSet& ds, DataSetState s) : ds(ds), saved(ds.m_state) { ds.m_state = s; }
        ~StateScope() { ds.m_state = saved; }
        DataSet& ds;
        DataSetState saved;
    };

    void fire(const Handler& h) {
        if (h) h(*this);
    }
    void checkActive() const;
    void checkCanModify() const;
    void bindFields();
    void releaseDefaultFields();
    void readRows(int count);
    // Drops what the new rows outdate and tells the views about them.
    void finishRead(int firstNew);
    void calculateFields(Row& row);
    bool acceptRecord(Row& row);
    void applyFilter();
    bool hasRecordFilter() const;
    void moveTo(int row);
    void beginInsert(bool append);
    void writeRow();
    void restoreAfterFailedPost(quint64 id, DataSetState stateBefore, const Row& values, const Row& oldRow,
                                const QBitArray& assigned);
    QList<Field*> fieldList(const QString& names) const;
    // How far a search goes: the fetched rows, every row of the reader, or on
    // through the provider's longer lists.
    enum class SearchReach { Fetched, Reader, LoadMore };
    int findRecord(const QString& keyFields, const QVariantList& values, LocateOptions options,
                   SearchReach reach);
    // Once every row of the reader is in: the provider's longer list, if any.
    bool loadMoreRows();
    int indexedRow(const QString& indexName, const QList<Field*>& keys, const QString& searchedKey);
    QVariant lookupFieldValue(const Field& field) const;
    QVariant rowValue(int row, const Field* field) const;
    void dropLookupIndexes() { ++m_contentStamp; }
    void sendEvent(const DataEvent& e);

    std::shared_ptr<RowProvider> m_provider;
    std::shared_ptr<Resolver> m_resolver;
    std::unique_ptr<RowReader> m_reader;
    std::vector<std::unique_ptr<Field>> m_fields;
    int m_defaultFieldCount = 0;
    QVector<sqlclient::ColumnInfo> m_columns;
    QVector<FieldDef> m_defs;
    int m_rowWidth = 0;
    bool m_hasCalcFields = false;

    RecordBuffer m_records;
    int m_current = -1;
    bool m_bof = true;
    bool m_eof = true;
    mutable Row* m_readRow = nullptr;

    DataSetState m_state = DataSetState::Inactive;
    Row m_oldRow;
    QBitArray m_assigned;
    bool m_modified = false;
    quint64 m_returnAfterInsert = 0; // record current before an insert
    bool m_posting = false;
    bool m_endingInsert = false;
    bool m_readOnly = false;
    bool m_resetting = false; // open or refresh is reloading: no per-fetch notifications
    int m_fetchWindow = 256;
    QString m_keyFields;

    bool m_filtered = false;
    std::unique_ptr<MasterLink> m_masterLink;
    QList<Field*> m_masterDetailFields;
    QVariantList m_masterValues;
    bool m_masterActive = false;

    std::vector<DataLink*> m_links;
    int m_disableCount = 0;
    DataSetState m_stateAtDisable = DataSetState::Inactive;
    bool m_eventWhileDisabled = false;

    quint64 m_generation = 0;
    quint64 m_structureStamp = 0;
    quint64 m_contentStamp = 0;
    struct LookupIndex;
    mutable QHash<QString, std::shared_ptr<LookupIndex>> m_lookupIndexes;
};

} // namespace kvdata
