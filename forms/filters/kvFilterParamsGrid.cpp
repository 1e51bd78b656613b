/*
 * Keeps the rows of a parameter grid in step with their table rows and editor widgets. Declared
 * dataset parameters, saved filter rows and a caller's extra rows go through AddParam; an edit
 * then travels from the widget through WatchEditor into Row::Value, and the value getters read
 * that field, not the widget. Hidden dataset parameters have no row and wait in m_silent until
 * values are counted or applied. For a report, load the dataset parameters before the filter rows,
 * because LoadFilterRows opens the report's dataset with the values held at that moment.
 */
#include "forms/filters/kvFilterParamsGrid.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvProperties.h"
#include "core/util/kvStrings.h"
#include "data/dataset/kvDataSet.h"
#include "forms/filters/kvFilterListValues.h"
#include "forms/filters/kvFilterObject.h"
#include "forms/filters/kvFilterParamsDialog.h"
#include "forms/filters/kvFilterStore.h"
#include "platform/data/DataSet.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>
#include <stdexcept>

namespace kv {

using kvdata::FieldType;

// State of one grid row, kept in m_rows at the index of its table row. Value is the authority: the
// widget is built from it and writes back to it, so a widget can be replaced without losing the
// answer.
struct TfrmFilterParams::Row {
    TkvParamKind Kind = pkExtra;
    bool MustAsk = false;
    QString Name, Caption, Operator;
    std::optional<FieldType> Type;
    bool Pattern = false;
    // Set once by AddParam; edits touch Value alone, so ResetValuesToDefaults can return here.
    QVariant Default;
    QVariant Value;
    bool FilterOnly = false;
    TkvParamEditor Editor = TkvParamEditor::Text;
    QString ListCommandID;
    QList<QPair<QVariant, QString>> Choices;
    std::function<void(const QVariant&)> OnChange;
    QWidget* ValueEditor = nullptr; // owned by the grid's cell

