#pragma once
// The parameter grid: the asked rows of a saved filter, the dataset parameters an object declares
// and a caller's extra rows in one borderless grid, one editor per row that fits its type. A form
// keeps one hidden and shows it in the parameter dialog when something must be asked; a panel
// may embed it for good. It turns the answers into SQL literals of a dataset's connection.
#include "forms/filters/kvDataSetParams.h"

#include <functional>
#include <optional>
#include <QWidget>

class QTableWidget;

namespace kv {

class TkvDataSet;
class TkvParams;
class IkvSQLFormatter;

// Row kinds, and their bits in the sets the operations take.
enum TkvParamKind { pkFilterRow = 0, pkDataSetParam = 1, pkExtra = 2 };
constexpr int ParamKindBit(TkvParamKind AKind) {
    return 1 << int(AKind);
}
constexpr int kAllParamKinds = 7;

// How CountParams counts: every value that will be applied (with the silent ones), every row
// that would be shown, or only the rows that must be asked.
enum class TkvParamCountMode { Applied = 0, Shown = 1, MustAsk = 2 };

// The editor a row gets.
enum class TkvParamEditor { Text = 0, Number, Date, Time, Check, Lookup, List, TreeList };

// What a row is made of.
struct TkvParamCreateInfo {
    QString Name;
    QString Caption;
    QString Operator; // "=" when empty; one containing LIKE makes the value a text pattern
    QVariant Value;   // proposed, and what ResetValuesToDefaults returns to
    bool MustAsk = false;
    TkvParamEditor Editor = TkvParamEditor::Text;
    bool WithTime = false;                         // a date editor that keeps the time of day
    QString ListCommandID;                         // List and TreeList: the stored command giving the entries
    QList<QPair<QVariant, QString>> Choices;       // Lookup: the entries as (key, shown text)
    bool FilterOnly = false;                       // a parameter that only a filter text uses
    std::function<void(const QVariant&)> OnChange; // called on each change of the value
};

// One value as it is applied: a pattern or text value is quoted as a text.
struct TkvFilterValue {
    QString Name;
    std::optional<kvdata::FieldType> Type; // none: the value formats as NULL
    bool QuoteAsText = false;
    QVariant Value;
};

// A set of values with the name of the dataset they were asked for (may be empty).
struct TkvFilterValues {
    QString Name;
    QList<TkvFilterValue> Items;
};

// The SQL literal of AValue for AFormatter (the main database when nil): a text quoted with its
// wildcards as LIKE's, else the value (Null as its type's neutral value) formatted for its type;
// "NULL" for a value without a type.
QString FormatParamValue(const TkvFilterValue& AValue, IkvSQLFormatter* AFormatter);

class TfrmFilterParams : public QWidget {
    Q_OBJECT
public:
    explicit TfrmFilterParams(QWidget* AParent = nullptr);
    ~TfrmFilterParams() override;

    // Adds one row; without AFieldType the row takes its editor's type (a list: text keys).
    void AddParam(TkvParamKind AKind, const TkvParamCreateInfo& AInfo,
                  std::optional<kvdata::FieldType> AFieldType = std::nullopt);
    void AddDataSetParam(const TkvParamCreateInfo& AInfo) { AddParam(pkExtra, AInfo); }
    // Removes the rows of the kinds (with AAlsoFilterOnly every filter-only row too); the
    // dataset-parameter kind drops the silent values as well.
    void ClearParams(int AKinds, bool AAlsoFilterOnly);
    void ResetParams(int AKinds) { ClearParams(AKinds, true); }

    // The dataset parameters of AObjectID as rows, the hidden ones as silent values. With
    // ASQL, a shown parameter that neither ASQL nor AFilterText names is left out, and one only
    // AFilterText names is filter-only. Raises the error of a failing command.
    void LoadDataSetParamsEx(const QString& AObjectID, const QString& ASQL, const QString& AFilterText);
    void LoadDataSetParams(const QString& AObjectID) { LoadDataSetParamsEx(AObjectID, {}, {}); }
    void LoadDataSetParamsSql(const QString& AObjectID, const QString& ASQL) {
        LoadDataSetParamsEx(AObjectID, ASQL, {});
    }
    // The asked rows of a saved filter, over ADataSet's columns captioned by the form view
    // AFormViewOrReportID; without a dataset over the default dataset of the report of that
    // id (whose name then names the values). Raises for a row whose column the dataset lacks.
    void LoadFilterRows(const QString& AFormViewOrReportID, const QString& AFilterID,
                        TkvDataSet* ADataSet = nullptr);

    int CountParams(int AKinds, TkvParamCountMode AMode) const;
    // Shows the dataset parameters in the modal parameter dialog when there are any (only
    // those that must be asked with AOnlyMustAsk); true without any or on OK. A cancel keeps
    // the values the rows had before.
    bool ShowParamsDialog(bool AOnlyMustAsk, QWidget* ADialogParent = nullptr);
    // Sets every dataset-parameter value and silent value on ADataSet as a literal of its
    // connection.
    void ApplyParamsToDataSet(kvdata::DataSet* ADataSet);

    TkvFilterValues GetFilterValues() const;
    TkvFilterValues GetDataSetParamValues() const;
    // Null when no row has that name (case ignored).
    QVariant GetParamValue(const QString& AName) const;
    void SetParamValue(const QString& AName, const QVariant& AValue);
    void SaveParamValues(TkvParams& ABag, int AKinds) const;
    void RestoreParamValues(const TkvParams& ABag, int AKinds);
    void ResetValuesToDefaults();
    // Re-reads the entries of every dataset parameter that lists a stored command.
    void RefreshLookupLists();
    // Caption, operator and shown value of every row after the first, joined by ", ".
    QString GetFilterDescription() const;

    int RowCount() const { return int(m_rows.size()); }
    QString RowName(int ARow) const;
    // The value editor of the row (for a dialog that hands out its editors).
    QWidget* RowEditor(int ARow) const;
    // The name of the value set (a report's default dataset after LoadFilterRows).
    QString ValueSetName() const { return m_valueSetName; }

private:
    struct Row;
    int IndexOf(const QString& AName) const;
    void SetRowValue(int ARow, const QVariant& AValue);
    QVariant RowValue(int ARow) const;
    void RemoveRow(int ARow);
    void MakeEditor(int ARow);

    QTableWidget* m_grid;
    std::vector<std::unique_ptr<Row>> m_rows;
    QList<TkvFilterValue> m_silent;
    QString m_valueSetName;
};

} // namespace kv
