// Drags and drops on the real app's board, made with the pointer of the run's X display (xdotool), as a user makes
// them: a card from one column to another, and a file from another application onto a card.
#include "AppProcessFixture.h"

#include "folders/SecurityScopedBookmark.h"

#include <QThread>

namespace tolvan {
namespace {

// Where things are in the board window at its default size, from the window's top left (the flat board of four
// columns, each about 282 points wide from x = 10, under the menu bar and the board's top bar; the first card's face
// from about y = 128; the columns narrow once the inspector opens beside them).
constexpr QPoint firstNotStartedCard(150, 150);
constexpr QPoint inProgressColumn(400, 400);

class AppDragTest : public test::AppProcessFixture {
protected:
    void SetUp() override {
        AppProcessFixture::SetUp();
        if (IsSkipped())
            return;
        if (QStandardPaths::findExecutable(u"xdotool"_qs).isEmpty())
            GTEST_SKIP() << "xdotool is not installed (scripts/install-deps installs it)";
        cards = test::makeTempDirectory(u"app-cards"_qs);
        // A key combination typed at a window that went away before its release can leave a modifier down on the
        // display (and its key repeating into the focused field), which would turn the drags below into other gestures.
        run(u"xdotool"_qs, {u"keyup"_qs, u"ctrl"_qs, u"shift"_qs, u"alt"_qs, u"super"_qs, u"q"_qs});
    }

    // Leaves a database with one card in Not Started whose folder exists; its id.
    QString leaveCard(const QString& name) {
        QDir().mkpath(container());
        ::chmod(QFile::encodeName(container()).constData(), 0700);
        const QString folder = cards + u'/' + name;
        QDir().mkpath(folder);
        auto connection = test::openStoreFile(databasePath());
        const QDateTime made = QDateTime::currentDateTimeUtc().addDays(-1);
        const Card card(text::newIdentifier(), SecurityScopedBookmark::create(QUrl::fromLocalFile(folder)), folder,
                        name, CardStatus::notStarted, Priority::later, std::nullopt, std::nullopt, 1.0, false, made,
                        made);
        CardRepository::insertCard(*connection, card);
        return card.id;
    }
    std::optional<CardStatus> storedStatus(const QString& id) {
        auto connection = test::openStoreFile(databasePath());
        for (const Card& card : CardRepository::cards(*connection)) {
            if (card.id == id)
                return card.status;
        }
        return std::nullopt;
    }

    // Launches the app and waits until its board shows the loaded cards; the board window's id.
    QString launchAndShowBoard() {
        launch();
        waitUntilReady(container());
        const QString board = boardWindowId();
        run(u"xdotool"_qs, {u"windowactivate"_qs, u"--sync"_qs, QString::number(board.toULongLong(nullptr, 16))});
        QThread::msleep(1200); // the first load and the window manager's placement
        return board;
    }

    // One xdotool run: the steps as given.
    static void pointer(const QStringList& steps) { run(u"xdotool"_qs, steps); }
    // Moves the pointer in small steps from one point of a window to a point of another, as a hand does (a drag
    // needs movement to start and to be followed), then releases the button.
    static QStringList dragSteps(qulonglong fromWindow, QPoint from, qulonglong toWindow, QPoint to) {
        QStringList steps{u"mousemove"_qs,
                          u"--window"_qs,
                          QString::number(fromWindow),
                          QString::number(from.x()),
                          QString::number(from.y()),
                          u"sleep"_qs,
                          u"0.3"_qs,
                          u"mousedown"_qs,
                          u"1"_qs,
                          u"sleep"_qs,
                          u"0.3"_qs};
        for (int i = 1; i <= 4; ++i) {
            steps << u"mousemove"_qs << u"--window"_qs << QString::number(fromWindow)
                  << QString::number(from.x() + 6 * i) << QString::number(from.y() + 6 * i) << u"sleep"_qs << u"0.1"_qs;
        }
        for (int i = 1; i <= 8; ++i) {
            const QPoint at = to - (to - from) * (8 - i) / 8;
            steps << u"mousemove"_qs << u"--window"_qs << QString::number(toWindow) << QString::number(at.x())
                  << QString::number(at.y()) << u"sleep"_qs << u"0.1"_qs;
        }
        steps << u"sleep"_qs << u"0.3"_qs << u"mouseup"_qs << u"1"_qs;
        return steps;
    }

    QString cards;
};

TEST_F(AppDragTest, aCardDraggedFromNotStartedToInProgressIsStoredThere) {
    const QString id = leaveCard(u"Quarterly report"_qs);
    const qulonglong board = launchAndShowBoard().toULongLong(nullptr, 16);
    ASSERT_NE(board, 0u);
    pointer(dragSteps(board, firstNotStartedCard, board, inProgressColumn));
    EXPECT_TRUE(test::waitUntil([&] { return storedStatus(id) == CardStatus::inProgress; }, 5000))
        << "the card stayed " << (storedStatus(id) ? storedValue(*storedStatus(id)).toStdString() : "gone");
    screenshot(u"app-card-dragged-to-in-progress"_qs);
}

TEST_F(AppDragTest, aFileDroppedFromAnotherApplicationOnACardIsCopiedAndTheOriginalStays) {
    leaveCard(u"Reports"_qs);
    const QString looseFolder = test::makeTempDirectory(u"downloads"_qs);
    const QString file = looseFolder + u"/notes.txt"_qs;
    {
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write("notes\n");
    }
    const qulonglong board = launchAndShowBoard().toULongLong(nullptr, 16);
    ASSERT_NE(board, 0u);

    // The other application's window, in the bottom right corner of the screen, clear of the first card.
    QProcess source;
    source.setProcessChannelMode(QProcess::SeparateChannels);
    QProcessEnvironment sourceEnvironment = QProcessEnvironment::systemEnvironment();
    sourceEnvironment.insert(u"QT_QPA_PLATFORM"_qs, u"xcb"_qs);
    source.setProcessEnvironment(sourceEnvironment);
    source.start(QStringLiteral(TOLVAN_FILE_DRAG_SOURCE), {file, u"1030"_qs, u"620"_qs});
    ASSERT_TRUE(source.waitForStarted(5000));
    QString sourceWindow;
    ASSERT_TRUE(test::waitUntil(
        [&] {
            sourceWindow =
                run(u"xdotool"_qs, {u"search"_qs, u"--onlyvisible"_qs, u"--name"_qs, u"File drag source"_qs});
            return !sourceWindow.isEmpty();
        },
        10000))
        << "the drag source never showed its window";
    QThread::msleep(500);
    const qulonglong sourceId = sourceWindow.split(u'\n').front().toULongLong();

    pointer(dragSteps(sourceId, QPoint(120, 80), board, firstNotStartedCard));
    ASSERT_TRUE(source.waitForFinished(10000)) << "the drag never ended";
    const QString answer = QString::fromLocal8Bit(source.readAllStandardOutput()).trimmed();
    EXPECT_EQ(answer, u"dropped: copy"_qs);
    EXPECT_TRUE(QFileInfo::exists(file)) << "the original went";

    // The board asks for the folder of the loose file.
    EXPECT_TRUE(test::waitUntil(
        [&] {
            const QString windows =
                run(u"xdotool"_qs, {u"search"_qs, u"--onlyvisible"_qs, u"--pid"_qs, QString::number(app.processId())});
            return windows.split(u'\n', Qt::SkipEmptyParts).size() >= 2;
        },
        5000))
        << "no confirmation for the dropped file";
    QThread::msleep(300);
    screenshot(u"app-file-dropped-on-card"_qs);
}

} // namespace
} // namespace tolvan
