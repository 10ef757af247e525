// The board window's body offscreen with 2,000 cards in four columns (500 each), from the model's ready picture to
// the first complete paint, against a bare QListView with the same number of rows of the same texts, made and
// painted the same way in the same run. The cards' faces show what faces show on a working board: a third carry a
// deadline, a fifth a project, a quarter two tags, some a title of their own, so that their chips, dots and
// folder names are measured and drawn too. A second figure scrolls a 500-card column through its length by half a
// viewport at a time, repainting at each step, and gives the time of one such frame (a frame takes 16 ms at 60 Hz).
//
// Each closing ratio is the median, over rounds that each run the floor and ours one right after the other, of
// ours / floor within the round.
#include "BenchBoard.h"
#include "PairedRatio.h"

#include "base/VirtualClock.h"
#include "board/BoardModel.h"
#include "board/NoWorkspaces.h"
#include "board_views/BoardColumnModel.h"
#include "board_views/ui/BoardColumnView.h"
#include "board_views/ui/BoardView.h"
#include "board_views/ui/ColumnRow.h"
#include "folders/SecurityScopedBookmark.h"
#include "store/CardRepository.h"
#include "store/SQLiteConnection.h"
#include "store/TaxonomyRepository.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QHBoxLayout>
#include <QListView>
#include <QScrollBar>

#include <QStringListModel>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

#include <cstdio>
#include <memory>

namespace {
using namespace tolvan;

constexpr int cardCount = 2000;
const QSize windowSize(1180, 760);

class Board {
public:
    Board() {
        const QString path = m_root.filePath(QStringLiteral("Tolvan.sqlite"));
        m_board = std::make_unique<bench::BenchBoard>(bench::openStore(path, [this](SQLiteConnection& c) { fill(c); }),
                                                      m_root.filePath(QStringLiteral("standard.json")), m_clock,
                                                      m_desktops, QStringLiteral("bench.board-paint"));
        QCoro::waitFor(m_board->model().reload());
    }

    BoardModel* model() const { return &m_board->model(); }
    // The texts the board shows, column by column.
    QStringList texts() const {
        QStringList names;
        for (CardStatus status : allCardStatuses()) {
            for (const Card& card : m_board->model().columnCards(status, ProjectFilter::any()))
                names.append(card.name());
        }
        return names;
    }

private:
    void fill(SQLiteConnection& connection) {
        connection.execute(QStringLiteral("BEGIN IMMEDIATE"));
        const QDateTime created = QDateTime::fromSecsSinceEpoch(1'690'000'000, Qt::UTC);
        QStringList projectIDs;
        for (int p = 0; p < 5; ++p) {
            const Project project{QStringLiteral("7A3B1C2D-0000-4000-8000-%1").arg(p, 12, 10, QLatin1Char('0')),
                                  QStringLiteral("Project %1").arg(p), QStringLiteral("#2A78D6")};
            TaxonomyRepository::insertProject(connection, project);
            projectIDs.append(project.id);
        }
        QStringList tagIDs;
        for (const QString& name : {QStringLiteral("client"), QStringLiteral("review"), QStringLiteral("writing")})
            tagIDs.append(TaxonomyRepository::findOrCreateTag(connection, name).tag.id);
        const QDateTime now = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        for (int i = 0; i < cardCount; ++i) {
            const QString name = QStringLiteral("Card folder %1").arg(i);
            const QString folder = m_root.filePath(name);
            QDir().mkpath(folder);
            Card card(QStringLiteral("4F1C2A7E-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')),
                      SecurityScopedBookmark::create(QUrl::fromLocalFile(folder)), folder, name,
                      allCardStatuses()[std::size_t(i % 4)], allPriorities()[std::size_t(i % 5)],
                      i % 5 == 0 ? std::optional(projectIDs[(i / 5) % 5]) : std::nullopt,
                      i % 3 == 0 ? std::optional(now.addDays(i % 11 - 3)) : std::nullopt, double(i), false, created,
                      created.addSecs(i));
            if (i % 7 == 0)
                card.title = QStringLiteral("Draft the notes for meeting %1").arg(i);
            CardRepository::insertCard(connection, card);
            if (i % 4 == 0) {
                TaxonomyRepository::attachTag(connection, tagIDs[i % 3], card.id);
                TaxonomyRepository::attachTag(connection, tagIDs[(i + 1) % 3], card.id);
            }
        }
        connection.execute(QStringLiteral("COMMIT"));
    }

    QTemporaryDir m_root;
    VirtualClock m_clock{QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)};
    NoWorkspaces m_desktops;
    std::unique_ptr<bench::BenchBoard> m_board;
};

// Made, laid out and painted completely into an image, as the first frame of a window would be.
void firstPaint(QWidget& widget) {
    widget.resize(windowSize);
    widget.show();
    QImage image(windowSize, QImage::Format_ARGB32_Premultiplied);
    widget.render(&image);
}

int scrollThrough(QAbstractScrollArea& area) {
    QScrollBar* bar = area.verticalScrollBar();
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    int frames = 0;
    for (int value = 0; value <= bar->maximum(); value += area.viewport()->height() / 2) {
        bar->setValue(value);
        area.render(&image);
        ++frames;
    }
    return frames;
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Board board;
    const QStringList texts = board.texts();
    if (texts.size() != cardCount) {
        std::fprintf(stderr, "the board holds %lld cards, not %d\n", qlonglong(texts.size()), cardCount);
        return 1;
    }
    constexpr int rounds = 15;

    const auto paint = bench::pairedRatio(
        rounds,
        [&] {
            QStringListModel model(texts);
            QListView list;
            list.setModel(&model);
            firstPaint(list);
        },
        [&] {
            BoardView view(board.model());
            firstPaint(view);
        });
    bench::report("board-paint", "bare QListView", "board view", rounds, paint);

    BoardColumnView column(board.model(), CardStatus::notStarted, ProjectFilter::any(), true);
    column.resize(300, 700);
    column.show();
    std::vector<double> frameTimes;
    for (int round = 0; round < rounds; ++round) {
        int frames = 0;
        auto run = [&] { frames = scrollThrough(*column.listView()); };
        const double ms = bench::millisecondsOf(run);
        frameTimes.push_back(ms / std::max(frames, 1));
    }
    std::printf("scroll: 500-card column %.3f ms per frame (median of %d runs through the column)\n",
                bench::median(frameTimes), rounds);
    return 0;
}
