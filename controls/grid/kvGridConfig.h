#pragma once
// The grid configuration dialog: reshapes a live grid's view (bands, columns, sorting, the
// view's switches) and writes every edit into the view at once; nothing is applied later and
// nothing is stored by the dialog. Pages are tabs: "Bands" (banded views), "Columns", "Series"
// (chart views), "Data Options", "Chart Options" (chart views), "Other Options", "Behavior",
// "Navigator"; which pages and fields show is decided by
// the caller's option sets. An option row shows only when the view has the switch it edits
// (a Q_PROPERTY of that name), so views that gain a switch gain its row.
#include "controls/grid/kvGridConfigTypes.h"

#include <QDialog>
#include <QPointer>

class QTabBar;
class QTabWidget;
class QTableWidget;
class QPushButton;
class QFormLayout;

namespace kv {

class TkvGrid;
class TkvCustomGridTableView;

// The modal results the dialog answers.
enum TkvGridConfigResult : int { gcrOk = 1, gcrCancel = 2 };

class TfrmGridConfigForm : public QDialog {
    Q_OBJECT
public:
    explicit TfrmGridConfigForm(QWidget* AParent = nullptr);

    void SetGrid(TkvGrid* AGrid);
    void SetView(TkvCustomGridTableView* AView);
    void SetBandOptions(TkvGridConfigBandOptions AOptions);
    void SetColumnOptions(TkvGridConfigColumnOptions AOptions);
    void SetSeriesOptions(TkvGridConfigSeriesOptions AOptions);
    void SetDataOptions(TkvGridConfigDataOptions AOptions);
    void SetOtherOptions(TkvGridConfigOtherOptions AOptions);
    void SetBehaviorOptions(TkvGridConfigBehaviorOptions AOptions);
    void SetNavigatorOptions(TkvGridConfigNavigatorOptions AOptions);
    void SetChartOptions(TkvGridConfigChartOptions AOptions);

    TkvCustomGridTableView* CurrentView() const { return m_view; }
    // Fills every page from the current view (edits do nothing meanwhile).
    void ReloadPages();

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    enum Page { pgBands, pgColumns, pgSeries, pgData, pgChart, pgOther, pgBehavior, pgNavigator };
    void FillViewTabs();
    void SelectView(TkvCustomGridTableView* AView);
    void ViewsTabChanged(int AIndex);
    void LoadBands();
    void LoadColumns();
    void LoadOptionPages();
    // The chart view's pages (kvGridConfigChart.cpp).
    void LoadSeries();
    void LoadChartOptions();
    void UpdateBandButtons();
    void AddBand();
    void DeleteBand();
    // After an edit: the pages are filled again once the editor's signal has returned.
    void Edited();
    bool IsBanded() const;
    bool IsCard() const;
    bool IsGridTable() const;
    bool IsDB() const;
    bool IsChart() const;

    QPointer<TkvGrid> m_grid;
    QPointer<TkvCustomGridTableView> m_requested;
    QPointer<TkvCustomGridTableView> m_view;
    QList<QPair<QString, QPointer<TkvCustomGridTableView>>> m_views;
    TkvGridConfigBandOptions m_bands;
    TkvGridConfigColumnOptions m_columns;
    TkvGridConfigSeriesOptions m_series;
    TkvGridConfigDataOptions m_data;
    TkvGridConfigOtherOptions m_other;
    TkvGridConfigBehaviorOptions m_behavior;
    TkvGridConfigNavigatorOptions m_navigator;
    TkvGridConfigChartOptions m_chart;
    bool m_ready = false;
    bool m_reloadQueued = false;

    QTabBar* m_viewTabs;
    QTabWidget* m_pages;
    QTableWidget* m_bandView;
    QTableWidget* m_columnsView;
    QTableWidget* m_seriesView;
    QFormLayout* m_chartForm;
    QFormLayout* m_optionForms[4]; // data, other, behavior, navigator
    QPushButton* m_addBand;
    QPushButton* m_deleteBand;
    QPushButton* m_exit;
};

// Shows the dialog modally on AView (or AGrid's focused view) and answers gcrOk when closed by
// "&Close", gcrCancel by the window's close box or when every option set is empty.
int ShowGridConfig(TkvGrid* AGrid, TkvCustomGridTableView* AView, TkvGridConfigBandOptions ABandOptions,
                   TkvGridConfigColumnOptions AColumnOptions, TkvGridConfigSeriesOptions ASeriesOptions,
                   TkvGridConfigDataOptions ADataOptions, TkvGridConfigOtherOptions AOtherOptions,
                   TkvGridConfigBehaviorOptions ABehaviorOptions,
                   TkvGridConfigNavigatorOptions ANavigatorOptions, TkvGridConfigChartOptions AChartOptions,
                   const QString& ACaption = {}, int AHelpContext = 0);

// The component a form creates to open the dialog on one of its grids.
class TkvGridConfig : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption MEMBER Caption)
    Q_PROPERTY(int HelpContext MEMBER HelpContext)
public:
    explicit TkvGridConfig(QObject* AOwner = nullptr) : QObject(AOwner) {}

    // True when the dialog was closed with "&Close".
    bool Execute();
    int ModalResult() const { return m_result; }

    QString Caption = QStringLiteral("Grid Config");
    int HelpContext = 0;
    QPointer<TkvGrid> Grid;
    QPointer<TkvCustomGridTableView> View;
    TkvGridConfigBandOptions BandOptions = TkvGridConfigBandOptions::AllUpTo(gcobFixedKind);
    // Every member but the minimum width and the column index.
    TkvGridConfigColumnOptions ColumnOptions = TkvGridConfigColumnOptions::FromBits(0x7F77);
    TkvGridConfigSeriesOptions SeriesOptions = TkvGridConfigSeriesOptions::AllUpTo(gcosVisible);
    TkvGridConfigDataOptions DataOptions;
    TkvGridConfigOtherOptions OtherOptions = TkvGridConfigOtherOptions::AllUpTo(gcooIndicator);
    TkvGridConfigBehaviorOptions BehaviorOptions{gcovCellHints};
    TkvGridConfigNavigatorOptions NavigatorOptions;
    TkvGridConfigChartOptions ChartOptions = TkvGridConfigChartOptions::AllUpTo(gcotTittle);

private:
    int m_result = 0;
};

} // namespace kv
