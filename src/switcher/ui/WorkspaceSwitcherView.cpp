#include "switcher/ui/WorkspaceSwitcherView.h"

#include "base/Text.h"
#include "look/SwatchColor.h"
#include "look/TextStyle.h"
#include "look/ThemeColor.h"
#include "look/ui/ThemedLabel.h"
#include "platform/Announcer.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace tolvan {

using namespace SwitcherViewRules;

namespace {

// Horizontal layout of a desktop row, in points: inset, digit column, spacing, square, spacing.
constexpr qreal rowInset = 12;
constexpr qreal digitColumn = 16;
constexpr qreal spacing = 8;
constexpr qreal squareSide = 11;
constexpr qreal labelStart = rowInset + digitColumn + spacing + squareSide + spacing; // 55

QColor secondary(const QPalette& palette) {
    return ThemeColor::secondaryText.resolve(palette);
}

QColor tertiary(const QPalette& palette) {
    return ThemeColor::faintText.resolve(palette);
}

using TextStyle::sized;

// The clock's font: the system fonts draw their digits at one width already (Qt 6.4 cannot ask for tabular
// figures), so a running clock does not jitter.
QFont monospacedDigits(qreal points) {
    return sized(points);
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

// ---- The list model.

SwitcherListModel::SwitcherListModel(SwitcherState& state, QObject* parent)
    : QAbstractListModel(parent)
    , m_state(state)
    , m_items(build()) {
    for (auto signal :
         {&SwitcherState::queryChanged, &SwitcherState::rowsChanged, &SwitcherState::cardsChanged,
          &SwitcherState::timerChanged, &SwitcherState::footerChanged, &SwitcherState::selectedSpaceUUIDChanged,
          &SwitcherState::selectedCardIDChanged, &SwitcherState::renameDraftChanged})
        connect(&m_state, signal, this, &SwitcherListModel::refresh);
}

QList<SwitcherListModel::Entry> SwitcherListModel::build() const {
    const QList<WorkspaceRow> rows = m_state.visibleRows();
    const QList<ShortlistRow> cards = m_state.visibleCards();
    QList<Entry> entries;
    for (const ListItem& item : listItems(m_state)) {
        Entry entry;
        entry.item = item;
        entry.identity = identity(m_state, item);
        if (item.kind == ListItem::Kind::desktop)
            entry.desktop = desktopRowContent(m_state, rows[item.index], item.index);
        else if (item.kind == ListItem::Kind::card)
            entry.card = cardRowContent(m_state, cards[item.index]);
        else if (item.kind == ListItem::Kind::noMatch)
            entry.namesHidden = !m_state.footer().showsNames;
        entries.append(std::move(entry));
    }
    return entries;
}

void SwitcherListModel::refresh() {
    QList<Entry> next = build();
    bool sameShape = next.size() == m_items.size();
    for (qsizetype row = 0; sameShape && row < next.size(); ++row)
        sameShape = next[row].item.kind == m_items[row].item.kind && next[row].identity == m_items[row].identity;
    if (!sameShape) {
        beginResetModel();
        m_items = std::move(next);
        endResetModel();
        return;
    }
    for (qsizetype row = 0; row < next.size(); ++row) {
        if (next[row] == m_items[row])
            continue;
        m_items[row] = std::move(next[row]);
        emit dataChanged(index(int(row)), index(int(row)));
    }
}

int SwitcherListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_items.size());
}

Qt::ItemFlags SwitcherListModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    const ListItem::Kind kind = m_items[index.row()].item.kind;
    return kind == ListItem::Kind::desktop || kind == ListItem::Kind::card ? Qt::ItemIsEnabled : Qt::NoItemFlags;
}

int SwitcherListModel::rowOf(const QString& identity) const {
    for (qsizetype row = 0; row < m_items.size(); ++row)
        if (m_items[row].identity == identity)
            return int(row);
    return -1;
}

