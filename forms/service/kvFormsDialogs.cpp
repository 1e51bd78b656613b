// The dialogs the forms service launches for its callers: the language-text, translation and
// comment editors, and the row information panel.
#include "core/interfaces/kvKitIntrospect.h"
#include "core/interfaces/kvNotifications.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/extenders/kvEntityRowInfoPanel.h"
#include "forms/langtexts/kvLangEditDialogs.h"
#include "forms/service/kvFormsImpl.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"

#include <functional>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace kv {

// ---- Services of the form tools: the row information panel and the language-text editors

namespace {

// Runs an editor for the focused record of a grid's or tree's dataset: its controls are off
// while it runs, and afterwards (also on an error) the dataset is read again and the same record
// focused, so the grid shows what the editor changed.
bool RunOnFocusedRecord(QObject* AController, const QString& AKeyFieldName,
                        const std::function<bool(kvdata::DataSet*, const QString&)>& AEditor) {
    IkvKitIntrospect* kit = KitIntrospect(AController);
    kvdata::DataSet* data = kit ? kit->KitDataSet() : nullptr;
    if (!data) throw Exception(QStringLiteral("Parameter AController.DataSource.DataSet not assigned."));
    const QString key = data->fieldByName(AKeyFieldName).asString();
    data->disableControls();
    kvp::ScopeExit restore([data, &AKeyFieldName, &key] {
        if (IkvDS* ds = AsDS(data, true)) ds->TryRequery(true);
        data->enableControls();
        if (!key.isEmpty()) data->locate(AKeyFieldName, key);
    });
    return AEditor(data, key);
}

} // namespace

TkvEntityRowInfoPanel* TkvFormsImpl::CreateEntityRowInfoPanel(QObject* AOwner,
                                                              kvdata::DataSet* AMasterDataSet) {
    return new TkvEntityRowInfoPanel(qobject_cast<QWidget*>(AOwner), AMasterDataSet);
}
bool TkvFormsImpl::EditFocusedLangTexts(QObject* ADataController, const QString& AObjectType,
                                        const QString& AKeyFieldName) {
    return RunOnFocusedRecord(ADataController, AKeyFieldName,
                              [this, &AObjectType](kvdata::DataSet*, const QString& AKey) {
                                  return EditLangTexts(AObjectType, AKey);
                              });
}
// The active MDI form hears what a language-text editor changed.
static void SendLangTextLog(QMdiArea* AArea, TkvLangTextLog* ALog) {
    QMdiSubWindow* sub = AArea ? AArea->currentSubWindow() : nullptr;
    if (auto* form = sub ? qobject_cast<TkvMDIForm*>(sub->widget()) : nullptr;
        form && ALog && ALog->Count() > 0)
        form->Notify(kvnLangTextLog, ALog);
}
bool TkvFormsImpl::EditLangTexts(const QString& AObjectType, const QString& AObjectID) {
    TfrmLngEditLocal dialog(QApplication::activeWindow());
    const bool ok = dialog.Execute(AObjectType.toInt(), AObjectID);
    SendLangTextLog(MdiArea(), dialog.Log());
    return ok;
}
bool TkvFormsImpl::ShowTranslationPanel(kvdata::DataSet* ADataSet, const QString& AObjectType,
                                        const QString& AKeyFieldName, int ATextKinds) {
    if (!ADataSet || !ADataSet->isActive()) return false;
    QStringList ids;
    for (ADataSet->first(); !ADataSet->eof(); ADataSet->next())
        ids << ADataSet->fieldByName(AKeyFieldName).asString().trimmed();
    TfrmLngEditGlobal dialog(QApplication::activeWindow());
    const bool ok = dialog.Execute(AObjectType.toInt(), ids, ATextKinds);
    SendLangTextLog(MdiArea(), dialog.Log());
    return ok;
}
bool TkvFormsImpl::ShowFocusedTranslationPanel(QObject* ADataController, const QString& AObjectType,
                                               const QString& AKeyFieldName, int ATextKinds) {
    return RunOnFocusedRecord(ADataController, AKeyFieldName, [&](kvdata::DataSet* AData, const QString&) {
        return ShowTranslationPanel(AData, AObjectType, AKeyFieldName, ATextKinds);
    });
}
void TkvFormsImpl::EditComments(const QString& AObjectType, const QString& AObjectID) {
    TfrmEditComments dialog(QApplication::activeWindow());
    dialog.Execute(AObjectType.toInt(), AObjectID);
}
} // namespace kv
