// Layouts and context views of the MDI form base.
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvWaitCursor.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/registry/kvFormRegistry.h"
#include "forms/registry/kvFormsMessages.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QApplication>
#include <QMenu>

namespace kv {

namespace {

// LoadContextViews reads these columns by position, 0 to 6, so a change to the select list must be
// matched there. The inner join drops a view that has no text in the current language. The order
// of the rows becomes the index that menu items and OpenContextView use.
const QString kContextViewsSql = QStringLiteral(
    "SELECT "
    "lntShortText,cxvContextView,cxv_fltID,cxvCtxFilter,cxvVisibilityCondition,cxvNoDefaultFilter,cxvIcon16 "
    "FROM _ContextViews INNER JOIN _LangText ON cxvID=lntObjectID AND lnt_obtID=33 AND lnt_lngID=%d WHERE "
    "cxvValid<>0 AND cxv_frmID=%s ORDER BY cxvOrder");
const QString kNoContextView = QStringLiteral("No context view for selected record");

} // namespace

// An empty result means the form has no key to store layouts under; loading, saving and deleting
// each stop on it.
QString TkvMDIForm::LayoutObjectID() const {
    if (!m_viewID.isEmpty()) return m_viewID;
    IkvForms* forms = Forms();
    return forms ? forms->GetFormID(GetSettingsSection()) : QString();
}

void TkvMDIForm::LoadLayout() {
    if (!m_storage || m_storage->StoreCount() == 0) return;
    const QString id = LayoutObjectID();
    if (id.isEmpty()) return;
    TkvWaitCursor wait;
    // The loop index is both the store number and the argument of GetLayoutCondition, so loading,
    // saving and deleting address the same store with the same condition.
    for (int i = 0; i < m_storage->StoreCount(); ++i)
        m_storage->LoadStore(id, i, GetLayoutCondition(i));
    // Sent once, after the last store has been loaded; the early returns above skip it.
    Notify(QStringLiteral("can_StorageLoaded"), nullptr);
}

void TkvMDIForm::SaveLayout() {
    const QString id = LayoutObjectID();
    // The key is tested before the storage, so a form without a key gets the message even when it
    // has no layout store.
    if (id.isEmpty()) {
        ShowFormsMessage(
            QStringLiteral("Current form hasn't record in the database. Settings cannot be saved."));
        return;
    }
    if (!m_storage) return;
    TkvWaitCursor wait;
    for (int i = 0; i < m_storage->StoreCount(); ++i)
        m_storage->SaveStore(id, i, GetLayoutCondition(i));
}

void TkvMDIForm::DeleteLayout() {
    // The key of SaveLayout: a layout saved under the form id is deleted under it too.
    const QString id = LayoutObjectID();
    if (id.isEmpty() || !m_storage) return;
    TkvWaitCursor wait;
    for (int i = 0; i < m_storage->StoreCount(); ++i)
        m_storage->DeleteStore(id, i, GetLayoutCondition(i));
}

void TkvMDIForm::LoadContextViews() {
    // The old views are deleted first, so a repeated call replaces the list instead of doubling
    // it. When a check below returns early, the list stays empty.
    qDeleteAll(m_contextViews);
    m_contextViews.clear();
    IkvForms* forms = Forms();
    if (!HasDB() || !forms) return;
    const QString formID = forms->GetFormID(m_formName);
    if (formID.isEmpty()) return;
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(kContextViewsSql, {HasApp() ? App()->GetLangID() : 0, VarToQuotedSQL(formID)}), false, true));
    ds->open();
    for (; !ds->eof(); ds->next()) {
        auto* view = new TkvContextView;
        view->setParent(this);
        view->Caption = ds->field(0)->asString();
        view->ContextView = ds->field(1)->asString();
        view->FilterID = ds->field(2)->value();
        view->CtxFilter = ds->field(3)->asString();
        // Trimming turns a condition of blanks into an empty one, which UpdateContextViewItems
        // treats as "show for any record".
        view->VisibilityCondition = ds->field(4)->asString().trimmed();
        view->NoDefaultFilter = !ds->field(5)->isNull() && ds->field(5)->asBoolean();
        const QByteArray icon = ds->field(6)->isNull() ? QByteArray() : ds->field(6)->value().toByteArray();
        if (!icon.isEmpty() && !view->Icon.loadFromData(icon, "PNG"))
            view->Icon = QImage(); // a broken icon is dropped
        m_contextViews << view;
    }
}

