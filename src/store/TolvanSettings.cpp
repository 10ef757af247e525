/*
 * Finds the JSON file in the app's config folder that holds a container's shared settings, and
 * reads the badge switch from it. forContainer() checks the identifier before suitePath() makes a
 * file name of it; suitePath() itself checks nothing.
 */
#include "store/TolvanSettings.h"

#include <QDir>

namespace tolvan {

QString TolvanSettings::suitePath(const AppGroupContainer& container) {
    // An identifier that folderName() returns unchanged names its own file; one it maps to another
    // folder name gets the fixed name.
    const QString name = AppGroupContainer::folderName(container.identifier) == container.identifier
                             ? container.identifier
                             : QStringLiteral("io.quorvast.Tolvan.shared");
    return QDir(Defaults::standardFolder()).filePath(name + QStringLiteral(".json"));
}

QString TolvanSettings::earlierSuitePath(const AppGroupContainer& container) {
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
