#include "services/RelocationPlan.h"

#include "folders/PackageExtensions.h"

#include <array>

namespace tolvan {

namespace {

constexpr std::array<const char*, 15> kRawValues = {
    "unreadable",
    "systemOwned",
    "plainFolder",
    "application",
    "symbolicLink",
    "finderAlias",
    "alreadyInsideDestination",
    "nameCollisionInMoveMode",
    "immutableSourceInMoveMode",
    "notMaterialised",
    "destinationUnreadable",
    "containmentUnknown",
    "packageContainsImmutableDescendant",
    "packageContainsDatalessDescendant",
    "unclassified",
};

} // namespace

QString rawValue(RelocationRefusal refusal) {
    return QString::fromLatin1(kRawValues.at(static_cast<std::size_t>(refusal)));
}

std::optional<RelocationRefusal> relocationRefusalFromRawValue(const QString& raw) {
    for (std::size_t i = 0; i < kRawValues.size(); ++i) {
        if (raw == QLatin1String(kRawValues[i]))
            return static_cast<RelocationRefusal>(i);
    }
    return std::nullopt;
}

QString relocationNameKey(const QString& name) {
    // Plain ASCII is already composed, and its lower case is one table step: the common names of a large folder
    // skip the normaliser.
    bool ascii = true;
    for (const QChar c : name) {
        if (c.unicode() >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii)
        return name.toLower();
    // QString's case mapping is the Unicode default one (special casings included) and ignores the locale.
    return name.normalized(QString::NormalizationForm_C).toLower();
}

std::optional<QString> RelocationPlan::freeName(const QString& name, const QSet<QString>& takenKeys) {
    const QString extension = PackageExtensions::pathExtension(name);
    const QString base = extension.isEmpty() ? name : name.left(name.size() - extension.size() - 1);
    for (int n = 2; n <= 999; ++n) {
        QString candidate = base + u' ' + QString::number(n);
        if (!extension.isEmpty())
            candidate += u'.' + extension;
        if (!takenKeys.contains(relocationNameKey(candidate)))
            return candidate;
    }
    return std::nullopt;
}

} // namespace tolvan
