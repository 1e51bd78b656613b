#pragma once
// The component types selected positions may change to: those the structure rules allow below
// the nodes' parents and above their children in every structure the nodes stand in, of the stand
// type of the nodes' own type; the own type alone when the rules name none.
#include <QString>

namespace kv {

// The look-up statement (ccId, lntShortText, lntShortcut) for the positions AKeys (SQL literals
// joined by ",") whose component type is AType.
QString ComponentChoiceSQL(const QString& AKeys, int AType);

} // namespace kv
