// The Folder pane over a card folder of 10,000 entries (1,000 folders, 9,000 files). Ours: from the model's listing
// to the first complete paint of the open pane, 380 by 760 offscreen inside a scroll area as in the card detail
// pane; floor: a bare QListView of the same 10,000 names, built from them and painted at the same size in the same
// round. Then the pointer moved over the pane's rows: how many rows each move repaints.
//
// The closing ratio is the median, over rounds that each run the floor and ours one right after the other, of
// ours / floor within the round.
#include "DetailPaneBench.h"
#include "PairedRatio.h"

#include "base/VirtualClock.h"
#include "card_detail/CardDetailModel.h"
#include "card_detail_views/ui/FolderBrowserSection.h"
#include "folders/SecurityScopedBookmark.h"
#include "platform/Workspace.h"
#include "store/CardRepository.h"
#include "store/Database.h"
#include "store/SQLiteConnection.h"
#include "support/DatabaseFixture.h"

#include <QApplication>
#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QMouseEvent>
#include <QScrollArea>
#include <QStringListModel>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

namespace {
using namespace tolvan;

constexpr int folders = 1000;
constexpr int files = 9000;
const QSize paneSize(380, 760);

// The store with one card whose folder holds the entries.
class Store {
public:
    Store() {
        const QString path = m_root.filePath(QStringLiteral("Tolvan.sqlite"));
        auto connection = test::openStoreFile(path);
        const QString folder = m_root.filePath(QStringLiteral("Big folder"));
        QDir().mkpath(folder);
        for (int f = 0; f < folders; ++f)
            QDir().mkpath(folder + QStringLiteral("/Drafts %1").arg(f));
        for (int f = 0; f < files; ++f) {
            QFile file(folder + QStringLiteral("/report %1 of the quarter.txt").arg(f));
            file.open(QIODevice::WriteOnly);
        }
        const QDateTime created = QDateTime::fromSecsSinceEpoch(1'640'000'000, Qt::UTC);
        m_card = Card(QStringLiteral("4F1C2A7E-0000-4000-8000-000000000001"),
                      SecurityScopedBookmark::create(QUrl::fromLocalFile(folder)), folder, QStringLiteral("Big folder"),
                      CardStatus::inProgress, Priority::today, std::nullopt, std::nullopt, 0, false, created, created);
        CardRepository::insertCard(*connection, m_card);
        m_database = std::make_shared<Database>(std::move(connection), path, std::nullopt);
    }
    TolvanServices services() const {
        return TolvanServices{AppGroupContainer{}, m_database,
                              DatabaseChangeNotifier(QStringLiteral("bench.folder-pane-paint")), MigrationOutcome{}};
    }
    const Card& card() const { return m_card; }
    Clock& clock() { return m_clock; }

private:
    QTemporaryDir m_root;
    VirtualClock m_clock{QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC)};
    std::shared_ptr<Database> m_database;
    Card m_card;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Store store;
    bench::QuietWorkspace workspace;
    CardDetailModel detail(
        store.services(), [](const QString&) {}, workspace, store.clock());
    QCoro::waitFor(detail.load(store.card()));
    const CardDetailModel::FolderListing listing = detail.folderListing();
    if (listing.entries.size() != folders + files) {
        std::fprintf(stderr, "the listing holds %lld entries\n", static_cast<long long>(listing.entries.size()));
        return 1;
    }
    QImage image(paneSize, QImage::Format_ARGB32_Premultiplied);
    const PaneDisclosure::Binding open{[] { return true; }, [](bool) {}};

    const auto ours = [&] {
        QScrollArea scroll;
        scroll.setWidgetResizable(true);
        scroll.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll.setWidget(new FolderBrowserSection(detail, open, nullptr));
        bench::paintAt(scroll, paneSize, image);
    };
    const auto floor = [&] {
        QStringList names;
        names.reserve(listing.entries.size());
        for (const FolderEntry& entry : listing.entries)
            names.append(entry.name);
        QStringListModel model(names);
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

    // The pointer over the rows: each move from one row to the next repaints those two.
    QScrollArea scroll;
    scroll.setWidgetResizable(true);
    auto* section = new FolderBrowserSection(detail, open, nullptr);
    scroll.setWidget(section);
    bench::paintAt(scroll, paneSize, image);
    QCoreApplication::processEvents();
    FolderEntryList* list = section->list();
    int mostPainted = 0;
    for (int row = 0; row < 20; ++row) {
        const QPointF at = list->rowRect(row).center();
        QMouseEvent move(QEvent::MouseMove, at, list->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list, &move);
        QCoreApplication::processEvents();
        if (row > 0)
            mostPainted = std::max(mostPainted, list->rowsPaintedLast());
    }
    std::printf("rows repainted by a move of the pointer to the next row: at most %d\n", mostPainted);
    bench::report("folder-pane-paint", "QListView", "Folder pane", rounds, result);
    return mostPainted == 2 ? 0 : 1;
}
