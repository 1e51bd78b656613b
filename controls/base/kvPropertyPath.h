#pragma once
// Properties by dotted path, as the layout store, the grid configuration and the property
// inspector address them: "OptionsView.Footer", "DataController.Summary.Options",
// "Bands.2.Width", "Properties.DropDownWidth". Each step but the last is a property holding
// an object (QObject* or a Q_GADGET value), a child object by name, or an index into a
// collection (an object with Q_INVOKABLE int count() and QObject* at(int)). Names compare
// without regard to case.
//
// Text form of values: integers and floats in C notation, booleans "True"/"False", enums by
// member name, sets (flags) as "[a,b]", object references by component name (looked up
// among the components of the owner given on writing).
#include <QString>
#include <QVariant>

class QObject;

namespace kv {

// The value at APath; an invalid QVariant when a step is missing.
QVariant ReadPropertyPath(QObject* ARoot, const QString& APath);
// Writes AValue (converted to the property's type; enum and set names and component names
// accepted as text); false when a step is missing or the value does not convert.
bool WritePropertyPath(QObject* ARoot, const QString& APath, const QVariant& AValue,
                       const QObject* AComponentOwner = nullptr);

// The value at APath in text form; AOk false when the path does not resolve.
QString ReadPropertyPathText(QObject* ARoot, const QString& APath, bool* AOk = nullptr);
bool WritePropertyPathText(QObject* ARoot, const QString& APath, const QString& AText,
                           const QObject* AComponentOwner = nullptr);

} // namespace kv
