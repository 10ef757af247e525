/*
 * Follows send-to-folder requests from the provider to the finished report, using the fixture's
 * board model and real files, with start-up and desktop notifications faked. The provider keeps a
 * list of open requests; each waits for start-up, then gets a controller with a panel, and
 * commit() on that controller starts the run. Much of this happens in later turns of the event
 * loop, so the tests poll with waitUntil before reading a result. Cards have to be stored and
 * loaded before a request can offer them.
 */
#include "support/BoardModelFixture.h"

#include "base/PostedTask.h"
#include "folders/FolderContentsNotice.h"
#include "platform/desktop/DesktopNotification.h"
#include "services/ui/QuickActionProvider.h"
#include "services/ui/SendToFolderPanelController.h"
#include "services/ui/SendToFolderService.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>

namespace tolvan {
namespace {

// The app as the services see it: a start-up that finishes when told, and the fixture's board or none.
class FakeApp final : public QObject, public ServicesApp {
public:
    BoardModel* boardModel = nullptr;
    // Two separate switches: started holds start() back while it is false, and startupFails hides
    // the board even though start() completes.
    bool started = true;
    bool startupFails = false;
    int boardShown = 0;

    // Looks at the flag again after each yield to the event loop, so a test can set it later and
    // the waiting request goes on. If it is already true, nothing is yielded.
    QCoro::Task<> start() override {
        while (!started)
            co_await yieldToEventLoop(this);
    }
    // A failed start-up shows itself as a null board, not as an error from start().
    BoardModel* board() const override { return startupFails ? nullptr : boardModel; }
    void showBoardWindow(std::uint32_t) override { ++boardShown; }
    QObject* lifetime() override { return this; }
};

// Keeps the texts in the order they were sent, so a test can check both how many there were and
// what they said.
class RecordingNotifier final : public DesktopNotifying {
public:
    QStringList bodies;
    void notify(const QString& body) override { bodies.append(body); }
};

class SendToFolderServiceTest : public test::BoardModelFixture {
protected:
    void SetUp() override {
        BoardModelFixture::SetUp();
        app.boardModel = model.get();
    }
    // Services are children of the provider, so resetting it ends them while the board model they
    // work on is still there.
    void TearDown() override {
        provider.reset();
        BoardModelFixture::TearDown();
    }
    // The file is closed, and so flushed, when it goes out of scope here; the caller can use the
    // path at once.
    QString writeSource(const QString& name, const QByteArray& bytes = "bytes") {
        const QString path = sources + u'/' + name;
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    // No value from sendToFolder() means the request was accepted, not that a panel exists. The
    // wait covers the gap until the newest request has both its controller and its panel.
    SendToFolderPanelController* openPanel(const QList<QUrl>& items) {
        EXPECT_EQ(provider->sendToFolder(items), std::nullopt);
        EXPECT_TRUE(test::waitUntil([&] {
            const auto open = provider->openRequests();
            return !open.isEmpty() && open.back()->controller() && open.back()->controller()->panel();
        }));
        return provider->openRequests().back()->controller();
    }

    // app and notifier come before provider because its initialiser uses both: members are built
    // in this order and destroyed in reverse.
    FakeApp app;
    RecordingNotifier notifier;
    std::unique_ptr<QuickActionProvider> provider = std::make_unique<QuickActionProvider>(app, &notifier);
    QString sources = test::makeTempDirectory(u"sources"_qs);
};

TEST_F(SendToFolderServiceTest, offersActiveCardsByFolderNameWithTheirProjectsAndAvailability) {
    execute(u"INSERT INTO projects (id, name, color) VALUES ('P', 'Household', '#112233')"_qs);
    Card reports = makeCard(u"Reports"_qs);
    // Title and folder name differ so that the expected Reports proves the candidate is named
    // after the folder.
    reports.title = u"Quarterly"_qs;
    reports.projectID = u"P"_qs;
    storeCard(reports);
    // A card whose project row went away behind the board's back.
    execute(u"INSERT INTO projects (id, name, color) VALUES ('GONE', 'Gone', '#112233')"_qs);
    Card orphan = makeCard(u"Orphan"_qs, CardStatus::inProgress, 1);
    orphan.projectID = u"GONE"_qs;
    storeCard(orphan);
    // Enforced foreign keys would keep the card and its project consistent. Switching them off for
    // this one delete leaves the card pointing at a project that is gone.
    execute(u"PRAGMA foreign_keys = OFF"_qs);
    execute(u"DELETE FROM projects WHERE id = 'GONE'"_qs);
    execute(u"PRAGMA foreign_keys = ON"_qs);
    Card archived = makeCard(u"Old"_qs, CardStatus::complete, 2);
    archived.archivedAt = clock.now();
    storeCard(archived);
    addCard(u"Missing"_qs, CardStatus::waiting, 3);
    // Removed before load(), so the board already knows that the folder is missing.
    QDir(folderPath(u"Missing"_qs)).removeRecursively();
    ASSERT_TRUE(load());

    // The archived card is left out, the orphan is offered without a project, and the missing
    // folder stays in the list but marked unavailable.
    EXPECT_EQ(SendToFolderService::candidates(*model),
              (QList<DestinationCandidate>{{u"REPORTS"_qs, u"Reports"_qs, u"Household"_qs, true},
                                           {u"ORPHAN"_qs, u"Orphan"_qs, std::nullopt, true},
                                           {u"MISSING"_qs, u"Missing"_qs, std::nullopt, false}}));
}

TEST_F(SendToFolderServiceTest, aRequestDuringStartUpWaitsAndAfterAFailedStartUpShowsNothing) {
    addCard(u"Taxes"_qs);
    ASSERT_TRUE(load());
    app.started = false;
    EXPECT_EQ(provider->sendToFolder({QUrl::fromLocalFile(writeSource(u"a.txt"_qs))}), std::nullopt);
    QApplication::processEvents();
    ASSERT_EQ(provider->openRequests().size(), 1);
    // The request is listed but has no controller yet, because it is still waiting in start().
    EXPECT_EQ(provider->openRequests()[0]->controller(), nullptr);
    app.started = true;
    ASSERT_TRUE(test::waitUntil([&] { return provider->openRequests()[0]->controller() != nullptr; }));
    EXPECT_TRUE(provider->openRequests()[0]->controller()->panel()->isVisible());
    provider->openRequests()[0]->dismiss();
    EXPECT_TRUE(provider->openRequests().isEmpty());

    // start() completes this time but board() gives null, so the request has to leave the list by
    // itself, without a dismiss().
    app.startupFails = true;
    EXPECT_EQ(provider->sendToFolder({QUrl::fromLocalFile(writeSource(u"b.txt"_qs))}), std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return provider->openRequests().isEmpty(); }));
    // An ended service may remain a child of the provider for a while, so either no child or one
    // that has ended will do.
    EXPECT_TRUE(provider->findChildren<SendToFolderService*>().isEmpty() ||
                provider->findChildren<SendToFolderService*>().front()->hasEnded());
}

TEST_F(SendToFolderServiceTest, aRunCopiesOnTheQueueReportsAndTellsTheOpenFolder) {
    addCard(u"Taxes"_qs);
    ASSERT_TRUE(load());
    QSignalSpy notices(&FolderContentsNotice::shared(), &FolderContentsNotice::folderContentsDidChange);
    SendToFolderPanelController* controller = openPanel({QUrl::fromLocalFile(writeSource(u"receipt.pdf"_qs, "pdf"))});
    controller->commit();
    // The phase is already running when commit() returns. The copy finishes later, which is why
    // the reported phase is waited for.
    EXPECT_EQ(controller->model().phase(), SendToFolderModel::Phase::running);
    ASSERT_TRUE(test::waitUntil([&] { return controller->model().phase() == SendToFolderModel::Phase::reported; }));
    EXPECT_EQ(controller->model().reportSummary(), u"1 item sent to Taxes."_qs);
    QFile copied(folderPath(u"Taxes"_qs) + u"/receipt.pdf"_qs);
    ASSERT_TRUE(copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), "pdf");
    // One run gives one notice, and its argument is the URL of the card's folder.
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices.front().front().toUrl().toLocalFile(), folderPath(u"Taxes"_qs));
}

