// The image sets on a real input/output thread while the main thread draws frames: the content's image files
// (copied, so that one can go missing), a hidden window and the engine, the user interface's jobs and polled
// tasks. Waits are frame counts.

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "engine/render/data/PTexture.h"
#include "game/ui/cUserInterface.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIImage.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/elements/cUITransformStack.h"
#include "testing/PrintCapture.h"
#include "testing/gl/EngineGLWindow.h"
#include "testing/streams/TempFolder.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

namespace {

using namespace VRDX;

constexpr int32_t VIEW_WIDTH = 160;
constexpr int32_t VIEW_HEIGHT = 120;
// Frames a job may take before the test gives up on it: a guard against a hang, far above what a loaded machine
// needs (a frame here reads one pixel back, some hundreds of microseconds).
constexpr int32_t FRAME_LIMIT = 2000000;

// A job that holds the input/output thread from when it starts until the test lets it go.
struct cGate {
    std::atomic<bool> started{false};
    std::atomic<bool> open{false};
};

void HoldJob(uintptr_t gate, uintptr_t) {
    cGate& holds = *(cGate*)gate;
    holds.started.store(true, std::memory_order_release);
    while (!holds.open.load(std::memory_order_acquire)) {
        std::this_thread::yield();
    }
}

void NothingJob(uintptr_t, uintptr_t) {}

// The font job's body as the game queues it: here the fonts are the null form's, so only the start-up lists load.
void FontJob(uintptr_t ui, uintptr_t done) {
    ((cUserInterface*)ui)->LoadUIFontsAndAtlases();
    ((std::atomic<bool>*)done)->store(true, std::memory_order_release);
}

class cUIImageSetsGL : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        const std::filesystem::path images = "Assets/GameData/UI/Images";
        std::error_code failure;
        const std::filesystem::path root(folder.path);
        std::filesystem::create_directories(root / images, failure);
        std::filesystem::copy(std::filesystem::path(VRDX_CONTENT_DIR) / images, root / images, failure);
        ASSERT_FALSE(failure) << failure.message();
        ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
        ASSERT_EQ(chdir(folder.path.c_str()), 0);       // the slots' files are named from the working folder

        ASSERT_NO_FATAL_FAILURE(view.open(VIEW_WIDTH, VIEW_HEIGHT));
        PResult result = PE_NO_ERROR;
        scene = PDatabase::createDatabase("uiFrames", (std::string("file:") + VRDX_CONTENT_DIR).c_str(), &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        io.Init();
        io.Start();
        ui.Bind({nullptr, nullptr, &io});
        ui.InitUIObjects();
        cUIDrawContext& context = cUIDrawContext::Get();
        context.database = scene;
        context.renderInterface = view.gl;
        cUIReleaseQueue::Get().Reset();
        cUITransformStack::Get().Clear();
        view.gl->setClearColour(0.0f, 0.0f, 0.0f, 1.0f);
        image.Reset();
        image.Create(PVector4(0, 0, 0, 0), PVector4(VIEW_WIDTH, VIEW_HEIGHT, 0, 0), nullptr, 0, 0, 1);
        image.SetSize(1.0f, 1.0f);
        baseline = DatabaseCount();
    }
    void TearDown() override {
        io.Stop();
        for (int frame = 0; frame < FRAME_LIMIT && !io.HasThreadExited(); ++frame) {
            io.JoinIfFinished();
            std::this_thread::yield();
        }
        io.JoinIfFinished();
        ui.GetImageSets().UnloadAllImageSets();
        cUIReleaseQueue::Get().Flush();
        image.ReleaseResources();
        cUIDrawContext::Get().Unbind();
        if (scene != 0) {
            EXPECT_EQ(PLinkResolver::deleteDatabase(scene), PE_NO_ERROR);
        }
        view.close();
        EXPECT_EQ(chdir(oldFolder), 0);
    }

