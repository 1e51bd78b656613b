/*
 * Adds a second button to a look-up editor and turns its click into a form call, replacing the
 * editor's earlier click handler.
 */
#include "domain/assets/kvLookupListButton.h"

#include "controls/editors/kvEdit.h"
#include "controls/editors/kvEditProperties.h"
#include "core/interfaces/kvCore_Interfaces.h"

namespace kv {

void AddLookupListButton(IkvCallerForm* AForm, TkvCustomEdit* AEditor) {
    // An editor that has two buttons already keeps them.
    if (AEditor->Properties()->Buttons().count() < 2)
        AEditor->Properties()->Buttons().Add(TkvEditButton::bkEllipsis);
    AEditor->Properties()->OnButtonClick = [AForm, AEditor](QObject*, int AIndex) {
        if (AIndex == 1 && Forms()) Forms()->CallFormFromControl(AForm, AEditor, true);
    };
}

} // namespace kv