QVariant SwitcherListModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Entry& entry = m_items[index.row()];
    switch (role) {
    case kindRole:
        return int(entry.item.kind);
    case identityRole:
        return entry.identity;
    case indexRole:
        return qlonglong(entry.item.index);
    case Qt::DisplayRole:
        if (entry.desktop)
            return entry.desktop->label;
        if (entry.card)
            return entry.card->label;
        return entry.item.text;
    case Qt::AccessibleTextRole: {
        // The row as one element: its texts in reading order.
        QStringList parts;
        if (entry.desktop) {
            const DesktopRowContent& row = *entry.desktop;
            if (const std::optional<QString> square = desktopSquareLabel(row.mark))
                parts.append(*square);
            if (!row.showsRenameField) // the rename field, a child element of its own, holds the name
                parts.append(row.label);
            if (row.showsNoProject)
                parts.append(u"No project"_qs);
            if (row.clock)
                parts.append(u"Focus, "_qs + *row.clock);
            if (row.showsCheckmark)
                parts.append(u"Current desktop"_qs);
        } else if (entry.card) {
            parts.append(entry.card->label);
            if (entry.card->clock)
                parts.append(u"Focus, "_qs + *entry.card->clock);
        } else if (entry.item.kind == ListItem::Kind::noMatch) {
            parts.append(noMatchLine);
            if (entry.namesHidden)
                parts.append(namesHiddenLine);
        } else {
            parts.append(entry.item.text);
        }
        return parts.join(u", "_qs);
    }
    default:
        return {};
    }
}

// ---- Menus and the desktop square.

QMenu* makeSwitcherMenu(const QList<MenuEntry>& entries, QWidget* parent) {
    auto* menu = new QMenu(parent);
    const QColor color = menu->palette().color(QPalette::Text);
    for (const MenuEntry& entry : entries) {
        switch (entry.kind) {
        case MenuEntry::Kind::item: {
            QAction* action = menu->addAction(text::menuItemText(entry.title));
            if (!entry.symbol.isEmpty())
                action->setIcon(symbolIcon(entry.symbol, color));
            QObject::connect(action, &QAction::triggered, menu, [choose = entry.choose] {
                if (choose)
                    choose();
            });
            break;
        }
        case MenuEntry::Kind::submenu: {
            QMenu* child = makeSwitcherMenu(entry.children, menu);
            child->setTitle(text::menuItemText(entry.title));
            menu->addMenu(child);
            break;
        }
        case MenuEntry::Kind::divider:
            menu->addSeparator();
            break;
        case MenuEntry::Kind::plainLine:
            menu->addAction(text::menuItemText(entry.title))->setEnabled(false);
            break;
        case MenuEntry::Kind::sectionHeader:
            menu->addSection(text::menuItemText(entry.title));
            break;
        }
    }
    return menu;
}

void paintDesktopSquare(QPainter& painter, const QRectF& rect, const DesktopMark& mark, const QPalette& palette) {
    const qreal radius = scaledPoints(2.5);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    switch (mark.kind) {
    case DesktopMark::Kind::swatch: {
        QPainterPath path;
        path.addRoundedRect(rect, radius, radius);
        painter.fillPath(path, swatchColor(mark.hex, appearanceOf(palette), palette));
        break;
    }
    case DesktopMark::Kind::noProject:
        break;
    case DesktopMark::Kind::unbound: {
        QPen pen(tertiary(palette), scaledPoints(1));
        pen.setDashPattern({2, 1.5}); // in line widths: 2 and 1.5 points at a 1-point line
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const qreal half = pen.widthF() / 2;
        painter.drawRoundedRect(rect.adjusted(half, half, -half, -half), radius, radius);
        break;
    }
    }
    painter.restore();
}

// ---- The delegate.

SwitcherRowDelegate::SwitcherRowDelegate(SwitcherListModel& model, const SwitcherActions& actions, QObject* parent)
    : QStyledItemDelegate(parent)
    , m_model(model)
    , m_actions(actions) {}

namespace {

qreal rowHeight() {
    const QFontMetricsF metrics(sized(13));
    return std::max(metrics.height(), scaledPoints(18)) + 2 * scaledPoints(7);
}

qreal hintHeight(const QString& text, int width) {
    const QFontMetrics metrics(sized(11));
    const int textWidth = std::max(1, width - int(scaledPoints(labelStart)) - int(scaledPoints(rowInset)));
    return metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, text).height() + 2 * scaledPoints(4);
}

} // namespace

QSize SwitcherRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const auto* view = qobject_cast<const QAbstractItemView*>(option.widget);
    const int width = view ? view->viewport()->width() : qRound(scaledPoints(440));
    const ListItem item = m_model.item(index.row());
    switch (item.kind) {
    case ListItem::Kind::desktop:
    case ListItem::Kind::card:
        return QSize(width, qRound(rowHeight()));
    case ListItem::Kind::divider:
        return QSize(width, qRound(scaledPoints(9)));
    case ListItem::Kind::desktopHint:
    case ListItem::Kind::cardHint:
        return QSize(width, qRound(hintHeight(item.text, width)));
    case ListItem::Kind::noMatch: {
        const QFontMetrics metrics(sized(13));
        const bool second = !m_model.state().footer().showsNames;
        const int textWidth = width - int(2 * scaledPoints(12));
        int height = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, noMatchLine).height();
        if (second)
            height += int(scaledPoints(4)) +
                      metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, namesHiddenLine).height();
        return QSize(width, height + int(2 * scaledPoints(24)));
    }
    }
    return QSize(width, 1);
}