    // One frame: the image drawn with the texture given (null: as it is).
    void Frame(PTexture* texture = nullptr) {
        if (texture != nullptr) {
            image.SetTexture(texture, 1.0f, 1.0f);
        }
        EXPECT_TRUE(view.gl->beginScene(3));
        image.Render();
        uint8_t pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);    // the frame drawn to its end
        EXPECT_TRUE(view.gl->endScene());
    }
    // Frames, polling the task once each, until it answers true; the polls it took (FRAME_LIMIT: never).
    template <typename Task> int32_t PollUntilDone(Task task) {
        for (int32_t polls = 1; polls <= FRAME_LIMIT; ++polls) {
            Frame();
            if (task()) {
                return polls;
            }
        }
        return FRAME_LIMIT;
    }
    void RunFontJob() {
        std::atomic<bool> done{false};
        ASSERT_GE(io.AddJob(FontJob, (uintptr_t)&ui, (uintptr_t)&done), 0);
        for (int frame = 0; frame < FRAME_LIMIT && !done.load(std::memory_order_acquire); ++frame) {
            Frame();
        }
        ASSERT_TRUE(done.load());
    }
    static int32_t DatabaseCount() {
        int32_t count = 0;
        for (PDatabaseKey id = PLinkResolver::getNextDatabaseId(0); id != 0; id = PLinkResolver::getNextDatabaseId(id)) {
            ++count;
        }
        return count;
    }
    cUIResources& Resources() { return ui.GetResources(); }
    // The references of a list that are null.
    std::vector<std::string> Missing(int32_t list) {
        std::vector<std::string> missing;
        for (int32_t row = 0; row < UI_IMAGE_COUNT; ++row) {
            if (UI_IMAGES[row].list == list && Resources().GetTexture(row) == nullptr) {
                missing.push_back(UI_IMAGES[row].file);
            }
        }
        return missing;
    }
    // The centre pixel of the frame drawn with a texture, and the texel at the texture's centre.
    void CentreOf(PTexture* texture, uint8_t drawn[4], uint8_t texel[4]) {
        image.SetTexture(texture, 1.0f, 1.0f);
        EXPECT_TRUE(view.gl->beginScene(3));
        image.Render();
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(VIEW_WIDTH / 2, VIEW_HEIGHT / 2, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, drawn);
        EXPECT_TRUE(view.gl->endScene());
        const uint8_t* data = texture->getImageData(0);
        const size_t at = ((size_t)texture->getHeight() / 2 * texture->getWidth() + texture->getWidth() / 2) * 4;
        for (int k = 0; k < 4; ++k) {
            texel[k] = data[at + k];
        }
    }

    Testing::TempFolder folder;
    char oldFolder[4096] = {};
    Testing::EngineGLWindow view;
    PDatabaseKey scene = 0;
    cTkIOThread io;
    cUserInterface ui;
    cUIImage image;
    int32_t baseline = 0;
};