void TkvMDIForm::BuildContextViewMenu(QMenu* AParent) {
    if (!AParent) return;
    AParent->clear();
    for (int i = 0; i < m_contextViews.size(); ++i) {
        TkvContextView* view = m_contextViews[i];
        QAction* item = AParent->addAction(view->Caption);
        item->setToolTip(view->Caption);
        item->setData(i);
        if (!view->Icon.isNull()) item->setIcon(QIcon(QPixmap::fromImage(view->Icon)));
        // The item captures the index, not the view pointer, because LoadContextViews deletes the
        // views. An index past the end of a reloaded list gives a null view, and OpenContextView
        // then returns false.
        connect(item, &QAction::triggered, this, [this, i] { OpenContextView(i); });
    }
    // This item has to stay last: UpdateContextViewItems finds it by position and takes the ones
    // before it as views 0, 1, 2 and so on.
    QAction* none = AParent->addAction(kNoContextView);
    none->setEnabled(false);
    none->setVisible(false);
    AParent->menuAction()->setVisible(!m_contextViews.isEmpty());
    connect(AParent, &QMenu::aboutToShow, this, [this, AParent] { UpdateContextViewItems(AParent); });
}

void TkvMDIForm::UpdateContextViewItems(QMenu* AParent) {
    const QList<QAction*> items = AParent->actions();
    if (items.isEmpty()) return;
    IkvAbstractData* data = GetAbstractData();
    const bool empty = !data || data->IsEmpty();
    bool anyShown = false;
    // Stops before the last action, the "no context view" item. With three views the menu has four
    // actions and i runs from 0 to 2.
    for (int i = 0; i + 1 < items.size(); ++i) {
        bool show = false;
        if (!empty) {
            const QString condition =
                m_contextViews.value(i) ? m_contextViews[i]->VisibilityCondition : QString();
            if (condition.isEmpty()) {
                show = true;
            } else if (!condition.contains(QLatin1Char('='))) {
                // The item stays hidden, and the message comes up on each update made while there
                // is a current record.
                ShowFormsMessage(QStringLiteral("Wrong context visibility condition."));
            } else {
                // The split is at the first "=" only: "Kind=A=B" compares field Kind with "A=B".
                // Blanks around the field name are dropped, but one right after the "=" belongs to
                // the value.
                const QString field = condition.section(QLatin1Char('='), 0, 0).trimmed();
                const QString value = condition.section(QLatin1Char('='), 1);
                show = data->GetFieldValue(field).toString().compare(value, Qt::CaseInsensitive) == 0;
            }
        }
        items[i]->setVisible(show);
        anyShown = anyShown || show;
    }
    items.last()->setVisible(!anyShown);
}

