// A level's animated part ("<assets>ANIM") over the engine: the assets instance made from it, its network built
// by the character models, started one second into its clip and played on by the engine's animation update; the
// level's release taking the network out of the scene with the nodes it animates.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/scene/nodes/PNode.h"
#include "game/core/level/cLevel.h"
#include "testing/PrintCapture.h"
#include "testing/game/cContentModelGround.h"
#include "testing/game/cTestLevel.h"
#include "testing/streams/TempFolder.h"

using namespace VRDX;

namespace {

// The level's asset scene, named as a level script names it (no extension); its animated part and light map
// are found beside it by name.
const char* const ANIM_LEVEL_ASSETS = "LEVELANIM/ARENA";
// What the fixture copies from the generated content: a plain box for the asset scene, the fireball (a joint
// "The_NukeJoint" whose scale grows from 0.3 to 1.0 over a clip of 2 s) for the animated part.
const char* const ANIM_LEVEL_BOX = "Assets/GameData/SVFX/debris/debris.vrdx.gz";
const char* const ANIM_LEVEL_CLIP = "Assets/GameData/SVFX/Nuke Explosion/The_Nuke.vrdx.gz";
const char* const ANIM_LEVEL_LIGHT_MAP = "Assets/GameData/Levels/ARENA1/ARENA1.TGA";
constexpr float ANIM_LEVEL_START_SCALE = 0.3f;
constexpr float ANIM_LEVEL_SCALE_RATE = 0.35f;      // a second
constexpr uint32_t ANIM_LEVEL_SLOT_ENTRIES = 1024;

/*
    A content folder of its own: the generated content's entries linked
    into a fresh folder, and the test level's three files written there
    as copies. The engine is started in it, with the global scene and its
    render list, and the level is bound to them and to the character
    models (or to none).
*/
class cLevelAnimTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder.path.empty());
        for (const auto& entry : std::filesystem::directory_iterator(VRDX_CONTENT_DIR)) {
            std::filesystem::create_symlink(entry.path(), std::filesystem::path(folder.path) / entry.path().filename());
        }
        const std::filesystem::path content(VRDX_CONTENT_DIR);
        const std::filesystem::path level = std::filesystem::path(folder.path) / "LEVELANIM";
        std::filesystem::create_directories(level);
        std::filesystem::copy_file(content / ANIM_LEVEL_BOX, level / "ARENA");
        std::filesystem::copy_file(content / ANIM_LEVEL_CLIP, level / "ARENAANIM");
        std::filesystem::copy_file(content / ANIM_LEVEL_LIGHT_MAP, level / "ARENA.TGA");

        ASSERT_NE(getcwd(oldFolder, sizeof(oldFolder)), nullptr);
        ASSERT_EQ(chdir(folder.path.c_str()), 0);
        moved = true;
        ASSERT_EQ(ground.engine.start(), PE_NO_ERROR);
        ASSERT_NO_FATAL_FAILURE(CreateGlobalScene(&ground.scene, &ground.root));
        ground.renderList.SetDatabase(ground.scene);
        {
            PDatabaseWriteLock lock(ground.scene, false);
            lock.get()->markLoaded();
        }
        slotMemory.assign(ANIM_LEVEL_SLOT_ENTRIES, PAnimationSlotValue{});
        PAnimationNetworkInstance::setSlotBufferMemory(slotMemory.data(), ANIM_LEVEL_SLOT_ENTRIES);
        PTimeController::setGlobalTime(10.0f);
    }

    void TearDown() override {
        test.level.Release();
        ground.renderList.Flush();
        PAnimationNetworkInstance::setSlotBufferMemory(nullptr, 0);
        PTimeController::setGlobalTime(0.0f);
        ground.engine.stop();
        if (moved) {
            EXPECT_EQ(chdir(oldFolder), 0);
        }
    }

    // The level loaded with no grid and the asset scene; with the character models or without; under
    // ASSERT_NO_FATAL_FAILURE.
    void Load(bool withModels) {
        test.level.Bind(test.ioThread, test.files, test.heaps, &ground.renderList,
                        withModels ? &ground.characters : nullptr);
        ASSERT_TRUE(test.LoadAll(nullptr, ANIM_LEVEL_ASSETS));
        ASSERT_TRUE(test.level.IsAssetsInstancePresent());
        joint = FindJoint(test.level.GetAssetsInstance().GetNode());
        ASSERT_NE(joint, nullptr);
    }

    // The engine's animation update of the scene at the time.
    void Frame(float time) {
        PTimeController::setGlobalTime(time);
        ASSERT_EQ(PScratchAllocator::get().newFrame(), PE_NO_ERROR);
        PDatabaseWriteLock lock(ground.scene, false);
        lock.get()->updateAnimation();
    }

    static PNode* FindJoint(PNode* root) {
        for (PNode* node = root; node != nullptr; node = node->getNextInPreOrder(root)) {
            if (node->getNickname() != nullptr && std::string(node->getNickname()) == "The_NukeJoint") {
                return node;
            }
        }
        return nullptr;
    }
    float JointScale() const { return joint->getLocalMatrix().getCol(0).getXYZ().length(); }

    // The animation network instances in the scene.
    int NetworkInstances() {
        PDatabaseReadLock lock(ground.scene, false);
        int count = 0;
        for (PDatabase::TypeIterator it(lock.get(), &PAnimationNetworkInstance::staticType); it.get() != nullptr;
             it.next()) {
            ++count;
        }
        return count;
    }

    Testing::TempFolder folder;
    char oldFolder[4096] = {};
    bool moved = false;
    cContentModelGround ground;
    cTestLevel test;
    std::vector<PAnimationSlotValue> slotMemory;
    PNode* joint = nullptr;
};

} // namespace

