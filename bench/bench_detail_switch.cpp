// The card detail pane switching cards: two cards of 20,000 time sessions each (four in five on-desktop visits,
// spread over two years), 2,000 entries in each folder, 100 key files, 50 links and 30 tasks. Ours: the other card
// selected on the board until its pane (380 by 760 offscreen, default folds) has loaded it and painted completely;
// floor: that card's CardDetailModel::load awaited without a view, in the same round.
//
// The closing ratio is the median, over rounds that each run the floor and ours one right after the other, of
// ours / floor within the round.
#include "BenchBoard.h"
#include "DetailPaneBench.h"
#include "PairedRatio.h"

#include "base/VirtualClock.h"
#include "board/BoardModel.h"
#include "board/NoWorkspaces.h"
#include "card_detail/CardDetailModel.h"
#include "card_detail_views/ui/CardDetailView.h"
#include "folders/SecurityScopedBookmark.h"
#include "platform/Pasteboard.h"
#include "platform/Workspace.h"
#include "store/CardRepository.h"
#include "store/KeyFileRepository.h"
#include "store/LinkRepository.h"
#include "store/SQLiteConnection.h"
#include "store/TimeSessionRepository.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {
using namespace tolvan;

// Sessions are laid 3,150 s apart from one fixed start, so this count also sets the span: 20,000 ×
// 3,150 s is about 729 days.
constexpr int sessionsPerCard = 20000;
// Counts the task folders too: 30 of them plus 1,970 note files make the 2,000 direct entries of a
// card folder.
constexpr int entriesPerFolder = 2000;
// Key files are picked from the note files, so this must stay at or below entriesPerFolder -
// tasksPerCard.
constexpr int keyFilesPerCard = 100;
constexpr int linksPerCard = 50;
constexpr int tasksPerCard = 30;
const QSize paneSize(380, 760);

// Keeps copied text in memory, so nothing the pane copies during the run reaches the desktop's
// clipboard.
class QuietPasteboard : public Pasteboard {
public:
    void setText(const QString& text) override { m_text = text; }
    QString text() const override { return m_text; }

private:
    QString m_text;
};

class Store {
public:
    // Waiting for the reload runs an event loop, so the application object must exist before a
    // Store does. Once it returns, both cards can be selected on the board.
    Store() {
        const QString path = m_root.filePath(QStringLiteral("Tolvan.sqlite"));
        m_defaults = m_root.filePath(QStringLiteral("standard.json"));
        m_board =
            std::make_unique<bench::BenchBoard>(bench::openStore(path, [this](SQLiteConnection& c) { fill(c); }),
                                                m_defaults, m_clock, m_desktops, QStringLiteral("bench.detail-switch"));
        QCoro::waitFor(m_board->model().reload());
    }

