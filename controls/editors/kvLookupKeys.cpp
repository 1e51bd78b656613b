/*
 * Sorts key presses over a lookup editor into a few actions and finds the field such an editor
 * stores its value in. ClosedLookupKey and OpenLookupKey only classify a key; RunOpenLookupKey
 * builds on the second and calls the matching callback. The search text stays with the caller,
 * which passes the current text in and receives the new one through ASearch.
 */
#include "controls/editors/kvLookupKeys.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QKeyEvent>

namespace kv {

namespace {
constexpr int kDeleteKey = 46;

// A character a search can take: printable, typed without Ctrl or Alt.
bool IsTypedCharacter(const QKeyEvent* AEvent) {
    const QString text = AEvent->text();
    return text.size() == 1 && text[0].isPrint() &&
           !(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}
} // namespace

// The first match wins. Only Shift, Ctrl and Alt count as modifiers here, so an arrow key that
// carries the keypad flag still opens the list.
TkvClosedLookupKey ClosedLookupKey(const QKeyEvent* AEvent, int AClearKey) {
    const Qt::KeyboardModifiers mods =
        AEvent->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = AEvent->key();
    if (key == Qt::Key_Delete && AClearKey == kDeleteKey && !mods) return TkvClosedLookupKey::Clear;
    if ((key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Backspace) && !mods)
        return TkvClosedLookupKey::Open;
    // F4 is taken with any modifiers, while Down needs either none (above) or Alt alone.
    if (key == Qt::Key_F4 || (key == Qt::Key_Down && mods == Qt::AltModifier))
        return TkvClosedLookupKey::Open;
    if (IsTypedCharacter(AEvent)) return TkvClosedLookupKey::Type;
    return TkvClosedLookupKey::Other;
}

TkvOpenLookupKey OpenLookupKey(const QKeyEvent* AEvent) {
    switch (AEvent->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TkvOpenLookupKey::Pick;
    case Qt::Key_Escape:
    case Qt::Key_F4:
        return TkvOpenLookupKey::Close;
    case Qt::Key_Up:
        return AEvent->modifiers() & Qt::AltModifier ? TkvOpenLookupKey::Close : TkvOpenLookupKey::Other;
    case Qt::Key_Backspace:
        return TkvOpenLookupKey::Erase;
    default:
        return IsTypedCharacter(AEvent) ? TkvOpenLookupKey::Type : TkvOpenLookupKey::Other;
    }
}

bool RunOpenLookupKey(const QKeyEvent* AEvent, const QString& ASearchText, const std::function<void()>& APick,
                      const std::function<void()>& AClose,
                      const std::function<void(const QString&)>& ASearch) {
    switch (OpenLookupKey(AEvent)) {
    case TkvOpenLookupKey::Pick:
        APick();
        return true;
    case TkvOpenLookupKey::Close:
        AClose();
        return true;
    case TkvOpenLookupKey::Erase:
        // On an empty search text left(-1) yields the empty string again, so ASearch still runs,
        // with empty text.
        ASearch(ASearchText.left(ASearchText.size() - 1));
        return true;
    case TkvOpenLookupKey::Type:
        ASearch(ASearchText + AEvent->text());
        return true;
    default:
        return false;
    }
}

QString FirstFieldName(const QString& ANames) {
    return ANames.section(u';', 0, 0).trimmed();
}

kvdata::Field* LookupValueField(kvdata::Field* AField) {
    // A null field, or a lookup field without a dataset, comes back unchanged. With keyFields
    // "DEPT; SUB" the dataset is asked for DEPT.
    if (AField && AField->isLookup() && AField->dataSet())
        return AField->dataSet()->findField(FirstFieldName(AField->keyFields));
    return AField;
}

} // namespace kv
