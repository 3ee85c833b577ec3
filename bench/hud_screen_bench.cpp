// The versus HUD screen's frame: cVersusGameplayScreen with both players live and every panel up (health bars,
// lives, weapons and their charge, dynamite, both score panels), the combo cards of every kind running on both
// combo panels and the pop-up list full (150 score pop-ups), its Update and Render through the engine's OpenGL
// render interface into a headless 640 x 480 window (SDL's offscreen driver unless SDL_VIDEODRIVER says
// otherwise), the frame finished with glFinish. The HUD's images are a white texture and its texts use the
// content's GRXFOO.FNT on a white page. The peer is the user interface's batched quads (bench/BatchedQuads.h):
// as many quads as the HUD frame draws (counted on its first frame: a draw of two triangles is an image, 32 x 32,
// a longer one a text, a 16 x 24 quad per character), in one buffer drawn with raw GL in one call. Before each
// round the status, the combo kills and the 150 pop-ups are given again, untimed; a round is 20 frames (a third
// of a second: no pop-up or card runs out in it). Interleaved rounds of wall-clock time (the driver draws on
// threads of its own); the last line is the HUD's time as a ratio of the batched quads'.

#include "bench/BatchedQuads.h"    // first: it asks for the GL prototypes

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PMemory.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/interface/PPrimitive.h"
#include "game/ui/cUIResources.h"
#include "game/ui/elements/cFont.h"
#include "game/ui/elements/cTextStyle.h"
#include "game/ui/elements/cUIDrawContext.h"
#include "game/ui/elements/cUIReleaseQueue.h"
#include "game/ui/elements/cUITransformStack.h"
#include "game/ui/hud/tests/GameplayFixture.h"
#include "platform/gl/PSDLGLContext.h"
#include "bench/BenchRounds.h"

using namespace VRDX;

namespace {

constexpr int32_t WIDTH = 640;
constexpr int32_t HEIGHT = 480;
constexpr int FRAMES = 20;                      // frames a round
constexpr int POPUPS = cPopupList::COUNT;       // 150

// The engine's GL interface, counting the draws and triangles of the frames it is asked to count.
class CountingGL final : public PCoreGLRenderInterface {
public:
    bool drawArrays(uint32_t primitive, uint32_t first, uint32_t count) override {
        note(primitive, count);
        return PCoreGLRenderInterface::drawArrays(primitive, first, count);
    }
    bool drawElements(uint32_t primitive, uint32_t count, uint32_t indexType, const void* indices) override {
        note(primitive, count);
        return PCoreGLRenderInterface::drawElements(primitive, count, indexType, indices);
    }
    bool drawIndexSource(PRenderIndexSource* source) override {
        if (source != nullptr) {
            note(source->getPrimitive(), source->getCount());
        }
        return PCoreGLRenderInterface::drawIndexSource(source);
    }
    bool drawRangeElements(uint32_t primitive, uint32_t lowest, uint32_t highest, uint32_t count,
                           uint32_t indexType, const void* indices) override {
        note(primitive, count);
        return PCoreGLRenderInterface::drawRangeElements(primitive, lowest, highest, count, indexType, indices);
    }

