/*
 * Shows a pull-down button and a badge counting the active filters, both worked out from the board
 * rather than stored as a second copy of its filter. Board signals lead to showCount, which counts
 * the filter chips; opening the menu leads to rebuildMenu, which turns a list of entries into
 * actions. A triggered action reaches choose, which works out a change against the board's present
 * inputs and applies it. The board is held through a QPointer, and these methods return early once
 * it is gone.
 */
#include "board_views/ui/FilterMenu.h"
#include "look/ui/PlainToolButton.h"

#include "base/Text.h"
#include "board/BoardModel.h"
#include "look/SwatchColor.h"
#include "look/ThemeColor.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QActionGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace tolvan {
namespace {

constexpr DynamicColor menuSymbol = ThemeColor::secondaryText;
constexpr DynamicColor badgeFill{u"#E0A030", u"#D98A0B"};
constexpr DynamicColor badgeText{u"#171613", u"#171613"};

// Items with a symbol keep it where it is and show their check mark at the trailing edge, rather than the sunken
// frame round the symbol that the platform style draws for a checked item with an icon.
class CheckedItemStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    // Draws a checkable item with an icon in two passes: the base style paints a copy marked as
    // unchecked, then the check mark goes on top at the right. Other elements and items go to the
    // base style untouched.
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item || item->icon.isNull() ||
            item->checkType == QStyleOptionMenuItem::NotCheckable) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionMenuItem plain(*item);
        // The flag is cleared on the copy only; the caller's item still decides below whether a
        // mark is drawn.
        plain.checked = false;
        QProxyStyle::drawControl(element, &plain, painter, widget);
        if (!item->checked)
            return;
        const bool selected = item->state & State_Selected;
        // The mark takes the text colour of the row's state, so it stays readable on the
        // selection's highlight.
        const QColor color = item->palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        const int side = 12;
        // For an item from x 0 with a width of 200, right() is 199, so the mark starts at 199 - 12
        // - 10 = 177.
        const QRect mark(item->rect.right() - side - 10, item->rect.center().y() - side / 2, side, side);
        painter->drawPixmap(
            mark, symbolPixmap(QStringLiteral("checkmark"), side, color, painter->device()->devicePixelRatioF()));
    }
};

} // namespace

FilterCountBadge::FilterCountBadge(QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("filter.count"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    hide();
}

QFont FilterCountBadge::badgeFont() const {
    QFont font = this->font();
    font = scaledFont(font, 10.5);
    font.setWeight(QFont::DemiBold);
    font.setStyleHint(QFont::Monospace);
    return font;
}

// A count of zero or less hides the badge; in a layout a hidden widget takes no room, so the
// button then stands alone.
void FilterCountBadge::setCount(qsizetype count) {
    m_count = count;
    setVisible(count > 0);
    updateGeometry();
    update();
}

QSize FilterCountBadge::sizeHint() const {
    const QFontMetrics metrics(badgeFont());
    const int height = metrics.height() + 2;
    // The width never falls below the height, so short numbers sit in a circle. With a height of
    // 18, a digit 7 wide gives max(18, 17) = 18, and two digits 14 wide give 24.
    return QSize(std::max(height, metrics.horizontalAdvance(QString::number(m_count)) + 10), height);
}

void FilterCountBadge::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeFill.resolve(palette()));
    // A corner radius of half the height turns both ends into half circles.
    painter.drawRoundedRect(capsule, capsule.height() / 2.0, capsule.height() / 2.0);
    painter.setFont(badgeFont());
    painter.setPen(badgeText.resolve(palette()));
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_count));
}

FilterMenu::FilterMenu(BoardModel* board, QWidget* parent)
    : QWidget(parent)
    , m_board(board)
    , m_button(new PlainToolButton(this))
    , m_menu(new QMenu(this))
    , m_badge(new FilterCountBadge(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_button);
    layout->addWidget(m_badge);
    m_button->setObjectName(QStringLiteral("filter.menu"));
    m_button->setText(QStringLiteral("Filter"));
    m_button->setAccessibleName(QStringLiteral("Filter"));
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_button->setAutoRaise(true);
    m_button->setPopupMode(QToolButton::InstantPopup);
    m_button->setMenu(m_menu);
    auto* itemStyle = new CheckedItemStyle();
    // QWidget::setStyle does not take ownership, so the menu is made the style's parent to have it
    // deleted along with the menu.
    itemStyle->setParent(m_menu);
    m_menu->setStyle(itemStyle);
    m_button->setIconSize(QSize(scaledPixels(11), scaledPixels(11)));
    QFont font = m_button->font();
    font = scaledFont(font, 12.5);
    m_button->setFont(font);
    m_button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_menu, &QMenu::aboutToShow, this, &FilterMenu::rebuildMenu);
    if (board) {
        // The list compiles only while these signals share one signature, as a single pointer type
        // is deduced for all of them.
        for (auto signal : {&BoardModel::filterChanged, &BoardModel::modeChanged, &BoardModel::projectsChanged,
                            &BoardModel::tagsChanged, &BoardModel::sortByPriorityChanged}) {
            connect(board, signal, this, &FilterMenu::showCount);
        }
    }
    // A null event skips the base class and runs just the colouring below, giving the button its
    // first icon and text colour.
    changeEvent(nullptr);
    showCount();
}

