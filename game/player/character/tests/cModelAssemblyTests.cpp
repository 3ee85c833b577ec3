/*
 * Assembles models from the fixture's small assets and checks what ends up in the scene, what
 * stays in the asset and what the two share. The path under test runs from the asset row through
 * cloning and part choice to clip tables and animation networks, then through the compile node
 * into the scene. Assembly also writes to the asset: it disables attachments and adds filtered
 * animation sets, which later models of the same asset reuse. The last tests go through the
 * character models role instead of calling the model directly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

#include "engine/animation/PAnimationBlenderController.h"
#include "engine/animation/PAnimationController.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/scene/nodes/PCompileNode.h"
#include "game/player/character/cCharacterModels.h"
#include "game/player/character/cCharacterNetworks.h"
#include "game/player/character/tests/cCharacterFixture.h"

using namespace VRDX;

namespace {

// The nicknames of the nodes at and below the root.
std::set<std::string> NicknamesBelow(PNode* root) {
    // A set, so a name counts as 0 or 1 however many nodes carry it.
    std::set<std::string> names;
    // Passing the root to the step keeps the walk inside its subtree instead of going on to the
    // root's siblings.
    for (PNode* node = root; node != nullptr; node = node->getNextInPreOrder(root)) {
        if (node->getNickname() != nullptr) {
            names.insert(node->getNickname());
        }
    }
    return names;
}

// Walks the database by type. Comparing the count before and after an assembly shows whether it
// made new sets.
int32_t CountSets(PDatabase* database) {
    int32_t count = 0;
    for (PDatabase::TypeIterator it(database, &PAnimationSet::staticType); it.get() != nullptr; it.next()) {
        ++count;
    }
    return count;
}

// The target names of an animation's channels.
std::set<std::string> TargetsOf(const PAnimation* animation) {
    std::set<std::string> targets;
    // The null test sits in the loop condition, so a missing animation gives an empty set and a
    // failed comparison rather than a crash.
    for (uint32_t i = 0; animation != nullptr && i < animation->getChannelCount(); ++i) {
        targets.insert(animation->getChannelTargetName(i));
    }
    return targets;
}

} // namespace

using cModelAssemblyTest = cCharacterFixture;

// Head 2 with body 0 uses different numbers, so a mix-up of the two arguments would show. The legs
// come out as Legs0, in step with the body and not the head.
TEST_F(cModelAssemblyTest, TheCloneHasOnlyTheChosenPartsAndTheAssetStaysWhole) {
    const cAssetEntry row = MakeAsset("ZOMBIES", SIBLINGS);
    PDatabase* asset = DatabaseOf(row);
    cModelInstance model;
    ASSERT_TRUE(Assemble(&model, &row, "0 29 walk 1.5\n30 60 run 3.0", 2, 0));
    ASSERT_NE(model.GetNode(), nullptr);
    EXPECT_EQ(model.GetNode()->getDatabase(), scene);

    const std::set<std::string> names = NicknamesBelow(model.GetNode());
    for (const char* part : {"Head", "Body", "Legs"}) {
        for (int i = 0; i < 3; ++i) {
            const std::string name = part + std::to_string(i);
            const bool chosen = name == "Head2" || name == "Body0" || name == "Legs0";
            EXPECT_EQ(names.count(name), chosen ? 1u : 0u) << name;
            // The asset keeps every part under its bundle (in some order).
            PNode* original = castTo<PNode>(asset->findObject(name.c_str()));
            ASSERT_NE(original, nullptr);
            // The clone lost its unchosen parts; the originals must still hang under the bundle,
            // or the next model of the asset would lack them.
            EXPECT_EQ(original->getParent(), row.node) << name;
        }
    }
    EXPECT_EQ(model.GetHead()->getNickname(), std::string("Head2"));
    EXPECT_EQ(model.GetBody()->getNickname(), std::string("Body0"));
    EXPECT_EQ(model.GetLegs()->getNickname(), std::string("Legs0"));
    EXPECT_EQ(model.GetHead()->getDatabase(), scene);
    EXPECT_EQ(model.GetHeadVariant(), 2);
    EXPECT_EQ(model.GetBodyVariant(), 0);

    // The attachments start disabled, in the asset and so in every clone.
    for (const char* attachment : {"ExplosiveBelt", "ToughVest"}) {
        // The fixture does not disable these nodes, so this state comes from the assembly, which
        // changes the asset itself.
        EXPECT_FALSE(castTo<PNode>(asset->findObject(attachment))->isEnabled()) << attachment;
    }
    ASSERT_NE(model.GetExplosiveBelt(), nullptr);
    EXPECT_FALSE(model.GetExplosiveBelt()->isEnabled());
    // One call turns the belt on and leaves the vest off, so the two do not simply follow each
    // other.
    model.SetAttachmentsVisible(true, true, true, true, false);
    EXPECT_TRUE(model.GetExplosiveBelt()->isEnabled());
    EXPECT_FALSE(model.GetToughVest()->isEnabled());

    // Root at the origin, under its compile node; textures shared with the asset.
    EXPECT_EQ(model.GetNode()->getLocalMatrix().getCol(3).x, 0.0f);
    // The bundle stands at (5, 6, 7) in the asset, so zeros here show that its translation was not
    // kept.
    EXPECT_EQ(model.GetNode()->getLocalMatrix().getCol(3).y, 0.0f);
    ASSERT_NE(model.GetCompileNode(), nullptr);
    EXPECT_EQ(model.GetNode()->getParent(), model.GetCompileNode());
    // Compares pointers: the model refers to the asset's own texture and has no copy in the scene.
    // The variant number picks the name, so head 2 gives TEX_Head2_diffuse.
    EXPECT_EQ(model.GetHeadColourTexture(), asset->findObject("TEX_Head2_diffuse"));
    EXPECT_EQ(model.GetBodyColourTexture(), asset->findObject("TEX_Body0_diffuse"));
    EXPECT_EQ(model.GetDisintegrationTexture(), asset->findObject("TEX_Body0_disintegration"));

    // The named nodes are the clones of the asset's, null when the asset has none.
    for (int32_t i = 0; i < cModelInstance::NAMED_NODE_COUNT; ++i) {
        const char* name = cModelInstance::NamedNodeName(i);
        PNode* node = model.GetNamedNode(i);
        // The small asset has few of the named nodes, so the asset itself decides which handles
        // must be null.
        if (asset->findObject(name) == nullptr) {
            EXPECT_EQ(node, nullptr) << name;
            continue;
        }
        ASSERT_NE(node, nullptr) << name;
        EXPECT_EQ(node->getDatabase(), scene) << name;
        EXPECT_STREQ(node->getNickname(), name);
    }
    // The loop accepts a null handle when the asset lacks the name; this makes sure that the torso
    // is really found.
    EXPECT_NE(model.GetNamedNode(cModelInstance::NODE_TORSO), nullptr);
    EXPECT_EQ(model.GetNamedNode(9), model.GetNamedNode(30));   // two handles to one muzzle node

    // The clip tables of the two-line list.
    ASSERT_EQ(model.GetClipCount(), 2);
    EXPECT_FLOAT_EQ(model.GetClipStart(0), 0.0f);
    // Frames become seconds at 30 per second: frames 0 to 29 last 29 / 30, about 0.967 s. The
    // natural speed is the line's value divided by that length, 1.5 / 0.967, about 1.55.
    EXPECT_FLOAT_EQ(model.GetClipLength(0), 29.0f / 30.0f);
    EXPECT_FLOAT_EQ(model.GetNaturalSpeed(0), 1.5f / (29.0f / 30.0f));
    // Frame 30 starts at 30 / 30 = 1 s, and 30 more frames last 1 s, so the speed equals the value
    // 3.0.
    EXPECT_FLOAT_EQ(model.GetClipStart(1), 1.0f);
    EXPECT_FLOAT_EQ(model.GetClipLength(1), 1.0f);
    EXPECT_FLOAT_EQ(model.GetNaturalSpeed(1), 3.0f);
}

// A character joins and leaves the scene through its compile node, which keeps the root below it throughout:
// parked as its pool parks it, placed by the render list, taken out again. The workers then pose its skins.
TEST_F(cModelAssemblyTest, TheCompileNodeCarriesTheRootIntoAndOutOfTheScene) {
    const cAssetEntry row = MakeAsset("ZOMBIES", SIBLINGS);
    cModelInstance model;
    ASSERT_TRUE(Assemble(&model, &row, "0 29 walk 1.5", 0, 0));
    PNode* root = model.GetNode();
    PCompileNode* compile = model.GetCompileNode();
    ASSERT_NE(compile, nullptr);
    // The scene node is what joins and leaves the scene; moving the root itself would part it from
    // its compile node.
    EXPECT_EQ(model.GetSceneNode(), compile);

    // Cuts the link above the compile node and leaves the one below it.
    model.Detach();
    EXPECT_EQ(compile->getParent(), nullptr);
    EXPECT_EQ(root->getParent(), compile);

    ASSERT_GE(renderList.Add(model.GetSceneNode()), 0);
    // The parent is checked after the flush, which is the point where the added node must hang
    // under the scene root.
    renderList.Flush();
    EXPECT_EQ(compile->getParent(), sceneRoot);
    EXPECT_EQ(root->getParent(), compile);
    // Entries and renderables are read from the result of this call, so it has to come before the
    // checks below.
    ASSERT_EQ(compile->compile(), PE_NO_ERROR);
    EXPECT_EQ(compile->getEntryNode(1), root);
    EXPECT_GT(compile->getRenderableCount(), 0u);     // the skins, posed by the compile node's jobs

    // No flush follows: the node must be out of the scene as soon as Remove returns.
    renderList.Remove(model.GetSceneNode());
    EXPECT_EQ(compile->getParent(), nullptr);
    EXPECT_EQ(root->getParent(), compile);
}

TEST_F(cModelAssemblyTest, ClipTablesTakeEveryLineAndEmptyClipsHaveNoSpeed) {
    const cAssetEntry row = MakeAsset("ZOMBIES", SIBLINGS);
    cModelInstance model;
    ASSERT_TRUE(Assemble(&model, &row, "0 29 walk 1.5\n30 60 run 3.0\n", 0, 0));
    // The text after the final line feed is an empty third line, read as a clip of zeros. Its
    // speed must be 0 and not the result of a division by a zero length.
    ASSERT_EQ(model.GetClipCount(), 3);
    EXPECT_EQ(model.GetClipLength(2), 0.0f);
    EXPECT_EQ(model.GetNaturalSpeed(2), 0.0f);

    cModelInstance backwards;
    ASSERT_TRUE(Assemble(&backwards, &row, "60 30 back 3.0", 0, 0));
    // The start is still 60 / 30 = 2 s. The length would be (30 - 60) / 30 = -1 s, which is stored
    // as 0, and the value 3.0 then gives no speed.
    EXPECT_FLOAT_EQ(backwards.GetClipStart(0), 2.0f);
    EXPECT_EQ(backwards.GetClipLength(0), 0.0f);        // not above 0: stored 0
    EXPECT_EQ(backwards.GetNaturalSpeed(0), 0.0f);
    // The list has one clip, so index 7 is past its end and answers 0 like an empty clip.
    EXPECT_EQ(backwards.GetClipLength(7), 0.0f);        // past the list

    cModelInstance none;
    none.SetAsset(&row);
    // Calls the model directly because the fixture's helper takes a string, whose pointer is not
    // null. A null list has no clips, whereas an empty text would count as one line.
    ASSERT_TRUE(none.Assemble(renderList, nullptr, 0, 0, 0, &builds));
    EXPECT_EQ(none.GetClipCount(), 0);
}

TEST_F(cModelAssemblyTest, SplitBodiesGetTwoNetworksOverFilteredSetsMadeOnce) {
    const cAssetEntry row = MakeAsset("ZOMBIES", SIBLINGS);
    PDatabase* asset = DatabaseOf(row);
    PAnimationSet* mainSet = castTo<PAnimationSet>(asset->findObject("MainSet"));
    cModelInstance model;
    ASSERT_TRUE(Assemble(&model, &row, "0 30 a 1.0", 0, 0));
    // One network for the lower body and one for the torso, since MP_Waist_Spine exists in this
    // layout.
    ASSERT_EQ(model.GetNetworkCount(), 2);

    // The filtered sets live in the asset's database under fixed ids, which is how a later model
    // can find them.
    PAnimationSet* lowerSet = castTo<PAnimationSet>(asset->findObject("filteredAssAnimSet"));
    PAnimationSet* torsoSet = castTo<PAnimationSet>(asset->findObject("filteredTorsoAnimSet"));
    ASSERT_NE(lowerSet, nullptr);
    ASSERT_NE(torsoSet, nullptr);
    // The lower set keeps channels whose joints are MP_Waist or below it, and the torso set those
    // below MP_Waist_Spine. MP_Hip_L is missing because the animation has no channel for it.
    EXPECT_EQ(TargetsOf(lowerSet->getAnimation(0)), (std::set<std::string>{"MP_Waist", "MP_Knee_L"}));
    EXPECT_EQ(TargetsOf(torsoSet->getAnimation(0)), (std::set<std::string>{"MP_Spine01", "Z_Head"}));
    // The file's set stays the first one.
    EXPECT_EQ(cCharacterNetworks::FindMainSet(asset), mainSet);

    // Each network reads its own filtered animation through four channel clocks.
    const PAnimationSet* sets[] = {lowerSet, torsoSet};
    for (int32_t n = 0; n < 2; ++n) {
        const cModelInstance::cNetwork* network = model.GetNetwork(n);
        ASSERT_NE(network->targetBlender, nullptr);
        ASSERT_NE(network->weightedBlender, nullptr);
        EXPECT_EQ(network->weightedBlender->getWeightCount(), 4u);
        for (int32_t k = 0; k < 4; ++k) {
            ASSERT_NE(network->channelControllers[k], nullptr);
            // Time passes from the time controller through scaleOffset to the four channel clocks,
            // so a change at scaleOffset reaches the four together.
            EXPECT_EQ(network->channelControllers[k]->getParentController(), network->scaleOffset);
            EXPECT_EQ(network->animationControllers[k]->getAnimation(), sets[n]->getAnimation(0));
            // Assembly starts no clip, so the channels are idle.
            EXPECT_EQ(network->channels[k].mMode, cAnimChannel::MODE_NONE);
        }
        EXPECT_EQ(network->scaleOffset->getParentController(), network->timeController);
        // Assembly leaves the instances out; they exist between CreateAnimInstances and
        // ReleaseAnimInstances.
        EXPECT_EQ(network->instance, nullptr);
    }

    // Bound to the two roots once taken into play.
    model.CreateAnimInstances();
    // Network 0 drives the lower body and network 1 the torso, the same order as the filtered sets
    // above.
    EXPECT_EQ(model.GetNetwork(0)->instance->getTargetRoot(), model.GetNamedNode(cModelInstance::NODE_LOWER_BODY));
    EXPECT_EQ(model.GetNetwork(1)->instance->getTargetRoot(), model.GetNamedNode(cModelInstance::NODE_TORSO));
    model.ReleaseAnimInstances();
    EXPECT_EQ(model.GetNetwork(0)->instance, nullptr);

    // A second model of the asset finds the sets: none is made again.
    const int32_t sets_before = CountSets(asset);
    cModelInstance second;
    // Other variants are chosen on purpose: the sets depend on the asset and not on the head or
    // body.
    ASSERT_TRUE(Assemble(&second, &row, "0 30 a 1.0", 1, 1));
    EXPECT_EQ(CountSets(asset), sets_before);
    // The same animation pointer shows that the second model reads the first one's filtered data.
    EXPECT_EQ(second.GetNetwork(0)->animationControllers[0]->getAnimation(), lowerSet->getAnimation(0));
}

TEST_F(cModelAssemblyTest, ATorsoUnderTheWaistLandsInBothAnimationsAndNoSpineGivesOneNetwork) {
    const cAssetEntry nested = MakeAsset("NESTED", TORSO_UNDER_WAIST);
    cModelInstance model;
    ASSERT_TRUE(Assemble(&model, &nested, "0 30 a 1.0", 0, 0));
    PDatabase* asset = DatabaseOf(nested);
    const PAnimationSet* lower = castTo<PAnimationSet>(asset->findObject("filteredAssAnimSet"));
    ASSERT_NE(lower, nullptr);
    // MP_Spine01 and Z_Head are now descendants of MP_Waist, so the filter for the lower body
    // keeps the four targets.
    EXPECT_EQ(TargetsOf(lower->getAnimation(0)),
              (std::set<std::string>{"MP_Waist", "MP_Knee_L", "MP_Spine01", "Z_Head"}));

    const cAssetEntry whole = MakeAsset("WHOLE", NO_SPINE);
    cModelInstance single;
    ASSERT_TRUE(Assemble(&single, &whole, "0 30 a 1.0", 0, 0));
    // Without MP_Waist_Spine there is nothing to split. The single network reads the asset's own
    // animation, and no filtered set is made.
    ASSERT_EQ(single.GetNetworkCount(), 1);
    EXPECT_EQ(castTo<PAnimationSet>(DatabaseOf(whole)->findObject("filteredAssAnimSet")), nullptr);
    EXPECT_EQ(single.GetNetwork(0)->animationControllers[0]->getAnimation(),
              DatabaseOf(whole)->findObject("Main"));
    single.CreateAnimInstances();
    ASSERT_NE(single.GetNetwork(0)->instance, nullptr);
    // A single network is bound to the model's whole root instead of the lower body node.
    EXPECT_EQ(single.GetNetwork(0)->instance->getTargetRoot(), single.GetNode());
}

TEST_F(cModelAssemblyTest, NetworksAreNumberedByOneCounterAndChannelClocksGetDistinctNames) {
    const cAssetEntry row = MakeAsset("WHOLE", NO_SPINE);
    cModelInstance models[3];
    for (cModelInstance& model : models) {
        ASSERT_TRUE(Assemble(&model, &row, "0 30 a 1.0", 0, 0));
    }
    // A body without a spine makes one network, so three models bring the shared counter from 0 to
    // 3 and get the suffixes 0, 1 and 2.
    EXPECT_EQ(builds.characterNetworks, 3);
    for (int32_t n = 0; n < 3; ++n) {
        const cModelInstance::cNetwork* network = models[n].GetNetwork(0);
        const std::string suffix = std::to_string(n);
        EXPECT_STREQ(network->timeController->getID(), ("TimeController_" + suffix).c_str());
        EXPECT_STREQ(network->scaleOffset->getID(), ("TimeScaleOffsetController_" + suffix).c_str());
        EXPECT_STREQ(network->targetBlender->getID(), ("TargetBlender_" + suffix).c_str());
        std::set<std::string> clocks;
        for (const cTimeIntervalControllerOneShot* clock : network->channelControllers) {
            const std::string id = clock->getID();
            // Searching backwards from position 0 can match at the start alone, so this is a
            // prefix test. What follows the suffix is left open.
            EXPECT_EQ(id.rfind("TimeIntervalControllerX_" + suffix, 0), 0u) << id;
            clocks.insert(id);
        }
        // The set drops equal ids, so a size of 4 means that the four clocks have four different
        // names.
        EXPECT_EQ(clocks.size(), 4u);
    }
}

TEST_F(cModelAssemblyTest, WithoutVariantsThePlayerTextureColoursEveryMaterial) {
    cAssetEntry row = MakeAsset("PLAYER", NO_SPINE);
    // The counts are cleared before the assembly, which goes by them: the asset still contains the
    // head and body skins, yet the model reports none.
    row.headCount = 0;
    row.bodyCount = 0;
    cModelInstance model;
    ASSERT_TRUE(Assemble(&model, &row, "0 30 a 1.0", 0, 0));
    EXPECT_EQ(model.GetHead(), nullptr);
    EXPECT_EQ(model.GetBody(), nullptr);
    EXPECT_EQ(model.GetHeadColourTexture(), nullptr);
    EXPECT_EQ(model.GetBodyColourTexture(), DatabaseOf(row)->findObject("Player_Diffuse"));
    EXPECT_EQ(model.GetExplosiveBelt(), nullptr);       // no body variants: attachments not looked up
    // Still enabled, because the step that disables attachments in the asset is skipped along with
    // the lookup.
    EXPECT_TRUE(castTo<PNode>(DatabaseOf(row)->findObject("ToughVest"))->isEnabled());
}

TEST_F(cModelAssemblyTest, ADatabaseThatCannotBeLockedLeavesTheModelUnassembled) {
    cAssetEntry row = MakeAsset("ZOMBIES", SIBLINGS);
    // The row's node pointer still leads to a real bundle, so it is the database key that makes
    // the assembly fail.
    row.database = 0x7fff0000;                  // no such database
    cModelInstance model;
    EXPECT_FALSE(Assemble(&model, &row, "0 30 a 1.0", 0, 0));
    EXPECT_EQ(model.GetNode(), nullptr);
    EXPECT_EQ(model.GetNetworkCount(), 0);

    // The pool's factory and assembly through the role.
    cCharacterModels role;
    // The caller supplies raw memory for the model, so the buffer needs the class's size and
    // enough alignment. The size the role reports is checked before the memory is used.
    alignas(128) unsigned char memory[sizeof(cModelInstance)];
    ASSERT_EQ(role.GetCharacterSize(), sizeof(cModelInstance));
    cModelItem* item = role.MakeCharacter(memory);
    ASSERT_NE(item, nullptr);
    const cAssetEntry good = MakeAsset("GOOD", SIBLINGS);
    item->SetAsset(&good);
    const std::string clips = "0 30 a 1.0";
    role.Assemble(item, &renderList, clips.c_str(), clips.size(), 1, 2);
    EXPECT_NE(item->GetNode(), nullptr);
    EXPECT_EQ(static_cast<cModelInstance*>(item)->GetBodyVariant(), 2);
    // The role counts in its own build record, apart from the fixture's, so one split body gives
    // 2.
    EXPECT_EQ(role.GetBuilds().characterNetworks, 2);
}

// What the character models role answers of a model for the defended character: a named node's world position
// as it stands (false for a node the asset has none of, or no model), whether a clip plays and its time.
TEST_F(cModelAssemblyTest, TheRoleAnswersNamedNodePositionsAndClipStates) {
    const cAssetEntry row = MakeAsset("ZOMBIES", SIBLINGS);
    cModelInstance model;
    ASSERT_TRUE(Assemble(&model, &row, "0 29 walk 1.5\n30 60 run 3.0", 0, 0));
    cCharacterModels role;

    // The model moved to (3, 0, 4): its head's world matrix, brought up to date, carries the move.
    PTransform3 moved = PTransform3::identity();
    moved.col[3] = PVector3(3.0f, 0.0f, 4.0f);
    model.SetTransform(moved);
    PNode* head = model.GetNamedNode(cModelInstance::NODE_HEAD);
    ASSERT_NE(head, nullptr);
    // The role reads the world matrix as it stands and does not refresh it, so without this call
    // the move would not show.
    head->updateWorldMatrix();
    PVector3 at(-1.0f);
    EXPECT_TRUE(role.GetNamedNodePosition(&model, cModelInstance::NODE_HEAD, &at));
    const PVector3 expected = head->getWorldMatrix().getCol(3).getXYZ();
    EXPECT_EQ(at.x, expected.x);
    EXPECT_EQ(at.y, expected.y);
    EXPECT_EQ(at.z, expected.z);
    // The joints add no offset of their own, so the head stands exactly where the model was moved
    // to.
    EXPECT_EQ(expected.x, 3.0f);                // the world matrix, not the joint's local one
    EXPECT_EQ(expected.z, 4.0f);

    // A marker value: the refused calls below must leave the output untouched, which the check of
    // x after them confirms.
    at = PVector3(-1.0f);
    EXPECT_FALSE(role.GetNamedNodePosition(&model, 46, &at));  // BD_Knee_R: not in this asset
    // The count is one past the last valid index.
    EXPECT_FALSE(role.GetNamedNodePosition(&model, cModelInstance::NAMED_NODE_COUNT, &at));
    EXPECT_FALSE(role.GetNamedNodePosition(nullptr, cModelInstance::NODE_HEAD, &at));
    EXPECT_EQ(at.x, -1.0f);

    // Nothing plays yet; a model's answers pass through, and no model plays nothing.
    EXPECT_FALSE(role.IsAnimPlaying(&model, 1));
    // Compared with the model's own answer and not a fixed number, since the role has to pass it
    // through unchanged.
    EXPECT_EQ(role.GetAnimTime(&model, 1, 0), model.GetAnimTime(1, 0));
    EXPECT_FALSE(role.IsAnimPlaying(nullptr, 1));
    // Without a model the time is -1, a value that cannot be mistaken for a clip standing at its
    // start.
    EXPECT_EQ(role.GetAnimTime(nullptr, 1, 0), -1.0f);
}
