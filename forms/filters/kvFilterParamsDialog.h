#pragma once
// The dialog that asks the values of a filter's asked rows and of dataset parameters: one line
// per value with its caption, operator and an editor that fits its type.
#include "forms/bases/kvModalForm.h"
#include "forms/filters/kvFilterParams.h"

namespace kv {

class TfrmFilterParams;

// An editor that fits AValue (a list of its choices, a check box, a number, a date or a text),
// showing its value; AskedEditorValue reads the value back (Null for an empty text or no choice).
QWidget* MakeAskedValueEditor(const filters::AskedValue& AValue);
QVariant AskedEditorValue(QWidget* AEditor, const filters::AskedValue& AValue);

class TfrmFilterDialog : public TkvModalForm {
    Q_OBJECT
public:
    TfrmFilterDialog(const QList<filters::AskedValue>& AValues, QWidget* AParent = nullptr);
    // Hosts a parameter grid (its rows edited in place) while the dialog is shown; the grid
    // goes back to its previous parent when the dialog closes.
    TfrmFilterDialog(TfrmFilterParams* AParams, QWidget* AParent = nullptr);
    ~TfrmFilterDialog() override;
    // The values with the user's answers.
    QList<filters::AskedValue> Values() const;
    // The editor of the value at AIndex.
    QWidget* Editor(int AIndex) const;
    // Enter confirms the values; the texts are the dialog's own.
    bool LocalizeOnShow() const override { return false; }
    bool EnterMovesFocus() const override { return false; }

private:
    QList<filters::AskedValue> m_values;
    QList<QWidget*> m_editors;
    TfrmFilterParams* m_hosted = nullptr;
    QWidget* m_hostedParent = nullptr;
};

// Asks AValues; false when the user cancels (AValues then keep their proposals).
bool AskFilterValues(QList<filters::AskedValue>& AValues, QWidget* AParent = nullptr);

} // namespace kv
