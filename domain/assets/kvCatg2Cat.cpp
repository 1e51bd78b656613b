/*
 * Keeps the rows that list a catalogue item under further groups, in a grid whose path cell opens
 * the group list. PickGroup calls that list with m_marker as the calling control, and
 * BeforeCallForm, ChooseFormToCall and ReturnValue recognise the call by this pointer. A chosen
 * group is checked by RefuseListedGroup when it is returned and again before the row is posted.
 */
#include "domain/assets/kvCatg2Cat.h"

#include "controls/editors/kvMaskEdit.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvProperties.h"
#include "core/util/kvVariants.h"
#include "domain/common/kvDomainGlobals.h"
#include "forms/containers/kvFormContainer.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace kv {

namespace {

const QString kGroup = QStringLiteral("c2c_catgId");
const QString kPath = QStringLiteral("CatgPath");
const QString kItem = QStringLiteral("c2c_catId");
const QString kKey = QStringLiteral("c2cID");
// Another row of the item (%0:s) with the group (%1:s) than the row %2:s.
const QString kListedSql =
    QStringLiteral("SELECT COUNT(*) FROM Catg2Cat WHERE c2c_catId=%0:s AND c2c_catgId=%1:s AND c2cID<>%2:s");

} // namespace

TfrmCatg2Cat::TfrmCatg2Cat(QWidget* AParent) : TfrmSingleGrid(AParent) {}

TfrmCatg2Cat::~TfrmCatg2Cat() = default;

void TfrmCatg2Cat::Initialize(TkvParams* AParams) {
    // Made once and kept: a call is matched by this pointer, so a second Initialize must not
    // replace it.
    if (!m_marker) {
        m_marker = std::make_unique<QWidget>();
        m_marker->setObjectName(QStringLiteral("CatgPathPicker"));
    }
    TfrmSingleGrid::Initialize(AParams);
    if (!View()) return;
    if (TkvGridColumn* path = View()->GetColumnByFieldName(kPath)) {
        path->SetPropertiesClassName(QStringLiteral("TkvButtonEditProperties"));
        if (auto* props = qobject_cast<TkvButtonEditProperties*>(path->Properties())) {
            // The path cannot be typed, as it has to change together with c2c_catgId, which
            // ReturnValue sees to.
            props->SetReadOnly(true);
            // Buttons that are there already are kept, so a repeated Initialize does not add a
            // second one.
            if (props->Buttons().count() == 0) props->Buttons().Add(TkvEditButton::bkEllipsis);
            props->OnButtonClick = [this](QObject*, int) { PickGroup(); };
            emit props->PropertiesChanged();
        }
    }
    if (TkvGridColumn* group = View()->GetColumnByFieldName(kGroup)) {
        group->setVisible(false);
        group->setHidden(true);
    }
}

void TfrmCatg2Cat::NewRecord() {
    TkvFormContainer* container = Container();
    // When this form is itself the master there is no item above it to take catId from, so that
    // case is refused as well.
    if (!container || container->IsMasterForm(this) ||
        VarIsBlank(container->GetMasterFieldValue(QStringLiteral("catId")))) {
        Prompt(QStringLiteral("Alternative groups can be added only to a catalogue item."), mtInformation,
               {mbOK});
        return;
    }
    TfrmSingleGrid::NewRecord();
}

// The list opens from a locked or read-only grid too; the last argument tells the call whether the
// grid takes edits.
void TfrmCatg2Cat::PickGroup() {
    if (IkvForms* forms = Forms())
        forms->CallForm(this, m_marker.get(), QStringLiteral("_catgId"), QStringLiteral("catgId"),
                        GridEditingAllowed() && !IsGridLocked());
}

bool TfrmCatg2Cat::ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) {
    // A return that the path button did not ask for belongs to the base grid.
    if (!m_marker || GetCallingControl() != m_marker.get() || !ASource)
        return TfrmSingleGrid::ReturnValue(ASource, AFieldName, ACheck);
    kvdata::DataSet* rows = DataSet();
    if (!rows || !rows->isActive()) return false;
    // An open cell editor would show the path it started with.
    if (View()) View()->closeEditor(false);
    const QVariant group = ASource->GetFieldValue(QStringLiteral("catgId"));
    // The list stays open for another choice.
    if (RefuseListedGroup(group)) return false;
    // Only now does the row go into edit, so a refused group leaves it untouched.
    if (!rows->isEditingOrInserting()) rows->edit();
    rows->fieldByName(kGroup).setValue(group);
    // The server builds the path for the current language, and it is written beside the key so
    // that the cell agrees with the new group before the row is posted.
    QVariant path;
    DB()->QueryVariant(Format(QStringLiteral("SELECT dbo.GetCatGroupPath(%1:s,%0:d,2)"),
                              {App()->GetLangID(), DB()->VarToSQL(group)}),
                       path);
    rows->fieldByName(kPath).setValue(path);
    return true;
}

