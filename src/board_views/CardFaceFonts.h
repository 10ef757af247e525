#pragma once

#include <QFont>
#include <QString>

#include <memory>
#include <optional>

namespace tolvan {

// The fonts of the face, all of the application's font at the face's sizes (a point is a logical pixel), with
// their line heights measured once and the widths of the texts measured so far (a face is laid out again at every
// paint, so a text is measured once and not at every frame).
struct CardFaceFonts {
    QFont name;       // 13.5 semibold
    QFont marker;     // 10 semibold, letter spacing 0.4
    QFont detail;     // 11
    QFont action;     // 11 medium: the Start Focus button
    QFont strip;      // 11.5 semibold
    QFont chip;       // 11
    QFont chipStrong; // 11 semibold: an overdue deadline
    QFont progress;   // 11 medium
    QFont repair;     // 11 medium

    // Line heights, whole points.
    double nameLine = 0;
    double markerLine = 0;
    double detailLine = 0;
    double actionLine = 0;
    double stripLine = 0;
    double chipLine = 0;
    double chipStrongLine = 0;
    double progressLine = 0;
    double repairLine = 0;

    static CardFaceFonts from(const QFont& base);

    // The advance of a text in one of the fonts above, rounded up to a whole point.
    double width(const QFont& font, const QString& text) const;

    // Whether a card's name fits on one line of the width in the name font, decided from the advances of its
    // characters alone where that is certain: every character is a Latin letter, digit, mark of punctuation or space
    // (characters that shape one glyph each, without joining or reordering), and the sum of their advances lies
    // further from the width than the kerning between neighbours can move it. Nothing when the name must be measured.
    std::optional<bool> nameFitsAtAGlance(const QString& text, double width) const;

private:
    struct Widths;
    std::shared_ptr<Widths> m_widths;
};

} // namespace tolvan
