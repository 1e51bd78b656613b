#pragma once
// A check list of the catalogue components for a settings page: its value is the text of the
// chosen component ids in list order, separated by "," without blanks.
#include "controls/editors/kvCheckListBox.h"

namespace kv {

class TkvComponentChecklist : public TkvCheckListBox {
    Q_OBJECT
public:
    explicit TkvComponentChecklist(QWidget* AParent = nullptr);

    // The components named in the current language, sorted by name. Raises the database error.
    void LoadComponents(int ALangID);
    // Ticks exactly the components whose ids the text names (whole ids: "12" never ticks 112).
    void SetValueText(const QString& AText);
    // The chosen ids; a component that no longer exists is not among them.
    QString ValueText() const;

signals:
    void changed();
};

} // namespace kv
