#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"

// The scripted road from the title to level 1: the game program itself, headless over the demo content, plays
// a command script through the splashes, the title, the main menu, the play menu and the level selection into
// Level1_timed, and on through the loading page to the level's first frames of play (advanced, not drawn),
// then quits. The program's processor time (user and system, of all its threads: the child's resource usage)
// holds its start, the splashes and the quit as well, so a second script plays the same start and splashes up
// to the title and quits there; the road's figure is the difference of the two, taken in every round. The
// whole process's time is printed too, against a warm read of every file of the content folder on this
// thread, which the road reads a part of. To compare two builds of the program, VRDX_ROAD_PEER names the
// other one (say, the program built from the branch the change started from): it plays the same scripts over
// the same content in every round, its turns alternating with this build's, and the figures are this build's
// times as ratios of the peer's. The peer starts in this build's content folder, which the program reads as
// its content: a build whose content format differs is named through a script that changes to its own folder
// first. With no peer named, the program is its own peer: the ratios show only the spread.
//
// The other figure is the processor time of a drawn frame of level-1 play: the same road followed by drawn
// frames (each one frame advanced and drawn at the window's size), played twice per round, once with
// DRAWN_WARMUP drawn frames and once with DRAWN_FRAMES more; the difference over DRAWN_FRAMES takes the
// start, the road and the quit out; the figure is the median of the rounds' paired ratios. It is printed
// first, the road's figure from the title to level 1 last. An argument "road" or "frames" runs that part
// alone.

namespace {

const int ROUNDS = 3;
const int PEER_ROUNDS = 12;   // with a peer program: more rounds, its figure is a ratio of two differences
const int LEVEL_FRAMES = 240; // after the last Return: the loading page and the first frames of play
const int DRAWN_ROUNDS = 5;  // each round plays both scripts with both programs: about 80 s of processor time
const int DRAWN_WARMUP = 10; // drawn frames in both scripts: the first draws compile and upload what they use
const int DRAWN_FRAMES = 150;

// A script written to the folder under that name: its path.
std::string writeScript(const std::string& folder, const char* name, const std::string& script) {
    const std::string path = folder + "/" + name;
    FILE* file = std::fopen(path.c_str(), "w");
    VRDX::Bench::mustSucceed(file != nullptr);
    VRDX::Bench::mustSucceed(std::fwrite(script.data(), 1, script.size(), file) == script.size());
    VRDX::Bench::mustSucceed(std::fclose(file) == 0);
    return path;
}

// The waits through the splashes up to the title, as both scripts start.
void addWaitsToTheTitle(std::string* script) {
    for (int wait : {30, 270}) {
        for (int i = 0; i < wait; i++) {
            *script += "Animate(0.1)\n";
        }
        *script += "StartFrame()\n";
    }
}

// The road's script in the folder under that name, followed by that many frames advanced and drawn.
std::string makeRoadScript(const std::string& folder, const char* name, int drawnFrames) {
    std::string script;
    const auto frames = [&script](int count) {
        for (int i = 0; i < count; i++) {
            script += "Animate(0.1)\n";
        }
    };
    const auto step = [&](int count, const char* command) {
        frames(count);
        script += command;
        script += "\n";
    };
    // The same waits as the game-run tests' road into Level1_timed.
    addWaitsToTheTitle(&script);
    step(0, "Keypress(Return)");
    step(40, "StartFrame()");
    step(0, "Keypress(Return)");
    step(40, "Keypress(Return)");
    step(40, "StartFrame()");
    step(0, "Keypress(Return)");
    step(10, "Keypress(Right)");
    step(10, "Keypress(Return)");
    step(10, "Keypress(Return)");
    step(10, "Keypress(Return)");
    for (int i = 0; i < LEVEL_FRAMES; i++) {
        step(1, "StartFrame()");
    }
    for (int i = 0; i < drawnFrames; i++) {
        step(1, "RenderFrame()");
    }
    script += "Quit()\n";
    return writeScript(folder, name, script);
}

// The road's script as far as the title (the same waits through the splashes), then the quit.
std::string makeTitleScript(const std::string& folder, const char* name) {
    std::string script;
    addWaitsToTheTitle(&script);
    script += "Quit()\n";
    return writeScript(folder, name, script);
}

double seconds(const timeval& time) {
    return (double)time.tv_sec + (double)time.tv_usec * 1e-6;
}

int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    return std::remove(path) == 0 ? 0 : -1;
}

