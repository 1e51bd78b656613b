/*
 * Runs the catalogue item list: it adds actions for cascade delete, copying, returning several
 * items, creating from a source and showing a map, and it writes one value into many items at
 * once. Toolbar events arrive in HandleNotify, which calls the matching method and then works out
 * the action states again. Copying and creating from a source pass their request through
 * short-lived members that GetNewRecordParams reads while the new record is being set up. A mass
 * update goes from asking for the value through the checks to a single transaction, and the list
 * is refreshed if it succeeded.
 */
#include "domain/assets/kvCatItemViewer.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "domain/assets/kvAllowedComponents.h"
#include "domain/assets/kvCatalogueStack.h"
#include "domain/common/kvDomainGlobals.h"
#include "forms/bases/kvEditForm.h"
#include "forms/dialogs/kvInputDlg.h"
#include "platform/common/Exception.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"

#include <QDesktopServices>
#include <QUrl>

namespace kv {

namespace {

const char* const kActions[] = {"actCascadeDelete", "actCopyInsert", "actReturnValues",
                                "actCreateCatFromSource", "actShowGeolocation"};
// The first two fields are compared in ReturnValues and the two coordinates feed MapUrl.
const char* const kRequiredFields[] = {"catDefault_ccId", "cat_cistId", "catGeoLatitude", "catGeoLongitude"};
// These are the names the grid passes in, not always columns. A name added here must either be a
// column of CatalogueItem or be translated in WriteMassUpdate, and it is asked for as plain text
// unless AskMassUpdateValue has a branch for it.
const char* const kMassUpdateFields[] = {
    "catRepas",     "catCategory",         "catValidityDateFrom", "catValidityDateTo", "catDefault_ccLook",
    "cat_catgLook", "catDefault_ciutLook", "catImport",           "catNote",           "catDefault_uomLook",
    "AltGroup"};
const char* const kMapSection = "CatalogueMap";
const char* const kMapAddressKey = "Address";
const char* const kDefaultMapAddress = "https://maps.google.com";

const QString kCaption = QStringLiteral("Multiple update");
const QString kPrompt = QStringLiteral("Select new value");

// Action and field names are matched without regard to case.
bool Is(const QString& AName, const char* AWhat) {
    return AName.compare(QLatin1String(AWhat), Qt::CaseInsensitive) == 0;
}

} // namespace

TfrmCatItemViewer::TfrmCatItemViewer(QWidget* AParent) : TfrmBaseMassUpdateViewer(AParent) {}

TfrmCatItemViewer::~TfrmCatItemViewer() = default;

// The result is null without a toolbar or when the bar has no such action, so callers test it
// before use.
IkvAction* TfrmCatItemViewer::Action(const char* AName) const {
    IkvToolBar* bar = ToolBar();
    return bar ? bar->FindAction(QString::fromLatin1(AName), true) : nullptr;
}

void TfrmCatItemViewer::Initialize(TkvParams* AParams) {
    // The marker doubles as the sign of a first call. A later call without parameters therefore
    // keeps the stack and the requested values.
    const bool first = !m_marker;
    if (first) {
        m_requestedComponent = Null();
        m_requestedStandType = Null();
        m_sourceKey = Null();
        m_marker = std::make_unique<QWidget>();
        m_marker->setObjectName(QStringLiteral("CatalogueSourceMarker"));
    }
    if (AParams) {
        QObject* stack = AParams->GetObject(QStringLiteral("LinkContainer"));
        // An object of another type is treated as no stack, which also hides actReturnValues
        // below.
        m_stack = dynamic_cast<TkvCatalogueStack*>(stack) ? stack : nullptr;
        m_requestedComponent = AParams->GetValue(QStringLiteral("CcId"));
        m_requestedStandType = AParams->GetValue(QStringLiteral("CistId"));
    }
    // The request is stored before the base runs, so any override called from there already finds
    // it.
    TfrmBaseMassUpdateViewer::Initialize(AParams);
    // A type that is already set is kept. 101 is the object type under which the edit statement
    // joins the texts of catalogue items.
    if (RootLevel() && RootLevel()->LangObjectType.isEmpty())
        RootLevel()->LangObjectType = QStringLiteral("101");
    for (const char* name : {"actShowGeolocation", "actCascadeDelete", "actCopyInsert"})
        if (IkvAction* action = Action(name)) action->SetVisible(true);
    if (IkvAction* back = Action("actReturnValues")) back->SetVisible(m_stack != nullptr);
    // Creating from a source is offered where the level's AllowSource setting is exactly "1"; an
    // absent or different value hides it.
    if (IkvAction* source = Action("actCreateCatFromSource"))
        source->SetVisible(RootLevel() &&
                           RootLevel()->GetExtInfo(QStringLiteral("AllowSource")) == QLatin1String("1"));
    UpdateCatalogueActions();
}

bool TfrmCatItemViewer::ValidateMainDataSet(kvdata::DataSet* ADataSet) {
    QString missing;
    // All missing names are gathered before the message is shown, so one message lists them
    // together. Without a data set all four count as missing.
    for (const char* name : kRequiredFields)
        if (!ADataSet || !ADataSet->findField(QString::fromLatin1(name)))
            missing += QString::fromLatin1(name) + QStringLiteral("\r\n");
    if (missing.isEmpty()) return true;
    Prompt(QStringLiteral("Main grid query have to contain these fields:\r\n") + missing, mtInformation,
           {mbOK});
    return false;
}

// A record counts as changed as soon as it is in edit or insert state on a visible edit sheet,
// even if no value differs yet. The root level stands in when no level is current.
bool TfrmCatItemViewer::EditFormHasChanges() {
    TkvViewerLevel* level = CurrentLevel() ? CurrentLevel() : RootLevel();
    TkvEditForm* form = level ? level->EditForm : nullptr;
    return form && IsEditSheetShown() && (form->IsEditing() || form->IsInserting());
}

void TfrmCatItemViewer::RecordChanged() {
    TfrmBaseMassUpdateViewer::RecordChanged();
    UpdateCatalogueActions();
}

void TfrmCatItemViewer::UpdateFormActions() {
    // The base sets its own actions first, because the states below are derived from those of its
    // New and return actions.
    TfrmBaseMassUpdateViewer::UpdateFormActions();
    UpdateCatalogueActions();
}

void TfrmCatItemViewer::UpdateCatalogueActions() {
    IkvToolBar* bar = ToolBar();
    if (!bar) return;
    const bool changes = EditFormHasChanges();
    // A hidden action counts as disabled, even if its enabled flag is set.
    auto enabled = [](IkvAction* AAction) {
        return AAction && AAction->GetVisible() && AAction->GetEnabled();
    };
    // Copying and creating from a source both end in a new record, so they follow the New action
    // and are off while a record is being edited.
    const bool canAdd = enabled(bar->GetNewAction()) && !changes;
    IkvAction* treeState = bar->GetTreeStateAction();
    // The cascade delete is off in a list called for a value, while the tree state is checked, and
    // during an edit.
    if (IkvAction* a = Action("actCascadeDelete"))
        a->SetEnabled(!IsCalled() && !(treeState && treeState->GetChecked()) && !changes);
    if (IkvAction* a = Action("actCopyInsert")) a->SetEnabled(canAdd);
    // A list called for a value offers its focused item back.
    if (IkvAction* back = bar->GetReturnValueAction(); back && Caller() && !ReturnField().isEmpty()) {
        back->SetVisible(true);
        back->SetEnabled(RootLevel() && !RootLevel()->IsEmpty() && !changes);
    }
    // This must come after the block above, since it copies the state just given to the single
    // return action.
    if (IkvAction* a = Action("actReturnValues"))
        a->SetEnabled(enabled(bar->GetReturnValueAction()) && !changes);
    if (IkvAction* a = Action("actCreateCatFromSource")) a->SetEnabled(canAdd);
    // The action needs both coordinates of the focused item, and MapUrl is empty if either is
    // missing.
    if (IkvAction* a = Action("actShowGeolocation")) a->SetEnabled(!MapUrl().isEmpty());
}

void TfrmCatItemViewer::HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) {
    if (Is(AEvent, "actCascadeDelete")) {
        CascadeDelete();
    } else if (Is(AEvent, "actCopyInsert")) {
        CopyInsert();
    } else if (Is(AEvent, "actReturnValues")) {
        ReturnValues();
    } else if (Is(AEvent, "actCreateCatFromSource")) {
        CreateFromSource();
    } else if (Is(AEvent, "actShowGeolocation")) {
        const QString url = MapUrl();
        if (!url.isEmpty()) QDesktopServices::openUrl(QUrl(url));
    } else {
        // Events of other names belong to the base, which alone decides whether they were handled.
        TfrmBaseMassUpdateViewer::HandleNotify(AEvent, AParam, AHandled);
        return;
    }
    AHandled = true;
    UpdateCatalogueActions();
}

