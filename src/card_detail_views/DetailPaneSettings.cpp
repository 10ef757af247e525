/*
 * Loads the fold state of each section from the defaults into a map, answers from that map
 * afterwards, and writes each set value back. rawValue is the source of both the defaults key and
 * the reverse look-up in section, so changing one of its texts orphans the value stored under the
 * old key.
 */
#include "card_detail_views/DetailPaneSettings.h"

namespace tolvan {

DetailPaneSettings::DetailPaneSettings(Defaults defaults, QObject* parent)
    : QObject(parent)
    , m_defaults(std::move(defaults)) {
    for (const Section section : sections) {
        // A value that is not a Boolean counts as none.
        const QVariant stored = m_defaults.object(defaultsKey(section));
        // Tests the exact type because toBool would also accept a number or a text such as "true".
        m_folded[section] =
            stored.metaType() == QMetaType::fromType<bool>() ? stored.toBool() : section != Section::time;
    }
}

QString DetailPaneSettings::rawValue(Section section) {
    switch (section) {
    case Section::time:
        return QStringLiteral("time");
    case Section::desktop:
        return QStringLiteral("desktop");
    case Section::keyFiles:
        return QStringLiteral("keyFiles");
    case Section::links:
        return QStringLiteral("links");
    case Section::folder:
        return QStringLiteral("folder");
    }
    return {};
}

std::optional<DetailPaneSettings::Section> DetailPaneSettings::section(const QString& raw) {
    for (const Section section : sections) {
        if (rawValue(section) == raw)
            return section;
    }
    return std::nullopt;
}

QString DetailPaneSettings::defaultsKey(Section section) {
    return QStringLiteral("detailPaneFolded.") + rawValue(section);
}

bool DetailPaneSettings::isFolded(Section section) const {
    const auto found = m_folded.find(section);
    return found != m_folded.end() ? found->second : section != Section::time;
}

void DetailPaneSettings::setFolded(bool folded, Section section) {
    // Compared before the map is written, or no change would be seen. The map is then updated
    // before the signal, so a listener calling isFolded gets the new value.
    const bool changed = isFolded(section) != folded;
    m_folded[section] = folded;
    if (changed)
        emit foldedChanged(section);
    m_defaults.setBool(defaultsKey(section), folded);
}

} // namespace tolvan
