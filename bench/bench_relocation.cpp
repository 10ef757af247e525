// Sending files into a card folder in copy mode, against the bare copy of the same bytes on the same file system
// (open, copy_file_range, close); and planning many sources against a large folder, against one listing and one
// lstat and access per source. Each figure is the median of paired rounds (PairedRatio.h); every round copies
// into fresh folders, which are removed outside the timing.
#include "PairedRatio.h"

#include "services/BoardRelocationEnvironment.h"
#include "services/RelocationRunner.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace tolvan;

// The POSIX calls take paths as bytes in the file system's encoding, so each path that reaches
// open, opendir, lstat or access goes through here first.
QByteArray native(const QString& path) {
    return QFile::encodeName(path);
}

void writeFile(const QString& path, qint64 size) {
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // One block of 1 MiB serves every write, and the last write is clipped to what remains. A 16
    // KiB file is a single write of 16,384 bytes; the counter then jumps by the whole block, which
    // ends the loop.
    QByteArray block(1 << 20, 'x');
    for (qint64 written = 0; written < size; written += block.size())
        file.write(block.constData(), std::min<qint64>(block.size(), size - written));
}

// The floor: each source copied to the folder by open, copy_file_range and close.
void bareCopy(const std::vector<QByteArray>& sources, const QString& folder) {
    for (const QByteArray& source : sources) {
        // The target keeps the source's last path component: "/a/b.txt" copied to "/c" becomes
        // "/c/b.txt". A source without a slash gives -1 + 1 = 0, the whole name.
        const QByteArray target = native(folder) + '/' + source.mid(source.lastIndexOf('/') + 1);
        const int in = ::open(source.constData(), O_RDONLY | O_CLOEXEC);
        // O_EXCL refuses a name that already exists, so the folder must be fresh and the sources
        // must differ in their last component.
        const int out = ::open(target.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // One call may copy less than the 1 GiB asked for. The null offsets make both descriptors
        // advance by what was copied, so repeating continues from there until 0 at the end of the
        // file, or a negative result, stops the loop.
        while (::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0) > 0) {
        }
        ::close(in);
        ::close(out);
    }
}

// Ours: facts, plan and run in copy mode into the card folder.
void sendCopies(const QList<QUrl>& sources, const QString& folder) {
    // The environment is built inside the timed call, so its construction counts towards our side.
    const BoardRelocationEnvironment environment(QUrl::fromLocalFile(folder));
    QList<SourceFacts> facts;
    for (const QUrl& source : sources)
        facts.append(environment.facts(source));
    const RelocationPlan plan = BoardRelocationEnvironment::plan(facts, RelocationMode::copy, environment);
    SystemRelocationFileOperations operations;
    benchmark::DoNotOptimize(RelocationRunner(operations, environment.destination()).run(plan));
}

bench::PairedRatio copyRounds(const QString& root, const std::vector<QByteArray>& sources, int rounds) {
    QList<QUrl> urls;
    for (const QByteArray& source : sources)
        urls.append(QUrl::fromLocalFile(QFile::decodeName(source)));
    std::vector<double> floors, ours, ratios;
    for (int round = 0; round < rounds; ++round) {
        const QString floorFolder = root + QStringLiteral("/floor %1").arg(round);
        const QString cardFolder = root + QStringLiteral("/Card %1").arg(round);
        // Both folders exist before either side is timed, and the sync below writes out what
        // earlier steps left dirty, so that this writeback does not fall into a timed copy.
        QDir().mkpath(floorFolder);
        QDir().mkpath(cardFolder);
        ::sync();
        auto floor = [&] { bareCopy(sources, floorFolder); };
        auto mine = [&] { sendCopies(urls, cardFolder); };
        double f = 0, o = 0;
        // The side that goes first meets different cache and disk state than the second, so the
        // order alternates: 6 rounds give each side the lead 3 times.
        if (round % 2 == 0) {
            f = bench::millisecondsOf(floor);
            o = bench::millisecondsOf(mine);
        } else {
            o = bench::millisecondsOf(mine);
            f = bench::millisecondsOf(floor);
        }
        floors.push_back(f);
        ours.push_back(o);
        // The ratio is taken within the round, and its median is not the quotient of the two other
        // medians. Floors of 10, 20, 40 with ours at 30, 22, 48 give ratios 3, 1.1, 1.2 and a
        // median of 1.2, while the medians 30 and 20 would give 1.5.
        ratios.push_back(o / f);
        // Removal keeps copies from piling up, and it frees the folder names, which the next call
        // of copyRounds with the same root uses again from 0.
        QDir(floorFolder).removeRecursively();
        QDir(cardFolder).removeRecursively();
    }
    return {bench::median(floors), bench::median(ours), bench::median(ratios)};
}

