/*
 * Runs two editable grids of component types, CatComponent and ResComponent, from one form class
 * and two table definitions. A definition supplies the query, key, default values, look-ups,
 * columns and delete checks; Initialize turns it into a data set and hands that to the single-grid
 * base, and the later methods read the same definition. Deleting first counts what still uses the
 * type. For the definition with an entity type, moving to another row also updates the detail of
 * the container this grid is master of.
 */
#include "domain/assets/kvComponentGrid.h"

#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvProperties.h"
#include "data/dataset/kvDataSet.h"
#include "domain/assets/kvLookupGridMode.h"
#include "domain/assets/kvShownColumns.h"
#include "domain/common/kvDomainGlobals.h"
#include "forms/containers/kvFormContainer.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace kv {

// What differs between the two grids. An empty EntityType or BeforeDeleteSql, or an empty list,
// switches off the step that would use it.
struct TkvComponentGridDef {
    QString Sql; // %d the language
    QString Key, Table, TextField, LangType, EntityType;
    QStringList FalseFlags, ZeroKeys;
    struct Lookup {
        // Name is the field added to the data set, KeyField the row's own column, ListKey the
        // column it is matched with in the shared list, and Shown the list column displayed.
        QString Name, KeyField, ListKey, Shown;
        TkvSharedLookup List;
    };
    QList<Lookup> Lookups;
    TkvShownColumns Columns; // English captions until the form's control rows give the login's own
    QString BeforeDeleteSql; // with #field# of the deleted row
    // What still uses a type (%d its key) and how the refusal names it, checked in this order.
    struct Use {
        const char* Sql;
        const char* What;
    };
    QList<Use> Uses;
};