// A folder and what it holds, without a shell; a folder that is not there is no error.
void removeTree(const std::string& path) {
    struct stat info;
    if (lstat(path.c_str(), &info) == 0) {
        VRDX::Bench::mustSucceed(nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS) == 0);
    }
}

// One play of the road in a fresh save folder: the program's user and system seconds.
double playRoad(const std::string& program, const std::string& folder, const std::string& script) {
    const std::string data = folder + "/data";
    const std::string home = folder + "/home";
    removeTree(data);
    removeTree(home);
    VRDX::Bench::mustSucceed(mkdir(data.c_str(), 0700) == 0 && mkdir(home.c_str(), 0700) == 0);

    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; entry++) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (name != "XDG_DATA_HOME" && name != "HOME" && name != "SDL_VIDEODRIVER" && name != "SDL_AUDIODRIVER") {
            environment.push_back(text);
        }
    }
    environment.push_back("XDG_DATA_HOME=" + data);
    environment.push_back("HOME=" + home);
    environment.push_back("SDL_VIDEODRIVER=offscreen");
    environment.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (std::string& text : environment) {
        envp.push_back(text.data());
    }
    envp.push_back(nullptr);
    std::string path = program;
    std::string argument = "@" + script;
    char* argv[] = {path.data(), argument.data(), nullptr};

    posix_spawn_file_actions_t actions;
    VRDX::Bench::mustSucceed(posix_spawn_file_actions_init(&actions) == 0);
    VRDX::Bench::mustSucceed(posix_spawn_file_actions_addchdir_np(&actions, VRDX_CONTENT_DIR) == 0);
    VRDX::Bench::mustSucceed(posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0) == 0);
    VRDX::Bench::mustSucceed(posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0) == 0);
    pid_t child = 0;
    VRDX::Bench::mustSucceed(posix_spawn(&child, path.c_str(), &actions, nullptr, argv, envp.data()) == 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    VRDX::Bench::mustSucceed(wait4(child, &status, 0, &usage) == child);
    VRDX::Bench::mustSucceed(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::vector<std::string>* contentFiles = nullptr;

int listFile(const char* path, const struct stat*, int kind, struct FTW*) {
    if (kind == FTW_F) {
        contentFiles->push_back(path);
    }
    return 0;
}

double threadSeconds() {
    timespec time;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return (double)time.tv_sec + (double)time.tv_nsec * 1e-9;
}

// Every file of the content folder read whole, warm (the page cache holds them after the first round).
double readContent(const std::vector<std::string>& files, size_t* bytes) {
    std::vector<char> buffer(1 << 20);
    *bytes = 0;
    const double start = threadSeconds();
    for (const std::string& path : files) {
        const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK);
        VRDX::Bench::mustSucceed(file >= 0);
        for (ssize_t got; (got = read(file, buffer.data(), buffer.size())) > 0;) {
            *bytes += (size_t)got;
        }
        close(file);
    }
    return threadSeconds() - start;
}

// The road against the warm content read (and the peer's road when there is one). Two scripts share the
// program's start, the splashes up to the title and the quit; the title's script quits there, the road's goes
// on through the menus into level 1 and its first frames of play before it quits. The whole road script's
// processor time holds the program's start (the GL driver's start most of it), the splashes and the quit's
// teardown, none of which lies between the title and level 1; the difference of the two scripts takes them
// out (only the teardown of what level 1 loaded stays in it: both quit through the same path, the road's with
// more to free). Every round plays both scripts with both programs, the programs' turns alternating.
void measureRoad(const std::string& folder, const std::string& peer) {
    const std::string roadScript = makeRoadScript(folder, "road.txt", 0);
    const std::string titleScript = makeTitleScript(folder, "title.txt");
    std::vector<std::string> files;
    contentFiles = &files;
    VRDX::Bench::mustSucceed(nftw(VRDX_CONTENT_DIR, listFile, 16, FTW_PHYS) == 0 && !files.empty());
    contentFiles = nullptr;

    const std::string programs[2] = {VRDX_GAME_PROGRAM, peer.empty() ? VRDX_GAME_PROGRAM : peer};
    std::vector<double> whole[2];
    std::vector<double> title[2];
    std::vector<double> road[2];
    std::vector<double> ratios;
    std::vector<double> wholeRatios;
    std::vector<double> read;
    size_t bytes = 0;
    (void)readContent(files, &bytes); // warms the page cache
    const int rounds = peer.empty() ? ROUNDS : PEER_ROUNDS;
    for (int round = 0; round < rounds; round++) {
        read.push_back(readContent(files, &bytes));
        for (int turn = 0; turn < 2; turn++) {
            const int which = (round + turn) % 2; // the programs take turns going first
            whole[which].push_back(playRoad(programs[which], folder, roadScript));
        }
        for (int turn = 0; turn < 2; turn++) {
            const int which = (round + turn + 1) % 2;
            title[which].push_back(playRoad(programs[which], folder, titleScript));
        }
        for (int which = 0; which < 2; which++) {
            road[which].push_back(whole[which].back() - title[which].back());
        }
        ratios.push_back(road[0].back() / road[1].back());
        wholeRatios.push_back(whole[0].back() / whole[1].back());
    }

    const auto printRounds = [](const std::vector<double>& values) {
        for (double seconds : values) {
            std::printf(" %.3f", seconds);
        }
    };
    const double readSeconds = VRDX::Bench::median(read);
    const double wholeSeconds = VRDX::Bench::median(whole[0]);
    std::printf(
        "the road to level 1's first frames of play (%d frames after the level's start), %zu content files "
        "(%.1f MB) read warm, %d interleaved rounds [load %.2f]:\n",
        LEVEL_FRAMES, files.size(), (double)bytes / 1e6, rounds, VRDX::Bench::Rounds::loadAverage());
    std::printf("  %-34s %7.3f s of processor time (user and system, all threads; rounds",
                "whole process, start to quit", wholeSeconds);
    printRounds(whole[0]);
    std::printf(")\n");
    std::printf("  %-34s %7.3f s (rounds", "start, title, quit", VRDX::Bench::median(title[0]));
    printRounds(title[0]);
    std::printf(")\n");
    std::printf("  %-34s %7.3f ms  time %.1f x %-24s (%.3f ms)\n", "whole process", wholeSeconds * 1e3,
                wholeSeconds / readSeconds, "warm content read", readSeconds * 1e3);
    if (!peer.empty()) {
        std::printf("  %-34s %7.3f s (rounds", "peer's whole process", VRDX::Bench::median(whole[1]));
        printRounds(whole[1]);
        std::printf(")\n  %-34s %7.3f s (rounds", "peer's start, title, quit", VRDX::Bench::median(title[1]));
        printRounds(title[1]);
        std::printf(")\n  %-34s %7.3f s  time %.2f x the peer's whole process, median of rounds (%s)\n",
                    "whole process", wholeSeconds, VRDX::Bench::median(wholeRatios), peer.c_str());
    }
    const double mine = VRDX::Bench::median(road[0]);
    const double theirs = VRDX::Bench::median(road[1]);
    std::printf("  %-34s %7.3f s (rounds", "title to level 1", mine);
    printRounds(road[0]);
    std::printf(")\n  %-34s %7.3f s (rounds", peer.empty() ? "again (no peer)" : "peer's title to level 1",
                theirs);
    printRounds(road[1]);
    std::printf(")\n");
    // Unlike the drawn frame's, the figure is the ratio of the medians: a round's difference is a sixth of
    // its two processes, whose spread under load can make it small or even negative, and a ratio of two such
    // is no figure.
    std::printf("  %-34s %7.1f ms  time %.2f x %s (median of the rounds' ratios %.2f)\n", "title to level 1",
                mine * 1e3, mine / theirs,
                peer.empty() ? "itself (no VRDX_ROAD_PEER: the rounds' spread)"
                             : "the peer's title to level 1, the medians' ratio",
                VRDX::Bench::median(ratios));
}

// The processor time of a drawn frame of level-1 play, this build against the peer (or against itself).
void measureDrawnFrames(const std::string& folder, const std::string& peer) {
    const std::string shortPlay = makeRoadScript(folder, "short.txt", DRAWN_WARMUP);
    const std::string longPlay = makeRoadScript(folder, "long.txt", DRAWN_WARMUP + DRAWN_FRAMES);
    const std::string programs[2] = {VRDX_GAME_PROGRAM, peer.empty() ? VRDX_GAME_PROGRAM : peer};
    std::vector<double> perFrame[2];
    std::vector<double> ratios;
    for (int round = 0; round < DRAWN_ROUNDS; round++) {
        double shortSeconds[2] = {};
        double longSeconds[2] = {};
        for (int turn = 0; turn < 2; turn++) {
            const int which = (round + turn) % 2; // the programs take turns going first
            shortSeconds[which] = playRoad(programs[which], folder, shortPlay);
        }
        for (int turn = 0; turn < 2; turn++) {
            const int which = (round + turn + 1) % 2;
            longSeconds[which] = playRoad(programs[which], folder, longPlay);
        }
        for (int which = 0; which < 2; which++) {
            perFrame[which].push_back((longSeconds[which] - shortSeconds[which]) / DRAWN_FRAMES);
        }
        ratios.push_back(perFrame[0].back() / perFrame[1].back());
    }

    const double mine = VRDX::Bench::median(perFrame[0]);
    const double theirs = VRDX::Bench::median(perFrame[1]);
    std::printf("a drawn frame of level-1 play (the road, then %d drawn frames against %d), %d interleaved rounds "
                "[load %.2f]:\n",
                DRAWN_WARMUP + DRAWN_FRAMES, DRAWN_WARMUP, DRAWN_ROUNDS, VRDX::Bench::Rounds::loadAverage());
    std::printf("  %-28s %9.1f ms of processor time per drawn frame (rounds", "this build", mine * 1e3);
    for (double seconds : perFrame[0]) {
        std::printf(" %.1f", seconds * 1e3);
    }
    std::printf(")\n  %-28s %9.1f ms (rounds", peer.empty() ? "this build again (no peer)" : "peer", theirs * 1e3);
    for (double seconds : perFrame[1]) {
        std::printf(" %.1f", seconds * 1e3);
    }
    std::printf(")\n");
    // The figure pairs each round's two programs (they ran side by side under the same load), so a round that a
    // load change hit moves both and one ratio, not one program's median.
    std::printf("  %-28s %9.1f ms  time %.2f x %s (the medians' ratio %.2f)\n", "drawn frame", mine * 1e3,
                VRDX::Bench::median(ratios),
                peer.empty() ? "itself (no VRDX_ROAD_PEER: the rounds' spread)"
                             : "the peer's drawn frame, median of rounds",
                mine / theirs);
}

} // namespace

int main(int argc, char** argv) {
    const std::string part = argc > 1 ? argv[1] : "";
    if (argc > 2 || (part != "" && part != "road" && part != "frames")) {
        std::fprintf(stderr, "usage: level_road_bench [road|frames]\n");
        return 1;
    }
    // The peer is run as it is named (no shell); it must be an executable file.
    const char* peerName = std::getenv("VRDX_ROAD_PEER");
    const std::string peer = peerName != nullptr ? peerName : "";
    struct stat peerInfo;
    if (!peer.empty() && (stat(peer.c_str(), &peerInfo) != 0 || !S_ISREG(peerInfo.st_mode) ||
                          access(peer.c_str(), X_OK) != 0)) {
        std::fprintf(stderr, "VRDX_ROAD_PEER \"%s\" is no executable file\n", peer.c_str());
        return 1;
    }

    char folderName[] = "/tmp/vrdx-road-XXXXXX";
    VRDX::Bench::mustSucceed(mkdtemp(folderName) != nullptr);
    const std::string folder = folderName;
    if (part != "road") {
        measureDrawnFrames(folder, peer);
    }
    if (part != "frames") {
        measureRoad(folder, peer);
    }
    removeTree(folder);
    return 0;
}