bool TkvMDIForm::OpenContextView(int AIndex) {
    TkvContextView* view = m_contextViews.value(AIndex);
    TkvFormRegistry* forms = TkvFormRegistry::Instance();
    if (!view || !forms) return false;
    QString container, form;
    if (!forms->SplitContainerForm(view->ContextView, container, form)) {
        ShowFormsMessage(QStringLiteral("Missing form info (%1).").arg(view->ContextView));
        return false;
    }
    // The filter values go to the inner form in either case, while the caption goes to whichever
    // window is opened: the container if there is one, otherwise the form.
    TkvParams formParams;
    formParams.FormName = form;
    formParams.SetValue(QStringLiteral("CtxNoDefaultFilter"), view->NoDefaultFilter);
    formParams.SetValue(QStringLiteral("CtxDefaultFilter"), view->FilterID);
    formParams.SetValue(QStringLiteral("CtxFilterText"), view->CtxFilter);
    TkvParams containerParams;
    if (!container.isEmpty() && !form.isEmpty())
        containerParams.SetValue(QStringLiteral("cp_ActiveInnerForm"), form);
    (container.isEmpty() ? formParams : containerParams)
        .SetValue(QStringLiteral("_FormCaption_"), view->Caption);
    TkvFormCreationInfo* info = forms->GetCreationInfo();
    info->FieldName.clear();
    // The call data has to be in place before the open call below, since the new form is created
    // and initialised inside it.
    info->Caller = this;
    info->ContextView = true;
    info->InCall = true;
    bool opened = false;
    {
        // The inner block ends the call state as soon as the opening is over, also when it throws,
        // so a later opening does not inherit this caller.
        kvp::ScopeExit resetCall([&] { info->ResetCall(); });
        opened = container.isEmpty()
                     ? forms->OpenForm(form, &formParams)
                     : forms->OpenContainerEx(container, nullptr, &containerParams, {&formParams});
    }
    if (opened) {
        // A context view is opened from a menu, so no data control made the call; one hidden
        // widget, created on first use and owned by the form, takes that role. It is set only
        // after a successful opening, so a failed one leaves the calling control as it was.
        if (!m_callMarker) {
            m_callMarker = new QWidget(this);
            m_callMarker->setObjectName(QStringLiteral("CallMarker"));
            m_callMarker->hide();
        }
        SetCallingControl(m_callMarker);
    }
    return opened;
}

bool TkvMDIForm::GetParamValue(const QString& AName, QVariant& AValue) {
    // A docked detail form passes the question to its container's master. The test against this
    // form keeps the call from recursing into itself.
    if (IsDocked() && m_container && !m_container->IsMasterForm(this))
        if (TkvMDIForm* master = m_container->GetMasterForm(); master && master != this)
            return master->GetParamValue(AName, AValue);
    if (AName.compare(QStringLiteral(":CtxFilter"), Qt::CaseInsensitive) != 0) return false;
    // A form that was not called still answers the parameter, with an empty text; false is kept
    // for unknown names.
    if (!m_called) {
        AValue = QString();
        return true;
    }
    QString text = m_contextFilterText;
    IkvCallerForm* caller = m_caller;
    // Without a stored caller link, the caller is taken from the creation info of the opening in
    // progress.
    if (!caller)
        if (IkvFormsSys* sys = FormsSys()) caller = sys->GetCreationInfo()->Caller;
    QStringList macros;
    if (HasTools()) Tools()->GetMacroNames(macros, text);
    for (const QString& macro : std::as_const(macros)) {
        if (!macro.startsWith(QStringLiteral("MDST_"), Qt::CaseInsensitive)) continue;
        QString replacement;
        if (macro.compare(QStringLiteral("MDST_Filter"), Qt::CaseInsensitive) == 0) {
            // The caller's filter is inserted as it stands, being a piece of SQL. Without a
            // provider the macro is replaced by nothing.
            QVariant filter;
            if (auto* provider = dynamic_cast<IkvSqlParamProvider*>(caller);
                provider && provider->GetParamValue(QStringLiteral(":Filter"), filter))
                replacement = filter.toString();
        } else if (IkvAbstractData* data = caller ? caller->GetAbstractData() : nullptr) {
            // Skips the five characters of "MDST_": #MDST_ordID# reads the caller's field ordID
            // and inserts its value as an SQL literal.
            const QVariant value = data->GetFieldValue(macro.mid(5));
            replacement = HasDB() ? DB()->VarToSQL(value) : VarToQuotedSQL(value);
        }
        text.replace(QLatin1Char('#') + macro + QLatin1Char('#'), replacement, Qt::CaseInsensitive);
    }
    // The filter's reference to itself is removed before the remaining macros are expanded with
    // this form as the source.
    text.remove(QStringLiteral("#CtxFilter#"), Qt::CaseInsensitive);
    AValue = HasTools() ? Tools()->ExpandMacros(text, this, true) : text;
    return true;
}

} // namespace kv
