/*
 * Runs one editor form for two kinds of structure, machinery and resources; a definition record
 * supplies the SQL, field names and lookups in which they differ. Three grids show the structures,
 * the component types bound to the focused structure and the rules between those types. Moving in
 * the first grid makes ReloadDetails read the other two again. Commands act on the part that last
 * had the focus, and they do nothing until Initialize has created the datasets. Deletes that touch
 * several tables run in one transaction.
 */
#include "domain/assets/kvStructureMD.h"

#include "controls/editors/kvLookupComboEdit.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvVariants.h"
#include "data/dataset/kvDataSet.h"
#include "domain/assets/kvLookupGridMode.h"
#include "domain/assets/kvShownColumns.h"
#include "domain/common/kvDomainGlobals.h"
#include "forms/toolbar/kvFlatListActions.h"
#include "forms/toolbar/kvFormToolBar.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QEvent>
#include <QLabel>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace kv {

// What the two editors differ in.
struct TkvStructureDef {
    // Format fills the %d and %s marks in the order they stand, so a statement with two marks must
    // keep that order in both definitions.
    QString StructuresSql; // %d the language
    QString StructureKey, StructureTable, LangTextField, LangType;
    // Written to esuGroup of each new structure.
    int EsuGroup = 0;
    QString TypeLook, TypeField, TypeLookupKey;
    TkvSharedLookup TypeLookup;
    QString PrimaryField, OrderField;
    QString BindingsSql; // %d the structure
    QString BindingKey, BindingStructure, BindingType, BindingTypeLook, BindingStructureLook;
    TkvSharedLookup ComponentLookup, StructureLookup;
    QString ComponentKey;
    QString RulesSql; // %d the structure
    QString RuleKey, RuleStructure, RuleSuperior, RuleInferior, RuleSuperiorLook, RuleInferiorLook;
    QString RuleLookupSql;                          // %d the language, %d the structure
    QString DuplicateSql;                           // %d the structure, %d the type
    QString NodesWhat;                              // the structure's nodes, as a refused delete names them
    QString RuleDeleteSql;                          // %s the structure, %s the condition
    QStringList StructureBindingsAndRulesDeleteSql; // with #field# of the structure deleted
    // The type number is appended to the text, so each entry has to end in its comparison:
    // "ccrSuperior_ccId = " with type 7 becomes "ccrSuperior_ccId = 7".
    QStringList ChangeConditions, DeleteConditions; // each followed by the type
    bool ZeroKeys = false;                          // new bindings and rules start with 0 in their type keys
    bool LangTexts = false;                         // the structures' texts are edited here
    // The values are converted with toInt when the datasets are built, so each has to be a whole
    // number written as text.
    QList<std::pair<QString, QString>> StructureExtraDefaults;
};

