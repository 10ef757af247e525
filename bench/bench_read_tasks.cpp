// Reading a card's tasks, as the card detail pane does at every load, refresh and watcher batch: a card folder of
// 10,000 entries holding 1,000 task folders, each with a 4 KiB working file. Two comparisons:
//   read-tasks       CardTasks::readTasks with nothing remembered (every working file opened, read and counted),
//                    against a bare loop over the same entries making the same system calls and decoding the same
//                    bytes as UTF-8, with the paths made beforehand;
//   read-tasks-warm  the second pass over unchanged files (only their status read) against that cold pass.
// Beside them it prints the fastest pass of the two status calls per task that every warm pass makes (the folder's
// and the working file's), against the cold pass: the least a warm pass can cost on this machine at this load.
#include "card_detail/CardTasks.h"
#include "folders/FolderEntry.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kEntries = 10000;
constexpr int kTasks = 1000;
constexpr int kFolders = 1000; // other folders, without a number
constexpr qsizetype kWorkingFileSize = 4096;

// A working file of exactly 4 KiB: a heading, steps, a fenced example and a log.
QByteArray workingFile(int task) {
    QByteArray text = "# " + QByteArray::number(task) + " Task\n\n## Steps\n";
    for (int step = 0; step < 24; ++step)
        text += (step % 3 == 0 ? "- [x] " : "- [ ] ") + QByteArray("Step number ") + QByteArray::number(step) +
                " of the task, described in a few words\n";
    text += "\n```markdown\n- [ ] not a step\n```\n\n## Log\n";
    while (text.size() < kWorkingFileSize - 64)
        text += "- 2026-08-25 What changed and why, and what comes next.\n";
    text += QByteArray(kWorkingFileSize - text.size() - 1, 'x') + '\n';
    return text;
}

void write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "could not write %s\n", qPrintable(path));
}

struct Numbered {
    QByteArray name;
    QByteArray briefing;
    QByteArray workingFile;
};

struct CardFolder {
    QTemporaryDir root{QDir::tempPath() + QStringLiteral("/tolvan-bench-XXXXXX")};
    QString card = root.filePath(QStringLiteral("Card"));
    QList<tolvan::FolderEntry> entries;
    // What the bare loop is given: the native name of every numbered folder entry, and of its two files.
    std::vector<Numbered> numberedFolders;

