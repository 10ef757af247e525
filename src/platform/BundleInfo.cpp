/*
 * Holds the app's settings as a map from key to QVariant. The compiled-in list is built once, at
 * the first call of main(), and main() answers the override instead while one is set.
 */
#include "platform/BundleInfo.h"

#include "platform/BundleConfig.h"

namespace tolvan {

namespace {
BundleInfo compiledIn() {
    return BundleInfo(QVariantMap{
        {QString::fromLatin1(BundleInfo::appGroupIdentifierKey), QStringLiteral(TOLVAN_CONFIG_APP_GROUP)},
        {QString::fromLatin1(BundleInfo::versionKey), QStringLiteral(TOLVAN_CONFIG_VERSION)},
        {QString::fromLatin1(BundleInfo::buildKey), QStringLiteral(TOLVAN_CONFIG_BUILD)},
        {QString::fromLatin1(BundleInfo::updateHostKey), QStringLiteral(TOLVAN_CONFIG_UPDATE_HOST)},
        {QString::fromLatin1(BundleInfo::updateArchiveSuffixKey), QStringLiteral(TOLVAN_CONFIG_UPDATE_ARCHIVE_SUFFIX)},
    });
}

std::optional<BundleInfo>& override() {
    static std::optional<BundleInfo> value;
    return value;
}
} // namespace

QString BundleInfo::builtInAppGroupIdentifier() {
    return QStringLiteral(TOLVAN_CONFIG_APP_GROUP);
}

BundleInfo::BundleInfo(QVariantMap values)
    : m_values(std::move(values)) {}

const BundleInfo& BundleInfo::main() {
    static const BundleInfo compiled = compiledIn();
    // The answer refers to the stored override itself, so a reference taken here must not be kept
    // across setMainForTesting().
    if (override())
        return *override();
    return compiled;
}

void BundleInfo::setMainForTesting(std::optional<BundleInfo> info) {
    override() = std::move(info);
}

std::optional<QString> BundleInfo::text(const QString& key) const {
    const QVariant v = m_values.value(key);
    // Nothing is converted: a number 12 stored under versionKey gives nullopt here, and version()
    // then answers an empty text.
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

QString BundleInfo::buildConfigurationPath() {
    return QStringLiteral(TOLVAN_CONFIG_SOURCE);
}

} // namespace tolvan