void BM_PlanNothing(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(RelocationPlan::freeName(QStringLiteral("a.txt"), {}));
}
BENCHMARK(BM_PlanNothing);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The folder and everything below it is deleted when root goes out of scope at the end of
    // main.
    QTemporaryDir root(QDir::tempPath() + QStringLiteral("/tolvan-bench-XXXXXX"));
    QDir().mkpath(root.path() + QStringLiteral("/large"));
    QDir().mkpath(root.path() + QStringLiteral("/small"));

    // One file of 256 MiB.
    const QString large = root.path() + QStringLiteral("/large/large.bin");
    writeFile(large, qint64(256) << 20);
    constexpr int largeRounds = 6;
    const auto largeResult = copyRounds(root.path(), {native(large)}, largeRounds);
    bench::report("relocation-copy-large", "bare copy", "send in copy mode", largeRounds, largeResult);

    // 2,000 files of 16 KiB.
    std::vector<QByteArray> small;
    for (int i = 0; i < 2000; ++i) {
        const QString path = root.path() + QStringLiteral("/small/file %1.txt").arg(i);
        writeFile(path, 16 << 10);
        small.push_back(native(path));
    }
    constexpr int smallRounds = 15;
    const auto smallResult = copyRounds(root.path(), small, smallRounds);
    bench::report("relocation-copy-small", "bare copy", "send in copy mode", smallRounds, smallResult);

    // The plan of 2,000 sources against a folder of 10,000 names.
    const QString crowded = root.path() + QStringLiteral("/Crowded");
    QDir().mkpath(crowded);
    // These empty files are named "entry N.txt" and the sources "file N.txt", so no source meets
    // its own name in the folder.
    for (int i = 0; i < 10000; ++i)
        ::close(::open(native(crowded + QStringLiteral("/entry %1.txt").arg(i)).constData(), O_CREAT | O_WRONLY, 0644));
    QList<QUrl> sources;
    for (const QByteArray& source : small)
        sources.append(QUrl::fromLocalFile(QFile::decodeName(source)));
    const QByteArray crowdedNative = native(crowded);
    // Each pass lists the folder once, then makes 2,000 lstat and 2,000 access calls.
    auto floor = [&] {
        DIR* directory = ::opendir(crowdedNative.constData());
        while (const dirent* entry = ::readdir(directory))
            benchmark::DoNotOptimize(entry);
        ::closedir(directory);
        for (const QByteArray& source : small) {
            struct stat status {};
            benchmark::DoNotOptimize(::lstat(source.constData(), &status));
            benchmark::DoNotOptimize(::access(source.constData(), R_OK));
        }
    };
    // Unlike sendCopies, this stops at the plan and runs nothing, so passes can repeat over the
    // same folder without cleaning up between them.
    auto plan = [&] {
        const BoardRelocationEnvironment environment(QUrl::fromLocalFile(crowded));
        QList<SourceFacts> facts;
        facts.reserve(sources.size());
        for (const QUrl& source : sources)
            facts.append(environment.facts(source));
        benchmark::DoNotOptimize(BoardRelocationEnvironment::plan(facts, RelocationMode::copy, environment));
    };
    constexpr int planRounds = 40;
    const auto planResult = bench::pairedRatio(planRounds, floor, plan);
    bench::report("relocation-plan", "listing, lstat and access", "facts and plan", planRounds, planResult);
    return 0;
}
