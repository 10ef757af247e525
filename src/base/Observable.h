#pragma once

#include <utility>

namespace tolvan {

// Assigns an observable property and emits its change signal only when the value changed; an equal value is
// stored silently. Returns whether observers were told.
//   updateProperty(this, m_errorMessage, text, &TimerModel::errorMessageChanged);
template <typename Owner, typename T, typename U>
bool updateProperty(Owner* owner, T& field, U&& value, void (Owner::*changed)()) {
    if (field == value) {
        field = std::forward<U>(value);
        return false;
    }
    field = std::forward<U>(value);
    (owner->*changed)();
    return true;
}

// The same without a signal: assigns and returns whether the value changed.
template <typename T, typename U> bool assignIfChanged(T& field, U&& value) {
    if (field == value)
        return false;
    field = std::forward<U>(value);
    return true;
}

} // namespace tolvan
