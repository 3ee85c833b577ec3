// The model assembly over the generated demo characters: the zombies (three heads and bodies, no split body)
// and the player (lower body and torso networks).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/animation/PAnimationSet.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "game/core/assets/cAssetTable.h"
#include "game/player/character/tests/cCharacterFixture.h"

using namespace VRDX;

namespace {

// Counts the animation sets in a database, so that a test can compare the number before and after
// another model is assembled.
int32_t CountContentSets(PDatabase* database) {
    int32_t count = 0;
    for (PDatabase::TypeIterator it(database, &PAnimationSet::staticType); it.get() != nullptr; it.next()) {
        ++count;
    }
    return count;
}

// The joints' local matrices below the root, in walk order.
std::vector<PMatrix4> Pose(PNode* root) {
    std::vector<PMatrix4> pose;
    for (PNode* node = root; node != nullptr; node = node->getNextInPreOrder(root)) {
        if (castTo<PJointNode>(node) != nullptr) {
            pose.push_back(node->getLocalMatrix());
        }
    }
    return pose;
}

} // namespace

// Runs the shared fixture from inside the content folder. The folder is changed before the base
// SetUp and restored after the base TearDown, so the base class does both its steps with the
// content folder current. Leaving it changed would affect tests that run later in the same
// process.
class cCharacterContentTest : public cCharacterFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(getcwd(oldFolder, sizeof(oldFolder)) != nullptr);
        ASSERT_EQ(chdir(VRDX_CONTENT_DIR), 0);
        ASSERT_NO_FATAL_FAILURE(cCharacterFixture::SetUp());
    }
    void TearDown() override {
        cCharacterFixture::TearDown();
        ASSERT_EQ(chdir(oldFolder), 0);
    }

    // The row's asset loaded, its clip list read as the pool reads it.
    void Load(int32_t rowIndex, cAssetEntry* row, std::string* clips) {
        // The assertions in this helper only leave the helper itself, which is why each test wraps
        // the call in ASSERT_NO_FATAL_FAILURE.
        row->Clear();
        ASSERT_TRUE(row->Load(cAssetTable::ROWS[rowIndex].path, false));
        std::string path = row->path;
        // The clip list lies beside the asset: the last eight characters of the path are cut off
        // and .txt is put in their place, so a path of 30 characters keeps its first 22.
        path = path.substr(0, path.size() - 8) + ".txt";
        std::ifstream file(path, std::ios::binary);
        ASSERT_TRUE(file.good()) << path;
        clips->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    char oldFolder[4096] = {};
};

// Head 2 and body 0 are chosen to differ, so that a mix-up of the two variant arguments shows in
// the texture checks.
TEST_F(cCharacterContentTest, TheZombieIsAssembledFromItsChosenPartsOnOneNetwork) {
    cAssetEntry row;
    std::string clips;
    ASSERT_NO_FATAL_FAILURE(Load(1, &row, &clips));
    ASSERT_EQ(row.headCount, 3);
    ASSERT_EQ(row.bodyCount, 3);
    PDatabase* asset = DatabaseOf(row);
    auto model = std::make_unique<cModelInstance>();
    ASSERT_TRUE(Assemble(model.get(), &row, clips, 2, 0));

    for (const char* part : {"Head", "Body", "Legs"}) {
        for (int i = 0; i < 3; ++i) {
            const std::string name = part + std::to_string(i);
            PNode* original = castTo<PNode>(asset->findObject(name.c_str()));
            ASSERT_NE(original, nullptr) << name;
            // Assembly must take the chosen parts without moving or removing the asset's own, or
            // the next model could not choose different ones.
            EXPECT_EQ(original->getParent(), row.node) << name;    // the asset keeps all nine
        }
    }
    // The clone holds only the chosen parts and the two attachments.
    ASSERT_NE(model->GetHead(), nullptr);
    ASSERT_NE(model->GetBody(), nullptr);
    ASSERT_NE(model->GetLegs(), nullptr);
    int32_t skins = 0;
    for (PNode* node = model->GetNode(); node != nullptr; node = node->getNextInPreOrder(model->GetNode())) {
        skins += castTo<PSkinNode>(node) != nullptr ? 1 : 0;
    }
    EXPECT_EQ(skins, 5);                        // Head2, Body0, Legs0, the belt and the vest
    // The pointers are compared, so the model must refer to the asset's own texture object and not
    // to a copy.
    EXPECT_EQ(model->GetHeadColourTexture(), asset->findObject("TEX_Head2_diffuse"));
    EXPECT_EQ(model->GetBodyColourTexture(), asset->findObject("TEX_Body0_diffuse"));

    // The zombie joints and damage points resolve; the player's do not exist here.
    for (const char* joint : {"Z_Head", "Z_Waist", "Z_Wrist_R", "BD_Knee_L"}) {
        // Stays false both when the name is missing from the table and when its node was not
        // resolved. The database comparison shows that the node belongs to the clone in the scene
        // and not to the asset.
        bool found = false;
        for (int32_t i = 0; i < cModelInstance::NAMED_NODE_COUNT; ++i) {
            if (std::string(cModelInstance::NamedNodeName(i)) == joint) {
                found = model->GetNamedNode(i) != nullptr && model->GetNamedNode(i)->getDatabase() == scene;
            }
        }
        EXPECT_TRUE(found) << joint;
    }
    // Without a lower body joint there is nothing to split, hence the single network, no filtered
    // set in the asset and, below, the whole model as the target root.
    EXPECT_EQ(model->GetNamedNode(cModelInstance::NODE_LOWER_BODY), nullptr);
    ASSERT_EQ(model->GetNetworkCount(), 1);
    EXPECT_EQ(model->GetClipCount(), 61);
    EXPECT_EQ(castTo<PAnimationSet>(asset->findObject("filteredAssAnimSet")), nullptr);
    model->CreateAnimInstances();
    ASSERT_NE(model->GetNetwork(0)->instance, nullptr);
    EXPECT_EQ(model->GetNetwork(0)->instance->getTargetRoot(), model->GetNode());
}

