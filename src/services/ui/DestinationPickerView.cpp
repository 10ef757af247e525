/*
 * Shows a search field, a list of candidates, the copy and move choice and a commit button, all
 * driven by one SendToFolderModel. Input goes to that model's setters, and its change signals lead
 * back to sync, which writes the widgets from the model, so the widgets hold no state of their own
 * that counts. CandidateListModel keeps a snapshot of the visible candidates but reads the
 * selection live, and CandidateDelegate paints its rows from the roles. The constructor must build
 * all widgets before it calls refreshLook and sync, as both use them without a null check.
 */
#include "services/ui/DestinationPickerView.h"

#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"
#include "platform/symbols/SymbolImage.h"
#include "services/ui/SendToFolderColors.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace tolvan {

namespace {

namespace Color = SendToFolderColor;

// A symbol drawn in a colour pair, as a label or (clickable) as a plain button.
class SymbolButton final : public QAbstractButton {
public:
    SymbolButton(QString symbol, DynamicColor color, qreal points, QWidget* parent)
        : QAbstractButton(parent)
        , m_symbol(std::move(symbol))
        , m_color(color)
        , m_points(points) {
        // The two extra pixels leave one on each side of the symbol, which paintEvent centres.
        const int side = scaledPixels(points) + 2;
        setFixedSize(side, side);
        // A click takes no focus, so after clearing the search the user can go on typing in the
        // field.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const int side = scaledPixels(m_points);
        // The colour is resolved at each paint, so a palette change needs only a repaint here,
        // unlike the style sheets that refreshLook builds.
        const QPixmap pixmap = symbolPixmap(m_symbol, side, m_color.resolve(palette()), devicePixelRatioF());
        painter.drawPixmap(QPoint((width() - side) / 2, (height() - side) / 2), pixmap);
    }

private:
    QString m_symbol;
    DynamicColor m_color;
    qreal m_points;
};

// The rounded field behind the search row: continuous corners of 7, the field fill and a 1-point inner border.
class SearchFieldFrame final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const qreal radius = scaledPoints(7);
        const QRectF outer = QRectF(rect());
        QPainterPath path;
        path.addRoundedRect(outer, radius, radius);
        painter.fillPath(path, Color::searchFill.resolve(palette()));
        QPen pen(Color::searchBorder.resolve(palette()), 1);
        painter.setPen(pen);
        // The pen is centred on its path, so the path moves in by half its width: in a field 100
        // wide it runs from 0.5 to 99.5 and the stroke covers 0 to 100, with nothing cut off at
        // the edge. The radius shrinks by the same half to keep the corners concentric with the
        // fill.
        painter.drawRoundedRect(outer.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }
};

// A rule one point high in the search field's border colour.
class Divider final : public QWidget {
public:
    explicit Divider(QWidget* parent)
        : QWidget(parent) {
        setFixedHeight(1);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Color::searchBorder.resolve(palette()));
    }
};

