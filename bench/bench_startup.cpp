// Start-up of the real `tolvan` against a bare Qt window with one label: both are launched alternately on the test
// display with an empty home each time; for each launch, the time from the spawn to its window being mapped
// (viewable in the window manager's client list) and its resident memory 2 s later. Prints the medians and
// `ratio: startup-map <tolvan / bare>` and `ratio: startup-rss <tolvan / bare>`.
//
//   bench_startup [rounds]   (at least 15; runs itself under scripts/with-x11 when there is no DISPLAY)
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

long residentKilobytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    }
    return -1;
}

struct Launch {
    double mapMs = -1;
    long rssKb = -1;
};

// One launch with a fresh home (and runtime folder, so the app's instance lock is its own).
Launch launchOnce(const std::string& program, xcb_connection_t* c, xcb_window_t root) {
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
    while (Clock::now() < deadline && result.mapMs < 0) {
        for (xcb_window_t w : windowList(c, root, clientList)) {
            if (pidOf(c, w, pidAtom) == static_cast<uint32_t>(pid) && isViewable(c, w)) {
                result.mapMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
                break;
            }
        }
        if (result.mapMs < 0)
            std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    std::this_thread::sleep_for(std::chrono::seconds(2));
    result.rssKb = residentKilobytes(pid);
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
    xcb_disconnect(c);
    const double mapApp = median(appMap), mapBare = median(bareMap);
    const double rssApp = median(appRss), rssBare = median(bareRss);
    std::printf("rounds: %d\n", rounds);
    std::printf("tolvan: mapped after %.1f ms (median), %.0f KiB resident 2 s later\n", mapApp, rssApp);
    std::printf("bare window: mapped after %.1f ms (median), %.0f KiB resident 2 s later\n", mapBare, rssBare);
    std::printf("ratio: startup-map %.3f\n", mapApp / mapBare);
    std::printf("ratio: startup-rss %.3f\n", rssApp / rssBare);
    return 0;
}
