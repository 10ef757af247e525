// The desktop switcher opening: from the toggle (the hot key's, no button) to the first complete paint of the new
// "Workspaces" panel, 440 by 540 offscreen, over 20 desktops (12 with a card) and 2,000 cards of which 300 are
// shortlisted; against a bare frameless window holding a QListView of the same 320 texts, made, shown and painted
// in the same round. The panel closes and both windows go between rounds, outside the times.
//
// Afterwards, while a Focus session runs, the per-second status pass must rebuild no rows.
#include "BenchBoard.h"
#include "PairedRatio.h"

#include "base/VirtualClock.h"
#include "board/BoardModel.h"
#include "desktops/Pause.h"
#include "desktops/WorkspaceBindings.h"
#include "desktops/WorkspaceModel.h"
#include "store/CardRepository.h"
#include "store/SQLiteConnection.h"
#include "support/FakeSpaceProvider.h"
#include "switcher/WorkspaceSwitcherController.h"
#include "switcher/ui/SwitcherPanel.h"
#include "switcher/ui/SwitcherPlatform.h"
#include "timing/TimerModel.h"

#include <QApplication>
#include <QCoroTask>
#include <QImage>
#include <QListView>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QVBoxLayout>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {
using namespace tolvan;

// Measures opening the switcher panel against a plain list window, then checks that a running
// timer leaves its rows alone. Store fills a temporary database and joins bindings, workspaces and
// board on one virtual clock; the controller in main works on those models. Opening and closing
// share one toggle, so each step must leave the panel as the next expects it. The exit code comes
// from the timer check, not from the ratio.
constexpr int cardCount = 2000;
constexpr int desktopCount = 20;
constexpr int boundDesktops = 12;

class Store {
public:
    Store() {
        const QString path = m_root.filePath(QStringLiteral("Tolvan.sqlite"));
        // The callback fills the tables and m_cards together, so the bindings below can pick their
        // cards by index.
        auto database = bench::openStore(path, [this](SQLiteConnection& c) { fill(c); });
        const QString defaultsPath = m_root.filePath(QStringLiteral("standard.json"));
        m_bindings = std::make_unique<WorkspaceBindings>(Defaults(defaultsPath));
        m_workspaces = std::make_unique<WorkspaceModel>(m_provider, *m_bindings, clockPause(m_clock), m_clock);
        m_board = std::make_unique<bench::BenchBoard>(std::move(database), defaultsPath, m_clock, *m_workspaces,
                                                      QStringLiteral("bench.switcher-open"));
        // Waits until the board has loaded the cards, so that no loading is left to run into the
        // first opening.
        QCoro::waitFor(m_board->model().reload());
        // Shortlisted cards on the first desktops, so the shortlist loses them.
        for (int s = 0; s < boundDesktops; ++s)
            m_bindings->bind(m_cards[s * 20].id, test::FakeSpaceProvider::spaceUUID(s), m_clock.now());
        // The bindings were written straight to m_bindings, so the workspace model is told to read
        // them again.
        m_workspaces->reloadBindings();
    }

