/*
 * Gives an edit form the layout of its record's type: the caller holds the main form's painting,
 * hides the rows, then localizes.
 */
#include "domain/assets/kvRecordTypeLayout.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "forms/bases/kvEditForm.h"

#include <QLabel>

namespace kv {

TkvMainFormUpdate::TkvMainFormUpdate() {
    if (IkvForms* forms = Forms()) forms->BeginMainFormUpdate();
}

TkvMainFormUpdate::~TkvMainFormUpdate() {
    if (IkvForms* forms = Forms()) forms->EndMainFormUpdate();
}

void HideEditorRows(const QHash<QString, QWidget*>& AEditors, const QHash<QString, QLabel*>& ALabels) {
    for (QWidget* editor : AEditors)
        editor->hide();
    for (QLabel* label : ALabels)
        label->hide();
}

void LocalizeForRecordType(TkvEditForm& AForm, const QVariant& AType, bool AInserting) {
    // Only a new record gets the dash; an existing one with a blank type passes that blank on as
    // text.
    const QString recordType = AInserting && VarIsBlank(AType) ? QStringLiteral("-") : VarToStr(AType);
    if (IkvForms* forms = Forms())
        forms->LocalizeForm(&AForm, AForm.GetFormName(), App()->GetLangID(), recordType);
    bool handled = false;
    // Sent even without a forms service, so the form's follow-up still runs.
    AForm.HandleNotify(QStringLiteral("can_AfterLocalize"), nullptr, handled);
}

} // namespace kv
