/*
 * Shows a card's goal in at most four lines and opens an editor for it. One layout helper does the
 * line breaking for measuring, for reporting the shown lines and for painting, so the three agree.
 * The row hands the goal of its card to the face, and a click on the face or the button goes
 * through setEditingGoal, which guards the editing flag and presents or closes the sheet. Saving
 * goes straight to the board with the card copied when the sheet was opened, not through the row.
 */
#include "card_detail_views/ui/GoalRow.h"

#include "base/PostedTask.h"
#include "board/BoardModel.h"
#include "card_detail_views/GoalEditing.h"
#include "card_detail_views/PaneColor.h"
#include "card_detail_views/PaneFont.h"
#include "card_detail_views/ui/MarkdownEditorSheet.h"
#include "card_detail_views/ui/PaneButton.h"
#include "look/ui/SheetPresenter.h"
#include "look/ui/ThemedLabel.h"
#include "platform/SizeScale.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

namespace tolvan {
namespace {

// The characters of each kept line, and the height of those lines together, rounded up to whole
// pixels.
struct LaidOut {
    QStringList lines;
    int height = 0;
};

// Lays the text out at the width, line by line, keeping the first lines only.
LaidOut layOut(const QString& text, const QFont& font, int width, QTextLayout* layout = nullptr) {
    // Callers that only measure use this local layout, while paintEvent passes its own so that it
    // can draw the lines afterwards.
    QTextLayout local;
    QTextLayout& lines = layout ? *layout : local;
    QString shown = text;
    // The layout breaks lines at the line separator only.
    shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // One character replaced one, so positions in the laid out text are also valid in the original
    // text, which the line extraction below depends on.
    lines.setText(shown);
    lines.setFont(font);
    QTextOption option(Qt::AlignLeading);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    lines.setTextOption(option);
    const qreal extra = scaledPoints(3);
    LaidOut result;
    qreal y = 0;
    lines.beginLayout();
    // Text past the last permitted line is never given a line, so it adds no height and is not
    // drawn.
    for (int count = 0; count < GoalFace::maximumLines; ++count) {
        QTextLine line = lines.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(std::max(1, width));
        // The extra space goes only between lines: four lines of 16 with an extra of 3 give 4 * 16
        // + 3 * 3 = 73.
        if (count > 0)
            y += extra;
        line.setPosition(QPointF(0, y));
        y += line.height();
        // The piece is cut from the original text, and a newline that falls within the line's
        // range is dropped.
        result.lines.append(text.mid(line.textStart(), line.textLength()).remove(QLatin1Char('\n')));
    }
    lines.endLayout();
    result.height = static_cast<int>(std::ceil(y));
    return result;
}

} // namespace

GoalFace::GoalFace(QWidget* parent)
    : QAbstractButton(parent) {
    setObjectName(QStringLiteral("goalFace"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setGoal(std::nullopt);
}

// A new goal can wrap to another number of lines, so the layout must ask for the height again, and
// the repaint is needed even when the size stays the same.
void GoalFace::setGoal(std::optional<QString> goal) {
    m_goal = std::move(goal);
    setAccessibleName(faceText());
    updateGeometry();
    update();
}

// Only a missing goal brings up the hint. A goal that is present is shown as it is, even if empty.
QString GoalFace::faceText() const {
    return m_goal ? *m_goal : GoalTexts::hint;
}

const QFont& GoalFace::faceFont() const {
    return m_goal ? PaneFont::body() : PaneFont::control();
}

QStringList GoalFace::shownLines(int width) const {
    return layOut(faceText(), faceFont(), width).lines;
}

int GoalFace::heightForWidth(int width) const {
    return std::max(layOut(faceText(), faceFont(), width).height, QFontMetrics(faceFont()).height());
}

// The height is worked out for at least 200 scaled pixels, so a face that is still very narrow
// does not ask for the height of heavily wrapped text.
QSize GoalFace::sizeHint() const {
    const int width = std::max(this->width(), scaledPixels(200));
    return {scaledPixels(200), heightForWidth(width)};
}

// The width may shrink to nothing, but one line's height is kept.
QSize GoalFace::minimumSizeHint() const {
    return {0, QFontMetrics(faceFont()).height()};
}

void GoalFace::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    QTextLayout layout;
    layOut(faceText(), faceFont(), width(), &layout);
    painter.setPen((m_goal ? PaneColor::primaryText : PaneColor::secondaryText).resolve(palette()));
    painter.setClipRect(rect());
    layout.draw(&painter, QPointF(0, 0));
}

GoalRow::GoalRow(BoardModel& board, QWidget* parent)
    : QWidget(parent)
    , m_board(&board)
    , m_title(new ThemedLabel(QStringLiteral("Goal"), PaneColor::primaryText, this))
    , m_edit(new PaneButton(PaneButton::Variant::quiet, {{QString(), QStringLiteral("Edit…")}}, this))
    , m_face(new GoalFace(this))
    , m_sheets(new SheetPresenter(this)) {
    setObjectName(QStringLiteral("goalRowContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(scaledPixels(8));
    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    m_title->setObjectName(QStringLiteral("goalTitle"));
    m_title->setFont(PaneFont::paneTitle());
    m_edit->setObjectName(QStringLiteral("goalEditButton"));
    header->addWidget(m_title, 0, Qt::AlignVCenter);
    header->addStretch(1);
    header->addWidget(m_edit, 0, Qt::AlignVCenter);
    column->addLayout(header);
    column->addWidget(m_face);
    connect(m_edit, &QAbstractButton::clicked, this, [this] { setEditingGoal(true); });
    connect(m_face, &QAbstractButton::clicked, this, [this] { setEditingGoal(true); });
}

GoalRow::~GoalRow() {
    // A sheet still open goes with the row and writes nothing.
    m_sheets->close();
}

// A sheet that is already open is left alone, because it works on its own copy of the earlier
// card.
void GoalRow::setCard(const Card& card) {
    m_card = card;
    m_face->setGoal(card.goal);
}

MarkdownEditorSheet* GoalRow::editor() const {
    return qobject_cast<MarkdownEditorSheet*>(m_sheets->sheet());
}

// Asking for the present state does nothing, so a second click cannot present a second sheet.
// Without a card the flag stays false.
void GoalRow::setEditingGoal(bool editing) {
    if (editing == m_editing)
        return;
    if (editing && !m_card)
        return;
    // The flag is set before presenting, so that the callback that clears it has the last word
    // whenever it runs.
    m_editing = editing;
    if (editing)
        presentEditor();
    else
        m_sheets->close();
}

// A card must be set, which setEditingGoal has checked.
void GoalRow::presentEditor() {
    // The card the sheet is for, as it is now: the pane may be handed another before Save.
    const Card card = *m_card;
    const QPointer<BoardModel> board = m_board;
    // The save captures the board pointer and the card but not the row, so it does not depend on
    // what the row shows later.
    auto save = [board, card](const QString& draft) {
        const std::optional<QString> goal = goalToStore(draft);
        startOn(board.data(), [goal, card](BoardModel& model) { return model.setGoal(goal, card); });
    };
    // The last callback clears the editing flag. If it stayed set, setEditingGoal(true) would
    // return early and the editor could not be opened again.
    m_sheets->present(
        [card, save](QWidget* parent) -> QDialog* {
            // A card without a goal starts the editor with an empty draft.
            return new MarkdownEditorSheet({goalSheetTitle(card), GoalTexts::subtitle, GoalTexts::placeholder},
                                           card.goal.value_or(QString()), save, {}, parent);
        },
        [this] { m_editing = false; });
}

} // namespace tolvan
