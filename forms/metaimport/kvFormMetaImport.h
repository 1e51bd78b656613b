#pragma once
// Starting the form metadata import: from the Ctrl+Alt+F12 hot key or the "Localize form" entry
// of an MDI window's menu on the active form, or by a form itself. Only designers (users of the
// designers' object group) may import; for anybody else the hot key does nothing and the entry
// is hidden.
#include "core/interfaces/kvFixedKeys.h"
#include <QString>

class QWidget;

namespace kv {

// Whether the current user may write form metadata.
bool MayImportFormMetadata();

// The form the hot key applies to: the active dialog of the framework, else the active MDI form
// (for a container its active inner form; for a viewer on its edit sheet the record edit form
// shown there); nullptr when there is none.
QWidget* ActiveImportForm();

// Imports AForm (an MDI form or a dialog) under AFormID (empty: the form has no row yet). False
// for a user who is no designer, while another import runs, or when the import failed.
bool ImportFormMetadata(QWidget* AForm, const QString& AFormID);

// The hot key's and the menu entry's command: asks, imports, then offers the form designer.
void ImportActiveFormMetadata();

// Puts "Localize form" (Ctrl+Alt+F12) first into the window menu of AForm's MDI sub-window, for
// designers only; nothing for a form outside the MDI area.
void AddImportMenuEntry(QWidget* AForm);

class TkvFormRegistry;
// The registry adds the entry to every framework form's window menu when the form is first shown.
void InstallMetaImportMenu(TkvFormRegistry& ARegistry);

} // namespace kv