TEST_F(cCharacterContentTest, TheZombieWalkMovesItsJoints) {
    cAssetEntry row;
    std::string clips;
    ASSERT_NO_FATAL_FAILURE(Load(1, &row, &clips));
    auto model = std::make_unique<cModelInstance>();
    ASSERT_TRUE(Assemble(model.get(), &row, clips, 0, 0));
    // Must come before the loop is started: without an instance on network 0 PlayAnimLoop still
    // answers true but starts nothing, and the assertion on it would not notice.
    model->CreateAnimInstances();
    int32_t walk = -1;
    for (int32_t id = 0; id < model->GetClipCount() && walk < 0; ++id) {
        // The walk is found by its natural speed, between 0.40 and 0.50, and the first such clip
        // ends the search. The test thus does not depend on the clip's line in the list.
        walk = std::fabs(model->GetNaturalSpeed(id) - 0.45f) < 0.05f ? id : -1;
    }
    ASSERT_GE(walk, 0);
    ASSERT_TRUE(model->PlayAnimLoop(walk, 1.0f, 0.0f, 0.0f));
    std::vector<PMatrix4> poses[2];
    // The two samples lie half a cycle apart, because a whole cycle would bring the loop back to
    // the same pose. For a clip of length 1.2 they fall at 0.1 and 0.7. A single loop runs at
    // speed 1, so global time and clip time advance together.
    const float times[2] = {0.1f, 0.1f + model->GetClipLength(walk) * 0.5f};
    for (int i = 0; i < 2; ++i) {
        PTimeController::setGlobalTime(times[i]);
        // The order matters: the time is set first, then the weights and speeds are worked out
        // from it, and the scene update poses the joints with them. A pose read any earlier would
        // still be the previous one.
        model->UpdateAnimation();
        ASSERT_EQ(PScratchAllocator::get().newFrame(), PE_NO_ERROR);
        scene->updateAnimation();
        poses[i] = Pose(model->GetNode());
    }
    ASSERT_EQ(poses[0].size(), poses[1].size());
    int32_t moved = 0;
    for (size_t j = 0; j < poses[0].size(); ++j) {
        for (int c = 0; c < 4; ++c) {
            const PVector4 a = poses[0][j].getCol(c);
            const PVector4 b = poses[1][j].getCol(c);
            // The differences within one matrix column are added up, so a turn and a shift both
            // count. The break keeps a joint from being counted more than once.
            if (std::fabs(a.x - b.x) + std::fabs(a.y - b.y) + std::fabs(a.z - b.z) > 1e-3f) {
                ++moved;
                break;
            }
        }
    }
    EXPECT_GT(moved, 0);
}

// The filtered sets are stored in the asset and not in the model, so a second model of the same
// row has to find and reuse them.
TEST_F(cCharacterContentTest, ThePlayerGetsItsTwoNetworksAndTheSecondModelMakesNoSet) {
    cAssetEntry row;
    std::string clips;
    ASSERT_NO_FATAL_FAILURE(Load(12, &row, &clips));
    PDatabase* asset = DatabaseOf(row);
    auto first = std::make_unique<cModelInstance>();
    ASSERT_TRUE(Assemble(first.get(), &row, clips, 0, 0));
    ASSERT_EQ(first->GetNetworkCount(), 2);
    EXPECT_EQ(first->GetClipCount(), 112);
    const PAnimationSet* lower = castTo<PAnimationSet>(asset->findObject("filteredAssAnimSet"));
    const PAnimationSet* torso = castTo<PAnimationSet>(asset->findObject("filteredTorsoAnimSet"));
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(torso, nullptr);
    // A filter that matched no joints would still leave a set behind, so the channel counts are
    // checked too.
    EXPECT_GT(lower->getAnimation(0)->getChannelCount(), 0u);
    EXPECT_GT(torso->getAnimation(0)->getChannelCount(), 0u);
    first->CreateAnimInstances();
    // Each network poses only the joints under its own root, which lets the torso play a different
    // clip from the legs.
    EXPECT_EQ(first->GetNetwork(0)->instance->getTargetRoot(), first->GetNamedNode(cModelInstance::NODE_LOWER_BODY));
    EXPECT_EQ(first->GetNetwork(1)->instance->getTargetRoot(), first->GetNamedNode(cModelInstance::NODE_TORSO));

    // Taken after the first assembly, so the sets that one made are already included and any
    // increase comes from the second model.
    const int32_t sets = CountContentSets(asset);
    auto second = std::make_unique<cModelInstance>();
    ASSERT_TRUE(Assemble(second.get(), &row, clips, 0, 0));
    EXPECT_EQ(CountContentSets(asset), sets);
    // Two models with two networks each: the sets are shared, but the networks are built anew for
    // every model.
    EXPECT_EQ(builds.characterNetworks, 4);
}
