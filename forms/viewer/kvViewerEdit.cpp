// The edit sheet and the save cycle of the metadata viewer.
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvTypes.h"
#include "core/util/kvWaitCursor.h"
#include "forms/bases/kvEditForm.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/viewer/kvViewer.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"

#include <functional>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QStackedWidget>

namespace kv {

namespace {

// Enter on a table view's focused record opens the record's edit form. A view that edits in its
// cells keeps the key for its cell editor.
class TkvTableEditKeys : public QObject {
public:
    // The view becomes the filter's parent, so the filter and the callback it holds go away
    // together with the view it watches.
    TkvTableEditKeys(TkvGridDBTableView* AView, std::function<void()> AOnEnter)
        : QObject(AView), m_view(AView), m_onEnter(std::move(AOnEnter)) {}

    // Returning false hands the event on to the view; true swallows the key once the edit callback
    // has run.
    bool eventFilter(QObject*, QEvent* AEvent) override {
        if (AEvent->type() != QEvent::KeyPress) return false;
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // The keypad modifier is masked out because Qt sets it for the numeric keypad's Enter;
        // with Ctrl, Shift or Alt held the key stays with the view. A negative focused row means
        // there is no record to edit.
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) || m_view->isEditing() || m_view->focusedRow() < 0)
            return false;
        m_onEnter();
        return true;
    }

private:
    TkvGridDBTableView* m_view;
    std::function<void()> m_onEnter;
};

} // namespace

// Enter and double click both end in EditLevelRecord with the focused column. The key acts at
// once, while the click is queued.
void TkvViewer::InstallTableEditKeys(TkvViewerLevel* ALevel, TkvGridDBTableView* AView) {
    AView->installEventFilter(new TkvTableEditKeys(
        AView, [this, ALevel, AView] { EditLevelRecord(ALevel, AView->KitFocusedColumn()); }));
    // A double-click on a record's cell or indicator that the view did not take for an in-cell
    // editor, once the view is done with the click; a header or group row is the view's alone.
    AView->onDblClick = [this, ALevel,
                         view = QPointer<TkvGridDBTableView>(AView)](const kvgrid::HitInfo& AHit) {
        if (AHit.code != kvgrid::HitCode::Cell && AHit.code != kvgrid::HitCode::RowIndicator) return;
        QMetaObject::invokeMethod(
            this,
            [this, ALevel, view] {
                // The queued call runs later, when the view may have been destroyed or have lost
                // its focused row, so both are tested here. The column is also read now, not at
                // the click.
                if (view && view->focusedRow() >= 0) EditLevelRecord(ALevel, view->KitFocusedColumn());
            },
            Qt::QueuedConnection);
    };
}

// The event may come from a view whose level is not current yet. GridViewFocused makes the level
// of the grid's focused view current; if that is still another level, nothing is edited, as the
// edit would otherwise hit that other level's record.
void TkvViewer::EditLevelRecord(TkvViewerLevel* ALevel, QObject* AColumn) {
    if (m_current != ALevel) GridViewFocused();
    if (m_current != ALevel) return;
    EditFocusedRecord(AColumn);
}

bool TkvViewer::IsEditSheetShown() const {
    return m_pages->currentWidget() == m_editSheet;
}

bool TkvViewer::IsViewerReadOnly() const {
    return !m_current || m_current->EditReadOnly || !m_editable;
}

// The edit form is reused from record to record, so its read-only state is set again after a
// record is opened and after a save.
void TkvViewer::ApplyEditFormReadOnly() {
    if (m_current && m_current->EditForm) m_current->EditForm->SetReadOnly(IsViewerReadOnly());
}

// Creates the level's edit form on first use and keeps it in the level, then opens the current
// record in it. With ACreateOnly it stops once the form exists, which suits an insert or a delete,
// where the form is needed but no record has to be opened. False means the level has no usable
// form or the record did not open.
bool TkvViewer::OpenEditForm(bool ACreateOnly) {
    TkvViewerLevel* level = m_current;
    if (!level || !level->HasEditForm()) return false;
    TkvWaitCursor wait;
    if (!level->EditForm) {
        TkvFormClass cls = FormsSys() ? FormsSys()->GetEditFormClass(level->EditFormName) : nullptr;
        if (!cls) return false;
        auto* form = qobject_cast<TkvEditForm*>(cls->newInstance());
        if (!form) return false;
        form->setParent(m_editSheet);
        form->setObjectName(level->EditFormName);
        // The form is stored in the level further down, after Initialize has succeeded; a form
        // that fails here is deleted, and the next call starts afresh.
        if (!form->Initialize()) {
            delete form;
            return false;
        }
        if (StoreSeams().LoadEditFormLayout) StoreSeams().LoadEditFormLayout(form);
        m_editSheet->layout()->addWidget(form);
        level->EditForm = form;
        connect(form, &TkvEditForm::EditStateChanged, this, [this] { ScheduleToolBarUpdate(); });
    }
    if (ACreateOnly) return true;
    TkvParams params;
    GetNewRecordParams(&params, false);
    level->FillRecordParams(&params);
    const bool opened = level->EditForm->OpenRecord(&params);
    if (opened) ApplyEditFormReadOnly();
    return opened;
}

