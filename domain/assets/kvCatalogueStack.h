#pragma once
// The catalogue stack: catalogue items a user picks for the node editor that created it, so that
// saving makes one node per item. One "Multi selection" window of its kind and one owner at a
// time, as with the production-line stack.
#include "domain/assets/kvOwnedStack.h"

#include <QVariant>

namespace kv {

class TkvCatalogueStack : public TkvOwnedStack {
    Q_OBJECT
public:
    // AEditForm: the editor that creates and frees the stack.
    explicit TkvCatalogueStack(QObject* AEditForm);

    void Add(const QVariant& ACatID);

    static TkvMultiSelectionWindow* Window();
    static QObject* CurrentOwner();

private:
    int IndexOf(const QVariant& ACatID) const;
    bool FocusListed(const QVariant& ACatID);
};

} // namespace kv
