// The switcher's rows loop: its desktop rows and card shortlist made from the board's cards and assigned to the
// panel's state, against the plainest loops that make the same output from keys and maps prepared beforehand.
//
// 2,000 active cards (300 in progress or of priority Now), 30 projects, 20 desktops of which 12 hold a card.
#include "PairedRatio.h"

#include "base/NaturalOrder.h"
#include "base/Text.h"
#include "store/ProjectPalette.h"
#include "switcher/SwitcherContent.h"
#include "switcher/SwitcherState.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace tolvan;

namespace {

// Times one rebuild of the switcher's lists against a hand-written build of the same lists. Both
// sides read one static Inputs; ours runs SwitcherContent and assigns to a SwitcherState, while
// the floor also uses Prepared, which points into Inputs. main compares the two outputs first,
// which also constructs both statics before any timed run. It then runs the registered benchmarks,
// counts change signals and ends with the paired ratio.
struct Inputs {
    QStringList spaces;
    QHash<QString, QString> cardBySpace;
    QSet<QString> boundCardIDs;
    QList<Card> cards;
    QList<Project> projects;
    std::optional<QString> timingCardID;

    Inputs() {
        const QDateTime made = QDateTime::fromSecsSinceEpoch(1'700'000'000, Qt::UTC);
        for (int p = 0; p < 30; ++p)
            projects.append({u"P"_qs + QString::number(p), u"Project "_qs + QString::number(p),
                             ProjectPalette::allSlots()[static_cast<std::size_t>(p % 8)].light});
        for (int i = 0; i < 2000; ++i) {
            // Remainders 0, 1 and 2 of each twenty qualify, even cards by status and odd ones by
            // priority: card 0 is in progress, card 1 is Now, card 2 is in progress.
            const bool shortlisted = i % 20 < 3; // 300 of 2,000
            const CardStatus status = shortlisted && i % 2 == 0 ? CardStatus::inProgress : CardStatus::notStarted;
            // Cards that are not Now cycle through the values 1 to 4, the in-progress ones
            // included: card 2 gets 3.
            const Priority priority = shortlisted && i % 2 == 1 ? Priority::now : static_cast<Priority>(1 + i % 4);
            // 7919 and 2000 share no factor, so the names are distinct and out of board order:
            // card 1 is folder 1919, card 2 is folder 1838. This gives the name comparison real
            // work.
            cards.append(Card(u"C"_qs + QString::number(i), QByteArray("b"), u"/cards/"_qs + QString::number(i),
                              u"Card folder "_qs + QString::number(i * 7919 % 2000), status, priority,
                              u"P"_qs + QString::number(i % 30), std::nullopt, i, false, made, made));
        }
        for (int s = 0; s < 20; ++s) {
            spaces.append(u"SPACE-"_qs + QString::number(s));
            if (s < 12) {
                const QString card = cards[s * 20].id; // shortlisted cards, so the shortlist loses them
                cardBySpace.insert(spaces.last(), card);
                boundCardIDs.insert(card);
            }
        }
        // Card 40 is bound to the third desktop, so the timing mark falls on a desktop row and on
        // no shortlist row. The current desktop, index 3, is a different row.
        timingCardID = cards[40].id;
    }
};

const Inputs& inputs() {
    static const Inputs made;
    return made;
}

// Ours: what the rows loop does after every change of what it read.
void ours() {
    const Inputs& in = inputs();
    // New on each call, so no call assigns over the lists an earlier one left behind.
    SwitcherState state;
    state.setRows(
        SwitcherContent::rows(in.spaces, in.spaces[3], in.cardBySpace, in.cards, in.projects, in.timingCardID, true));
    state.setCards(SwitcherContent::shortlist(in.cards, in.boundCardIDs, in.timingCardID, true));
    benchmark::DoNotOptimize(state.rows().size() + state.cards().size());
}

// The floor: keys, names and maps made beforehand; one walk, one stable sort, twenty rows.
struct Prepared {
    std::vector<NaturalOrder::Key> keys;
    std::vector<QString> names;
    QHash<QString, int> cardIndex;
    QHash<QString, const Project*> projectsByID;
    Prepared() {
        const Inputs& in = inputs();
        // Positions in keys and names equal the card's position in in.cards, so floorBuild can use
        // one int for all three.
        for (int i = 0; i < in.cards.size(); ++i) {
            keys.push_back(NaturalOrder::key(in.cards[i].name()));
            names.push_back(text::trimmedWhitespaceAndNewlines(in.cards[i].name()));
            cardIndex.insert(in.cards[i].id, i);
        }
        // Stores addresses of elements in the static Inputs. They hold because that list is const
        // and is never rebuilt; a copy of the list here would leave them dangling.
        for (const Project& project : in.projects)
            projectsByID.insert(project.id, &project);
    }
};

const Prepared& prepared() {
    static const Prepared made;
    return made;
}

struct FloorOutput {
    QList<WorkspaceRow> rows;
    QList<ShortlistRow> cards;
};

FloorOutput floorBuild() {
    const Inputs& in = inputs();
    const Prepared& pre = prepared();
    std::vector<int> picked;
    for (int i = 0; i < in.cards.size(); ++i) {
        const Card& card = in.cards[i];
        // The bound cards 0, 20, up to 220 all pass the first test and are dropped by the second,
        // which leaves 288 of the 300.
        if ((card.status == CardStatus::inProgress || card.priority == Priority::now) &&
            !in.boundCardIDs.contains(card.id))
            picked.push_back(i);
    }
    // Sorts positions instead of cards, by priority first and natural name order second. The order
    // must match SwitcherContent::shortlist exactly, as main compares the lists element by
    // element.
    std::stable_sort(picked.begin(), picked.end(), [&](int a, int b) {
        if (in.cards[a].priority != in.cards[b].priority)
            return in.cards[a].priority < in.cards[b].priority;
        return NaturalOrder::compareKeys(pre.keys[static_cast<std::size_t>(a)], pre.keys[static_cast<std::size_t>(b)]) <
               0;
    });
    FloorOutput out;
    for (int i : picked)
        out.cards.append({in.cards[i].id, pre.names[static_cast<std::size_t>(i)], in.timingCardID == in.cards[i].id});
    for (int s = 0; s < in.spaces.size(); ++s) {
        WorkspaceRow row;
        row.spaceUUID = in.spaces[s];
        row.isCurrent = s == 3;
        const auto bound = in.cardBySpace.constFind(in.spaces[s]);
        // Desktops 12 to 19 have no card and take a label from their position counted from one:
        // index 12 becomes Desktop 13.
        if (bound == in.cardBySpace.cend()) {
            row.label = u"Desktop "_qs + QString::number(s + 1);
            row.menu = WorkspaceRowMenu::unbound();
            out.rows.append(std::move(row));
            continue;
        }
        // A missing key would give 0 and silently show card 0. Each bound ID was taken from
        // in.cards, so the lookup finds it.
        const int index = pre.cardIndex.value(*bound);
        const Card& card = in.cards[index];
        // Relies on Inputs giving every card a project that is in the list; a card without one
        // would break this dereference, and an unknown ID would give a null pointer.
        const Project* project = pre.projectsByID.value(*card.projectID);
        row.cardName = pre.names[static_cast<std::size_t>(index)];
        row.label = *row.cardName;
        row.isTiming = in.timingCardID == card.id;
        row.colorHex = project->color;
        row.isBound = true;
        row.menu.timer = row.isTiming ? WorkspaceRowMenu::TimerItem::stop : WorkspaceRowMenu::TimerItem::start;
        row.menu.offersFolder = row.menu.offersUnassign = row.menu.offersRename = true;
        row.menu.projectColor = WorkspaceRowMenu::ProjectColorItem{u"Project Color \u2014 "_qs + project->name,
                                                                   u"Recolors every card in "_qs + project->name};
        // Each bound row gets its own list of all 30 projects with the card's own one marked, 360
        // entries over the twelve rows.
        for (const Project& choice : in.projects)
            row.menu.projects.append({choice.id, choice.name, choice.id == *card.projectID});
        out.rows.append(std::move(row));
    }
    return out;
}

void BM_SwitcherBuildFloor(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(floorBuild());
}
void BM_SwitcherBuild(benchmark::State& state) {
    for (auto _ : state)
        ours();
}
BENCHMARK(BM_SwitcherBuildFloor)->Unit(benchmark::kMicrosecond)->MinTime(0.5);
BENCHMARK(BM_SwitcherBuild)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Both sides make the same output.
    const Inputs& in = inputs();
    const FloorOutput floor = floorBuild();
    // Times for different outputs would not be comparable, so a mismatch ends the run with 1
    // before anything is measured. The arguments must stay the same as those in ours.
    if (floor.rows != SwitcherContent::rows(in.spaces, in.spaces[3], in.cardBySpace, in.cards, in.projects,
                                            in.timingCardID, true) ||
        floor.cards != SwitcherContent::shortlist(in.cards, in.boundCardIDs, in.timingCardID, true)) {
        std::fprintf(stderr, "the floor and the switcher's build differ\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // An unchanged build assigned again tells nobody.
    SwitcherState state;
    int changes = 0;
    QObject::connect(&state, &SwitcherState::rowsChanged, [&changes] { ++changes; });
    QObject::connect(&state, &SwitcherState::cardsChanged, [&changes] { ++changes; });
    // The first pass replaces the empty lists and raises both signals; the second assigns equal
    // lists and should raise none, hence 2.
    for (int i = 0; i < 2; ++i) {
        state.setRows(floor.rows);
        state.setCards(floor.cards);
    }
    std::printf("signals for two equal assignments: %d (2 expected)\n", changes);

    constexpr int rounds = 41;
    const auto result = bench::pairedRatio(
        rounds, [] { benchmark::DoNotOptimize(floorBuild()); }, [] { ours(); });
    bench::report("switcher-build", "plain loops over prepared keys", "rows + shortlist + state", rounds, result);
    return 0;
}
