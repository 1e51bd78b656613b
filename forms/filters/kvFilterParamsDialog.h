#pragma once
// The dialog that asks the values of a filter's asked rows and of dataset parameters: one line
// per value with its caption, operator and an editor that fits its type.
#include "forms/bases/kvModalForm.h"
#include "forms/filters/kvFilterParams.h"

namespace kv {

class TfrmFilterDialog : public TkvModalForm {
    Q_OBJECT
public:
    TfrmFilterDialog(const QList<filters::AskedValue>& AValues, QWidget* AParent = nullptr);
    // The values with the user's answers.
    QList<filters::AskedValue> Values() const;
    // The editor of the value at AIndex.
    QWidget* Editor(int AIndex) const { return m_editors.value(AIndex); }

private:
    QList<filters::AskedValue> m_values;
    QList<QWidget*> m_editors;
};

// Asks AValues; false when the user cancels (AValues then keep their proposals).
bool AskFilterValues(QList<filters::AskedValue>& AValues, QWidget* AParent = nullptr);

} // namespace kv
