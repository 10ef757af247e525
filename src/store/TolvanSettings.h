#pragma once

#include "platform/Defaults.h"
#include "store/AppGroupContainer.h"

#include <optional>

namespace tolvan {

// The settings the app shares with its Finder extension: the App Group defaults suite, kept inside the container
// as "Library/Preferences/<identifier>.json".
struct TolvanSettings {
    Defaults defaults;

    // The suite of the container; nothing when the identifier cannot name a suite.
    static std::optional<TolvanSettings> forContainer(const AppGroupContainer& container);
    static QString suitePath(const AppGroupContainer& container);

    // "showBadgesInFinder": true unless it holds the Bool false.
    bool showBadgesInFinder() const;
};

} // namespace tolvan
