// Start-up of the real `tolvan` against a bare Qt window with one label: both are launched alternately on the test
// display with an empty home each time; for each launch, the time from the spawn to its window being mapped
// (viewable in the window manager's client list) and its resident memory 2 s later. Prints the medians and
// `ratio: startup-map <tolvan / bare>` and `ratio: startup-rss <tolvan / bare>`.
//
// A second profile starts `tolvan` over a database of 2,000 cards (each with its folder) and 200,000 recorded
// sessions, and times the spawn until the ready board is on the screen: the first card of Not Started painted,
// read back from the window's pixels. Its floor is the bare window's first paint (its background on the screen).
// Prints `ratio: startup-ready-2k <tolvan / bare>`.
//
//   bench_startup [rounds]   (at least 15; runs itself under scripts/with-x11 when there is no DISPLAY)
#include "folders/SecurityScopedBookmark.h"
#include "store/Card.h"
#include "store/CardRepository.h"
#include "store/SQLiteConnection.h"
#include "store/TimeSession.h"
#include "store/TimeSessionRepository.h"
#include "support/DatabaseFixture.h"

#include <QDateTime>
#include <QDir>
#include <QUrl>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    auto* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_NONE;
    std::free(reply);
    return a;
}

std::vector<xcb_window_t> windowList(xcb_connection_t* c, xcb_window_t root, xcb_atom_t clientList) {
    std::vector<xcb_window_t> out;
    auto* reply =
        xcb_get_property_reply(c, xcb_get_property(c, 0, root, clientList, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (reply) {
        const auto* w = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        out.assign(w, w + xcb_get_property_value_length(reply) / 4);
        std::free(reply);
    }
    return out;
}

std::optional<uint32_t> pidOf(xcb_connection_t* c, xcb_window_t w, xcb_atom_t pidAtom) {
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    std::optional<uint32_t> pid;
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
}

bool isViewable(xcb_connection_t* c, xcb_window_t w) {
    auto* reply = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr);
    const bool viewable = reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
    std::free(reply);
    return viewable;
}

// Whether the window is large enough to hold the probe: the app's board window, not its small status strip.
bool holdsProbe(xcb_connection_t* c, xcb_window_t w, int x, int y) {
    auto* reply = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
    const bool holds = reply && reply->width > x && reply->height > y;
    std::free(reply);
    return holds;
}

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

// The colour of one pixel of a window as it is on the screen (0xRRGGBB), or none while it cannot be read.
std::optional<uint32_t> pixel(xcb_connection_t* c, xcb_window_t w, int16_t x, int16_t y) {
    auto* reply = xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, w, x, y, 1, 1, ~0u), nullptr);
    std::optional<uint32_t> value;
    if (reply && xcb_get_image_data_length(reply) >= 4) {
        const uint8_t* bgr = xcb_get_image_data(reply);
        value = (uint32_t(bgr[2]) << 16) | (uint32_t(bgr[1]) << 8) | bgr[0];
    }
    std::free(reply);
    return value;
}

// The place, from the window's top left, where the first card of Not Started shows its face on the ready board
// (under the menu bar, the filter bar and the column's header: inside the face, above its name), and
// where the bare window shows its background.
constexpr int16_t probeX = 26;
constexpr int16_t probeY = 135;

// The card face is near white in the light look; the start-up page and the column fill behind an empty column are
// darker, and an unpainted window shows the black root.
bool showsCardFace(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) >= 248 && ((rgb >> 8) & 0xFF) >= 248 && (rgb & 0xFF) >= 248;
}
bool isPainted(uint32_t rgb) {
    return ((rgb >> 16) & 0xFF) > 16 || ((rgb >> 8) & 0xFF) > 16 || (rgb & 0xFF) > 16;
}

// A database of 2,000 cards, 500 in each column, each with its folder, and 200,000 finished sessions on them,
// made once and copied into each launch's container.
struct Profile {
    std::string directory;
    std::string database;
};