namespace {

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for the whole life of any form.
const TkvStructureDef& MachineryDef() {
    static const TkvStructureDef def = [] {
        TkvStructureDef d;
        // A structure, its EntityStruct row and its text arrive as one row. The joins are inner,
        // so a structure with no text in the login language is not listed.
        d.StructuresSql =
            QStringLiteral("SELECT "
                           "CS.*,ES.*,lnt_obtID,lnt_lngID,lntObjectID,lntShortCut,lntShortText,"
                           "lntLastUpdated  FROM "
                           "CatStructure CS INNER JOIN EntityStruct ES ON CS.csId=ES.esuID INNER "
                           "JOIN _LangText ON "
                           "CS.csLangTextId=lntObjectID AND lnt_obtID=102 AND lnt_lngID=%d");
        d.StructureKey = QStringLiteral("csId");
        d.StructureTable = QStringLiteral("CatStructure");
        d.LangTextField = QStringLiteral("csLangTextId");
        d.LangType = QStringLiteral("102");
        d.EsuGroup = 450;
        d.TypeLook = QStringLiteral("csTypeLook");
        d.TypeField = QStringLiteral("cs_cstId");
        d.TypeLookupKey = QStringLiteral("cstId");
        d.TypeLookup = TkvSharedLookup::StructureTypes;
        d.PrimaryField = QStringLiteral("csPrimary");
        d.OrderField = QStringLiteral("csOrder");
        d.BindingsSql = QStringLiteral("SELECT * FROM CatComponent2CatStructure WHERE cc2cs_csId=%d");
        d.BindingKey = QStringLiteral("cc2csId");
        d.BindingStructure = QStringLiteral("cc2cs_csId");
        d.BindingType = QStringLiteral("cc2cs_ccId");
        d.BindingTypeLook = QStringLiteral("cc2cs_ccLook");
        d.BindingStructureLook = QStringLiteral("cc2cs_csLook");
        d.ComponentLookup = TkvSharedLookup::Components;
        d.StructureLookup = TkvSharedLookup::Structures;
        d.ComponentKey = QStringLiteral("ccId");
        // Rules without a superior are left out of the grid, so the user neither sees nor edits
        // them here.
        d.RulesSql = QStringLiteral("SELECT * FROM CatComponentRule WHERE "
                                    "ccr_csId=%d AND ccrSuperior_ccId is not null");
        d.RuleKey = QStringLiteral("ccrId");
        d.RuleStructure = QStringLiteral("ccr_csId");
        d.RuleSuperior = QStringLiteral("ccrSuperior_ccId");
        d.RuleInferior = QStringLiteral("ccrInferior_ccId");
        d.RuleSuperiorLook = QStringLiteral("ccrSuperior_ccLook");
        d.RuleInferiorLook = QStringLiteral("ccrInferior_ccLook");
        // Offers only the types already bound to the structure, so a rule cannot be given a type
        // that the structure does not hold.
        d.RuleLookupSql = QStringLiteral("select * from CatComponent INNER JOIN CatComponent2CatStructure ON "
                                         "ccId = cc2cs_ccId INNER JOIN _LangText "
                                         "ON ccLangTextId = [_LangText].lntObjectID WHERE "
                                         "[_LangText].lnt_obtID=100 AND [_LangText].lnt_lngID=%d "
                                         "AND cc2cs_csId=%d ORDER BY lntShortCut");
        d.DuplicateSql = QStringLiteral("SELECT count(*) FROM CatComponent2CatStructure WHERE "
                                        "cc2cs_csId=%d AND cc2cs_ccId=%d");
        d.NodesWhat = QStringLiteral("Machinery nodes");
        d.RuleDeleteSql = QStringLiteral("DELETE FROM CatComponentRule WHERE ccr_csId=%s AND %s");
        d.StructureBindingsAndRulesDeleteSql = {
            QStringLiteral("DELETE FROM CatComponent2CatStructure WHERE cc2cs_csId=#csId#"),
            QStringLiteral("DELETE FROM CatComponentRule WHERE ccr_csId=#csId#")};
        // When a binding changes its type, rules without a superior survive, because the first
        // condition excludes them. DeleteConditions has no such exception and removes them along
        // with the binding.
        d.ChangeConditions = {QStringLiteral("ccrSuperior_ccId IS NOT NULL AND ccrInferior_ccId = "),
                              QStringLiteral("ccrSuperior_ccId = ")};
        d.DeleteConditions = {QStringLiteral("ccrInferior_ccId = "), QStringLiteral("ccrSuperior_ccId = ")};
        d.LangTexts = true;
        return d;
    }();
    return def;
}

// Beyond the names, this definition differs in behaviour: new type keys start at 0, a new
// structure gets type 0, the texts are not edited in this form, and changing a binding's type
// removes the same rules as deleting the binding.
const TkvStructureDef& ResourceDef() {
    static const TkvStructureDef def = [] {
        TkvStructureDef d;
        d.StructuresSql =
            QStringLiteral("SELECT "
                           "RS.*,ES.*,lnt_obtID,lnt_lngID,lntObjectID,lntShortCut,lntShortText,"
                           "lntLastUpdated  FROM "
                           "ResStructure RS INNER JOIN EntityStruct ES ON RS.rsId=ES.esuID INNER "
                           "JOIN _LangText ON "
                           "RS.rsLangTextId=lntObjectID AND lnt_obtID=121 AND lnt_lngID=%d");
        d.StructureKey = QStringLiteral("rsId");
        d.StructureTable = QStringLiteral("ResStructure");
        d.LangTextField = QStringLiteral("rsLangTextID");
        d.LangType = QStringLiteral("121");
        d.EsuGroup = 460;
        d.TypeLook = QStringLiteral("rs_rstLook");
        d.TypeField = QStringLiteral("rs_rstId");
        d.TypeLookupKey = QStringLiteral("rstId");
        d.TypeLookup = TkvSharedLookup::ResStructureTypes;
        d.PrimaryField = QStringLiteral("rsPrimary");
        d.OrderField = QStringLiteral("rsOrder");
        d.BindingsSql = QStringLiteral("select * from ResComponent2ResStructure where rc2rs_rsId=%d");
        d.BindingKey = QStringLiteral("rc2rsId");
        d.BindingStructure = QStringLiteral("rc2rs_rsId");
        d.BindingType = QStringLiteral("rc2rs_rcId");
        d.BindingTypeLook = QStringLiteral("rc2rs_rcLook");
        d.BindingStructureLook = QStringLiteral("rc2rs_rsLook");
        d.ComponentLookup = TkvSharedLookup::ResComponents;
        d.StructureLookup = TkvSharedLookup::ResStructures;
        d.ComponentKey = QStringLiteral("rcId");
        d.RulesSql = QStringLiteral("select * from ResComponentRule where "
                                    "rcr_rsId=%d and rcrSuperior_rcId is not null");
        d.RuleKey = QStringLiteral("rcrId");
        d.RuleStructure = QStringLiteral("rcr_rsId");
        d.RuleSuperior = QStringLiteral("rcrSuperior_rcId");
        d.RuleInferior = QStringLiteral("rcrInferior_rcId");
        d.RuleSuperiorLook = QStringLiteral("rcrSuperior_rcLook");
        d.RuleInferiorLook = QStringLiteral("rcrInferior_rcLook");
        d.RuleLookupSql = QStringLiteral("select * from ResComponent INNER JOIN ResComponent2ResStructure ON "
                                         "rcId = rc2rs_rcId INNER JOIN _LangText "
                                         "ON rcLangTextId = [_LangText].lntObjectID WHERE "
                                         "[_LangText].lnt_obtID=122 AND [_LangText].lnt_lngID=%d "
                                         "AND rc2rs_rsId=%d");
        d.DuplicateSql = QStringLiteral("select count(*) from ResComponent2ResStructure where "
                                        "rc2rs_rsId=%d and rc2rs_rcId=%d");
        d.NodesWhat = QStringLiteral("Resource nodes");
        d.RuleDeleteSql = QStringLiteral("DELETE FROM ResComponentRule WHERE rcr_rsId=%s AND %s");
        d.StructureBindingsAndRulesDeleteSql = {
            QStringLiteral("DELETE FROM ResComponent2ResStructure WHERE rc2rs_rsId=#rsId#"),
            QStringLiteral("DELETE FROM ResComponentRule WHERE rcr_rsId=#rsId#")};
        d.ChangeConditions = {QStringLiteral("rcrInferior_rcId = "), QStringLiteral("rcrSuperior_rcId = ")};
        d.DeleteConditions = {QStringLiteral("rcrInferior_rcId = "), QStringLiteral("rcrSuperior_rcId = ")};
        d.ZeroKeys = true;
        d.StructureExtraDefaults = {{QStringLiteral("rs_rstId"), QStringLiteral("0")}};
        return d;
    }();
    return def;
}

// The positions of a structure's tree, past ones included: while any stands the structure stays.
const char* const kPositionsSql = "SELECT COUNT(*) FROM EI2EI WHERE e2e_esuID=%d";

// Gives -1 for a missing dataset, a missing field or a null value. A stored 0 comes back as 0,
// which matters because new resource rows start with 0 in their keys; callers therefore test for a
// negative number, not for zero.
int IntOf(kvdata::DataSet* ADataSet, const QString& AField) {
    kvdata::Field* f = ADataSet ? ADataSet->findField(AField) : nullptr;
    return f && !f->isNull() ? f->asInteger() : -1;
}

} // namespace

