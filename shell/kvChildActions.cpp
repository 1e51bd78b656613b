// The main window's child actions: the record commands every form tool bar copies, the child
// actions a user may not run on a form, and the extra items of the form tool bars.
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/ui/kvChildAction.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/containers/kvFormContainer.h"
#include "forms/sysinfo/kvSystemInfo.h"
#include "forms/toolbar/kvFormToolBar.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "shell/kvActionText.h"
#include "shell/kvActionTree.h"
#include "shell/kvBaseMain.h"
#include "shell/kvDataRead.h"
#include "shell/kvImageList.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace kv {

namespace {

// The child actions every form tool bar needs, with their default pictures (-1: none).
const std::pair<const char*, int> kRequired[] = {
    {"actReturnValue", 8},
    {"actGridPage", 6},
    {"actFormPage", 7},
    {"actFirst", 31},
    {"actPrior", 32},
    {"actNext", 33},
    {"actLast", 34},
    {"actTreeState", 65},
    {"actNew", 1},
    {"actNewChild", 48},
    {"actEdit", 15},
    {"actCancel", 3},
    {"actSave", 2},
    {"actDelete", 4},
    {"actAddGroup", 1},
    {"actEditGroup", 15},
    {"actDelGroup", 4},
    {"actAddUser", 1},
    {"actEditUser", 15},
    {"actDelUser", 4},
    {"actAddRight", 1},
    {"actEditRight", 15},
    {"actDelRight", 4},
    {"actComplexRights", 42},
    {"actExtFunctions", 5},
    {"actEditLangText", 17},
    {"actTranslatePanel", 35},
    {"actEditComments", 29},
    {"actBuild", 12},
    {"actExpand", 19},
    {"actColapse", 20},
    {"actRefresh", 13},
    {"actAddGridView", 75},
    {"actEditGridView", 77},
    {"actDeleteGridView", 76},
    {"actGridOptions", 68},
    {"actSaveLayout", 9},
    {"actSaveLayoutTo", 10},
    {"actLoadLayout", 11},
    {"actSaveDefValues", 38},
    {"actDeleteLayout", 4},
    {"actGridPreview", 23},
    {"actExport2XLS", 25},
    {"actFormFilter", 21},
    {"actFormFilterCancel", 47},
    {"actFormFilterCancelAll", 62},
    {"actFormFilterRefresh", 22},
    {"actDMSFilesCheckOut", 49},
    {"actDMSFilesCheckIn", 69},
    {"actDMSOpenCheckedOutFile", 70},
    {"actRepFolders", 61},
    {"actRepLocalization", -1},
    {"actRepSelectParams", -1},
};

// The pictures of a window's own commands; these actions come with the module that offers them, so
// a database without that module simply has none of them.
const std::pair<const char*, int> kOwnCommandPictures[] = {
    {"actReturnValues", 92},        {"actAddToLinkContainer", 93}, {"actCreateReqDoc", 94},
    {"actCreateOrdDoc", 95},        {"actCreateRepDoc", 96},       {"actCopyInsert", 97},
    {"actCreateCatFromSource", 98}, {"actCascadeDelete", 99},      {"actApproveChanges", 100},
    {"actShowGeolocation", 101},    {"actDragAndDropState", 102},
};

// The grid-view commands reach the form as notifications of their own names.
const std::pair<const char*, const char*> kNotified[] = {
    {"actAddGridView", "actAddGridViewOnExecute"},
    {"actEditGridView", "actEditGridViewOnExecute"},
    {"actDeleteGridView", "actDeleteGridViewOnExecute"},
};

// The record commands the main window runs on the active MDI form itself.
using TkvFormCommand = void (*)(TkvMDIForm&);
// RunChildAction searches this table by name, ignoring case, before it looks at the action's type.
// On a TkvMDIForm a name listed here therefore runs its command whatever actType says. The lambdas
// capture nothing, which lets them convert to the plain function pointer of TkvFormCommand.
const std::pair<const char*, TkvFormCommand> kFormCommands[] = {
    {"actReturnValue", [](TkvMDIForm& F) { F.ReturnValueToCaller(); }},
    {"actGridPage", [](TkvMDIForm& F) { F.ShowPage(false); }},
    {"actFormPage", [](TkvMDIForm& F) { F.ShowPage(true); }},
    {"actFirst", [](TkvMDIForm& F) { F.GotoFirst(); }},
    {"actPrior", [](TkvMDIForm& F) { F.GotoPrior(); }},
    {"actNext", [](TkvMDIForm& F) { F.GotoNext(); }},
    {"actLast", [](TkvMDIForm& F) { F.GotoLast(); }},
    {"actTreeState", [](TkvMDIForm& F) { F.ToggleGridEditing(); }},
    {"actNew", [](TkvMDIForm& F) { F.NewRecord(); }},
    {"actNewChild", [](TkvMDIForm& F) { F.NewChildRecord(); }},
    {"actEdit", [](TkvMDIForm& F) { F.EditRecord(); }},
    {"actCancel", [](TkvMDIForm& F) { F.CancelRecord(); }},
    {"actSave", [](TkvMDIForm& F) { F.SaveRecord(); }},
    {"actDelete", [](TkvMDIForm& F) { F.DeleteRecord(); }},
    {"actEditLangText", [](TkvMDIForm& F) { F.EditLangTexts(); }},
    {"actTranslatePanel", [](TkvMDIForm& F) { F.ShowTranslationPanel(); }},
    {"actEditComments", [](TkvMDIForm& F) { F.EditComments(); }},
    {"actExpand", [](TkvMDIForm& F) { F.ExpandAll(); }},
    {"actColapse", [](TkvMDIForm& F) { F.CollapseAll(); }},
    {"actRefresh", [](TkvMDIForm& F) { F.RefreshAll(); }},
    {"actSaveLayout",
     [](TkvMDIForm& F) {
         F.SaveLayout();
         // A form that stands in a container saves two layouts, its own and the container's.
         // Container() gives null for a form that stands alone.
         if (TkvFormContainer* container = F.Container()) container->SaveLayout();
     }},
    {"actSaveLayoutTo", [](TkvMDIForm& F) { F.ExportLayout(); }},
    {"actLoadLayout", [](TkvMDIForm& F) { F.ImportLayout(); }},
    {"actSaveDefValues", [](TkvMDIForm& F) { F.SaveDefaultValues(); }},
    {"actDeleteLayout", [](TkvMDIForm& F) { F.DeleteLayout(); }},
};

// Returns the names of the actions under one right that none of the user's valid groups grants
// him. The LEFT JOIN keeps each action right below the parent and leaves ugr_rigID null where no
// grant was found. With actNew and actDelete below the parent and a group that grants only actNew,
// the result is actDelete alone. An action that has no right object below the parent does not
// appear in the rows and so is not denied.
QStringList DeniedUnder(const QString& AUserID, const QString& AParentRightID) {
    auto ds = OpenReadOnly(Format(
        QStringLiteral(
            "SELECT A.actName,UR.ugr_rigID FROM ([_RightObjects] R INNER JOIN [_Actions] A ON "
            "A.actID=R.rigObjectID) LEFT JOIN (SELECT U.ugr_rigID FROM [_UsrGrpRights] U INNER JOIN "
            "[_Users2Groups] G ON U.ugr_usgID=G.u2g_usgID WHERE G.u2gUser_usgID=%s AND G.u2gValid <> 0 "
            "AND U.ugrValid<>0) UR ON R.rigID=UR.ugr_rigID WHERE A.actValid<>0 AND R.rig_obtID=6 AND "
            "R.rigValid<>0 AND R.rigParent_rigID=%s"),
        {VarToQuotedSQL(AUserID), VarToQuotedSQL(AParentRightID)}));
    QStringList denied;
    // An action granted through two groups comes back as two rows, both with ugr_rigID filled, so
    // neither adds it to the list.
    for (ds->first(); !ds->eof(); ds->next())
        if (FieldText(*ds, "ugr_rigID").isEmpty()) denied << FieldText(*ds, "actName").trimmed();
    return denied;
}

} // namespace

