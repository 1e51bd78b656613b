#pragma once
// The resource stack: resources a user picks in the resource tree for the document list that
// created the stack, which then gives each of them to its selected documents. One "Multi
// selection" window of its kind (the short path, the long path as the status line's hint) and one
// owner at a time, as with the other stacks.
#include "domain/assets/kvOwnedStack.h"

#include <QVariant>

namespace kv {

class TkvResourceStack : public TkvOwnedStack {
    Q_OBJECT
public:
    // AViewer: the form that creates and frees the stack.
    explicit TkvResourceStack(QObject* AViewer);

    // Lists the resource (its paths read first; a failing statement lists nothing and raises), or
    // focuses its row when it is listed already. Nothing while another form owns the window.
    void Add(const QVariant& AResID);
    int IndexOf(const QVariant& AResID) const;

    static TkvMultiSelectionWindow* Window();
    static QObject* CurrentOwner();
};

} // namespace kv
