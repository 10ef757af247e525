#pragma once

#include <QString>

#include <array>

// The fixed set of eight named colours from which project, tag and desktop colours are chosen. Colours are stored
// as "#" and six upper-case hexadecimal digits (the slot's light colour); the dark colour is drawn in dark
// appearance.
namespace tolvan::ProjectPalette {

struct Slot {
    QString name;
    QString light;
    QString dark;

    bool operator==(const Slot&) const = default;
};

// The eight slots in the order in which colour pickers list them. (Named allSlots because Qt reserves "slots".)
const std::array<Slot, 8>& allSlots();

// The slot indexes in the order in which colours are suggested for new tags and projects.
const std::array<int, 8>& order();

// The colour to draw in dark appearance: the dark colour of the first slot whose light colour equals the given
// text (ignoring letter case), else the given text unchanged.
QString darkVariant(const QString& color);

// Whether a text is a storable colour: after one optional leading "#", exactly six ASCII hexadecimal digits.
bool isValidHex(const QString& text);

// The colour to suggest after the given one, following order(); a colour outside the palette gives Blue.
QString nextColor(const QString& color);

// The light colour at the given position of order(), wrapping every eight.
QString suggestedColor(qint64 position);

} // namespace tolvan::ProjectPalette