void TfrmCatItemViewer::GetNewRecordParams(TkvParams* AParams, bool ANewRecord) {
    TfrmBaseMassUpdateViewer::GetNewRecordParams(AParams, ANewRecord);
    AParams->SetValue(QStringLiteral("CopyInsert"), m_copying);
    // Outside CreateFromSource the key is Null, and outside CopyInsert the copying flag is false,
    // so an ordinary insert carries neither request.
    AParams->SetValue(QStringLiteral("AddFromSource"), m_sourceKey.isValid() ? m_sourceKey : Null());
    if (RootLevel()) {
        const QString standType = RootLevel()->GetExtInfo(QStringLiteral("CistID"));
        // The setting is text and is handed over as a number. An empty one adds no value at all,
        // which differs from passing 0.
        if (!standType.isEmpty()) AParams->SetValue(QStringLiteral("CistID"), standType.toInt());
    }
}

void TfrmCatItemViewer::CascadeDelete() {
    TkvViewerLevel* level = RootLevel();
    if (!level || level->IsEmpty()) return;
    // No is the default button, so confirming the message without choosing deletes nothing.
    if (Prompt(QStringLiteral(
                   "You are about to delete selected records.\r\nAll structure items that do reference "
                   "them will be deleted.\r\nTree children of deleted structure items will be deleted as "
                   "well.\r\nAnd all documents that do reference deleted structure items will be deleted "
                   "too.\r\nAre you really sure to proceed?"),
               mtConfirmation, {mbYes, mbNo}, mbNo) != mrYes)
        return;
    {
        TkvWaitCursor wait;
        // One transaction per item: the items before a failure stay deleted, the failing one and
        // those after it stay.
        level->ForEachSelected(1, [&] {
            DB()->BeginTransaction();
            bool done = false;
            // This runs when the lambda ends, after the result is known. If the statement throws,
            // done is still false and the transaction is rolled back.
            kvp::ScopeExit finish([&] {
                if (done)
                    DB()->CommitTransaction();
                else
                    DB()->RollbackTransaction();
            });
            done = DB()->ExecSQL(Format(QStringLiteral("EXEC dbo.CascadeDeleteCat %s"),
                                        {DB()->VarToSQL(level->GetKeyValue())}),
                                 false, false);
            return done;
        });
    }
    // The list is reopened after a failure too, because earlier items may already be gone.
    level->Reopen(false);
}

