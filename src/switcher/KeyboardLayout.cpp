/*
 * Holds the one current layout as a plain pointer: whoever sets it keeps the object alive
 * meanwhile.
 */
#include "switcher/KeyboardLayout.h"

namespace tolvan {

namespace {
const KeyboardLayout* currentLayout = nullptr;
} // namespace

const KeyboardLayout* KeyboardLayout::current() {
    return currentLayout;
}

void KeyboardLayout::setCurrent(const KeyboardLayout* layout) {
    currentLayout = layout;
}

} // namespace tolvan