// Fills m_childActions in two passes: first the rows of the database with their texts in the
// user's language, then the default pictures for entries that brought none. The LEFT JOIN keeps an
// action without a text in this language. CreateChildActions and FindChildAction work from this
// cache, so it has to be loaded before them.
void TfrmBaseMain::LoadChildActions() {
    auto ds =
        OpenReadOnly(Format(QStringLiteral("SELECT A.actName,A.actType,A.actHotKey,A.actIcon16,A.actSystem,"
                                           "A.actExtInfo,L.lntShortText,L.lntLongText FROM [_Actions] A LEFT "
                                           "JOIN [_LangText] L ON lnt_obtID=6 AND lnt_lngID=%d AND "
                                           "A.actID=L.lntObjectID WHERE A.actValid<>0 AND A.actGroup=2"),
                            {App()->GetLangID()}));
    for (ds->first(); !ds->eof(); ds->next()) {
        auto entry = std::make_unique<TkvActionCache>();
        entry->Name = FieldText(*ds, "actName").trimmed();
        // The first row of a name wins. Names are compared without case, so a later row that
        // differs only in case is skipped as well.
        if (entry->Name.isEmpty() || FindChildAction(entry->Name)) continue;
        entry->Caption = FieldText(*ds, "lntShortText").trimmed();
        // The caption must be settled before the hint, which is derived from it. An action with
        // neither text gets its own name as caption and HintOfCaption of that name as hint.
        if (entry->Caption.isEmpty()) entry->Caption = entry->Name;
        entry->Hint = FieldText(*ds, "lntLongText").trimmed();
        if (entry->Hint.isEmpty()) entry->Hint = HintOfCaption(entry->Caption);
        const QString hotKey = FieldText(*ds, "actHotKey").trimmed();
        if (!hotKey.isEmpty()) entry->Shortcut = QKeySequence::fromString(hotKey);
        // A missing or null picture leaves ImageIndex as the new entry set it, and the loops below
        // replace it if it is negative.
        if (kvdata::Field* icon = ds->findField(QStringLiteral("actIcon16")); icon && !icon->isNull())
            entry->ImageIndex = m_images->AddImage(icon->value().toByteArray());
        entry->Type = FieldText(*ds, "actType").toInt();
        entry->ExtInfo = FieldText(*ds, "actExtInfo").trimmed();
        entry->System = FieldText(*ds, "actSystem").toInt() != 0;
        m_childActions.push_back(std::move(entry));
    }
    for (const auto& [name, image] : kRequired) {
        // This look-up throws when the name is missing, so a database without one of the required
        // actions stops the loading here. The loop over kOwnCommandPictures uses FindChildAction
        // instead and passes over absent names.
        TkvActionCache* entry = GetChildActionCache(QString::fromLatin1(name));
        // A picture from the database takes precedence over the default. A default of -1 leaves
        // the action without one.
        if (entry->ImageIndex < 0) entry->ImageIndex = image;
    }
    for (const auto& [name, image] : kOwnCommandPictures)
        if (TkvActionCache* entry = FindChildAction(QString::fromLatin1(name));
            entry && entry->ImageIndex < 0)
            entry->ImageIndex = image;
}

