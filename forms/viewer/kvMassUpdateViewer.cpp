/*
 * Offers a change of one field in all selected records from the popup menu. Before the menu opens,
 * Notify finds the field under the mouse, keeps it in m_field and sets the action's state; when
 * the action's own event arrives, it collects the selected keys and calls MassUpdate with that
 * field. UpdateRecords writes a value for such keys through UpdateRecordsByKeys and refreshes the
 * viewer.
 */
#include "forms/viewer/kvMassUpdateViewer.h"

#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvNotifications.h"
#include "core/util/kvFormat.h"
#include "core/util/kvWaitCursor.h"
#include "forms/extenders/kvEntityExtenderPanel.h"
#include "forms/registry/kvFormsMessages.h"
#include "platform/data/Field.h"

#include <QApplication>
#include <QCursor>

namespace kv {

namespace {

const QString kMassUpdateAction = QStringLiteral("actMassUpdate");
// Keys per statement: IN lists stay well below the servers' limits.
constexpr int kKeysPerStatement = 500;

} // namespace

TfrmBaseMassUpdateViewer::TfrmBaseMassUpdateViewer(QWidget* AParent) : TkvViewer(AParent) {}

// Returns an empty name when the mouse is over no field. A tree answers from its last hit test, a
// grid from the present cursor position.
QString TfrmBaseMassUpdateViewer::FieldUnderMouse() const {
    TkvViewerLevel* level = CurrentLevel() ? CurrentLevel() : RootLevel();
    if (TkvTreeList* tree = TreeList()) {
        const int column = tree->LastHitTest().column;
        if (!level || column < 0) return QString();
        // The map leads from field name to column index, so the name is found by searching the
        // values.
        for (auto it = level->ColumnMap.cbegin(); it != level->ColumnMap.cend(); ++it)
            if (it.value() == column) return it.key();
        return QString();
    }
    // The view under the mouse, else the level's.
    QWidget* at = QApplication::widgetAt(QCursor::pos());
    // widgetAt returns the innermost widget, such as a view's viewport, so the search climbs the
    // parents until it meets a view or this viewer.
    TkvCustomGridTableView* view = nullptr;
    for (QWidget* w = at; w && w != this && !view; w = w->parentWidget())
        view = qobject_cast<TkvCustomGridTableView*>(w);
    if (!view && level) view = level->View;
    if (!view) return QString();
    const kvgrid::HitInfo hit = view->hitTest(view->viewport()->mapFromGlobal(QCursor::pos()));
    if (hit.code != kvgrid::HitCode::Cell && hit.code != kvgrid::HitCode::ColumnHeader) return QString();
    auto* column = qobject_cast<TkvGridColumn*>(hit.column);
    kvdata::Field* field = column ? column->KitField() : nullptr;
    return field ? field->fieldName() : QString();
}

void TfrmBaseMassUpdateViewer::Notify(const QString& AEvent, QObject* AParam) {
    if (AEvent.compare(kvnBeforePopup, Qt::CaseInsensitive) == 0) {
        IkvMainFormActions* actions = Forms() ? Forms()->GetMainFormActions() : nullptr;
        IkvAction* action = actions ? actions->FindAction(kMassUpdateAction, true) : nullptr;
        if (!action) return;
        // Kept until the action runs, because by then the mouse has moved to the menu item.
        m_field = FieldUnderMouse();
        const bool visible = IsMassUpdateField(m_field);
        action->SetVisible(visible);
        // A field that qualifies for mass update is shown but disabled when the viewer is
        // read-only or the field may not be changed now.
        action->SetEnabled(visible && !IsViewerReadOnly() && CanMassUpdateField(m_field));
        return;
    }
    if (AEvent.compare(kMassUpdateAction, Qt::CaseInsensitive) == 0) {
        // Emptied first, so keys of an earlier selection cannot reach this update when no level is
        // current.
        m_keys.clear();
        TkvViewerLevel* level = CurrentLevel();
        if (level && HasDB()) {
            TkvWaitCursor wait;
            level->ForEachSelected(1, [&] {
                // Stored as SQL literals, since UpdateRecordsByKeys joins them unchanged into its
                // IN list.
                m_keys << DB()->VarToSQL(level->GetKeyValue());
                return true;
            });
        }
        MassUpdate(m_field, MassUpdateKeys());
        return;
    }
    TkvViewer::Notify(AEvent, AParam);
}

// AKeys must already be SQL literals. Without keys or a database it returns false and leaves
// AError untouched; a database error is caught and its text given there.
bool UpdateRecordsByKeys(const QString& ATable, const QString& AKeyField, const QString& AField,
                         const QVariant& AValue, const QStringList& AKeys, QString* AError) {
    if (AKeys.isEmpty() || !HasDB()) return false;
    const QString head =
        Format(QStringLiteral("UPDATE %s SET %s=%s WHERE %s IN ("),
               {TkvEntityExtender::QuoteTableName(ATable), TkvEntityExtender::QuoteTableName(AField),
                DB()->VarToSQL(AValue), TkvEntityExtender::QuoteTableName(AKeyField)});
    try {
        // One transaction spans all the statements, so an error in a later one also undoes the
        // earlier ones.
        return DB()->RunInTransaction([&] {
            // 1200 keys make three statements, with 500, 500 and 200 keys; mid shortens the last
            // part by itself.
            for (qsizetype i = 0; i < AKeys.size(); i += kKeysPerStatement)
                DB()->ExecSQL(head + AKeys.mid(i, kKeysPerStatement).join(QLatin1Char(',')) +
                                  QLatin1Char(')'),
                              true, true);
            return true;
        });
    } catch (const std::exception& e) {
        if (AError) *AError = QString::fromUtf8(e.what());
        return false;
    }
}

bool TfrmBaseMassUpdateViewer::UpdateRecords(const QString& ATable, const QString& AKeyField,
                                             const QString& AField, const QVariant& AValue,
                                             const QStringList& AKeys) {
    if (AKeys.isEmpty() || !HasDB()) return false;
    QString error;
    bool ok = false;
    {
        // The block ends the wait cursor before a message can appear.
        TkvWaitCursor wait;
        ok = UpdateRecordsByKeys(ATable, AKeyField, AField, AValue, AKeys, &error);
    }
    if (!ok) {
        ShowFormsMessage(
            QStringLiteral("The records could not be updated; none of them was changed.\r\n%1").arg(error));
        return false;
    }
    // Reached only after a successful update, so the viewer shows the new values.
    RefreshData(false);
    return true;
}

} // namespace kv