    TolvanServices services() const { return m_board->services(); }
    BoardModel& board() { return m_board->model(); }
    const QList<Card>& cards() const { return m_cards; }
    Defaults defaults() const { return Defaults(m_defaults); }
    Clock& clock() { return m_clock; }

private:
    // Writes both cards in one transaction, which spares more than 40,000 inserts a commit each.
    // Folders and files are created before the bookmarks that point at them.
    void fill(SQLiteConnection& connection) {
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        const QDateTime created = QDateTime::fromSecsSinceEpoch(1'640'000'000, Qt::UTC);
        for (int c = 0; c < 2; ++c) {
            const QString name = QStringLiteral("Project folder %1").arg(c);
            const QString folder = m_root.filePath(name);
            QDir().mkpath(folder);
            for (int t = 1; t <= tasksPerCard; ++t) {
                const QString task =
                    folder + QStringLiteral("/%1-task-number-%2").arg(t, 2, 10, QLatin1Char('0')).arg(t);
                QDir().mkpath(task);
                QFile briefing(task + QStringLiteral("/BRIEFING.md"));
                briefing.open(QIODevice::WriteOnly);
                briefing.write("# Task\n\n- [ ] First step\n- [x] Second step\n");
            }
            // Numbering goes on where the task folders stop, so the names run from notes-0030.txt
            // to notes-1999.txt.
            for (int e = tasksPerCard; e < entriesPerFolder; ++e) {
                QFile file(folder + QStringLiteral("/notes-%1.txt").arg(e, 4, 10, QLatin1Char('0')));
                // Opening for writing is enough to create the empty file; the destructor closes
                // it.
                file.open(QIODevice::WriteOnly);
            }
            const Card card(QStringLiteral("4F1C2A7E-0000-4000-8000-%1").arg(c, 12, 10, QLatin1Char('0')),
                            SecurityScopedBookmark::create(QUrl::fromLocalFile(folder)), folder, name,
                            CardStatus::inProgress, Priority::today, std::nullopt, std::nullopt, double(c), false,
                            created, created);
            CardRepository::insertCard(connection, card);
            // Keeps insertion order, so index 0 or 1 in main is the card built with that c.
            m_cards.append(card);
            for (int k = 0; k < keyFilesPerCard; ++k) {
                // k from 0 to 99 gives notes-0030.txt to notes-0129.txt, all created by the loop
                // above.
                const QString file =
                    folder + QStringLiteral("/notes-%1.txt").arg(tasksPerCard + k, 4, 10, QLatin1Char('0'));
                // The last id group is one digit of c and eleven of k: card 1, item 7 ends in
                // 100000000007. Ids stay unique and well formed only while c has a single digit.
                ChecklistItem item{
                    QStringLiteral("5A000000-0000-4000-8000-%1%2").arg(c).arg(k, 11, 10, QLatin1Char('0')),
                    card.id,
                    SecurityScopedBookmark::create(QUrl::fromLocalFile(file)),
                    QFileInfo(file).fileName(),
                    k % 3 == 0,
                    false,
                    double(k)};
                KeyFileRepository::insertChecklistItem(connection, item);
            }
            for (int l = 0; l < linksPerCard; ++l) {
                // Titles repeat across the two cards, but the URL carries both the card and the
                // link number, so no two links share one.
                const auto added =
                    LinkRepository::addLink(connection, QStringLiteral("Link %1").arg(l),
                                            QStringLiteral("https://example.com/%1/%2").arg(c).arg(l), std::nullopt);
                LinkRepository::attachLink(connection, added.link.id, card.id);
            }
            // Two years of sessions, one every hour or so; four in five are on-desktop visits.
            for (int s = 0; s < sessionsPerCard; ++s) {
                const QDateTime start = created.addSecs(qint64(s) * 3150);
                // s = 0, 5, 10 and so on are manual, which makes 4,000 manual and 16,000 automatic
                // sessions per card. Both lengths, 420 s and 1,500 s, are shorter than the 3,150 s
                // step, so a card's sessions never overlap.
                const bool visit = s % 5 != 0;
                TimeSessionRepository::insertSession(
                    connection,
                    TimeSession(QStringLiteral("6B000000-0000-4000-8000-%1%2").arg(c).arg(s, 11, 10, QLatin1Char('0')),
                                card.id, start, start.addSecs(visit ? 420 : 1500),
                                visit ? TimeSession::Source::automatic : TimeSession::Source::manual, 1.0, std::nullopt,
                                visit ? std::nullopt : std::optional<qint64>(1500)));
            }
        }
        connection.execute(QStringLiteral("COMMIT"));
    }

    // Declared first and so destroyed last: the directory is removed only after m_board has gone.
    QTemporaryDir m_root;
    QString m_defaults;
    VirtualClock m_clock{QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)};
    NoWorkspaces m_desktops;
    std::unique_ptr<bench::BenchBoard> m_board;
    QList<Card> m_cards;
};

} // namespace

int main(int argc, char** argv) {
    // Has to precede QApplication, which picks its platform plugin while it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Store store;
    bench::QuietWorkspace workspace;
    QuietPasteboard pasteboard;
    BoardModel& board = store.board();
    const QList<Card> cards = store.cards();

    // Selected before the pane exists, so that the first measured switch, to cards[1], is a real
    // change.
    board.setSelectedCardID(cards[0].id);
    QWidget window;
    window.resize(paneSize);
    // Declared after its parent window, so it is destroyed first and the window never tries to
    // delete a child that lives on the stack.
    CardDetailView pane(
        board, CardDetailServices{workspace, pasteboard, store.clock(), nullptr, nullptr, store.defaults()}, &window);
    pane.resize(paneSize);
    window.show();
    QImage image(paneSize, QImage::Format_ARGB32_Premultiplied);
    // The id test matters just after a selection, when nothing may be loading yet and the model
    // can still hold the previous card.
    const auto shown = [&](const Card& card) {
        return !pane.isLoading() && !pane.detail().isLoading() && pane.detail().card() &&
               pane.detail().card()->id == card.id;
    };
    // Keeps the event loop turning in short slices, since loading finishes through it, and returns
    // only once the card is shown.
    const auto awaitShown = [&](const Card& card) {
        while (!shown(card))
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    };
    // Leaves the first load and the one-time setup it brings out of the measured rounds.
    awaitShown(cards[0]);

    // A model of its own, so the floor's loads leave the pane's model untouched.
    CardDetailModel floorModel(
        store.services(), [](const QString&) {}, workspace, store.clock());
    constexpr int rounds = 15;
    // Both sides of a round load the same card, the one the pane does not show; the next round the other one.
    int calls = 0;
    // Calls 0 and 1 give cards[1], calls 2 and 3 give cards[0], and so on. This holds only while
    // each side calls it exactly once per round; which side goes first makes no difference.
    const auto target = [&]() -> const Card& { return cards[(calls++ / 2 + 1) % 2]; };
    const auto result = bench::pairedRatio(
        rounds, [&] { QCoro::waitFor(floorModel.load(target())); },
        [&] {
            // Kept in a reference because a second call to target() would advance the counter and
            // break the pairing.
            const Card& card = target();
            board.setSelectedCardID(card.id);
            awaitShown(card);
            // Paints synchronously into the image, so the cost of the paint falls within the
            // measured time.
            window.render(&image);
        });
    bench::report("detail-switch", "CardDetailModel::load", "pane switch", rounds, result);
    return 0;
}
