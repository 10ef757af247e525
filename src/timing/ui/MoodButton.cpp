#include "timing/ui/MoodButton.h"

#include "base/HexColor.h"
#include "timing/MoodPresentation.h"
#include "base/DurationText.h"

#include <QPainter>
#include <QPainterPath>

namespace tolvan {

MoodButton::MoodButton(Mood mood, QWidget* parent)
    : QAbstractButton(parent)
    , m_mood(mood) {
    setFixedSize(sizeHint());
    setToolTip(moodTitle(mood));
    setAccessibleName(moodTitle(mood));
    setObjectName(QStringLiteral("focusPanel.mood.") + storedValue(mood));
    setCursor(Qt::PointingHandCursor);
    // The keyboard reaches it by Tab (the rating stage adds the arrows and Return); a click leaves the keyboard
    // where it was.
    setFocusPolicy(Qt::TabFocus);
}

void MoodButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (isDown() || underMouse()) {
        QColor hover = palette().color(QPalette::WindowText);
        hover.setAlphaF(isDown() ? 0.12 : 0.06);
        painter.setPen(Qt::NoPen);
        painter.setBrush(hover);
        painter.drawRoundedRect(rect(), 10, 10);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
    }

    // Emoji 52, 6 apart from the title, which is 6 apart from the 4 high bar; the stack centred in the frame.
    QFont emojiFont = font();
    emojiFont.setPixelSize(52);
    // The colour emoji font first: other fonts carry a few of these faces in black and white.
    emojiFont.setFamilies({QStringLiteral("Noto Color Emoji"), emojiFont.family()});
    QFont titleFont = font();
    titleFont.setPixelSize(13);
    titleFont.setBold(true);
    const int emojiHeight = QFontMetrics(emojiFont).height();
    const int titleHeight = QFontMetrics(titleFont).height();
    const int stackHeight = emojiHeight + 6 + titleHeight + 6 + 4;
    int top = (height() - stackHeight) / 2;

    painter.setFont(emojiFont);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(0, top, width(), emojiHeight), Qt::AlignCenter, moodEmoji(m_mood));
    top += emojiHeight + 6;
    painter.setFont(titleFont);
    painter.drawText(QRect(0, top, width(), titleHeight), Qt::AlignCenter,
                     QFontMetrics(titleFont).elidedText(moodTitle(m_mood), Qt::ElideRight, width()));
    top += titleHeight + 6;

    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    const MoodColors colors = moodColors(m_mood);
    const std::optional<RgbComponents> rgb = parseHexColor(dark ? colors.dark : colors.light);
    QColor fill = rgb ? QColor::fromRgbF(static_cast<float>(rgb->red), static_cast<float>(rgb->green),
                                         static_cast<float>(rgb->blue))
                      : palette().color(QPalette::PlaceholderText);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF((width() - 34) / 2.0, top, 34, 4), 2, 2);
}

} // namespace tolvan
