#include "store/Mood.h"

namespace tolvan {

const std::array<Mood, 5>& allMoods() {
    static const std::array<Mood, 5> all{Mood::deep, Mood::focused, Mood::ok, Mood::scattered, Mood::interrupted};
    return all;
}

QString storedValue(Mood mood) {
    switch (mood) {
    case Mood::deep:
        return QStringLiteral("deep");
    case Mood::focused:
        return QStringLiteral("focused");
    case Mood::ok:
        return QStringLiteral("ok");
    case Mood::scattered:
        return QStringLiteral("scattered");
    case Mood::interrupted:
        return QStringLiteral("interrupted");
    }
    return {};
}

std::optional<Mood> moodFromStored(const QString& stored) {
    for (Mood value : allMoods()) {
        if (storedValue(value) == stored)
            return value;
    }
    return std::nullopt;
}

} // namespace tolvan
