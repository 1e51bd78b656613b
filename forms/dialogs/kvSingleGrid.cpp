/*
 * Shows one dataset in an editable grid and, inside a form container, ties it to the other forms
 * there. The constructor builds the grid over an empty data source; Initialize then takes the
 * dataset from the parameters, hooks its events, sets up the columns and reads the rows through
 * Reinitialize. A master reports row changes to the container, and a detail answers that event by
 * setting the parameter ID of its rewritten statement and querying again. Closing leaves the event
 * and closes the dataset, while the destructor restores the dataset's handlers and lets it go.
 */
#include "forms/dialogs/kvSingleGrid.h"

#include "controls/editors/kvLookupComboEdit.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvValueRecords.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "data/dataset/kvDataSet.h"
#include "forms/stores/kvFormStorage.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace kv {

namespace {
const QString kAfterMasterSeek = QStringLiteral("fc_AfterMasterSeek");
} // namespace

TfrmSingleGrid::TfrmSingleGrid(QWidget* AParent) : TkvMDIForm(AParent) {
    m_source = new kvdata::DataSource(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_grid = new TkvGrid(this);
    m_grid->setObjectName(QStringLiteral("grdMasterMain"));
    layout->addWidget(m_grid);
    m_view = static_cast<TkvGridDBTableView*>(m_grid->CreateView(QStringLiteral("DB Table")));
    m_view->setObjectName(QStringLiteral("grdMaster"));
    m_grid->GetLevels()->Add()->SetGridView(m_view);
    m_view->setGridMode(true);
    m_view->showIndicator = true;
    m_view->SetDataSource(m_source);
    m_view->SetOnFocusChangedHook([this](QObject*) { MasterRecordChanged(); });
    // A refused edit or post says so once; the row stays as the user left it.
    m_view->OnDataError = [this](const std::exception& AError) { ShowDataError(AError); };
    m_view->installEventFilter(this);
    connect(m_view, &kvgrid::RecordView::focusedRowChanged, this, [this] { UpdateToolBarState(); });
    connect(m_source, &kvdata::DataSource::stateChanged, this, [this] {
        kvdata::DataSet* ds = DataSet();
        // Grid mode lasts only as long as the insert. The flag is cleared before the mode is
        // switched, so a state change raised by the switch would not come in here again.
        if (m_gridModeForInsert && ds && !ds->isInserting()) {
            m_gridModeForInsert = false;
            m_view->setGridMode(false);
        }
        UpdateToolBarState();
    });
    resize(640, 420);
}

TfrmSingleGrid::~TfrmSingleGrid() {
    // Done while the source and the view still exist, since the dataset is detached from them
    // first.
    ReleaseDataSet();
    // The pointer is null when the window has been destroyed in the meantime or was never passed.
    if (m_restoreMaximized && m_wasMaximized) m_restoreMaximized->showMaximized();
}

kvdata::DataSet* TfrmSingleGrid::DataSet() const {
    return m_dataSet ? m_dataSet->GetDataSet() : nullptr;
}

// A detail field alone is not enough: outside a container, or as its master, the form shows its
// rows unfiltered.
bool TfrmSingleGrid::IsDetailForm() const {
    TkvFormContainer* container = Container();
    return container && !container->IsMasterForm(const_cast<TfrmSingleGrid*>(this)) &&
           !m_detailField.isEmpty();
}

void TfrmSingleGrid::Initialize(TkvParams* AParams) {
    if (m_initialized) {
        // A repeated call only refreshes the rows; hooking the events again would save this form's
        // own handlers as the old ones and make them call themselves.
        Reinitialize(AParams);
        return;
    }
    m_initialized = true;
    QString detail = AParams->GetValue(QStringLiteral("_SingleGridDetailFieldName_")).toString();
    // The text is either a detail field or a pair of detail and master field: "OrderID=ID" gives
    // m_detailField "OrderID" and m_masterField "ID". Without "=" the master field stays empty and
    // MasterKeyValue asks the container for its key.
    if (const qsizetype eq = detail.indexOf(u'='); eq >= 0) {
        m_masterField = detail.mid(eq + 1);
        detail = detail.left(eq);
    }
    m_detailField = detail;
    setWindowTitle(objectName());
    // "cp_EnableDragDrop" waits for drag support in the record view.
    if (auto* window = qobject_cast<QWidget*>(AParams->GetObject(QStringLiteral("cp_RestoreMaximized")))) {
        m_restoreMaximized = window;
        m_wasMaximized = window->isMaximized();
    }

    m_dataSet = dynamic_cast<TkvDataSet*>(AParams->GetObject(QStringLiteral("_SingleGridFormDataSet_")));
    // The cast gives null both for a missing object and for one of another type, so both end here.
    if (!m_dataSet)
        throw Exception(QStringLiteral("Type of Dataset must be %1!").arg(QStringLiteral("TkvDataSet")));
    kvdata::DataSet* ds = m_dataSet->GetDataSet();
    // The dataset's own handlers are kept, called from this form's handlers and put back by
    // ReleaseDataSet.
    m_oldAfterInsert = ds->afterInsert;
    m_oldAfterPost = ds->afterPost;
    m_oldBeforePost = ds->beforePost;
    ds->afterInsert = [this](kvdata::DataSet& d) { DataSetAfterInsert(d); };
    ds->afterPost = [this](kvdata::DataSet& d) { DataSetAfterPost(d); };
    ds->beforePost = [this](kvdata::DataSet& d) { DataSetBeforePost(d); };
    if (!m_dataSet->FieldsCreated()) m_dataSet->CreateFields();
    m_source->setDataSet(ds);
    m_view->SetDataSource(m_source); // binds the view to the source's new dataset
    m_record = std::make_unique<TkvDSAbstractData>(ds);

    SetupColumns();
    // The grid's menus, server sort, footer totals and content styles, and the form's tool bar.
    if (IkvForms* forms = Forms()) {
        forms->SetupGrid(m_grid);
        forms->HookGridContentStyles(m_view);
    }
    if (IkvFormsSys* forms = FormsSys())
        if ((m_toolBar = forms->CreateFormToolBar(this, Container() != nullptr))) {
            m_toolBar->SetGrid(m_view);
            // The default saved filter goes into the statement before the rows are read.
            if (auto* sys = dynamic_cast<IkvToolBarSys*>(m_toolBar)) sys->ApplyDefaultFilter();
        }
    const QString key = m_dataSet->KeyFieldName();
    if (!key.isEmpty()) {
        // The key is left out of the stored default values unless the dataset names its own
        // exceptions; a key "ID" gives "/ID/".
        if (m_dataSet->DefaultValueExceptions.isEmpty())
            m_dataSet->DefaultValueExceptions = u'/' + key + u'/';
        m_view->KeyFieldNames = key;
        // A client-side dataset holds all rows: the view shows them all.
        if (m_dataSet->IsClientSide()) m_view->setGridMode(false);
    }
    auto* storage = dynamic_cast<TkvFormStorage*>(Storage());
    if (storage) storage->AddGridView(m_grid);
    // Has to come before Reinitialize, which sets the parameter ID and reads the first rows with
    // this statement.
    if (IsDetailForm()) RewriteDetailStatement();
    Reinitialize(AParams);
    // The layout was read before the grid existed; it goes on once the columns have their data.
    if (storage) LoadLayout();
    // The list is edited in place from the start; "Edit in grid" locks and unlocks it.
    SetGridReadOnly(false);
}

// Picks an editor for each column: a look-up definition comes first, then the field's data type
// decides between memo and image, and other columns keep what CreateAllItems gave them.
void TfrmSingleGrid::SetupColumns() {
    m_view->CreateAllItems();
    IkvForms* forms = Forms();
    for (int i = 0; i < m_view->columnCount(); ++i) {
        TkvGridColumn* column = m_view->GetColumn(i);
        kvdata::Field* field = DataSet()->findField(column->fieldName());
        if (TkvLookupInfo* info = m_dataSet->FindLookupInfo(column->fieldName())) {
            column->SetPropertiesClassName(QStringLiteral("TkvLookupComboBoxProperties"));
            if (auto* props = qobject_cast<TkvLookupComboBoxProperties*>(column->Properties())) {
                // The column is the parent of the list source, so the source goes away together
                // with the column.
                auto* listSource = new kvdata::DataSource(info->LookupDataSet, column);
                props->SetListSource(listSource);
                props->KeyFieldNames = info->LookupKeyField;
                props->ListFieldNames = info->ResultFields;
                props->DropDownSizeable = true;
                props->ShowHeader = false;
                // Drill-down: the first button calls the form registered for the key field.
                if (forms && forms->HasFormToCallForField(info->KeyField)) {
                    // An existing first button is turned into the ellipsis button, so that index 0
                    // in the click handler is the drill-down in either case.
                    if (props->Buttons().count() == 0) props->Buttons().Add(TkvEditButton::bkEllipsis);
                    props->Buttons().Item(0)->Kind = TkvEditButton::bkEllipsis;
                    props->OnButtonClick = [this](QObject* AEditor, int AIndex) {
                        if (IkvForms* f = Forms(); f && AIndex == 0)
                            f->CallFormFromControl(this, AEditor, true);
                    };
                }
                // Copied for the handlers, which run long after the loop's column variable is
                // gone.
                const QString fieldName = column->fieldName();
                props->OnInitPopup = [this, fieldName](QObject*) {
                    m_dataSet->DoLookup(GetSettingsSection(), fieldName, true);
                };
                props->OnCloseUp = [this, fieldName](QObject*) {
                    m_dataSet->DoLookup(GetSettingsSection(), fieldName, false);
                };
                emit props->PropertiesChanged();
            }
        } else if (field && field->dataType() == kvdata::FieldType::Memo) {
            column->SetPropertiesClassName(QStringLiteral("TkvBlobEditProperties"));
        } else if (field && (field->dataType() == kvdata::FieldType::Blob ||
                             field->dataType() == kvdata::FieldType::Graphic)) {
            column->SetPropertiesClassName(QStringLiteral("TkvImageProperties"));
        }
        // The link field holds the master's key in each row, so it is not shown;
        // DataSetAfterInsert fills it for new rows.
        if (IsDetailForm() && column->fieldName().compare(m_detailField, Qt::CaseInsensitive) == 0) {
            column->setVisible(false);
            column->setHidden(true);
        }
    }
}

// Adds the link to the master to the statement. With the detail field OrderID, a condition "A=1 OR
// B=2" becomes "WHERE (A=1 OR B=2) AND OrderID=#ID#"; without the parentheses the AND would bind
// to B=2 alone and rows of other masters would show. Each run adds the condition once more, so it
// is called only in the first Initialize.
void TfrmSingleGrid::RewriteDetailStatement() {
    IkvDS* ds = m_dataSet->DS();
    auto parser = DB()->CreateSelectParser(ds->GetSQL());
    QString where = QStringLiteral(" WHERE ");
    if (parser->HasWhere()) where += u'(' + parser->GetWhereCondition() + QStringLiteral(") AND ");
    where += m_detailField + QStringLiteral("=#ID#");
    QString sql = parser->GetHead() + parser->GetSelectPart() + parser->GetFrom() + where;
    if (parser->HasGroupBy()) sql += parser->GetGroupBy();
    if (parser->HasOrderBy()) sql += parser->GetOrderBy();
    sql += parser->GetTail();
    m_dataSet->SetSQL(sql);
}

// Brings the rows up to date for a first or repeated call. A detail sets its master key before the
// query, because the statement needs the parameter ID, and then listens for further moves of the
// master.
void TfrmSingleGrid::Reinitialize(TkvParams* AParams) {
    if (IsDetailForm()) {
        AfterMasterSeek(nullptr);
        Container()->AddEventHandler(kAfterMasterSeek,
                                     TkvPropertyEvent(this, &TfrmSingleGrid::AfterMasterSeek));
    }
    m_dataSet->TryRequery(true);
    const QVariant locate = AParams ? AParams->GetValue(QStringLiteral("LocateID")) : QVariant();
    kvdata::DataSet* ds = DataSet();
    // Without a LocateID, without a key field or when the row is not found, the form starts on the
    // first row; a successful locate leaves the found row current.
    if (VarIsClear(locate) || m_dataSet->KeyFieldName().isEmpty() ||
        !ds->locate(m_dataSet->KeyFieldName(), locate))
        if (ds->isActive()) ds->first();
    m_defValues.Load(LayoutObjectID());
}

bool TfrmSingleGrid::ReinitializeAndShow(TkvParams* AParams, bool AKeepPosition) {
    return TkvMDIForm::ReinitializeAndShow(AParams, AKeepPosition);
}

// The master's value a detail is linked to: the named master field if the parameters gave one,
// else the container's general key. Null also stands for a form outside a container.
QVariant TfrmSingleGrid::MasterKeyValue() {
    TkvFormContainer* container = Container();
    if (!container || container->IsMasterInserting()) return Null();
    if (!m_masterField.isEmpty()) return container->GetMasterFieldValue(m_masterField);
    return container->GetValue(QStringLiteral("fc_MasterKeyValue"));
}

void TfrmSingleGrid::AfterMasterSeek(QObject*) {
    kvdata::DataSet* ds = DataSet();
    const bool wasOpen = ds->isActive();
    m_dataSet->DS()->SetParam(QStringLiteral("ID"), DB()->VarToSQL(MasterKeyValue()));
    // A closed dataset only receives the parameter and uses it at its next query; an open one is
    // read again and goes to its first row, since the old position belonged to another master.
    if (wasOpen) {
        m_dataSet->TryRequery(true);
        if (ds->isActive()) ds->first();
    }
}

void TfrmSingleGrid::MasterRecordChanged() {
    TkvFormContainer* container = Container();
    // Runs at each change of the focused row, so standalone forms and details leave here at once.
    if (!container || !container->IsMasterForm(this)) return;
    container->RequeryDetail();
    container->FireEvent(kAfterMasterSeek, this);
}

void TfrmSingleGrid::DataSetAfterInsert(kvdata::DataSet& ADataSet) {
    // Stored defaults go in first, so that none of them can replace the master's key set next. The
    // dataset's own handler runs last and sees both.
    m_defValues.ApplyDefaultValues(&ADataSet, true, QString(), QString(), this);
    if (IsDetailForm())
        if (kvdata::Field* f = ADataSet.findField(m_detailField)) f->setValue(MasterKeyValue());
    if (m_oldAfterInsert) m_oldAfterInsert(ADataSet);
}

void TfrmSingleGrid::DataSetBeforePost(kvdata::DataSet& ADataSet) {
    if (m_oldBeforePost) m_oldBeforePost(ADataSet);
}

void TfrmSingleGrid::DataSetAfterPost(kvdata::DataSet& ADataSet) {
    if (m_oldAfterPost) m_oldAfterPost(ADataSet);
    // Any form of the container but the master reports its post, even one without a detail field;
    // this is a wider test than IsDetailForm.
    if (TkvFormContainer* container = Container(); container && !container->IsMasterForm(this))
        container->FireEvent(QStringLiteral("fc_DetailChanged"), this);
}

void TfrmSingleGrid::SaveDefaultValues() {
    if (!m_dataSet) return;
    // Reinitialize normally loads the store; this covers a save before that.
    if (!m_defValues.IsLoaded()) m_defValues.Load(LayoutObjectID());
    m_defValues.StoreDefaultValues(DataSet(), QString(), m_dataSet->DefaultValueFields,
                                   m_dataSet->DefaultValueExceptions);
}

bool TfrmSingleGrid::GetParamValue(const QString& AName, QVariant& AValue) {
    if (AName.compare(QLatin1String(":Filter"), Qt::CaseInsensitive) != 0 || !m_dataSet)
        return TkvMDIForm::GetParamValue(AName, AValue);
    kvdata::DataSet* ds = DataSet();
    const QString key = m_dataSet->KeyFieldName();
    // Reads the dataset's current row, which is why the loop below makes each selected row current
    // before asking for its key; the last one visited stays current.
    auto keyText = [&] {
        const QVariant v = ds->fieldByName(key).value();
        return v.typeId() == QMetaType::QString ? QuoteString(v.toString(), true, true) : VarToStr(v);
    };
    QStringList keys;
    const int count = m_view->selectedCount();
    // With no selection the current row counts as selected. An empty dataset gives an empty text,
    // and the call still answers true. Numeric keys 3 and 7 give "3,7".
    if (count == 0 && !ds->isEmpty()) keys << keyText();
    for (int i = 0; i < count; ++i) {
        m_view->GotoSelectedRecord(i);
        keys << keyText();
    }
    AValue = keys.join(u',');
    return true;
}

void TfrmSingleGrid::Notify(const QString& AEvent, QObject* AParam) {
    // Handled here completely: the base does not see this event once there is a dataset.
    if (AEvent == QLatin1String("can_CallInitialization") && m_dataSet) {
        m_dataSet->TryRequery(true);
        return;
    }
    TkvMDIForm::Notify(AEvent, AParam);
}

IkvAbstractData* TfrmSingleGrid::GetAbstractData() {
    // Null until Initialize has run; the form keeps ownership of the record.
    return m_record.get();
}

void TfrmSingleGrid::closeEvent(QCloseEvent* AEvent) {
    TkvMDIForm::closeEvent(AEvent);
    // The base decides first, so a refused close leaves the form linked to its master and the
    // dataset open.
    if (!AEvent->isAccepted()) return;
    if (IsDetailForm())
        Container()->RemoveEventHandler(kAfterMasterSeek,
                                        TkvPropertyEvent(this, &TfrmSingleGrid::AfterMasterSeek));
    if (kvdata::DataSet* ds = DataSet()) {
        // Only this handler is taken off here; ReleaseDataSet later puts the dataset's original
        // ones back.
        ds->afterInsert = nullptr;
        ds->close();
    }
}

// The order matters: the handlers that capture this form come off first, then the source lets go
// of the dataset, and only then may it be deleted. Clearing the pointer makes a second call do
// nothing, as does a dataset already destroyed elsewhere.
void TfrmSingleGrid::ReleaseDataSet() {
    if (!m_dataSet) return;
    kvdata::DataSet* ds = DataSet();
    ds->afterInsert = m_oldAfterInsert;
    ds->afterPost = m_oldAfterPost;
    ds->beforePost = m_oldBeforePost;
    m_source->setDataSet(nullptr);
    if (OwnsDataSet()) delete m_dataSet.data();
    m_dataSet = nullptr;
}

} // namespace kv
