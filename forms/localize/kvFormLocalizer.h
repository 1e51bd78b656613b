#pragma once
// Applies the metadata of a form view to a live form by component names: captions, hints and
// formats from the language texts and the item repository, visibility, read-only and mandatory
// flags, default values, validation clauses, and the user's rights on single controls.
#include <QString>

class QWidget;

namespace kv {

class TkvFormMetaDataLocalizator {
public:
    // ALangID 0: the current language. ARecordType adds the rows of that record type. The first
    // error is reported once, with the form and control name; the form stays usable.
    static void Localize(QWidget* AForm, const QString& AFormName, int ALangID, const QString& ARecordType);
    static void ApplyControlRights(QWidget* AForm, const QString& AFormName);
    // Checks the clause the metadata gave AControl against its current text; true when it holds
    // (or there is none, or it cannot be evaluated, which is reported once per control).
    static bool ValidateControl(QWidget* AControl, QString& AError);
};

} // namespace kv
