#pragma once

#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

namespace tolvan {

// The rules of the card detail pane's header, without widgets.
namespace CardDetailHeader {

// How long the briefing button says "Copied" after the board's last briefing copy.
inline constexpr std::chrono::milliseconds copiedFaceDuration{2500};

// Which face the briefing button shows at a time, and for how much longer "Copied" stays.
struct BriefingFace {
    bool showsCopied = false;
    std::chrono::milliseconds remaining{0};
    bool operator==(const BriefingFace&) const = default;
};
BriefingFace briefingFace(const std::optional<QDateTime>& copiedAt, const QDateTime& now);

// The line about new files: none for 0, else "1 new file since you last opened this" or the count in plain digits
// and " new files since you last opened this".
std::optional<QString> newFilesText(qint64 count);

// What leaving the title field writes: nothing (absent) when the trimmed draft equals the card's title (an absent
// title counting as empty), else the title to write, absent for an empty one.
std::optional<std::optional<QString>> titleToCommit(const QString& draft, const std::optional<QString>& title);

} // namespace CardDetailHeader

} // namespace tolvan
