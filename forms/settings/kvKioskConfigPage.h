#pragma once
// The kiosk client's settings page: path types of its form and grid and whether the path
// shows the note, kept as dated application parameters.
#include "forms/settings/kvConfigDialog.h"

class QComboBox;

namespace kv {

class TkvComponentChecklist;

class TfrmKTPThinConfig : public TkvConfigPage {
    Q_OBJECT
public:
    static constexpr int kFormPathType = 7732;
    static constexpr int kGridPathType = 7731;
    static constexpr int kNoteInPath = 7733;
    static constexpr int kRestrictiveComponents = 7730;

    explicit TfrmKTPThinConfig(QWidget* AParent = nullptr);
    void SaveConfig() override;

    QComboBox* edFormPathType;
    QComboBox* edGridPathType;
    QCheckBox* edNoteInPath;
    TkvComponentChecklist* edRestrictiveComponents;

protected:
    void showEvent(QShowEvent* AEvent) override;

private:
    bool m_shown = false;
};

} // namespace kv