Profile makeProfile() {
    char pattern[] = "/tmp/tolvan-startup-profile-XXXXXX";
    Profile profile;
    profile.directory = ::mkdtemp(pattern);
    profile.database = profile.directory + "/Tolvan.sqlite";
    using namespace tolvan;
    auto connection = test::openStoreFile(QString::fromStdString(profile.database));
    connection->execute(QStringLiteral("BEGIN IMMEDIATE"));
    const QDateTime created = QDateTime::fromSecsSinceEpoch(1'690'000'000, Qt::UTC);
    constexpr int cards = 2000;
    QStringList ids;
    for (int i = 0; i < cards; ++i) {
        const QString name = QStringLiteral("Card folder %1").arg(i);
        const QString folder = QString::fromStdString(profile.directory) + QStringLiteral("/cards/") + name;
        QDir().mkpath(folder);
        const QString id = QStringLiteral("4F1C2A7E-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0'));
        ids.append(id);
        CardRepository::insertCard(*connection,
                                   Card(id, SecurityScopedBookmark::create(QUrl::fromLocalFile(folder)), folder, name,
                                        allCardStatuses()[std::size_t(i % 4)], allPriorities()[std::size_t(i % 5)],
                                        std::nullopt, std::nullopt, double(i), false, created, created.addSecs(i)));
    }
    const QDateTime first = QDateTime::fromSecsSinceEpoch(1'600'000'000, Qt::UTC);
    for (int i = 0; i < 200'000; ++i) {
        const bool manual = i % 3 != 0;
        const QDateTime start = first.addSecs(qint64(i) * 600);
        TimeSession session(QStringLiteral("9B2E61D4-0000-4000-8000-%1").arg(i, 12, 10, QLatin1Char('0')),
                            ids[i % cards], start, start.addSecs(60 + i % 500),
                            manual ? TimeSession::Source::manual : TimeSession::Source::automatic);
        if (manual)
            session.targetSeconds = 1500;
        TimeSessionRepository::insertSession(*connection, session);
    }
    connection->execute(QStringLiteral("COMMIT"));
    return profile;
}

// What a launch waits for: its window mapped, then (paint) the probe pixel to show what the predicate asks for.
struct Wait {
    bool (*painted)(uint32_t) = nullptr;
    bool measuresMemory = true;
};

struct Launch {
    double mapMs = -1;
    double paintMs = -1;
    long rssKb = -1;
};

// One launch with a fresh home (and runtime folder, so the app's instance lock is its own); with a profile, its
// database is in the app's container before the spawn.
Launch launchOnce(const std::string& program, xcb_connection_t* c, xcb_window_t root, const Profile* profile = nullptr,
                  Wait wait = {}) {
    char pattern[] = "/tmp/tolvan-startup-XXXXXX";
    const std::string home = ::mkdtemp(pattern);
    const std::string runtime = home + "/run";
    ::mkdir(runtime.c_str(), 0700);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("XDG_", 0) == 0 || entry.rfind("HOME=", 0) == 0)
            continue;
        env.push_back(entry);
    }
    if (profile) {
        const std::string container = home + "/.local/share/Tolvan";
        std::filesystem::create_directories(container);
        ::chmod((home + "/.local").c_str(), 0700);
        ::chmod(container.c_str(), 0700);
        std::filesystem::copy_file(profile->database, container + "/Tolvan.sqlite");
        ::chmod((container + "/Tolvan.sqlite").c_str(), 0600);
    }
    env.push_back("HOME=" + home);
    env.push_back("XDG_RUNTIME_DIR=" + runtime);
    env.push_back("QT_QPA_PLATFORM=xcb");
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string arg0 = program;
    char* argv[] = {arg0.data(), nullptr};

    const xcb_atom_t clientList = atom(c, "_NET_CLIENT_LIST");
    const xcb_atom_t pidAtom = atom(c, "_NET_WM_PID");
    Launch result;
    pid_t pid = 0;
    const auto start = Clock::now();
    if (::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) {
        std::fprintf(stderr, "cannot start %s\n", program.c_str());
        std::exit(1);
    }
    const auto deadline = start + std::chrono::seconds(20);
    xcb_window_t mapped = XCB_NONE;
    while (Clock::now() < deadline && result.mapMs < 0) {
        for (xcb_window_t w : windowList(c, root, clientList)) {
            if (pidOf(c, w, pidAtom) == static_cast<uint32_t>(pid) && isViewable(c, w) &&
                holdsProbe(c, w, probeX, probeY)) {
                result.mapMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                mapped = w;
                break;
            }
        }
        if (result.mapMs < 0)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    while (wait.painted && mapped != XCB_NONE && Clock::now() < deadline && result.paintMs < 0) {
        const std::optional<uint32_t> shown = pixel(c, mapped, probeX, probeY);
        if (shown && wait.painted(*shown))
            result.paintMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    if (wait.measuresMemory) {
        std::this_thread::sleep_for(std::chrono::seconds(2));
        result.rssKb = residentKilobytes(pid);
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (::waitpid(pid, &status, WNOHANG) == 0) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
    }
    std::filesystem::remove_all(home);
    return result;
}

template <typename T> double median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? static_cast<double>(values[n / 2]) : (static_cast<double>(values[n / 2 - 1]) + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (!std::getenv("DISPLAY") || !*std::getenv("DISPLAY")) {
        if (std::getenv("TOLVAN_STARTUP_UNDER_X11")) {
            std::fprintf(stderr, "no X display could be started\n");
            return 1;
        }
        ::setenv("TOLVAN_STARTUP_UNDER_X11", "1", 1);
        std::vector<char*> args = {const_cast<char*>(TOLVAN_WITH_X11)};
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execv(TOLVAN_WITH_X11, args.data());
        std::perror("scripts/with-x11");
        return 1;
    }
    const int rounds = std::max(15, argc > 1 ? std::atoi(argv[1]) : 15);
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "cannot open the display\n");
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;

    std::vector<double> appMap, bareMap;
    std::vector<long> appRss, bareRss;
    // One launch of each first, not counted: the page cache holds both programs and their libraries afterwards.
    launchOnce(TOLVAN_APP, c, root);
    launchOnce(TOLVAN_BARE_WINDOW, c, root);
    for (int round = 0; round < rounds; ++round) {
        // Alternately, and which one goes first alternates too.
        for (int k = 0; k < 2; ++k) {
            const bool app = (round + k) % 2 == 0;
            const Launch l = launchOnce(app ? TOLVAN_APP : TOLVAN_BARE_WINDOW, c, root);
            if (l.mapMs < 0) {
                std::fprintf(stderr, "%s never mapped its window\n", app ? "tolvan" : "the bare window");
                return 1;
            }
            (app ? appMap : bareMap).push_back(l.mapMs);
            (app ? appRss : bareRss).push_back(l.rssKb);
        }
    }

    // The ready board over 2,000 cards and 200,000 sessions against the bare window's first paint.
    const Profile profile = makeProfile();
    std::vector<double> appReady, barePaint;
    launchOnce(TOLVAN_APP, c, root, &profile, Wait{showsCardFace, false});
    launchOnce(TOLVAN_BARE_WINDOW, c, root, nullptr, Wait{isPainted, false});
    for (int round = 0; round < rounds; ++round) {
        for (int k = 0; k < 2; ++k) {
            const bool app = (round + k) % 2 == 0;
            const Launch l = app ? launchOnce(TOLVAN_APP, c, root, &profile, Wait{showsCardFace, false})
                                 : launchOnce(TOLVAN_BARE_WINDOW, c, root, nullptr, Wait{isPainted, false});
            if (l.paintMs < 0) {
                std::fprintf(stderr, "%s never painted %s\n", app ? "tolvan" : "the bare window",
                             app ? "the ready board" : "its window");
                return 1;
            }
            (app ? appReady : barePaint).push_back(l.paintMs);
        }
    }
    std::filesystem::remove_all(profile.directory);
    xcb_disconnect(c);
    const double mapApp = median(appMap), mapBare = median(bareMap);
    const double rssApp = median(appRss), rssBare = median(bareRss);
    std::printf("rounds: %d\n", rounds);
    std::printf("tolvan: mapped after %.1f ms (median), %.0f KiB resident 2 s later\n", mapApp, rssApp);
    std::printf("bare window: mapped after %.1f ms (median), %.0f KiB resident 2 s later\n", mapBare, rssBare);
    std::printf("ratio: startup-map %.3f\n", mapApp / mapBare);
    std::printf("ratio: startup-rss %.3f\n", rssApp / rssBare);
    const double readyApp = median(appReady), paintBare = median(barePaint);
    std::printf("tolvan over 2,000 cards and 200,000 sessions: ready board painted after %.1f ms (median)\n", readyApp);
    std::printf("bare window: first paint after %.1f ms (median)\n", paintBare);
    std::printf("ratio: startup-ready-2k %.3f\n", readyApp / paintBare);
    return 0;
}