// One candidate row: the name, then on the right the project and the word "unavailable"; the selected row on a
// rounded fill.
class CandidateDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    static QFont nameFont(const QFont& base, bool selected) {
        QFont font = scaledFont(base, 12.5);
        font.setWeight(selected ? QFont::Medium : QFont::Normal);
        return font;
    }
    static QFont smallFont(const QFont& base) { return scaledFont(base, 11); }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        // Measured in the selected weight for every row, so that a row keeps its height when the
        // selection comes or goes. The result does not depend on the index, which the list's
        // uniform item sizes rely on.
        const QFontMetricsF name(nameFont(option.font, true));
        const QFontMetricsF small(smallFont(option.font));
        // The taller font plus 7 above and below: at a scale of 1, a text height of 16.2 gives
        // 30.2, rounded up to 31, and 32 with the gap.
        const qreal height = std::max(name.height(), small.height()) + 2 * scaledPoints(7);
        return QSize(option.rect.width(), qCeil(height) + 1); // 1 between rows
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QPalette& palette = option.palette;
        // The selection comes from the model's role and not from the option's state, because the
        // view itself runs without a selection.
        const bool selected = index.data(CandidateListModel::selectedRole).toBool();
        const bool available = index.data(CandidateListModel::availableRole).toBool();
        const QString name = index.data(Qt::DisplayRole).toString();
        const QString project = index.data(CandidateListModel::projectRole).toString();
        // The view uses one painter for all rows, so the font, pen and render hint set here must
        // not carry over to the next row.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Leaves out the pixel that sizeHint added, so that the fills of neighbouring rows do not
        // touch.
        const QRectF row = QRectF(option.rect).adjusted(0, 0, 0, -1);
        if (selected) {
            QPainterPath path;
            const qreal radius = scaledPoints(5);
            path.addRoundedRect(row, radius, radius);
            painter->fillPath(path, Color::selectedRow.resolve(palette));
        }
        const qreal inset = scaledPoints(10);
        const qreal spacing = scaledPoints(8);
        // The space still free in the row. It is used up from the right: each text drawn there
        // moves the right edge in by its width and the spacing, and the name gets what remains.
        QRectF content = row.adjusted(inset, 0, -inset, 0);
        const QFont small = smallFont(option.font);
        const QFontMetricsF smallMetrics(small);
        painter->setFont(small);
        if (!available) {
            const QString word = QStringLiteral("unavailable");
            const qreal width = smallMetrics.horizontalAdvance(word);
            painter->setPen(Color::dimText.resolve(palette));
            painter->drawText(QRectF(content.right() - width, content.top(), width, content.height()),
                              Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, word);
            content.setRight(content.right() - width - spacing);
        }
        if (!project.isEmpty()) {
            // The project takes at most half of the free space, so a long one cannot push out the
            // name. With 232 left and a spacing of 8, it gets up to 116 and the name keeps at
            // least 108.
            const qreal width = std::min(smallMetrics.horizontalAdvance(project), content.width() / 2);
            const QString shown = smallMetrics.elidedText(project, Qt::ElideMiddle, width);
            painter->setPen(Color::secondaryText.resolve(palette));
            painter->drawText(QRectF(content.right() - width, content.top(), width, content.height()),
                              Qt::AlignVCenter | Qt::AlignRight | Qt::TextSingleLine, shown);
            content.setRight(content.right() - width - spacing);
        }
        const QFont nameF = nameFont(option.font, selected);
        painter->setFont(nameF);
        painter->setPen((available ? Color::primaryText : Color::dimText).resolve(palette));
        // Elided with the metrics of the font it is drawn in, since the medium weight of a
        // selected row can run wider than the normal one. Cutting the middle keeps the start and
        // the end of the name readable.
        const QString shownName = QFontMetricsF(nameF).elidedText(name, Qt::ElideMiddle, content.width());
        painter->drawText(content, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shownName);
        painter->restore();
    }
};

// The copy and move segments: two checkable buttons side by side.
QPushButton* segment(const QString& title, QWidget* parent) {
    // The button only toggles by itself; makeFooter puts both segments into an exclusive group,
    // which makes them a choice of one.
    auto* button = new QPushButton(title, parent);
    button->setCheckable(true);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFont(scaledFont(button->font(), 12));
    return button;
}

} // namespace

CandidateListModel::CandidateListModel(SendToFolderModel& model, QObject* parent)
    : QAbstractListModel(parent)
    , m_model(model)
    , m_rows(model.visibleCandidates()) {
    connect(&m_model, &SendToFolderModel::searchTextChanged, this, &CandidateListModel::reload);
    connect(&m_model, &SendToFolderModel::candidatesChanged, this, &CandidateListModel::reload);
    connect(&m_model, &SendToFolderModel::selectedIDChanged, this, &CandidateListModel::selectionChanged);
}

void CandidateListModel::reload() {
    QList<DestinationCandidate> rows = m_model.visibleCandidates();
    // An unchanged result causes no reset, since a reset makes the view drop its state, such as
    // the current index. The comparison covers every field of a candidate, so a changed name,
    // project or availability does get through.
    if (rows == m_rows)
        return;
    // The rows may change only between the two reset calls; the view would otherwise go on using
    // indexes into the old list.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void CandidateListModel::selectionChanged() {
    // The previously selected row is not known here, so the selected role is announced as changed
    // for all rows. Without rows there is no first or last index to name.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0), index(int(m_rows.size()) - 1), {selectedRole});
}

int CandidateListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: only the invalid root index has children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant CandidateListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const DestinationCandidate& candidate = m_rows[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return candidate.name;
    case Qt::AccessibleTextRole:
        // The accessible text carries a stable identifier, for example "sendToFolder.row.42" for
        // the id "42"; the readable name is given as the description.
        return QStringLiteral("sendToFolder.row.") + candidate.id;
    case Qt::AccessibleDescriptionRole:
        return candidate.name;
    case idRole:
        return candidate.id;
    case projectRole:
        // A missing project becomes an empty string, which the delegate takes as nothing to draw.
        return candidate.projectName.value_or(QString());
    case availableRole:
        return candidate.isAvailable;
    case selectedRole:
        // An empty selection is unequal to every id, so no row is then marked.
        return m_model.selectedID() == candidate.id;
    default:
        return {};
    }
}

