/*
 * Maps each mood to a title, an emoji and a pair of colours. The switches have no default label,
 * so a compiler that warns about unhandled enumerators can point out a mood added later.
 */
#include "timing/MoodPresentation.h"

#include "store/ProjectPalette.h"

namespace tolvan {

QString moodTitle(Mood mood) {
    switch (mood) {
    case Mood::deep:
        return QStringLiteral("Deep");
    case Mood::focused:
        return QStringLiteral("Focused");
    case Mood::ok:
        return QStringLiteral("OK");
    case Mood::scattered:
        return QStringLiteral("Scattered");
    case Mood::interrupted:
        return QStringLiteral("Interrupted");
    }
    return {};
}

QString moodEmoji(Mood mood) {
    // The starting value equals the one for ok, so a value that no case names still gives a valid
    // emoji.
    char32_t codePoint = U'\U0001F610';
    switch (mood) {
    case Mood::deep:
        codePoint = U'\U0001F603';
        break;
    case Mood::focused:
        codePoint = U'\U0001F642';
        break;
    case Mood::ok:
        codePoint = U'\U0001F610';
        break;
    case Mood::scattered:
        codePoint = U'\U0001F615';
        break;
    case Mood::interrupted:
        codePoint = U'\U0001F61E';
        break;
    }
    // These code points lie above U+FFFF, so each becomes a surrogate pair and the returned text
    // has size 2, not 1.
    return QString::fromUcs4(&codePoint, 1);
}

MoodColors moodColors(Mood mood) {
    QString light;
    switch (mood) {
    case Mood::deep:
        light = QStringLiteral("#008300");
        break;
    case Mood::focused:
        light = QStringLiteral("#1BAF7A");
        break;
    case Mood::ok:
        light = QStringLiteral("#EDA100");
        break;
    case Mood::scattered:
        light = QStringLiteral("#EB6834");
        break;
    case Mood::interrupted:
        light = QStringLiteral("#E34948");
        break;
    }
    return {ProjectPalette::darkVariant(light), light};
}

} // namespace tolvan