bool TfrmCatg2Cat::RefuseListedGroup(const QVariant& AGroup) {
    kvdata::DataSet* rows = DataSet();
    kvdata::Field* itemField = rows && rows->isActive() ? rows->findField(kItem) : nullptr;
    kvdata::Field* keyField = rows && rows->isActive() ? rows->findField(kKey) : nullptr;
    // With no group or no columns to compare there is nothing to refuse, so a blank group passes
    // this check.
    if (VarIsBlank(AGroup) || !itemField || !keyField) return false;
    // A new row takes its item from the master when it is posted.
    QVariant item = itemField->value();
    if (VarIsBlank(item) && Container()) item = Container()->GetMasterFieldValue(QStringLiteral("catId"));
    if (VarIsBlank(item)) return false;
    // The row's own key is left out of the count. For example, row 5 with group 12 may be given
    // group 12 again, but it is refused group 14 when row 6 of the same item holds that one.
    const int listed = DB()->QueryInteger(Format(kListedSql, {DB()->VarToSQL(item), DB()->VarToSQL(AGroup),
                                                              DB()->VarToSQL(VarToStr(keyField->value()))}));
    if (listed == 0) return false;
    Prompt(QStringLiteral("The item is listed in this group already."), mtInformation, {mbOK});
    return true;
}

void TfrmCatg2Cat::DataSetBeforePost(kvdata::DataSet& ADataSet) {
    TfrmSingleGrid::DataSetBeforePost(ADataSet);
    // RefuseListedGroup has told the user why, so the Abort only has to stop the post. The check
    // is repeated here because the row can reach the post by ways other than the picker.
    if (RefuseListedGroup(ADataSet.fieldByName(kGroup).value())) throw kvp::Abort();
}

bool TfrmCatg2Cat::BeforeCallForm(const QString& AFormName, quint8, bool& AHandled, IkvFormParamsHandler*,
                                  TkvParams* AParams, QWidget* AControl, kvdata::Field* AField) {
    Q_UNUSED(AFormName);
    // A call from the marker counts, and so does one for a field named "_catgId", whichever
    // control makes it.
    const bool groupCall =
        (m_marker && AControl == m_marker.get()) ||
        (AField && AField->fieldName().compare(QStringLiteral("_catgId"), Qt::CaseInsensitive) == 0);
    // The group list opens on the row's present group.
    if (groupCall && AParams) {
        kvdata::DataSet* rows = DataSet();
        kvdata::Field* group = rows ? rows->findField(kGroup) : nullptr;
        AParams->SetValue(QStringLiteral("LocateID"), group ? group->value() : Null());
        AHandled = true;
    }
    return true;
}

void TfrmCatg2Cat::ChooseFormToCall(QWidget* AControl, const QStringList& ACandidates, bool& AHandled,
                                    int& AIndex) {
    if (!m_marker || AControl != m_marker.get()) return;
    // The group list of the item's stand type, when its default component names one; otherwise the
    // registry chooses as for any call.
    const QVariant component =
        Container() ? Container()->GetMasterFieldValue(QStringLiteral("catDefault_ccId")) : QVariant();
    kvdata::DataSet* components = DomainGlobals() ? DomainGlobals()->ComponentsLookup() : nullptr;
    if (VarIsBlank(component) || !components) return;
    const QString listForm = VarToStr(components->lookup(QStringLiteral("ccId"), {component},
                                                         QStringLiteral("cistCatgListFormName")))
                                 .trimmed();
    // Names compare without regard to case: with the candidates "A" and "B" and the list name "b",
    // AIndex becomes 1. Without a match AHandled stays as it came and the registry decides.
    for (int i = 0; !listForm.isEmpty() && i < ACandidates.size(); ++i)
        if (ACandidates[i].compare(listForm, Qt::CaseInsensitive) == 0) {
            AHandled = true;
            AIndex = i;
            return;
        }
}

} // namespace kv
