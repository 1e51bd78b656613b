#pragma once
// The multi-selection stack the domain trees share: a window that collects picked records (nodes,
// items) so that one command can act on all of them. The trees implement it; a form that takes
// the picked records asks through it.
class QObject;

namespace kv {

class IkvStack {
public:
    virtual ~IkvStack() = default;
    // The number of items in the stack.
    virtual int Count() const = 0;
    // The item at AIndex (0 .. Count() - 1); not owned by the caller.
    virtual QObject* Item(int AIndex) const = 0;
    // Removes the item at AIndex.
    virtual void Delete(int AIndex) = 0;
    // Closes the stack window.
    virtual void Close() = 0;
};

} // namespace kv
