/*
 * Makes the CirPath column of a single grid a button that calls a node picker, and writes the node
 * picked back into the row together with its path. PickNode calls the form with a hidden marker
 * widget as the calling control, and BeforeCallForm and ReturnValue compare with that marker to
 * tell this call from the grid's other calls. The subclass supplies the node column, the day of
 * the path and the picker's values; the path text itself is computed by the database.
 */
#include "domain/assets/kvNodePathGrid.h"

#include "controls/editors/kvEditProperties.h"
#include "controls/editors/kvMaskEdit.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvTypes.h"
#include "data/dataset/kvDataSet.h"
#include "domain/common/kvDomainGlobals.h"
#include "forms/service/kvFormCall.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace kv {

namespace {

// A long path (line, machine, component, task) reads whole in a column this many characters wide.
constexpr int kPathChars = 64;

// The numbers name arguments, not places in the text: %0 is the node, %1 the language, %2 the path
// type and %3 the day. A change here must keep to the order of the argument list in ReturnValue.
const QString kPathSql = QStringLiteral("SELECT dbo.GetCirPath(dbo.GetE2eFromCir(%0:s,%3:s),%1:d,%2:d)");

} // namespace

TfrmNodePathGrid::TfrmNodePathGrid(QWidget* AParent) : TfrmSingleGrid(AParent) {
    // The marker stays hidden and serves only as an identity to compare with; as a child of the
    // form it goes when the form goes.
    m_marker = new QWidget(this);
    m_marker->setObjectName(QStringLiteral("PathMarker"));
    m_marker->hide();
}

void TfrmNodePathGrid::Initialize(TkvParams* AParams) {
    // The widths go on the fields before the grid makes its columns from them; a layout the user
    // stored is read afterwards and wins.
    if (auto* data =
            dynamic_cast<TkvDataSet*>(AParams->GetObject(QStringLiteral("_SingleGridFormDataSet_")))) {
        // The widths are set on field objects, so these must exist before SizeFields looks for
        // them by name.
        if (!data->FieldsCreated()) data->CreateFields();
        SizeFields(data->GetDataSet());
    }
    TfrmSingleGrid::Initialize(AParams);
    TkvGridColumn* path = View()->GetColumnByFieldName(QStringLiteral("CirPath"));
    if (!path) return;
    // The class is chosen before Properties() is read, so that the read-only flag and the button
    // go to the properties of a button edit.
    path->SetPropertiesClassName(QStringLiteral("TkvButtonEditProperties"));
    TkvCustomEditProperties* props = path->Properties();
    props->SetReadOnly(true);
    // An ellipsis is added only where the column has no button yet; the click handler ignores the
    // index, so each button calls the picker.
    if (props->Buttons().count() == 0) props->Buttons().Add(TkvEditButton::bkEllipsis);
    props->OnButtonClick = [this](QObject*, int) { PickNode(); };
    emit props->PropertiesChanged();
}

void TfrmNodePathGrid::SizeFields(kvdata::DataSet* ADataSet) {
    if (kvdata::Field* path = ADataSet->findField(QStringLiteral("CirPath")))
        path->setDisplayWidth(kPathChars);
}

// Null also when this form is the container's master itself, since it then has no master above it
// to ask.
QVariant TfrmNodePathGrid::MasterValue(const QString& AFieldName) const {
    TkvFormContainer* container = Container();
    if (!container || container->IsMasterForm(const_cast<TfrmNodePathGrid*>(this))) return Null();
    return container->GetMasterFieldValue(AFieldName);
}

// Null covers a closed or empty dataset and an unknown field as well as a Null value; the caller
// cannot tell them apart.
QVariant TfrmNodePathGrid::RowValue(const QString& AFieldName) const {
    kvdata::DataSet* ds = DataSet();
    kvdata::Field* f = ds && ds->isActive() && !ds->isEmpty() ? ds->findField(AFieldName) : nullptr;
    return f ? f->value() : Null();
}

bool TfrmNodePathGrid::MayPick() {
    return !(Forms() && Forms()->IsGridReadOnly(View()));
}

void TfrmNodePathGrid::PickNode() {
    if (IkvForms* forms = Forms())
        forms->CallForm(this, m_marker, QStringLiteral("_cirId"), QStringLiteral("cirId"), MayPick());
}

// The result is true on both paths. AHandled alone tells that the values were set here, and for
// other controls it is left as it came.
bool TfrmNodePathGrid::BeforeCallForm(const QString&, quint8, bool& AHandled, IkvFormParamsHandler* AHandler,
                                      TkvParams*, QWidget* AControl, kvdata::Field*) {
    if (AControl != m_marker || !AHandler) return true;
    SetPickerValues(AHandler);
    AHandled = true;
    return true;
}

// For the marker, AFieldName and ACheck play no part: the node is read from the source's cirId.
bool TfrmNodePathGrid::ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) {
    if (GetCallingControl() != m_marker) return TfrmSingleGrid::ReturnValue(ASource, AFieldName, ACheck);
    kvdata::DataSet* ds = DataSet();
    if (!ds || !ASource) return true;
    // The path cell's editor, whose button called the tree, still shows the old path: the cell is
    // read-only, so it closes without writing and the cell shows the node picked.
    TkvGridDBTableView* view = View();
    if (view->activeEditor() &&
        view->focusedColumn() == view->GetColumnByFieldName(QStringLiteral("CirPath")))
        view->closeEditor(false);
    // Both fields need the row in edit state. Nothing is posted here, so the node and its path
    // stay pending together in the row's edit.
    if (!ds->isEditingOrInserting()) ds->edit();
    const QVariant node = ASource->GetFieldValue(QStringLiteral("cirId"));
    ds->fieldByName(NodeField()).setValue(node);
    IkvDomainGlobals* globals = DomainGlobals();
    QVariant path;
    DB()->QueryVariant(
        Format(kPathSql, {DB()->VarToSQL(node), App()->GetLangID(),
                          globals ? globals->MachineryPathType() : 0, DB()->DateToSQL(PathDate())}),
        path);
    ds->fieldByName(QStringLiteral("CirPath")).setValue(path);
    return true;
}

} // namespace kv
