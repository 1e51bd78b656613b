#pragma once
// The plain metadata viewer: the class the registry opens for every metadata viewer whose
// registration names no viewer class of its own. It adds nothing to the generic viewer.
#include "forms/viewer/kvViewer.h"

namespace kv {

class TfrmViewer : public TkvViewer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmViewer(QWidget* AParent = nullptr) : TkvViewer(AParent) {}
};

} // namespace kv
