#pragma once
// The list button of an edit form's look-up combo.
namespace kv {

class IkvCallerForm;
class TkvCustomEdit;

// The first button of the look-up AEditor drops its list down; this gives it a second one ("...")
// that opens the form registered for the field, whose returned row becomes the field's value.
void AddLookupListButton(IkvCallerForm* AForm, TkvCustomEdit* AEditor);

} // namespace kv
