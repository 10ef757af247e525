#include "store/TolvanSettings.h"

#include <QDir>

namespace tolvan {

QString TolvanSettings::suitePath(const AppGroupContainer& container) {
    return QDir(container.path())
        .filePath(QStringLiteral("Library/Preferences/") + container.identifier + QStringLiteral(".json"));
}

std::optional<TolvanSettings> TolvanSettings::forContainer(const AppGroupContainer& container) {
    if (!AppGroupContainer::isUsableIdentifier(container.identifier))
        return std::nullopt;
    return TolvanSettings{Defaults(suitePath(container))};
}

bool TolvanSettings::showBadgesInFinder() const {
    return defaults.boolValue(QStringLiteral("showBadgesInFinder")).value_or(true);
}

} // namespace tolvan
