#pragma once
// The end of a chain of called forms: a form that waits for a form it called answers the called
// form's end of chain; any other form answers itself.
#include "core/util/kvTypes.h"

class QWidget;

namespace kv {

class IkvFormChain : public virtual IInterface {
public:
    static constexpr const char* IID = "{90021D6E-3D8D-4A4F-A77D-225C24B66958}";
    virtual QWidget* GetTopForm() = 0;
};

} // namespace kv