QRect SwitcherRowDelegate::buttonRect(const QRect& rowRect, const QModelIndex& index) const {
    const ListItem item = m_model.item(index.row());
    const int right = rowRect.right() - int(scaledPoints(rowInset));
    const int side = scaledPixels(16);
    if (item.kind == ListItem::Kind::card)
        return QRect(right - side + 1, rowRect.center().y() - side / 2, side, side);
    if (item.kind != ListItem::Kind::desktop)
        return {};
    const QList<WorkspaceRow> rows = m_model.state().visibleRows();
    if (item.index < 0 || item.index >= rows.size())
        return {};
    const DesktopRowContent content = desktopRowContent(m_model.state(), rows[item.index], item.index);
    if (content.button == DesktopRowContent::Button::assignCard) {
        const QFontMetrics metrics(sized(11));
        const int width = metrics.horizontalAdvance(assignCardTitle);
        return QRect(right - width + 1, rowRect.center().y() - metrics.height() / 2, width, metrics.height());
    }
    if (content.button == DesktopRowContent::Button::more)
        return QRect(right - side + 1, rowRect.center().y() - side / 2, side, side);
    return {};
}

void SwitcherRowDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ListItem item = m_model.item(index.row());
    const QPalette& palette = option.palette;
    const QRectF rect = option.rect;
    painter->save();
    painter->setRenderHint(QPainter::TextAntialiasing);

    auto paintSelection = [&](bool selected) {
        if (!selected)
            return;
        QColor accent = palette.color(QPalette::Highlight);
        QColor fill = accent;
        fill.setAlphaF(0.18f);
        painter->fillRect(rect, fill);
        painter->fillRect(QRectF(rect.left(), rect.top(), scaledPoints(3), rect.height()), accent);
    };
    auto paintTrailing = [&](qreal& right, const QString& text, const QFont& font, const QColor& color) {
        const QFontMetricsF metrics(font);
        const qreal width = metrics.horizontalAdvance(text);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(QRectF(right - width, rect.top(), width, rect.height()), Qt::AlignVCenter, text);
        right -= width + scaledPoints(spacing);
    };
    auto paintMore = [&](qreal& right) {
        const QRect button = buttonRect(option.rect, index);
        painter->drawPixmap(button, symbolPixmap(u"ellipsis.circle"_qs, button.width(), secondary(palette),
                                                 painter->device()->devicePixelRatioF()));
        right = button.left() - scaledPoints(spacing);
    };
    auto paintLabel = [&](qreal right, const QString& label, const QFont& font, const QColor& color) {
        const qreal left = rect.left() + scaledPoints(labelStart);
        const qreal width = std::max<qreal>(0, right - scaledPoints(6) + scaledPoints(spacing) - left);
        const QFontMetricsF metrics(font);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(QRectF(left, rect.top(), width, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
                          metrics.elidedText(label, Qt::ElideRight, width));
    };

    switch (item.kind) {
    case ListItem::Kind::desktop: {
        const QList<WorkspaceRow> rows = m_model.state().visibleRows();
        if (item.index >= rows.size())
            break;
        const DesktopRowContent content = desktopRowContent(m_model.state(), rows[item.index], item.index);
        paintSelection(content.isSelected);
        const qreal left = rect.left() + scaledPoints(rowInset);
        if (!content.digit.isEmpty()) {
            QFont digitFont = sized(11);
            digitFont.setStyleHint(QFont::Monospace);
            digitFont.setFamily(u"monospace"_qs);
            painter->setFont(digitFont);
            painter->setPen(tertiary(palette));
            painter->drawText(QRectF(left, rect.top(), scaledPoints(digitColumn), rect.height()), Qt::AlignCenter,
                              content.digit);
        }
        const qreal side = scaledPoints(squareSide);
        paintDesktopSquare(*painter,
                           QRectF(left + scaledPoints(digitColumn + spacing), rect.center().y() - side / 2, side, side),
                           content.mark, palette);
        qreal right = rect.right() - scaledPoints(rowInset);
        if (content.button == DesktopRowContent::Button::assignCard) {
            const QRect button = buttonRect(option.rect, index);
            painter->setFont(sized(11));
            painter->setPen(palette.color(QPalette::Link));
            painter->drawText(button, Qt::AlignCenter, assignCardTitle);
            right = button.left() - scaledPoints(spacing);
        } else if (content.button == DesktopRowContent::Button::more) {
            paintMore(right);
        }
        if (content.showsCheckmark) {
            const int mark = scaledPixels(11);
            painter->drawPixmap(
                QRectF(right - mark, rect.center().y() - mark / 2.0, mark, mark).toRect(),
                symbolPixmap(u"checkmark"_qs, mark, secondary(palette), painter->device()->devicePixelRatioF()));
            right -= mark + scaledPoints(spacing);
        }
        if (content.clock)
            paintTrailing(right, *content.clock, monospacedDigits(11), secondary(palette));
        if (content.showsNoProject)
            paintTrailing(right, u"No project"_qs, sized(11), secondary(palette));
        if (!content.showsRenameField)
            paintLabel(right, content.label, sized(13, content.isSemibold ? QFont::DemiBold : QFont::Normal),
                       palette.color(QPalette::Text));
        break;
    }
    case ListItem::Kind::card: {
        const QList<ShortlistRow> cards = m_model.state().visibleCards();
        if (item.index >= cards.size())
            break;
        const CardRowContent content = cardRowContent(m_model.state(), cards[item.index]);
        paintSelection(content.isSelected);
        qreal right = rect.right() - scaledPoints(rowInset);
        paintMore(right);
        if (content.clock)
            paintTrailing(right, *content.clock, monospacedDigits(11), secondary(palette));
        paintLabel(right, content.label, sized(13),
                   content.isSecondary ? secondary(palette) : palette.color(QPalette::Text));
        break;
    }
    case ListItem::Kind::divider: {
        painter->setPen(QPen(palette.color(QPalette::Mid), 1));
        const qreal y = rect.center().y();
        painter->drawLine(QPointF(rect.left(), y), QPointF(rect.right(), y));
        break;
    }
    case ListItem::Kind::desktopHint:
    case ListItem::Kind::cardHint: {
        painter->setFont(sized(11));
        painter->setPen(secondary(palette));
        const QRectF text =
            rect.adjusted(scaledPoints(labelStart), scaledPoints(4), -scaledPoints(rowInset), -scaledPoints(4));
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, item.text);
        break;
    }
    case ListItem::Kind::noMatch: {
        painter->setFont(sized(13));
        painter->setPen(secondary(palette));
        const QRectF inner = rect.adjusted(scaledPoints(12), scaledPoints(24), -scaledPoints(12), -scaledPoints(24));
        const QFontMetricsF metrics(sized(13));
        const QRectF first = metrics.boundingRect(inner, Qt::AlignHCenter | Qt::TextWordWrap, noMatchLine);
        painter->drawText(QRectF(inner.left(), inner.top(), inner.width(), first.height()),
                          Qt::AlignHCenter | Qt::TextWordWrap, noMatchLine);
        if (!m_model.state().footer().showsNames)
            painter->drawText(QRectF(inner.left(), inner.top() + first.height() + scaledPoints(4), inner.width(),
                                     inner.height() - first.height()),
                              Qt::AlignHCenter | Qt::TextWordWrap, namesHiddenLine);
        break;
    }
    }
    painter->restore();
}