void TfrmCatItemViewer::CopyInsert() {
    // The flag holds just while the form is opened, which is when GetNewRecordParams has to see
    // it. It is reset even if opening throws, so the next plain insert is not taken for a copy.
    m_copying = true;
    kvp::ScopeExit done([this] { m_copying = false; });
    ShowEditForm();
}

void TfrmCatItemViewer::ReturnValues() {
    auto* stack = dynamic_cast<TkvCatalogueStack*>(m_stack.data());
    TkvViewerLevel* level = RootLevel();
    if (!stack || !level) return;
    TkvWaitCursor wait;
    // Returning true moves on to the next selected item, so items that do not fit are passed over
    // without a message. The component must always match, while the stand type is compared only if
    // one was requested. With a component and no stand type, items of that component are added
    // whatever their stand type.
    level->ForEachSelected(1, [&] {
        if (VarToStr(level->GetFieldValue(QStringLiteral("catDefault_ccId"))) !=
            VarToStr(m_requestedComponent))
            return true;
        if (!VarIsBlank(m_requestedStandType) &&
            VarToStr(level->GetFieldValue(QStringLiteral("cat_cistId"))) != VarToStr(m_requestedStandType))
            return true;
        stack->Add(level->GetKeyValue());
        return true;
    });
}

void TfrmCatItemViewer::CreateFromSource() {
    // The marker is passed as the calling control. It is a bare widget that serves as an identity,
    // by which ReturnValue tells this call from those made for a real editor.
    if (Forms())
        Forms()->CallForm(this, m_marker.get(), QStringLiteral("_catsrcId"), QStringLiteral("catsrcId"),
                          true);
}

