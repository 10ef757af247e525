#pragma once

#include "store/AppGroupContainer.h"
#include "base/DescribedError.h"

#include <optional>

namespace tolvan {

// Why the App Group container cannot be used: no usable identifier, or its directory cannot be made.
class AppGroupError : public DescribedError {
public:
    enum class Kind { identifierNotConfigured, containerUnreachable };

    static AppGroupError identifierNotConfigured();
    // underlying: the description of the failed directory creation.
    static AppGroupError containerUnreachable(const AppGroupContainer& container, const QString& underlying);

    Kind kind() const { return m_kind; }
    const std::optional<AppGroupContainer>& container() const { return m_container; }
    const QString& underlying() const { return m_underlying; }

private:
    AppGroupError(Kind kind, std::optional<AppGroupContainer> container, QString underlying, QString description);

    Kind m_kind;
    std::optional<AppGroupContainer> m_container;
    QString m_underlying;
};

} // namespace tolvan
