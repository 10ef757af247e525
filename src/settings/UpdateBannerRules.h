#pragma once

#include "settings/UpdateChecker.h"

#include <QString>

#include <optional>

namespace tolvan {

// What the board's update banner shows, from its two pieces of state.
namespace UpdateBannerRules {

enum class Phase { idle, working, failed };

// The control after the text: "Download", the text "Downloading…", or the link "Download in your browser".
enum class Action { download, downloading, browserLink };

struct Look {
    // Nothing on offer: the banner takes no space.
    bool visible = false;
    QString text;
    Action action = Action::download;
    bool operator==(const Look&) const = default;
};

Look look(const std::optional<UpdateChecker::Offer>& pending, Phase phase);
QString text(const QString& version);

inline const QString downloadTitle = QStringLiteral("Download");
inline const QString downloadingText = QStringLiteral("Downloading…");
inline const QString browserLinkTitle = QStringLiteral("Download in your browser");
inline const QString notNowTitle = QStringLiteral("Not now");

} // namespace UpdateBannerRules

} // namespace tolvan