void FilterMenu::changeEvent(QEvent* event) {
    if (event)
        QWidget::changeEvent(event);
    // Only a palette change, or the constructor's null call, goes on to recolour the button.
    if (event && event->type() != QEvent::PaletteChange)
        return;
    m_button->setIcon(symbolIcon(QStringLiteral("line.3.horizontal.decrease"), menuSymbol.resolve(palette())));
    QPalette own = m_button->palette();
    own.setColor(QPalette::ButtonText, ThemeColor::text.resolve(palette()));
    // The palette is set on the child button and not on this widget, so it does not bring this
    // handler another palette change.
    m_button->setPalette(own);
}

void FilterMenu::showCount() {
    if (!m_board)
        return;
    // The badge and the accessible description are fed from one count, so they cannot disagree.
    const qsizetype count = filterChips(FilterInputs::of(*m_board)).size();
    m_badge->setCount(count);
    m_button->setAccessibleDescription(filterMenuAccessibleValue(count));
}

void FilterMenu::rebuildMenu() {
    // Clearing comes before the board check, so a menu whose board has gone opens empty instead of
    // offering old entries.
    m_menu->clear();
    if (!m_board)
        return;
    const FilterInputs inputs = FilterInputs::of(*m_board);
    const Appearance look = appearanceOf(palette());
    const QColor symbolColor = palette().color(QPalette::WindowText);
    auto* projects = new QActionGroup(m_menu);
    projects->setExclusive(true);
    for (const FilterMenuEntry& entry : filterMenuEntries(inputs)) {
        switch (entry.kind) {
        case FilterMenuEntry::Kind::section:
            m_menu->addSection(text::menuItemText(entry.title));
            break;
        case FilterMenuEntry::Kind::separator:
            m_menu->addSeparator();
            break;
        case FilterMenuEntry::Kind::item: {
            // Names are shown as stored: an "&" is a character, not a mnemonic.
            QAction* action = m_menu->addAction(text::menuItemText(entry.title));
            if (!entry.symbol.isEmpty()) {
                // An entry with its own colour, such as a stored hex value, is drawn as a swatch
                // fitted to the look; one without takes the window's text colour.
                const QColor color =
                    entry.symbolColorHex ? swatchColor(*entry.symbolColorHex, look, palette()) : symbolColor;
                action->setIcon(symbolIcon(entry.symbol, color));
            }
            action->setCheckable(entry.checkable);
            action->setChecked(entry.checked);
            // Entries marked exclusive share one group, in which checking one unchecks the others.
            // The checked state is set first, so the group takes an already checked action as its
            // current one.
            if (entry.exclusive)
                projects->addAction(action);
            // An entry without an action is shown greyed out and gets no connection, so it can
            // never reach choose.
            if (entry.action == FilterMenuEntry::Action::none) {
                action->setEnabled(false);
                break;
            }
            // The entry is captured by value, because the list being looped over is a temporary
            // that is gone by the time the user clicks.
            connect(action, &QAction::triggered, this, [this, entry] { choose(entry); });
            break;
        }
        }
    }
}

void FilterMenu::choose(const FilterMenuEntry& entry) {
    if (!m_board)
        return;
    // Managing projects and tags only raises a flag on the board and leaves the filter as it is.
    if (entry.action == FilterMenuEntry::Action::manageTaxonomy) {
        m_board->setManagingTaxonomy(true);
        return;
    }
    // The inputs are read afresh instead of reusing those the menu was built from, as the board
    // may have changed while it was open. No change is applied when choosing returns nothing.
    if (const std::optional<FilterChange> change = choosing(entry, FilterInputs::of(*m_board)))
        change->applyTo(*m_board);
}

} // namespace tolvan
