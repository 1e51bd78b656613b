#pragma once
// Variant conventions: an invalid QVariant is Unassigned, a QVariant holding
// std::nullptr_t is Null, QVariant(QString()) is the empty string.
#include "platform/common/Exception.h"
#include <QVariant>
#include <cstring>
#include <functional>
#include <typeinfo>
#include <utility>

namespace kv {

inline QVariant Unassigned() { return QVariant(); }
inline QVariant Null() { return QVariant::fromValue(nullptr); }

inline bool VarIsEmpty(const QVariant& v) { return !v.isValid(); }
inline bool VarIsNull(const QVariant& v) { return v.isValid() && v.typeId() == QMetaType::Nullptr; }
inline bool VarIsClear(const QVariant& v) { return VarIsEmpty(v) || VarIsNull(v); }
// Unassigned, Null or an empty string: what the literal routines write as NULL.
inline bool VarIsBlank(const QVariant& v) {
    return VarIsClear(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

using Exception = kvp::Exception;

// ---------------------------------------------------------------------------
// Interfaces (Parts 1.101, 1.103). The spec's interfaces are abstract classes deriving from
// IInterface; there is no reference counting behind them (owners are named per Part). A query for
// a second interface is a dynamic_cast: Supports answers nullptr, IntfCast raises the platform's
// interface-cast error.
class IInterface {
public:
    virtual ~IInterface() = default;
};

// The platform's interface-cast error (Delphi's EIntfCastError, "Interface not supported").
class EIntfCastError : public Exception {
public:
    EIntfCastError() : Exception(QStringLiteral("Interface not supported")) {}
};

// AObject as interface To, or nullptr (nil in, nil out).
template <class To, class From> To* Supports(From* AObject) {
    return AObject ? dynamic_cast<To*>(AObject) : nullptr;
}
// AObject as interface To; nil gives nil (Delphi's `as` on nil), an object that does not support
// To raises EIntfCastError.
template <class To, class From> To* IntfCast(From* AObject) {
    if (!AObject) return nullptr;
    To* r = dynamic_cast<To*>(AObject);
    if (!r) throw EIntfCastError();
    return r;
}

// ---------------------------------------------------------------------------
// A method reference that can be compared, standing in for Delphi's `procedure of object`
// (code + data). Made from an object and a member function it compares equal to another made from
// the same object and member; made from a key and a callable it compares equal by key.
template <class Sig> class Method;
template <class R, class... A> class Method<R(A...)> {
public:
    Method() = default;
    template <class C, class M> Method(C* AObject, M C::*AMember) : m_data(AObject), m_type(&typeid(AMember)) {
        static_assert(sizeof(AMember) <= sizeof(m_code), "member pointer too large");
        std::memcpy(m_code, &AMember, sizeof(AMember));
        m_fn = [AObject, AMember](A... args) -> R { return (AObject->*AMember)(std::forward<A>(args)...); };
    }
    template <class F>
    Method(const void* AKey, F&& AFn) : m_data(AKey), m_type(&typeid(void)), m_fn(std::forward<F>(AFn)) {}

    explicit operator bool() const { return static_cast<bool>(m_fn); }
    R operator()(A... args) const { return m_fn(std::forward<A>(args)...); }
    const void* Data() const { return m_data; }
    bool operator==(const Method& o) const {
        return m_data == o.m_data && m_type == o.m_type && std::memcmp(m_code, o.m_code, sizeof(m_code)) == 0 &&
               static_cast<bool>(m_fn) == static_cast<bool>(o.m_fn);
    }
    bool operator!=(const Method& o) const { return !(*this == o); }

private:
    const void* m_data = nullptr;
    const std::type_info* m_type = nullptr;
    unsigned char m_code[2 * sizeof(void*)] = {};
    std::function<R(A...)> m_fn;
};

} // namespace kv
