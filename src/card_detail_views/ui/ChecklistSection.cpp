/*
 * Shows a card's key files in a collapsible pane, as rows of a focusable list. The section hands
 * the pane a builder, and the content it makes swaps a hint for the list when the model gains its
 * first file, and back when the last one goes. The model's itemsChanged signal drives the summary,
 * the swap and the list's own copy of the rows, while the selection is read from the model at each
 * painting. Clicks, Space and menu entries become calls on the model, which the widgets hold
 * weakly and test for null first.
 */
#include "card_detail_views/ui/ChecklistSection.h"

#include "base/PostedTask.h"
#include "card_detail/CardDetailModel.h"
#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "card_detail_views/PaneSummary.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {
namespace {

constexpr qreal sidePaddingPoints = 6;
constexpr qreal verticalPaddingPoints = 3;
constexpr qreal gapPoints = 7;
constexpr qreal markPoints = 15;
constexpr qreal rowSpacingPoints = 2;
constexpr qreal cornerPoints = 4;
constexpr qreal selectionOpacity = 0.18;

// Chosen from the palette it is given, so a switch between light and dark takes effect at the next
// painting.
QColor orange(const QPalette& palette) {
    return appearanceOf(palette) == Appearance::dark ? QColor(0xFF, 0x9F, 0x0A) : QColor(0xE8, 0x83, 0x00);
}

// The taller of text and mark, plus the padding above and below. At a scale of one, a font 18
// pixels high gives max(18, 15) + 2 * 3 = 24; with a font 12 pixels high the mark decides and the
// row is 21.
int rowHeightFor(const QFont& font) {
    return std::max(QFontMetrics(font).height(), scaledPixels(markPoints)) + 2 * scaledPixels(verticalPaddingPoints);
}

// The content of the open pane: the hint without key files, else the list; it changes between the two as the
// key files come and go.
class ChecklistContent : public QWidget {
public:
    // The layout has to be in place before follow runs, since follow adds to it. The direct call
    // builds the first child, because the signal reports just later changes.
    ChecklistContent(CardDetailModel& detail, QWidget* parent)
        : QWidget(parent)
        , m_detail(&detail) {
        setObjectName(QStringLiteral("keyFilesContent"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        connect(&detail, &CardDetailModel::itemsChanged, this, &ChecklistContent::follow);
        follow();
    }
    ChecklistList* list() const { return m_list; }
    QLabel* hint() const { return m_hint; }

private:
    // Both pointers start null, so the first call makes one of the two widgets. Later calls act
    // when the items run out or stop being empty; going from 2 files to 3 changes nothing here, as
    // the list listens to the model itself. A model that is gone counts as empty.
    void follow() {
        const bool empty = !m_detail || m_detail->items().isEmpty();
        if (empty && !m_hint) {
            // Deleting the widget takes it out of the layout and clears its QPointer, and that
            // null is what lets the other branch run next time. On the first build the pointer is
            // null already and delete does nothing.
            delete m_list.data();
            m_hint = new ThemedLabel(ChecklistSection::hintText(), PaneColor::secondaryText, this);
            m_hint->setObjectName(QStringLiteral("keyFilesHint"));
            m_hint->setTextFormat(Qt::PlainText);
            m_hint->setWordWrap(true);
            m_hint->setFont(PaneFont::control());
            layout()->addWidget(m_hint);
        } else if (!empty && !m_list) {
            delete m_hint.data();
            m_list = new ChecklistList(*m_detail, this);
            layout()->addWidget(m_list);
        }
    }

    QPointer<CardDetailModel> m_detail;
    QPointer<ChecklistList> m_list;
    QPointer<QLabel> m_hint;
};

} // namespace

// The row height is worked out once, from the parent's font at construction. Changed items reload
// the rows; a changed selection needs no more than a repaint, because paintRow asks selectedRow
// afresh.
ChecklistList::ChecklistList(CardDetailModel& detail, QWidget* parent)
    : PaneRowList(rowHeightFor(parent ? parent->font() : QFont()), scaledPixels(rowSpacingPoints), parent)
    , m_detail(&detail) {
    setObjectName(QStringLiteral("keyFilesList"));
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Key files"));
    connect(&detail, &CardDetailModel::itemsChanged, this, &ChecklistList::showItems);
    connect(&detail, &CardDetailModel::selectedItemIDChanged, this, qOverload<>(&QWidget::update));
    connect(this, &PaneRowList::rowClicked, this, &ChecklistList::clicked);
    connect(this, &PaneRowList::rowDoubleClicked, this, &ChecklistList::doubleClicked);
    connect(this, &PaneRowList::rowContextMenuRequested, this, [this](int row, QPoint, QPoint global) {
        // An earlier menu may still exist when another is asked for. If it has closed and deleted
        // itself, the QPointer is null and this does nothing.
        delete m_menu.data();
        m_menu = makeContextMenu(row);
        m_menu->popup(global);
    });
    showItems();
}

// Replaces the copy before giving the base the new count, because rowKey and paintRow look rows up
// in m_items and must find an entry for each row counted.
void ChecklistList::showItems() {
    m_items = m_detail ? m_detail->items() : QList<ChecklistItem>();
    setRowCount(int(m_items.size()));
}

// Searches the copied rows for the selected id, so a selection whose item is not among them gives
// -1, just like no selection.
int ChecklistList::selectedRow() const {
    if (!m_detail || !m_detail->selectedItemID())
        return -1;
    const QString& id = *m_detail->selectedItemID();
    const auto it =
        std::find_if(m_items.cbegin(), m_items.cend(), [&](const ChecklistItem& item) { return item.id == id; });
    return it == m_items.cend() ? -1 : int(it - m_items.cbegin());
}

QRect ChecklistList::doneMarkRect() const {
    // The mark and half the gap after it, the row's whole height.
    const int left = scaledPixels(sidePaddingPoints);
    // At a scale of one this is 6 + 15 + 7 / 2 = 24 pixels wide, by integer division, while the
    // name starts at 28. The padding left of the mark belongs to the hit area too.
    return {0, 0, left + scaledPixels(markPoints) + scaledPixels(gapPoints) / 2, rowHeight()};
}

// Works from left to right, with x as the left edge of the next part. toolTipAt repeats the
// arithmetic for the name and the question mark, so a change of gaps or widths here must be made
// there as well.
void ChecklistList::paintRow(QPainter& painter, int row, const QRect& rect, bool) {
    const ChecklistItem& item = m_items.at(row);
    const QPalette& colours = palette();
    painter.setRenderHint(QPainter::Antialiasing);
    if (row == selectedRow()) {
        QColor tint = colours.color(QPalette::Highlight);
        tint.setAlphaF(selectionOpacity);
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect), scaledPixels(cornerPoints), scaledPixels(cornerPoints));
        painter.fillPath(shape, tint);
    }
    const QColor secondary = PaneColor::secondaryText.resolve(colours);
    const int mark = scaledPixels(markPoints);
    const int gap = scaledPixels(gapPoints);
    int x = rect.left() + scaledPixels(sidePaddingPoints);
    const int centre = rect.top() + rect.height() / 2;
    painter.drawPixmap(QRect(x, centre - mark / 2, mark, mark),
                       item.isDone ? symbolPixmap(QStringLiteral("checkmark.circle.fill"), mark,
                                                  colours.color(QPalette::Highlight), devicePixelRatioF())
                                   : symbolPixmap(QStringLiteral("circle"), mark, secondary, devicePixelRatioF()));
    x += mark + gap;

