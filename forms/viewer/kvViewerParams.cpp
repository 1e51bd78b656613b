// The SQL parameters a viewer gives to reports and commands, and its tool-bar states.
#include "controls/gantt/kvGanttPanel.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvTypes.h"
#include "forms/bases/kvEditForm.h"
#include "forms/viewer/kvViewer.h"
#include "forms/viewer/kvViewerText.h"

namespace kv {

bool TkvViewer::GetParamValue(const QString& AName, QVariant& AValue) {
    auto is = [&](const char* AText) {
        return AName.compare(QLatin1String(AText), Qt::CaseInsensitive) == 0;
    };
    if (is(":Filter") || is(":CONTEXT_ORDER_TABLE")) {
        if (!m_current || m_current->IsEmpty()) return false;
        const bool order = is(":CONTEXT_ORDER_TABLE");
        // A Gantt panel gives the keys of its selected events.
        if (!order && m_gantt) {
            const QString keys = m_gantt->GetSelectedKeys();
            AValue = keys.isEmpty() ? m_current->GetKeyValueText() : keys;
            return true;
        }
        QStringList parts;
        if (m_current->GetSelectedCount() > 0) {
            const int count = m_current->GetSelectedCount();
            const QList<TkvTreeListNode*> nodes =
                m_current->IsTreeLevel() ? m_tree->SelectedNodes() : QList<TkvTreeListNode*>();
            for (int i = 0; i < count; ++i) {
                m_current->GotoSelected(i);
                const QString key = m_current->GetKeyValueText();
                parts << (order ? QStringLiteral("SELECT %1 AS ID,%2 AS ORD").arg(key).arg(i) : key);
            }
            if (m_tree)
                for (TkvTreeListNode* node : nodes)
                    m_tree->selectionModel()->select(m_tree->nodes()->indexOf(node),
                                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
        } else {
            const QString key = m_current->GetKeyValueText();
            parts << (order ? QStringLiteral("SELECT %1 AS ID,0 AS ORD").arg(key) : key);
        }
        AValue = order ? QStringLiteral("(") + parts.join(QStringLiteral(" UNION ")) + QStringLiteral(")")
                       : parts.join(QLatin1Char(','));
        return true;
    }
    if (is(":SeekID")) {
        AValue = m_root && !m_root->IsEmpty() ? m_root->GetKeyValueText() : QStringLiteral("NULL");
        return true;
    }
    if (is(":Condition") || is("Condition")) {
        AValue = ConditionText.isEmpty() ? QStringLiteral("0") : ConditionText;
        return true;
    }
    if (is("MasterDMSKeyValue")) {
        AValue = m_current ? m_current->GetEntityItemValue() : Null();
        return true;
    }
    return TkvMDIForm::GetParamValue(AName, AValue);
}

TkvViewerActionStates TkvViewer::UpdateToolBars() {
    TkvViewerActionStates s;
    const bool editSheet = IsEditSheetShown();
    // A tree always offers expanding; a grid whose records open detail levels never does (they open
    // one by one); a plain grid keeps what its bar decided from its grouped columns.
    s.ExpandVisibility = m_tree                                  ? TkvViewerActionStates::Shown
                         : (m_root && !m_root->Children.empty()) ? TkvViewerActionStates::Hidden
                                                                 : TkvViewerActionStates::AsTheBar;
    s.ExpandEnabled = !editSheet;
    s.FormPage = editSheet;
    if (!m_current || !m_current->HasEditForm()) return s;
    // A level whose edit form is not installed has no record page and takes no new records.
    if (!m_current->EditForm && (!FormsSys() || !FormsSys()->GetEditFormClass(m_current->EditFormName)))
        return s;
    s.RecordForm = true;
    s.NodeCommands = m_tree && m_current->IsTreeLevel();
    const bool empty = m_current->IsEmpty();
    s.GridPageEnabled = editSheet;
    s.FormPageEnabled = !editSheet && !empty;
    // A detail viewer adds records only under a master record that exists.
    const bool masterReady =
        !IsDetailInContainer() || (!Container()->IsMasterEmpty() && !Container()->IsMasterInserting());
    s.New = !m_current->InsertDisabled && m_editable && !m_current->EditReadOnly && masterReady;
    s.NewChild = s.New && !empty;
    s.Delete = !m_current->DeleteDisabled && m_editable && !m_current->EditReadOnly && !empty;
    s.Save = s.Cancel = editSheet && !IsViewerReadOnly() && m_current->EditFormHasChanges();
    return s;
}

} // namespace kv