// Gives null for an unknown name. Only AName is trimmed here, as the cached names were trimmed
// when they were loaded. The entry stays owned by m_childActions, so callers must not delete it.
TkvActionCache* TfrmBaseMain::FindChildAction(const QString& AName) const {
    for (const auto& entry : m_childActions)
        if (entry->Name.compare(AName.trimmed(), Qt::CaseInsensitive) == 0) return entry.get();
    return nullptr;
}

// For callers that cannot go on without the action: an unknown name throws instead of giving null.
TkvActionCache* TfrmBaseMain::GetChildActionCache(const QString& AName) const {
    if (TkvActionCache* entry = FindChildAction(AName)) return entry;
    throw Exception(Format(QStringLiteral("Action '%s' not found!"), {AName}));
}

QAction* TfrmBaseMain::GetMainAction(const QString& AName) const {
    return GetActionInfo(AName)->Action;
}

// Sends a command by name to whatever can carry it out, in a fixed order: the restriction check,
// the grid-view notifications, the form's own record commands, and last the type of the cached
// action. The first match ends the search.
void TfrmBaseMain::RunChildAction(const QString& AName) {
    // The commands act on the active form: the form the user works in (a container's active
    // inner form). A framework form runs the record command itself; other windows receive the
    // command's name (the grid-view commands their own notification names).
    QWidget* activeForm = Forms() ? GetActiveMDIForm() : nullptr;
    // Without a form manager, or when it reports no active form, the widget of the active MDI
    // subwindow takes its place. With no subwindow either, activeForm stays null and both casts
    // below give null.
    if (!activeForm)
        if (QMdiSubWindow* active = m_mdi->activeSubWindow()) activeForm = active->widget();
    auto* form = dynamic_cast<IkvActionNotify*>(activeForm);
    // A restricted command stays refused even when its action was shown or triggered anyway.
    if (IsChildActionRestricted(activeForm, AName)) return;
    // This must come before the loop over kFormCommands, which toggles the grid editing and
    // returns at once.
    if (AName.compare(QStringLiteral("actTreeState"), Qt::CaseInsensitive) == 0 && Forms())
        Forms()->DeferActionUpdates();
    for (const auto& [name, notification] : kNotified)
        if (AName.compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0) {
            // The return follows even when no form can take the notification, so these names do
            // not reach the type check at the end.
            if (form) form->Notify(QString::fromLatin1(notification), nullptr);
            return;
        }
    // A window that is not a TkvMDIForm skips the table. The same command can then still reach it
    // by name through Notify, if its type is 3.
    if (auto* mdiForm = qobject_cast<TkvMDIForm*>(activeForm))
        for (const auto& [name, command] : kFormCommands)
            if (AName.compare(QString::fromLatin1(name), Qt::CaseInsensitive) == 0) {
                command(*mdiForm);
                return;
            }
    TkvActionCache* entry = FindChildAction(AName);
    if (!entry) return;
    // Types 2 and 6 run through ExecuteAction and need no form. Type 3 goes to the active form as
    // a notification. For other types nothing happens, which matches the types CreateChildActions
    // connects.
    if (entry->Type == 2 || entry->Type == 6)
        ExecuteAction(AName);
    else if (form && entry->Type == 3)
        form->Notify(entry->Name, nullptr);
}

