#pragma once
// The access state every framework control carries: one byte of flags that says
// whether the control may be seen, changed, and drawn with an overlay style.
#include "core/util/kvTypes.h"

#include <QtGlobal>

class QObject;

namespace kv {

using TkvAccessFlags = quint8;

constexpr TkvAccessFlags afVisible = 1;
constexpr TkvAccessFlags afReadOnly = 2;
constexpr TkvAccessFlags afStyled = 4;
constexpr TkvAccessFlags afLinkReadOnly = 8;
constexpr TkvAccessFlags afCodeReadOnly = 16;

// The flags every control starts with.
constexpr TkvAccessFlags kvDefaultAccessFlags = afVisible;

// Implemented by the framework's controls; rights and metadata write the flags.
class IkvControlAccess : public virtual IInterface {
public:
    static constexpr const char* IID = "{107F748E-C836-463F-BF94-E9C11DD45079}";
    virtual void SetAccess(TkvAccessFlags AFlags) = 0;
    virtual TkvAccessFlags GetAccess() = 0;
    // AStyle: the overlay style object (a TkvStyle or a style of the grid kit).
    virtual void SetStyle(QObject* AStyle) = 0;
};

} // namespace kv