    // GetFilterDescription uses this to decide whether the shown text must be looked up in Choices
    // or is the value's own text.
    bool IsList() const {
        return Editor == TkvParamEditor::Lookup || Editor == TkvParamEditor::List ||
               Editor == TkvParamEditor::TreeList;
    }
    // Copies the row into the form that the editor helpers and literal formatting work with.
    // Editor is not among the copied fields, so the widget depends on what is passed here, such as
    // Type and Choices; changing Editor alone does not change the widget.
    filters::AskedValue Asked() const {
        filters::AskedValue v;
        v.Name = Name;
        v.Caption = Caption;
        v.Operator = Operator;
        v.Type = Type.value_or(FieldType::String);
        v.Value = Value;
        v.Pattern = Pattern;
        v.Choices = Choices;
        return v;
    }
};

namespace {

enum Column { colParamName, colParamOper, colParamValue };

// Used when AddParam is given no field type. A Date editor yields DateTime if WithTime is set and
// Date otherwise; Lookup, List, TreeList and Text fall through to String.
FieldType TypeOfEditor(const TkvParamCreateInfo& AInfo) {
    switch (AInfo.Editor) {
    case TkvParamEditor::Number:
        return FieldType::Float;
    case TkvParamEditor::Date:
        return AInfo.WithTime ? FieldType::DateTime : FieldType::Date;
    case TkvParamEditor::Time:
        return FieldType::Time;
    case TkvParamEditor::Check:
        return FieldType::Boolean;
    default:
        return FieldType::String;
    }
}

// Maps a parameter's display code to an editor, so 4 gives Date and 6 gives TreeList. A code
// outside 2 to 6 ends as Text instead of failing.
TkvParamEditor EditorOfDspType(int ADspType) {
    switch (ADspType) {
    case 2:
        return TkvParamEditor::Number;
    case 3:
        return TkvParamEditor::Check;
    case 4:
        return TkvParamEditor::Date;
    case 5:
        return TkvParamEditor::List;
    case 6:
        return TkvParamEditor::TreeList;
    default:
        return TkvParamEditor::Text;
    }
}

// Calls AChanged whenever the user changes what AEditor shows.
void WatchEditor(QWidget* AEditor, const std::function<void()>& AChanged) {
    // Each connection uses the editor itself as context object, so it ends when the editor is
    // deleted. A new kind of editor widget needs a branch here, or its edits never reach
    // Row::Value.
    if (auto* e = qobject_cast<QComboBox*>(AEditor))
        QObject::connect(e, &QComboBox::currentIndexChanged, e, [AChanged](int) { AChanged(); });
    else if (auto* e = qobject_cast<QCheckBox*>(AEditor))
        QObject::connect(e, &QCheckBox::stateChanged, e, [AChanged](int) { AChanged(); });
    else if (auto* e = qobject_cast<QSpinBox*>(AEditor))
        QObject::connect(e, &QSpinBox::valueChanged, e, [AChanged](int) { AChanged(); });
    else if (auto* e = qobject_cast<QDoubleSpinBox*>(AEditor))
        QObject::connect(e, &QDoubleSpinBox::valueChanged, e, [AChanged](double) { AChanged(); });
    else if (auto* e = qobject_cast<QDateTimeEdit*>(AEditor))
        QObject::connect(e, &QDateTimeEdit::dateTimeChanged, e, [AChanged](const QDateTime&) { AChanged(); });
    else if (auto* e = qobject_cast<QLineEdit*>(AEditor))
        QObject::connect(e, &QLineEdit::textChanged, e, [AChanged](const QString&) { AChanged(); });
}

} // namespace

// QuoteAsText travels as the Pattern flag, so a plain text parameter and a LIKE pattern take the
// same route through AskedValueLiteral. The type is tested first because it is dereferenced right
// after.
QString FormatParamValue(const TkvFilterValue& AValue, IkvSQLFormatter* AFormatter) {
    if (!AValue.Type) return QStringLiteral("NULL");
    filters::AskedValue v;
    v.Type = *AValue.Type;
    v.Value = AValue.Value;
    v.Pattern = AValue.QuoteAsText;
    return filters::AskedValueLiteral(v, AFormatter ? AFormatter : static_cast<IkvSQLFormatter*>(DB()));
}

TfrmFilterParams::TfrmFilterParams(QWidget* AParent) : QWidget(AParent), m_grid(new QTableWidget(this)) {
    setObjectName(QStringLiteral("frmFilterParams"));
    // Without this the widget would not paint its Window colour, and the white palette set below
    // would have no visible effect.
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    resize(312, 213);
    m_grid->setObjectName(QStringLiteral("grdParamsMain"));
    m_grid->setColumnCount(3);
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    // Table row i must stay m_rows[i]; sorting would reorder the table only and attach answers to
    // the wrong rows.
    m_grid->setSortingEnabled(false);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    // Cells are not edited in place; input goes through the widgets set into the value column.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->horizontalHeader()->setSectionResizeMode(colParamName, QHeaderView::Stretch);
    m_grid->horizontalHeader()->setSectionResizeMode(colParamOper, QHeaderView::Fixed);
    m_grid->horizontalHeader()->setSectionResizeMode(colParamValue, QHeaderView::Stretch);
    m_grid->setColumnWidth(colParamOper, 55);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);
}

// Defined here, where Row is complete, because destroying m_rows deletes Row objects and the
// header only forward declares that type.
TfrmFilterParams::~TfrmFilterParams() = default;

// Builds the row, inserts its caption and operator cells at the end of the table, then stores it
// and creates the value editor. AInfo.Value becomes both the current value and the default.
void TfrmFilterParams::AddParam(TkvParamKind AKind, const TkvParamCreateInfo& AInfo,
                                std::optional<FieldType> AFieldType) {
    auto row = std::make_unique<Row>();
    row->Kind = AKind;
    row->MustAsk = AInfo.MustAsk;
    row->Name = AInfo.Name;
    row->Caption = AInfo.Caption;
    row->Operator = AInfo.Operator.trimmed().isEmpty() ? QStringLiteral("=") : AInfo.Operator.trimmed();
    row->Type = AFieldType ? AFieldType : std::optional<FieldType>(TypeOfEditor(AInfo));
    // Upper-casing first makes "like" and "not like" count as patterns too.
    row->Pattern = row->Operator.toUpper().contains(QLatin1String("LIKE"));
    row->Default = AInfo.Value;
    row->Value = AInfo.Value;
    row->FilterOnly = AInfo.FilterOnly;
    row->Editor = AInfo.Editor;
    row->ListCommandID = AInfo.ListCommandID;
    row->Choices = AInfo.Choices;
    row->OnChange = AInfo.OnChange;
    const int at = m_grid->rowCount();
    m_grid->insertRow(at);
    auto* caption = new QTableWidgetItem(row->Caption);
    caption->setFlags(Qt::ItemIsEnabled);
    auto* oper = new QTableWidgetItem(row->Operator);
    oper->setFlags(Qt::ItemIsEnabled);
    oper->setTextAlignment(Qt::AlignCenter);
    m_grid->setItem(at, colParamName, caption);
    m_grid->setItem(at, colParamOper, oper);
    // The row has to be in m_rows before MakeEditor runs, since that looks it up by index.
    m_rows.push_back(std::move(row));
    MakeEditor(at);
}

