#pragma once

#include "platform/Defaults.h"
#include "store/AppGroupContainer.h"

#include <optional>

namespace tolvan {

// The settings the app shares with its badge companion: the App Group defaults suite, kept beside the app's own
// settings in its config folder ($XDG_CONFIG_HOME/Tolvan) as "io.quorvast.Tolvan.shared.json" for this build's own
// identifier, "<identifier>.json" for another.
struct TolvanSettings {
    Defaults defaults;

    // The suite of the container; nothing when the identifier cannot name a suite.
    static std::optional<TolvanSettings> forContainer(const AppGroupContainer& container);
    static QString suitePath(const AppGroupContainer& container);
    // Where earlier builds kept the suite: inside the container, as "Library/Preferences/<identifier>.json".
    static QString earlierSuitePath(const AppGroupContainer& container);

    // "showBadgesInFinder": true unless it holds the Bool false.
    bool showBadgesInFinder() const;
};

} // namespace tolvan