// The grid and the source are children of Panel and are deleted with it. Data belongs to this
// struct and has to outlive them.
struct TfrmStructureMD::TkvPartControls {
    QWidget* Panel = nullptr;
    TkvGrid* Grid = nullptr;
    TkvGridDBTableView* View = nullptr;
    std::unique_ptr<TkvDataSet> Data;
    kvdata::DataSource* Source = nullptr;
};

TfrmStructureMD::TfrmStructureMD(QWidget* AParent) : TfrmStructureMD(AParent, MachineryDef()) {}

TfrmResStructureMD::TfrmResStructureMD(QWidget* AParent) : TfrmStructureMD(AParent, ResourceDef()) {}

// Only controls are built here; Data stays null in each part until CreateDataSets, which is why
// Data() and ActiveData() can return null.
TfrmStructureMD::TfrmStructureMD(QWidget* AParent, const TkvStructureDef& ADef)
    : TkvMDIForm(AParent), m_def(ADef) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splMstDet = new QSplitter(Qt::Vertical, this);
    m_splMstDet->setObjectName(QStringLiteral("splMstDet"));
    layout->addWidget(m_splMstDet);
    BuildPart(Structures, m_splMstDet, QStringLiteral("pnlMaster"), QStringLiteral("Structures"),
              QStringLiteral("grdMaster"));
    m_splDetails = new QSplitter(Qt::Horizontal, m_splMstDet);
    m_splDetails->setObjectName(QStringLiteral("splDetails"));
    // The order in which panes are added gives them their index: the structures are pane 0 and
    // this lower splitter is pane 1, and the stretch factors rely on that.
    m_splMstDet->addWidget(m_splDetails);
    BuildPart(Bindings, m_splDetails, QStringLiteral("pnlComponents"), QStringLiteral("Types"),
              QStringLiteral("grdComponents"));
    BuildPart(Rules, m_splDetails, QStringLiteral("pnlCompRules"), QStringLiteral("Rules"),
              QStringLiteral("grdCompRules"));
    // The structures and the types keep their size; the rules take what the window gains or loses.
    m_splMstDet->setStretchFactor(0, 0);
    m_splMstDet->setStretchFactor(1, 1);
    m_splDetails->setStretchFactor(0, 0);
    m_splDetails->setStretchFactor(1, 1);
    resize(760, 520);
}

// Applies the stored panel sizes once, when the form is shown and its splitters have a real size.
// Later shows keep what the user has dragged since.
void TfrmStructureMD::showEvent(QShowEvent* AEvent) {
    TkvMDIForm::showEvent(AEvent);
    // A show that comes before Initialize leaves the flag unset, so the stored sizes are still
    // applied at a later show.
    if (m_panelsSized || !m_initialized) return;
    m_panelsSized = true;
    const auto apply = [](QSplitter* ASplitter, int AFirst) {
        // With no usable stored size the splitter keeps its own division.
        if (AFirst <= 0) return;
        const int whole = ASplitter->orientation() == Qt::Vertical ? ASplitter->height() : ASplitter->width();
        // With a height of 500, a handle of 5 and a stored 200 the panes get 200 and 295. If the
        // window is smaller than the stored size the second pane still gets 1, because a size of 0
        // would collapse it.
        ASplitter->setSizes({AFirst, qMax(1, whole - ASplitter->handleWidth() - AFirst)});
    };
    apply(m_splMstDet, m_masterHeight);
    apply(m_splDetails, m_componentsWidth);
}