TEST_F(cUIImageSetsGL, EveryListedNameResolvesAndTheSetsComeAndGo) {
    ASSERT_NO_FATAL_FAILURE(RunFontJob());
    EXPECT_EQ(Missing(UI_LIST_STARTUP), std::vector<std::string>());
    EXPECT_TRUE(Resources().IsLoaded(1));
    EXPECT_TRUE(Resources().IsLoaded(3));
    EXPECT_NE(Resources().GetTexture(UIImageRow("save_icon00.dds", 0)), Resources().GetTexture(UIImage::FIRST_SAVE_ICON))
        << "the first busy frame in two references, from slots 3 and 1";

    // The menu images: the first poll queues them, the styles wait until they are in.
    EXPECT_FALSE(ui.DefineTextStyles());
    EXPECT_GE(PollUntilDone([&] { return ui.DefineTextStyles(); }), 1);
    EXPECT_EQ(Resources().GetStatus(cUIResources::WORD_MENU_IMAGES), cUIResources::STATUS_DONE) << "left at 2";
    EXPECT_EQ(Missing(UI_LIST_FRONT_END), std::vector<std::string>());
    EXPECT_EQ(Missing(UI_LIST_FRONT_END_REST), std::vector<std::string>());
    EXPECT_EQ(Missing(UI_LIST_COMMON), std::vector<std::string>());
    for (int32_t medal = 0; medal < cUIResources::MEDAL_COUNT; ++medal) {
        EXPECT_EQ(Resources().GetMedalIcon(medal).Get(), nullptr) << "copied before the common images loaded";
    }
    EXPECT_EQ(cUIDrawContext::Get().whiteSquare, Resources().GetTexture(UIImage::BAR_WHITE_SQUARE));
    EXPECT_NE(Resources().GetTexture(UIImage::WHITE_SQUARE), Resources().GetTexture(UIImage::BAR_WHITE_SQUARE));
    EXPECT_TRUE(ui.GetHud().GetLayoutEditor().IsInfoCreated()) << "the styles' step ends with the editor's info";

    // A loaded image draws as its file holds it.
    uint8_t drawn[4], texel[4];
    CentreOf(Resources().GetTexture(UIImage::TITLE_LOGO), drawn, texel);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(drawn[k], texel[k], 2) << "channel " << k;
    }

    // The front end again (the reload after play): the medal table now copies the loaded medals.
    cUIImageSets& sets = ui.GetImageSets();
    EXPECT_GE(PollUntilDone([&] { return sets.LoadFrontEndImagesTask(); }), 2);
    EXPECT_EQ(Resources().GetStatus(cUIResources::WORD_IMAGE_SETS), cUIResources::STATUS_IDLE);
    for (int32_t medal = 0; medal < cUIResources::MEDAL_COUNT; ++medal) {
        EXPECT_EQ(Resources().GetMedalIcon(medal).Get(), Resources().GetTexture(UIImage::MEDALS[medal]));
        EXPECT_NE(Resources().GetMedalIcon(medal).Get(), nullptr);
    }

    // The HUD set, released and loaded again from Images4.
    EXPECT_GE(PollUntilDone([&] { return sets.LoadGameImagesTask(); }), 2);
    EXPECT_EQ(Missing(UI_LIST_HUD), std::vector<std::string>());
    EXPECT_EQ(Resources().GetTexture(UIImageRow("kill_icon.dds", 1)), Resources().GetTexture(UIImageRow("kill_icon.dds")));
    EXPECT_NE(Resources().GetTexture(UIImageRow("combo_bat.dds", 1)), Resources().GetTexture(UIImageRow("combo_bat.dds")));
    for (const char* name : UIImage::PLAYER_TEXTURES) {
        EXPECT_NE(sets.GetPlayerTexture(name), nullptr) << name;
    }
    EXPECT_EQ(sets.GetPlayerTexture("second_char_rampage.dds"), nullptr) << "names compare exactly";
    const int32_t withHud = DatabaseCount();
    sets.UnloadImageSet(6);
    EXPECT_EQ(DatabaseCount(), withHud - 1);
    EXPECT_FALSE(Resources().IsLoaded(6));
    EXPECT_EQ(Missing(UI_LIST_HUD).size(), (size_t)UI_IMAGE_COUNT - (size_t)UIImageRow("head_icon_1.dds"))
        << "no reference points into the released set";
    EXPECT_EQ(sets.GetPlayerTexture("Main_Char_rampage.dds"), nullptr);
    Frame();
    EXPECT_GE(PollUntilDone([&] { return sets.LoadGameImagesTask(); }), 2);
    EXPECT_EQ(DatabaseCount(), withHud);
    EXPECT_TRUE(Resources().IsLoaded(6));
    EXPECT_EQ(Missing(UI_LIST_HUD), std::vector<std::string>());

    image.ReleaseResources();                   // it drew the logo: its material holds slot 1's database
    sets.UnloadAllImageSets();
    EXPECT_EQ(DatabaseCount(), baseline);
    EXPECT_EQ(cUIDrawContext::Get().whiteSquare, nullptr) << "the bars' white square went with slot 1";
    for (int32_t slot = 0; slot < cUIResources::SLOT_COUNT; ++slot) {
        EXPECT_FALSE(Resources().IsLoaded(slot)) << slot;
    }
}

