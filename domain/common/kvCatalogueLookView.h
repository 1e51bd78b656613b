#pragma once
// The catalogue look-up view: turns an extended lookup combo into a grid list of catalogue items
// with their user code, name and two further codes. The user may drag the columns into another
// order; the leftmost of them is what the box shows and searches, and the list is sorted by it.
// The columns' widths and sort and the list's width go with the owning form's stored layout.
#include <memory>
#include <QPointer>
#include <QString>

namespace kvdata {
class DataSet;
class DataSource;
} // namespace kvdata

namespace kv {

class TkvFormStorage;
class TkvDBExtLookupComboBox;
class TkvExtLookupColumn;
class TkvExtLookupView;

class TkvCatalogueLookView {
public:
    // ADataSet: the catalogue items (catId, catUserCode, lntShortText, catCode, catCode2); not owned.
    TkvCatalogueLookView(TkvDBExtLookupComboBox* ACombo, kvdata::DataSet* ADataSet);
    ~TkvCatalogueLookView();
    TkvCatalogueLookView(const TkvCatalogueLookView&) = delete;
    TkvCatalogueLookView& operator=(const TkvCatalogueLookView&) = delete;

    // The leftmost visible column becomes the list column (the user code unless it is one of
    // the other three).
    void SyncListField();
    // After the user moved a column: the list column again, sorted ascending by it alone.
    void ColumnMoved();
    // Registers the columns' "SortOrder" and "Width" and the list's width with the form storage.
    void RegisterStoredProperties(TkvFormStorage* AStorage);

    TkvExtLookupView* View() const { return m_view; }
    TkvExtLookupColumn* UserCodeColumn() const { return m_userCode; }
    TkvExtLookupColumn* NameColumn() const { return m_name; }
    TkvExtLookupColumn* CodeColumn() const { return m_code; }
    TkvExtLookupColumn* Code2Column() const { return m_code2; }

private:
    kvdata::DataSet* m_dataSet;
    std::unique_ptr<kvdata::DataSource> m_source;
    QPointer<TkvDBExtLookupComboBox> m_combo;
    QPointer<TkvExtLookupView> m_view;
    TkvExtLookupColumn* m_userCode = nullptr;
    TkvExtLookupColumn* m_name = nullptr;
    TkvExtLookupColumn* m_code = nullptr;
    TkvExtLookupColumn* m_code2 = nullptr;
};

} // namespace kv
