#pragma once
// The machinery tree's commands as a user meets them: nodes found by their codes, clicked (with
// Ctrl to add to the selection) and expanded with the keyboard, tool-bar commands clicked on the
// viewer's bar, and a calling form that takes the nodes the tree hands back.
#include "tests/domain/assets/AssetsFixture.h"

#include "forms/bases/kvMDIForm.h"

#include <QPointer>

class QAction;

namespace kv {
class TkvViewer;
} // namespace kv

namespace assetstest {

// A form that calls the tree to pick nodes: what the tree returns is kept as "field=value".
class PickerCaller : public kv::TkvMDIForm {
public:
    QStringList Returned;
    bool ReturnValue(kv::IkvAbstractData* ASource, const QString& AFieldName, bool ACheck) override;
};

class ProdLineCommandsFixture : public AssetsFixture {
protected:
    void TearDown() override;

    QString NodeOf(const QString& ACode);
    QString PositionOf(const QString& ACode);
    // The tree called by ACaller (nullptr: called to look only) with AParams.
    kv::TfrmProdLineViewer* CallPicker(PickerCaller* ACaller, kv::TkvParams* AParams);
    kv::TkvTreeListNode* FindNode(kv::TfrmProdLineViewer* AViewer, const QString& ACode);
    // Clicks the node (its parents expanded first); AModifiers Ctrl adds it to the selection.
    void ClickNode(kv::TfrmProdLineViewer* AViewer, const QString& ACode,
                   Qt::KeyboardModifiers AModifiers = {});
    // The viewer's tool-bar action (nullptr when the bar has none of that name).
    QAction* Action(kv::TkvViewer* AViewer, const char* AName);
    // The command as the user sees it on the viewer's bar, once the bar has followed the focused
    // record: shown, and shown and enabled.
    bool Shown(kv::TkvViewer* AViewer, const char* AName);
    bool Enabled(kv::TkvViewer* AViewer, const char* AName);
    // Clicks the command on the viewer's bar (AWhen EvenDisabled: a click that must do nothing).
    void Click(kv::TkvViewer* AViewer, const char* AName,
               shelltest::TClickWhen AWhen = shelltest::TClickWhen::Enabled);
    void CloseViewer(QWidget* AViewer);
    int Count(const QString& ASql) { return Value(ASql).toInt(); }
};

} // namespace assetstest
