#pragma once
// The scroll box the edit forms of the assets lay their editors in: a frameless scroll area filling
// the form, its client holding a grid of rows, a label before each editor. A grid rather than a form
// layout: rows come and go with the record, and hiding rows of a form layout corrupts its geometry
// in the Qt of this platform.
#include <QString>

class QGridLayout;
class QLabel;
class QScrollArea;
class QWidget;

namespace kv {

class TkvCustomEdit;

// The kinds of editor the boxes hold, each a data-aware editor of the kit.
enum class TkvBoxEditorKind {
    Text,      // a mask edit
    Display,   // a mask edit the user cannot change
    Lookup,    // a look-up combo box
    ExtLookup, // a look-up over a grid list
    Number,
    Date,
    Time,
    Check,
    Memo,   // four lines high
    Button, // a text with buttons
    Combo,
    ImageCombo,
    CheckCombo, // a list of ticks, not bound to a field
    Image,
};

// A new editor of AKind on AParent.
TkvCustomEdit* CreateBoxEditor(TkvBoxEditorKind AKind, QWidget* AParent);

struct TkvEditorBox {
    QScrollArea* Scroll = nullptr;
    QWidget* Client = nullptr;
    QGridLayout* Grid = nullptr; // the editors' column stretches

    // Puts AEditor at row ARow after a label reading ACaption, named "lbl" + the editor's name, whose
    // buddy it is; returns the label.
    QLabel* AddRow(int ARow, QWidget* AEditor, const QString& ACaption) const;
};

// Lays a new box into AForm, which has no layout yet: the scroll area is named AName, its client
// AName + "Client" where AClientName says so.
TkvEditorBox CreateEditorBox(QWidget* AForm, const QString& AName, bool AClientName = true);

} // namespace kv