namespace {

// Built on the first call and kept until the program ends, so every form of this kind shares one
// definition.
const TkvComponentGridDef& ComponentDef() {
    static const TkvComponentGridDef def = [] {
        TkvComponentGridDef d;
        // The language is fixed when the form formats this; the inner joins drop a type that has
        // no text in that language or no EntityItem row.
        d.Sql = QStringLiteral(
            "SELECT * FROM CatComponent INNER JOIN _LangText ON ccLangTextId=lntObjectID INNER "
            "JOIN EntityItem ON ccLangTextId=eitID WHERE lnt_obtID=100 AND lnt_lngID=%d AND ccId>0");
        d.Key = QStringLiteral("ccId");
        d.Table = QStringLiteral("CatComponent");
        d.TextField = QStringLiteral("ccLangTextId");
        d.LangType = QStringLiteral("100");
        d.EntityType = QStringLiteral("430");
        d.FalseFlags = {QStringLiteral("ccIsCatalogueItem"), QStringLiteral("ccIsPhantom"),
                        QStringLiteral("ccIsUserRoot"),      QStringLiteral("ccIsVariant"),
                        QStringLiteral("ccIsCatQuantity"),   QStringLiteral("ccIsStock")};
        d.ZeroKeys = {QStringLiteral("cc_uomId"), QStringLiteral("cc_cistId")};
        // The grid lists the look-up names as columns, not the raw keys: cc_uomId appears through
        // ccUOMLook as the unit's shortcut.
        d.Lookups = {{QStringLiteral("ccUOMLook"), QStringLiteral("cc_uomId"), QStringLiteral("uomId"),
                      QStringLiteral("lntShortCut"), TkvSharedLookup::Unit},
                     {QStringLiteral("cc_cistLOOK"), QStringLiteral("cc_cistId"), QStringLiteral("cistId"),
                      QStringLiteral("lntShortText"), TkvSharedLookup::StandTypes}};
        d.Columns = {{QStringLiteral("ccId"), QStringLiteral("Number")},
                     {QStringLiteral("ccUOMLook"), QStringLiteral("UOM")},
                     {QStringLiteral("lntShortCut"), QStringLiteral("Shortcut")},
                     {QStringLiteral("lntShortText"), QStringLiteral("Name")},
                     {QStringLiteral("lntLongText"), QStringLiteral("Note")},
                     {QStringLiteral("ccImage"), QStringLiteral("Icon")},
                     {QStringLiteral("ccIsCatalogueItem"), QStringLiteral("Is catalogue item")},
                     {QStringLiteral("ccIsPhantom"), QStringLiteral("Phantom")},
                     {QStringLiteral("ccStyleName"), QStringLiteral("Style Name")},
                     {QStringLiteral("ccIsUserRoot"), QStringLiteral("User root")},
                     {QStringLiteral("cc_cistLOOK"), QStringLiteral("System type")},
                     {QStringLiteral("ccIsVariant"), QStringLiteral("Is variant")},
                     {QStringLiteral("ccIsCatQuantity"), QStringLiteral("Is cat quantity")},
                     {QStringLiteral("ccNode"), QStringLiteral("Node")},
                     {QStringLiteral("ccIsStock"), QStringLiteral("Is Stock")}};
        // The documents bound to the type go before it.
        d.BeforeDeleteSql =
            QStringLiteral("DELETE FROM EI2EI WHERE e2eParent_eitID=#ccLangTextId# AND e2e_esuId=1901");
        // Each statement takes one argument, the key. The last uses it twice through %0:d, so key
        // 7 is sought both as the superior and as the inferior of a rule.
        d.Uses = {
            {"SELECT COUNT(*) FROM CatItemRole WHERE cir_ccId=%d", "Machinery nodes"},
            {"SELECT COUNT(*) FROM CatalogueItem WHERE catDefault_ccId=%d", "Catalogue items"},
            {"SELECT COUNT(*) FROM CatComponent2CatStructure WHERE cc2cs_ccId=%d", "Structures"},
            {"SELECT COUNT(*) FROM CatComponentRule WHERE ccrSuperior_ccId=%0:d OR ccrInferior_ccId=%0:d",
             "Structure rules"}};
        return d;
    }();
    return def;
}

// Sets no entity type, no false flags and no statement before delete, so those steps are skipped
// for this grid.
const TkvComponentGridDef& ResourceDef() {
    static const TkvComponentGridDef def = [] {
        TkvComponentGridDef d;
        d.Sql = QStringLiteral(
            "SELECT * FROM ResComponent INNER JOIN _LangText ON ResComponent.rcLangTextId = "
            "[_LangText].lntObjectID WHERE [_LangText].lnt_obtID=122 AND [_LangText].lnt_lngID=%d");
        d.Key = QStringLiteral("rcId");
        d.Table = QStringLiteral("ResComponent");
        d.TextField = QStringLiteral("rcLangTextID");
        d.LangType = QStringLiteral("122");
        d.ZeroKeys = {QStringLiteral("rc_rsdtId")};
        d.Lookups = {{QStringLiteral("rc_rsdtLook"), QStringLiteral("rc_rsdtId"), QStringLiteral("rsdtId"),
                      QStringLiteral("lntShortText"), TkvSharedLookup::ResStandTypes}};
        d.Columns = {{QStringLiteral("rcId"), QStringLiteral("Number")},
                     {QStringLiteral("rc_rsdtLook"), QStringLiteral("Stand type")},
                     {QStringLiteral("lntShortCut"), QStringLiteral("Shortcut")},
                     {QStringLiteral("lntShortText"), QStringLiteral("Name")},
                     {QStringLiteral("rcImage"), QStringLiteral("Icon")},
                     {QStringLiteral("rcStyleName"), QStringLiteral("Style Name")},
                     {QStringLiteral("rcIsUserRoot"), QStringLiteral("User root")}};
        d.Uses = {
            {"SELECT COUNT(*) FROM Resources WHERE res_rcId=%d", "Resources"},
            {"SELECT COUNT(*) FROM Subjects WHERE sub_rcId=%d", "Subjects"},
            {"SELECT COUNT(*) FROM ResComponent2ResStructure WHERE rc2rs_rcId=%d", "Structures"},
            {"SELECT COUNT(*) FROM ResComponentRule WHERE rcrSuperior_rcId=%0:d OR rcrInferior_rcId=%0:d",
             "Structure rules"}};
        return d;
    }();
    return def;
}

} // namespace

TfrmComponent::TfrmComponent(QWidget* AParent) : TfrmComponent(AParent, ComponentDef()) {}

TfrmResComp::TfrmResComp(QWidget* AParent) : TfrmComponent(AParent, ResourceDef()) {}

// Both public constructors end here; the definition must be in place before Initialize, which
// reads it at once.
TfrmComponent::TfrmComponent(QWidget* AParent, const TkvComponentGridDef& ADef)
    : TfrmSingleGrid(AParent), m_def(ADef) {}

