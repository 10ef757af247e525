/*
 * Draws card faces and drives a live column view to check what a face shows and how it answers the
 * pointer. The picture tests need no stored cards: gallery() fills in the inputs by hand,
 * layoutCardFace() measures them and the delegate paints the result into an image. The other tests
 * store cards through the fixture, call load() so the model knows them, show a BoardColumnView and
 * send Qt events straight to the viewport of its list. They take the positions for those events
 * from the delegate's own rectangles, so the view must be sized, shown and given a round of events
 * before any geometry is read.
 */
#include "support/BoardModelFixture.h"

#include "board_views/BoardColumnModel.h"
#include "board_views/CardDragging.h"
#include "board_views/ui/BoardColumnView.h"
#include "board_views/ui/CardFaceDelegate.h"
#include "look/ui/ThemedLabel.h"
#include "platform/symbols/SymbolImage.h"
#include "store/TaxonomyRepository.h"
#include "support/Screenshots.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <QDropEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace tolvan::test {
namespace {

// A gallery of faces drawn by the column's painter: every status, every marker, chips, deadlines of every
// urgency, a running session, a hovered face, a selected one and folders that need repair.
std::vector<CardFaceInputs> gallery(const QDateTime& now) {
    // The name doubles as the id, so two faces made with the same name would share an id. Whatever
    // is not set here keeps the defaults of CardFaceInputs.
    auto make = [&](const QString& name, CardStatus status, Priority priority) {
        CardFaceInputs inputs;
        inputs.card.id = name;
        inputs.card.displayName = name;
        inputs.card.displayPath = u"/Volumes/Archive/Clients/"_qs + name;
        inputs.card.status = status;
        inputs.card.priority = priority;
        return inputs;
    };
    const Tag client{u"T1"_qs, u"client"_qs, u"#1BAF7A"_qs};
    const Tag writing{u"T2"_qs, u"writing"_qs, u"#E87BA4"_qs};
    const Project website{u"P"_qs, u"Website"_qs, u"#EB6834"_qs};
    std::vector<CardFaceInputs> faces;

    CardFaceInputs notStarted = make(u"Onboarding notes"_qs, CardStatus::notStarted, Priority::thisWeek);
    // Deadlines are offsets from the given time, between five days ahead and three days past, so
    // each face keeps its urgency whatever the clock says.
    notStarted.card.deadline = now.addDays(5);
    notStarted.tags = {client};
    notStarted.workspaceState = WorkspaceState::onAnotherDesktop;
    faces.push_back(notStarted);

    CardFaceInputs running = make(u"Acme relaunch"_qs, CardStatus::inProgress, Priority::now);
    running.card.title = u"Ship the relaunch copy"_qs;
    running.project = website;
    running.isTimerRunning = true;
    running.canToggleTimer = true;
    running.elapsed = 3725;
    running.card.deadline = now;
    running.tags = {client, writing};
    running.progress = ChecklistProgress{2, 5};
    running.workspaceState = WorkspaceState::onThisDesktop;
    faces.push_back(running);

    CardFaceInputs hovered = make(u"Quarterly review"_qs, CardStatus::inProgress, Priority::today);
    // Hover and selection are plain inputs at this level, so one painted face can show both
    // without a pointer or a model.
    hovered.isHovering = true;
    hovered.startFocus = StartFocus::focus(StartFocus::Arrival::alreadyThere());
    hovered.canStartFocus = true;
    hovered.workspaceState = WorkspaceState::onThisDesktop;
    hovered.card.deadline = now.addDays(-1);
    hovered.isSelected = true;
    faces.push_back(hovered);

    CardFaceInputs waiting = make(u"Contract from legal"_qs, CardStatus::waiting, Priority::next);
    waiting.card.deadline = now.addDays(-3);
    // A running timer on a card that is not in progress and is already late, so the strip is also
    // seen away from the usual status.
    waiting.isTimerRunning = true;
    waiting.canToggleTimer = true;
    waiting.elapsed = 59;
    waiting.workspaceState = WorkspaceState::desktopMissing;
    faces.push_back(waiting);

    CardFaceInputs complete = make(u"Invoices 2025"_qs, CardStatus::complete, Priority::later);
    // Past its deadline but finished, with a full checklist, so the picture shows how a late date
    // looks once the work is done.
    complete.card.deadline = now.addDays(-2);
    complete.progress = ChecklistProgress{3, 3};
    complete.tags = {writing};
    faces.push_back(complete);

    CardFaceInputs missing = make(u"Old drafts"_qs, CardStatus::waiting, Priority::later);
    // Here the card itself says its folder is missing. The next face leaves that flag alone and
    // reports the trouble through its resolution instead, so the two ways in are drawn separately.
    missing.card.isMissing = true;
    faces.push_back(missing);

    CardFaceInputs unreachable = make(u"Shared photos"_qs, CardStatus::notStarted, Priority::later);
    CardResolution locked;
    locked.availability = CardResolution::Availability::unreachable;
    unreachable.resolution = locked;
    unreachable.card.title = u"A title long enough to take the two lines a face gives a name, and more"_qs;
    faces.push_back(unreachable);
    return faces;
}

class CardFacesViewTest : public BoardModelFixture {
protected:
    // The palette belongs to the whole application and outlives a test, so a look left behind
    // would colour the tests that follow. A default QPalette drops it before the fixture goes
    // down.
    void TearDown() override {
        QApplication::setPalette(QPalette());
        BoardModelFixture::TearDown();
    }

