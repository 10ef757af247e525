/*
 * Shows a card's tags as a wrapping row of chips, followed by a control for adding one. A chip
 * writes nothing itself: its remove square and context menu emit signals carrying the tag's id,
 * and the row turns them into board tasks through startOn. The board's change signals and setCard
 * both lead to showChips, which asks the board for the card's tags and rebuilds the chips when the
 * list differs. The add control switches between a button and a text field with its own Add
 * button, governed by m_adding alone.
 */
#include "card_detail_views/ui/CardTagsRow.h"

#include "base/PostedTask.h"
#include "base/Text.h"
#include "board/BoardModel.h"
#include "board_views/TaxonomySheetRules.h"
#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "card_detail_views/TagCommit.h"
#include "card_detail_views/ui/PaneButton.h"
#include "card_detail_views/ui/PanePick.h"
#include "look/ThemeColor.h"
#include "look/ui/FlowLayoutBox.h"
#include "look/ui/Swatch.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace tolvan {
namespace {

// At scale 1 the chip is 24 high and its outline 20, leaving 2 above and below. Across, 7 + 6 + 5
// = 18 points lie before the name and the 20 point remove square after it; sizeHint and paintEvent
// must both use these sums or the name no longer fits.
constexpr qreal chipPoints = 24;
constexpr qreal chipFramePoints = 20;
constexpr qreal leadingPadPoints = 7;
constexpr qreal swatchPoints = 6;
constexpr qreal swatchGapPoints = 5;
constexpr qreal removePoints = 20;
constexpr qreal xmarkPoints = 8;

// The remove square: "xmark" centred in 20 by 20 points, all of it hit.
class RemoveSquare : public QAbstractButton {
public:
    explicit RemoveSquare(QWidget* parent)
        : QAbstractButton(parent) {
        // Reached with the Tab key only, so a click on the square does not take the focus from
        // where it was.
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(scaledPixels(removePoints), scaledPixels(removePoints));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int side = scaledPixels(xmarkPoints);
        // Centres the 8 point symbol: at scale 1 it starts (20 - 8) / 2 = 6 pixels in from the
        // left and top.
        painter.drawPixmap((width() - side) / 2, (height() - side) / 2,
                           symbolPixmap(QStringLiteral("xmark"), side, PaneColor::secondaryText.resolve(palette()),
                                        devicePixelRatioF()));
    }
    bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

} // namespace

TagChip::TagChip(Tag tag, QWidget* parent)
    : QWidget(parent)
    , m_tag(std::move(tag))
    , m_remove(new RemoveSquare(this)) {
    setObjectName(QStringLiteral("tagChip"));
    setAccessibleName(m_tag.name);
    m_remove->setObjectName(QStringLiteral("removeTagButton"));
    // Qt shows a tooltip that looks like markup as rich text; converting keeps a tag name with
    // angle brackets readable as typed.
    m_remove->setToolTip(Qt::convertFromPlainText(QStringLiteral("Remove ") + m_tag.name));
    m_remove->setAccessibleName(QStringLiteral("Remove tag ") + m_tag.name);
    connect(m_remove, &QAbstractButton::clicked, this, [this] { emit removeRequested(m_tag.id); });
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TagChip::sizeHint() const {
    // One pixel is added to the measured name as slack, since drawText clips to its rectangle. At
    // scale 1 a name 40 wide gives 18 + 41 + 20 = 79.
    const int name = QFontMetrics(PaneFont::caption()).horizontalAdvance(m_tag.name) + 1;
    return {scaledPixels(leadingPadPoints + swatchPoints + swatchGapPoints) + name + scaledPixels(removePoints),
            scaledPixels(chipPoints)};
}

void TagChip::resizeEvent(QResizeEvent*) {
    const int frame = scaledPixels(chipFramePoints);
    // Flush with the right edge, with its top on the outline's top. That lines up because the
    // square and the outline are both 20 points high.
    m_remove->move(width() - m_remove->width(), (height() - frame) / 2);
}

void TagChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& colours = palette();
    const int frame = scaledPixels(chipFramePoints);
    // A one pixel pen is centred on its path, so the half pixel inset makes the line fill whole
    // pixels: at a width of 79 the box runs from 0.5 to 78.5 and the stroke stays inside the chip.
    const QRectF box(0.5, (height() - frame) / 2.0 + 0.5, width() - 1, frame - 1);
    QPainterPath shape;
    shape.addRoundedRect(box, scaledPoints(5), scaledPoints(5));
    painter.setPen(QPen(ThemeColor::chip.resolve(colours), 1));
    painter.drawPath(shape);
    const qreal swatch = scaledPoints(swatchPoints);
    qreal x = scaledPoints(leadingPadPoints);
    Swatch::paint(painter, m_tag.color, QRectF(x, (height() - swatch) / 2, swatch, swatch), false, colours);
    x += swatch + scaledPoints(swatchGapPoints);
    painter.setFont(PaneFont::caption());
    painter.setPen(PaneColor::secondaryText.resolve(colours));
    // The name gets what is left between the swatch gap and the remove square, which is a child
    // widget and paints itself.
    painter.drawText(QRectF(x, 0, width() - x - m_remove->width(), height()),
                     Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, m_tag.name);
}

// Makes the menu without showing it; its lifetime is up to the caller through the parent or, as in
// contextMenuEvent, deletion on close. The actions emit the same signals as the chip, so the chip
// must be alive for them to have an effect.
QMenu* TagChip::makeMenu(QWidget* parent) {
    auto* menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("tagChipMenu"));
    QMenu* colours = menu->addMenu(QStringLiteral("Color"));
    for (const ColorChoiceItem& item : colorChoiceItems(m_tag.color)) {
        // The palette's own symbols, not tinted.
        QAction* action =
            colours->addAction(symbolIcon(item.symbol, QColor(item.light)), text::menuItemText(item.name));
        action->setData(item.symbol);
        // The colour is copied because item is only a reference within the loop. What is emitted
        // is the light value also used for the icon.
        connect(action, &QAction::triggered, this, [this, light = item.light] { emit colorChosen(light, m_tag.id); });
    }
    QAction* remove = menu->addAction(QStringLiteral("Remove from Card"));
    connect(remove, &QAction::triggered, this, [this] { emit removeRequested(m_tag.id); });
    return menu;
}

