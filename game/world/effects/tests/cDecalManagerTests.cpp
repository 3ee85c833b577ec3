// The decal manager over the real engine and the content's decal programs and textures: ring reuse, the
// scorch marks' fade and removal, the pen's pulse, the blood colour and achievement, and the "Decals" switch.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "engine/scene/nodes/PVisibleTraversal.h"
#include "game/world/effects/cDecalManager.h"
#include "game/world/effects/cWorldTweakables.h"
#include "testing/game/cContentSceneTest.h"

using namespace VRDX;

namespace {

class cTestDecalWorld final : public cDecalWorld {
public:
    bool AreDecalsOn() override { return on; }
    PVector3 GetLightColour(const PVector3&) override { return PVector3(0.25f, 0.0f, 0.5f); }
    int32_t GetLevelKind() override { return levelKind; }
    void OnBloodRingWrapped() override { ++wraps; }

    bool on = true;
    int32_t levelKind = 0;
    int wraps = 0;
};

// The render traversal's walk (world matrices brought up to date on the way), keeping the render instance
// lists it is handed.
class cHandedLists final : public PVisibleTraversal {
public:
    cHandedLists() : PVisibleTraversal(nullptr, 0) {}
    uintptr_t visitNode(PNode* node, uintptr_t argument) override { return visitNodeTransformed(node, argument); }
    void renderInstanceList(PRenderInstance* first) override { lists.push_back(first); }
    bool Handed(const cDecal* decal) const {
        return std::find(lists.begin(), lists.end(), decal->node->getRenderInstanceList()) != lists.end();
    }

    std::vector<PRenderInstance*> lists;
};

// The engine, the global scene and the decals loaded from the content folder (the working folder, as the game
// runs).
class cDecalManagerTest : public cContentSceneTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(cContentSceneTest::SetUp());
        decals.Bind(&world);
        decals.Reset();
        ASSERT_TRUE(decals.Load(PLinkResolver::findDatabase(scene)));
        ASSERT_TRUE(decals.IsLoaded());
    }
    void Advance(float seconds) {
        for (float t = 0.0f; t < seconds - 1e-4f; t += 0.25f) {
            decals.UpdateFades(0.25f);
        }
    }
    static const float* Colour(const cDecal* decal) {
        return decal->shaderInstance->getParameterValueByName("lfCol")->data;
    }

    cTestDecalWorld world;
    cDecalManager decals;
};

} // namespace

// Every quad is built at load, below the scene root and disabled; a placed one is enabled at its place with
// the floor height (rings a little higher). The 201st shadow takes the first shadow's record.
TEST_F(cDecalManagerTest, ShadowsReuseTheOldestRecord) {
    const cDecalManager::cRing shadows = decals.GetRing(cDecalManager::RING_SHADOWS);
    ASSERT_EQ(shadows.count, 200);
    EXPECT_EQ(shadows.first[0].node->getParent(), root);
    EXPECT_FALSE(shadows.first[0].node->isEnabled());
    cDecal* first = decals.AddShadowDecal(PVector3(3.0f, 9.0f, 4.0f), 1);
    ASSERT_EQ(first, &shadows.first[0]);
    EXPECT_TRUE(first->node->isEnabled());
    EXPECT_EQ(first->position.y, 0.05f);
    EXPECT_EQ(first->node->getLocalMatrix().getCol(3).x, 3.0f);
    for (int32_t owner = 2; owner <= 200; ++owner) {
        (void)decals.AddShadowDecal(PVector3(0.0f), owner);
    }
    EXPECT_EQ(decals.AddShadowDecal(PVector3(7.0f, 0.0f, 1.0f), 201), first);
    EXPECT_EQ(first->owner, 201);
    EXPECT_EQ(first->position.x, 7.0f);
    EXPECT_EQ(decals.AddPlayerRing(0, PVector3(1.0f))->position.y, 0.15f);
    EXPECT_EQ(decals.AddPlayerRing(2, PVector3(1.0f)), nullptr);
}

