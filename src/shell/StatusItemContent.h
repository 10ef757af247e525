#pragma once

#include <QString>

#include <optional>

namespace tolvan {

// What one render of the status item shows: a mark and a short title.
struct StatusItemContent {
    // The app's mark (the glyph), or a small colour swatch of the current desktop's card's project.
    struct Mark {
        enum class Kind { glyph, swatch };
        Kind kind = Kind::glyph;
        QString hex; // the swatch's colour text

        static Mark glyph() { return {}; }
        static Mark swatch(QString hex) { return {Kind::swatch, std::move(hex)}; }
        bool operator==(const Mark&) const = default;
    };

    Mark mark;
    std::optional<QString> text;

    bool operator==(const StatusItemContent&) const = default;
};

} // namespace tolvan
