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

QString relocationNameKey(QString name) {
    // Plain ASCII is already composed, and its lower case is one table step: the common names of a large folder
    // skip the normaliser, and a name with no capital letter is its own key (handed on, not copied).
    bool ascii = true;
    bool hasCapital = false;
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u >= 0x80) {
            ascii = false;
            break;
        }
        hasCapital = hasCapital || (u >= u'A' && u <= u'Z');
    }
    if (ascii) {
        if (hasCapital) {
            for (QChar& c : name) {
                if (c >= u'A' && c <= u'Z')
                    c = QChar(char16_t(c.unicode() + (u'a' - u'A')));
            }
        }
        return name;
    }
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