TfrmStructureMD::~TfrmStructureMD() {
    // The panel sizes are kept per user.
    if (m_initialized && HasTools()) {
        // Written only after Initialize, so a form that was created but never initialized does not
        // overwrite the user's stored sizes with default ones.
        Tools()->WriteIniValue(SettingsSection(QStringLiteral("pnlMaster")), QStringLiteral("Height"),
                               m_parts[Structures]->Panel->height(), QString());
        Tools()->WriteIniValue(SettingsSection(QStringLiteral("pnlComponents")), QStringLiteral("Width"),
                               m_parts[Bindings]->Panel->width(), QString());
    }
    // The grids read the datasets: they go first.
    for (auto& part : m_parts)
        if (part) {
            // Left to the QWidget destructor, the panels would go after the members, when m_parts
            // has already destroyed the datasets the grids read.
            delete part->Panel;
            part->Panel = nullptr;
        }
}

// Builds one panel with its caption, grid, view and data source. The source has no dataset yet;
// SetupColumns connects it once CreateDataSets has run.
void TfrmStructureMD::BuildPart(TkvPart APart, QWidget* AParent, const QString& APanel,
                                const QString& ACaption, const QString& AGrid) {
    auto part = std::make_unique<TkvPartControls>();
    part->Panel = new QWidget(AParent);
    part->Panel->setObjectName(APanel);
    auto* layout = new QVBoxLayout(part->Panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(ACaption, part->Panel);
    caption->setObjectName(QStringLiteral("lbl") + APanel);
    layout->addWidget(caption);
    part->Grid = new TkvGrid(part->Panel);
    part->Grid->setObjectName(AGrid);
    layout->addWidget(part->Grid);
    // The cast is not checked at run time, so this name has to stay the one that creates a
    // TkvGridDBTableView.
    part->View = static_cast<TkvGridDBTableView*>(part->Grid->CreateView(QStringLiteral("DB Table")));
    part->View->setObjectName(AGrid + QStringLiteral("View"));
    part->Grid->GetLevels()->Add()->SetGridView(part->View);
    part->View->showIndicator = true;
    part->View->setGridMode(false);
    // Lets eventFilter notice when the focus enters this view and make its part the active one.
    part->View->installEventFilter(this);
    part->Source = new kvdata::DataSource(part->Panel);
    // Moving to another row and starting or ending an edit both change which commands apply, so
    // each signal refreshes the toolbar.
    connect(part->View, &kvgrid::RecordView::focusedRowChanged, this, [this] { UpdateToolBarState(); });
    connect(part->Source, &kvdata::DataSource::stateChanged, this, [this] { UpdateToolBarState(); });
    if (auto* splitter = qobject_cast<QSplitter*>(AParent)) splitter->addWidget(part->Panel);
    m_parts[APart] = std::move(part);
}

TkvGridDBTableView* TfrmStructureMD::View(TkvPart APart) const {
    return m_parts[APart]->View;
}

kvdata::DataSet* TfrmStructureMD::Data(TkvPart APart) const {
    return m_parts[APart]->Data ? m_parts[APart]->Data->GetDataSet() : nullptr;
}

TkvDataSet* TfrmStructureMD::ActiveData() const {
    return m_parts[m_active]->Data.get();
}

QString TfrmStructureMD::SettingsSection(const QString& APanel) const {
    return GetSettingsSection() + QLatin1Char('\\') + APanel;
}

// Builds the datasets with their lookups and hooks in local variables and hands them to the parts
// at the end, so an exception on the way leaves the parts without data. The hooks run later and
// reach the datasets through Data().
void TfrmStructureMD::CreateDataSets() {
    const int lang = App()->GetLangID();
    IkvDomainGlobals* globals = DomainGlobals();
    // The shared lists belong to the domain globals: they are opened here when needed but not
    // owned. If the globals or the list are missing the result is null and that lookup is left
    // out.
    auto shared = [globals](TkvSharedLookup ALookup) -> kvdata::DataSet* {
        kvdata::DataSet* list = globals ? globals->Lookup(ALookup) : nullptr;
        if (list && !list->isActive()) list->open();
        return list;
    };
    const QVariant keyDefault = m_def.ZeroKeys ? QVariant(0) : QVariant();

    auto structures = std::make_unique<TkvDataSet>(Format(m_def.StructuresSql, {lang}), m_def.StructureKey,
                                                   true, 0, QString(), true);
    structures->CreateFields();
    structures->AddAutoInc({m_def.StructureTable, m_def.StructureKey, m_def.StructureKey, 1});
    structures->SetAutoFill(m_def.LangTextField, 0, QVariant(), false);
    // StructuresSql joins EntityStruct on esuID equal to the structure's key, so both rows have to
    // carry the same number or the new structure would not show up again.
    structures->SetAutoFill(QStringLiteral("esuID"), 2, m_def.StructureKey, false);
    structures->SetAutoFill(QStringLiteral("esuGroup"), 1, m_def.EsuGroup, false);
    for (const auto& [field, value] : m_def.StructureExtraDefaults)
        structures->SetAutoFill(field, 1, value.toInt(), false);
    structures->SetupLangText(m_def.LangType, m_def.LangTextField, true, false);
    // A structure is stored in two tables; this removes its EntityStruct row along with it.
    structures->AddDeleteStatement(false, QStringLiteral("DELETE FROM EntityStruct WHERE esuID=#esuID#"));
    // A structure's bindings and rules go with it: a new structure takes the freed number next and
    // must not find them.
    for (const QString& sql : m_def.StructureBindingsAndRulesDeleteSql)
        structures->AddDeleteStatement(false, sql);
    if (kvdata::DataSet* types = shared(m_def.TypeLookup))
        structures->AddLookupOn(m_def.TypeLook, m_def.TypeField, types, m_def.TypeLookupKey,
                                QStringLiteral("lntShortText"), keyDefault);
    // The types and rules follow the focused structure through this hook; ReloadDetails ignores it
    // until the form is initialized.
    structures->DEO()->SetOnAfterScrollLate([this](kvdata::DataSet*) { ReloadDetails(); });

    // -1 stands for no structure, as in IntOf. The lookups of the rules are tied to this dataset
    // object, so ReloadDetails later changes its SQL instead of creating another one.
    m_ruleLookup = std::make_unique<TkvDataSet>(Format(m_def.RuleLookupSql, {lang, -1}), m_def.ComponentKey,
                                                false, 0, QString(), true);
    m_ruleLookup->Requery(false);

    auto bindings = std::make_unique<TkvDataSet>(Format(m_def.BindingsSql, {-1}), m_def.BindingKey, true, 0,
                                                 QString(), true);
    bindings->CreateFields();
    if (kvdata::DataSet* components = shared(m_def.ComponentLookup))
        bindings->AddLookupOn(m_def.BindingTypeLook, m_def.BindingType, components, m_def.ComponentKey,
                              QStringLiteral("lntShortCut"), keyDefault);
    if (kvdata::DataSet* list = shared(m_def.StructureLookup))
        bindings->AddLookupOn(m_def.BindingStructureLook, m_def.BindingStructure, list, m_def.StructureKey,
                              QStringLiteral("lntShortText"), keyDefault);
    bindings->DEO()->SetOnAfterInsertLate([this](kvdata::DataSet* ADataSet) {
        // The grid does not show the structure column, so the user could not fill it in; the new
        // row takes the number of the focused structure.
        ADataSet->fieldByName(m_def.BindingStructure).setValue(IntOf(Data(Structures), m_def.StructureKey));
        if (m_def.ZeroKeys) ADataSet->fieldByName(m_def.BindingType).setValue(0);
    });
    bindings->DEO()->SetOnBeforePostLate([this](kvdata::DataSet*) { BindingBeforePost(); });
    // A saved type changes what the rules may choose from and may have removed some of them, so
    // the detail lists are read again.
    bindings->DEO()->SetOnAfterPostLate([this](kvdata::DataSet*) { ReloadDetails(); });

    auto rules =
        std::make_unique<TkvDataSet>(Format(m_def.RulesSql, {-1}), m_def.RuleKey, true, 0, QString(), true);
    rules->CreateFields();
    // Superior and inferior share one list, so both offer the same types of the focused structure.
    rules->AddLookupOn(m_def.RuleSuperiorLook, m_def.RuleSuperior, m_ruleLookup->GetDataSet(),
                       m_def.ComponentKey, QStringLiteral("lntShortCut"), keyDefault);
    rules->AddLookupOn(m_def.RuleInferiorLook, m_def.RuleInferior, m_ruleLookup->GetDataSet(),
                       m_def.ComponentKey, QStringLiteral("lntShortCut"), keyDefault);
    rules->DEO()->SetOnAfterInsertLate([this](kvdata::DataSet* ADataSet) {
        ADataSet->fieldByName(m_def.RuleStructure).setValue(IntOf(Data(Structures), m_def.StructureKey));
        if (m_def.ZeroKeys)
            for (const QString& key : {m_def.RuleSuperior, m_def.RuleInferior})
                ADataSet->fieldByName(key).setValue(0);
    });

    m_parts[Structures]->Data = std::move(structures);
    m_parts[Bindings]->Data = std::move(bindings);
    m_parts[Rules]->Data = std::move(rules);
}

// Attaches a part's dataset to its grid, chooses the visible columns and turns the lookup fields
// into combo boxes. The columns have to exist before ShowOnlyColumns runs, since it skips a field
// for which it finds no column.
void TfrmStructureMD::SetupColumns(TkvPart APart) {
    TkvPartControls& part = *m_parts[APart];
    part.Source->setDataSet(part.Data->GetDataSet());
    part.View->SetDataSource(part.Source);
    part.View->KeyFieldNames = part.Data->KeyFieldName();
    part.View->CreateAllItems();
    // English captions until the form's control rows give the login language's own.
    TkvShownColumns shown;
    if (APart == Structures)
        shown = {{m_def.TypeLook, QStringLiteral("Structure type")},
                 {QStringLiteral("lntShortCut"), QStringLiteral("Shortcut")},
                 {QStringLiteral("lntShortText"), QStringLiteral("Name")},
                 {m_def.PrimaryField, QStringLiteral("Primary")},
                 {m_def.OrderField, QStringLiteral("Order")}};
    else if (APart == Bindings)
        shown = {{m_def.BindingTypeLook, QStringLiteral("Component")}};
    else
        shown = {{m_def.RuleSuperiorLook, QStringLiteral("Superior")},
                 {m_def.RuleInferiorLook, QStringLiteral("Inferior")}};
    ShowOnlyColumns(part.View, shown);
    for (const auto& [field, caption] : shown) {
        auto* column = part.View->GetColumnByFieldName(field);
        if (!column) continue;
        TkvLookupInfo* info = part.Data->FindLookupInfo(field);
        // Only lookup fields have this entry; names, the primary mark and the order keep their
        // ordinary editors.
        if (!info) continue;
        column->SetPropertiesClassName(QStringLiteral("TkvLookupComboBoxProperties"));
        auto* props = qobject_cast<TkvLookupComboBoxProperties*>(column->Properties());
        if (!props) continue;
        // The column is the parent of the new source, so the source is deleted together with it.
        props->SetListSource(new kvdata::DataSource(info->LookupDataSet, column));
        props->KeyFieldNames = info->LookupKeyField;
        props->ListFieldNames = info->ResultFields;
        props->ShowHeader = false;
        // The second button calls the form registered for the key field.
        if (IkvForms* forms = Forms(); forms && forms->HasFormToCallForField(info->KeyField)) {
            props->Buttons().Add(TkvEditButton::bkEllipsis);
            // Forms() is asked again at the click instead of being captured, so the handler copes
            // with a service that is no longer there.
            props->OnButtonClick = [this](QObject* AEditor, int AIndex) {
                if (IkvForms* f = Forms(); f && AIndex == 1) f->CallFormFromControl(this, AEditor, true);
            };
        }
        // The list is read again each time it opens and closes; a grid left in grid mode (a stored
        // layout may have it) leaves it.
        auto requery = [view = part.View](QObject* AEditor) {
            LeaveGridMode(view);
            if (IkvTools* tools = HasTools() ? Tools() : nullptr) tools->RequeryLookup(AEditor);
        };
        props->OnInitPopup = requery;
        props->OnCloseUp = requery;
        // The properties above are set partly by plain assignment, which announces nothing, so the
        // change is signalled once all of them are in place.
        emit props->PropertiesChanged();
    }
}

// Runs once; a second call returns at once. The columns are made before the grids are registered
// and set up, so that stored captions and layouts find columns to apply to.
void TfrmStructureMD::Initialize(TkvParams*) {
    if (m_initialized) return;
    CreateDataSets();
    for (TkvPart part : {Structures, Bindings, Rules})
        SetupColumns(part);
    RegisterGrids({m_parts[Structures]->Grid, m_parts[Bindings]->Grid, m_parts[Rules]->Grid});
    if (IkvForms* forms = Forms())
        for (auto& part : m_parts)
            forms->SetupGrid(part->Grid);
    // Has to be set before the first read: ReloadDetails and UpdateToolBarState return at once
    // while it is false, and the details would stay empty.
    m_initialized = true;
    // The panel sizes the user left; they are laid out once the form has its size.
    if (HasTools()) {
        // The current member value is passed as the default, so a user with nothing stored keeps
        // it.
        m_masterHeight = Tools()
                             ->ReadIniValue(SettingsSection(QStringLiteral("pnlMaster")),
                                            QStringLiteral("Height"), m_masterHeight, QString())
                             .toInt();
        m_componentsWidth = Tools()
                                ->ReadIniValue(SettingsSection(QStringLiteral("pnlComponents")),
                                               QStringLiteral("Width"), m_componentsWidth, QString())
                                .toInt();
    }
    if (IkvFormsSys* forms = FormsSys()) m_toolBar = forms->CreateFormToolBar(this, Container() != nullptr);
    m_parts[Structures]->Data->Requery(false);
    // Called directly so that the details are filled before the first part is entered, without
    // relying on the scroll hook.
    ReloadDetails();
    // Comes after the toolbar is created, since EnterPart gives it the grid only if it exists.
    EnterPart(Structures);
    // The three lists are edited in place from the start, as a single grid is.
    SetGridReadOnly(false);
}

bool TfrmStructureMD::ReinitializeAndShow(TkvParams* AParams, bool AKeepPosition) {
    // Before Initialize there is no dataset to read, hence the test.
    if (m_initialized) m_parts[Structures]->Data->Requery(true);
    return TkvMDIForm::ReinitializeAndShow(AParams, AKeepPosition);
}

bool TfrmStructureMD::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The event is only observed and then passed on, so the grid still receives its focus.
    if (AEvent->type() == QEvent::FocusIn && m_initialized)
        for (TkvPart part : {Structures, Bindings, Rules})
            if (AWatched == m_parts[part]->View && m_active != part) EnterPart(part);
    return TkvMDIForm::eventFilter(AWatched, AEvent);
}

