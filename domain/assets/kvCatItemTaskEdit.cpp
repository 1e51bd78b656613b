/*
 * Adds the task flags to the catalogue item editor and keeps them from contradicting each other.
 * There are two rules, one for metering and one for stock. Each first clears the flags that lose,
 * provided the record is being edited or inserted, and then locks the editors according to the
 * values that remain. Both share one guard, so a field written by either rule cannot start the
 * other.
 */
#include "domain/assets/kvCatItemTaskEdit.h"

#include "controls/editors/kvEdit.h"
#include "core/util/kvVariants.h"
#include "platform/common/ScopeExit.h"

namespace kv {

TfrmCatItemTaskEdit::TfrmCatItemTaskEdit(QWidget* AHost) : TfrmCatItemBaseEdit(AHost) {
    static const TEditorDef task[] = {
        {"catIsVariant", "catIsVariant", TEditorKind::Check, "Variant"},
        {"catIsReasonMandatory", "catIsReasonMandatory", TEditorKind::Check, "Reason"},
        {"catIsFailure", "catIsFailure", TEditorKind::Check, "Failure"},
        {"catIsStockReceive", "catIsStockReceive", TEditorKind::Check, "Stock receive"},
        {"catIsMetricsReadings", "catIsMetricsReadings", TEditorKind::Check, "Metrics read."},
        {"catIsBalance", "catIsBalance", TEditorKind::Check, "Balance"},
        {"catIsMeasurement", "catIsMeasurement", TEditorKind::Check, "Measurement"},
        {"catIsStockMove", "catIsStockMove", TEditorKind::Check, "Stock move"},
        {"catMetricsReadings_uomLook", "catMetricsReadings_uomLook", TEditorKind::Lookup,
         "Metrics reading UOM"},
    };
    AddEditors(task, std::size(task));
    // This editor is not in the table above, so it is looked up by name. If it is missing or of
    // another class the cast gives null and the format is left alone.
    if (auto* quantity = qobject_cast<TkvCustomEdit*>(EditorOf(QStringLiteral("catDefaultQty"))))
        quantity->Properties()->setProperty("DisplayFormat", QStringLiteral("0.#########"));
}

// A blank field counts as false, so a flag that was never filled in behaves like one that is off.
bool TfrmCatItemTaskEdit::Flag(const char* AField) const {
    const QVariant value = FieldValue(QString::fromLatin1(AField));
    return !VarIsBlank(value) && value.toBool();
}

void TfrmCatItemTaskEdit::UpdateMeteringControls() {
    if (m_ruleRunning) return;
    m_ruleRunning = true;
    // The guard is released on every way out, exceptions included. If it stayed set, both rules
    // would return at their first line from then on.
    kvp::ScopeExit done([this] { m_ruleRunning = false; });
    // This stays true through the writes below: when both flags are on, one is cleared and the
    // other remains.
    const bool shown = Flag("catIsMetricsReadings") || Flag("catIsMeasurement");
    SetEditorShown(QStringLiteral("catMetricsReadings_uomLook"), shown);
    // Outside an edit the record is left untouched and just the editors are adapted.
    if (IsEditingOrInserting()) {
        if (shown) {
            // The meter reading wins. With both flags on, catIsMeasurement is cleared and the
            // reading stays.
            if (Flag("catIsMetricsReadings"))
                SetField(QStringLiteral("catIsMeasurement"), false);
            else
                SetField(QStringLiteral("catIsMetricsReadings"), false);
        } else if (!VarIsBlank(FieldValue(QStringLiteral("catMetricsReadings_uomId")))) {
            SetField(QStringLiteral("catMetricsReadings_uomId"), Null());
        }
    }
    // The flags are read again after the writes. The one that is on locks its partner, so the user
    // has to untick it before choosing the other.
    SetEditorReadOnly(QStringLiteral("catIsMetricsReadings"), Flag("catIsMeasurement"));
    SetEditorReadOnly(QStringLiteral("catIsMeasurement"), Flag("catIsMetricsReadings"));
}

void TfrmCatItemTaskEdit::UpdateStockControls() {
    if (m_ruleRunning) return;
    m_ruleRunning = true;
    kvp::ScopeExit done([this] { m_ruleRunning = false; });
    if (IsEditingOrInserting()) {
        // The order of the branches decides which flag wins: balance, then receipt, then move.
        // With receipt and move both on, the second branch runs, move is cleared and receipt
        // stays.
        if (Flag("catIsBalance")) {
            SetField(QStringLiteral("catIsStockReceive"), false);
            SetField(QStringLiteral("catIsStockMove"), false);
        } else if (Flag("catIsStockReceive")) {
            SetField(QStringLiteral("catIsBalance"), false);
            SetField(QStringLiteral("catIsStockMove"), false);
        } else if (Flag("catIsStockMove")) {
            SetField(QStringLiteral("catIsBalance"), false);
            SetField(QStringLiteral("catIsStockReceive"), false);
        }
    }
    // These are read after the clearing. If receipt is the one left, balance and move become
    // read-only while receipt can still be unticked.
    const bool balance = Flag("catIsBalance"), receive = Flag("catIsStockReceive"),
               move = Flag("catIsStockMove");
    SetEditorReadOnly(QStringLiteral("catIsBalance"), receive || move);
    SetEditorReadOnly(QStringLiteral("catIsStockReceive"), balance || move);
    SetEditorReadOnly(QStringLiteral("catIsStockMove"), balance || receive);
}

} // namespace kv