TEST_F(SendToFolderServiceTest, aRemovedCardRefusesEveryItemWithoutReloadOrNotice) {
    addCard(u"Taxes"_qs);
    ASSERT_TRUE(load());
    QSignalSpy notices(&FolderContentsNotice::shared(), &FolderContentsNotice::folderContentsDidChange);
    SendToFolderPanelController* controller =
        openPanel({QUrl::fromLocalFile(writeSource(u"a.txt"_qs)), QUrl::fromLocalFile(writeSource(u"b.txt"_qs))});
    // The card goes only after the panel has opened, so the panel still offers a destination that
    // the reloaded board no longer has.
    execute(u"DELETE FROM cards"_qs);
    ASSERT_TRUE(load());
    // Attached after the load above, so that only a reload caused by commit() would be counted.
    QSignalSpy loading(model.get(), &BoardModel::isLoadingChanged);
    controller->commit();
    // Checked without waiting: with no destination, the report is complete before commit()
    // returns.
    EXPECT_EQ(controller->model().phase(), SendToFolderModel::Phase::reported);
    ASSERT_EQ(controller->model().reportLines().size(), 2);
    for (const RelocationReport::Line& line : controller->model().reportLines())
        EXPECT_EQ(line.title, u"The destination folder could not be read"_qs);
    EXPECT_EQ(controller->model().reportSummary(),
              u"Nothing was sent to the card \u2014 2 items could not be moved."_qs);
    // Lets anything still queued arrive first, so that a count of zero does not merely mean too
    // early.
    QApplication::processEvents();
    EXPECT_EQ(notices.count(), 0);
    EXPECT_EQ(loading.count(), 0);
}