QMenu* SwitcherRowDelegate::contextMenu(const QModelIndex& index, QWidget* parent) const {
    const ListItem item = m_model.item(index.row());
    const SwitcherState& state = m_model.state();
    if (item.kind == ListItem::Kind::desktop) {
        const QList<WorkspaceRow> rows = state.visibleRows();
        if (item.index < rows.size()) {
            const QList<MenuEntry> entries = rowMenu(rows[item.index], state.cards(), m_actions);
            return entries.isEmpty() ? nullptr : makeSwitcherMenu(entries, parent);
        }
    } else if (item.kind == ListItem::Kind::card) {
        const QList<ShortlistRow> cards = state.visibleCards();
        if (item.index < cards.size())
            return makeSwitcherMenu(cardMenu(cards[item.index], m_actions), parent);
    }
    return nullptr;
}

QMenu* SwitcherRowDelegate::buttonMenu(const QModelIndex& index, QWidget* parent) const {
    const ListItem item = m_model.item(index.row());
    const SwitcherState& state = m_model.state();
    if (item.kind == ListItem::Kind::desktop) {
        const QList<WorkspaceRow> rows = state.visibleRows();
        if (item.index < rows.size() && rows[item.index].menu.offersCard)
            return makeSwitcherMenu(assignCardList(rows[item.index], state.cards(), m_actions), parent);
    }
    return contextMenu(index, parent);
}

void SwitcherRowDelegate::click(const QModelIndex& index, const QRect& rowRect, const QPoint& point,
                                QWidget* menuParent) {
    const ListItem item = m_model.item(index.row());
    const QRect button = buttonRect(rowRect, index);
    if (button.contains(point)) {
        if (QMenu* menu = buttonMenu(index, menuParent)) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(menuParent->mapToGlobal(button.bottomLeft()));
        }
        return;
    }
    choose(index);
}

