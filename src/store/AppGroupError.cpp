#include "store/AppGroupError.h"

#include "platform/BundleInfo.h"

namespace tolvan {

AppGroupError::AppGroupError(Kind kind, std::optional<AppGroupContainer> container, QString underlying,
                             QString description)
    : DescribedError(std::move(description))
    , m_kind(kind)
    , m_container(std::move(container))
    , m_underlying(std::move(underlying)) {}

AppGroupError AppGroupError::identifierNotConfigured() {
    return AppGroupError(Kind::identifierNotConfigured, std::nullopt, {},
                         QStringLiteral("No App Group identifier. Set TOLVAN_TEAM_ID in ") +
                             BundleInfo::buildConfigurationPath() +
                             QStringLiteral(" and regenerate the project, or set the TOLVAN_APP_GROUP environment "
                                            "variable."));
}

AppGroupError AppGroupError::containerUnreachable(const AppGroupContainer& container, const QString& underlying) {
    const QString how = container.route == AppGroupContainer::Route::homeDirectoryFallback
                            ? QStringLiteral("The App Group entitlement is NOT in effect; this path was constructed "
                                             "by hand. A sandboxed extension will not be able to reach it.")
                            : QStringLiteral("Resolved through the App Group entitlement.");
    return AppGroupError(Kind::containerUnreachable, container, underlying,
                         QStringLiteral("Could not use the App Group container at ") + container.path() +
                             QStringLiteral(".\n") + how + QStringLiteral("\nUnderlying error: ") + underlying);
}

} // namespace tolvan