TEST_F(SendToFolderServiceTest, escapeDuringARunClosesThePanelWhileTheCopyCompletesAndTheNoticeFollows) {
    addCard(u"Taxes"_qs);
    ASSERT_TRUE(load());
    QSignalSpy notices(&FolderContentsNotice::shared(), &FolderContentsNotice::folderContentsDidChange);
    // 256 << 20 is 268,435,456 bytes, enough to keep the copy going after the panel is dismissed.
    SendToFolderPanelController* controller =
        openPanel({QUrl::fromLocalFile(writeSource(u"large.bin"_qs, QByteArray(256 << 20, 'x')))});
    // Becomes null if the panel is deleted, so the last check can accept a deleted panel as well
    // as a hidden one.
    QPointer<QWidget> panel(controller->panel());
    // The event loop's longest stall while the copy runs on the queue's worker.
    QElapsedTimer sinceTick;
    qint64 longestStall = 0;
    QTimer ticker;
    // restart() returns the milliseconds since the last tick. Ticks are due every 5 ms, so a
    // blocked event loop shows up as one long gap, which must stay below 100.
    QObject::connect(&ticker, &QTimer::timeout, [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
    sinceTick.start();
    ticker.start(5);
    controller->commit();
    // The request leaves the list at once, while the copy goes on without it; the notice awaited
    // below marks its end.
    provider->openRequests().back()->dismiss();
    EXPECT_TRUE(provider->openRequests().isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return notices.count() == 1; }, 20000));
    ticker.stop();
    EXPECT_LT(longestStall, 100);
    EXPECT_EQ(QFileInfo(folderPath(u"Taxes"_qs) + u"/large.bin"_qs).size(), 256 << 20);
    EXPECT_TRUE(!panel || !panel->isVisible());
}

TEST_F(SendToFolderServiceTest, theProviderAnswersRequestLinesAndNotifiesItsRefusals) {
    ASSERT_TRUE(load());
    const QString folder = test::makeTempDirectory(u"Plans"_qs);
    const QString gone = test::makeTempDirectory(u"Gone"_qs);
    QDir(gone).removeRecursively();
    // Builds the text form of a request, so answer() is tested with the same line format that
    // ServicesRequest writes.
    const auto line = [](const char* verb, const QList<QUrl>& items) {
        ServicesRequest request;
        request.verb = verb;
        request.items = items;
        return request.line();
    };
    const QUrl a = QUrl::fromLocalFile(writeSource(u"a.txt"_qs));
    const QUrl b = QUrl::fromLocalFile(writeSource(u"b.txt"_qs));

    // One folder among the items is enough: it becomes the only card, and the two files are passed
    // over without a notification.
    EXPECT_EQ(provider->answer(line(ServicesRequest::addToBoard, {a, b, QUrl::fromLocalFile(folder)})), "ok");
    EXPECT_EQ(app.boardShown, 1);
    ASSERT_TRUE(test::waitUntil([&] { return model->cards().size() == 1; }));
    EXPECT_EQ(model->cards()[0].displayPath, folder);
    EXPECT_TRUE(notifier.bodies.isEmpty());

    // The second path no longer exists, so no folder is left in the selection and the whole
    // request is refused.
    EXPECT_EQ(provider->answer(line(ServicesRequest::addToBoard, {a, QUrl::fromLocalFile(gone)})),
              "Tolvan tracks folders, not files. Select a folder instead.");
    EXPECT_EQ(provider->answer(line(ServicesRequest::sendToFolder, {})), "Tolvan could not read the selection.");
    EXPECT_EQ(provider->answer(line(ServicesRequest::sendToFolder, {QUrl(u"https://example.com/a"_qs)})),
              "Tolvan could not read the selection.");
    EXPECT_EQ(provider->answer("nonsense"), "Tolvan could not read the selection.");
    // One notification for each of the four refusals above; the accepted request added none.
    EXPECT_EQ(notifier.bodies.size(), 4);
    EXPECT_EQ(notifier.bodies[0], u"Tolvan tracks folders, not files. Select a folder instead."_qs);

    // The answer tells only that the request was accepted, and the request is already counted as
    // open by then.
    EXPECT_EQ(provider->answer(line(ServicesRequest::sendToFolder, {a})), "ok");
    EXPECT_EQ(provider->openRequests().size(), 1);
}

} // namespace
} // namespace tolvan