std::optional<WorkspaceRow> SwitcherRowDelegate::desktopAt(const QModelIndex& index) const {
    const ListItem item = m_model.item(index.row());
    if (!index.isValid() || item.kind != ListItem::Kind::desktop)
        return std::nullopt;
    const QList<WorkspaceRow> rows = m_model.state().visibleRows();
    return item.index >= 0 && item.index < rows.size() ? std::optional(rows[item.index]) : std::nullopt;
}

std::optional<ShortlistRow> SwitcherRowDelegate::cardAt(const QModelIndex& index) const {
    const ListItem item = m_model.item(index.row());
    if (!index.isValid() || item.kind != ListItem::Kind::card)
        return std::nullopt;
    const QList<ShortlistRow> cards = m_model.state().visibleCards();
    return item.index >= 0 && item.index < cards.size() ? std::optional(cards[item.index]) : std::nullopt;
}

void SwitcherRowDelegate::choose(const QModelIndex& index) const {
    if (const std::optional<WorkspaceRow> row = desktopAt(index); row && m_actions.choose)
        m_actions.choose(row->spaceUUID);
    else if (const std::optional<ShortlistRow> card = cardAt(index); card && m_actions.chooseCard)
        m_actions.chooseCard(card->cardID);
}

bool SwitcherRowDelegate::isChoosable(const QModelIndex& index) const {
    if (const std::optional<WorkspaceRow> row = desktopAt(index))
        return desktopRowContent(m_model.state(), *row, m_model.item(index.row()).index).isChoosable;
    return cardAt(index).has_value();
}

bool SwitcherRowDelegate::isSelected(const QModelIndex& index) const {
    if (const std::optional<WorkspaceRow> row = desktopAt(index))
        return m_model.state().selectedSpaceUUID() == row->spaceUUID;
    if (const std::optional<ShortlistRow> card = cardAt(index))
        return m_model.state().selectedCardID() == card->cardID;
    return false;
}

bool SwitcherRowDelegate::showsRenameField(const QModelIndex& index) const {
    const std::optional<WorkspaceRow> row = desktopAt(index);
    return row && desktopRowContent(m_model.state(), *row, m_model.item(index.row()).index).showsRenameField;
}

bool SwitcherRowDelegate::hasContextMenu(const QModelIndex& index) const {
    if (const std::optional<WorkspaceRow> row = desktopAt(index))
        return !rowMenu(*row, m_model.state().cards(), m_actions).isEmpty();
    return cardAt(index).has_value();
}

QStringList SwitcherRowDelegate::namedActions(const QModelIndex& index) const {
    const std::optional<ShortlistRow> card = cardAt(index);
    return card ? cardAccessibilityActions(*card) : QStringList();
}

void SwitcherRowDelegate::runNamedAction(const QModelIndex& index, const QString& name) const {
    const std::optional<ShortlistRow> card = cardAt(index);
    if (!card || !cardAccessibilityActions(*card).contains(name))
        return;
    for (const ShortlistAction action : cardActions(*card))
        if (shortlistActionTitle(action) == name)
            runCardAction(action, *card, m_actions);
}

// ---- The view.

