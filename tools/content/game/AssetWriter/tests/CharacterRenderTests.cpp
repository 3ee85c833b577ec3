// The generated zombie drawn for real on a hidden window (SDL offscreen, Mesa llvmpipe), its long animation
// played by the engine's own network: the skinned parts follow their joints, so two times of the walk give
// two different pictures, and one time drawn twice gives the same one.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationController.h"
#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PAnimationSlot.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/platform/PMemory.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PJointNode.h"
#include "game/core/assets/cAssetTable.h"
#include "platform/gl/PSDLGLContext.h"
#include "tools/content/SceneNodes.h"
#include "tools/content/game/AssetWriter/GameCharacters.h"

using namespace VRDX;
using Tools::GameCharacters;

namespace {

constexpr int FRAME_WIDTH = 160;
constexpr int FRAME_HEIGHT = 120;

// The engine, a hidden window and the zombie asset with a camera in front of it and the engine's simplest
// network over its bundle: the global time straight into the long animation.

class CharacterRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        PSDLGLSettings settings;
        settings.width = FRAME_WIDTH;
        settings.height = FRAME_HEIGHT;
        window.reset(PSDLGLContext::create(settings));
        ASSERT_NE(window, nullptr) << PSDLGLContext::getLastError();
        engine.setWorkerCount(2);
        ASSERT_EQ(engine.start(), PE_NO_ERROR);
        slotMemory.assign(SLOT_ENTRIES, PAnimationSlotValue{});
        PAnimationNetworkInstance::setSlotBufferMemory(slotMemory.data(), SLOT_ENTRIES);
        gl = PMemory::create<PCoreGLRenderInterface>();
        PRenderWindowRecord record = window->getWindowRecord();
        gl->initialiseContext(&record);
        gl->setViewport(0, 0, FRAME_WIDTH, FRAME_HEIGHT);
        gl->setClearColour(0, 0, 0, 1);
        const std::string path =
            std::string(VRDX_CONTENT_DIR) + "/" + cAssetTable::ROWS[GameCharacters::rowOf(GameCharacters::ZOMBIES)].path;
        ASSERT_EQ(loadDatabase(path.c_str(), &id, false, true), PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(AddCameraAndNetwork());
        ASSERT_EQ(Extra::bindAllShadersAndSources(gl), PE_NO_ERROR);
    }

    void TearDown() override {
        if (id != 0) {
            EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
        }
        if (gl != nullptr) {
            PMemory::destroy(gl);
        }
        PAnimationNetworkInstance::setSlotBufferMemory(nullptr, 0);
        engine.stop();
    }

    void AddCameraAndNetwork() {
        PDatabaseWriteLock lock(id, false);
        PDatabase* database = lock.get();
        ASSERT_NE(database, nullptr);
        PNode* root = castTo<PNode>(database->findObject("zombies"));
        PNode* bundle = castTo<PNode>(database->findObject("zombiesBundle"));
        ASSERT_NE(root, nullptr);
        ASSERT_NE(bundle, nullptr);
        camera = Tools::addNode<PCameraNode>(database, root, "camera", Tools::placed(0.0f, 1.0f, 3.2f));
        ASSERT_NE(camera, nullptr);
        // One zombie: head 0, body 0, legs 0.
        for (const char* part : {"Head1", "Head2", "Body1", "Body2", "Legs1", "Legs2", "ExplosiveBelt", "ToughVest"}) {
            PNode* node = castTo<PNode>(database->findObject(part));
            ASSERT_NE(node, nullptr) << part;
            ASSERT_EQ(node->setEnabled(false), PE_NO_ERROR);
        }
        PAnimationSet* set = nullptr;
        for (PDatabase::TypeIterator it(database, &PAnimationSet::staticType); it.get() != nullptr; it.next()) {
            set = castTo<PAnimationSet>(it.get());
        }
        ASSERT_NE(set, nullptr);
        ASSERT_GE(set->getAnimationCount(), 1u);
        PLinkHandler* links = PLinkHandler::getDefault();
        PResult result = PE_NO_ERROR;
        PTimeController* clock = database->createObject<PTimeController>("clock", &result);
        PAnimationController* player = database->createObject<PAnimationController>("player", &result);
        PAnimationTargetBlenderController* target =
            database->createObject<PAnimationTargetBlenderController>("target", &result);
        PAnimationNetworkInstanceSimpleHierarchy* instance =
            database->createObject<PAnimationNetworkInstanceSimpleHierarchy>("walker", &result);
        ASSERT_TRUE(clock != nullptr && player != nullptr && target != nullptr && instance != nullptr) << result;
        ASSERT_EQ(player->setAnimationSet(set, links), PE_NO_ERROR);
        ASSERT_EQ(player->setAnimation(set->getAnimation(0), links), PE_NO_ERROR);
        ASSERT_EQ(player->setTimeController(clock, links), PE_NO_ERROR);
        ASSERT_EQ(target->setAnimationSet(set, links), PE_NO_ERROR);
        ASSERT_EQ(target->setDataSource(player, links), PE_NO_ERROR);
        ASSERT_EQ(instance->setNetwork(target, bundle), PE_NO_ERROR);
    }

