/*
 * Builds the error for either way the shared folder can be unavailable, with the whole message
 * composed up front and handed to the base class. The constructor is private, so the factories
 * keep kind and container in step: no container without an identifier, always one when creation
 * failed.
 */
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
                         QStringLiteral("No data folder identifier. Set TOLVAN_TEAM_ID in ") +
                             BundleInfo::buildConfigurationPath() +
                             QStringLiteral(" and build again, or set the TOLVAN_APP_GROUP environment "
                                            "variable."));
}

// The error holds its own copy of the container. Its message names the path, then the route, then
// the cause, on separate lines.
AppGroupError AppGroupError::containerUnreachable(const AppGroupContainer& container, const QString& underlying) {
    const QString how = routeDescription(container.route);
    return AppGroupError(Kind::containerUnreachable, container, underlying,
                         QStringLiteral("Could not use the data folder at ") + container.path() +
                             QStringLiteral(".\n") + how + QStringLiteral("\nUnderlying error: ") + underlying);
}

} // namespace tolvan
