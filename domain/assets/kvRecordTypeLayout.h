#pragma once
// How the edit forms of the assets lay themselves out for the type of the record they show (its
// component or kind): every row hidden, then the metadata's layout of that type shows the editors
// it lists; the whole while the main form paints nothing, so the user sees no steps.
#include <QHash>
#include <QString>

class QLabel;
class QVariant;
class QWidget;

namespace kv {

class TkvEditForm;

// While it lives the main form holds its painting.
class TkvMainFormUpdate {
public:
    TkvMainFormUpdate();
    ~TkvMainFormUpdate();
    TkvMainFormUpdate(const TkvMainFormUpdate&) = delete;
    TkvMainFormUpdate& operator=(const TkvMainFormUpdate&) = delete;
};

void HideEditorRows(const QHash<QString, QWidget*>& AEditors, const QHash<QString, QLabel*>& ALabels);

// Localizes AForm for records of the type AType ("-" for a new record without one yet), then lets
// the form answer "can_AfterLocalize".
void LocalizeForRecordType(TkvEditForm& AForm, const QVariant& AType, bool AInserting);

} // namespace kv