// The model is held by reference and must outlive the view. The commit function may be empty.
DestinationPickerView::DestinationPickerView(SendToFolderModel& model, std::function<void()> commit, QWidget* parent)
    : QWidget(parent)
    , m_model(model)
    , m_commit(std::move(commit)) {
    auto* column = new QVBoxLayout(this);
    const int inset = scaledPixels(16);
    column->setContentsMargins(inset, inset, inset, inset);
    column->setSpacing(scaledPixels(12));
    column->addWidget(makeSearchField());
    // The stretch gives all spare height to the body; the search field, rule and footer keep
    // theirs.
    column->addLayout(makeBody(), 1);
    column->addWidget(new Divider(this));
    column->addLayout(makeFooter());
    // All five signals share one slot that reads the whole state, so the order in which they
    // arrive does not matter. The list model connected earlier, in makeBody, and Qt calls slots in
    // the order of connection, so its rows are up to date when sync runs.
    for (const auto signal :
         {&SendToFolderModel::searchTextChanged, &SendToFolderModel::candidatesChanged, &SendToFolderModel::modeChanged,
          &SendToFolderModel::phaseChanged, &SendToFolderModel::selectedIDChanged})
        connect(&m_model, signal, this, &DestinationPickerView::sync);
    refreshLook();
    sync();
}

QWidget* DestinationPickerView::makeSearchField() {
    auto* field = new SearchFieldFrame(this);
    auto* fieldRow = new QHBoxLayout(field);
    fieldRow->setContentsMargins(scaledPixels(10), scaledPixels(5), scaledPixels(10), scaledPixels(5));
    fieldRow->setSpacing(scaledPixels(6));
    auto* magnifier = new SymbolButton(QStringLiteral("magnifyingglass"), Color::searchSymbol, 11, field);
    // Mouse events pass through the magnifier, which is a button class used here as a mere
    // picture.
    magnifier->setAttribute(Qt::WA_TransparentForMouseEvents);
    fieldRow->addWidget(magnifier);
    m_search = new QLineEdit(field);
    m_search->setObjectName(QStringLiteral("sendToFolder.search"));
    m_search->setPlaceholderText(QStringLiteral("Search cards"));
    m_search->setFrame(false);
    m_search->setFont(scaledFont(m_search->font(), 12.5));
    QPalette searchPalette = m_search->palette();
    // The line edit paints no background, so that the rounded fill of the frame behind it shows.
    searchPalette.setColor(QPalette::Base, Qt::transparent);
    m_search->setPalette(searchPalette);
    m_search->setAutoFillBackground(false);
    m_search->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_search->setText(m_model.searchText());
    fieldRow->addWidget(m_search, 1);
    m_clear = new SymbolButton(QStringLiteral("xmark.circle.fill"), Color::searchSymbol, 11, field);
    m_clear->setObjectName(QStringLiteral("sendToFolder.clearSearch"));
    m_clear->setAccessibleName(QStringLiteral("Clear"));
    fieldRow->addWidget(m_clear);
    // textEdited reports only the user's edits and not setText, so the text that sync writes does
    // not come back to the model as input.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) { m_model.setSearchText(text); });
    // Only the model is cleared; its signal makes sync empty the field and hide this button.
    connect(m_clear, &QAbstractButton::clicked, this, [this] { m_model.setSearchText(QString()); });
    return field;
}

QLayout* DestinationPickerView::makeBody() {
    // Created without a parent, as the constructor hands it to the column, which takes ownership.
    m_body = new QStackedLayout;
    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("sendToFolder.list"));
    // A view owns neither its model nor its delegate, so both get the list as parent and are
    // deleted with it.
    m_list->setModel(new CandidateListModel(m_model, m_list));
    m_list->setItemDelegate(new CandidateDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    // The selection lives in SendToFolderModel alone; a second one in the view could drift from it
    // and would be drawn over the rows.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setUniformItemSizes(true);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setMouseTracking(false);
    // A row is chosen when the button goes down, not on release. A press on an unavailable card
    // reaches select too, which ignores it.
    connect(m_list, &QListView::pressed, this,
            [this](const QModelIndex& index) { m_model.select(index.data(CandidateListModel::idRole).toString()); });
    m_body->addWidget(m_list);
    m_empty = new ThemedLabel(QString(), Color::secondaryText, this);
    m_empty->setObjectName(QStringLiteral("sendToFolder.emptyState"));
    // Plain text shows characters such as "<" as they are instead of reading them as markup.
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setFont(scaledFont(m_empty->font(), 12.5));
    m_body->addWidget(m_empty);
    return m_body;
}

