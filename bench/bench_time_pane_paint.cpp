// The Time pane over a card of 50,000 sessions (40,000 on-desktop visits spread over two years, 10,000 focus
// sessions), under TZ=America/New_York. Ours: from the model's sessions to the first complete paint of the open
// pane, 380 by 760 offscreen inside a scroll area as in the card detail pane; floor: a bare QListView (its items of
// one size) over a QStringListModel of as many row texts as sessions (made once, before the rounds), built and
// painted at the same size in the same round. Then one tick of the running clock with these sessions: what it costs,
// and that the list paints nothing for it.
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
#include "card_detail_views/ui/SessionTimeList.h"
#include "card_detail_views/ui/SessionsSection.h"
#include "folders/SecurityScopedBookmark.h"
#include "platform/Workspace.h"
#include "store/CardRepository.h"
#include "store/SQLiteConnection.h"
#include "store/TimeSessionRepository.h"
#include "support/PaintCounter.h"
#include "timing/TimerModel.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QImage>
#include <QListView>
#include <QScrollArea>
#include <QStringListModel>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {
using namespace tolvan;
using namespace std::chrono_literals;

constexpr int visits = 40000;
constexpr int focusSessions = 10000;
const QSize paneSize(380, 760);

// The store with one card and its sessions, and a board over it.
class Store {
public:
    Store() {
        const QString path = m_root.filePath(QStringLiteral("Tolvan.sqlite"));
        m_board = std::make_unique<bench::BenchBoard>(bench::openStore(path, [this](SQLiteConnection& c) { fill(c); }),
                                                      m_root.filePath(QStringLiteral("standard.json")), m_clock,
                                                      m_desktops, QStringLiteral("bench.time-pane-paint"));
        QCoro::waitFor(m_board->model().reload());
    }

    TolvanServices services() const { return m_board->services(); }
    BoardModel& board() { return m_board->model(); }
    TimerModel& timer() { return m_board->timer(); }
    const Card& card() const { return m_card; }
    VirtualClock& clock() { return m_clock; }

private:
    void fill(SQLiteConnection& connection) {
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        const QDateTime created = QDateTime::fromSecsSinceEpoch(1'640'000'000, Qt::UTC);
        const QString folder = m_root.filePath(QStringLiteral("Timed card"));
        QDir().mkpath(folder);
        m_card = Card(QStringLiteral("4F1C2A7E-0000-4000-8000-000000000001"),
                      SecurityScopedBookmark::create(QUrl::fromLocalFile(folder)), folder, QStringLiteral("Timed card"),
                      CardStatus::inProgress, Priority::today, std::nullopt, std::nullopt, 0, false, created, created);
        CardRepository::insertCard(connection, m_card);
        // Two years: a visit about every 26 minutes, a focus session every 105.
        const qint64 span = 2 * 365 * 86400;
        for (int s = 0; s < visits + focusSessions; ++s) {
            const bool visit = s < visits;
            const qint64 at = visit ? qint64(s) * span / visits : qint64(s - visits) * span / focusSessions + 900;
            const QDateTime start = created.addSecs(at);
            TimeSessionRepository::insertSession(
                connection, TimeSession(QStringLiteral("6B000000-0000-4000-8000-%1").arg(s, 12, 10, QLatin1Char('0')),
                                        m_card.id, start, start.addSecs(visit ? 420 : 1500),
                                        visit ? TimeSession::Source::automatic : TimeSession::Source::manual, 1.0,
                                        std::nullopt, visit ? std::nullopt : std::optional<qint64>(1500)));
        }
        connection.execute(QStringLiteral("COMMIT"));
    }

    QTemporaryDir m_root;
    VirtualClock m_clock{QDateTime::fromSecsSinceEpoch(1'710'000'000, Qt::UTC)};
    NoWorkspaces m_desktops;
    std::unique_ptr<bench::BenchBoard> m_board;
    Card m_card;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("TZ", "America/New_York");
    QApplication app(argc, argv);
    Store store;
    bench::QuietWorkspace workspace;
    CardDetailModel detail(
        store.services(), [](const QString&) {}, workspace, store.clock());
    QCoro::waitFor(detail.load(store.card()));
    if (detail.sessions().size() != visits + focusSessions) {
        std::fprintf(stderr, "the model holds %lld sessions\n", static_cast<long long>(detail.sessions().size()));
        return 1;
    }
    QImage image(paneSize, QImage::Format_ARGB32_Premultiplied);
    const PaneDisclosure::Binding open{[] { return true; }, [](bool) {}};
    // As many row texts as sessions.
    QStringList texts;
    texts.reserve(visits + focusSessions);
    for (int row = 0; row < visits + focusSessions; ++row)
        texts.append(
            QStringLiteral("Mar %1, 2024 at 9:%2 AM · 25m").arg(row % 28 + 1).arg(row % 60, 2, 10, QLatin1Char('0')));

    const auto ours = [&] {
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setWidget(new SessionsSection(detail, store.board(), store.card(), open, nullptr, store.clock()));
        bench::paintAt(scroll, paneSize, image);
    };
    const auto floor = [&] {
        QStringListModel model(texts);
        QListView view;
        view.setModel(&model);
        view.setUniformItemSizes(true);
        bench::paintAt(view, paneSize, image);
    };
    // One of each before measuring: the fonts, symbols and styles are made once.
    ours();
    floor();
    constexpr int rounds = 21;
    const bench::PairedRatio result = bench::pairedRatio(rounds, floor, ours);

    // A running focus session on the card, and the pane open over the sessions: each second of the timer repaints
    // the clock and nothing else.
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* section = new SessionsSection(detail, store.board(), store.card(), open, nullptr, store.clock());
    scroll.setWidget(section);
    bench::paintAt(scroll, paneSize, image);
    QCoro::waitFor(store.timer().start(store.card(), 1500));
    // The layout settles over a few turns (a wrapped day title measured at the first paint lays the list out again).
    for (int turn = 0; turn < 20; ++turn)
        QCoreApplication::processEvents();
    const SessionTimeList* list = section->list();
    const RunningClock* clock = section->runningClock();
    const tolvan::test::PaintCounter listPainted(*section->list());
    const tolvan::test::PaintCounter clockPainted(*section->runningClock());
    const int listPaints = listPainted.paints(list);
    const int clockPaints = clockPainted.paints(clock);
    constexpr int ticks = 200;
    std::vector<double> tickMs;
    for (int tick = 0; tick < ticks; ++tick) {
        const auto start = std::chrono::steady_clock::now();
        store.clock().advance(1s);
        QCoreApplication::processEvents();
        tickMs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    const double tick = bench::median(tickMs);
    std::printf("one tick of the running clock: %.3f ms (median of %d); clock painted %d times, list %d times\n", tick,
                ticks, clockPainted.paints(clock) - clockPaints, listPainted.paints(list) - listPaints);
    bench::report("time-pane-paint", "QListView", "Time pane", rounds, result);
    return tick < 1.0 && listPainted.paints(list) == listPaints ? 0 : 1;
}