// While its job waits behind another the task answers false; once the job ran, the first poll answers true and
// puts the word back to 0, and the next poll queues the job again.
TEST_F(cUIImageSetsGL, APolledTaskAnswersFalseWhileItsJobRunsThenTrueOnce) {
    cUIImageSets& sets = ui.GetImageSets();
    cGate gate;
    ASSERT_GE(io.AddJob(HoldJob, (uintptr_t)&gate, 0), 0);
    for (int frame = 0; frame < FRAME_LIMIT && !gate.started.load(std::memory_order_acquire); ++frame) {
        Frame();                                // the queue is a stack: the held job must be the one running
    }
    for (int frame = 0; frame < 5; ++frame) {
        Frame();
        EXPECT_FALSE(sets.LoadFrontEndImagesTask()) << frame;
        EXPECT_EQ(Resources().GetStatus(cUIResources::WORD_IMAGE_SETS), cUIResources::STATUS_QUEUED);
    }
    EXPECT_FALSE(sets.LoadGameImagesTask()) << "the two tasks share their word";
    gate.open.store(true, std::memory_order_release);
    int32_t trues = 0;
    for (int frame = 0; frame < FRAME_LIMIT && trues == 0; ++frame) {
        Frame();
        trues += sets.LoadFrontEndImagesTask() ? 1 : 0;
    }
    EXPECT_EQ(trues, 1);
    EXPECT_EQ(Resources().GetStatus(cUIResources::WORD_IMAGE_SETS), cUIResources::STATUS_IDLE);
    EXPECT_EQ(Missing(UI_LIST_FRONT_END), std::vector<std::string>());
    EXPECT_FALSE(Resources().IsLoaded(6)) << "the HUD task's poll queued nothing of its own";
    EXPECT_FALSE(sets.LoadFrontEndImagesTask()) << "queued again";
    EXPECT_GE(PollUntilDone([&] { return sets.LoadFrontEndImagesTask(); }), 1);
}

// A queue that refuses the job leaves the word at 0 with one diagnostic; the task asks again each poll and gets
// through once the queue drains.
TEST_F(cUIImageSetsGL, AFullQueueDelaysTheTaskAndNeverHangsIt) {
    cUIImageSets& sets = ui.GetImageSets();
    cGate gate;
    ASSERT_GE(io.AddJob(HoldJob, (uintptr_t)&gate, 0), 0);
    for (int frame = 0; frame < FRAME_LIMIT && !gate.started.load(std::memory_order_acquire); ++frame) {
        Frame();                                // until the worker holds: the queue then stays as filled
    }
    int32_t queued = 0;
    while (queued <= cTkIOThread::MAX_JOBS && io.AddJob(NothingJob, 0, 0) >= 0) {
        ++queued;
    }
    ASSERT_LT(io.AddJob(NothingJob, 0, 0), 0) << "the queue is full";
    {
        Testing::PrintCapture capture;
        for (int frame = 0; frame < 3; ++frame) {
            Frame();
            EXPECT_FALSE(sets.LoadGameImagesTask());
            EXPECT_EQ(Resources().GetStatus(cUIResources::WORD_IMAGE_SETS), cUIResources::STATUS_IDLE) << frame;
            EXPECT_FALSE(ui.DefineTextStyles());
            EXPECT_EQ(Resources().GetStatus(cUIResources::WORD_MENU_IMAGES), cUIResources::STATUS_IDLE) << frame;
        }
        size_t notes = 0;
        for (size_t at = capture.output.find("queue is full"); at != std::string::npos;
             at = capture.output.find("queue is full", at + 1)) {
            ++notes;
        }
        EXPECT_EQ(notes, 2u) << "one for each word: " << capture.output;
    }
    gate.open.store(true, std::memory_order_release);
    EXPECT_LT(PollUntilDone([&] { return sets.LoadGameImagesTask(); }), FRAME_LIMIT);
    EXPECT_EQ(Missing(UI_LIST_HUD), std::vector<std::string>());
    EXPECT_LT(PollUntilDone([&] { return ui.DefineTextStyles(); }), FRAME_LIMIT);
}

// A file gone from the folder leaves its own reference null and every other one loaded.
TEST_F(cUIImageSetsGL, ARemovedFileNullsItsReferenceAlone) {
    ASSERT_TRUE(std::filesystem::remove(std::filesystem::path(folder.path) / "Assets/GameData/UI/Images/compass.dds"));
    cUIImageSets& sets = ui.GetImageSets();
    EXPECT_LT(PollUntilDone([&] { return sets.LoadGameImagesTask(); }), FRAME_LIMIT);
    EXPECT_EQ(Missing(UI_LIST_HUD), std::vector<std::string>{"compass.dds"});
    EXPECT_TRUE(Resources().IsLoaded(6));
}

} // namespace
