#pragma once
// The framework's table views on the record view: the DB table view bound to a data source
// (grid mode or loaded mode), and the unbound table view over an in-memory record store.
// Both create framework columns, paint and edit cells through the editor properties of their
// columns, call the focus hook after the focused record changed, and go to the n-th selected
// record by bookmark in grid mode.
#include "controls/base/kvHooks.h"
#include "controls/grid/kvGridColumn.h"
#include "core/interfaces/kvKitIntrospect.h"
#include "platform/data/DataSource.h"
#include "platform/grid/GridExport.h"
#include "platform/grid/GridNavigator.h"
#include "platform/grid/RecordView.h"

#include <memory>

namespace kvdata {
class VectorRowProvider;
}

namespace kv {

class TkvCustomGridTableView : public kvgrid::RecordView, public IkvKitIntrospect {
    Q_OBJECT
    Q_PROPERTY(bool GridMode READ isGridMode WRITE setGridMode)
    Q_PROPERTY(QString KeyFieldNames MEMBER KeyFieldNames)
    // The view switches by their option names (configuration dialog, property paths).
    Q_PROPERTY(bool Footer READ showFooter WRITE setShowFooter)
    Q_PROPERTY(bool Header READ OptHeader WRITE SetOptHeader)
    Q_PROPERTY(bool Indicator READ OptIndicator WRITE SetOptIndicator)
    Q_PROPERTY(bool MultiSelect MEMBER multiSelect)
    Q_PROPERTY(bool IncSearch MEMBER incSearch)
    Q_PROPERTY(bool CellHints MEMBER cellHints)
    Q_PROPERTY(bool GroupByBox READ showGroupByBox WRITE setShowGroupByBox)
    // 0 invisible, 1 always visible, 2 visible when expanded (the configuration's list order).
    Q_PROPERTY(int GroupFooters READ OptGroupFooters WRITE SetOptGroupFooters)
    Q_PROPERTY(int BestFitMaxRecordCount MEMBER bestFitMaxRecordCount)
    Q_PROPERTY(bool NewItemRow READ showNewItemRow WRITE setShowNewItemRow)
    Q_PROPERTY(bool PreviewVisible READ isPreviewVisible WRITE setPreviewVisible)
    Q_PROPERTY(bool Navigator READ showNavigator WRITE SetShowNavigator)
    Q_PROPERTY(int NavigatorOffset READ OptNavigatorOffset WRITE SetOptNavigatorOffset)
    Q_PROPERTY(bool NavigatorConfirmDelete READ OptNavigatorConfirmDelete WRITE SetOptNavigatorConfirmDelete)
    Q_PROPERTY(bool NavigatorHints READ OptNavigatorHints WRITE SetOptNavigatorHints)
    // The navigator's buttons, one switch each.
    Q_PROPERTY(bool NavigatorFirstVisible READ NavFirst WRITE SetNavFirst)
    Q_PROPERTY(bool NavigatorPriorPageVisible READ NavPriorPage WRITE SetNavPriorPage)
    Q_PROPERTY(bool NavigatorPriorVisible READ NavPrior WRITE SetNavPrior)
    Q_PROPERTY(bool NavigatorNextVisible READ NavNext WRITE SetNavNext)
    Q_PROPERTY(bool NavigatorNextPageVisible READ NavNextPage WRITE SetNavNextPage)
    Q_PROPERTY(bool NavigatorLastVisible READ NavLast WRITE SetNavLast)
    Q_PROPERTY(bool NavigatorInsertVisible READ NavInsert WRITE SetNavInsert)
    Q_PROPERTY(bool NavigatorDeleteVisible READ NavDelete WRITE SetNavDelete)
    Q_PROPERTY(bool NavigatorEditVisible READ NavEdit WRITE SetNavEdit)
    Q_PROPERTY(bool NavigatorPostVisible READ NavPost WRITE SetNavPost)
    Q_PROPERTY(bool NavigatorCancelVisible READ NavCancel WRITE SetNavCancel)
    Q_PROPERTY(bool NavigatorRefreshVisible READ NavRefresh WRITE SetNavRefresh)
    Q_PROPERTY(bool NavigatorSaveBookmarkVisible READ NavSaveBookmark WRITE SetNavSaveBookmark)
    Q_PROPERTY(bool NavigatorGotoBookmarkVisible READ NavGotoBookmark WRITE SetNavGotoBookmark)
    Q_PROPERTY(bool NavigatorFilterVisible READ NavFilter WRITE SetNavFilter)

public:
    explicit TkvCustomGridTableView(QWidget* AParent = nullptr);