// Gives one action list its own set of actions, one for each cached entry, and enters them in
// ARegistry under the lower-case name. A registry entry that already has that name is replaced.
// The actions are children of AList and are deleted with it.
void TfrmBaseMain::CreateChildActions(TkvChildActionList* AList,
                                      std::map<QString, std::unique_ptr<TkvActionInfo>>& ARegistry) {
    AList->SetImages(m_images);
    for (const auto& entry : m_childActions) {
        auto* action = new TkvChildAction(entry->Caption, AList);
        action->setObjectName(entry->Name);
        // Each action starts hidden, so it appears only once other code makes it visible.
        action->setVisible(false);
        action->setToolTip(entry->Hint);
        action->setStatusTip(entry->Hint);
        action->setShortcut(entry->Shortcut);
        action->setProperty(kvImageIndexProperty, entry->ImageIndex);
        if (entry->ImageIndex >= 0) action->setIcon(m_images->Icon(entry->ImageIndex));
        // The handler runs long after this loop has ended, so it captures a copy of the name and
        // not the loop variable.
        const QString name = entry->Name;
        if (entry->Type == 2 || entry->Type == 3 || entry->Type == 6)
            connect(action, &QAction::triggered, this, [this, name] { RunChildAction(name); });
        ARegistry[name.toLower()] = std::make_unique<TkvActionInfo>(action);
    }
}