// The record is opened before the sheet changes, so a record that cannot be opened leaves the grid
// sheet in place.
void TkvViewer::ShowEditForm() {
    if (!m_current || !m_current->HasEditForm() || m_current->IsEmpty() || !OpenEditForm(false)) return;
    if (!IsEditSheetShown()) {
        // The edit sheet holds one form for each level edited so far; just the current level's
        // form may be visible.
        for (TkvEditForm* f : m_editSheet->findChildren<TkvEditForm*>(Qt::FindDirectChildrenOnly))
            f->setVisible(f == m_current->EditForm);
        // The container's details read the record before they are shown with the edit sheet.
        if (IsContainerMaster()) {
            Container()->SetValue(QStringLiteral("fc_MasterKeyValue"), m_current->EditForm->GetKeyValue());
            Container()->SetValue(QStringLiteral("MasterDMSKeyValue"), m_current->GetEntityItemValue());
        }
        SetSheet(true);
    }
    // This comes after SetSheet because the notice does nothing while the grid sheet is shown. If
    // the edit sheet was already up, this call is what passes the record's key to the container.
    NotifyContainerMaster();
}

// The form's record is closed first, without asking about edits; a caller that wants the question
// asked runs CheckUnsavedChanges before this.
void TkvViewer::ShowGridSheet() {
    if (IsEditSheetShown() && m_current && m_current->EditForm) m_current->EditForm->CloseRecord();
    SetSheet(false);
    if (QWidget* control = LevelControl()) control->setFocus();
}

// The steps run from the harmless to the binding: pending edits are settled, the form is created,
// the right to insert is tested, and then the new record is started. The sheet changes last, so a
// refused insert leaves the user where they were.
void TkvViewer::AddRecord(bool AAsChild) {
    TkvViewerLevel* level = m_current;
    if (!level || !CheckUnsavedChanges(true)) return;
    if (!IsEditSheetShown() && !OpenEditForm(true)) return;
    if (IsViewerReadOnly() || level->InsertDisabled) {
        ShowFormsMessage(QStringLiteral("It is not allowed to insert new row."));
        return;
    }
    TkvParams params;
    GetNewRecordParams(&params, true);
    level->FillRecordParams(&params);
    if (level->IsTreeLevel()) params.SetValue(QStringLiteral("ChildNew"), AAsChild);
    if (!level->EditForm->NewRecord(&params)) return;
    // The form may still be read-only from the record it showed before.
    level->EditForm->SetReadOnly(false);
    if (!IsEditSheetShown()) {
        for (TkvEditForm* f : m_editSheet->findChildren<TkvEditForm*>(Qt::FindDirectChildrenOnly))
            f->setVisible(f == level->EditForm);
        SetSheet(true);
    }
    NotifyContainerMaster();
}

