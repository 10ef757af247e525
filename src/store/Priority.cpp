/*
 * Maps priorities to their stored words and shown titles, and reads stored words back. The words
 * are spelled out in storedValue(), in storedTexts and in the UTF-8 reader, so a changed word has
 * to change in all three, or values written by one are not recognised by another. Titles are for
 * display and are not accepted by either reader.
 */
#include "store/Priority.h"

#include "store/RawText.h"

namespace tolvan {

const std::array<Priority, 5>& allPriorities() {
    // The QString reader pairs this order with storedTexts by index, so neither can be reordered
    // alone: "this_week" is found at index 3, and index 3 here is thisWeek.
    static const std::array<Priority, 5> all{Priority::now, Priority::next, Priority::today, Priority::thisWeek,
                                             Priority::later};
    return all;
}

QString storedValue(Priority priority) {
    switch (priority) {
    case Priority::now:
        return QStringLiteral("now");
    case Priority::next:
        return QStringLiteral("next");
    case Priority::today:
        return QStringLiteral("today");
    case Priority::thisWeek:
        return QStringLiteral("this_week");
    case Priority::later:
        return QStringLiteral("later");
    }
    return {};
}

QString title(Priority priority) {
    switch (priority) {
    case Priority::now:
        return QStringLiteral("Now");
    case Priority::next:
        return QStringLiteral("Next");
    case Priority::today:
        return QStringLiteral("Today");
    case Priority::thisWeek:
        return QStringLiteral("This Week");
    case Priority::later:
        return QStringLiteral("Later");
    }
    return {};
}

namespace {
// The stored values in the order of allPriorities().
constexpr std::array<QLatin1StringView, 5> storedTexts{QLatin1StringView("now"), QLatin1StringView("next"),
                                                       QLatin1StringView("today"), QLatin1StringView("this_week"),
                                                       QLatin1StringView("later")};
} // namespace

std::optional<Priority> priorityFromStored(const QString& stored) {
    for (std::size_t i = 0; i < storedTexts.size(); ++i) {
        // Compares with a Latin-1 view, so no QString is built for the candidates.
        if (stored == storedTexts[i])
            return allPriorities()[i];
    }
    return std::nullopt;
}

std::optional<Priority> priorityFromStored(QByteArrayView stored) {
    // The length is compared first, so a null or empty view falls through to nothing.
    if (isLiteral(stored, "now"))
        return Priority::now;
    if (isLiteral(stored, "next"))
        return Priority::next;
    if (isLiteral(stored, "today"))
        return Priority::today;
    if (isLiteral(stored, "this_week"))
        return Priority::thisWeek;
    if (isLiteral(stored, "later"))
        return Priority::later;
    return std::nullopt;
}

} // namespace tolvan