// Makes a part the target of the commands. The switch goes ahead even when saving the part left
// behind is refused or fails; an Abort stays silent and other errors are shown.
void TfrmStructureMD::EnterPart(TkvPart APart) {
    // What the user left unsaved in the grid before is saved or given up first.
    if (TkvDataSet* data = ActiveData(); data && data->DS() && m_active != APart) {
        try {
            // Text still in the cell editor has to reach the dataset first, or QuerySaveChanges
            // would not know about it.
            m_parts[m_active]->View->closeEditor(true);
            data->DS()->QuerySaveChanges(false);
        } catch (const kvp::Abort&) {
        } catch (const std::exception& e) {
            Prompt(QString::fromUtf8(e.what()), mtError, {mbOK});
        }
    }
    m_active = APart;
    if (m_toolBar) m_toolBar->SetGrid(m_parts[APart]->View);
    UpdateToolBarState();
}

// Puts the focused structure's number into the three detail statements and runs them again;
// structure 45001, for example, turns the end of the machinery BindingsSql into
// "cc2cs_csId=45001".
void TfrmStructureMD::ReloadDetails() {
    if (!m_initialized) return;
    const int structure = IntOf(Data(Structures), m_def.StructureKey);
    if (structure < 0) return;
    m_parts[Bindings]->Data->SetSQL(Format(m_def.BindingsSql, {structure}));
    m_parts[Bindings]->Data->Requery(true);
    // The list of allowed types is read before the rules, so that the rules find the names of the
    // new structure's types when they load.
    m_ruleLookup->SetSQL(Format(m_def.RuleLookupSql, {App()->GetLangID(), structure}));
    m_ruleLookup->Requery(false);
    m_parts[Rules]->Data->SetSQL(Format(m_def.RulesSql, {structure}));
    m_parts[Rules]->Data->Requery(true);
}

