// The generated weapon models as the game takes them: each weapon model assembled as a character item (the named
// nodes the weapon code looks up, the clips its model animations play), and the markers and projectile models
// cloned as pooled models whose materials fade.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/shading/PShaderInstance.h"
#include "game/core/assets/cAssetTable.h"
#include "game/player/character/tests/cCharacterFixture.h"
#include "game/player/weapons/cWeaponTypeInfo.h"

using namespace VRDX;

namespace {

// The named nodes (indexes into the model instance's list) each weapon model carries: muzzles 7 to 11 and 27,
// smoke 24 and 25, the pistol's light 26, the mower's blood, rotor and engine 18, 19 and 29, the saw's teeth and
// engine 20 and 28, the bats' shafts 21 to 23, the brain gun's sucker 31 (9 and 30 name one node).
struct WeaponModel {
    int32_t asset;
    std::set<int32_t> nodes;
};

const WeaponModel WEAPON_MODELS[] = {
    {13, {7, 26}},          {16, {21, 22, 23}}, {17, {}},       {18, {8, 24}},   {19, {10, 18, 19, 29}},
    {20, {20, 28}},         {21, {9, 25, 30}},  {22, {10}},     {23, {10, 31}},  {24, {11}},
    {25, {27}},             {26, {21, 22, 23}}, {64, {}},       {65, {}},        {66, {}},
};

// The model animation ids a weapon of the row plays: its kinds 0 to 3 and 8, its kind 4, and the fixed 1 to 3
// of the bats' swings (kinds 5 to 7).
std::vector<int32_t> ModelAnimsOf(const cWeaponTypeInfo& row) {
    std::vector<int32_t> ids(std::begin(row.modelAnims), std::end(row.modelAnims));
    ids.push_back(row.outOfChargeModelAnim);
    if (row.useState == cWeaponTypeInfo::USE_MELEE) {
        ids.insert(ids.end(), {1, 2, 3});
    }
    return ids;
}

bool IsBelow(const PNode* node, const PNode* root) {
    for (const PNode* at = node; at != nullptr; at = at->getParent()) {
        if (at == root) {
            return true;
        }
    }
    return false;
}

} // namespace

class WeaponModelContentTest : public cCharacterFixture {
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

    // The row's asset loaded; its clip list read as the pool reads it (empty when there is none).
    void Load(int32_t asset, cAssetEntry* row, std::string* clips) {
        row->Clear();
        ASSERT_TRUE(row->Load(cAssetTable::ROWS[asset].path, false));
        std::string path = row->path;
        path = path.substr(0, path.size() - 8) + ".txt";
        std::ifstream file(path, std::ios::binary);
        clips->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }

    char oldFolder[4096] = {};
};

TEST_F(WeaponModelContentTest, EveryWeaponModelAssemblesWithItsNamedNodesAndClips) {
    for (const WeaponModel& expected : WEAPON_MODELS) {
        SCOPED_TRACE(cAssetTable::ROWS[expected.asset].path);
        cAssetEntry row;
        std::string clips;
        ASSERT_NO_FATAL_FAILURE(Load(expected.asset, &row, &clips));
        EXPECT_EQ(row.character, 1) << "a bundle";
        ASSERT_FALSE(clips.empty()) << "no clip list";
        auto model = std::make_unique<cModelInstance>();
        ASSERT_TRUE(Assemble(model.get(), &row, clips, 0, 0));
        ASSERT_EQ(model->GetNetworkCount(), 1);

        // Exactly its own named nodes, below its clone.
        for (int32_t i = 0; i < cModelInstance::NAMED_NODE_COUNT; ++i) {
            const PNode* node = model->GetNamedNode(i);
            if (expected.nodes.count(i) == 0) {
                EXPECT_EQ(node, nullptr) << cModelInstance::NamedNodeName(i);
                continue;
            }
            ASSERT_NE(node, nullptr) << cModelInstance::NamedNodeName(i);
            EXPECT_STREQ(node->getNickname(), cModelInstance::NamedNodeName(i));
            EXPECT_TRUE(IsBelow(node, model->GetRootNode())) << cModelInstance::NamedNodeName(i);
        }

        // Clips 0 held, 1 firing, 2 start or lying, 3 stop, 4 and 5, each of some length.
        ASSERT_GE(model->GetClipCount(), 6);
        for (int32_t id = 0; id < model->GetClipCount(); ++id) {
            EXPECT_GT(model->GetClipLength(id), 0.0f) << "clip " << id;
        }
        // And every clip its type's weapon plays (the shotgun's out-of-charge animation is clip 21).
        for (const cWeaponTypeInfo& type : cWeaponTypeInfo::ROWS) {
            if (type.modelAsset != expected.asset) {
                continue;
            }
            for (const int32_t id : ModelAnimsOf(type)) {
                EXPECT_LT(id, model->GetClipCount()) << type.name << " plays " << id;
            }
            if (type.muzzleBone >= 0) {
                EXPECT_NE(model->GetNamedNode(type.muzzleBone), nullptr) << type.name << "'s muzzle";
            }
        }
    }
}

// Every row of the weapon table has one of these models.
TEST(WeaponModelTableTest, EveryWeaponTypesModelIsGenerated) {
    std::set<int32_t> generated;
    for (const WeaponModel& model : WEAPON_MODELS) {
        generated.insert(model.asset);
    }
    for (const cWeaponTypeInfo& type : cWeaponTypeInfo::ROWS) {
        EXPECT_EQ(generated.count(type.modelAsset), 1u) << type.name;
    }
}

// The markers (46, 43) and the projectile models (50 to 55) cloned as the plain pools clone them: a material that
// takes the fade the pools write, over a colour texture.
TEST_F(WeaponModelContentTest, MarkersAndProjectileModelsCloneWithFadingMaterials) {
    for (const int32_t asset : {46, 43, 50, 51, 52, 53, 54, 55}) {
        SCOPED_TRACE(cAssetTable::ROWS[asset].path);
        cAssetEntry row;
        std::string clips;
        ASSERT_NO_FATAL_FAILURE(Load(asset, &row, &clips));
        EXPECT_EQ(row.character, 0);
        EXPECT_TRUE(clips.empty()) << "a plain model has no clip list";
        auto item = std::make_unique<cPooledModel>();
        ASSERT_TRUE(cModelItem::CloneFromEntry(renderList, &row, item.get(), nullptr));
        ASSERT_GE(item->GetMaterialCount(), 1);
        for (int32_t m = 0; m < item->GetMaterialCount(); ++m) {
            const PShaderInstance* material = item->GetMaterial(m);
            for (const char* parameter : {"ColorSampler", "fadeOutAmount", "fadeOutStartTime", "fadeOutEndTime"}) {
                EXPECT_GE(material->getParameterIndex(parameter), 0) << parameter;
            }
        }
        item->ReleaseClone(&renderList);
    }
}