// Creates the value widget from the row's current state and puts it into the value cell, replacing
// an earlier one. Anything that changes Value or Choices from code has to call this, or the grid
// goes on showing the old state.
void TfrmFilterParams::MakeEditor(int ARow) {
    Row& row = *m_rows[size_t(ARow)];
    QWidget* editor = MakeAskedValueEditor(row.Asked());
    editor->setObjectName(QStringLiteral("edParam_") + row.Name);
    // The row is found again by its editor: rows before it may have gone meanwhile.
    WatchEditor(editor, [this, editor] {
        for (const auto& r : m_rows) {
            if (r->ValueEditor != editor) continue;
            // The value is stored before OnChange runs, so a callback that reads the grid sees the
            // new answer. The return after it matters as well: a callback may add or remove rows,
            // and the loop's iterators would not survive that.
            r->Value = AskedEditorValue(editor, r->Asked());
            if (r->OnChange) r->OnChange(r->Value);
            return;
        }
    });
    // From here on the previous widget matches no row, so a late signal from it is ignored.
    row.ValueEditor = editor;
    m_grid->setCellWidget(ARow, colParamValue, editor);
}

// Both containers drop the same index together. The table deletes the cell's editor, and the erase
// frees the Row.
void TfrmFilterParams::RemoveRow(int ARow) {
    m_grid->removeRow(ARow);
    m_rows.erase(m_rows.begin() + ARow);
}

// AKinds is a bit set: 1 for filter rows, 2 for dataset parameters, 4 for extra rows, so 5 removes
// the first and last kinds. With AAlsoFilterOnly, a row marked FilterOnly goes even if its kind is
// not in the set.
void TfrmFilterParams::ClearParams(int AKinds, bool AAlsoFilterOnly) {
    // Runs from the end, because each removal shifts the rows after it and a forward loop would
    // skip the next one.
    for (int i = RowCount() - 1; i >= 0; --i) {
        const Row& row = *m_rows[size_t(i)];
        if ((AKinds & ParamKindBit(row.Kind)) || (AAlsoFilterOnly && row.FilterOnly)) RemoveRow(i);
    }
    if (AKinds & ParamKindBit(pkDataSetParam)) m_silent.clear();
}

// Replaces the previous dataset parameters, silent ones included, even if AObjectID is empty and
// nothing is loaded afterwards. Rows of other kinds stay.
void TfrmFilterParams::LoadDataSetParamsEx(const QString& AObjectID, const QString& ASQL,
                                           const QString& AFilterText) {
    ClearParams(ParamKindBit(pkDataSetParam), false);
    if (AObjectID.trimmed().isEmpty()) return;
    QStringList inStatement;
    if (HasTools()) Tools()->GetMacroNames(inStatement, ASQL);
    const QList<filters::DataSetParam> params = filters::LoadDataSetParams(AObjectID, ASQL, AFilterText);
    for (const filters::DataSetParam& p : params) {
        // A hidden parameter is never shown, but its value still has to reach the dataset, so it
        // is kept aside with name, type and value only.
        if (p.Hidden) {
            m_silent << TkvFilterValue{p.Value.Name, p.Value.Type, false, p.Value.Value};
            continue;
        }
        TkvParamCreateInfo info;
        info.Name = p.Value.Name;
        info.Caption = p.Value.Caption;
        info.Operator = QStringLiteral("=");
        info.Value = p.Value.Value;
        info.MustAsk = p.MustAsk;
        info.Editor = EditorOfDspType(p.DspType);
        info.WithTime = true;
        info.ListCommandID = p.ListCommandID;
        info.Choices = p.Value.Choices;
        // If ASQL names parameter A and only the filter text names B, A gets false and B true. B
        // then disappears with the filter when ClearParams is called with AAlsoFilterOnly.
        info.FilterOnly = !inStatement.contains(p.Value.Name, Qt::CaseInsensitive);
        AddParam(pkDataSetParam, info, p.Value.Type);
    }
}

