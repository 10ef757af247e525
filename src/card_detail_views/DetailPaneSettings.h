#pragma once

#include "platform/Defaults.h"

#include <QObject>
#include <QString>

#include <array>
#include <map>
#include <optional>

namespace tolvan {

// Whether the user folded each of the five collapsible panes of the card detail pane: one setting for the whole
// app, kept in the standard defaults under "detailPaneFolded.<section>". Read once when made; every change is
// written through at once, also one that changes nothing.
class DetailPaneSettings : public QObject {
    Q_OBJECT
public:
    enum class Section { time, desktop, keyFiles, links, folder };
    static constexpr std::array<Section, 5> sections{Section::time, Section::desktop, Section::keyFiles, Section::links,
                                                     Section::folder};

    explicit DetailPaneSettings(Defaults defaults, QObject* parent = nullptr);

    // The stored raw value of a section, and the section of a raw value (none for any other text).
    static QString rawValue(Section section);
    static std::optional<Section> section(const QString& rawValue);
    static QString defaultsKey(Section section);

    // Folded as stored; without a stored Boolean, Time is open and the four others folded.
    bool isFolded(Section section) const;
    void setFolded(bool folded, Section section);

signals:
    void foldedChanged(DetailPaneSettings::Section section);

private:
    Defaults m_defaults;
    std::map<Section, bool> m_folded;
};

} // namespace tolvan
