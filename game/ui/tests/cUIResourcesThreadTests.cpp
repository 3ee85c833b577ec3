// The image jobs on a real input/output thread against the main thread's polls, without a window: what the
// ThreadSanitizer build checks of the status words and the references they publish.

#include <gtest/gtest.h>

#include <unistd.h>

#include <thread>

#include "engine/registration/PEngineRuntime.h"
#include "game/ui/cUIResources.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

namespace {

using namespace VRDX;

constexpr int32_t POLL_LIMIT = 50000000;        // a guard against a hang, never a timing

TEST(cUIResourcesThread, JobsPublishTheirReferencesThroughTheStatusWords) {
    char oldFolder[4096] = {};
    ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
    ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    {
        cTkIOThread io;
        io.Init();
        io.Start();
        cUIResources resources;
        resources.InitTextureHolders();
        resources.InitStatusWords(&io, io.GetLock());
        // Both words in flight at once, as start-up's menu images and a front-end task would not be; each job
        // loads into slots of its own (2 and 1; 6).
        const struct {
            int32_t word;
            cTkIOJob job;
            int32_t list;
        } tasks[] = {
            {cUIResources::WORD_MENU_IMAGES, cUIResources::LoadMenuImagesJob, UI_LIST_COMMON},
            {cUIResources::WORD_IMAGE_SETS, cUIResources::LoadHudImagesJob, UI_LIST_HUD},
        };
        bool done[2] = {};
        for (int32_t poll = 0; poll < POLL_LIMIT && !(done[0] && done[1]); ++poll) {
            for (int i = 0; i < 2; ++i) {
                done[i] = done[i] || resources.PollTask(tasks[i].word, tasks[i].job) == cUIResources::STATUS_DONE;
            }
            std::this_thread::yield();
        }
        ASSERT_TRUE(done[0] && done[1]);
        for (const auto& task : tasks) {
            for (int32_t row = 0; row < UI_IMAGE_COUNT; ++row) {
                if (UI_IMAGES[row].list == task.list) {
                    EXPECT_NE(resources.GetTexture(row), nullptr) << UI_IMAGES[row].file;
                }
            }
        }
        io.Stop();
        for (int32_t poll = 0; poll < POLL_LIMIT && !io.HasThreadExited(); ++poll) {
            io.JoinIfFinished();
            std::this_thread::yield();
        }
        io.JoinIfFinished();
        for (int32_t slot : {6, 3, 2, 1}) {
            resources.UnloadImageSet(slot);
        }
    }
    engine.stop();
    EXPECT_EQ(chdir(oldFolder), 0);
}

} // namespace
