#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/streams/ReadWholeFile.h"

extern char** environ;

namespace VRDX::Testing {

/*
===============================================================================

    ChildProcess

    A program run as a child process for the tests of whole programs:
    started in a given folder with a clean headless environment (SDL's
    offscreen video and dummy audio, HOME and XDG_DATA_HOME inside the
    test's folder, the sanitizers' options and PATH kept (the leak checker
    lists no suppressions), plus what the
    test adds; an entry the test adds replaces the one of the same name),
    its standard output and error together in a log file. Every signal
    starts at its default action, as a shell starts a program, so a write
    past fileSizeLimit (the child's RLIMIT_FSIZE, as `ulimit -f` sets it; 0
    keeps this process's) ends the child with SIGXFSZ unless the program
    ignores that signal itself. A program named without a folder is looked
    for in PATH. wait blocks until it ends; waitAtMost gives up after a
    generous number of 10 ms polls (a bound against a hang, never a timing
    check) and then kills it.

        ChildProcess child;
        ASSERT_TRUE(child.start(program, {"--help"}, folder, home, log));
        ASSERT_TRUE(child.wait());
        EXPECT_EQ(child.exitCode, 0);
        EXPECT_EQ(child.firstLine(), "Usage: ...");

===============================================================================
*/
class ChildProcess {
public:
    ~ChildProcess() {
        if (pid > 0 && !ended) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
    }

    bool start(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
               const std::string& home, const std::string& logFile,
               const std::vector<std::string>& extraEnvironment = {}) {
        log = logFile;
        std::vector<std::string> environment = {"HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                                                "GRX_ONLINE=local", "SDL_VIDEODRIVER=offscreen",
                                                "SDL_AUDIODRIVER=dummy"};
        for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
            if (const char* value = getenv(name)) {
                environment.push_back(std::string(name) + "=" + value);
            }
        }
        // The leak checker's list of the suppressions it used stays out of the child's output.
        const char* leakOptions = getenv("LSAN_OPTIONS");
        environment.push_back(std::string("LSAN_OPTIONS=") + (leakOptions != nullptr ? leakOptions : "") +
                              ":print_suppressions=0");
        for (const std::string& entry : extraEnvironment) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            bool replaced = false;
            for (std::string& present : environment) {
                if (present.compare(0, name.size(), name) == 0) {
                    present = entry;
                    replaced = true;
                }
            }
            if (!replaced) {
                environment.push_back(entry);
            }
        }
        mkdir(home.c_str(), 0700);
        mkdir((home + "/data").c_str(), 0700);
        std::vector<std::string> words = {program};
        words.insert(words.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& word : words) {
            argv.push_back(word.data());
        }
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (std::string& entry : environment) {
            envp.push_back(entry.data());
        }
        envp.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attributes;
        if (posix_spawn_file_actions_init(&actions) != 0) {
            return false;
        }
        posix_spawnattr_init(&attributes);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
        // The child starts with no signal blocked and every signal at its default, whatever this process set.
        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        // The limit is inherited by the child; this process writes nothing until it is lifted again.
        struct rlimit saved = {};
        const bool limited = fileSizeLimit != 0 && getrlimit(RLIMIT_FSIZE, &saved) == 0;
        if (limited) {
            struct rlimit lowered = saved;
            lowered.rlim_cur = fileSizeLimit;
            setrlimit(RLIMIT_FSIZE, &lowered);
        }
        const int spawned = program.find('/') == std::string::npos
                                ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data())
                                : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), envp.data());
        if (limited) {
            setrlimit(RLIMIT_FSIZE, &saved);
        }
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            pid = 0;
        }
        return spawned == 0;
    }

    bool signal(int number) const { return pid > 0 && !ended && kill(pid, number) == 0; }

    // Until the child ends; false when it was not started.
    bool wait() {
        if (pid <= 0) {
            return false;
        }
        int status = 0;
        if (!ended && waitpid(pid, &status, 0) == pid) {
            finish(status);
        }
        return ended;
    }

    // Until the child ends or the polls run out (then it is killed and the answer is false).
    bool waitAtMost(int polls) {
        for (int i = 0; pid > 0 && !ended && i < polls; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                finish(status);
                break;
            }
            pause10ms();
        }
        return ended;
    }

    std::string output() const { return ReadWholeFile(log); }
    std::string firstLine() const {
        const std::string text = output();
        return text.substr(0, text.find('\n'));
    }

    static void pause10ms() {
        const timespec step = {0, 10000000};
        nanosleep(&step, nullptr);
    }

    rlim_t fileSizeLimit = 0;                   // set before start: the child's file size limit in bytes (0: none)
    pid_t pid = 0;
    bool ended = false;
    int exitCode = -1;                          // the exit code when it exited, else -1
    int endSignal = 0;                          // the signal that ended it, else 0
    int status = 0;                             // the wait status, for WIFEXITED and its kin

private:
    void finish(int waitStatus) {
        ended = true;
        status = waitStatus;
        exitCode = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : -1;
        endSignal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
    }

    std::string log;
};

} // namespace VRDX::Testing