    bool counting = false;
    int images = 0;                             // draws of one quad
    int characters = 0;                         // the quads of the longer draws

private:
    void note(uint32_t primitive, uint32_t count) {
        if (!counting) {
            return;
        }
        uint32_t triangles = 0;
        if (primitive == PRIMITIVE_TRIANGLES) {
            triangles = count / 3;
        } else if ((primitive == PRIMITIVE_TRIANGLE_STRIP || primitive == PRIMITIVE_TRIANGLE_FAN) && count >= 3) {
            triangles = count - 2;
        }
        if (triangles == 0) {
            return;
        }
        if (triangles <= 2) {
            images++;
        } else {
            characters += (int)((triangles + 1) / 2);
        }
    }
};

struct Scene {
    std::unique_ptr<PSDLGLContext> window;
    PEngineRuntime engine;
    CountingGL* gl = nullptr;
    PDatabaseKey database = 0;
    PTexture* white = nullptr;
    cFont font;
    cUIResources resources;
    std::unique_ptr<cHudResourceTextures> textures;
    cCallLog log;
    std::unique_ptr<cRecordingRoles> roles;
    std::unique_ptr<GameplayBinding> hud;
    std::unique_ptr<cVersusGameplayScreen> screen;
    bool screenStarted = false;
    Bench::BatchedQuads quads;
};

Scene* scene = nullptr;

PTexture* WhiteTexture(PDatabase* database) {
    PResult result = PE_NO_ERROR;
    PTexture* white = database->createObject<PTexture>("white", &result);
    if (white == nullptr || white->setFormat2D(4, 4, TEXEL_U8X4, 0) != PE_NO_ERROR) {
        return nullptr;
    }
    white->setAutomipmap(false);
    uint8_t* texels = white->getImageData(0);
    for (int i = 0; i < 64; ++i) {
        texels[i] = 255;
    }
    return white;
}

// Kills of a kind until its card's timer is half full (a card shows past a tenth), so that it ticks through
// the round without scoring out.
void KeepCardRunning(cComboPanel* panel, int32_t kind) {
    const cComboCard& card = panel->GetCard(kind);
    for (int kill = 0; kill < 64; ++kill) {
        panel->ReportKill(kind);
        const cComboDefinition* definition = card.GetDefinition();
        if (definition == nullptr || !(definition->target > 0.0f) || card.GetTimer() >= 0.5f * definition->target) {
            return;
        }
    }
}

// What the gameplay group hands the screen every frame, for both players, the combo kills that keep every kind's card
// running on both combo panels; then the pop-up list filled (the oldest entries give way).
void GiveState() {
    scene->log.calls.clear();
    cVersusGameplayScreen& screen = *scene->screen;
    for (int32_t player = 0; player < 2; ++player) {
        screen.SetHealth(6 + player, player);
        screen.SetLives(3, player);
        screen.SetWeaponCharge(70, player);
        screen.SetMultiplier(3 + player, player);
        screen.SetDynamiteCount(2.0f, player);
    }
    for (cComboPanel* panel : {&screen.GetComboPanel(), &screen.GetSecondComboPanel()}) {
        for (int32_t kind = 0; kind < COMBO_KIND_COUNT; ++kind) {
            KeepCardRunning(panel, kind);
        }
    }
    for (int i = 0; i < POPUPS; ++i) {
        const float x = 40.0f + 37.0f * (float)(i % 15);
        const float y = 60.0f + 36.0f * (float)(i / 15);
        cHudTextPanel* panel = i % 2 == 0 ? &screen.GetScorePanel() : &screen.GetSecondScorePanel();
        screen.GetPopups().AddScorePopup(x, y, 100 + i, 1 + i % 4, panel);
    }
}

// The cards of a combo panel on screen.
int ShownCards(const cComboPanel& panel) {
    int shown = 0;
    for (int32_t i = 0; i < cComboPanel::SLOT_COUNT; ++i) {
        const cComboCard* card = panel.GetSlot(i).pCard;
        shown += card != nullptr && card->IsShown() ? 1 : 0;
    }
    return shown;
}

void HudFrame() {
    PCoreGLRenderInterface::touchTextureBindings(); // the raw peer binds textures in the same context
    scene->screen->Update(HUD_FRAME);
    scene->gl->beginScene(3);
    scene->screen->Render();
    scene->gl->endScene();
    glFinish();
}

bool BuildScene(Scene* into) {
    PSDLGLSettings settings;
    settings.width = WIDTH;
    settings.height = HEIGHT;
    into->window.reset(PSDLGLContext::create(settings));
    if (into->window == nullptr) {
        std::fprintf(stderr, "no GL context: %s\n", PSDLGLContext::getLastError());
        return false;
    }
    if (into->engine.start() != PE_NO_ERROR) {
        return false;
    }
    into->gl = PMemory::create<CountingGL>();
    PRenderWindowRecord record = into->window->getWindowRecord();
    into->gl->initialiseContext(&record);
    into->gl->setViewport(0, 0, WIDTH, HEIGHT);
    into->gl->setClearColour(0.0f, 0.0f, 0.0f, 0.0f);
    PResult result = PE_NO_ERROR;
    into->database = PDatabase::createDatabase("hudBench", (std::string("file:") + VRDX_CONTENT_DIR).c_str(), &result);
    PDatabase* database = PLinkResolver::findDatabase(into->database);
    if (database == nullptr) {
        return false;
    }
    into->white = WhiteTexture(database);
    if (into->white == nullptr) {
        return false;
    }
    cUIDrawContext& context = cUIDrawContext::Get();
    context.Unbind();
    context.database = into->database;
    context.renderInterface = into->gl;
    context.whiteSquare = into->white;
    cUIReleaseQueue::Get().Reset();
    cUITransformStack::Get().Clear();

    std::ifstream in(std::string(VRDX_CONTENT_DIR) + "/Assets/GameData/UI/Font/GRXFOO.FNT", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!into->font.Parse((const uint8_t*)bytes.data(), bytes.size(), true)) {
        std::fprintf(stderr, "GRXFOO.FNT could not be read from %s\n", VRDX_CONTENT_DIR);
        return false;
    }
    into->font.SetPageTexture(into->white);
    InitSharedTextStyles();
    DefineTextStylesStep1(&into->font, &into->font);
    DefineTextStylesStep2(&into->font, &into->font);

    // Every HUD image is the white texture.
    into->resources.InitTextureHolders();
    for (int32_t row = 0; row < UI_IMAGE_COUNT; ++row) {
        into->resources.PointReference(row, into->white);
    }
    into->textures = std::make_unique<cHudResourceTextures>(&into->resources);
    into->roles = std::make_unique<cRecordingRoles>(into->log);
    into->hud = std::make_unique<GameplayBinding>(into->log, *into->roles);
    into->hud->settings.playersMode = PLAYERS_MODE_VERSUS;
    into->hud->binding.score.resources = &into->resources;
    into->hud->binding.combos.resources = &into->resources;
    into->hud->binding.panels.textures = into->textures.get();
    for (int32_t player = 0; player < 2; ++player) {
        into->roles->roster.players[player].live = true;
        into->roles->roster.players[player].lives = 3;
        into->roles->roster.players[player].streak = 2;
    }
    into->screen = std::make_unique<cVersusGameplayScreen>();
    into->screen->Bind(&into->hud->binding);
    into->screen->Reset();
    into->screen->Init(nullptr, 0);
    into->screenStarted = true;
    // A level's script gives the combos their time targets (0 until then: no card would show); 20 s each, and
    // a kill adds at least 5 s.
    for (cComboPanel* panel : {&into->screen->GetComboPanel(), &into->screen->GetSecondComboPanel()}) {
        for (int32_t kind = 0; kind < COMBO_KIND_COUNT; ++kind) {
            cComboDefinition& definition = panel->GetDefinition(kind);
            definition.target = 20.0f;
            definition.addTime = std::max(definition.addTime, 5.0f);
        }
    }
    for (int frame = 0; frame < 100; ++frame) {     // the fade-in (1.5 s) is over
        into->screen->Update(HUD_FRAME);
    }

    // One counted frame sizes the peer.
    GiveState();
    into->gl->counting = true;
    HudFrame();
    into->gl->counting = false;
    const int images = into->gl->images;
    const int characters = into->gl->characters;
    for (int i = 0; i < images; ++i) {
        into->quads.add(8.0f + 40.0f * (float)(i % 15), 8.0f + 40.0f * (float)((i / 15) % 11), 32.0f, 32.0f);
    }
    for (int i = 0; i < characters; ++i) {
        into->quads.add(8.0f + 16.0f * (float)(i % 39), 8.0f + 26.0f * (float)((i / 39) % 18), 16.0f, 24.0f);
    }
    uint32_t active[cPopupList::COUNT];
    std::printf("the versus HUD: %d pop-ups live, %d + %d combo cards shown, %d images and %d characters a frame\n",
                (int)into->screen->GetPopups().GetList().GetActive(active, cPopupList::COUNT),
                ShownCards(into->screen->GetComboPanel()), ShownCards(into->screen->GetSecondComboPanel()), images,
                characters);
    return images + characters > 0 && into->quads.build((float)WIDTH, (float)HEIGHT);
}

void RunRounds() {
    Bench::Rounds rounds(Bench::Rounds::WALL);
    rounds.add(
        "versus HUD frame", [] {
            for (int f = 0; f < FRAMES; ++f) {
                HudFrame();
            }
        },
        GiveState);
    rounds.add("same quads, batched", [] {
        for (int f = 0; f < FRAMES; ++f) {
            scene->quads.draw(scene->quads.count());
        }
    });
    rounds.run(21);
    uint32_t active[cPopupList::COUNT];
    std::printf("after the rounds: %d pop-ups live, %d + %d combo cards shown\n",
                (int)scene->screen->GetPopups().GetList().GetActive(active, cPopupList::COUNT),
                ShownCards(scene->screen->GetComboPanel()), ShownCards(scene->screen->GetSecondComboPanel()));
    std::printf("a versus HUD frame, Update and Render (%d frames a round):\n", FRAMES);
    rounds.printRatio("versus HUD frame", "same quads, batched");
}

} // namespace

int main() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    int result = 1;
    {
        Scene built;
        scene = &built;
        if (BuildScene(&built)) {
            RunRounds();
            result = 0;
        }
        if (built.window != nullptr) {
            built.window->makeCurrent();
        }
        if (built.screenStarted) {
            built.screen->ReleaseResources();
        }
        built.screen.reset();
        built.hud.reset();
        DefineTextStylesStep1(nullptr, nullptr);
        DefineTextStylesStep2(nullptr, nullptr);
        cUIReleaseQueue::Get().Reset();
        cUIDrawContext::Get().Unbind();
        built.quads.release();
        if (built.database != 0) {
            (void)PLinkResolver::deleteDatabase(built.database);
        }
        PMemory::destroy(built.gl);
        built.engine.stop();
        scene = nullptr;
    }
    return result;
}
