// The weapon finder drawn for real: a hidden 640 x 480 window, the GL interface and a database over the content
// folder (the image programs). Its blips are made by the update, drawn, and their render objects deleted by the same
// frame's draw; nothing of them is left in the database or the release queue.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/elements/cUITransformStack.h"
#include "game/ui/elements/tests/UIDrawView.h"
#include "game/ui/elements/tests/UIFrames.h"
#include "game/ui/hud/cHudPanelContext.h"
#include "game/ui/hud/cHudWeaponFinder.h"
#include "testing/game/cRecordingRoles.h"

namespace {

using namespace VRDX;

// The shotgun's icon is white; every other row has no texture (and draws nothing).
class cShotgunOnly final : public cHudTextures {
public:
    PTexture* GetTexture(int32_t row) override { return row == UIImageRow("shotgun_icon.dds") ? white : nullptr; }
    PTexture* white = nullptr;
};

class cPressOnce final : public cHudPanelHost {
public:
    bool HasPad(int32_t player) override { return player == 0; }
    float GetActionValue(int32_t, int32_t, bool consume) override {
        const float value = pressed;
        if (consume) {
            pressed = 0.0f;
        }
        return value;
    }
    const char16_t* GetString(uint32_t) override { return nullptr; }
    float pressed = 1.0f;
};

class HudWeaponFinderGL : public ::testing::Test, protected cUIDrawView {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(Open("hudFinder", VRDX_CONTENT_DIR));
        textures.white = SolidTexture(database, "white", 255, 255, 255, 255);

        roles.roster.players[0].live = true;
        roles.roster.players[0].lives = 1;
        context.textures = &textures;
        context.settings = &settings;
        context.roster = &roles.roster;
        context.weapons = &roles.weapons;
        context.props = &roles.props;
        context.hud = &roles.hud;
        context.host = &host;
    }
    void TearDown() override { Close(); }
    size_t ObjectCount() const {
        size_t count = 0;
        for (PDatabase::TypeIterator i = database->beginObjects(); i.get() != nullptr; i.next()) {
            ++count;
        }
        return count;
    }
    // A frame with the finder drawn; the bounding box of the lit pixels (x0, y0, x1, y1 from the top left).
    std::array<int32_t, 4> DrawLit(cHudWeaponFinder& finder) {
        EXPECT_TRUE(view.gl->beginScene(3));
        finder.Render();
        std::vector<uint8_t> rgba((size_t)WIDTH * HEIGHT * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        EXPECT_TRUE(view.gl->endScene());
        std::array<int32_t, 4> box = {WIDTH, HEIGHT, -1, -1};
        for (int32_t row = 0; row < HEIGHT; ++row) {
            const int32_t y = HEIGHT - 1 - row;     // read from the bottom
            for (int32_t x = 0; x < WIDTH; ++x) {
                if (rgba[((size_t)row * WIDTH + x) * 4] > 128) {
                    box = {std::min(box[0], x), std::min(box[1], y), std::max(box[2], x), std::max(box[3], y)};
                }
            }
        }
        return box;
    }

    static constexpr int32_t WIDTH = 640;
    static constexpr int32_t HEIGHT = 480;
    cShotgunOnly textures;
    cPressOnce host;
    cCallLog log;
    cRecordingRoles roles{log};
    cGameSettings settings;
    cHudPanelContext context;
};

TEST_F(HudWeaponFinderGL, BlipsAreDrawnAndTheirRenderObjectsGoWithTheFrame) {
    // The recording projection puts a world point (x, y, z) at (x, z): P = (320, 240), C = (300, 210); a shotgun at
    // (600, 210) gets its 50 x 50 blip 100 to the right of C.
    roles.roster.players[0].body.aimPoint = PVector3(320.0f, 0.0f, 240.0f);
    roles.weapons.looseWeapons[5] = {3, PVector3(600.0f, 0.0f, 210.0f)};
    cHudWeaponFinder finder;
    finder.Setup(&context, 0);
    const size_t baseline = ObjectCount();
    const int32_t queued = cUIReleaseQueue::Get().GetCount();
    for (int32_t frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        finder.Update(0.5f);                    // fully faded in from the second frame
        ASSERT_EQ(finder.GetWeaponBlipCount(), 1);
        ASSERT_NE(finder.GetWeaponBlip(0).GetSegmentSet(), nullptr);
        EXPECT_GT(ObjectCount(), baseline);
        EXPECT_EQ(cUIReleaseQueue::Get().GetCount(), queued) << "blips are not queued";

        EXPECT_EQ(DrawLit(finder), (std::array<int32_t, 4>{400, 210, 449, 259}));

        EXPECT_EQ(finder.GetWeaponBlipCount(), 0);
        EXPECT_EQ(finder.GetWeaponBlip(0).GetSegmentSet(), nullptr);
        EXPECT_EQ(finder.GetWeaponBlip(0).GetShaderInstance(), nullptr);
        EXPECT_EQ(ObjectCount(), baseline) << "the blip's render objects are deleted by the draw";
    }
    finder.ReleaseResources();
}

} // namespace
