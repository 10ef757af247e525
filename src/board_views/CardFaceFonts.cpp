#include "board_views/CardFaceFonts.h"

#include "look/TextStyle.h"
#include "platform/SizeScale.h"

#include <QFontMetricsF>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>

namespace tolvan {

struct CardFaceFonts::Widths {
    std::array<QHash<QString, double>, 9> bySlot;
    // The name font's advance of each character that is judged at a glance (below nameGlanceEnd), once measured.
    std::array<double, 0x250> nameAdvances;
    // How far the kerning of one pair of neighbours may move a name's advance, at most.
    double namePairSlack = 0;

    Widths() { nameAdvances.fill(-1); }
};

namespace {

// Latin letters, digits, punctuation and spaces: each shapes one glyph of its own advance, moved only by kerning.
bool shapesAlone(char16_t c) {
    return (c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c < 0x250 && c != 0xAD);
}

// A pair of neighbours is kerned by far less than this share of the line height in text faces.
constexpr double pairSlackOfLine = 0.15;

} // namespace

std::optional<bool> CardFaceFonts::nameFitsAtAGlance(const QString& text, double width) const {
    if (!m_widths || text.isEmpty())
        return std::nullopt;
    std::array<double, 0x250>& advances = m_widths->nameAdvances;
    double sum = 0;
    std::optional<QFontMetricsF> metrics;
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (!shapesAlone(c))
            return std::nullopt;
        if (advances[c] < 0) {
            if (!metrics)
                metrics.emplace(name);
            advances[c] = metrics->horizontalAdvance(ch);
        }
        sum += advances[c];
    }
    const double slack = m_widths->namePairSlack * double(text.size() - 1) + 1;
    if (std::ceil(sum + slack) <= width)
        return true;
    if (sum - slack > width)
        return false;
    return std::nullopt;
}

double CardFaceFonts::width(const QFont& font, const QString& text) const {
    const std::array<const QFont*, 9> fontSlots{&name, &marker,     &detail,   &action, &strip,
                                                &chip, &chipStrong, &progress, &repair};
    const auto fontSlot = std::find(fontSlots.begin(), fontSlots.end(), &font);
    if (fontSlot == fontSlots.end() || !m_widths)
        return std::ceil(QFontMetricsF(font).horizontalAdvance(text));
    QHash<QString, double>& widths = m_widths->bySlot[std::size_t(fontSlot - fontSlots.begin())];
    if (const auto found = widths.constFind(text); found != widths.cend())
        return *found;
    if (widths.size() > 8192)
        widths.clear();
    const double measured = std::ceil(QFontMetricsF(font).horizontalAdvance(text));
    widths.insert(text, measured);
    return measured;
}

CardFaceFonts CardFaceFonts::from(const QFont& base) {
    CardFaceFonts fonts;
    using TextStyle::sized;
    fonts.name = sized(base, 13.5, QFont::DemiBold);
    fonts.marker = sized(base, 10, QFont::DemiBold);
    fonts.marker.setLetterSpacing(QFont::AbsoluteSpacing, scaledPoints(0.4));
    fonts.detail = sized(base, 11, QFont::Normal);
    fonts.action = sized(base, 11, QFont::Medium);
    fonts.strip = sized(base, 11.5, QFont::DemiBold);
    fonts.chip = sized(base, 11, QFont::Normal);
    fonts.chipStrong = sized(base, 11, QFont::DemiBold);
    fonts.progress = sized(base, 11, QFont::Medium);
    fonts.repair = sized(base, 11, QFont::Medium);
    auto line = [](const QFont& font) { return std::ceil(QFontMetricsF(font).height()); };
    fonts.nameLine = std::ceil(QFontMetricsF(fonts.name).lineSpacing());
    fonts.markerLine = line(fonts.marker);
    fonts.detailLine = line(fonts.detail);
    fonts.actionLine = line(fonts.action);
    fonts.stripLine = line(fonts.strip);
    fonts.chipLine = line(fonts.chip);
    fonts.chipStrongLine = line(fonts.chipStrong);
    fonts.progressLine = line(fonts.progress);
    fonts.repairLine = line(fonts.repair);
    fonts.m_widths = std::make_shared<Widths>();
    fonts.m_widths->namePairSlack = pairSlackOfLine * QFontMetricsF(fonts.name).height();
    return fonts;
}

} // namespace tolvan
