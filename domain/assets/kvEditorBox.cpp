/*
 * Builds the label-and-editor grid of an edit form. CreateEditorBox nests a grid in a client
 * widget in a scroll area and hands the three pointers back by value; CreateBoxEditor makes
 * editors that AddRow can then place in a row. The struct owns nothing: the widgets belong to
 * their Qt parents, so a copied box points at the same ones.
 */
#include "domain/assets/kvEditorBox.h"

#include "controls/editors/kvCheckComboBox.h"
#include "controls/editors/kvCheckEdit.h"
#include "controls/editors/kvComboEdit.h"
#include "controls/editors/kvDateEdit.h"
#include "controls/editors/kvExtLookupComboBox.h"
#include "controls/editors/kvImageComboEdit.h"
#include "controls/editors/kvImageEdit.h"
#include "controls/editors/kvLookupComboEdit.h"
#include "controls/editors/kvMaskEdit.h"
#include "controls/editors/kvNumberEdit.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kv {

QLabel* TkvEditorBox::AddRow(int ARow, QWidget* AEditor, const QString& ACaption) const {
    auto* label = new QLabel(ACaption, Client);
    // The label takes its name from the editor's name at this moment, so the editor has to be
    // named before the call: "edtX" gives "lbledtX", a nameless editor just "lbl".
    label->setObjectName(QStringLiteral("lbl") + AEditor->objectName());
    label->setBuddy(AEditor);
    Grid->addWidget(label, ARow, 0);
    // Adding the editor to the grid also makes Client its parent, whatever parent it was created
    // on.
    Grid->addWidget(AEditor, ARow, 1);
    return label;
}

TkvCustomEdit* CreateBoxEditor(TkvBoxEditorKind AKind, QWidget* AParent) {
    switch (AKind) {
    case TkvBoxEditorKind::Lookup:
        return new TkvDBLookupComboBox(AParent);
    case TkvBoxEditorKind::ExtLookup:
        return new TkvDBExtLookupComboBox(AParent);
    case TkvBoxEditorKind::Number:
        return new TkvDBNumberEdit(AParent);
    case TkvBoxEditorKind::Date:
        return new TkvDBDateEdit(AParent);
    case TkvBoxEditorKind::Time:
        return new TkvDBTimeEdit(AParent);
    case TkvBoxEditorKind::Check:
        return new TkvDBCheckBox(AParent);
    case TkvBoxEditorKind::Memo: {
        auto* memo = new TkvDBMemo(AParent);
        // Four text lines plus 8 pixels: with a font 16 pixels high the memo grows to 72 at most.
        memo->setMaximumHeight(4 * memo->fontMetrics().height() + 8);
        return memo;
    }
    case TkvBoxEditorKind::Button:
        return new TkvDBButtonEdit(AParent);
    case TkvBoxEditorKind::Combo:
        return new TkvDBComboBox(AParent);
    case TkvBoxEditorKind::ImageCombo:
        return new TkvDBImageComboBox(AParent);
    case TkvBoxEditorKind::CheckCombo:
        return new TkvCheckComboBox(AParent);
    case TkvBoxEditorKind::Image:
        return new TkvDBImage(AParent);
    case TkvBoxEditorKind::Display: {
        auto* display = new TkvDBMaskEdit(AParent);
        display->Properties()->SetReadOnly(true);
        return display;
    }
    // Text leaves the switch for the last return, which also serves a value outside the enum, so
    // the caller gets an editor either way.
    case TkvBoxEditorKind::Text:
        break;
    }
    return new TkvDBMaskEdit(AParent);
}

TkvEditorBox CreateEditorBox(QWidget* AForm, const QString& AName, bool AClientName) {
    auto* layout = new QVBoxLayout(AForm);
    layout->setContentsMargins(0, 0, 0, 0);
    TkvEditorBox box;
    box.Scroll = new QScrollArea(AForm);
    box.Scroll->setObjectName(AName);
    // The client follows the width of the scroll area, which gives the stretching column 1 its
    // room.
    box.Scroll->setWidgetResizable(true);
    box.Scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(box.Scroll);
    box.Client = new QWidget(box.Scroll);
    if (AClientName) box.Client->setObjectName(AName + QStringLiteral("Client"));
    box.Grid = new QGridLayout(box.Client);
    box.Grid->setColumnStretch(1, 1);
    box.Scroll->setWidget(box.Client);
    return box;
}

} // namespace kv