// Runs just before a binding is written, while the database still holds its previous state.
// Throwing Abort from here stops the post.
void TfrmStructureMD::BindingBeforePost() {
    kvdata::DataSet* ds = Data(Bindings);
    const int structure = IntOf(ds, m_def.BindingStructure);
    const int type = IntOf(ds, m_def.BindingType);
    const QVariant old = ds->fieldByName(m_def.BindingType).oldValue();
    // A new row may have no old value; -1 then differs from any real type.
    const int oldType = VarIsBlank(old) ? -1 : old.toInt();
    const bool inserting = ds->isInserting();
    // An unchanged row is not checked, because it would count itself and be refused. When a
    // binding goes from type 7 to 9 the count is for 9, and the row in the database still says 7,
    // so any hit is another binding.
    if ((inserting || type != oldType) &&
        DB()->QueryInteger(Format(m_def.DuplicateSql, {structure, type})) > 0) {
        Prompt(QStringLiteral("Attempt to save duplicate component."), mtWarning, {mbOK});
        // The user has already read the reason, and Abort ends the post without a second message.
        throw kvp::Abort();
    }
    // Rules may only name types bound to the structure, so after a change from 7 to 9 the rules
    // naming 7 are removed; ChangeConditions decides which of them.
    if (!inserting && type != oldType)
        DeleteRules(QString::number(structure), m_def.ChangeConditions, QString::number(oldType), false);
}