    BoardModel& board() { return m_board->model(); }
    WorkspaceModel& workspaces() { return *m_workspaces; }
    TimerModel& timer() { return m_board->timer(); }
    VirtualClock& clock() { return m_clock; }
    const QList<Card>& cards() const { return m_cards; }

private:
    void fill(SQLiteConnection& connection) {
        // One transaction for all the inserts; without it SQLite would commit each of the 2,000
        // separately.
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        const QDateTime created = QDateTime::fromSecsSinceEpoch(1'640'000'000, Qt::UTC);
        for (int i = 0; i < cardCount; ++i) {
            const bool shortlisted = i % 20 < 3; // 300 of 2,000
            const CardStatus status = shortlisted && i % 2 == 0 ? CardStatus::inProgress : CardStatus::notStarted;
            const Priority priority = shortlisted && i % 2 == 1 ? Priority::now : static_cast<Priority>(1 + i % 4);
            const QString name = QStringLiteral("Card folder %1").arg(i * 7919 % cardCount);
            // The number is padded to twelve digits to fill the last group of the ID: card 5 ends
            // in 000000000005.
            const Card card(QStringLiteral("4F1C2A7E-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')),
                            QByteArray("bookmark"), m_root.filePath(name), name, status, priority, std::nullopt,
                            std::nullopt, double(i), false, created, created);
            CardRepository::insertCard(connection, card);
            m_cards.append(card);
        }
        connection.execute(QStringLiteral("COMMIT"));
    }

    // Members are destroyed in reverse order, so the board goes before the workspace model, that
    // before the bindings, and the clock, provider and directory they use go last.
    QTemporaryDir m_root;
    VirtualClock m_clock{QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)};
    test::FakeSpaceProvider m_provider{desktopCount};
    std::unique_ptr<WorkspaceBindings> m_bindings;
    std::unique_ptr<WorkspaceModel> m_workspaces;
    std::unique_ptr<bench::BenchBoard> m_board;
    QList<Card> m_cards;
};

SwitcherPanel* openPanel() {
    // A closed panel can stay among the top-level widgets until its deferred delete runs, so only
    // a visible one counts. The callers use the result unchecked and must have opened the panel
    // first.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* panel = qobject_cast<SwitcherPanel*>(top); panel && panel->isVisible())
            return panel;
    return nullptr;
}

void dropClosedWindows() {
    // processEvents alone does not carry out deferred deletes when no event loop is running, so
    // they are sent explicitly. Otherwise closed windows could pile up from round to round.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

double since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    // Must come before the QApplication, which picks its platform plugin when it is constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Store store;
    SwitcherPlatform platform(SwitcherPlatform::Services{});
    WorkspaceSwitcherController switcher(store.workspaces(), store.board(), nullptr, nullptr, {}, nullptr,
                                         platform.platform());
    // The panel pointer is tested before its visibility because there may be no panel before the
    // first show.
    const auto toggle = [&] {
        if (switcher.panel() && switcher.panel()->isVisible())
            switcher.close();
        else
            switcher.show(nullptr);
    };

    // The same texts the panel lists: every desktop's label and every shortlisted card's name.
    toggle();
    QStringList texts;
    for (const WorkspaceRow& row : switcher.state()->rows())
        texts.append(row.label);
    for (const ShortlistRow& card : switcher.state()->cards())
        texts.append(card.label);
    // The panel's real size is used for the floor's window and the image too, so both sides paint
    // the same area.
    const QSize size = openPanel()->size();
    std::printf("listed: %lld desktops, %lld cards; panel %dx%d\n",
                static_cast<long long>(switcher.state()->rows().size()),
                static_cast<long long>(switcher.state()->cards().size()), size.width(), size.height());
    // Closes the panel again, since the first toggle inside a round has to open it.
    toggle();
    dropClosedWindows();

    // Allocated once and shared by both sides, so its cost is in neither time.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    constexpr int rounds = 31;
    std::vector<double> floors, ours, ratios;
    for (int round = 0; round < rounds; ++round) {
        const auto floor = [&] {
            const auto start = std::chrono::steady_clock::now();
            auto window = std::make_unique<QWidget>(nullptr, Qt::Tool | Qt::FramelessWindowHint);
            auto* layout = new QVBoxLayout(window.get());
            layout->setContentsMargins(0, 0, 0, 0);
            auto* list = new QListView(window.get());
            // The model belongs to the list and the list to the window, so the one reset below
            // frees all of them.
            list->setModel(new QStringListModel(texts, list));
            layout->addWidget(list);
            window->resize(size);
            window->show();
            // render paints at once into the image, so the time does not depend on when a paint
            // event would arrive.
            window->render(&image);
            const double ms = since(start);
            window.reset();
            dropClosedWindows();
            return ms;
        };
        const auto open = [&] {
            const auto start = std::chrono::steady_clock::now();
            toggle();
            openPanel()->render(&image);
            // Read before the closing toggle, which keeps closing and deletion out of the result.
            const double ms = since(start);
            toggle();
            dropClosedWindows();
            return ms;
        };
        double f = 0;
        double o = 0;
        // The side that goes first alternates, so neither always gains from what the other has
        // warmed up: of 31 rounds, the floor leads 16.
        if (round % 2 == 0) {
            f = floor();
            o = open();
        } else {
            o = open();
            f = floor();
        }
        floors.push_back(f);
        ours.push_back(o);
        // The ratio is taken within a round, where both sides met similar conditions. Its median
        // can differ from the ratio of the medians: floors 1, 2, 4 and ours 3, 4, 20 have medians
        // 2 and 4, but ratios 3, 2, 5 with median 3.
        ratios.push_back(o / f);
    }
    bench::report("switcher-open", "frameless window with a QListView of the texts", "switcher toggle to painted",
                  rounds, {bench::median(floors), bench::median(ours), bench::median(ratios)});

    // While Focus runs the status pass follows the timer each second; the rows are not built again.
    toggle();
    QCoro::waitFor(store.timer().start(store.cards()[5], 1500));
    // Lets work queued by the opening and the timer's start finish before the counters are read;
    // otherwise it would be counted as part of the five seconds.
    QCoreApplication::processEvents();
    const std::int64_t rows = switcher.rowBuilds();
    const std::int64_t statuses = switcher.statusBuilds();
    // Moves the virtual clock in single seconds, so each tick is passed separately and nothing
    // waits in real time.
    for (int second = 0; second < 5; ++second)
        store.clock().advance(std::chrono::seconds(1));
    QCoreApplication::processEvents();
    std::printf("during 5 seconds of Focus: %lld status passes, %lld row passes (0 expected)\n",
                static_cast<long long>(switcher.statusBuilds() - statuses),
                static_cast<long long>(switcher.rowBuilds() - rows));
    // Status passes must have increased as well, because unchanged row builds would prove nothing
    // if the timer had never ticked.
    const bool quiet = switcher.rowBuilds() == rows && switcher.statusBuilds() > statuses;
    toggle();
    dropClosedWindows();
    return quiet ? 0 : 1;
}
