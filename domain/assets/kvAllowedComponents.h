#pragma once
// Which default components catalogue items may still take: an item whose production-line nodes
// stand in structures may only take a component that the rules of each of those structures allow
// under every parent node and above every child node of its nodes.
#include <QString>

namespace kv {

// The look-up statement (columns ccId, lntShortText, lntShortcut in the current language) of
// the components of stand type AStandType that the items AItemKeys (SQL literals joined by ",")
// may take. ARestricted becomes True only when structure rules limit the choice; it is left as
// it was otherwise, so callers start it at False. Items whose nodes stand nowhere, or stand with
// neither parent nor children, may take any component of the stand type.
void AllowedComponentsForItems(const QString& AItemKeys, const QString& AStandType, bool& ARestricted,
                               QString& AStatement);

// Appends to ARules the rule queries of structure AStructure (an SQL literal) for the nodes of
// the items AItemKeys: one query per component of their parents (what may hang under it) and
// per component of their children (what may stand above it), each joined to what ARules
// already holds by " INTERSECT ", so a component must fit under every parent and above every
// child, also when several items with different neighbours are asked for at once.
void AllowedComponentsInStructure(const QString& AStructure, QString& ARules, const QString& AItemKeys);

} // namespace kv