// Runs one statement for each condition. Structure 45001 and type 7 give "DELETE FROM
// CatComponentRule WHERE ccr_csId=45001 AND ccrInferior_ccId = 7" and then the same for the
// superior. It opens no transaction itself; DeleteBinding wraps it in one.
void TfrmStructureMD::DeleteRules(const QString& AStructure, const QStringList& AConditions,
                                  const QString& AType, bool ARaise) {
    for (const QString& condition : AConditions)
        DB()->ExecSQL(Format(m_def.RuleDeleteSql, {AStructure, condition + AType}), false, ARaise);
}

// Returns true only when a stored binding was deleted together with its rules; a cancelled new
// row, a refusal and an error all give false.
bool TfrmStructureMD::DeleteBinding() {
    kvdata::DataSet* ds = Data(Bindings);
    if (!ds || !ds->isActive() || ds->isEmpty()) return false;
    // A row that was never saved has nothing in the database, so cancelling it is enough.
    if (ds->isInserting()) {
        m_parts[Bindings]->Data->DS()->CancelChanges(false);
        return false;
    }
    // Read before the delete, because afterwards the dataset no longer stands on this row.
    const QString structure = QString::number(IntOf(ds, m_def.BindingStructure));
    const QString type = QString::number(IntOf(ds, m_def.BindingType));
    const QVariant binding = ds->fieldByName(m_def.BindingKey).value();
    // One transaction from the start: the binding and the rules naming its type
    // go together or not at all.
    DB()->BeginTransaction();
    bool deleted = false;
    try {
        deleted = m_parts[Bindings]->Data->DS()->DeleteRecord(true, true);
        // Errors are to be raised here, unlike in BindingBeforePost: a failed rule delete has to
        // reach the handlers below so that the binding is rolled back too.
        if (deleted) DeleteRules(structure, m_def.DeleteConditions, type, true);
        if (deleted)
            DB()->CommitTransaction();
        else
            DB()->RollbackTransaction();
    } catch (const kvp::Abort&) {
        DB()->RollbackTransaction();
        deleted = false;
    } catch (const std::exception& e) {
        // Rolled back before the message appears, so no transaction stays open while the user
        // reads it.
        DB()->RollbackTransaction();
        deleted = false;
        Prompt(QString::fromUtf8(e.what()), mtError, {mbOK});
    }
    // After a rollback the list reads what the database kept, and the user stays on the binding.
    if (!deleted) m_parts[Bindings]->Data->Requery(true);
    ReloadDetails();
    // Comes last because ReloadDetails reads the bindings once more, which could move the row just
    // found.
    if (!deleted) ds->locate(m_def.BindingKey, binding);
    return deleted;
}

// Shows the refusal itself, so the caller only has to stop when it returns true.
bool TfrmStructureMD::StructureHasNodes() {
    const int structure = IntOf(Data(Structures), m_def.StructureKey);
    if (DB()->QueryInteger(Format(QString::fromLatin1(kPositionsSql), {structure})) <= 0) return false;
    Prompt(Format(QStringLiteral("Record is used in %s and cannot be deleted."), {m_def.NodesWhat}),
           mtWarning, {mbOK});
    return true;
}

// The common frame of the commands. An Abort ends a command silently, any other exception becomes
// a message, and the toolbar is refreshed in each case, also when the body returns early, since a
// return inside the lambda leaves only the lambda.
template <typename TBody> void TfrmStructureMD::RunCommand(TBody ABody) {
    if (!m_initialized) return;
    try {
        ABody();
    } catch (const kvp::Abort&) {
    } catch (const std::exception& e) {
        Prompt(QString::fromUtf8(e.what()), mtError, {mbOK});
    }
    UpdateToolBarState();
}