    // QRect::right() is the last pixel inside, hence the + 1. At a scale of one, a row 200 wide
    // from 0 ends at 199 + 1 - 6 = 194, which leaves 194 - 28 = 166 for the name. A missing file
    // gives up the gap and the question mark's side from that, and the max below keeps a narrow
    // row from going negative.
    const int right = rect.right() + 1 - scaledPixels(sidePaddingPoints);
    const int missingSide = QFontMetrics(PaneFont::caption()).height();
    const int room = std::max(0, right - x - (item.isMissing ? gap + missingSide : 0));
    const QFontMetrics metrics = fontMetrics();
    const QString name = metrics.elidedText(item.displayName, Qt::ElideMiddle, room);
    // Measured after shortening, so the strike and the question mark follow the text as drawn, not
    // the full name.
    const int nameWidth = metrics.horizontalAdvance(name);
    painter.setFont(font());
    painter.setPen(item.isMissing ? secondary : PaneColor::primaryText.resolve(colours));
    const QRect nameRect(x, rect.top(), room, rect.height());
    painter.drawText(nameRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
    if (item.isDone) {
        painter.setPen(QPen(secondary, 1));
        // The half pixel centres the line, one unit thick, on a pixel row instead of spreading it
        // over two.
        const qreal y = centre + 0.5;
        painter.drawLine(QPointF(x, y), QPointF(x + nameWidth, y));
    }
    if (item.isMissing) {
        const int left = x + nameWidth + gap;
        painter.drawPixmap(
            QRect(left, centre - missingSide / 2, missingSide, missingSide),
            symbolPixmap(QStringLiteral("questionmark.circle"), missingSide, orange(colours), devicePixelRatioF()));
    }
}

// Finds the question mark by the geometry of paintRow, in coordinates within the row. The hit area
// reaches 2 pixels beyond the mark on either side and takes the row's whole height.
QString ChecklistList::toolTipAt(int row, const QPoint& inRow) const {
    const ChecklistItem& item = m_items.at(row);
    if (!item.isMissing)
        return {};
    const QFontMetrics metrics = fontMetrics();
    const int mark = scaledPixels(markPoints);
    const int gap = scaledPixels(gapPoints);
    const int x = scaledPixels(sidePaddingPoints) + mark + gap;
    const int side = QFontMetrics(PaneFont::caption()).height();
    const int room = std::max(0, width() - scaledPixels(sidePaddingPoints) - x - gap - side);
    const int nameWidth = metrics.horizontalAdvance(metrics.elidedText(item.displayName, Qt::ElideMiddle, room));
    const QRect markRect(x + nameWidth + gap - 2, 0, side + 4, rowHeight());
    return markRect.contains(inRow) ? ChecklistSection::missingText() : QString();
}

void ChecklistList::paintEvent(QPaintEvent* event) {
    // The rows come first so that the ring lies on top of them.
    PaneRowList::paintEvent(event);
    if (!hasFocus())
        return;
    // The focus ring around the whole list, in the accent colour, drawn inside its rectangle.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor ring = palette().color(QPalette::Highlight);
    ring.setAlphaF(0.6);
    painter.setPen(QPen(ring, 2));
    painter.setBrush(Qt::NoBrush);
    const qreal corner = scaledPixels(cornerPoints);
    // The inset of 1 is half the pen's width, which keeps the whole stroke inside the widget.
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), corner, corner);
}