void TagChip::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = makeMenu(this);
    // popup returns at once, so the menu cannot be a local object; it deletes itself on closing,
    // or goes with the chip if that is deleted first.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

CardTagsRow::CardTagsRow(BoardModel& board, QWidget* parent)
    : QWidget(parent)
    , m_board(&board)
    , m_flow(new FlowLayoutBox(scaledPoints(6), this))
    , m_open(new PaneButton(PaneButton::Variant::quiet, {{QStringLiteral("plus"), QStringLiteral("Tag")}}, this))
    , m_field(new QLineEdit(this))
    , m_add(new PaneButton(PaneButton::Variant::small, {{QString(), QStringLiteral("Add")}}, this)) {
    setObjectName(QStringLiteral("cardTagsRow"));
    m_flow->setContentsMargins(0, 0, 0, 0);
    m_open->setObjectName(QStringLiteral("addTagButton"));
    m_open->setToolTip(QStringLiteral("Add a tag"));
    m_open->setAccessibleName(QStringLiteral("Add a tag"));
    m_field->setObjectName(QStringLiteral("tagField"));
    m_field->setPlaceholderText(QStringLiteral("Add a tag"));
    m_field->setFont(PaneFont::caption());
    m_field->setFixedSize(scaledPixels(120), scaledPixels(24));
    // Lets eventFilter see Escape before the field does.
    m_field->installEventFilter(this);
    m_add->setObjectName(QStringLiteral("commitTagButton"));
    connect(m_open, &QAbstractButton::clicked, this, [this] {
        setAdding(true);
        m_field->setFocus(Qt::OtherFocusReason);
    });
    connect(m_field, &QLineEdit::returnPressed, this, &CardTagsRow::commit);
    // Also fires when the field is cleared by code, so commit and Escape update the Add button
    // without doing so themselves.
    connect(m_field, &QLineEdit::textChanged, this, [this] { m_add->setEnabled(canAddTag(m_field->text())); });
    connect(m_add, &QAbstractButton::clicked, this, &CardTagsRow::commit);
    // A tag added, removed or recoloured changes the board's tag lists, not the card.
    for (auto signal : {&BoardModel::cardsChanged, &BoardModel::tagsChanged, &BoardModel::tagIDsByCardChanged})
        connect(&board, signal, this, &CardTagsRow::showChips);
    // The field starts empty and has emitted no textChanged yet, so the first state is set by
    // hand.
    m_add->setEnabled(false);
    for (QWidget* control :
         {static_cast<QWidget*>(m_open), static_cast<QWidget*>(m_field), static_cast<QWidget*>(m_add)})
        m_flow->addWidget(control);
    showAddControl();
}