// Works in three steps: find a dataset that can name and type the columns, read the column list
// from it, then turn the saved rows that must be asked into grid rows. Old filter rows are removed
// first, so after an exception the grid holds none.
void TfrmFilterParams::LoadFilterRows(const QString& AFormViewOrReportID, const QString& AFilterID,
                                      TkvDataSet* ADataSet) {
    // With either id blank there is no filter, so parameters that only a filter text uses are
    // cleared along with the filter rows.
    const bool oneEmpty = AFormViewOrReportID.trimmed().isEmpty() || AFilterID.trimmed().isEmpty();
    ClearParams(ParamKindBit(pkFilterRow), oneEmpty);
    if (oneEmpty || !HasDB() || !HasApp()) return;

    QHash<QString, filters::FilterLookupList> lookups;
    QList<filters::FilterColumn> columns;
    std::unique_ptr<TkvDataSet> report;
    std::shared_ptr<IkvDSFactory> factory;
    TkvDataSet* data = ADataSet;
    if (!data) {
        // A report: its default dataset, read without rows, names and types the columns.
        std::unique_ptr<kvdata::DataSet> def(DB()->CreateDataSet(
            QStringLiteral(
                "SELECT S.sqcCommand,S.sqcDefParams,D.dstName,S.sqc_conID FROM [_DataSets] D INNER JOIN "
                "[_Reports2DataSets] R ON R.rep2dst_dstID=D.dstID INNER JOIN [_SqlCommands] S ON "
                "S.sqcID=D.dst_sqcID WHERE D.dstType=2 AND R.rep2dst_repID=%1 AND D.dstValid<>0 AND "
                "R.rep2dstValid=1 AND R.rep2dstDefault<>0")
                .arg(QuoteString(AFormViewOrReportID.trimmed())),
            false, true));
        def->open();
        if (def->isEmpty()) return;
        // Only the first matching dataset is used, should the report have several defaults.
        def->first();
        QString statement = def->fieldByName(QStringLiteral("sqcCommand")).asString();
        if (statement.trimmed().isEmpty()) return;
        m_valueSetName = def->fieldByName(QStringLiteral("dstName")).asString().trimmed();
        const QString connection = def->fieldByName(QStringLiteral("sqc_conID")).asString().trimmed();
        if (!connection.isEmpty()) factory = DB()->CreateConnectionFactory(connection);
        if (HasTools()) statement = Tools()->ExpandMacros(statement, nullptr, true);
        report = std::make_unique<TkvDataSet>(statement, QString(), false, 0, QString(), true, factory.get());
        const QString defParams = def->fieldByName(QStringLiteral("sqcDefParams")).asString();
        if (!defParams.trimmed().isEmpty()) report->DS()->SetParams(defParams);
        // Runs after the stored default parameters have been set, so the values held by the grid
        // are put on top of them before the dataset opens.
        ApplyParamsToDataSet(report->GetDataSet());
        data = report.get();
    }
    kvdata::DataSet* raw = data->GetDataSet();
    IkvSQL* sql = data->DEO() ? data->DEO()->GetSQLObject() : nullptr;
    // The dataset is opened for its columns alone if it is closed and has no fields yet. The
    // empty-result switch keeps that opening from fetching rows, and it has to be undone on each
    // way out, or the caller's next opening would come back empty.
    const bool probe = sql && !raw->isActive() && raw->fields().isEmpty();
    if (probe) sql->SetEmptyResult(true);
    try {
        if (!raw->isActive()) raw->open();
        QString formView = AFormViewOrReportID.trimmed();
        // For a report the id passed in is the report's own, while the column captions belong to a
        // form view, so the form view's id is read from _Reports first.
        if (report)
            DB()->QueryString(QStringLiteral("SELECT rep_frmID FROM _Reports WHERE repID=") +
                                  QuoteString(formView),
                              formView);
        columns = filters::AllowedColumns(data, formView.trimmed(), QString(), &lookups);
        // If the form view yields no columns, the dataset's own fields are used instead.
        if (columns.isEmpty()) columns = filters::DataSetColumns(raw, &lookups);
    } catch (...) {
        // Closes the dataset and resets the switch before passing the error on, so a failed probe
        // leaves the caller's dataset as it was found.
        if (probe) {
            raw->close();
            sql->SetEmptyResult(false);
        }
        throw;
    }
    if (probe) {
        raw->close();
        sql->SetEmptyResult(false);
    }

    filters::FilterStore store(DB(), App());
    const QList<filters::FilterRow> rows = store.LoadRows(AFilterID.trimmed());
    QStringList skipped;
    QList<filters::AskedValue> values = filters::AskedRowsOf(rows, columns, &skipped, &lookups);
    // A saved row without a matching column stops the load. This comes before the first AddParam,
    // so a filter is never shown with some of its questions left out.
    if (!skipped.isEmpty()) throw std::runtime_error(skipped.first().toStdString());
    filters::FillAskedFromCommands(values, rows);
    for (const filters::AskedValue& v : std::as_const(values)) {
        TkvParamCreateInfo info;
        info.Name = v.Name;
        info.Caption = v.Caption;
        info.Operator = v.Operator;
        info.Value = v.Value;
        info.MustAsk = true;
        info.Choices = v.Choices;
        info.Editor = v.Choices.isEmpty() ? TkvParamEditor::Text : TkvParamEditor::Lookup;
        AddParam(pkFilterRow, info, v.Type);
    }
}