// The animated part plays from one second into its clip at the time the level is ready, on at the engine's rate,
// and holds its last frame after the clip's end; it is drawn, apart from the asset scene's model.
TEST_F(cLevelAnimTest, TheAnimatedPartPlaysOnFromOneSecondIntoItsClip) {
    ASSERT_NO_FATAL_FAILURE(Load(true));
    const cStreamedModel& instance = test.level.GetAssetsInstance();
    ASSERT_NE(instance.GetNetwork().instance, nullptr);
    EXPECT_EQ(NetworkInstances(), 1);
    EXPECT_NE(instance.GetNode(), test.level.GetAssetsModel().GetNode());
    EXPECT_NE(test.level.GetAssetsModel().GetNode(), nullptr);
    EXPECT_EQ(instance.GetNode()->getParent(), nullptr) << "taken from the scene root, drawn by the list";
    bool listed = false;
    for (int32_t i = 0; i < ground.renderList.GetCount(); ++i) {
        listed = listed || ground.renderList.GetNode(i) == instance.GetNode();
    }
    EXPECT_TRUE(listed);

    struct Case {
        float after;     // seconds after the load
        float clipTime;
    };
    const Case cases[] = {{0.0f, 1.0f}, {0.5f, 1.5f}, {0.75f, 1.75f}, {3.0f, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.after);
        ASSERT_NO_FATAL_FAILURE(Frame(10.0f + c.after));
        EXPECT_NEAR(JointScale(), ANIM_LEVEL_START_SCALE + ANIM_LEVEL_SCALE_RATE * c.clipTime, 1e-3f);
    }
}

// Without the character models the animated part is drawn as it stands, with no network.
TEST_F(cLevelAnimTest, WithoutTheCharacterModelsTheAnimatedPartStandsStill) {
    ASSERT_NO_FATAL_FAILURE(Load(false));
    EXPECT_EQ(test.level.GetAssetsInstance().GetNetwork().instance, nullptr);
    EXPECT_EQ(NetworkInstances(), 0);
    const float written = JointScale();
    ASSERT_NO_FATAL_FAILURE(Frame(10.5f));
    EXPECT_EQ(JointScale(), written);
}

// The release takes the network out of the scene before the nodes it animates: the next animation update has
// nothing left to pose, and a second load of the level animates again.
TEST_F(cLevelAnimTest, TheReleaseTakesTheNetworkWithTheAnimatedPart) {
    ASSERT_NO_FATAL_FAILURE(Load(true));
    ASSERT_EQ(NetworkInstances(), 1);
    test.level.Release();
    EXPECT_FALSE(test.level.IsAssetsInstancePresent());
    EXPECT_EQ(test.level.GetAssetsInstance().GetNode(), nullptr);
    EXPECT_EQ(test.level.GetAssetsInstance().GetNetwork().instance, nullptr);
    EXPECT_EQ(NetworkInstances(), 0);
    ASSERT_NO_FATAL_FAILURE(Frame(11.0f));

    test.Unload();
    ASSERT_NO_FATAL_FAILURE(Load(true));
    EXPECT_EQ(NetworkInstances(), 1);
    ASSERT_NO_FATAL_FAILURE(Frame(11.5f));
    EXPECT_NEAR(JointScale(), ANIM_LEVEL_START_SCALE + ANIM_LEVEL_SCALE_RATE * 1.5f, 1e-3f);
}