void CardTagsRow::setCard(const Card& card) {
    m_card = card;
    showChips();
}

void CardTagsRow::showChips() {
    const QList<Tag> tags = m_board && m_card ? m_board->cardTags(*m_card) : QList<Tag>();
    // The board's signals also come for changes that leave this card's tags alone. Returning here
    // keeps the existing chips, and with them their focus and an open menu.
    if (tags == m_shownTags && m_chips.size() == tags.size())
        return;
    m_shownTags = tags;
    // The list holds plain pointers, so it is emptied right after its chips are deleted.
    qDeleteAll(m_chips);
    m_chips.clear();
    // The chips go first, before the add control.
    for (QWidget* control :
         {static_cast<QWidget*>(m_open), static_cast<QWidget*>(m_field), static_cast<QWidget*>(m_add)})
        m_flow->removeWidget(control);
    for (const Tag& tag : tags) {
        auto* chip = new TagChip(tag, this);
        connect(chip, &TagChip::removeRequested, this, [this](const QString& tagID) {
            // Uses the card held when the signal comes, copied into the task. The colour handler
            // below needs no card, since a colour belongs to the tag itself.
            if (m_card)
                startOn(m_board, [tagID, card = *m_card](BoardModel& board) { return board.removeTag(tagID, card); });
        });
        connect(chip, &TagChip::colorChosen, this, [this](const QString& color, const QString& tagID) {
            startOn(m_board, [color, tagID](BoardModel& board) { return board.setTagColor(color, tagID); });
        });
        m_flow->addWidget(chip);
        // A child made after its parent is on screen stays hidden until it is shown.
        chip->show();
        m_chips.append(chip);
    }
    // The same three widgets go back in at the end, so text being typed survives a rebuild.
    // m_adding is unchanged too, and showAddControl applies it again.
    for (QWidget* control :
         {static_cast<QWidget*>(m_open), static_cast<QWidget*>(m_field), static_cast<QWidget*>(m_add)})
        m_flow->addWidget(control);
    showAddControl();
    // More or fewer chips can change the number of lines, so the enclosing layout is told to ask
    // for the size again.
    updateGeometry();
}

void CardTagsRow::setAdding(bool adding) {
    m_adding = adding;
    showAddControl();
}

void CardTagsRow::showAddControl() {
    m_open->setVisible(!m_adding);
    m_field->setVisible(m_adding);
    m_add->setVisible(m_adding);
}

void CardTagsRow::commit() {
    // The text is evaluated before the field is cleared; outcome holds the name from here on.
    // Return leads here even while the Add button is disabled, so commitNewTag also gets text that
    // canAddTag refuses, and a missing outcome.add means nothing is written.
    const TagCommit outcome = commitNewTag(m_field->text());
    m_field->clear();
    if (!outcome.staysOpen)
        setAdding(false);
    if (outcome.add && m_card)
        startOn(m_board, [name = *outcome.add, card = *m_card](BoardModel& board) { return board.addTag(name, card); });
}

bool CardTagsRow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_field->clear();
        setAdding(false);
        // Escape drops the typed text and returns to the button. Reporting it as handled keeps the
        // key from the field and from the widgets around it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

int CardTagsRow::heightForWidth(int width) const {
    // The height depends on how the chips wrap, so the flow answers for the given width.
    return m_flow->heightForWidth(width);
}

} // namespace tolvan