    // Columns of the view's column class.
    TkvGridColumn* CreateColumn();
    TkvGridColumn* GetColumn(int AIndex) const;
    TkvGridColumn* GetColumnByFieldName(const QString& AFieldName) const; // nullptr when none
    // One column per field, named by the view's name and the field's, editor by the field's type.
    void CreateAllItems();

    // The focus hook (one handler; empty removes it).
    IkvFocusEvents& FocusEvents() { return m_focusEvents; }
    void SetOnFocusChangedHook(const std::function<void(QObject*)>& AHook) {
        m_focusEvents.FocusedRecordChanged = AHook;
    }
    std::function<void(QObject*)> GetOnFocusChangedHook() const { return m_focusEvents.FocusedRecordChanged; }
    // Makes the AIndex-th selected record (selection order) current.
    void GotoSelectedRecord(int AIndex) { gotoSelectedRecord(AIndex); }

    QString KeyFieldNames;
    bool OptHeader() const { return showHeader; }
    void SetOptHeader(bool AValue) {
        showHeader = AValue;
        relayout();
    }
    int OptGroupFooters() const {
        const kvgrid::GroupFooterMode mode = groupFooters();
        return mode == kvgrid::GroupFooterMode::AlwaysVisible         ? 1
               : mode == kvgrid::GroupFooterMode::VisibleWhenExpanded ? 2
                                                                      : 0;
    }
    void SetOptGroupFooters(int AValue) {
        setGroupFooters(AValue == 1   ? kvgrid::GroupFooterMode::AlwaysVisible
                        : AValue == 2 ? kvgrid::GroupFooterMode::VisibleWhenExpanded
                                      : kvgrid::GroupFooterMode::Invisible);
    }
    bool OptIndicator() const { return showIndicator; }
    void SetOptIndicator(bool AValue) {
        showIndicator = AValue;
        relayout();
    }

    void SetShowNavigator(bool AShow);
    int OptNavigatorOffset() const { return m_navigatorOffset; }
    void SetOptNavigatorOffset(int AValue);
    bool OptNavigatorConfirmDelete() const { return m_navigatorConfirmDelete; }
    void SetOptNavigatorConfirmDelete(bool AValue);
    bool OptNavigatorHints() const { return m_navigatorHints; }
    void SetOptNavigatorHints(bool AValue);
    // A navigator button's switch (the navigator is made only when one is shown).
    bool NavButton(kvgrid::GridNavigator::Button AButton) const;
    void SetNavButton(kvgrid::GridNavigator::Button AButton, bool AVisible);
    bool NavFirst() const { return NavButton(kvgrid::GridNavigator::First); }
    void SetNavFirst(bool AOn) { SetNavButton(kvgrid::GridNavigator::First, AOn); }
    bool NavPriorPage() const { return NavButton(kvgrid::GridNavigator::PriorPage); }
    void SetNavPriorPage(bool AOn) { SetNavButton(kvgrid::GridNavigator::PriorPage, AOn); }
    bool NavPrior() const { return NavButton(kvgrid::GridNavigator::Prior); }
    void SetNavPrior(bool AOn) { SetNavButton(kvgrid::GridNavigator::Prior, AOn); }
    bool NavNext() const { return NavButton(kvgrid::GridNavigator::Next); }
    void SetNavNext(bool AOn) { SetNavButton(kvgrid::GridNavigator::Next, AOn); }
    bool NavNextPage() const { return NavButton(kvgrid::GridNavigator::NextPage); }
    void SetNavNextPage(bool AOn) { SetNavButton(kvgrid::GridNavigator::NextPage, AOn); }
    bool NavLast() const { return NavButton(kvgrid::GridNavigator::Last); }
    void SetNavLast(bool AOn) { SetNavButton(kvgrid::GridNavigator::Last, AOn); }
    bool NavInsert() const { return NavButton(kvgrid::GridNavigator::Insert); }
    void SetNavInsert(bool AOn) { SetNavButton(kvgrid::GridNavigator::Insert, AOn); }
    bool NavDelete() const { return NavButton(kvgrid::GridNavigator::Delete); }
    void SetNavDelete(bool AOn) { SetNavButton(kvgrid::GridNavigator::Delete, AOn); }
    bool NavEdit() const { return NavButton(kvgrid::GridNavigator::Edit); }
    void SetNavEdit(bool AOn) { SetNavButton(kvgrid::GridNavigator::Edit, AOn); }
    bool NavPost() const { return NavButton(kvgrid::GridNavigator::Post); }
    void SetNavPost(bool AOn) { SetNavButton(kvgrid::GridNavigator::Post, AOn); }
    bool NavCancel() const { return NavButton(kvgrid::GridNavigator::Cancel); }
    void SetNavCancel(bool AOn) { SetNavButton(kvgrid::GridNavigator::Cancel, AOn); }
    bool NavRefresh() const { return NavButton(kvgrid::GridNavigator::Refresh); }
    void SetNavRefresh(bool AOn) { SetNavButton(kvgrid::GridNavigator::Refresh, AOn); }
    bool NavSaveBookmark() const { return NavButton(kvgrid::GridNavigator::SaveBookmark); }
    void SetNavSaveBookmark(bool AOn) { SetNavButton(kvgrid::GridNavigator::SaveBookmark, AOn); }
    bool NavGotoBookmark() const { return NavButton(kvgrid::GridNavigator::GotoBookmark); }
    void SetNavGotoBookmark(bool AOn) { SetNavButton(kvgrid::GridNavigator::GotoBookmark, AOn); }
    bool NavFilter() const { return NavButton(kvgrid::GridNavigator::Filter); }
    void SetNavFilter(bool AOn) { SetNavButton(kvgrid::GridNavigator::Filter, AOn); }