    CardFolder() {
        QDir().mkpath(card);
        for (int i = 1; i <= kTasks; ++i) {
            const QString folder = card + QStringLiteral("/%1-task-%2").arg(i, 4, 10, QChar(u'0')).arg(i);
            QDir().mkpath(folder);
            write(folder + QStringLiteral("/BRIEFING.md"), "# Task\n\nWhat finishing means.\n");
            write(folder + QStringLiteral("/tolvan.md"), workingFile(i));
        }
        for (int i = 0; i < kFolders; ++i)
            QDir().mkpath(card + QStringLiteral("/Folder %1").arg(i));
        for (int i = 0; i < kEntries - kTasks - kFolders; ++i)
            write(card + QStringLiteral("/Note %1.txt").arg(i), "x");
        entries = tolvan::FolderEntry::list(QUrl::fromLocalFile(card));
        for (const tolvan::FolderEntry& entry : entries) {
            if (entry.isDirectory && !entry.name.isEmpty() && entry.name[0].isDigit()) {
                const QByteArray name = QFile::encodeName(entry.name);
                numberedFolders.push_back({name, name + "/BRIEFING.md", name + "/tolvan.md"});
            }
        }
        // Let every file's change time fall behind the clock, as it has for files not written this very moment.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
};

CardFolder& cardFolder() {
    static CardFolder instance;
    return instance;
}

// The floor: the card folder opened once, then for each numbered folder the calls the reader makes (the status of
// the folder, of its briefing and of its working file, the folder opened and its status, the working file opened,
// its descriptor's status and one read) and the UTF-8 decoding.
bool statusAt(int directory, const char* path, struct statx& sx) {
    return ::statx(directory, path, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT,
                   STATX_TYPE | STATX_MODE | STATX_INO | STATX_SIZE | STATX_MTIME | STATX_CTIME, &sx) == 0;
}

qsizetype bareRead(const CardFolder& folder) {
    static char buffer[tolvan::CardTasks::workingFileLimit];
    qsizetype decoded = 0;
    const int card = ::open(QFile::encodeName(folder.card).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const Numbered& entry : folder.numberedFolders) {
        struct statx sx {};
        if (!statusAt(card, entry.name.constData(), sx) || !S_ISDIR(sx.stx_mode))
            continue;
        if (!statusAt(card, entry.briefing.constData(), sx) || !S_ISREG(sx.stx_mode))
            continue;
        if (!statusAt(card, entry.workingFile.constData(), sx) || !S_ISREG(sx.stx_mode))
            continue;
        const int directory =
            ::openat(card, entry.name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (directory < 0)
            continue;
        struct stat st {};
        if (::fstat(directory, &st) == 0) {
            const int file = ::openat(directory, "tolvan.md", O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
            if (file >= 0) {
                if (::fstat(file, &st) == 0 && S_ISREG(st.st_mode)) {
                    const ssize_t count = ::read(file, buffer, sizeof buffer);
                    if (count >= 0) {
                        const QString text = QString::fromUtf8(buffer, count);
                        benchmark::DoNotOptimize(text.constData());
                        decoded += text.size();
                    }
                }
                ::close(file);
            }
        }
        ::close(directory);
    }
    ::close(card);
    return decoded;
}

// What no warm pass can go below: for each numbered folder the status of the folder and of its working file, the
// two calls that tell whether anything changed.
qsizetype bareStatus(const CardFolder& folder) {
    qsizetype found = 0;
    const int card = ::open(QFile::encodeName(folder.card).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    for (const Numbered& entry : folder.numberedFolders) {
        struct statx sx {};
        if (!statusAt(card, entry.name.constData(), sx) || !S_ISDIR(sx.stx_mode))
            continue;
        if (statusAt(card, entry.workingFile.constData(), sx) && S_ISREG(sx.stx_mode))
            ++found;
    }
    ::close(card);
    return found;
}

qsizetype coldRead(const CardFolder& folder) {
    tolvan::CardTasks::forgetStepCounts();
    const QList<tolvan::CardTask> tasks = tolvan::CardTasks::readTasks(folder.entries);
    benchmark::DoNotOptimize(tasks.constData());
    return tasks.size();
}

qsizetype warmRead(const CardFolder& folder) {
    const QList<tolvan::CardTask> tasks = tolvan::CardTasks::readTasks(folder.entries);
    benchmark::DoNotOptimize(tasks.constData());
    return tasks.size();
}

bool everyTaskCounted(const CardFolder& folder) {
    tolvan::CardTasks::forgetStepCounts();
    const QList<tolvan::CardTask> tasks = tolvan::CardTasks::readTasks(folder.entries);
    const bool cold = tasks.size() == kTasks && std::all_of(tasks.begin(), tasks.end(), [](const auto& t) {
                          return t.steps == tolvan::CardTask::Steps{8, 24};
                      });
    return cold && tolvan::CardTasks::readTasks(folder.entries) == tasks;
}

void BM_BareLoop(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(bareRead(cardFolder()));
}

void BM_ReadTasksCold(benchmark::State& state) {
    for (auto _ : state) {
        if (coldRead(cardFolder()) != kTasks)
            state.SkipWithError("readTasks did not find every task");
    }
}

void BM_ReadTasksWarm(benchmark::State& state) {
    warmRead(cardFolder());
    for (auto _ : state) {
        if (warmRead(cardFolder()) != kTasks)
            state.SkipWithError("readTasks did not find every task");
    }
}

BENCHMARK(BM_BareLoop)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ReadTasksCold)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ReadTasksWarm)->Unit(benchmark::kMillisecond)->MinTime(0.5);

using Clock = std::chrono::steady_clock;

template <typename Pass> double fastest(int passes, Pass pass) {
    double best = 1e300;
    for (int i = 0; i < passes; ++i) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(pass(cardFolder()));
        best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
    }
    return best;
}

// The fastest pass of each side, the sides run in turn in blocks so that both meet the same changes in the
// machine's load; the fastest pass is the one least disturbed by other work on the machine.
struct Fastest {
    double floor = 1e300;
    double cold = 1e300;
    double warm = 1e300;
    double warmFloor = 1e300;
};

Fastest fastestPasses(int rounds, int passesPerBlock) {
    Fastest best;
    for (int round = 0; round < rounds; ++round) {
        best.floor = std::min(best.floor, fastest(passesPerBlock, bareRead));
        best.cold = std::min(best.cold, fastest(passesPerBlock, coldRead));
        warmRead(cardFolder());
        best.warm = std::min(best.warm, fastest(passesPerBlock, warmRead));
        best.warmFloor = std::min(best.warmFloor, fastest(passesPerBlock, bareStatus));
    }
    return best;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (!everyTaskCounted(cardFolder())) {
        std::fprintf(stderr, "the tasks were not read as laid out\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const Fastest best = fastestPasses(15, 3);
    std::printf("fastest pass: bare loop %.2f ms, readTasks cold %.2f ms, warm %.2f ms\n", best.floor * 1e3,
                best.cold * 1e3, best.warm * 1e3);
    std::printf("fastest pass of the two status calls per task alone: %.2f ms (%.3f of the cold pass)\n",
                best.warmFloor * 1e3, best.warmFloor / best.cold);
    std::printf("ratio: read-tasks %.3f\n", best.cold / best.floor);
    std::printf("ratio: read-tasks-warm %.3f\n", best.warm / best.cold);
    return 0;
}