// A failed save returns at once and leaves the form with its edits. Otherwise the list is
// refreshed in one of three ways: reopen and find the saved key, reopen and return to the list's
// own key, or Reopen(true) with the tree node brought up to date.
void TkvViewer::SaveEditForm() {
    TkvViewerLevel* level = m_current;
    if (!level || !level->EditForm) return;
    TkvEditForm* form = level->EditForm;
    TkvSaveInfo info;
    // Read before the save, since the steps below depend on whether the record was new when the
    // save began.
    const bool inserting = form->IsInserting();
    form->SaveRecord(&info);
    if (info.Failed) return;
    // While the state is not 0, FocusChanged returns at once, so the row moves caused by reopening
    // and locating neither ask about changes nor reload details.
    m_state = 3;
    kvp::ScopeExit endStateOnError([&] { m_state = 0; });
    if (inserting || info.Relocate || level->MultiEdit) {
        // The key comes from the form because the list has not read a newly inserted record yet.
        const QVariant saved = form->GetKeyValue();
        IkvSQL* composer = level->IsTreeLevel() ? nullptr : AsDEO(level->DataSet.get())->GetSQLObject();
        // The saved record stays visible whatever the filter, so it can be found again.
        if (composer) composer->SetKeepKeyValue(saved);
        bool found = false;
        {
            // The exception to the filter lasts for this one reopen. It is withdrawn even if the
            // reopen throws, or later reads would keep showing the record.
            kvp::ScopeExit dropKeep([&] {
                if (composer) composer->SetKeepKeyValue(Null());
            });
            level->Reopen(false);
            found = level->LocateKey(saved);
        }
        if (!found) {
            // The space after %1 belongs to the description: 'A-1' gives "Document/record 'A-1'
            // was", and an empty one gives "Document/record was" without a double space.
            QString description = form->GetRecordDescription();
            if (!description.isEmpty()) description = QStringLiteral("'%1' ").arg(description);
            Prompt(QStringLiteral(
                       "Document/record %1was successfuly saved\r\nbut it doesn't comply with actually "
                       "applied filter/view.\r\nIt will not be displayed.\r\nCancel the filter or "
                       "change the view if you want to display it.")
                       .arg(description),
                   mtInformation, {mbOK});
            GotoFirstRecord();
        }
        RecordChanged();
        if (!found && (level->IsEmpty() || !OpenEditForm(false))) ShowGridSheet();
    } else if (info.RequeryList) {
        const QVariant saved = level->GetKeyValue();
        level->Reopen(false);
        if (!VarIsNull(saved)) level->LocateKey(saved);
        RecordChanged();
    } else {
        level->Reopen(true);
        // Null on a level that is not a tree, which skips both node steps below.
        TkvTreeListNode* node = level->IsTreeLevel() && m_tree ? m_tree->FocusedNode() : nullptr;
        // A position whose new validity no longer covers the tree's date is no longer read: its
        // node leaves the tree.
        const bool dropped = node && info.ValidityChanged && level->DataSet->isEmpty();
        if (dropped) {
            m_tree->DeleteNode(node);
            // The deleted node must not reach the collapse step that follows.
            node = nullptr;
        }
        // Loaded children may be out of date, so they are dropped and the node is marked as still
        // having children, which keeps it expandable. A node with none loaded has nothing to drop.
        if (node && (info.ChildrenChanged || info.ValidityChanged) && node->Count() > 0) {
            node->Collapse(false);
            node->DeleteChildren();
            node->SetHasChildren(true);
        }
        RecordChanged();
        if (dropped && (level->IsEmpty() || !OpenEditForm(false))) ShowGridSheet();
    }
    endStateOnError.release();
    ApplyEditFormReadOnly();
    // The container was told of the new record when it was started; now it gets the key the record
    // was saved under.
    if (inserting) NotifyContainerMaster();
    m_state = 0;
}

// True means the caller may go on: there was nothing to save, the edits were dropped, or the save
// went through. Without the confirm setting the edits are saved unasked.
bool TkvViewer::CheckUnsavedChanges(bool AAllowCancel) {
    if (!IsEditSheetShown() || !m_current || !m_current->EditFormHasChanges()) return true;
    int answer = mrYes;
    if (DB()->GetConfirmSave()) {
        answer = AAllowCancel
                     ? Prompt(QCoreApplication::translate("kv::Messages", "Do you want to save changes?"),
                              mtConfirmation, {mbYes, mbNo, mbCancel})
                     : Prompt(QCoreApplication::translate("kv::Messages", "Do you want to save changes?"),
                              mtConfirmation, {mbYes, mbNo});
        // A prompt closed without an answer counts as Cancel where that is offered, otherwise as
        // No, which discards the edits.
        if (answer != mrYes && answer != mrNo) answer = AAllowCancel ? mrCancel : mrNo;
    }
    if (answer == mrCancel) return false;
    if (answer == mrNo) {
        CancelEdit();
        return true;
    }
    SaveEditForm();
    // A save that did not go through keeps the user on the record with the edits.
    return !m_current->EditFormHasChanges();
}

// After an abandoned insert the form returns to the list's current record, and the container is
// told, as its details still follow the new one. If no record can be opened, the grid sheet comes
// back.
void TkvViewer::CancelEdit() {
    TkvViewerLevel* level = m_current;
    if (!level || !level->EditForm) return;
    const bool inserting = level->EditForm->IsInserting();
    level->EditForm->CancelRecord();
    if (!level->IsEmpty()) {
        RecordChanged();
        if (OpenEditForm(false)) {
            if (inserting) NotifyContainerMaster();
            return;
        }
    }
    ShowGridSheet();
}