    // The point is in the target's own coordinates. sendEvent() delivers at once and does not take
    // ownership, so the event can live on the stack and its handlers have run when this returns.
    static void send(QWidget* target, QEvent::Type type, const QPoint& point) {
        // Qt reports the buttons as they are after the event: a release still names the left
        // button as its cause, but no button is held any more.
        QMouseEvent event(type, QPointF(point), target->mapToGlobal(QPointF(point)), Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
};

// The body holds no expectation of its own; its result is one picture for each look.
TEST_F(CardFacesViewTest, theGalleryOfFacesInBothLooks) {
    const double width = 270;
    CardFaceDelegate faces(nullptr);
    const CardFaceFonts fonts = CardFaceFonts::from(QApplication::font());
    const Calendar calendar = Calendar::current();
    // One reading of the clock serves both the inputs and the layout, so a deadline of today
    // cannot slip to another day between them.
    const QDateTime now = clock.now();
    const auto inputs = gallery(now);
    std::vector<CardFaceLayout> layouts;
    // Sixteen pixels above the first face and fifteen after each one: faces of 60 and 80 pixels
    // give 16 + 75 + 95 = 186. The painting loop steps by the same numbers, and changing them in
    // one place only would cut off faces or leave a blank strip.
    double height = 16;
    for (const auto& face : inputs) {
        layouts.push_back(layoutCardFace(face, width, fonts, now, calendar, u"/home/ann"_qs));
        height += layouts.back().face.height() + 15;
    }
    for (Appearance appearance : {Appearance::light, Appearance::dark}) {
        const QPalette palette = boardPalette(appearance);
        // The extra 32 pixels are a margin of 16 on either side. A new QImage starts with
        // undefined pixels, so it has to be filled before anything is painted.
        QImage image(QSize(int(width) + 32, int(height)), QImage::Format_ARGB32_Premultiplied);
        image.fill(columnFill(CardStatus::inProgress).resolve(appearance, palette));
        QPainter painter(&image);
        double y = 16;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            // Restoring the painter puts the origin back at the top of the image. Without it each
            // translation would add to the one before, while y already counts from the top.
            painter.save();
            painter.translate(16, y);
            faces.paintFace(painter, layouts[i], inputs[i].card, inputs[i].isSelected, palette);
            painter.restore();
            y += layouts[i].face.height() + 15;
        }
        painter.end();
        saveScreenshot(QPixmap::fromImage(image), u"card-faces-"_qs + lookName(appearance));
    }
}

TEST_F(CardFacesViewTest, everySymbolOfTheFaceIsBundled) {
    // The list is kept by hand: a symbol newly used by a face is covered only once it is added
    // here.
    const QStringList names{u"flag.fill"_qs,
                            u"flag"_qs,
                            u"sun.max"_qs,
                            u"calendar"_qs,
                            u"macwindow"_qs,
                            u"macwindow.on.rectangle"_qs,
                            u"exclamationmark.triangle"_qs,
                            u"play.circle"_qs,
                            u"stop.circle"_qs,
                            u"clock.badge.exclamationmark"_qs,
                            u"exclamationmark.triangle.fill"_qs,
                            u"questionmark.folder"_qs,
                            u"lock.slash"_qs};
    // Each symbol takes 48 pixels plus a gap of 8, with one more gap at the left: thirteen names
    // make 13 * 56 + 8 = 736 pixels.
    QImage strip(QSize(int(names.size()) * 56 + 8, 64), QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::white);
    QPainter painter(&strip);
    int x = 8;
    for (const QString& name : names) {
        // An expectation rather than an assertion, so one run names all the symbols that are
        // lacking.
        EXPECT_TRUE(hasSymbol(name)) << name.toStdString();
        const QPixmap pixmap = symbolPixmap(name, 48, Qt::black);
        EXPECT_FALSE(pixmap.isNull()) << name.toStdString();
        painter.drawPixmap(x, 8, pixmap);
        x += 56;
    }
    painter.end();
    saveScreenshot(QPixmap::fromImage(strip), u"card-face-symbols"_qs);
}

TEST_F(CardFacesViewTest, aCardDraggedInThisProcessMovesToTheColumnItIsDroppedOn) {
    const Card moving = addCard(u"moving"_qs, CardStatus::notStarted, 1);
    addCard(u"staying"_qs, CardStatus::waiting, 1);
    ASSERT_TRUE(load());
    BoardColumnView column(model.get(), CardStatus::waiting, ProjectFilter::any(), true);
    column.resize(300, 600);
    column.show();
    // Gives the list a chance to lay out its rows; visualRect() is of use only after that.
    QApplication::processEvents();
    CardListView* list = column.listView();
    // Row 0 is the staying card, since the moving one is still in another status and this column
    // shows the waiting cards.
    const QRect face = CardFaceDelegate::faceRect(list->visualRect(column.columnModel()->index(0)));

    // The events keep a bare pointer to this data, so it has to outlive both the enter and the
    // drop.
    const auto data = cardDragData(moving);
    QDragEnterEvent enter(face.center(), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(enter.dropAction(), Qt::MoveAction);
    // Lower half of the only card: after it.
    const QPoint below(20, face.bottom() - 2);
    QDropEvent drop(QPointF(below), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // The move arrives some time after the drop is accepted. Asserting the two rows first also
    // keeps the next line from reading past the end of the list.
    ASSERT_TRUE(waitUntil([&] { return column.columnModel()->rowCount() == 2; }));
    EXPECT_EQ(column.columnModel()->cards()[1].id, moving.id);
    EXPECT_EQ(model->picture().card(moving.id)->status, CardStatus::waiting);
}

TEST_F(CardFacesViewTest, theRunningFaceShowsItsStripAndItsStopButtonEndsTheSession) {
    Card card = makeCard(u"Plan"_qs, CardStatus::inProgress, 1);
    card.priority = Priority::now;
    card.deadline = clock.now().addDays(1);
    storeCard(card);
    awaitOrThrow(database->run(&TaxonomyRepository::insertProject, Project{u"P"_qs, u"Website"_qs, u"#2A78D6"_qs}));
    // The fixture's id is the name in capitals. This statement goes past the model, so it must
    // come after the project is stored and before load().
    execute(u"UPDATE cards SET project_id = 'P' WHERE id = 'PLAN'"_qs);
    ASSERT_TRUE(load());
    // Takes the card from the model, because the local copy knows nothing of the project set by
    // the statement above.
    awaitOrThrow(timer->start(*model->picture().card(card.id)));
    ASSERT_TRUE(timer->isRunning(card.id));

    BoardColumnView column(model.get(), CardStatus::inProgress, ProjectFilter::any(), true);
    column.resize(300, 400);
    column.show();
    QApplication::processEvents();
    CardListView* list = column.listView();
    const QModelIndex index = column.columnModel()->index(0);
    const QRect face = CardFaceDelegate::faceRect(list->visualRect(index));
    // These rectangles count from the face's own corner, so each use below adds face.topLeft() to
    // reach the viewport.
    const CardFaceLayout laidOut = list->faceDelegate()->layout(index, face.width());
    ASSERT_TRUE(laidOut.stripRect);
    EXPECT_EQ(laidOut.border, CardFaceColor::runningBorder);
    // The row is as high as its face with the strip and the chip row.
    EXPECT_EQ(list->visualRect(index).height(), CardFaceDelegate::gapAbove + int(laidOut.face.height()));
    saveScreenshotsInBothLooks(column, u"board-column-running"_qs);

    // The stop button and the detail row tell what they are.
    auto tooltipAt = [&](const QPointF& inFace) {
        const QPoint point = (QPointF(face.topLeft()) + inFace).toPoint();
        // Sending the help event directly skips the wait for a resting pointer, and the text can
        // be read as soon as the call returns.
        QHelpEvent help(QEvent::ToolTip, point, list->viewport()->mapToGlobal(point));
        QApplication::sendEvent(list->viewport(), &help);
        return QToolTip::text();
    };
    EXPECT_EQ(tooltipAt(laidOut.stopRect.center()), u"Stop Focus on this card"_qs);
    EXPECT_EQ(tooltipAt(laidOut.detailRect.center()), card.displayPath);
    EXPECT_EQ(tooltipAt(laidOut.markerRect.center()), u"Priority: Now"_qs);
    QToolTip::hideText();

    // A click elsewhere on the face selects it.
    const QPoint name = (QPointF(face.topLeft()) + laidOut.nameRect.center()).toPoint();
    send(list->viewport(), QEvent::MouseButtonPress, name);
    send(list->viewport(), QEvent::MouseButtonRelease, name);
    EXPECT_EQ(model->selectedCardID(), card.id);
    // Cleared so that the click below can show whether it selects anything; the earlier selection
    // would hide that.
    model->setSelectedCardID(std::nullopt);

    // A click on the stop button ends the session and does not select the card (the view still remembers the
    // earlier press on it).
    const QPoint stop = (QPointF(face.topLeft()) + laidOut.stopRect.center()).toPoint();
    send(list->viewport(), QEvent::MouseButtonPress, stop);
    send(list->viewport(), QEvent::MouseButtonRelease, stop);
    ASSERT_TRUE(waitUntil([&] { return !timer->isRunning(card.id); }));
    EXPECT_EQ(model->selectedCardID(), std::nullopt);
    // The layout is asked for afresh on each try, since the strip goes only when the end of the
    // session has reached the column.
    ASSERT_TRUE(waitUntil([&] { return !list->faceDelegate()->layout(index, face.width()).stripRect; }));
}

TEST_F(CardFacesViewTest, hoveringAFaceMarksOnlyThatCard) {
    addCard(u"one"_qs, CardStatus::notStarted, 1);
    addCard(u"two"_qs, CardStatus::notStarted, 2);
    ASSERT_TRUE(load());
    BoardColumnView column(model.get(), CardStatus::notStarted, ProjectFilter::any(), true);
    column.resize(300, 400);
    column.show();
    QApplication::processEvents();
    CardListView* list = column.listView();
    const QRect second = CardFaceDelegate::faceRect(list->visualRect(column.columnModel()->index(1)));
    QMouseEvent move(QEvent::MouseMove, QPointF(second.center()),
                     list->viewport()->mapToGlobal(QPointF(second.center())), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &move);
    // The delegate holds one hovered id and inputs() compares rows with it, so both rows are
    // checked: a mark set on all rows would pass the first check alone.
    EXPECT_EQ(list->faceDelegate()->hoveredCardID(), u"TWO"_qs);
    EXPECT_TRUE(list->faceDelegate()->inputs(column.columnModel()->index(1)).isHovering);
    EXPECT_FALSE(list->faceDelegate()->inputs(column.columnModel()->index(0)).isHovering);
    // In the gap above a face the pointer is over no face.
    const QPoint gap(20, second.top() - 4);
    // Four pixels above the face still belong to the second card's row, so the hover must follow
    // the face and not the row. The point stays clear of the first face only while the gap is at
    // least that high.
    QMouseEvent inGap(QEvent::MouseMove, QPointF(gap), list->viewport()->mapToGlobal(QPointF(gap)), Qt::NoButton,
                      Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &inGap);
    EXPECT_EQ(list->faceDelegate()->hoveredCardID(), std::nullopt);
}

} // namespace
} // namespace tolvan::test
