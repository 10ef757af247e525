/*
 * Converts moods to and from the words the store holds. The QString reader searches allMoods()
 * through storedValue(), while the UTF-8 reader spells the words out again and builds no string. A
 * new or renamed mood therefore has to be changed in both the tables and the UTF-8 reader, or the
 * two readers disagree.
 */
#include "store/Mood.h"

#include "store/RawText.h"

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

std::optional<Mood> moodFromStored(QByteArrayView stored) {
    // An empty or null view fails on its length, before any bytes are compared.
    if (isLiteral(stored, "deep"))
        return Mood::deep;
    if (isLiteral(stored, "focused"))
        return Mood::focused;
    if (isLiteral(stored, "ok"))
        return Mood::ok;
    if (isLiteral(stored, "scattered"))
        return Mood::scattered;
    if (isLiteral(stored, "interrupted"))
        return Mood::interrupted;
    return std::nullopt;
}

} // namespace tolvan