// With two dataset rows, one of them MustAsk, and one silent value, the dataset kind counts 3 as
// Applied, 2 as Shown and 1 as MustAsk. Filter and extra rows count in each mode, whatever their
// MustAsk says.
int TfrmFilterParams::CountParams(int AKinds, TkvParamCountMode AMode) const {
    int n = 0;
    for (const auto& row : m_rows) {
        if (!(AKinds & ParamKindBit(row->Kind))) continue;
        if (AMode == TkvParamCountMode::MustAsk && row->Kind == pkDataSetParam && !row->MustAsk) continue;
        ++n;
    }
    if (AMode == TkvParamCountMode::Applied && (AKinds & ParamKindBit(pkDataSetParam)))
        n += int(m_silent.size());
    return n;
}

bool TfrmFilterParams::ShowParamsDialog(bool AOnlyMustAsk, QWidget* ADialogParent) {
    if (CountParams(ParamKindBit(pkDataSetParam),
                    AOnlyMustAsk ? TkvParamCountMode::MustAsk : TkvParamCountMode::Shown) == 0)
        return true;
    // Edits go straight into Row::Value while the dialog is open, so a cancel can only be undone
    // from this copy.
    QList<QVariant> before;
    for (const auto& row : m_rows)
        before << row->Value;
    bool answered = false;
    {
        // The inner block destroys the dialog before values are put back, because restoring a
        // value replaces its editor widget.
        TfrmFilterDialog dialog(this, ADialogParent);
        answered = dialog.exec() == QDialog::Accepted;
    }
    // Rows whose value did not change keep their widget. The index test against the copy covers a
    // row count that changed in the meantime.
    if (!answered)
        for (int i = 0; i < RowCount() && i < before.size(); ++i)
            if (m_rows[size_t(i)]->Value != before[i]) SetRowValue(i, before[i]);
    return answered;
}

void TfrmFilterParams::ApplyParamsToDataSet(kvdata::DataSet* ADataSet) {
    IkvDS* ds = ADataSet ? AsDS(ADataSet, true) : nullptr;
    if (!ds || CountParams(ParamKindBit(pkDataSetParam), TkvParamCountMode::Applied) == 0) return;
    IkvDEO* deo = AsDEO(ADataSet, true);
    // Literals are written by the connection the dataset runs on, if it has its own factory, and
    // by the main database otherwise, since formatting may differ between them.
    IkvSQLFormatter* formatter =
        deo && deo->GetFactory() ? static_cast<IkvSQLFormatter*>(deo->GetFactory()) : DB();
    for (const TkvFilterValue& v : GetDataSetParamValues().Items)
        ds->SetParam(v.Name, FormatParamValue(v, formatter));
}

// Items come in grid order, and only a LIKE operator sets the text flag here.
TkvFilterValues TfrmFilterParams::GetFilterValues() const {
    TkvFilterValues out{m_valueSetName, {}};
    for (const auto& row : m_rows)
        if (row->Kind == pkFilterRow)
            out.Items << TkvFilterValue{row->Name, row->Type, row->Pattern, row->Value};
    return out;
}

TkvFilterValues TfrmFilterParams::GetDataSetParamValues() const {
    TkvFilterValues out{m_valueSetName, {}};
    for (const auto& row : m_rows) {
        if (row->Kind != pkDataSetParam) continue;
        // String parameters are flagged as text even without LIKE, unlike the filter values above.
        const bool text = row->Type == FieldType::String || row->Type == FieldType::WideString;
        out.Items << TkvFilterValue{row->Name, row->Type, row->Pattern || text, row->Value};
    }
    out.Items << m_silent;
    return out;
}