bool TfrmCatItemViewer::ReturnValue(IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) {
    // Before Initialize there is no marker. Without the null test, a null calling control would
    // equal it and be taken for a chosen source.
    if (!m_marker || GetCallingControl() != m_marker.get())
        return TfrmBaseMassUpdateViewer::ReturnValue(ASource, AFieldName, ACheck);
    m_sourceKey = ASource ? ASource->GetFieldValue(QStringLiteral("catsrcId")) : Null();
    // The key has to last through AddRecord, where the new record's parameters are collected, and
    // is dropped afterwards so that later inserts do not inherit it.
    kvp::ScopeExit done([this] { m_sourceKey = Null(); });
    AddRecord(false);
    return true;
}

QString TfrmCatItemViewer::MapUrl() {
    TkvViewerLevel* level = RootLevel();
    if (!level || level->IsEmpty()) return QString();
    // A missing field and a blank value both give an empty string, so the caller has one case to
    // test. The decimal sign matters because a comma also separates the two coordinates: "50,08"
    // and "14,42" become "50.08,14.42" in the query.
    auto coordinate = [level](const char* AField) {
        if (!level->FieldExists(QString::fromLatin1(AField))) return QString();
        const QVariant value = level->GetFieldValue(QString::fromLatin1(AField));
        if (VarIsBlank(value)) return QString();
        // A decimal comma of the stored text goes to the map as a point.
        return VarToStr(value).trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    };
    const QString latitude = coordinate("catGeoLatitude"), longitude = coordinate("catGeoLongitude");
    if (latitude.isEmpty() || longitude.isEmpty()) return QString();
    QString address =
        VarToStr(Tools()->ReadIniValue(QString::fromLatin1(kMapSection), QString::fromLatin1(kMapAddressKey),
                                       QString::fromLatin1(kDefaultMapAddress), QString()))
            .trimmed();
    // A setting that is present but blank falls back to the default as well.
    if (address.isEmpty()) address = QString::fromLatin1(kDefaultMapAddress);
    // Trailing slashes are removed, however many there are, because the path appended below begins
    // with its own.
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address + QStringLiteral("/maps?t=k&q=%1,%2").arg(latitude, longitude);
}

bool TfrmCatItemViewer::IsMassUpdateField(const QString& AFieldName) {
    for (const char* name : kMassUpdateFields)
        if (Is(AFieldName, name)) return true;
    return false;
}