bool TkvViewer::DeleteCurrentRecord() {
    // Only inside the delete of the selected records: the record it prepared.
    if (!m_deleting || !m_current || !m_current->EditForm) return false;
    return m_current->EditForm->DeleteRecord(m_deleting);
}

bool TkvViewer::ConfirmDelete() {
    if (!DB()->GetConfirmDelete()) return true;
    TkvPrompt prompt;
    prompt.Text = QStringLiteral("Do you want to delete this record?");
    prompt.Type = mtConfirmation;
    prompt.Buttons = {mbYes, mbNo};
    // The focus starts on No, so an unthinking Enter does not delete.
    prompt.FocusButton = mbNo;
    return Prompt(prompt) == mrYes;
}

// Works in two passes: each selected record is checked and its parameters are collected, then the
// collected records are deleted in one transaction. A record refused by CheckDelete therefore
// shows up before any deletion has begun.
void TkvViewer::DeleteSelectedRecords() {
    TkvViewerLevel* level = m_current;
    if (!level) return;
    // A read-only viewer or level never deletes, whoever calls.
    if (level->DeleteDisabled || IsViewerReadOnly()) {
        ShowFormsMessage(QStringLiteral("It is not allowed to delete this row."));
        return;
    }
    // A record still being inserted is not in the database, so deleting it amounts to cancelling
    // the edit.
    if (IsEditSheetShown() && level->EditForm && level->EditForm->IsInserting()) {
        if (ConfirmDelete()) CancelEdit();
        return;
    }
    if (level->IsEmpty() || !ConfirmDelete() || !OpenEditForm(true)) return;
    TkvWaitCursor wait;
    m_state = 1;
    std::vector<std::unique_ptr<TkvParams>> deletes;
    const QList<TkvTreeListNode*> nodes =
        level->IsTreeLevel() ? level->GetSelectedNodes(false) : QList<TkvTreeListNode*>();
    {
        kvp::ScopeExit endState([&] { m_state = 0; });
        const bool accepted = level->ForEachSelected(0, [&]() {
            // Each record gets its own parameters, filled while the pass stands on it, because the
            // deletes run after the pass has moved on.
            auto params = std::make_unique<TkvParams>();
            GetNewRecordParams(params.get(), false);
            level->FillRecordParams(params.get());
            if (!level->EditForm->CheckDelete(params.get())) return false;
            deletes.push_back(std::move(params));
            return true;
        });
        if (accepted && !deletes.empty()) {
            const bool committed = DB()->RunInTransaction([&]() {
                for (auto& params : deletes) {
                    // DeleteCurrentRecord takes its record from here and refuses to work without
                    // it; the guard clears it after each record, whether the delete succeeds,
                    // fails or throws.
                    m_deleting = params.get();
                    kvp::ScopeExit forget([this] { m_deleting = nullptr; });
                    if (!DeleteCurrentRecord()) return false;
                }
                return true;
            });
            if (level->IsTreeLevel()) {
                // Tree nodes are removed one by one, and just after a commit; a table is read
                // again either way.
                if (committed)
                    for (TkvTreeListNode* node : nodes)
                        m_tree->DeleteNode(node);
            } else {
                // Taken before the reopen, then limited to the rows left: with row 9 of 10 focused
                // and three records deleted, 7 remain and the focus goes to row 6.
                const int row = level->View ? level->View->focusedRow() : 0;
                m_root->Reopen(false);
                if (level->View && !level->IsEmpty())
                    level->View->setFocusedRow(qBound(0, row, int(level->DataSet->recordCount()) - 1));
            }
        }
    }
    RecordChanged();
    if (IsEditSheetShown() && (m_root->IsEmpty() || !OpenEditForm(false))) ShowGridSheet();
    NotifyContainerMaster();
}

void TkvViewer::FollowRecordOnEditSheet() {
    if (!IsEditSheetShown()) return;
    if (OpenEditForm(false))
        NotifyContainerMaster();
    else
        ShowGridSheet();
}

// Edits are settled first, because following the record puts another one into the same form.
// Cancel is not offered, as the focus has already moved.
void TkvViewer::FocusChanged() {
    if (m_state != 0) return;
    CheckUnsavedChanges(false);
    if (m_grid) LoadNextRootPortion();
    ReloadDetails(m_root.get());
    RecordChanged();
    FollowRecordOnEditSheet();
}

} // namespace kv