// Every kind of decal, placed, holds its texture in its shader's "lTexture" and a sort key made from it: the
// key is what the shader makes again from its textures, and no longer the key of the shader without one.
TEST_F(cDecalManagerTest, PlacedDecalsHoldTheirTextureAndItsSortKey) {
    struct Case {
        const char* what;
        cDecal* (*place)(cDecalManager& decals);
    };
    const Case cases[] = {
        {"shadow", [](cDecalManager& d) { return d.AddShadowDecal(PVector3(1.0f), 1); }},
        {"ring", [](cDecalManager& d) { return d.AddPlayerRing(1, PVector3(1.0f)); }},
        {"blood", [](cDecalManager& d) { return d.AddBloodDecal(PVector3(1.0f), 0.0f, 0.0f); }},
        {"scorch", [](cDecalManager& d) { return d.AddScorchMark(PVector3(1.0f), 5.0f, 1.0f); }},
        {"pen", [](cDecalManager& d) { return d.AddZombiePen(PVector3(1.0f), 5.0f, 1.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cDecal* decal = c.place(decals);
        ASSERT_NE(decal, nullptr);
        const PShaderParameterValue* texture = decal->shaderInstance->getParameterValueByName("lTexture");
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(texture->getTexture(), nullptr);
        const uint32_t key = decal->shaderInstance->getSortKey();
        (void)decal->shaderInstance->updateSortKey();
        EXPECT_EQ(decal->shaderInstance->getSortKey(), key);
        EXPECT_NE(key & 0x0FFFF000u, 0u);
        EXPECT_EQ(Colour(decal)[3], 1.0f);
    }
}

// A scorch mark of fade time 30 and duration 2 is opaque until 28 s, half faded at 29 s and gone after 30 s.
// A blood stain with fade time 0 never fades.
TEST_F(cDecalManagerTest, ScorchMarksFadeAndLeaveBloodStays) {
    cDecal* mark = decals.AddScorchMark(PVector3(1.0f, 0.0f, 1.0f), 30.0f, 2.0f);
    cDecal* blood = decals.AddBloodDecal(PVector3(2.0f, 0.0f, 2.0f), 0.0f, 0.0f);
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(blood, nullptr);
    struct Step {
        float at;
        float alpha;
        int32_t kind;
    };
    const Step steps[] = {{28.0f, 1.0f, cDecalManager::KIND_SCORCH},
                          {29.0f, 0.5f, cDecalManager::KIND_SCORCH},
                          {30.25f, 0.0f, cDecalManager::KIND_FREE}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.at);
        Advance(step.at - decals.GetClock());
        EXPECT_EQ(mark->kind, step.kind);
        if (step.kind == cDecalManager::KIND_SCORCH) {
            EXPECT_NEAR(Colour(mark)[3], step.alpha, 1e-4f);
        } else {
            EXPECT_FALSE(mark->node->isEnabled());
        }
    }
    Advance(1000.0f);
    EXPECT_EQ(blood->kind, cDecalManager::KIND_BLOOD);
    EXPECT_TRUE(blood->node->isEnabled());
    EXPECT_EQ(Colour(blood)[3], 1.0f);
}

// A faded mark leaves the ring: the last placed mark moves into its place and the next mark goes where that
// one was.
TEST_F(cDecalManagerTest, AFadedMarkIsFilledByTheLastOne) {
    const cDecalManager::cRing ring = decals.GetRing(cDecalManager::RING_SCORCH);
    (void)decals.AddScorchMark(PVector3(1.0f, 0.0f, 0.0f), 5.0f, 1.0f);
    (void)decals.AddScorchMark(PVector3(2.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    (void)decals.AddScorchMark(PVector3(3.0f, 0.0f, 0.0f), 0.0f, 0.0f);
    Advance(6.0f);
    EXPECT_EQ(ring.first[0].kind, cDecalManager::KIND_SCORCH);
    EXPECT_EQ(ring.first[0].position.x, 3.0f);
    EXPECT_TRUE(ring.first[0].node->isEnabled());
    EXPECT_EQ(ring.first[1].position.x, 2.0f);
    EXPECT_EQ(ring.first[2].kind, cDecalManager::KIND_FREE);
    EXPECT_EQ(decals.AddScorchMark(PVector3(4.0f), 0.0f, 0.0f), &ring.first[2]);
}

// The pen's alpha rises from 0 to 1 in 1.5 s, falls back to 0 by 3.0 s and starts again.
TEST_F(cDecalManagerTest, ThePenPulses) {
    cDecal* pen = decals.AddZombiePen(PVector3(10.0f, 0.0f, 10.0f), 0.0f, 0.0f);
    ASSERT_NE(pen, nullptr);
    const float expected[] = {0.25f / 1.5f, 0.5f / 1.5f, 0.75f / 1.5f, 1.0f / 1.5f, 1.25f / 1.5f, 1.0f,
                              1.0f - 0.25f / 1.5f, 1.0f - 0.5f / 1.5f, 1.0f - 0.75f / 1.5f, 1.0f - 1.0f / 1.5f,
                              1.0f - 1.25f / 1.5f, 0.0f, 0.25f / 1.5f};
    for (float alpha : expected) {
        decals.UpdateFades(0.25f);
        EXPECT_NEAR(Colour(pen)[3], alpha, 1e-4f) << decals.GetClock();
    }
    EXPECT_EQ(decals.GetZombiePenSize().x, 2.0f * tweak::kfZombiePenWidthInGrids.GetFloat());
    EXPECT_GT(pen->node->getLocalMatrix().getCol(0).x * pen->node->getLocalMatrix().getCol(0).x +
                  pen->node->getLocalMatrix().getCol(0).z * pen->node->getLocalMatrix().getCol(0).z,
              3.9f)
        << "the pen quad is as wide as the pen";
}

// Blood takes the level's light colour plus 0.5; every 500th stain tries the achievement, but on tutorials.
TEST_F(cDecalManagerTest, BloodColourAndTheAchievement) {
    const cDecal* stain = decals.AddBloodDecal(PVector3(0.0f), 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(Colour(stain)[0], 0.75f);
    EXPECT_FLOAT_EQ(Colour(stain)[1], 0.5f);
    EXPECT_FLOAT_EQ(Colour(stain)[2], 1.0f);
    for (int i = 1; i < 1000; ++i) {
        world.levelKind = i < 500 ? 0 : 2;
        (void)decals.AddBloodDecal(PVector3(0.0f), 0.0f, 0.0f);
    }
    EXPECT_EQ(world.wraps, 1);
}

// The ring numbers: 0..3 are rings, 4 (the player rings) is none. With decals off nothing is placed or
// answered, and the pen's size is zero.
TEST_F(cDecalManagerTest, RingsAndTheSwitch) {
    struct Row {
        int32_t ring;
        int32_t count;
    };
    const Row rows[] = {{0, 500}, {1, 200}, {2, 20}, {3, 2}, {4, 0}, {-1, 0}};
    for (const Row& row : rows) {
        const cDecalManager::cRing ring = decals.GetRing(row.ring);
        EXPECT_EQ(ring.count, row.count) << row.ring;
        EXPECT_EQ(ring.first == nullptr, row.count == 0) << row.ring;
    }
    world.on = false;
    EXPECT_EQ(decals.AddShadowDecal(PVector3(0.0f), 1), nullptr);
    EXPECT_EQ(decals.AddBloodDecal(PVector3(0.0f), 0.0f, 0.0f), nullptr);
    EXPECT_EQ(decals.AddPlayerRing(0, PVector3(0.0f)), nullptr);
    EXPECT_EQ(decals.GetRing(0).first, nullptr);
    EXPECT_EQ(decals.GetZombiePenSize().x, 0.0f);
    EXPECT_EQ(decals.GetZombiePenSize().z, 0.0f);
}

// The frame's walk draws a placed quad while any of it lies in the view, and leaves out the others. Without a
// camera the view is the box -1 .. 1: a blood stain (2 x 2, turned at random) whose centre lies outside but
// whose edge reaches in is drawn, one wholly outside is not, nor is a quad that was never placed.
TEST_F(cDecalManagerTest, TheWalkDrawsTheQuadsThatReachIntoTheView) {
    struct Row {
        float x, z;
        bool drawn;
    };
    const Row rows[] = {{0.0f, 0.0f, true},  {1.8f, 0.0f, true},   {0.0f, -1.8f, true}, {-1.5f, 1.5f, true},
                        {3.5f, 0.0f, false}, {0.0f, -3.5f, false}, {9.0f, 9.0f, false}};
    std::vector<cDecal*> placed;
    for (const Row& row : rows) {
        placed.push_back(decals.AddBloodDecal(PVector3(row.x, 0.0f, row.z), 0.0f, 0.0f));
        ASSERT_NE(placed.back(), nullptr);
    }
    cHandedLists walk;
    walk.traverse(root, nullptr);
    for (size_t i = 0; i < placed.size(); ++i) {
        EXPECT_EQ(walk.Handed(placed[i]), rows[i].drawn) << "stain at " << rows[i].x << ", " << rows[i].z;
    }
    EXPECT_FALSE(walk.Handed(&decals.GetRing(cDecalManager::RING_SHADOWS).first[0])) << "a quad never placed";
}