WorkspaceSwitcherView::WorkspaceSwitcherView(SwitcherState& state, SwitcherActions actions, Announcer* announcer,
                                             QWidget* parent)
    : QWidget(parent)
    , m_state(state)
    , m_actions(std::move(actions))
    , m_announcer(announcer) {
    setObjectName(u"workspaceSwitcher"_qs);
    setFixedSize(qRound(scaledPoints(440)), qRound(scaledPoints(540)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const int inset = scaledPixels(12);

    m_search = new QLineEdit(this);
    m_search->setObjectName(u"workspaceSwitcher.search"_qs);
    m_search->setFrame(false);
    m_search->setPlaceholderText(searchPlaceholder);
    m_search->setFont(sized(15));
    m_search->setText(m_state.query());
    m_search->installEventFilter(this);
    m_search->setAutoFillBackground(false);
    m_search->setStyleSheet(u"QLineEdit { background: transparent; }"_qs);
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { editSearch(m_state, text); });
    auto* searchBox = new QWidget(this);
    auto* searchLayout = new QVBoxLayout(searchBox);
    searchLayout->setContentsMargins(inset, inset, inset, inset);
    searchLayout->addWidget(m_search);
    column->addWidget(searchBox);
    column->addWidget(divider(this));

    m_message = new QWidget(this);
    auto* messageLayout = new QVBoxLayout(m_message);
    messageLayout->setContentsMargins(0, 0, 0, 0);
    messageLayout->setSpacing(0);
    m_messageText = secondaryTextLabel(QString(), 11, m_message);
    m_messageText->setObjectName(u"workspaceSwitcher.message"_qs);
    m_messageText->setWordWrap(true);
    m_messageText->setContentsMargins(inset, scaledPixels(5), inset, scaledPixels(5));
    messageLayout->addWidget(m_messageText);
    messageLayout->addWidget(divider(m_message));
    column->addWidget(m_message);

    auto* focusBlock = new QWidget(this);
    auto* focusLayout = new QVBoxLayout(focusBlock);
    focusLayout->setContentsMargins(inset, scaledPixels(8), inset, scaledPixels(8));
    focusLayout->setSpacing(scaledPixels(4));
    m_noFocus = secondaryTextLabel(noFocusRunning, 13, focusBlock);
    m_noFocus->setObjectName(u"workspaceSwitcher.noFocus"_qs);
    m_tracking = new QLabel(focusBlock);
    m_tracking->setObjectName(u"workspaceSwitcher.tracking"_qs);
    m_elapsedRow = new QWidget(focusBlock);
    auto* elapsedLayout = new QHBoxLayout(m_elapsedRow);
    elapsedLayout->setContentsMargins(0, 0, 0, 0);
    m_elapsed = secondaryTextLabel(QString(), 13, m_elapsedRow);
    m_elapsed->setFont(monospacedDigits(13));
    m_elapsed->setObjectName(u"workspaceSwitcher.elapsed"_qs);
    auto* stop = new QPushButton(SwitcherViewRules::stopFocus, m_elapsedRow);
    stop->setObjectName(u"workspaceSwitcher.stopFocus"_qs);
    connect(stop, &QPushButton::clicked, this, [this] {
        if (m_actions.stopTimer)
            m_actions.stopTimer();
    });
    elapsedLayout->addWidget(m_elapsed);
    elapsedLayout->addStretch(1);
    elapsedLayout->addWidget(stop);
    focusLayout->addWidget(m_noFocus);
    focusLayout->addWidget(m_tracking);
    focusLayout->addWidget(m_elapsedRow);
    column->addWidget(focusBlock);
    column->addWidget(divider(this));

    m_model = new SwitcherListModel(m_state, this);
    m_delegate = new SwitcherRowDelegate(*m_model, m_actions, this);
    m_list = new SwitcherListView(*m_model, *m_delegate, this);
    m_list->setObjectName(u"workspaceSwitcher.list"_qs);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionKeyboard(m_search);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The hint lines wrap to the list's width: the rows are laid out again whenever it changes (first laid out
    // before the panel has its size, a hint would keep the height of a narrow list and leave a band under it).
    m_list->setResizeMode(QListView::Adjust);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setMouseTracking(true);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(u"QListView { background: transparent; }"_qs); // the panel's own background shows
    m_list->setAutoFillBackground(false);
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint& point) {
        const QModelIndex index = m_list->indexAt(point);
        if (!index.isValid())
            return;
        if (QMenu* menu = m_delegate->contextMenu(index, this)) {
            menu->setAttribute(Qt::WA_DeleteOnClose);
            menu->popup(m_list->viewport()->mapToGlobal(point));
        }
    });
    column->addWidget(m_list, 1);
    column->addWidget(divider(this));

    m_rename = new QLineEdit(m_list->viewport());
    m_rename->setObjectName(u"workspaceSwitcher.rename"_qs);
    m_rename->setAccessibleName(u"Card name"_qs);
    m_list->setRenameField(m_rename);
    m_rename->installEventFilter(this);
    m_rename->hide();
    connect(m_rename, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_renameCardID)
            editRename(m_state, *m_renameCardID, text);
    });
    connect(m_rename, &QLineEdit::returnPressed, this, [this] {
        if (m_actions.commitRename)
            m_actions.commitRename();
    });
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &WorkspaceSwitcherView::placeRename);
    connect(m_model, &QAbstractItemModel::modelReset, this, &WorkspaceSwitcherView::placeRename);

    auto* footer = new QWidget(this);
    auto* footerLayout = new QVBoxLayout(footer);
    footerLayout->setContentsMargins(inset, inset, inset, inset);
    footerLayout->setSpacing(scaledPixels(6));
    m_names = new QCheckBox(u"Show card names on screen"_qs, footer);
    m_names->setObjectName(u"workspaceSwitcher.showsNames"_qs);
    connect(m_names, &QCheckBox::clicked, this, [this] {
        clickNamesCheckbox(m_state, m_actions);
        syncFooter(); // the box shows the stored value, never its own
    });
    m_pause = new QCheckBox(u"Pause on-desktop time"_qs, footer);
    m_pause->setObjectName(u"workspaceSwitcher.pause"_qs);
    connect(m_pause, &QCheckBox::clicked, this, [this] {
        clickPauseCheckbox(m_state, m_actions);
        syncFooter();
    });
    m_status = secondaryTextLabel(QString(), 11, footer);
    m_status->setObjectName(u"workspaceSwitcher.status"_qs);
    m_status->setWordWrap(true);

    m_note = new QFrame(footer);
    m_note->setObjectName(u"workspaceSwitcher.note"_qs);
    m_note->setStyleSheet(u"QFrame#workspaceSwitcher\\.note { border: 1px solid %1; border-radius: 6px; }"_qs.arg(
        palette().color(QPalette::Mid).name()));
    auto* noteLayout = new QVBoxLayout(m_note);
    noteLayout->setContentsMargins(scaledPixels(8), scaledPixels(8), scaledPixels(8), scaledPixels(8));
    noteLayout->setSpacing(scaledPixels(4));
    auto* noteTitle = new QLabel(u"Time on desktops"_qs, m_note);
    noteTitle->setFont(sized(11, QFont::DemiBold));
    auto* noteText = secondaryTextLabel(SwitcherContent::onDesktopExplanation(), 11, m_note);
    noteText->setWordWrap(true);
    auto* ok = new QPushButton(u"OK"_qs, m_note);
    ok->setObjectName(u"workspaceSwitcher.noteOK"_qs);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (m_actions.acknowledgeOnDesktopNote)
            m_actions.acknowledgeOnDesktopNote();
    });
    auto* okRow = new QHBoxLayout;
    okRow->addStretch(1);
    okRow->addWidget(ok);
    noteLayout->addWidget(noteTitle);
    noteLayout->addWidget(noteText);
    noteLayout->addLayout(okRow);

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, scaledPixels(2), 0, 0);
    auto* show = new QPushButton(u"Show Tolvan"_qs, footer);
    show->setObjectName(u"workspaceSwitcher.showTolvan"_qs);
    connect(show, &QPushButton::clicked, this, [this] {
        if (m_actions.showTolvan)
            m_actions.showTolvan();
    });
    auto* quit = new QPushButton(u"Quit Tolvan"_qs, footer);
    quit->setObjectName(u"workspaceSwitcher.quit"_qs);
    connect(quit, &QPushButton::clicked, this, [this] {
        if (m_actions.quit)
            m_actions.quit();
    });
    buttons->addWidget(show);
    buttons->addStretch(1);
    buttons->addWidget(quit);
    footerLayout->addWidget(m_names);
    footerLayout->addWidget(m_pause);
    footerLayout->addWidget(m_status);
    footerLayout->addWidget(m_note);
    footerLayout->addLayout(buttons);
    column->addWidget(footer);

    connect(&m_state, &SwitcherState::queryChanged, this, [this] {
        if (m_search->text() != m_state.query())
            m_search->setText(m_state.query());
    });
    connect(&m_state, &SwitcherState::postedChanged, this, [this] {
        syncMessage();
        if (m_announcer && m_state.posted().text && !m_state.posted().text->isEmpty())
            m_announcer->announce(*m_state.posted().text);
    });
    connect(&m_state, &SwitcherState::timerChanged, this, &WorkspaceSwitcherView::syncTimer);
    connect(&m_state, &SwitcherState::footerChanged, this, &WorkspaceSwitcherView::syncFooter);
    connect(&m_state, &SwitcherState::showsOnDesktopNoteChanged, this, &WorkspaceSwitcherView::syncFooter);
    connect(&m_state, &SwitcherState::renameDraftChanged, this, &WorkspaceSwitcherView::syncRename);
    connect(&m_state, &SwitcherState::rowsChanged, this, &WorkspaceSwitcherView::syncRename);
    connect(&m_state, &SwitcherState::queryChanged, this, &WorkspaceSwitcherView::placeRename);
    connect(&m_state, &SwitcherState::selectedSpaceUUIDChanged, this, &WorkspaceSwitcherView::syncSelection);
    connect(&m_state, &SwitcherState::selectedCardIDChanged, this, &WorkspaceSwitcherView::syncSelection);

    m_scrollTarget = m_state.scrollTarget();
    syncMessage();
    syncTimer();
    syncFooter();
    syncRename();
}