// Returns the first match, so with duplicate names the later rows cannot be reached by name. The
// -1 for an unknown name is out of range for RowValue and SetRowValue, which answer with null and
// with no action.
int TfrmFilterParams::IndexOf(const QString& AName) const {
    for (int i = 0; i < RowCount(); ++i)
        if (m_rows[size_t(i)]->Name.compare(AName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant TfrmFilterParams::RowValue(int ARow) const {
    return ARow < 0 || ARow >= RowCount() ? QVariant() : m_rows[size_t(ARow)]->Value;
}

// Rebuilds the editor so that it shows the new value. The change watcher is attached to the
// finished widget, so setting a value this way does not call OnChange.
void TfrmFilterParams::SetRowValue(int ARow, const QVariant& AValue) {
    if (ARow < 0 || ARow >= RowCount()) return;
    m_rows[size_t(ARow)]->Value = AValue;
    MakeEditor(ARow);
}

QVariant TfrmFilterParams::GetParamValue(const QString& AName) const {
    return RowValue(IndexOf(AName));
}

void TfrmFilterParams::SetParamValue(const QString& AName, const QVariant& AValue) {
    SetRowValue(IndexOf(AName), AValue);
}

// The bag is emptied first, so it ends up with the chosen kinds only and keeps nothing from an
// earlier save.
void TfrmFilterParams::SaveParamValues(TkvParams& ABag, int AKinds) const {
    ABag.Clear();
    for (const auto& row : m_rows)
        if (AKinds & ParamKindBit(row->Kind)) ABag.SetValue(row->Name, row->Value);
}

// An empty bag changes nothing, and a row whose name is missing from the bag keeps its current
// value.
void TfrmFilterParams::RestoreParamValues(const TkvParams& ABag, int AKinds) {
    if (ABag.Count() == 0) return;
    for (int i = 0; i < RowCount(); ++i) {
        const Row& row = *m_rows[size_t(i)];
        if ((AKinds & ParamKindBit(row.Kind)) && ABag.Exists(row.Name))
            SetRowValue(i, ABag.GetValue(row.Name));
    }
}

void TfrmFilterParams::ResetValuesToDefaults() {
    for (int i = 0; i < RowCount(); ++i)
        SetRowValue(i, m_rows[size_t(i)]->Default);
}

void TfrmFilterParams::RefreshLookupLists() {
    for (int i = 0; i < RowCount(); ++i) {
        Row& row = *m_rows[size_t(i)];
        if (row.Kind != pkDataSetParam || row.Editor != TkvParamEditor::List || row.ListCommandID.isEmpty())
            continue;
        // The widget was built from the old entries, so it is made again; the row's value is kept
        // and handed to the new one.
        row.Choices = filters::ListCommandChoices(row.ListCommandID);
        MakeEditor(i);
    }
}

// A null value, or a list key without a matching entry, leaves the shown part empty, so caption
// and operator still appear. Keys are compared as text, which lets a number 5 match a stored "5".
QString TfrmFilterParams::GetFilterDescription() const {
    QStringList entries;
    for (int i = 1; i < RowCount(); ++i) {
        const Row& row = *m_rows[size_t(i)];
        QString shown;
        if (row.IsList()) {
            for (const auto& choice : row.Choices)
                if (!row.Value.isNull() && choice.first.toString() == row.Value.toString()) {
                    // An entry's text may hold several parts separated by semicolons, and only the
                    // first is shown: "North;N1" gives "North".
                    shown = choice.second.section(QLatin1Char(';'), 0, 0);
                    break;
                }
        } else if (!row.Value.isNull()) {
            shown = row.Value.toString();
        }
        entries << row.Caption + QLatin1Char(' ') + row.Operator + QLatin1Char(' ') + shown;
    }
    return entries.join(QStringLiteral(", "));
}

QString TfrmFilterParams::RowName(int ARow) const {
    return ARow < 0 || ARow >= RowCount() ? QString() : m_rows[size_t(ARow)]->Name;
}

QWidget* TfrmFilterParams::RowEditor(int ARow) const {
    return ARow < 0 || ARow >= RowCount() ? nullptr : m_rows[size_t(ARow)]->ValueEditor;
}

} // namespace kv
