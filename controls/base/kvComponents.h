#pragma once
// Components by name: metadata, the localizer and the layout store find a form's controls,
// grid columns and other kit items by their component name (objectName), without regard to
// case. Kit items are QObjects parented into their form so that one search finds them all.
#include <QString>

class QObject;

namespace kv {

// The first object named AName (case-insensitive) among AOwner's descendants, depth first
// in child order; nullptr when none or AName is empty. AOwner itself is not a candidate.
QObject* findComponent(const QObject* AOwner, const QString& AName);

// Whether a descendant of AOwner already carries AName (case-insensitive).
bool IsComponentNameTaken(const QObject* AOwner, const QString& AName);

// The name CreateAllItems gives an item built for a field: AViewName followed by
// AFieldName without the characters other than letters, digits and "_"; when that part
// is empty or starts with a digit, AClassName without its leading "T" comes first. When
// the name is taken among AOwner's components, 1, 2, 3 ... are appended until it is free.
QString ItemNameForField(const QObject* AOwner, const QString& AViewName, const QString& AFieldName,
                         const QString& AClassName);

// ABase when free among AOwner's components, else ABase + 1, 2, 3 ...
QString UniqueComponentName(const QObject* AOwner, const QString& ABase);

// Marks AForm as the owner of the components inside it: as on any form, their names need be
// unique only within it, so a form docked beside another with the same grid names keeps its own.
void SetComponentOwner(QObject* AForm);

// The nearest ancestor of AObject (or AObject) marked as a component owner, else its topmost one.
QObject* ComponentOwnerOf(const QObject* AObject);

} // namespace kv
