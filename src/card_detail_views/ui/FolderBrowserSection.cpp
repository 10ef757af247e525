/*
 * Shows a card's folder as a collapsible pane whose content is rebuilt from the model's folder
 * listing. The section keeps the header summary up to date and gives PaneDisclosure a factory for
 * the content, which then switches between a plain sentence and a list of rows with a note below.
 * The list works on its own copy of the entries but asks the model about key files each time it
 * paints or is clicked. Data comes in through the model's signals, and a click goes back to it as
 * an addKeyFile task. The model is held by QPointer throughout, so these widgets can outlive it.
 */
#include "card_detail_views/ui/FolderBrowserSection.h"

#include "base/PostedTask.h"
#include "card_detail/CardDetailModel.h"
#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "card_detail_views/PaneSummary.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"

#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace tolvan {
namespace {

// These sizes are in points and go through scaledPixels wherever they are used.
constexpr qreal sidePaddingPoints = 6;
constexpr qreal verticalPaddingPoints = 2;
constexpr qreal gapPoints = 7;
constexpr qreal minimumSpacePoints = 4;
constexpr qreal iconPoints = 14;
constexpr qreal rowSpacingPoints = 1;
constexpr qreal noteSpacingPoints = 8;

// trailingRect measures this text and paintRow draws it, so both must take it from here for the
// link to fit its place.
QString addText() {
    return QStringLiteral("Add to Key Files");
}

// The tallest of the name's font, the caption font and the icon decides, with padding above and
// below. At a scale of one, text heights of 16 and 13 and the icon's 14 give 16 + 2 * 2 = 20.
int rowHeightFor(const QFont& font) {
    const int content =
        std::max({QFontMetrics(font).height(), QFontMetrics(PaneFont::caption()).height(), scaledPixels(iconPoints)});
    return content + 2 * scaledPixels(verticalPaddingPoints);
}

// The content of the open pane, following the listing: the state's sentence, or the rows and the note.
class FolderContent : public QWidget {
public:
    FolderContent(CardDetailModel& detail, QWidget* parent)
        : QWidget(parent)
        , m_detail(&detail) {
        setObjectName(QStringLiteral("folderContent"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(scaledPixels(noteSpacingPoints));
        m_message = new ThemedLabel(QString(), PaneColor::secondaryText, this);
        m_message->setObjectName(QStringLiteral("folderMessage"));
        m_message->setTextFormat(Qt::PlainText);
        m_message->setWordWrap(true);
        column->addWidget(m_message);
        for (auto signal : {&CardDetailModel::entriesChanged, &CardDetailModel::folderURLChanged,
                            &CardDetailModel::didFindFolderUnreadableChanged})
            connect(&detail, signal, this, &FolderContent::follow);
        // The signals tell only of later changes, so the present listing has to be read once here.
        follow();
    }
    FolderEntryList* list() const { return m_list; }
    QLabel* message() const { return m_message; }

private:
    void follow() {
        if (!m_detail)
            return;
        const auto state = m_detail->folderListing().state;
        using State = CardDetailModel::FolderListing::State;
        if (state == State::entries) {
            // An existing list stays in place, because it follows entriesChanged itself and needs
            // no rebuilding.
            if (!m_list) {
                m_list = new FolderEntryList(*m_detail, this);
                // Index 0 puts the rows above the message, which the constructor has already
                // added. The cast relies on the constructor having installed a QVBoxLayout.
                static_cast<QVBoxLayout*>(layout())->insertWidget(0, m_list);
            }
            m_message->setText(FolderBrowserSection::noteText());
            m_message->setFont(PaneFont::caption());
            return;
        }
        // Deleting the list also clears the QPointer, so the next listing with entries builds a
        // new one. Without a list this deletes null, which does nothing.
        delete m_list.data();
        m_message->setText(state == State::empty ? FolderBrowserSection::emptyText()
                                                 : FolderBrowserSection::unreadableText());
        m_message->setFont(PaneFont::control());
    }

    QPointer<CardDetailModel> m_detail;
    QPointer<FolderEntryList> m_list;
    ThemedLabel* m_message;
};

} // namespace

// The base class needs the row height before this widget is constructed, so the parent's font
// stands in for its own, or the default font without a parent.
FolderEntryList::FolderEntryList(CardDetailModel& detail, QWidget* parent)
    : PaneRowList(rowHeightFor(parent ? parent->font() : QFont()), scaledPixels(rowSpacingPoints), parent)
    , m_detail(&detail) {
    setObjectName(QStringLiteral("folderEntryList"));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Folder"));
    connect(&detail, &CardDetailModel::entriesChanged, this, &FolderEntryList::showEntries);
    // Key file changes affect only what trailing answers, so a repaint is enough and the entries
    // need not be read again.
    for (auto signal : {&CardDetailModel::itemsChanged, &CardDetailModel::keyFileAddsChanged})
        connect(&detail, signal, this, qOverload<>(&QWidget::update));
    connect(this, &PaneRowList::rowClicked, this, [this](int row, QPoint) { clicked(row); });
    connect(this, &PaneRowList::hoveredRowChanged, this, [this] {
        const int row = hoveredRow();
        // The row test must come first, since trailing indexes the entries and would be out of
        // range without a hovered row.
        setCursor(row >= 0 && trailing(row) == Trailing::addButton ? Qt::PointingHandCursor : Qt::ArrowCursor);
    });
    showEntries();
}

// The entries are replaced before the row count, so that whatever the base asks about a row while
// the count changes is answered from the new list. Without a model the list becomes empty.
void FolderEntryList::showEntries() {
    m_entries = m_detail ? m_detail->folderListing().entries : QList<FolderEntry>();
    setRowCount(int(m_entries.size()));
}

bool FolderEntryList::isTakenAsKeyFile(const FolderEntry& entry) const {
    return m_detail && (m_detail->isKeyFile(entry) || m_detail->isAddingKeyFile(entry));
}

// The row must be within the entries. The order of the tests matters: a key file keeps its mark
// even under the pointer, and a hovered file whose add is under way shows nothing until the model
// counts it as a key file.
FolderEntryList::Trailing FolderEntryList::trailing(int row) const {
    const FolderEntry& entry = m_entries.at(row);
    if (entry.isDirectory || !m_detail)
        return Trailing::nothing;
    if (m_detail->isKeyFile(entry))
        return Trailing::keyFileMark;
    if (row == hoveredRow() && !m_detail->isAddingKeyFile(entry))
        return Trailing::addButton;
    return Trailing::nothing;
}

// The result is relative to the row's top left corner. With a width of 200, a row height of 20, a
// caption height of 13 and a scale of one, the right edge is 194 and the mark lies at x 181, y 3,
// 13 on each side. The link takes the full row height instead.
QRect FolderEntryList::trailingRect(int row) const {
    const QFontMetrics caption(PaneFont::caption());
    const int right = width() - scaledPixels(sidePaddingPoints);
    switch (trailing(row)) {
    case Trailing::nothing:
        return {};
    case Trailing::keyFileMark: {
        const int side = caption.height();
        return {right - side, (rowHeight() - side) / 2, side, side};
    }
    case Trailing::addButton: {
        const int textWidth = caption.horizontalAdvance(addText());
        return {right - textWidth, 0, textWidth, rowHeight()};
    }
    }
    return {};
}

// The hovered flag is left unnamed because trailing compares the row with hoveredRow itself, which
// keeps the drawing in step with the cursor.
void FolderEntryList::paintRow(QPainter& painter, int row, const QRect& rect, bool) {
    const FolderEntry& entry = m_entries.at(row);
    const QPalette& colours = palette();
    const QColor secondary = PaneColor::secondaryText.resolve(colours);
    const int icon = scaledPixels(iconPoints);
    const int gap = scaledPixels(gapPoints);
    const int centre = rect.top() + rect.height() / 2;
    int x = rect.left() + scaledPixels(sidePaddingPoints);
    painter.drawPixmap(QRect(x, centre - icon / 2, icon, icon),
                       symbolPixmap(entry.isDirectory ? QStringLiteral("folder") : QStringLiteral("doc"), icon,
                                    secondary, devicePixelRatioF()));
    x += icon + gap;

    const QRect trailingPlace = trailingRect(row).translated(rect.topLeft());
    // QRect::right is one less than left plus width, hence the added one. In a row 200 wide at a
    // scale of one, the name ends at 194 without a trailing item, and at 181 - 4 = 177 before a
    // mark at 181.
    const int end = trailingPlace.isEmpty() ? rect.right() + 1 - scaledPixels(sidePaddingPoints)
                                            : trailingPlace.left() - scaledPixels(minimumSpacePoints);
    // In a very narrow pane the trailing item can begin left of the name, and the room must not
    // become negative.
    const int room = std::max(0, end - x);
    painter.setFont(font());
    painter.setPen(entry.isDirectory ? secondary : PaneColor::primaryText.resolve(colours));
    painter.drawText(QRect(x, rect.top(), room, rect.height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     fontMetrics().elidedText(entry.name, Qt::ElideMiddle, room));

    switch (trailing(row)) {
    case Trailing::nothing:
        break;
    case Trailing::keyFileMark:
        painter.drawPixmap(trailingPlace, symbolPixmap(QStringLiteral("checkmark"), trailingPlace.height(), secondary,
                                                       devicePixelRatioF()));
        break;
    case Trailing::addButton:
        painter.setFont(PaneFont::caption());
        painter.setPen(colours.color(QPalette::Link));
        painter.drawText(trailingPlace, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, addText());
        break;
    }
}

// The mark is tested first because trailingRect also answers for the link. The place is widened by
// 2 on each side, so a pointer just beside the small mark still gets the text.
QString FolderEntryList::toolTipAt(int row, const QPoint& inRow) const {
    if (trailing(row) == Trailing::keyFileMark && trailingRect(row).adjusted(-2, -2, 2, 2).contains(inRow))
        return QStringLiteral("Already a key file");
    return {};
}

void FolderEntryList::clicked(int row) {
    // The row and its button share one rule: a file that is neither a key file nor being added becomes one.
    const FolderEntry entry = m_entries.at(row);
    if (entry.isDirectory || !m_detail || isTakenAsKeyFile(entry))
        return;
    // The entry is captured by value because showEntries may replace the list while the add runs.
    // The captures are read only before the await, and the awaited task is a local, so it lives in
    // the coroutine's own frame.
    postTask(m_detail, [detail = m_detail.data(), entry]() -> QCoro::Task<> {
        auto adding = detail->addKeyFile(entry);
        co_await std::move(adding);
    });
}

QString FolderBrowserSection::unreadableText() {
    return QStringLiteral("This folder cannot be read right now.");
}

QString FolderBrowserSection::emptyText() {
    return QStringLiteral("This folder is empty.");
}

QString FolderBrowserSection::noteText() {
    return QStringLiteral("Only the top level is shown, and nothing becomes a key file until you add it.");
}

FolderBrowserSection::FolderBrowserSection(CardDetailModel& detail, Binding isExpanded, MotionPreference* motion,
                                           QWidget* parent)
    : PaneDisclosure(
          QStringLiteral("Folder"), std::move(isExpanded),
          [model = QPointer<CardDetailModel>(&detail)](QWidget* place) -> QWidget* {
              // The factory carries its own QPointer, since the base is constructed before
              // m_detail and may call it later. If the model is gone by then, there is no content.
              return model ? new FolderContent(*model, place) : nullptr;
          },
          motion, parent)
    , m_detail(&detail) {
    setObjectName(QStringLiteral("folderSection"));
    // The content listens to the same signals, but it exists only while the pane is open, and the
    // summary has to follow the listing when it is closed too.
    for (auto signal : {&CardDetailModel::entriesChanged, &CardDetailModel::folderURLChanged,
                        &CardDetailModel::didFindFolderUnreadableChanged})
        connect(&detail, signal, this, &FolderBrowserSection::showSummary);
    showSummary();
}

void FolderBrowserSection::showSummary() {
    if (!m_detail)
        return;
    const CardDetailModel::FolderListing listing = m_detail->folderListing();
    using State = CardDetailModel::FolderListing::State;
    // Unreadable is tested before the entries, since a listing without entries would otherwise be
    // called empty even when the folder could not be read.
    if (listing.state == State::unreadable)
        setSummary(QStringLiteral("Unreadable"));
    else if (listing.entries.isEmpty())
        setSummary(QStringLiteral("Empty"));
    else
        setSummary(paneCountSummary(listing.entries.size(), QStringLiteral("item"), QStringLiteral("items")));
}

FolderEntryList* FolderBrowserSection::list() const {
    // FolderContent has no Q_OBJECT, so qobject_cast cannot be used for it. A null content passes
    // through the cast as null.
    auto* content = dynamic_cast<FolderContent*>(this->content());
    return content ? content->list() : nullptr;
}

QLabel* FolderBrowserSection::message() const {
    // Unlike the list, the label lives as long as the content, whichever state the listing is in.
    auto* content = dynamic_cast<FolderContent*>(this->content());
    return content ? content->message() : nullptr;
}

} // namespace tolvan
