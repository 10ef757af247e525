#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace tolvan {

// The app's information list: values compiled in by the build. Keys follow the information-list names
// ("TolvanAppGroupIdentifier", "CFBundleShortVersionString", "CFBundleVersion", "TolvanUpdateHost"). Tests replace the
// values with setMainForTesting().
class BundleInfo {
public:
    static constexpr const char* appGroupIdentifierKey = "TolvanAppGroupIdentifier";
    static constexpr const char* versionKey = "CFBundleShortVersionString";
    static constexpr const char* buildKey = "CFBundleVersion";
    // The host of the product's web site, where the update feed and archives are (a build setting).
    static constexpr const char* updateHostKey = "TolvanUpdateHost";
    // The suffix of an update archive's name, after "Tolvan-<version>" (a build setting).
    static constexpr const char* updateArchiveSuffixKey = "TolvanUpdateArchiveSuffix";

    explicit BundleInfo(QVariantMap values);

    // The running program's information list.
    static const BundleInfo& main();
    // Replaces the main information list; nullopt restores the compiled-in one (tests only).
    static void setMainForTesting(std::optional<BundleInfo> info);

    QVariant value(const QString& key) const { return m_values.value(key); }
    // The value under key when it is a text.
    std::optional<QString> text(const QString& key) const;

    QString appGroupIdentifier() const { return text(appGroupIdentifierKey).value_or(QString()); }
    QString version() const { return text(versionKey).value_or(QString()); }
    QString build() const { return text(buildKey).value_or(QString()); }
    QString updateHost() const { return text(updateHostKey).value_or(QString()); }
    QString updateArchiveSuffix() const { return text(updateArchiveSuffixKey).value_or(QStringLiteral(".tar.gz")); }

    // The App Group identifier this build compiled in, whatever the main list holds now.
    static QString builtInAppGroupIdentifier();

    // The build configuration file that defines the App Group setting (named in set-up error texts).
    static QString buildConfigurationPath();

private:
    QVariantMap m_values;
};

} // namespace tolvan