void WorkspaceSwitcherView::syncMessage() {
    const std::optional<QString>& text = m_state.posted().text;
    m_message->setVisible(text.has_value());
    m_messageText->setText(text.value_or(QString()));
}

void WorkspaceSwitcherView::syncTimer() {
    const TimerBlock& timer = m_state.timer();
    const bool running = timer.elapsed.has_value();
    m_noFocus->setVisible(!running);
    m_tracking->setVisible(running && timer.tracking.has_value());
    m_tracking->setText(timer.tracking.value_or(QString()));
    m_elapsedRow->setVisible(running);
    m_elapsed->setText(timer.elapsed.value_or(QString()));
}

void WorkspaceSwitcherView::syncFooter() {
    const FooterContent content = footerContent(m_state);
    m_names->setChecked(content.showsNames);
    m_pause->setVisible(content.showsPause);
    m_pause->setChecked(content.isPaused);
    m_status->setVisible(content.status.has_value());
    m_status->setText(content.status.value_or(QString()));
    m_note->setVisible(content.showsNote);
}

void WorkspaceSwitcherView::syncRename() {
    const std::optional<CardRenameDraft>& draft = m_state.renameDraft();
    const std::optional<QString> cardID = draft ? std::optional<QString>(draft->cardID) : std::nullopt;
    if (draft) {
        m_rename->setPlaceholderText(draft->placeholder);
        if (m_rename->text() != draft->text)
            m_rename->setText(draft->text);
    } else {
        m_rename->clear();
    }
    const bool moved = cardID != m_renameCardID;
    m_renameCardID = cardID;
    placeRename();
    if (moved) {
        if (m_rename->isVisible())
            m_rename->setFocus(Qt::OtherFocusReason);
        else
            m_search->setFocus(Qt::OtherFocusReason);
    }
}

