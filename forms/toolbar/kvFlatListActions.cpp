/*
 * Turns the state of one dataset into the state of a tool bar's record commands.
 * ApplyFlatListRecordActions reduces the dataset to two facts, a change under way and a row
 * present, and passes the commands through SetFormAction, which checks the user's restrictions
 * before it shows or enables one.
 */
#include "forms/toolbar/kvFlatListActions.h"

#include "forms/toolbar/kvFormToolBar.h"
#include "platform/data/DataSet.h"

namespace kv {

void SetFormAction(QWidget* AForm, IkvAction* AAction, bool AEnabled, bool AVisible) {
    if (!AAction) return;
    if (AVisible && IsChildActionRestricted(AForm, AAction->GetName())) AVisible = false;
    AAction->SetVisible(AVisible);
    AAction->SetEnabled(AEnabled && AVisible);
}

void ApplyFlatListRecordActions(QWidget* AForm, IkvToolBar* ABar, kvdata::DataSet* ADataSet, bool AEditable) {
    // Without a dataset both facts are false, so New alone can be enabled.
    const bool changing = ADataSet && ADataSet->isEditingOrInserting();
    const bool hasRow = ADataSet && ADataSet->isActive() && !ADataSet->isEmpty();
    SetFormAction(AForm, ABar->GetNewAction(), AEditable);
    SetFormAction(AForm, ABar->GetEditAction(), AEditable && hasRow && !changing);
    SetFormAction(AForm, ABar->GetDeleteAction(), AEditable && (hasRow || changing));
    SetFormAction(AForm, ABar->GetSaveAction(), AEditable && changing);
    SetFormAction(AForm, ABar->GetCancelAction(), AEditable && changing);
    SetFormAction(AForm, ABar->GetNewChildAction(), false, false);
    SetFormAction(AForm, ABar->GetExpandAction(), false, false);
    SetFormAction(AForm, ABar->GetColapseAction(), false, false);
    ABar->SetPageActionsVisible(false);
}

} // namespace kv