    // What an export of the view writes: its visible columns and all its records.
    virtual kvgrid::ExportTable ExportCells();

    // IkvKitIntrospect.
    kvdata::DataSet* KitDataSet() override { return dataSet(); }
    QString KitViewName() override { return objectName(); }
    QObject* KitGridRecordAtCursor() override;
    QObject* KitFocusedColumn() override { return focusedColumn(); }
    void KitFocusFirstColumn() override;
    bool KitGoto(TkvKitNavigation AWhere) override;
    QVariant KitStoreFocus(bool ARelative) override;
    void KitRestoreFocus(const QVariant& AToken, bool ARelative) override;

protected:
    virtual TkvGridColumn* NewColumn() { return new TkvGridColumn; }
    // The component owning the view's items (names are unique among its components).
    QObject* Owner() const;

private:
    kvgrid::GridNavigator* Navigator(); // made with the view's switches applied
    IkvFocusEvents m_focusEvents;
    QObject* m_recordAtCursor = nullptr;
    int m_navigatorOffset = 50;
    bool m_navigatorConfirmDelete = true;
    bool m_navigatorHints = false;
};

// The DB table view: a data controller bound to a data source.
class TkvGridDBTableView : public TkvCustomGridTableView {
    Q_OBJECT
public:
    explicit TkvGridDBTableView(QWidget* AParent = nullptr);
    ~TkvGridDBTableView() override;

    void SetDataSource(kvdata::DataSource* ASource);
    kvdata::DataSource* DataSource() const { return m_source; }
    kvdata::DataSource* KitDataSource() override { return m_source; }
    // A read-only link edits no cell (an open in-grid editor is closed without posting).
    void KitSetLinkReadOnly(bool AReadOnly) override;
    bool IsLinkReadOnly() const { return m_linkReadOnly; }
    // Errors of fetches and cell edits under the view (the program's message box by default).
    std::function<void(const std::exception&)> OnDataError;

protected:
    TkvGridColumn* NewColumn() override { return new TkvGridDBColumn; }
    // After SetDataSource: views that read the data themselves follow the new source.
    virtual void DataSourceChanged() {}

private:
    void Rebind();
    void FieldsBound();
    QPointer<kvdata::DataSource> m_source;
    std::unique_ptr<kvdata::DataSetModel> m_model;
    bool m_linkReadOnly = false;
};

// The unbound table view: records held by the view, one value per column.
class TkvGridTableView : public TkvCustomGridTableView {
    Q_OBJECT
public:
    explicit TkvGridTableView(QWidget* AParent = nullptr);
    ~TkvGridTableView() override;

    // The data controller of an unbound view.
    int RecordCount() const;
    int AppendRecord(); // the new record's index
    void DeleteRecord(int ARecordIndex);
    void SetValue(int ARecordIndex, int AItemIndex, const QVariant& AValue);
    QVariant GetValue(int ARecordIndex, int AItemIndex) const;
    int FocusedRecordIndex() const { return modelRow(focusedRow()); }
    QList<int> SelectedRecordIndexes() const; // in row order

private:
    void Reload();
    std::shared_ptr<kvdata::VectorRowProvider> m_rows;
    std::unique_ptr<kvdata::DataSet> m_store;
    std::unique_ptr<kvdata::DataSetModel> m_model;
};

} // namespace kv