void WorkspaceSwitcherView::placeRename() {
    const std::optional<CardRenameDraft>& draft = m_state.renameDraft();
    const int row = draft ? m_model->rowOf(u"desktop:"_qs + draft->spaceUUID) : -1;
    if (row < 0) {
        m_rename->hide();
        return;
    }
    const QRect rect = m_list->visualRect(m_model->index(row));
    const int left = rect.left() + int(scaledPoints(labelStart));
    const int right = rect.right() - int(scaledPoints(rowInset)) - scaledPixels(24);
    const int height = std::min(rect.height() - 4, m_rename->sizeHint().height());
    m_rename->setGeometry(left, rect.center().y() - height / 2, std::max(40, right - left), height);
    m_rename->show();
}

void WorkspaceSwitcherView::syncSelection() {
    const std::optional<QString> target = m_state.scrollTarget();
    if (target == m_scrollTarget)
        return;
    m_scrollTarget = target;
    if (!target)
        return;
    const int row = m_model->rowOf(*target);
    if (row >= 0) {
        m_list->scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
        m_list->tellSelection(row);
    }
    if (const std::optional<QString> label = selectionAnnouncement(m_state); label && m_announcer)
        m_announcer->announce(*label);
}

void WorkspaceSwitcherView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_scrollTarget)
        if (const int row = m_model->rowOf(*m_scrollTarget); row >= 0)
            m_list->scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
    placeRename();
    if (m_rename->isVisible())
        m_rename->setFocus(Qt::OtherFocusReason);
    else
        m_search->setFocus(Qt::OtherFocusReason);
}

void WorkspaceSwitcherView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), ThemeColor::background.resolve(palette()));
}

bool WorkspaceSwitcherView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        std::optional<SearchKey> handled;
        switch (key->key()) {
        case Qt::Key_Escape:
            handled = SearchKey::escape;
            break;
        case Qt::Key_Up:
            handled = SearchKey::up;
            break;
        case Qt::Key_Down:
            handled = SearchKey::down;
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            handled = SearchKey::returnKey;
            break;
        default:
            break;
        }
        if (handled) {
            searchKey(m_state, m_actions, *handled);
            return true;
        }
    }
    if (m_rename && watched == m_rename && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        m_state.setRenameDraft(std::nullopt);
        return true;
    }
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            const QPoint point = mouse->position().toPoint();
            const QModelIndex index = m_list->indexAt(point);
            if (index.isValid())
                m_delegate->click(index, m_list->visualRect(index), point, m_list->viewport());
            return true;
        }
    }
    if (m_list && watched == m_list->viewport() && event->type() == QEvent::Resize) {
        // A list made shorter (the on-desktop note appearing under it) keeps the selected row in view.
        if (m_scrollTarget)
            if (const int row = m_model->rowOf(*m_scrollTarget); row >= 0)
                m_list->scrollTo(m_model->index(row), QAbstractItemView::EnsureVisible);
        placeRename();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tolvan