void TfrmStructureMD::NewRecord() {
    RunCommand([this] {
        // Types and rules belong to a structure.
        if (m_active != Structures && IntOf(Data(Structures), m_def.StructureKey) < 0) return;
        TkvGridDBTableView* view = m_parts[m_active]->View;
        view->setFocus();
        // Typed text is put into its row before AppendRecord moves away from it.
        view->closeEditor(true);
        ActiveData()->DS()->AppendRecord();
        view->KitFocusFirstColumn();
    });
}

void TfrmStructureMD::EditRecord() {
    RunCommand([this] {
        m_parts[m_active]->View->setFocus();
        m_parts[m_active]->View->openEditor();
    });
}

void TfrmStructureMD::SaveRecord() {
    RunCommand([this] {
        // Without this the row would be posted without the text still being typed.
        m_parts[m_active]->View->closeEditor(true);
        ActiveData()->DS()->PostChanges();
        // A new structure has its number only now, and the details have to be read for that
        // number.
        ReloadDetails();
    });
}

void TfrmStructureMD::CancelRecord() {
    RunCommand([this] {
        // False drops the typed text; keeping it would write into a row that is about to be
        // reverted.
        m_parts[m_active]->View->closeEditor(false);
        ActiveData()->DS()->CancelChanges(false);
    });
}

void TfrmStructureMD::DeleteRecord() {
    RunCommand([this] {
        m_parts[m_active]->View->closeEditor(false);
        // Bindings take their own path, because their rules have to go in the same transaction.
        if (m_active == Bindings) {
            DeleteBinding();
            return;
        }
        kvdata::DataSet* ds = ActiveData()->GetDataSet();
        if (ds->isInserting()) {
            ActiveData()->DS()->CancelChanges(false);
        } else if (ds->isActive() && !ds->isEmpty()) {
            // Asked before the transaction starts, so its message does not hold one open.
            if (m_active == Structures && StructureHasNodes()) return;
            // Deleting a structure runs several statements, for its rows, its bindings and its
            // rules; one transaction keeps them from being carried out in part.
            DB()->RunInTransaction([this] { return ActiveData()->DS()->DeleteRecord(true, true); });
        }
        ReloadDetails();
    });
}

// Applies to all three grids, not just the active one. A request for editing still gives way to
// GridEditingAllowed.
void TfrmStructureMD::SetGridReadOnly(bool AReadOnly) {
    const bool readOnly = AReadOnly || !GridEditingAllowed();
    for (auto& part : m_parts) {
        // The editor is closed while editing is still on, so the typed text is kept.
        if (readOnly) part->View->closeEditor(true);
        part->View->setEditing(!readOnly);
    }
    UpdateToolBarState();
}

void TfrmStructureMD::RefreshAll() {
    RunCommand([this] {
        m_parts[Structures]->Data->Requery(true);
        // Called explicitly because the focus may stay on the same structure, in which case no
        // scroll would bring the details up to date.
        ReloadDetails();
    });
}

void TfrmStructureMD::EditLangTexts() {
    // Only the machinery definition turns this on, and the texts belong to structures, not to
    // types or rules.
    if (!m_def.LangTexts || m_active != Structures) return;
    if (IkvForms* forms = Forms())
        forms->EditFocusedLangTexts(m_parts[Structures]->View, m_def.LangType, QStringLiteral("lntObjectID"));
}

// True means the caller may go on. Only the active part is examined, because EnterPart deals with
// a part's unsaved changes when the user leaves it.
bool TfrmStructureMD::CheckUnsavedChanges(bool AAsk) {
    TkvDataSet* data = ActiveData();
    if (!m_initialized || !data || !data->DS()) return true;
    try {
        // Closed before the state is tested, since typed text can be the only change there is.
        m_parts[m_active]->View->closeEditor(true);
        if (!data->GetDataSet()->isEditingOrInserting()) return true;
        // Anything but Cancel lets the caller continue, including a choice not to save.
        return data->DS()->QuerySaveChanges(AAsk) != mrCancel;
    } catch (const std::exception& e) {
        if (!dynamic_cast<const kvp::Abort*>(&e)) Prompt(QString::fromUtf8(e.what()), mtError, {mbOK});
        // A failed or aborted save counts as a no, so the user stays with the unsaved row.
        return false;
    }
}

void TfrmStructureMD::UpdateToolBarState() {
    if (!m_toolBar || !m_initialized) return;
    kvdata::DataSet* ds = ActiveData() ? ActiveData()->GetDataSet() : nullptr;
    // Types and rules can be edited only while a structure with a number is focused, the same
    // condition NewRecord tests.
    const bool editable = GridEditingAllowed() && ds && ds->isActive() &&
                          (m_active == Structures || IntOf(Data(Structures), m_def.StructureKey) >= 0);
    const bool changing = ds && ds->isEditingOrInserting();
    const bool hasRow = ds && ds->isActive() && !ds->isEmpty();
    ApplyFlatListRecordActions(this, m_toolBar, ds, editable);
    // The structures' texts, where this form edits them.
    SetFormAction(this, m_toolBar->GetEditLangTextAction(), m_active == Structures && hasRow && !changing,
                  m_def.LangTexts);
    SetFormAction(this, m_toolBar->GetRefreshAction(), true);
}

} // namespace kv
