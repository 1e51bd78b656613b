/*
 * Keeps one maker function for the whole program and calls it to build a form's layout store, or
 * returns nullptr without one.
 */
#include "forms/layout/kvFormLayoutStore.h"

namespace kv {

namespace {
TkvFormLayoutStoreMaker& Maker() {
    static TkvFormLayoutStoreMaker maker;
    return maker;
}
} // namespace

void SetFormLayoutStoreMaker(TkvFormLayoutStoreMaker AMaker) {
    Maker() = std::move(AMaker);
}

std::unique_ptr<IkvFormLayoutStore> MakeFormLayoutStore(QWidget* AForm) {
    return Maker() ? Maker()(AForm) : nullptr;
}

} // namespace kv