// Collects what the current user may not run, form by form and, within a form, data set by data
// set. It sends one statement for the forms, then for each form two plus one for each of its data
// sets: 10 forms with 2 data sets each take 1 + 10 * 4 = 41 statements. RunChildAction refuses
// restricted commands, so a change here alters what the user can do as well as what he sees.
void TfrmBaseMain::LoadChildActionRestrictions() {
    const QString user = App()->GetUserID();
    // The last condition keeps a form only if the server function gives that form's own ID for its
    // name. When several forms share a name, the restrictions thus come from the one the function
    // picks.
    auto forms = OpenReadOnly(
        QStringLiteral("SELECT F.frmName,F.frmID,R.rigID FROM [_Forms] F INNER JOIN [_RightObjects] R ON "
                       "F.frmID=R.rigObjectID "
                       "WHERE F.frmType<>1 AND R.rigValid<>0 AND F.frmValid<>0 AND R.rig_obtID=3 AND "
                       "F.frmID=dbo.FormName2FormID(F.frmName)"));
    for (forms->first(); !forms->eof(); forms->next()) {
        TkvFormChildActionsRestrictEx restrict;
        restrict.FormRestrictions = DeniedUnder(user, FieldText(*forms, "rigID"));
        auto datasets = OpenReadOnly(
            Format(QStringLiteral(
                       "SELECT D.dstName,R.rigID FROM [_DataSets] D INNER JOIN [_RightObjects] R ON "
                       "D.dstID=R.rigObjectID WHERE D.dst_frmID=%s AND D.dstValid<>0 AND R.rigValid<>0 AND "
                       "R.rig_obtID=28"),
                   {VarToQuotedSQL(FieldText(*forms, "frmID"))}));
        for (datasets->first(); !datasets->eof(); datasets->next()) {
            const QStringList denied = DeniedUnder(user, FieldText(*datasets, "rigID"));
            // Only data sets with something denied are entered, so a missing key means no
            // restriction. The key is in lower case, and a look-up must use the same form.
            if (!denied.isEmpty())
                restrict.DataSetRestrictions[FieldText(*datasets, "dstName").toLower()] = denied;
        }
        // A form with nothing denied on either level gets no entry, which is why
        // GetChildActionsRestrict can answer null for it.
        if (!restrict.FormRestrictions.isEmpty() || !restrict.DataSetRestrictions.empty())
            m_restrictions[FieldText(*forms, "frmName").toLower()] = std::move(restrict);
    }
}

// Null means that nothing is restricted on the form. Otherwise the pointer leads into
// m_restrictions and is valid only as long as that entry exists.
const TkvFormChildActionsRestrictEx* TfrmBaseMain::GetChildActionsRestrict(const QString& AFormName) const {
    auto it = m_restrictions.find(AFormName.toLower());
    return it == m_restrictions.end() ? nullptr : &it->second;
}

// Reads the two trees of extra tool-bar items into nested lists. The reader is a std::function
// because it calls itself for submenus. It appends to the list it is given, so both structures are
// expected to be empty beforehand.
void TfrmBaseMain::LoadToolBarStructures() {
    std::function<void(std::vector<TkvToolBarItem>&, int, const QString&)> read =
        [&](std::vector<TkvToolBarItem>& AItems, int AGroup, const QString& AParentID) {
            for (const TkvActionTreeRow& r : ReadActionTreeRows(AGroup, AParentID)) {
                TkvToolBarItem item;
                item.Name = r.IsSeparator ? QStringLiteral("-") : r.ActionName;
                // A row of type 1 opens a submenu, and its own ID becomes the parent for the next
                // level. A separator is not followed down, whatever its type.
                if (!r.IsSeparator && r.ActionType == 1) {
                    item.IsSubmenu = true;
                    read(item.Children, AGroup, r.ID);
                }
                // The item is moved only after its children were read into it, so the whole branch
                // goes along.
                AItems.push_back(std::move(item));
            }
        };
    // Group 4 fills structure 0 and group 5 structure 1. An empty parent ID starts the reading at
    // the top level.
    read(m_toolBarStructures[0], 4, QString());
    read(m_toolBarStructures[1], 5, QString());
}

// Only 0 and 1 are valid, and another index throws before the array is touched. The result is a
// reference to the member, not a copy.
const std::vector<TkvToolBarItem>& TfrmBaseMain::GetToolBarStructure(int AIndex) const {
    if (AIndex != 0 && AIndex != 1)
        throw Exception(Format(QStringLiteral("There is no tool-bar structure %d."), {AIndex}));
    return m_toolBarStructures[AIndex];
}

} // namespace kv