QLayout* DestinationPickerView::makeFooter() {
    auto* footer = new QHBoxLayout;
    footer->setSpacing(0);
    m_copy = segment(QStringLiteral("Copy"), this);
    m_move = segment(QStringLiteral("Move"), this);
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_copy);
    group->addButton(m_move);
    footer->addWidget(m_copy);
    footer->addWidget(m_move);
    footer->addStretch(1);
    m_commitButton = new QPushButton(this);
    m_commitButton->setObjectName(QStringLiteral("sendToFolder.commit"));
    m_commitButton->setFocusPolicy(Qt::NoFocus);
    m_commitButton->setFont(scaledFont(m_commitButton->font(), 12));
    footer->addWidget(m_commitButton);
    // Checking one segment unchecks the other, which emits toggled as well, so only the one
    // switched on sets the mode. When sync checks a segment, setMode receives the mode the model
    // already has and sends no signal, which ends the loop.
    connect(m_copy, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            m_model.setMode(SendToFolderModel::Mode::copy);
    });
    connect(m_move, &QAbstractButton::toggled, this, [this](bool on) {
        if (on)
            m_model.setMode(SendToFolderModel::Mode::move);
    });
    connect(m_commitButton, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw.
        if (m_commit)
            m_commit();
    });
    return footer;
}

void DestinationPickerView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // The style sheets hold colours as fixed text, so they must be built anew for a new palette.
    if (event->type() == QEvent::PaletteChange)
        refreshLook();
}

// The commit button is the prominent one (the app's accent, white title); copy and move read as one segmented
// control whose chosen segment is filled.
void DestinationPickerView::refreshLook() {
    const QPalette& palette = this->palette();
    const QColor accent(QStringLiteral("#2A6FD6"));
    // The darker accent serves as both the border and the pressed fill: a factor of 120 divides
    // the brightness by 1.2, from 214 to about 178.
    m_commitButton->setStyleSheet(
        QStringLiteral("QPushButton { background: %1; color: white; border: 1px solid %2; border-radius: 6px; "
                       "padding: 3px 10px; } QPushButton:pressed { background: %2; } "
                       "QPushButton:disabled { background: %3; color: %4; border-color: %5; }")
            .arg(accent.name(), accent.darker(120).name(), Color::searchFill.resolve(palette).name(),
                 Color::dimText.resolve(palette).name(), Color::searchBorder.resolve(palette).name()));
    // The fourth place takes the rules in which the two segments differ, namely their outer
    // corners and the shared edge.
    const QString segment =
        QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3; padding: 3px 12px; %4 } "
                       "QPushButton:checked { background: %5; color: %6; font-weight: 500; }");
    const QString fill = Color::searchFill.resolve(palette).name();
    const QString text = Color::secondaryText.resolve(palette).name();
    const QString border = Color::searchBorder.resolve(palette).name();
    // Lightness runs from 0 to 255, and a window below 128 counts as dark: 40 gives the dark fill,
    // 240 the light one.
    const QString chosen = palette.color(QPalette::Window).lightness() < 128 ? u"#3A3731"_qs : u"#E3E0DA"_qs;
    const QString chosenText = Color::primaryText.resolve(palette).name();
    m_copy->setStyleSheet(segment.arg(
        fill, text, border, u"border-top-left-radius: 6px; border-bottom-left-radius: 6px;"_qs, chosen, chosenText));
    // No left border here, as the right border of the copy segment already draws the line between
    // them; both would make it twice as thick.
    m_move->setStyleSheet(segment.arg(fill, text, border,
                                      u"border-left: none; border-top-right-radius: 6px; "
                                      u"border-bottom-right-radius: 6px;"_qs,
                                      chosen, chosenText));
}

void DestinationPickerView::sync() {
    // Written only when different, because setText moves the cursor to the end and drops the undo
    // history, which would disturb someone typing in the middle of the text.
    if (m_search->text() != m_model.searchText())
        m_search->setText(m_model.searchText());
    m_clear->setVisible(!m_model.searchText().isEmpty());
    // The text also decides the page: with one the label covers the list, without one the list
    // returns.
    const std::optional<QString> empty = m_model.emptyText();
    if (empty) {
        m_empty->setText(*empty);
        m_body->setCurrentWidget(m_empty);
    } else {
        m_body->setCurrentWidget(m_list);
    }
    // Only the chosen segment is checked; the exclusive group releases the other, as it does not
    // let its checked button be unchecked directly.
    const bool copy = m_model.mode() == SendToFolderModel::Mode::copy;
    (copy ? m_copy : m_move)->setChecked(true);
    m_commitButton->setText(m_model.commitTitle());
    // The button follows canCommit, so it goes dead as soon as the phase leaves picking or no
    // selectable card is selected.
    m_commitButton->setEnabled(m_model.canCommit());
}

} // namespace tolvan
