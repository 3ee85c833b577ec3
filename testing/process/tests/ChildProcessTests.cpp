#include <gtest/gtest.h>
#include <signal.h>

#include <string>

#include "testing/process/ChildProcess.h"
#include "testing/streams/TempFolder.h"

using VRDX::Testing::ChildProcess;
using VRDX::Testing::TempFolder;

namespace {

// The file size limit reaches the child and a write past it ends the child with SIGXFSZ at its default action,
// even though this process ignores the signal; without a limit the same write goes through.
TEST(ChildProcess, FileSizeLimitEndsTheChildWithSigxfsz) {
    TempFolder folder;
    struct rlimit before;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
    const sighandler_t previous = signal(SIGXFSZ, SIG_IGN);
    const struct {
        rlim_t limit;
        int exitCode;
        int endSignal;
    } cases[] = {{4096, -1, SIGXFSZ}, {0, 0, 0}};
    int run = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        ChildProcess child;
        child.fileSizeLimit = c.limit;
        ASSERT_TRUE(child.start("head", {"-c", "100000", "/dev/zero"}, folder.path, folder.path + "/home",
                                folder.path + "/out" + std::to_string(run++)));
        ASSERT_TRUE(child.wait());
        EXPECT_EQ(child.exitCode, c.exitCode);
        EXPECT_EQ(child.endSignal, c.endSignal);
        EXPECT_EQ(child.output().size(), c.limit != 0 ? c.limit : 100000u);
    }
    signal(SIGXFSZ, previous);
    struct rlimit now;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &now), 0);
    EXPECT_EQ(now.rlim_cur, before.rlim_cur) << "this process's own limit is put back";
}

// The child sees the clean environment, an added entry replaces the base one of its name, and it runs in the
// given folder.
TEST(ChildProcess, EnvironmentAndFolder) {
    TempFolder folder;
    ChildProcess child;
    ASSERT_TRUE(child.start("sh", {"-c", "echo \"$XDG_DATA_HOME|$SDL_VIDEODRIVER|$EXTRA|$(pwd)\""}, folder.path,
                            folder.path + "/home", folder.path + "/out",
                            {"XDG_DATA_HOME=/elsewhere", "EXTRA=added"}));
    ASSERT_TRUE(child.wait());
    EXPECT_EQ(child.exitCode, 0);
    EXPECT_EQ(child.firstLine(), "/elsewhere|offscreen|added|" + folder.path);
}

} // namespace
