#pragma once
// The saved-filter part of a form's tool bar: the combo of the saved filters of the bound
// dataset, applying one (its asked rows asked first), the default filter chosen when the form
// opens, the filter manager, and the column filters of the grid menus cancelled from the bar.
// The current filter lives in the dataset's statement composer; the combo follows it.
#include "forms/filters/kvFilterParams.h"

#include <functional>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QComboBox;
class QLabel;
class QMenu;

namespace kvdata {
class DataSet;
}

namespace kv {

class IkvSqlParamProvider;

// One saved filter of the list.
struct TkvFilterListItem {
    QString ID;
    QString Name;
    QString Filter;
    bool Default = false;
    int Type = 1;
    QString OwnerGroup;
};

// What the filters ask of their form.
struct TkvFilterHost {
    std::function<QString()> SettingsSection = [] { return QString(); };
    std::function<QString()> FormID = [] { return QString(); };
    // The "CtxDefaultFilter" the form was opened with (Null: none).
    std::function<QVariant()> ContextDefaultFilter = [] { return QVariant(); };
    std::function<IkvSqlParamProvider*()> ParamProvider = [] { return nullptr; };
    std::function<void()> ReexpandAfterReopen;
    // The dataset parameters of the bound dataset: whether any is shown to the user, and asking
    // them (AOnlyMustAsk: only those without a proposal or asked every time) and setting them on
    // the dataset. True when the user did not cancel.
    std::function<bool(kvdata::DataSet* ADataSet)> HasVisibleDataSetParams = [](kvdata::DataSet*) {
        return false;
    };
    std::function<bool(kvdata::DataSet* ADataSet, bool AOnlyMustAsk)> AskDataSetParams =
        [](kvdata::DataSet*, bool) { return true; };
    // Applying a saved filter: its asked rows (ARows, answered in place) and the dataset
    // parameters its statement and AFilterText name are asked in one dialog (flags below), the
    // parameters set on the dataset on OK. False when cancelled: rows and parameters unchanged.
    // Not set: only the rows are asked.
    std::function<bool(kvdata::DataSet* ADataSet, const QString& AFilterText,
                       QList<filters::AskedValue>& ARows, int AFlags)>
        AskFilterParams;
};

// Bit value 1: apply even when the filter is the current one, and propose the answers given
// the last time (of the filter's rows by row number, of the parameters by code).
constexpr int kFilterApplyAgain = 1;
constexpr int kFilterKeepAnswers = 1;
// Bit value 2: the dialog opens when there is any parameter to show, not only one that must be
// asked.
constexpr int kFilterShowAllParams = 2;

class TkvToolBarFilters : public QObject {
    Q_OBJECT
public:
    // The combo and its picture are children of AParent, for the bar to place.
    TkvToolBarFilters(QWidget* AParent, TkvFilterHost AHost);

    QComboBox* Combo() const { return m_combo; }
    QLabel* Image() const { return m_image; }
    // The drop-down list of the column filters (rebuilt each time it opens).
    QMenu* CancelMenu() const { return m_cancelMenu; }

    // A new dataset: the list is read again for it. AGridName names the dataset when it has
    // no name yet.
    void Bind(kvdata::DataSet* ADataSet, const QString& AGridName);
    kvdata::DataSet* DataSet() const { return m_dataSet; }
    void ReloadFilters();
    bool IsListOpen() const { return m_listOpen; }
    const QList<TkvFilterListItem>& List() const { return m_list; }
    // The combo's filter id; Null when none is chosen.
    QVariant Value() const;
    void SetValue(const QVariant& AValue);

    void ChooseFilter(const QVariant& AValue, int AFlags);
    bool ApplyFilter(const QString& AFilterID, QString AFilterText, int AFlags);
    void ClearFilter();
    // The form's default filter when it opens; False when the user cancelled asked values.
    bool ApplyDefaultFilter();

    // The four commands of the bar.
    void EditFilters();
    void RefreshFilter();
    void CancelFilter() { ChooseFilter(QVariant(), 0); }
    void CancelAllColumnFilters();
    void CancelColumnFilter(int AIndex);

    // Enabled states of the combo and commands (ALocked: the edit sheet holds the filters).
    bool ComboEnabled(bool ALocked) const;
    bool CanEdit(bool ALocked) const;
    bool CanRefresh(bool ALocked) const;
    bool CanCancel(bool ALocked) const;
    bool CanCancelAll(bool ALocked) const;
    bool IsVisible() const { return m_visible; }
    // The flag only: the bar shows or hides the combo's items.
    void SetVisible(bool AVisible);

signals:
    // The current filter or the column filters changed (the bar refreshes its states).
    void Changed();

private:
    // The asked rows of the filter and the dataset parameters, answered by the user; the rows'
    // answers put into AText. False when cancelled.
    bool AskParams(const QString& AFilterID, QString& AText, int AFlags);
    // The columns the filter's rows may name, with the look-up lists of look-up columns.
    QList<filters::FilterColumn> ColumnsForRows(QHash<QString, filters::FilterLookupList>* ALookups);
    const TkvFilterListItem* Find(const QVariant& AID) const;
    void Requery(bool AReopen);
    // Reopens on the new condition and stays on the current record when the first rows read
    // hold it; otherwise the first record becomes current.
    void RequeryNearPosition();
    void BuildCancelMenu();

    TkvFilterHost m_host;
    QComboBox* m_combo;
    QLabel* m_image;
    QMenu* m_cancelMenu;
    kvdata::DataSet* m_dataSet = nullptr;
    QList<TkvFilterListItem> m_list;
    // The answers to the rows of the filter applied last (kept until the filter is removed).
    QList<filters::AskedValue> m_lastRows;
    bool m_listOpen = false;
    bool m_visible = true;
};

} // namespace kv
