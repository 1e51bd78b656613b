#pragma once
// The settings page of transaction documents: what a new document takes from its source, the
// default "Whom", the note flag and the components that restrict catalogue items, each a dated
// application parameter.
#include "forms/settings/kvConfigDialog.h"

#include <QMap>

class QComboBox;

namespace kv {

class TkvComponentChecklist;

class TfrmKTPTranConfig : public TkvConfigPage {
    Q_OBJECT
public:
    static constexpr int kDefWhom = 7719;
    static constexpr int kTranNoteFlag = 7728;
    static constexpr int kRestrictiveComponents = 7729;

    explicit TfrmKTPTranConfig(QWidget* AParent = nullptr);
    void SaveConfig() override;

    // The check boxes by parameter code.
    QMap<int, QCheckBox*> Checks;
    QComboBox* edDefWhom;
    QComboBox* edTranNoteFlag;
    TkvComponentChecklist* edRestrictiveComponents;
};

} // namespace kv