// paintEvent asks hasFocus for the ring, so gaining focus, like losing it, has to cause a repaint.
void ChecklistList::focusInEvent(QFocusEvent* event) {
    PaneRowList::focusInEvent(event);
    update();
}

void ChecklistList::focusOutEvent(QFocusEvent* event) {
    PaneRowList::focusOutEvent(event);
    update();
}

void ChecklistList::keyPressEvent(QKeyEvent* event) {
    // Space together with a modifier is left to the base, like the other keys.
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        if (m_detail && m_detail->selectedItemID()) {
            m_detail->previewSelectedKeyFile();
            event->accept();
            return;
        }
        // With nothing selected Space belongs to the window.
        event->ignore();
        return;
    }
    PaneRowList::keyPressEvent(event);
}

void ChecklistList::clicked(int row, QPoint inRow) {
    if (!m_detail)
        return;
    // A copy, since m_items may be replaced before the task has finished with the item.
    const ChecklistItem item = m_items.at(row);
    if (doneMarkRect().contains(inRow)) {
        postTask(m_detail, [detail = m_detail.data(), item]() -> QCoro::Task<> {
            auto toggling = detail->toggleKeyFile(item);
            co_await std::move(toggling);
        });
        // Ending here keeps a click on the mark from changing the selection or taking the focus.
        return;
    }
    m_detail->setSelectedItemID(item.id);
    setFocus(Qt::MouseFocusReason);
}