    // The frame at that time of the long animation, RGB rows from the bottom.
    std::vector<uint8_t> Draw(float time) {
        PTimeController::setGlobalTime(time);
        EXPECT_EQ(PScratchAllocator::get().newFrame(), PE_NO_ERROR);
        {
            PDatabaseWriteLock lock(id, false);
            if (lock.get() != nullptr) {
                lock.get()->updateAnimation();
            }
        }
        std::vector<uint8_t> rgb((size_t)FRAME_WIDTH * FRAME_HEIGHT * 3);
        EXPECT_TRUE(gl->beginScene(3)); // colour and depth cleared
        EXPECT_EQ(Extra::renderDatabase(id, gl, FRAME_WIDTH, FRAME_HEIGHT, 0xFFFFFFFFu, camera, nullptr),
                  PE_NO_ERROR);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, FRAME_WIDTH, FRAME_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        EXPECT_TRUE(gl->endScene());
        return rgb;
    }

    static constexpr uint32_t SLOT_ENTRIES = 4096;

    std::unique_ptr<PSDLGLContext> window;
    PEngineRuntime engine;
    std::vector<PAnimationSlotValue> slotMemory; // the evaluation's shared slot buffers, as the game gives them
    PCoreGLRenderInterface* gl = nullptr;
    PDatabaseKey id = 0;
    PCameraNode* camera = nullptr;
};

// Pixels whose colour is near the texture colour (lit by at least 0.6 of it): red leads, the rest dark.
int CountBodyRed(const std::vector<uint8_t>& rgb) {
    int count = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        count += rgb[i] > 110 && rgb[i + 1] < 50 && rgb[i + 2] < 50 ? 1 : 0;
    }
    return count;
}

int CountDifferent(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    int count = 0;
    for (size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
        const int d = std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]);
        count += d > 30 ? 1 : 0;
    }
    return count;
}

TEST_F(CharacterRenderTest, TheWalkDrawsTheBodyDifferentlyAtTwoTimesAndAlikeAtOne) {
    // Within the walk (clip 4 starts at 6 s): a quarter step, three quarters (legs and arms swung the other
    // way), then the quarter again.
    const std::vector<uint8_t> quarter = Draw(6.25f);
    const std::vector<uint8_t> threeQuarters = Draw(6.75f);
    const std::vector<uint8_t> again = Draw(6.25f);
    EXPECT_GT(CountBodyRed(quarter), 100);       // the body is there, in its colour
    EXPECT_GT(CountBodyRed(threeQuarters), 100);
    EXPECT_GT(CountDifferent(quarter, threeQuarters), 40);
    EXPECT_EQ(CountDifferent(quarter, again), 0);
}

} // namespace