void TfrmComponent::Initialize(TkvParams* AParams) {
    // The data set, its look-ups and the columns are set up only once. A repeated call just passes
    // the new parameters to the base.
    if (m_built) {
        TfrmSingleGrid::Initialize(AParams);
        return;
    }
    m_built = true;
    auto* data = new TkvDataSet(Format(m_def.Sql, {App()->GetLangID()}), m_def.Key, true, 0, QString(), true);
    data->CreateFields();
    data->AddAutoInc({m_def.Table, m_def.Key, m_def.Key, 1});
    // The key of the text row is filled in by the data set, as are the defaults below, so a new
    // record does not depend on the user for them.
    data->SetAutoFill(m_def.TextField, 0, QVariant(), false);
    if (!m_def.EntityType.isEmpty()) data->SetupEntityItem(m_def.EntityType, m_def.TextField);
    data->SetupLangText(m_def.LangType, m_def.TextField, true, false);
    for (const QString& flag : m_def.FalseFlags)
        data->SetAutoFill(flag, 1, false, false);
    for (const QString& key : m_def.ZeroKeys)
        data->SetAutoFill(key, 1, 0, false);
    IkvDomainGlobals* globals = DomainGlobals();
    for (const TkvComponentGridDef::Lookup& lookup : m_def.Lookups) {
        // The lists are shared through the domain globals, so one is opened only if nobody has
        // done so yet. Without the globals or the list, that look-up field is left out and the
        // setup goes on.
        kvdata::DataSet* list = globals ? globals->Lookup(lookup.List) : nullptr;
        if (!list) continue;
        if (!list->isActive()) list->open();
        data->AddLookupOn(lookup.Name, lookup.KeyField, list, lookup.ListKey, lookup.Shown, 0);
    }
    if (!m_def.BeforeDeleteSql.isEmpty()) data->AddDeleteStatement(false, m_def.BeforeDeleteSql);
    // The data set travels in a local copy of the parameters, which keeps the caller's AParams
    // free of this entry and also works when AParams is null.
    TkvParams params;
    if (AParams) params.Assign(AParams);
    params.SetObject(QStringLiteral("_SingleGridFormDataSet_"), data);
    TfrmSingleGrid::Initialize(&params);
    // The view is adjusted only after the base has received the data set.
    ShowOnlyColumns(View(), m_def.Columns);
    LeaveGridModeOnLookups(View());
}

void TfrmComponent::DeleteRecord() {
    // A type still in use stays, and the user is told what uses it before any question.
    kvdata::DataSet* ds = DataSet();
    // The use checks need a stored row. A record being inserted, an empty grid or a user without
    // edit rights goes straight to the base, which decides what happens.
    if (CanEditRecords() && ds && !ds->isInserting() && !ds->isEmpty()) {
        try {
            const int key = ds->fieldByName(m_def.Key).asInteger();
            // The first count above zero ends the check, so a type used by 3 catalogue items and 2
            // structure rules is reported as used in "Catalogue items" alone.
            for (const TkvComponentGridDef::Use& use : m_def.Uses)
                if (DB()->QueryInteger(Format(QString::fromLatin1(use.Sql), {key})) > 0) {
                    Prompt(Format(QStringLiteral("Record is used in %s and cannot be deleted."),
                                  {QString::fromLatin1(use.What)}),
                           mtWarning, {mbOK});
                    return;
                }
        } catch (const std::exception& e) {
            // A failed check counts as a refusal: the error is shown and the row stays, since it
            // is unknown whether something uses it.
            Prompt(DataErrorText(e), mtError, {mbOK});
            return;
        }
    }
    TfrmSingleGrid::DeleteRecord();
}

void TfrmComponent::EditLangTexts() {
    // Does nothing when no forms service is present. The text type and text field of the
    // definition tell the editor which texts belong to the focused row.
    if (IkvForms* forms = Forms()) forms->EditFocusedLangTexts(View(), m_def.LangType, m_def.TextField);
}

void TfrmComponent::MasterRecordChanged() {
    TfrmSingleGrid::MasterRecordChanged();
    // A type's documents follow it when the grid is its container's master.
    TkvFormContainer* container = Container();
    // Only the definition with an entity type goes further, and only as its container's master;
    // standing alone or as a detail, the grid leaves the container untouched.
    if (!container || !container->IsMasterForm(this) || m_def.EntityType.isEmpty() || !DataSet()) return;
    kvdata::Field* text = DataSet()->findField(m_def.TextField);
    // The value is set before the requery so that the detail reads the row now current. A missing
    // text field passes an empty value instead of leaving the previous type's key behind.
    container->SetValue(QStringLiteral("MasterDMSKeyValue"), text ? text->value() : QVariant());
    container->RequeryDetail();
}

} // namespace kv
