/*
 * Shows the board's filters in force as a row of removable chips and keeps that row in step with
 * the board. Board signals call rebuild(), which reads the filter inputs, turns them into chips
 * and replaces the buttons only when the list differs from m_shown. A click does not touch the row
 * itself: it computes new inputs without that chip's filter and applies them to the board, whose
 * change signals then bring the row up to date.
 */
#include "board_views/ui/ActiveFilterChips.h"

#include "board/BoardModel.h"
#include "look/ThemeColor.h"
#include "look/ui/Swatch.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace tolvan {
namespace {

constexpr int dotSize = 7;
constexpr int markSize = 8;
constexpr int gap = 5;
constexpr int sidePadding = 8;
constexpr int verticalPadding = 3;

// "Clear all": a flat button in the link colour, underlined while the pointer is over it.
class LinkButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        QFont font = this->font();
        font.setUnderline(underMouse());
        painter.setFont(font);
        painter.setPen(palette().color(QPalette::Link));
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
    QSize sizeHint() const override {
        const QFontMetrics metrics(font());
        return QSize(metrics.horizontalAdvance(text()) + 4, metrics.height() + 2 * verticalPadding);
    }
    // The underline is decided while painting, from underMouse(), so entering and leaving must
    // each ask for a repaint or it would lag behind the pointer.
    void enterEvent(QEnterEvent* event) override {
        QPushButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent* event) override {
        QPushButton::leaveEvent(event);
        update();
    }
};

} // namespace

FilterChipButton::FilterChipButton(FilterChip chip, QWidget* parent)
    : QAbstractButton(parent)
    , m_chip(std::move(chip)) {
    setObjectName(QStringLiteral("filter.chip.") + m_chip.id);
    setText(m_chip.label);
    setToolTip(QStringLiteral("Remove this filter"));
    setAccessibleName(m_chip.label);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
}

// sizeHint() and paintEvent() both measure with this font; were they to differ, the label would no
// longer fit the width asked for.
QFont FilterChipButton::labelFont() const {
    QFont font = this->font();
    font = scaledFont(font, 11.5);
    return font;
}

// Mirrors the steps of paintEvent() from left to right. Without a dot the fixed parts add up to 8
// + 5 + 8 + 8 = 29, so a label 60 wide gives 89; a dot adds 7 + 5 and makes it 101.
QSize FilterChipButton::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    int width = sidePadding + metrics.horizontalAdvance(m_chip.label) + gap + markSize + sidePadding;
    if (m_chip.colorHex)
        width += dotSize + gap;
    return QSize(width, std::max(metrics.height(), markSize) + 2 * verticalPadding);
}

void FilterChipButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = this->palette();
    // Half a pixel in on each side, so the outline, 1 wide and centred on its path, stays within
    // the widget.
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = capsule.height() / 2.0;
    QColor fill = ThemeColor::surface.resolve(palette);
    if (isDown())
        fill = fill.darker(110);
    painter.setPen(QPen(ThemeColor::surfaceRule.resolve(palette), 1.0));
    painter.setBrush(fill);
    painter.drawRoundedRect(capsule, radius, radius);

    qreal x = sidePadding;
    const qreal middle = height() / 2.0;
    if (m_chip.colorHex) {
        Swatch::paint(painter, *m_chip.colorHex, QRectF(x, middle - dotSize / 2.0, dotSize, dotSize), false, palette);
        x += dotSize + gap;
    }
    const QFont font = labelFont();
    const QFontMetrics metrics(font);
    painter.setFont(font);
    painter.setPen(ThemeColor::text.resolve(palette));
    const int labelWidth = metrics.horizontalAdvance(m_chip.label);
    painter.drawText(QRectF(x, 0, labelWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter, m_chip.label);
    x += labelWidth + gap;
    const QPixmap mark =
        symbolPixmap(QStringLiteral("xmark"), markSize, ThemeColor::fieldIcon.resolve(palette), devicePixelRatioF());
    painter.drawPixmap(QPointF(x, middle - markSize / 2.0), mark);
}

ActiveFilterChips::ActiveFilterChips(BoardModel* board, QWidget* parent)
    : QWidget(parent)
    , m_board(board)
    , m_layout(new QHBoxLayout(this))
    , m_clearAll(new LinkButton(QStringLiteral("Clear all"), this)) {
    setObjectName(QStringLiteral("filter.chips"));
    m_layout->setContentsMargins(14, 0, 14, 10);
    m_layout->setSpacing(6);
    m_clearAll->setObjectName(QStringLiteral("filter.clearAll"));
    m_clearAll->setCursor(Qt::PointingHandCursor);
    QFont font = m_clearAll->font();
    font = scaledFont(font, 12);
    m_clearAll->setFont(font);
    m_layout->addWidget(m_clearAll);
    m_layout->addStretch(1);
    connect(m_clearAll, &QAbstractButton::clicked, this, [this] {
        if (m_board)
            clearingAll(FilterInputs::of(*m_board)).applyTo(*m_board);
    });
    if (board) {
        for (auto signal : {&BoardModel::filterChanged, &BoardModel::modeChanged, &BoardModel::projectsChanged,
                            &BoardModel::tagsChanged, &BoardModel::sortByPriorityChanged}) {
            connect(board, signal, this, &ActiveFilterChips::rebuild);
        }
    }
    rebuild();
}

void ActiveFilterChips::rebuild() {
    if (!m_board)
        return;
    const QList<FilterChip> chips = filterChips(FilterInputs::of(*m_board));
    // Several signals may report one change, and some changes leave the chips as they were; equal
    // lists keep the present buttons, with their focus and pressed state.
    if (chips == m_shown)
        return;
    m_shown = chips;
    for (FilterChipButton* button : std::as_const(m_buttons)) {
        // Out of the row at once; deleted later, since its own click may be what changed the board.
        m_layout->removeWidget(button);
        button->hide();
        button->deleteLater();
    }
    m_buttons.clear();
    int position = 0;
    for (const FilterChip& chip : chips) {
        auto* button = new FilterChipButton(chip, this);
        // The chip is copied into the handler, and the inputs are read at the click, so filters
        // changed since the button was made are kept.
        connect(button, &QAbstractButton::clicked, this, [this, chip] {
            if (m_board)
                clearing(chip, FilterInputs::of(*m_board)).applyTo(*m_board);
        });
        // Counting from 0 puts the chips in order ahead of "Clear all" and the stretch, which stay
        // last in the layout.
        m_layout->insertWidget(position++, button);
        m_buttons.append(button);
    }
}

} // namespace tolvan
