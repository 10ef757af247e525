/*
 * Lays out the board's columns, either as one row or as a stack of project lanes that each hold a
 * row of their own. Both classes listen to the board and rebuild when it changes, but first
 * compare what they show with what is wanted and keep their widgets when the two agree. Their
 * board pointers clear themselves when the board is destroyed, after which a rebuild leaves the
 * widgets as they are.
 */
#include "board_views/ui/ColumnRow.h"

#include "board/BoardModel.h"
#include "board_views/BoardViewRules.h"
#include "board_views/ui/BoardColumnView.h"
#include "board_views/ui/StatusLamp.h"
#include "look/ThemeColor.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace tolvan {

ColumnRow::ColumnRow(BoardModel* board, ProjectFilter lane, bool scrolls, QWidget* parent)
    : QWidget(parent)
    , m_board(board)
    , m_lane(std::move(lane))
    , m_scrolls(scrolls)
    , m_layout(new QHBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(11);
    if (board)
        connect(board, &BoardModel::filterChanged, this, &ColumnRow::rebuild);
    rebuild();
}

void ColumnRow::rebuild() {
    if (!m_board)
        return;
    const QList<CardStatus> statuses = columnStatuses(m_board->filter());
    QList<CardStatus> shown;
    for (auto* column : m_columns)
        shown.append(column->status());
    // A filter change that leaves the same statuses in the same order keeps the existing columns.
    // Otherwise the whole row is replaced, so pointers taken from columns() do not outlive a
    // rebuild.
    if (shown == statuses)
        return;
    // Deleting a widget also takes its item out of the layout, so no separate removal is needed.
    for (auto* column : std::as_const(m_columns))
        delete column;
    m_columns.clear();
    for (CardStatus status : statuses) {
        auto* column = new BoardColumnView(m_board, status, m_lane, m_scrolls, this);
        // Equal stretch gives the columns equal shares of the width. Columns that do not scroll
        // sit at the top of the row, so a short one is not stretched to the height of its longest
        // neighbour.
        m_layout->addWidget(column, 1, m_scrolls ? Qt::Alignment() : Qt::AlignTop);
        m_columns.append(column);
    }
}

namespace {

// Builds a header and a row of columns under one widget owned by the parent. Deleting that widget
// deletes the row as well, which ends the row's connection to the board.
QWidget* makeLane(BoardModel* board, const Swimlane& lane, QWidget* parent) {
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("lane-") + lane.identity());
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* header = new QWidget(widget);
    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(4, 0, 4, 0);
    headerLayout->setSpacing(6);
    if (lane.project) {
        auto* dot = new ProjectDot(lane.project->color, header);
        dot->setToolTip(lane.project->name);
        headerLayout->addWidget(dot, 0, Qt::AlignVCenter);
    }
    auto* title = new ThemedLabel(laneTitle(lane), ThemeColor::text, header);
    title->setObjectName(QStringLiteral("laneTitle"));
    QFont font = title->font();
    font = scaledFont(font, 13);
    font.setWeight(QFont::DemiBold);
    title->setFont(font);
    headerLayout->addWidget(title);
    headerLayout->addStretch(1);
    layout->addWidget(header);
    layout->addWidget(new ColumnRow(board, laneFilter(lane), false, widget));
    return widget;
}

} // namespace

SwimlaneBoard::SwimlaneBoard(BoardModel* board, QWidget* parent)
    : QScrollArea(parent)
    , m_board(board)
    , m_content(new QWidget)
    , m_layout(new QVBoxLayout(m_content))
    , m_emptyText(new QLabel(m_content)) {
    setObjectName(QStringLiteral("swimlaneBoard"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    // Columns keep their least width: a narrow window scrolls the lanes sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_content->setAutoFillBackground(false);
    viewport()->setAutoFillBackground(false);
    m_layout->setContentsMargins(10, 10, 10, 10);
    m_layout->setSpacing(14);
    m_emptyText->setObjectName(QStringLiteral("emptyBoardText"));
    m_emptyText->setAlignment(Qt::AlignCenter);
    m_emptyText->setWordWrap(true);
    m_emptyText->setContentsMargins(0, 40, 0, 40);
    m_emptyText->setForegroundRole(QPalette::PlaceholderText);
    m_layout->addWidget(m_emptyText);
    m_layout->addStretch(1);
    setWidget(m_content);
    m_content->setAutoFillBackground(false); // after setWidget, which turns it on
    if (board) {
        // Lanes depend on cards, filter, projects and tags alike, so one slot serves all four
        // signals and rebuild sorts out whether anything visible has changed.
        for (auto signal : {&BoardModel::cardsChanged, &BoardModel::filterChanged, &BoardModel::projectsChanged,
                            &BoardModel::tagIDsByCardChanged}) {
            connect(board, signal, this, &SwimlaneBoard::rebuild);
        }
    }
    rebuild();
}

void SwimlaneBoard::rebuild() {
    if (!m_board)
        return;
    const QList<Swimlane> lanes = m_board->swimlanes();
    QStringList identities;
    for (const auto& lane : lanes)
        identities.append(lane.identity());
    // The text is refreshed before the early return below, since the card counts can change while
    // the lanes stay the same.
    const QString empty = groupedBoardEmptyText(m_board->activeCards().size(), m_board->cards().size());
    m_emptyText->setText(empty);
    m_emptyText->setVisible(!empty.isEmpty());
    // A lane's title and dot come from its project; rebuild when the lanes or a project changed.
    if (identities == m_identities && lanes.size() == m_lanes.size()) {
        // Identities alone would miss a renamed or recoloured project, so each widget's "lane"
        // property is compared too. A lane titled Home with colour #112233 carries "Home#112233";
        // a new colour alters the string and forces a rebuild.
        bool same = true;
        for (qsizetype i = 0; same && i < lanes.size(); ++i)
            same = m_lanes[i]->property("lane").toString() ==
                   laneTitle(lanes[i]) + (lanes[i].project ? lanes[i].project->color : QString());
        if (same)
            return;
    }
    for (auto* lane : std::as_const(m_lanes))
        delete lane;
    m_lanes.clear();
    m_identities = identities;
    // Inserting from index 0 upwards keeps the lanes in order and ahead of the empty text and the
    // stretch, which stay at the end of the layout.
    int at = 0;
    for (const auto& lane : lanes) {
        QWidget* widget = makeLane(m_board, lane, m_content);
        // This must be put together exactly as in the comparison above, or every rebuild would
        // find a difference and recreate all lanes.
        widget->setProperty("lane", laneTitle(lane) + (lane.project ? lane.project->color : QString()));
        m_layout->insertWidget(at++, widget);
        m_lanes.append(widget);
    }
}

} // namespace tolvan