void ChecklistList::doubleClicked(int row, QPoint inRow) {
    // A double click on the done mark is its second click, not an open.
    if (m_detail && !doneMarkRect().contains(inRow))
        m_detail->openKeyFile(m_items.at(row));
}

// The caller shows the menu, which deletes itself on closing. The entries hold a copy of the item
// instead of the row number, because rows can shift while the menu is open, and a weak pointer to
// the model that each entry tests when it is chosen.
QMenu* ChecklistList::makeContextMenu(int row) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("keyFileMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const ChecklistItem item = m_items.at(row);
    const QPointer<CardDetailModel> detail = m_detail;
    menu->addAction(QStringLiteral("Open"), this, [detail, item] {
        if (detail)
            detail->openKeyFile(item);
    });
    menu->addAction(QStringLiteral("Preview"), this, [detail, item] {
        if (detail)
            detail->previewKeyFile(item);
    });
    menu->addAction(QStringLiteral("Show in File Manager"), this, [detail, item] {
        if (!detail)
            return;
        postTask(detail, [detail = detail.data(), item]() -> QCoro::Task<> {
            auto revealing = detail->revealKeyFile(item);
            co_await std::move(revealing);
        });
    });
    menu->addSeparator();
    QAction* remove = menu->addAction(QStringLiteral("Remove from Key Files"), this, [detail, item] {
        if (!detail)
            return;
        postTask(detail, [detail = detail.data(), item]() -> QCoro::Task<> {
            auto removing = detail->removeKeyFile(item);
            co_await std::move(removing);
        });
    });
    remove->setObjectName(QStringLiteral("removeKeyFileAction"));
    return menu;
}

QString ChecklistSection::hintText() {
    return QStringLiteral("Add files from the folder below to mark them as key files.");
}

QString ChecklistSection::missingText() {
    return QStringLiteral("This file is no longer in the folder. Tolvan has not moved or deleted anything.");
}

// The builder captures a weak pointer of its own, not m_detail, because it is handed to the base,
// which is constructed before this class's members. Once the model is gone it returns null instead
// of content.
ChecklistSection::ChecklistSection(CardDetailModel& detail, Binding isExpanded, MotionPreference* motion,
                                   QWidget* parent)
    : PaneDisclosure(
          QStringLiteral("Key files"), std::move(isExpanded),
          [model = QPointer<CardDetailModel>(&detail)](QWidget* place) -> QWidget* {
              return model ? new ChecklistContent(*model, place) : nullptr;
          },
          motion, parent)
    , m_detail(&detail) {
    setObjectName(QStringLiteral("keyFilesSection"));
    connect(&detail, &CardDetailModel::itemsChanged, this, &ChecklistSection::showSummary);
    showSummary();
}

// Counts in the model, not in the list, so the summary is right while the pane is closed and has
// no list.
void ChecklistSection::showSummary() {
    setSummary(
        paneCountSummary(m_detail ? m_detail->items().size() : 0, QStringLiteral("file"), QStringLiteral("files")));
}

// ChecklistContent declares no Q_OBJECT, so dynamic_cast has to recognise it. A null content stays
// null through the cast.
ChecklistList* ChecklistSection::list() const {
    auto* content = dynamic_cast<ChecklistContent*>(this->content());
    return content ? content->list() : nullptr;
}

QLabel* ChecklistSection::hint() const {
    auto* content = dynamic_cast<ChecklistContent*>(this->content());
    return content ? content->hint() : nullptr;
}

bool ChecklistSection::isListFocused() const {
    ChecklistList* shown = list();
    return shown && shown->hasFocus();
}

} // namespace tolvan