// Returns false when the user cancels, and then nothing is written. The editor shown depends on
// the field, and AKeys is needed just for the component list, which depends on the selected items.
bool TfrmCatItemViewer::AskMassUpdateValue(const QString& AFieldName, const QString& AKeys,
                                           QVariant& AValue) {
    const int lang = App()->GetLangID();
    const QString standType = RootLevel() ? RootLevel()->GetExtInfo(QStringLiteral("CistID")) : QString();
    const QString both = QStringLiteral("lntShortCut;lntShortText");
    const QString widths = QStringLiteral("100;235");
    // A component cannot be cleared this way: a blank choice is treated like a cancel.
    if (Is(AFieldName, "catDefault_ccLook")) {
        QString statement;
        bool restricted = false;
        AllowedComponentsForItems(AKeys, standType.isEmpty() ? QStringLiteral("NULL") : standType, restricted,
                                  statement);
        return InputLookupValue(kCaption, kPrompt, statement, both, QStringLiteral("ccId"), AValue, widths) &&
               !VarIsBlank(AValue);
    }
    if (Is(AFieldName, "catDefault_ciutLook"))
        return InputLookupValue(
            kCaption, kPrompt,
            Format(
                QStringLiteral("select ciutId, [_LangText].* from CatItemUserType INNER JOIN _LangText ON "
                               "ciutLangTextId = [_LangText].lntObjectID WHERE [_LangText].lnt_obtID=106 AND "
                               "[_LangText].lnt_lngID=%d ORDER BY lntShortCut"),
                {lang}),
            both, QStringLiteral("ciutId"), AValue, widths);
    if (Is(AFieldName, "catDefault_uomLook"))
        return InputLookupValue(
            kCaption, kPrompt,
            Format(QStringLiteral("SELECT U.uomId,L.lntShortCut,L.lntShortText FROM UOM U INNER "
                                  "JOIN _LangText L ON U.uomLangTextId=L.lntObjectID WHERE "
                                  "L.lnt_obtID=109 AND L.lnt_lngID=%d"),
                   {lang}),
            both, QStringLiteral("uomId"), AValue, widths);
    // The list holds groups that have no subgroups. The union adds an empty row, which is how the
    // user clears the group or, for AltGroup, removes the alternative groups.
    if (Is(AFieldName, "cat_catgLook") || Is(AFieldName, "AltGroup")) {
        IkvDomainGlobals* globals = DomainGlobals();
        return InputLookupValue(
            kCaption, kPrompt,
            Format(QStringLiteral(
                       "SELECT catgId,dbo.GetCatGroupPath(catgId,%1:d,%2:d) AS catgPath FROM CatGroup CG "
                       "WHERE catg_cistId=%0:s AND NOT EXISTS(SELECT * FROM CatGroup WHERE "
                       "catgParent_catgId=CG.catgId) UNION SELECT NULL,NULL"),
                   {standType.isEmpty() ? QStringLiteral("NULL") : DB()->VarToSQL(standType.toInt()), lang,
                    globals ? globals->GroupPathType() : kvDefaultGroupPathType}),
            QStringLiteral("catgPath"), QStringLiteral("catgId"), AValue, QStringLiteral("350"));
    }
    if (Is(AFieldName, "catValidityDateFrom") || Is(AFieldName, "catValidityDateTo"))
        return InputDate(kCaption, kPrompt, AValue);
    // The position in the list is the value: 0 is No and 1 is Yes.
    if (Is(AFieldName, "catImport")) {
        int index = 0;
        if (!InputComboIndex(kCaption, kPrompt, {QStringLiteral("No"), QStringLiteral("Yes")}, index))
            return false;
        AValue = index == 1;
        return true;
    }
    // The remaining fields, catRepas, catCategory and catNote, are typed in as text.
    QString text;
    if (!InputMaskText(kCaption, kPrompt, text)) return false;
    AValue = text;
    return true;
}

