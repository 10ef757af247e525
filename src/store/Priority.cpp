#include "store/Priority.h"

namespace tolvan {

const std::array<Priority, 5>& allPriorities() {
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

std::optional<Priority> priorityFromStored(const QString& stored) {
    for (Priority value : allPriorities()) {
        if (storedValue(value) == stored)
            return value;
    }
    return std::nullopt;
}

} // namespace tolvan
