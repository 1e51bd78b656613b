/*
 * Takes the user from a field to the form that shows its record. The field name is matched by its
 * ending against the registry's call items, the calling form or a registered link picks one match,
 * and parameter bags are built for that target. The caller and the links may then fill the bags or
 * stop the call before the target is opened. While it opens, the registry's creation info carries
 * the caller and key field name. A separate function at the end sends text and parameters to
 * another application's window.
 */
#include "forms/service/kvFormCall.h"

#include "core/services/kvSIPC.h"
#include "core/util/kvTypedText.h"
#include "core/util/kvTypes.h"
#include "forms/service/kvFormsImpl.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QGuiApplication>

namespace kv {

// ---- Parameter handler

TkvFormParamsHandler::TkvFormParamsHandler(const QString& ATarget) {
    TkvFormRegistry* forms = TkvFormRegistry::Instance();
    // Each early return leaves both lists empty, so the setters then loop over nothing.
    if (!forms) return;
    QString container, form;
    if (!forms->SplitContainerForm(ATarget, container, form)) return;
    if (!form.isEmpty() && !forms->IsFormRegistered(form, true)) return;
    auto bag = [](const QString& AName) {
        auto params = std::make_unique<TkvParams>();
        params->FormName = AName;
        return params;
    };
    if (container.isEmpty()) {
        m_masters.push_back(bag(form));
        return;
    }
    // Every inner form gets a bag, even when the target names just one of them; CallForm passes
    // that name separately as cp_ActiveInnerForm.
    for (int i = 0; i < forms->GetInnerFormCount(container); ++i) {
        IkvInnerFormRegInfo* inner = forms->GetInnerFormInfo(container, i);
        (inner->IsMaster() ? m_masters : m_details).push_back(bag(inner->GetFormName()));
    }
}

TkvParams* TkvFormParamsHandler::FirstNamed(std::vector<std::unique_ptr<TkvParams>>& ABags,
                                            const QString& AFormName) {
    // If a form appears twice in one list, only its first bag is found. The list keeps ownership
    // of the result.
    for (auto& b : ABags)
        if (b->FormName.compare(AFormName, Qt::CaseInsensitive) == 0) return b.get();
    return nullptr;
}

void TkvFormParamsHandler::SetFormValues(const QString& AFormName, const QStringList& ANames,
                                         const QVariantList& AValues) {
    // A form can be both master and detail in a container, so both lists are searched and both
    // bags filled. Names and values pair by position and the surplus is dropped: three names with
    // two values set two.
    for (TkvParams* b : {FirstNamed(m_masters, AFormName), FirstNamed(m_details, AFormName)})
        if (b)
            for (int i = 0; i < ANames.size() && i < AValues.size(); ++i)
                b->SetValue(ANames[i], AValues[i]);
}

void TkvFormParamsHandler::SetFormObjects(const QString& AFormName, const QStringList& ANames,
                                          const QList<QObject*>& AObjects) {
    for (TkvParams* b : {FirstNamed(m_masters, AFormName), FirstNamed(m_details, AFormName)})
        if (b)
            for (int i = 0; i < ANames.size() && i < AObjects.size(); ++i)
                b->SetObject(ANames[i], AObjects[i]);
}

void TkvFormParamsHandler::SetMasterValue(const QString& AName, const QVariant& AValue) {
    for (auto& b : m_masters)
        b->SetValue(AName, AValue);
}
void TkvFormParamsHandler::SetMasterObject(const QString& AName, QObject* AObject) {
    for (auto& b : m_masters)
        b->SetObject(AName, AObject);
}
void TkvFormParamsHandler::SetDetailValue(const QString& AName, const QVariant& AValue) {
    for (auto& b : m_details)
        b->SetValue(AName, AValue);
}
void TkvFormParamsHandler::SetDetailObject(const QString& AName, QObject* AObject) {
    for (auto& b : m_details)
        b->SetObject(AName, AObject);
}

void TkvFormParamsHandler::SetLocateID(const QVariant& AValue) {
    // Fills only the gaps: CallForm comes here after the caller and the links have run, so a
    // LocateID they have set stays.
    for (auto& b : m_masters)
        if (VarIsClear(b->GetValue(QStringLiteral("LocateID"))))
            b->SetValue(QStringLiteral("LocateID"), AValue);
}

QList<TkvParams*> TkvFormParamsHandler::GetParams() {
    QList<TkvParams*> all;
    for (auto& b : m_masters)
        all << b.get();
    for (auto& b : m_details)
        all << b.get();
    return all;
}

// ---- Registry operations

bool TkvFormsImpl::MatchFormToCall(int AIndex, const QString& AFieldName) {
    const TkvFormToCallItem& item = m_formCalls[size_t(AIndex)];
    // An empty ending is refused explicitly because endsWith is true for an empty string, which
    // would match every field. An ending "custID" matches "ord_CustID".
    if (item.FieldNameEnd.isEmpty() || !AFieldName.endsWith(item.FieldNameEnd, Qt::CaseInsensitive))
        return false;
    // An item without a form name targets a container alone and needs no registration check here.
    return item.FormName.isEmpty() || IsFormRegistered(item.FormName, true);
}

bool TkvFormsImpl::HasFormToCallForField(const QString& AFieldName) {
    for (int i = 0; i < int(m_formCalls.size()); ++i)
        if (MatchFormToCall(i, AFieldName)) return true;
    return false;
}

bool TkvFormsImpl::HasFormToCallForControl(QObject* AControl) {
    kvdata::Field* key = HasTools() ? Tools()->GetLookupKeyField(AControl, false) : nullptr;
    return key && HasFormToCallForField(key->fieldName());
}

void TkvFormsImpl::AddFieldFormLink(IkvFieldFormLink* ALink) {
    // The list holds plain pointers and deletes none of them; links are asked in the order they
    // were added.
    if (ALink) m_fieldFormLinks << ALink;
}

bool TkvFormsImpl::AskFieldFormLinks(const QString& AFormName, const QString& AFieldNameEnding,
                                     const QString& AFieldName, QObject* AControl, TkvParams* AParams,
                                     IkvFormParamsHandler* AParamsHandler) {
    // A link that returns false stops the call, while one that sets handled only spares the
    // remaining links. Without links the call goes on.
    for (IkvFieldFormLink* link : std::as_const(m_fieldFormLinks)) {
        bool handled = false;
        if (!link->BeforeFormCall(AFormName, AFieldNameEnding, AFieldName, AControl, AParams, AParamsHandler,
                                  handled))
            return false;
        if (handled) return true;
    }
    return true;
}

int TkvFormsImpl::FindCallItem(IkvCallerForm* ACaller, QObject* AControl, const QString& AFieldName) {
    QStringList candidates;
    QList<int> indexes;
    for (int i = 0; i < int(m_formCalls.size()); ++i)
        if (MatchFormToCall(i, AFieldName)) {
            // Both lists grow together, so a choice among the candidates maps back to a call item:
            // with matches at items 2, 5 and 9, choice 1 gives item 5.
            candidates << m_formCalls[size_t(i)].Target;
            indexes << i;
        }
    if (candidates.isEmpty()) return -1;
    // The first match is the default. The caller chooses before the links, and the first to set
    // handled ends the asking; an index out of range cancels the call.
    int index = 0;
    bool handled = false;
    if (ACaller) ACaller->ChooseFormToCall(qobject_cast<QWidget*>(AControl), candidates, handled, index);
    for (int i = 0; !handled && i < m_fieldFormLinks.size(); ++i)
        m_fieldFormLinks[i]->ChooseFormToCall(AControl, AFieldName, index, candidates, handled);
    return index >= 0 && index < indexes.size() ? indexes[index] : -1;
}

IkvFormParamsHandler* TkvFormsImpl::CreateFormParamsHandler(QObject* ATarget) {
    return new TkvFormParamsHandler(ATarget ? ATarget->objectName() : QString());
}

void TkvFormsImpl::CallForm(IkvCallerForm* ACaller, QObject* AControl, const QString& AFieldName,
                            const QString& AKeyFieldName, bool AEditable) {
    // Must precede the reading of the key field below, so that the value reflects the posted edit.
    if (HasTools()) Tools()->PostActiveEdit();
    const int index = FindCallItem(ACaller, AControl, AFieldName);
    if (index < 0) return;
    // A copy, so it stays valid even if the callbacks or the opening below change m_formCalls.
    const TkvFormToCallItem item = m_formCalls[size_t(index)];
    TkvFormParamsHandler handler(item.Target);
    TkvParams common;
    bool handled = false;
    auto* control = qobject_cast<QWidget*>(AControl);
    // Here handled skips only the links; the form is still opened. Only a false result stops the
    // call.
    if (ACaller && !ACaller->BeforeCallForm(item.FormName, 0, handled, &handler, &common, control, nullptr))
        return;
    if (!handled &&
        !AskFieldFormLinks(item.FormName, item.FieldNameEnd, AFieldName, AControl, &common, &handler))
        return;
    if (kvdata::Field* key = HasTools() ? Tools()->GetLookupKeyField(AControl, false) : nullptr) {
        const QVariant value = key->value();
        handler.SetLocateID(value);
        if ((QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) && !VarIsClear(value))
            handler.SetMasterValue(QStringLiteral("_ShiftKeyPressed_"), true);
    }
    if (!item.FormName.isEmpty()) common.SetValue(QStringLiteral("cp_ActiveInnerForm"), item.FormName);
    TkvFormCreationInfo& creation = *TkvFormRegistry::GetCreationInfo();
    // A call that is not editable opens without a caller.
    creation.Caller = AEditable ? ACaller : nullptr;
    creation.FieldName = AKeyFieldName;
    creation.InCall = true;
    bool opened = false;
    {
        // Resets the shared creation info even when opening throws, so a later opening doesn't
        // take this caller for its own.
        kvp::ScopeExit endCall([&] {
            creation.InCall = false;
            creation.Caller = nullptr;
        });
        const QList<TkvParams*> bags = handler.GetParams();
        // Only a container receives the common bag; a plain form gets the handler's first bag, or
        // null when there is none.
        if (!item.ContainerName.isEmpty())
            opened = OpenContainerEx(item.ContainerName, nullptr, &common, bags);
        else
            opened = OpenForm(item.FormName, bags.value(0));
    }
    if (AEditable && opened && ACaller) ACaller->SetCallingControl(control);
}

void TkvFormsImpl::CallFormFromControl(IkvCallerForm* ACaller, QObject* AControl, bool AEditable) {
    if (!HasTools()) return;
    Tools()->PostActiveEdit();
    QObject* control = AControl;
    // In a grid the object found at the cursor replaces the grid, and all lookups below use it.
    if (QObject* column = Tools()->GetGridRecordAtCursor(AControl)) control = column;
    kvdata::Field* listKey = Tools()->GetLookupKeyField(control, true);
    QString keyFieldName = listKey ? listKey->fieldName() : QString();
    kvdata::Field* key = Tools()->GetLookupKeyField(control, false);
    QString fieldName = key ? key->fieldName() : QString();
    // Editing can only be withdrawn here, never granted.
    if (key && key->dataSet() && !key->dataSet()->canModify()) AEditable = false;
    QVariant value;
    if (ACaller) ACaller->GetCallFieldValue(qobject_cast<QWidget*>(control), fieldName, value);
    // Both names are needed: fieldName selects the form, keyFieldName goes into the creation info.
    if (!fieldName.isEmpty() && !keyFieldName.isEmpty())
        CallForm(ACaller, control, fieldName, keyFieldName, AEditable);
}

bool TkvFormsImpl::SendParamsToApplication(const QString& AAppName, const QString& AText,
                                           TkvBaseProperties* AParams) {
    if (AAppName.isEmpty()) return false;
    QString message = AText;
    for (int i = 0; AParams && i < AParams->Count(); ++i) {
        const QString name = AParams->GetName(i);
        // Character 29 starts each parameter and 31 parts its name from its typed value; without
        // parameters the text goes alone.
        message += QChar(29) + name + QChar(31) + VarToTypedText(AParams->GetValue(name));
    }
    return SendCopyDataToWindowClass(AAppName + QStringLiteral("_ApplicationNotifyWnd"), message);
}

} // namespace kv