// Each check returns before anything is written, and the writing itself is left to
// WriteMassUpdate. AKeys must be a ready, comma-separated list of SQL literals, since it is put
// inside IN(...) as it stands; an empty list would make that invalid SQL, hence the first test.
void TfrmCatItemViewer::MassUpdate(const QString& AFieldName, const QString& AKeys) {
    if (AKeys.isEmpty() || !IsMassUpdateField(AFieldName)) return;
    QVariant value;
    if (!AskMassUpdateValue(AFieldName, AKeys, value)) return;
    // The empty row of a list (or nothing typed) clears the column: an empty key names no row.
    if (VarIsBlank(value)) value = Null();
    // A validity that would start after it ends is refused before anything is written.
    const bool from = Is(AFieldName, "catValidityDateFrom");
    // The new value is compared with the other end stored in each selected item, and one conflict
    // refuses the whole update. For a new start on the 10th, an item valid till the 9th is a
    // conflict and one valid till the 10th is not. An item whose other end is NULL is not counted,
    // as the comparison is not true for it.
    if ((from || Is(AFieldName, "catValidityDateTo")) && !VarIsBlank(value) &&
        DB()->QueryInteger(
            Format(QStringLiteral("SELECT COUNT(*) FROM CatalogueItem WHERE catId IN(%s) AND %s%s%s"),
                   {AKeys, from ? QStringLiteral("catValidityDateTo") : QStringLiteral("catValidityDateFrom"),
                    from ? QStringLiteral("<") : QStringLiteral(">"), DB()->DateTimeVarToSQL(value)})) > 0) {
        Prompt(Format(QStringLiteral("Value of '%s' cannot be higher than value of '%s'."),
                      {QStringLiteral("Valid from"), QStringLiteral("Valid till")}),
               mtInformation, {mbOK});
        return;
    }
    if (Is(AFieldName, "AltGroup") && VarIsBlank(value) &&
        Prompt(QStringLiteral(
                   "All Alternative Groups of selected records will be deleted. Are you really sure to "
                   "proceed?"),
               mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // Items with nodes take their nodes along into the new component, whether the rules narrowed
    // the choice or left every component open (nodes with neither parent nor child).
    QString reg;
    // The register is found before the transaction starts, so a missing one stops the update with
    // nothing to undo. A filled reg later tells WriteMassUpdate to move the nodes; it stays empty
    // for other fields and for items without nodes.
    if (Is(AFieldName, "catDefault_ccLook") &&
        DB()->QueryInteger(
            Format(QStringLiteral("SELECT COUNT(*) FROM CatItemRole WHERE cir_catId IN(%s)"), {AKeys})) > 0) {
        IkvDocNumReg* registers = DB()->GetDocNumReg();
        reg = registers ? registers->GetDefaultRegister(QStringLiteral("CatItemRole"), value, QString())
                        : QString();
        if (reg.isEmpty()) {
            Prompt(QStringLiteral("Number registry not defined properly."), mtInformation, {mbOK});
            return;
        }
    }
    bool written = false;
    {
        TkvWaitCursor wait;
        written = WriteMassUpdate(AFieldName, AKeys, value, reg);
    }
    TkvWaitCursor wait;
    // After a failure nothing has changed, so the list keeps its rows and position.
    if (written) RefreshData(false);
}

// Writes the value to all items in one transaction and returns whether it succeeded. A register is
// given when the nodes have to follow a new component, and is empty otherwise.
bool TfrmCatItemViewer::WriteMassUpdate(const QString& AFieldName, const QString& AKeys,
                                        const QVariant& AValue, const QString& ARegister) {
    const QString value = DB()->VarToSQL(AValue);
    try {
        return DB()->RunInTransaction([&] {
            if (Is(AFieldName, "AltGroup")) {
                // A blank value removes all alternative groups of the items. Any other value adds
                // that group to the items that lack it, so repeating the update creates no
                // duplicates. The new key is a GUID without its four hyphens, which leaves 32
                // characters.
                if (VarIsBlank(AValue))
                    DB()->ExecSQL(
                        Format(QStringLiteral("DELETE FROM Catg2Cat WHERE c2c_catId IN(%0:s)"), {AKeys}),
                        false, true);
                else
                    DB()->ExecSQL(
                        Format(QStringLiteral(
                                   "INSERT INTO Catg2Cat(c2cID,c2c_catId,c2c_catgId)SELECT "
                                   "REPLACE(NEWID(),'-',''),catId,%1:s FROM CatalogueItem WHERE catId "
                                   "IN(%0:s) AND NOT EXISTS(SELECT * FROM Catg2Cat WHERE c2c_catId=catId AND "
                                   "c2c_catgId=%1:s)"),
                               {AKeys, value}),
                        false, true);
                // Alternative groups live in their own table, so there is no column of
                // CatalogueItem to update.
                return true;
            }
            // Lookup names are translated to the key columns behind them. Swapping the ending is
            // not enough: catDefault_ciutLook is stored in cat_ciutId. Other names are used as
            // columns unchanged.
            QString column = AFieldName;
            if (Is(AFieldName, "catDefault_ccLook"))
                column = QStringLiteral("catDefault_ccId");
            else if (Is(AFieldName, "cat_catgLook"))
                column = QStringLiteral("cat_catgId");
            else if (Is(AFieldName, "catDefault_ciutLook"))
                column = QStringLiteral("cat_ciutId");
            else if (Is(AFieldName, "catDefault_uomLook"))
                column = QStringLiteral("catDefault_uomId");
            DB()->ExecSQL(Format(QStringLiteral("UPDATE CatalogueItem SET %s=%s WHERE catId IN(%s)"),
                                 {column, value, AKeys}),
                          false, true);
            if (ARegister.isEmpty()) return true;
            // The items' nodes take the component; those not yet in its register are numbered
            // in it by the register service.
            DB()->ExecSQL(Format(QStringLiteral("UPDATE CatItemRole SET cir_ccId=%s WHERE cir_catId IN(%s)"),
                                 {value, AKeys}),
                          false, true);
            IkvDocNumReg* registers = DB()->GetDocNumReg();
            const QString reg = VarToQuotedSQL(ARegister);
            // NULL is tested separately because a comparison with NULL is not true, and nodes
            // without a register would be left out. Sorting by the old code makes the new numbers
            // follow the old order.
            std::unique_ptr<kvdata::DataSet> nodes(DB()->CreateDataSet(
                Format(QStringLiteral(
                           "SELECT cirId FROM CatItemRole WHERE cir_catId IN(%s) AND (cir_nrgId IS NULL OR "
                           "cir_nrgId<>%s) ORDER BY cirCode"),
                       {AKeys, reg}),
                false, true));
            nodes->open();
            // The keys are collected and the query is released before the updates, which change
            // the very columns it filters and sorts by.
            QStringList ids;
            for (nodes->first(); !nodes->eof(); nodes->next())
                ids << DB()->VarToSQL(nodes->fields().at(0)->value());
            nodes.reset();
            // A number is drawn for each node in turn, and register and code are written together,
            // so a node does not hold a code from one register under the name of another.
            for (const QString& id : ids)
                DB()->ExecSQL(
                    Format(QStringLiteral("UPDATE CatItemRole SET cir_nrgId=%s,cirCode=%s WHERE cirId=%s"),
                           {reg, VarToQuotedSQL(registers->NextNumber(ARegister)), id}),
                    false, true);
            return true;
        });
    } catch (const std::exception& e) {
        // An abort is passed on to the caller without a message; other exceptions are reported
        // here and end in false.
        kvp::RethrowIfAbort(e);
        Prompt(QStringLiteral("The records could not be updated; none of them was changed.\r\n") +
                   QString::fromUtf8(e.what()),
               mtWarning, {mbOK});
        return false;
    }
}

} // namespace kv
