// The game's frame on coop1_free in co-operative play, over the generated content, with the program's own cast:
// the game object bound by the program's composition (players, zombie manager, weapon manager, projectile manager,
// world objects, user interface, the screen groups with their pages), the content's settings.xml applied as the
// application applies it (decals, giblets, the players' lights), and play entered as the program enters it: the
// start-up steps and the splash pages up to the title, coop1_free chosen as the co-operative level select sends
// it, the loading group's load, then the gameplay group, whose page starts the game; the rules' level settings
// show the co-operative HUD and the intro runs out. Under load: a hundred zombies kept alive (topped up between
// frames as they die), both players holding fire through the action values their input answers (the GATLINGUN
// and the FLAMETHROWER handed over forced, ammunition and health topped up between frames), and an explosion
// among the zombies every second (60 frames), through the weapons role. A frame is cGame::Update(1/60), the
// scratch memory's new frame and cGame::Render (two viewports, the post-processing chain, then the screen
// manager's draw of the HUD), as the application runs them; the screen manager is the game's own, reached
// through a probe that times its update (the HUD's) and its draw.
//
// The world update is timed by probes in the role record the world reads (each forwards to the real manager's
// seam): the zombies' pre-update opens it, the weapon pool's update and the projectiles' update split it, the
// giblets' update closes it.
//
// The CPU frame draws through a counting render interface (traversal, culling, the render queue and its batches
// run; no graphics library, no raster), with 2 workers on 2 processors (the bars: 3 ms the frame, 1.5 ms the
// world update) and with one worker per processor, against the bare frame of the same scene (vs_render): the
// world matrices of every node of the scene updated, then the scene drawn from each view's camera into its half
// of the screen (Extra::renderDatabase) through the same interface (no HUD). Printed per frame: the median and
// 99th percentile, the world update and its parts, the rest of the update (global resources, services, the rules,
// the HUD), the render, the draw calls, and what the frames carried (live zombies, live projectiles, explosions,
// the HUD's update, draw, draw calls and live pop-ups, the blood stains and scorch marks placed, the particle
// emitters holding a living particle, the timed effects), so that a frame that draws or does nothing cannot pass
// for fast: the HUD's draws, blood stains, scorch marks and living particles are required.
//
// The projectile contact pass (cProjectileManager::StepProjectiles over the cell lists) is measured on frozen
// frames of the loaded game: every live shot's contact handler swapped for one that records each contact
// offered and accepts none, so the pass has no effect on the game and both contenders find every contact; its
// peer tests every shot against every player, zombie and prop listed in the level with the same box test. Both
// answer the set of (shot, entity) contacts; the sets are checked equal on every frame measured.
//
// The GL frame runs the same frames with the OpenGL render interface on Mesa llvmpipe (a hidden window; SDL's
// offscreen driver without a display), glFinish included, and the render alone, against raw GL drawing the same
// triangles with the same textures: every triangle list the scene's enabled render nodes below the cameras' root
// carry, taken once in play, in world space, one vertex buffer and vertex array per material (its texture, the
// engine's own texture object) and one linked program for all, drawn from the two views' cameras into the two
// halves of an off-screen scene target, then the game's post-processing chain over the whole window with the same
// passes, targets, blending and texture taps as the game's programs (bright pass, two blurs, the haze feedback and
// its two blurs, the bloom composite, the final image onto the window), then the HUD: what the user interface
// drew in one frame of play, recorded through the engine's interface (each draw's triangles from its render
// instance's streams and index source as drawn, placed by the element's transform rows as the interface's vertex
// programs place them, with its material's texture and its vertex colours), drawn with the batched quads
// (bench/BatchedQuads.h) in one buffer, one draw call per run of one texture, alpha-blended, in the order drawn.
// That peer ("one program") does less than the game: the particle instances (quads the particle programs make
// from per-particle streams) are not drawn, every material samples its texture with one plain program (no
// lighting, skinning or per-material constants), one draw per material, and the HUD's images and glyphs take one
// program (texture times colour; no flash or outline) and its texture runs merge draws of one texture that the
// interface makes apart.
// The main peer ("same work") draws the scene as a hand-written renderer of this same frame would: the frame's
// scene draws recorded in one frame of play (each draw's render instance and the GL state it met: the programs
// of the bound pipeline and every one of their uniforms' numbers, the 2D textures of the first four units,
// blending, depth and culling), replayed in the recorded order over both views, each draw's triangles in one
// buffer behind one vertex array, one program of the peer's per program pairing the frame used (with as many
// vec4 constants in each stage as the game's programs hold, all read so that the driver keeps and uploads them),
// and per draw only what changed: the program when the pairing changes, the view's camera once per program and
// view, the model matrix when the node changes, a stage's constants (one glUniform4fv) when their numbers differ
// from the last draw of that program, a unit's texture when it differs, blend, depth and cull states when they
// change. The scene's draws without a triangle list (the particles' quads, which the particle programs place
// from per-particle streams) are replayed as the engine handed them to GL, at their places in the order: the
// GLSL the engine compiled for the draw's vertex and fragment programs, linked into one program of the peer's
// per pairing, the uniforms' numbers the draw met (sent when they differ from the last draw of that program),
// its textures and states as above, the vertex arrays GL read for it (the drawn vertices' bytes, recorded at
// the draw) behind a vertex array of its own, and the same mode and vertex count. The data the game rewrites
// for each frame is uploaded by the peer each frame as a streaming renderer does: the recorded frame and the
// one before it are watched, and every data block a draw reads whose bytes differ from the frame before's (or
// that was not drawn then and lies in client memory) counts as rewritten (in this frame the skinned
// characters' vertices and the particles' streams, all drawn by the game from client memory; the HUD's data
// stays as it was). The triangles of the instances with rewritten data sit in a streaming buffer behind a
// vertex array of their own, its storage orphaned at the start of each frame and filled by glBufferSubData,
// and drawn from there; the replayed draws' vertex arrays are uploaded into the same buffer after them and
// drawn from there (the bytes GL reads for those draws, fewer than their data blocks hold; both figures
// printed). It draws every draw of the recorded frame's scene, with as many vertices (checked, and printed
// with the replayed draws' share), with the same changes of program, constants, textures and states (their
// counts are printed), the same post chain and HUD; it lacks only the triangle draws' game programs' own
// arithmetic (lighting and the rest), which runs on the rasteriser's threads and on the submitting thread only
// as vertex work. The one-program peer's ratios are printed first, the same-work peer's last.
// The argument "gl" runs the GL frame alone, "cpu" the CPU frame with 2 workers alone.
//
// Each frame pair runs in interleaved rounds of wall-clock time (workers and the driver's threads take part), the
// contact passes in the calling thread's CPU time; the last lines are the game's times as ratios of the peers',
// the contact pass last. The GL frame's submission is also timed in the calling thread's CPU time (the render
// traversal, the back end and the driver's work on that thread, without the rasteriser's threads).

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/BatchedQuads.h"
#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/platform/PMemory.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/gl/PCoreGLCgBinding.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/gl/PCoreGLShader.h"
#include "platform/cg/PCgGL.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderInterface.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "game/app/cGameComposition.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/entity/cContactHandler.h"
#include "game/core/game/cGame.h"
#include "game/core/entity/cCellList.h"
#include "game/core/level/cLevel.h"
#include "game/core/resources/cGlobalResources.h"
#include "game/core/screens/cScreenGroups.h"
#include "game/core/screens/cScreenManager.h"
#include "game/core/vocabulary/cScreenMessages.h"
#include "game/core/world/cWorld.h"
#include "game/player/cPlayer.h"
#include "game/ui/frontend/cSelectionScreen.h"
#include "game/ui/groups/cGameplayPageGroup.h"
#include "game/world/effects/cDecalManager.h"
#include "game/player/projectiles/cProjectile.h"
#include "game/zombies/cZombieTweakables.h"
#include "heaps/cHeapTable.h"
#include "platform/audio/PAudioOutput.h"
#include "platform/gl/PSDLGLContext.h"
#include "testing/render/CountingRenderInterface.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"
#include "toolkit/Game/Framework/Utilities/Settings/cTkSettings.h"
#include "toolkit/Game/Framework/Utilities/InputManager/PC/cTkInputDevice.h"

using namespace VRDX;

namespace {

using Clock = std::chrono::steady_clock;

const char* const LEVEL = "Assets/GameData/Levels/Scripts/coop1_free.bin";
const char* const SETTINGS_FILE = "settings.xml";
constexpr float DT = 1.0f / 60.0f;
constexpr float SETUP_DT = 0.1f;                // the application's longest frame
constexpr uint32_t WIDTH = 1280;
constexpr uint32_t HEIGHT = 720;
constexpr int32_t WARM_FRAMES = 120;
constexpr int32_t EXPLOSION_FRAMES = 60;        // one explosion a second
constexpr int32_t AMMO_TOP_UP = 1000;
constexpr double FRAME_BAR_MS = 3.0;
constexpr double FRAME_P99_BAR_MS = 6.0;
constexpr double WORLD_BAR_MS = 1.5;
// The forced weapons, player 0 and player 1.
constexpr int32_t FORCED_WEAPONS[2] = {cWeaponTypeInfo::TYPE_GATLINGUN, cWeaponTypeInfo::TYPE_FLAMETHROWER};
constexpr uint32_t CONTACT_KINDS = cEntity::KIND_PLAYER | cEntity::KIND_ZOMBIE | cEntity::KIND_PROP;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// A set-up step that must hold, named on stderr when it does not.
void Require(bool done, const char* what) {
    if (!done) {
        std::fflush(stdout);
        std::fprintf(stderr, "game_frame_bench: %s\n", what);
    }
    Bench::mustSucceed(done);
}

// The stamps the probes leave inside one world update; each is taken once per frame (the first call after the
// frame armed them), so that a later call of the same seam (the rules, the render) does not move it.
struct WorldStamps {
    void Arm() { armed = 0x1F; }
    void Take(uint32_t bit, Clock::time_point& at) {
        if ((armed & bit) != 0) {
            armed &= ~bit;
            at = Clock::now();
        }
    }
    uint32_t armed = 0;
    Clock::time_point start, weapons, projectiles, projectilesDone, end;
};

// A world system forwarded to the real one, its frame stamped before it starts and after it ends (each stamp
// once a frame, by its bit; bit 0: none).
class ProbeSystem final : public cWorldSystem {
public:
    using Stamp = Clock::time_point WorldStamps::*;

    void ResetSystem() override { inner->ResetSystem(); }
    bool LoadSystemAssets(const cScriptNode& script) override { return inner->LoadSystemAssets(script); }
    void UpdateSystem(float dt) override {
        stamps->Take(beforeBit, stamps->*before);
        inner->UpdateSystem(dt);
        stamps->Take(afterBit, stamps->*after);
    }
    void ReleaseSystem() override { inner->ReleaseSystem(); }
    cPoolControl* GetSystemPool() override { return inner->GetSystemPool(); }
    cSpawnManagerLink* GetSpawnManager() override { return inner->GetSpawnManager(); }
    bool UpdatesInMenuLevel() const override { return inner->UpdatesInMenuLevel(); }

    cWorldSystem* inner = nullptr;
    WorldStamps* stamps = nullptr;
    uint32_t beforeBit = 0;
    Stamp before = &WorldStamps::start;
    uint32_t afterBit = 0;
    Stamp after = &WorldStamps::end;
};

// Both players' input: player 0 holds the primary fire (its GATLINGUN), player 1 the secondary (its
// FLAMETHROWER; holding the primary as well would read the primary weapon idle), sticks centred, nothing else
// pressed; no window to aim the cursor in. The players read their input in slot order each frame, and each
// begins its buttons with the remote detonation's consuming read: that read tells whose turn it is.
class HoldFire final : public cPlayerInput {
public:
    static constexpr int32_t BUTTONS[2] = {cTkInputDevice::ACTION_FIRE, cTkInputDevice::ACTION_FIRE_SECONDARY};

    void NewFrame() { reader = -1; }
    float ConsumeAction(int32_t action) override {
        if (action == cTkInputDevice::ACTION_REMOTE_DYNAMITE) {
            ++reader;
            return 0.0f;
        }
        return GetAction(action);
    }
    float GetAction(int32_t action) override {
        switch (action) {
        case cTkInputDevice::ACTION_FIRE:
        case cTkInputDevice::ACTION_FIRE_SECONDARY:
            return reader >= 0 && reader < 2 && BUTTONS[reader] == action ? 1.0f : 0.0f;
        case cTkInputDevice::ACTION_LEFT_X:
        case cTkInputDevice::ACTION_LEFT_Y:
        case cTkInputDevice::ACTION_RIGHT_X:
        case cTkInputDevice::ACTION_RIGHT_Y: return 0.5f;
        default: return 0.0f;
        }
    }
    bool IsKeyDown(int32_t) override { return false; }
    PVector3 GetCursor() override { return PVector3(0.0f); }
    bool GetClientSize(int32_t* width, int32_t* height) override {
        *width = 0;
        *height = 0;
        return false;
    }
    void WarpCursor(int32_t, int32_t) override {}

private:
    int32_t reader = -1;
};

// Restricts this thread (and the threads it starts from now on) to the first count processors it may use; 0:
// to all of them again.
void UseProcessors(int count) {
    static cpu_set_t all;
    static bool saved = false;
    if (!saved) {
        Bench::mustSucceed(sched_getaffinity(0, sizeof(all), &all) == 0);
        saved = true;
    }
    cpu_set_t set = all;
    if (count > 0) {
        CPU_ZERO(&set);
        for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu) {
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &set);
                ++taken;
            }
        }
    }
    Bench::mustSucceed(sched_setaffinity(0, sizeof(set), &set) == 0);
}

PNullAudioOutput& SilentOutput();

// The stream of the render type among the instance's sources, as float components; null when none.
const uint8_t* FloatStream(const PRenderStreamInstance& instance, const PRenderDataType* type,
                           uint32_t minimumComponents, uint32_t* stride, uint32_t* count, uint32_t* components) {
    for (uint32_t s = 0; s < instance.getSourceCount(); ++s) {
        const PRenderDataSource* source = instance.getSource(s);
        const uint32_t index = source != nullptr ? source->findStreamByRenderType(type, 0) : 0xFFFFFFFFu;
        const PRenderStream* stream = source != nullptr ? source->getStream(index) : nullptr;
        const PDataBlock* block = stream != nullptr ? stream->getDataBlock() : nullptr;
        const PStreamDescriptor* descriptor =
            block != nullptr && stream->getSubStream() >= 0 ? block->getStream((uint32_t)stream->getSubStream())
                                                            : nullptr;
        if (descriptor == nullptr || descriptor->dataType == nullptr || stream->getElementData() == nullptr ||
            descriptor->dataType->baseTypeId != DATA_TYPE_FLOAT ||
            descriptor->dataType->componentCount < minimumComponents) {
            continue;
        }
        *stride = descriptor->stride;
        *count = stream->getElementCount();
        if (components != nullptr) {
            *components = descriptor->dataType->componentCount;
        }
        return stream->getElementData();
    }
    return nullptr;
}

// The floats of a uniform of that GL type; 0 for samplers and integers.
int UniformFloats(GLenum type) {
    return type == GL_FLOAT        ? 1
           : type == GL_FLOAT_VEC2 ? 2
           : type == GL_FLOAT_VEC3 ? 3
           : type == GL_FLOAT_VEC4 ? 4
           : type == GL_FLOAT_MAT3 ? 9
           : type == GL_FLOAT_MAT4 ? 16
                                   : 0;
}

// One draw of the user interface as recorded: its material and its triangles in clip space.
struct HudDraw {
    const PShaderInstance* material = nullptr;
    std::vector<Bench::BatchedQuads::Vertex> vertices;
};

// The GL state a draw of the scene met, as recorded: what a renderer of the same frame has to set for it.
struct SceneDraw {
    static constexpr uint32_t UNITS = 4;
    struct State {
        GLboolean blend = GL_FALSE;
        GLboolean depthTest = GL_TRUE;
        GLboolean depthMask = GL_TRUE;
        GLboolean cull = GL_FALSE;
        GLint blendSource = GL_ONE;
        GLint blendDestination = GL_ZERO;
        GLint depthFunction = GL_LESS;
        bool operator==(const State&) const = default;
    };
    const PRenderInstance* instance = nullptr;
    GLuint vertexProgram = 0;
    GLuint fragmentProgram = 0;
    std::vector<float> vertexValues;            // the vertex program's uniforms, whole vec4 slots
    std::vector<float> fragmentValues;          // the fragment program's
    GLuint textures[UNITS] = {};
    GLint viewportX = 0;
    State state;
    std::vector<const PDataBlock*> blocks;      // the data blocks of its streams
    // The call itself: the GL mode, the first vertex and the count (indices for an indexed draw).
    GLenum mode = GL_TRIANGLES;
    GLint first = 0;
    GLsizei count = 0;
    bool indexed = false;
    // The GLSL the engine compiled for the bound programs (empty for none).
    std::string vertexCode, fragmentCode;
    // The programs' uniforms by name as the draw met them (samplers: their units), and the vertex arrays GL
    // read for it, each with the bytes of the vertices drawn packed one after the other (non-indexed draws).
    struct Uniform {
        std::string name;
        GLenum type = 0;
        std::vector<float> values;
        bool operator==(const Uniform&) const = default;
    };
    struct Array {
        GLenum kind = 0;                        // GL_VERTEX_ARRAY, GL_COLOR_ARRAY, ... or 0: a generic attribute
        GLuint index = 0;                       // the texture unit or the attribute
        GLint size = 0;
        GLenum type = 0;
        GLboolean normalized = GL_FALSE;
        std::vector<uint8_t> bytes;
    };
    std::vector<Uniform> uniforms;
    std::vector<Array> arrays;
};

// The engine's OpenGL render interface, which can record what the user interface draws in one frame: while
// recording, the shaders it hands out are wrapped (RecordingShader) so that each draw knows its render instance
// and material, and each draw's triangles are taken from the instance's streams and index source as drawn,
// their positions through the element's transform rows (lTransform0..3) as the interface's vertex programs
// place them.
class RecordingGL final : public PCoreGLRenderInterface {
public:
    // The shader interface handed out while recording: every call forwarded; the material and the render
    // instance of the draw to come noted.
    class RecordingShader final : public PShaderInterface {
    public:
        RecordingShader(RecordingGL& gl, PShaderInterface* inner) : gl(gl), inner(inner) {}
        uint32_t beginShader(PShaderContext* context, uint32_t traversalId) override {
            return inner->beginShader(context, traversalId);
        }
        bool isPassEnabled(PShaderContext* context, uint32_t pass) override {
            return inner->isPassEnabled(context, pass);
        }
        bool bindPass(PShaderContext* context, uint32_t pass) override { return inner->bindPass(context, pass); }
        bool bindShaderInstance(PShaderContext* context, PShaderInstance* instance) override {
            gl.material = instance;
            return inner->bindShaderInstance(context, instance);
        }
        bool bindRenderInstance(PShaderContext* context, PRenderInstance* instance) override {
            gl.instance = instance;
            return inner->bindRenderInstance(context, instance);
        }
        bool bindStreams(PShaderContext* context, PRenderInstance* instance) override {
            const bool bound = inner->bindStreams(context, instance);
            gl.pending = bound ? castTo<PRenderStreamInstance>(instance) : nullptr;
            const auto* glContext = static_cast<const PCoreGLShaderContext*>(context);
            gl.vertexBinding = glContext != nullptr ? glContext->vertexBinding : nullptr;
            gl.fragmentBinding = glContext != nullptr ? glContext->fragmentBinding : nullptr;
            return bound;
        }
        bool unbindStreams(PShaderContext* context, PRenderInstance* instance) override {
            gl.pending = nullptr;
            return inner->unbindStreams(context, instance);
        }
        bool unbindRenderInstance(PShaderContext* context, PRenderInstance* instance) override {
            return inner->unbindRenderInstance(context, instance);
        }
        bool unbindShaderInstance(PShaderContext* context, PShaderInstance* instance) override {
            return inner->unbindShaderInstance(context, instance);
        }
        bool endPass(PShaderContext* context, uint32_t pass) override { return inner->endPass(context, pass); }
        bool endShader(PShaderContext* context) override { return inner->endShader(context); }

    private:
        RecordingGL& gl;
        PShaderInterface* inner;
    };

    PShaderInterface* createShader(PShaderGroup* group) override {
        PShaderInterface* shader = PCoreGLRenderInterface::createShader(group);
        if ((!recording && !recordingScene && !watching) || shader == nullptr) {
            return shader;
        }
        std::unique_ptr<RecordingShader>& wrapped = wrappers[shader];
        if (wrapped == nullptr) {
            wrapped = std::make_unique<RecordingShader>(*this, shader);
        }
        return wrapped.get();
    }
    bool drawArrays(uint32_t primitive, uint32_t first, uint32_t count) override {
        NoteBlocks();
        NoteScene(primitive, first, count, false);
        Note(primitive, first, count, nullptr);
        return PCoreGLRenderInterface::drawArrays(primitive, first, count);
    }
    bool drawIndexSource(PRenderIndexSource* source) override {
        NoteBlocks();
        NoteScene(source != nullptr ? source->getPrimitive() : PRIMITIVE_NONE, 0,
                  source != nullptr ? source->getCount() : 0, true);
        if (source != nullptr) {
            Note(source->getPrimitive(), 0, source->getCount(), source);
        }
        return PCoreGLRenderInterface::drawIndexSource(source);
    }
    bool drawElements(uint32_t primitive, uint32_t count, uint32_t indexType, const void* indices) override {
        NoteBlocks();
        NoteScene(primitive, 0, count, true);
        unrecorded += recording ? 1 : 0;
        return PCoreGLRenderInterface::drawElements(primitive, count, indexType, indices);
    }
    bool drawRangeElements(uint32_t primitive, uint32_t lowest, uint32_t highest, uint32_t count,
                           uint32_t indexType, const void* indices) override {
        NoteBlocks();
        NoteScene(primitive, 0, count, true);
        unrecorded += recording ? 1 : 0;
        return PCoreGLRenderInterface::drawRangeElements(primitive, lowest, highest, count, indexType, indices);
    }

    PResult allocateDynamicBuffers(uint32_t vertexBytes, uint32_t indices16, uint32_t indices32) override {
        dynamicBytes = vertexBytes;
        return PCoreGLRenderInterface::allocateDynamicBuffers(vertexBytes, indices16, indices32);
    }
    void mapDynamicBuffers(uint32_t set, void** vertices, uint16_t** indices16, uint32_t** indices32) override {
        PCoreGLRenderInterface::mapDynamicBuffers(set, vertices, indices16, indices32);
        if (set < 2) {
            dynamicHalves[set] = (const uint8_t*)*vertices;
        }
    }

    // A data block a watched frame's draws read: whether GL reads it from client memory (no buffer object of
    // its own, not in the dynamic buffers), and whether its bytes at the draw differ from the frame before's.
    struct BlockSeen {
        uint32_t bytes = 0;
        bool client = false;
        bool changed = false;                   // drawn the frame before with other bytes
        bool fresh = false;                     // not drawn the frame before
        bool hud = false;                       // read by a draw of the user interface
        // Rewritten for this frame as far as can be told: other bytes than the frame before's, or not drawn then
        // and read from client memory.
        bool perFrame() const { return changed || (fresh && client); }
    };
    // The frame's blocks with their bytes as drawn become the frame before's.
    void NextWatchedFrame() {
        before.clear();
        for (auto& [block, bytes] : seenBytes) {
            before[block] = std::move(bytes);
        }
        seenBytes.clear();
        blocks.clear();
    }

    // The block's bytes at its first draw in the watched frame; null when no draw read it.
    const std::vector<uint8_t>* BytesOf(const PDataBlock* block) const {
        const auto found = seenBytes.find(block);
        return found != seenBytes.end() ? &found->second : nullptr;
    }

    bool recording = false;
    bool recordingScene = false;                // draws before the HUD's noted with the GL state they meet
    bool watching = false;                      // every draw's data blocks noted (blocks)
    std::map<const PDataBlock*, BlockSeen> blocks;  // the blocks the watched frame's draws read
    std::vector<HudDraw> draws;                 // what the recorded frames drew
    std::vector<SceneDraw> sceneDraws;          // the scene's draws in the recorded frame, in their order
    uint32_t unrecorded = 0;                    // draws while recording whose triangles could not be taken

private:
    // The corner index of the i-th vertex drawn.
    static uint32_t Corner(const PRenderIndexSource* source, uint32_t first, uint32_t i) {
        if (source == nullptr) {
            return first + i;
        }
        const uint8_t* index = (const uint8_t*)source->getIndices();
        switch (source->getFormat()->totalBytes) {
        case 1: return index[i];
        case 2: return ((const uint16_t*)index)[i];
        default: return ((const uint32_t*)index)[i];
        }
    }

    // The data blocks of the draw's bound streams, each noted with its bytes at its first draw in the frame.
    void NoteBlocks() {
        drawBlocks.clear();
        if (!watching) {
            return;
        }
        // The streams the programs' varyings take: the instance's own list.
        const PRenderInstance* drawn = pending != nullptr ? pending : instance;
        if (drawn == nullptr) {
            return;
        }
        for (uint32_t k = 0; k < drawn->getStreamCount(); ++k) {
            const PRenderStream* stream = drawn->getStream(k);
            PDataBlock* block = stream != nullptr ? stream->getDataBlock() : nullptr;
            if (block == nullptr || block->getData() == nullptr) {
                continue;
            }
            drawBlocks.push_back(block);
            if (blocks.count(block) != 0) {
                blocks[block].hud = blocks[block].hud || recording;
                continue;
            }
            BlockSeen& seen = blocks[block];
            seen.bytes = block->getSize();
            const uint8_t* data = block->getData();
            bool dynamic = false;
            for (const uint8_t* half : dynamicHalves) {
                dynamic = dynamic || (half != nullptr && data >= half && data < half + dynamicBytes);
            }
            PBoundRecord* record = block->isAutomaticBind() ? nullptr : block->findBoundRecord(getSerial());
            seen.client = !dynamic && !block->isAutomaticBind() && (record == nullptr || record->data == nullptr);
            std::vector<uint8_t>& bytes = seenBytes[block];
            bytes.assign(data, data + seen.bytes);
            const auto earlier = before.find(block);
            seen.fresh = earlier == before.end();
            seen.changed = !seen.fresh && earlier->second != bytes;
            seen.hud = recording;
        }
    }

    // The GL state a draw meets: its render instance, the programs of the bound pipeline (or program) and
    // their uniforms' numbers, the 2D textures on the first units, blending, depth and culling.
    void NoteScene(uint32_t primitive, uint32_t first, uint32_t count, bool indexed) {
        if (!recordingScene) {
            return;
        }
        applyHeldStates(); // the programs the draw meets, as it makes them before drawing
        touchTextureBindings(); // the units' textures read back below as GL holds them, emptyings made
        SceneDraw draw;
        draw.instance = instance;
        draw.blocks = drawBlocks;
        GLint program = 0, pipeline = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_PROGRAM_PIPELINE_BINDING, &pipeline);
        GLint vertex = program, fragment = program;
        if (program == 0 && pipeline != 0) {
            glGetProgramPipelineiv((GLuint)pipeline, GL_VERTEX_SHADER, &vertex);
            glGetProgramPipelineiv((GLuint)pipeline, GL_FRAGMENT_SHADER, &fragment);
        }
        draw.vertexProgram = (GLuint)vertex;
        draw.fragmentProgram = (GLuint)fragment;
        UniformNumbers(draw.vertexProgram, draw.vertexValues, draw.uniforms);
        UniformNumbers(draw.fragmentProgram, draw.fragmentValues, draw.uniforms);
        GLint active = 0;
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        for (uint32_t unit = 0; unit < SceneDraw::UNITS; ++unit) {
            GLint texture = 0;
            glActiveTexture(GL_TEXTURE0 + unit);
            glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
            draw.textures[unit] = (GLuint)texture;
        }
        glActiveTexture((GLenum)active);
        GLint viewport[4] = {};
        glGetIntegerv(GL_VIEWPORT, viewport);
        draw.viewportX = viewport[0];
        draw.state.blend = glIsEnabled(GL_BLEND);
        draw.state.depthTest = glIsEnabled(GL_DEPTH_TEST);
        draw.state.cull = glIsEnabled(GL_CULL_FACE);
        glGetIntegerv(GL_BLEND_SRC_RGB, &draw.state.blendSource);
        glGetIntegerv(GL_BLEND_DST_RGB, &draw.state.blendDestination);
        glGetIntegerv(GL_DEPTH_FUNC, &draw.state.depthFunction);
        GLboolean mask = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
        draw.state.depthMask = mask;
        bool pointSprite = false;
        if (!toGLPrimitive(primitive, &draw.mode, &pointSprite)) {
            draw.mode = GL_NONE;
        }
        draw.first = (GLint)first;
        draw.count = (GLsizei)count;
        draw.indexed = indexed;
        if (vertexBinding != nullptr && vertexBinding->isLoaded() &&
            cgGLGetProgramName(vertexBinding->getProgram()) == draw.vertexProgram) {
            draw.vertexCode = cgGetProgramString(vertexBinding->getProgram(), CG_COMPILED_PROGRAM);
        }
        if (fragmentBinding != nullptr && fragmentBinding->isLoaded() &&
            cgGLGetProgramName(fragmentBinding->getProgram()) == draw.fragmentProgram) {
            draw.fragmentCode = cgGetProgramString(fragmentBinding->getProgram(), CG_COMPILED_PROGRAM);
        }
        if (!indexed) {
            TakeArrays(draw);
        }
        sceneDraws.push_back(std::move(draw));
    }

    // Every active uniform of the program by name with its numbers (a sampler: its unit), array elements apart.
    static void NamedUniforms(GLuint program, std::vector<SceneDraw::Uniform>& out) {
        if (program == 0) {
            return;
        }
        GLint uniforms = 0;
        glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &uniforms);
        for (GLint u = 0; u < uniforms; ++u) {
            char name[256] = {};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(program, (GLuint)u, sizeof(name), nullptr, &size, &type, name);
            std::string base = name;
            if (base.size() > 3 && base.compare(base.size() - 3, 3, "[0]") == 0) {
                base.resize(base.size() - 3);
            }
            for (GLint element = 0; element < size; ++element) {
                SceneDraw::Uniform uniform;
                uniform.name = size > 1 ? base + "[" + std::to_string(element) + "]" : base;
                uniform.type = type;
                const GLint location = glGetUniformLocation(program, uniform.name.c_str());
                if (UniformFloats(type) != 0) {
                    float numbers[16] = {};
                    if (location >= 0) {
                        glGetUniformfv(program, location, numbers);
                    }
                    uniform.values.assign(numbers, numbers + UniformFloats(type));
                } else {
                    GLint integers[16] = {}; // a sampler's unit, or the first of an integer's numbers
                    if (location >= 0) {
                        glGetUniformiv(program, location, integers);
                    }
                    uniform.values.assign(1, (float)integers[0]);
                }
                out.push_back(std::move(uniform));
            }
        }
    }

    // The vertex arrays enabled for the draw, fixed-function and generic, with the drawn vertices' bytes.
    void TakeArrays(SceneDraw& draw) {
        GLint copyRead = 0, clientUnit = 0;
        glGetIntegerv(GL_COPY_READ_BUFFER_BINDING, &copyRead);
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientUnit);
        auto take = [&](GLenum kind, GLuint index, GLint size, GLenum type, GLboolean normalized, GLint stride,
                        GLint buffer, const void* pointer) {
            SceneDraw::Array array;
            array.kind = kind;
            array.index = index;
            array.size = size;
            array.type = type;
            array.normalized = normalized;
            const size_t element = (size_t)size * TypeBytes(type);
            const size_t step = stride != 0 ? (size_t)stride : element;
            const size_t start = (size_t)draw.first * step;
            const size_t span = draw.count > 0 ? ((size_t)draw.count - 1) * step + element : 0;
            std::vector<uint8_t> source(span);
            if (buffer != 0) {
                glBindBuffer(GL_COPY_READ_BUFFER, (GLuint)buffer);
                glGetBufferSubData(GL_COPY_READ_BUFFER, (GLintptr)pointer + (GLintptr)start, (GLsizeiptr)span,
                                   source.data());
            } else if (span != 0) {
                const uint8_t* from = (const uint8_t*)pointer + start;
                source.assign(from, from + span);
            }
            for (GLsizei v = 0; v < draw.count; ++v) {
                const uint8_t* at = source.data() + (size_t)v * step;
                array.bytes.insert(array.bytes.end(), at, at + element);
            }
            draw.arrays.push_back(std::move(array));
        };
        auto legacy = [&](GLenum kind, GLuint index, GLenum sizeName, GLint fixedSize, GLenum typeName,
                          GLenum strideName, GLenum bufferName, GLenum pointerName) {
            if (!glIsEnabled(kind)) {
                return;
            }
            GLint size = fixedSize, type = 0, stride = 0, buffer = 0;
            if (sizeName != 0) {
                glGetIntegerv(sizeName, &size);
            }
            glGetIntegerv(typeName, &type);
            glGetIntegerv(strideName, &stride);
            glGetIntegerv(bufferName, &buffer);
            void* pointer = nullptr;
            glGetPointerv(pointerName, &pointer);
            take(kind, index, size, (GLenum)type, GL_FALSE, stride, buffer, pointer);
        };
        legacy(GL_VERTEX_ARRAY, 0, GL_VERTEX_ARRAY_SIZE, 0, GL_VERTEX_ARRAY_TYPE, GL_VERTEX_ARRAY_STRIDE,
               GL_VERTEX_ARRAY_BUFFER_BINDING, GL_VERTEX_ARRAY_POINTER);
        legacy(GL_NORMAL_ARRAY, 0, 0, 3, GL_NORMAL_ARRAY_TYPE, GL_NORMAL_ARRAY_STRIDE, GL_NORMAL_ARRAY_BUFFER_BINDING,
               GL_NORMAL_ARRAY_POINTER);
        legacy(GL_COLOR_ARRAY, 0, GL_COLOR_ARRAY_SIZE, 0, GL_COLOR_ARRAY_TYPE, GL_COLOR_ARRAY_STRIDE,
               GL_COLOR_ARRAY_BUFFER_BINDING, GL_COLOR_ARRAY_POINTER);
        legacy(GL_SECONDARY_COLOR_ARRAY, 0, GL_SECONDARY_COLOR_ARRAY_SIZE, 0, GL_SECONDARY_COLOR_ARRAY_TYPE,
               GL_SECONDARY_COLOR_ARRAY_STRIDE, GL_SECONDARY_COLOR_ARRAY_BUFFER_BINDING,
               GL_SECONDARY_COLOR_ARRAY_POINTER);
        legacy(GL_FOG_COORD_ARRAY, 0, 0, 1, GL_FOG_COORD_ARRAY_TYPE, GL_FOG_COORD_ARRAY_STRIDE,
               GL_FOG_COORD_ARRAY_BUFFER_BINDING, GL_FOG_COORD_ARRAY_POINTER);
        for (GLuint unit = 0; unit < 8; ++unit) {
            glClientActiveTexture(GL_TEXTURE0 + unit);
            legacy(GL_TEXTURE_COORD_ARRAY, unit, GL_TEXTURE_COORD_ARRAY_SIZE, 0, GL_TEXTURE_COORD_ARRAY_TYPE,
                   GL_TEXTURE_COORD_ARRAY_STRIDE, GL_TEXTURE_COORD_ARRAY_BUFFER_BINDING,
                   GL_TEXTURE_COORD_ARRAY_POINTER);
        }
        glClientActiveTexture((GLenum)clientUnit);
        for (GLuint index = 0; index < 16; ++index) {
            GLint enabled = 0, size = 0, type = 0, normalized = 0, stride = 0, buffer = 0;
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
            if (enabled == 0) {
                continue;
            }
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_SIZE, &size);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_TYPE, &type);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_NORMALIZED, &normalized);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_STRIDE, &stride);
            glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &buffer);
            void* pointer = nullptr;
            glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
            take(0, index, size, (GLenum)type, (GLboolean)normalized, stride, buffer, pointer);
        }
        glBindBuffer(GL_COPY_READ_BUFFER, (GLuint)copyRead);
    }

    static size_t TypeBytes(GLenum type) {
        switch (type) {
        case GL_BYTE:
        case GL_UNSIGNED_BYTE: return 1;
        case GL_SHORT:
        case GL_UNSIGNED_SHORT:
        case GL_HALF_FLOAT: return 2;
        case GL_DOUBLE: return 8;
        default: return 4;
        }
    }

    // Every active uniform of the program that is not a sampler, as whole vec4 slots in the program's order.
    static void UniformNumbers(GLuint program, std::vector<float>& out, std::vector<SceneDraw::Uniform>& named) {
        const size_t from = named.size();
        NamedUniforms(program, named);
        for (size_t u = from; u < named.size(); ++u) {
            const std::vector<float>& values = named[u].values;
            if (UniformFloats(named[u].type) != 0) {
                out.insert(out.end(), values.begin(), values.end());
                out.resize(out.size() + (4 - values.size() % 4) % 4, 0.0f);
            }
        }
    }

    void Note(uint32_t primitive, uint32_t first, uint32_t count, const PRenderIndexSource* source) {
        if (!recording) {
            return;
        }
        if (pending == nullptr || material == nullptr ||
            (source != nullptr && (source->getIndices() == nullptr || source->getFormat() == nullptr)) ||
            (primitive != PRIMITIVE_TRIANGLES && primitive != PRIMITIVE_TRIANGLE_STRIP)) {
            ++unrecorded;
            return;
        }
        uint32_t positionStride = 0, positionCount = 0, positionComponents = 0;
        uint32_t stStride = 0, stCount = 0, colourStride = 0, colourCount = 0;
        const uint8_t* positions = FloatStream(*pending, &PRenderDataType::vertex, 2, &positionStride,
                                               &positionCount, &positionComponents);
        const uint8_t* st = FloatStream(*pending, &PRenderDataType::st, 2, &stStride, &stCount, nullptr);
        const uint8_t* colours =
            FloatStream(*pending, &PRenderDataType::color, 4, &colourStride, &colourCount, nullptr);
        if (positions == nullptr) {
            ++unrecorded;
            return;
        }
        float rows[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
        const char* const ROW_NAMES[4] = {"lTransform0", "lTransform1", "lTransform2", "lTransform3"};
        for (int32_t r = 0; r < 4; ++r) {
            const PShaderParameterValue* value = material->getParameterValueByName(ROW_NAMES[r]);
            value = value != nullptr ? value->getEffective() : nullptr;
            for (int32_t c = 0; value != nullptr && c < 4; ++c) {
                rows[r][c] = value->data[c];
            }
        }
        auto vertex = [&](uint32_t at) {
            Bench::BatchedQuads::Vertex out = {0, 0, 0, 0, 1, 1, 1, 1};
            if (at >= positionCount) {
                return out;
            }
            const float* p = (const float*)(positions + (size_t)at * positionStride);
            const float in[4] = {p[0], p[1], positionComponents > 2 ? p[2] : 0.0f, 1.0f};
            float clip[4];
            for (int32_t r = 0; r < 4; ++r) {
                clip[r] = rows[r][0] * in[0] + rows[r][1] * in[1] + rows[r][2] * in[2] + rows[r][3] * in[3];
            }
            const float w = clip[3] != 0.0f ? clip[3] : 1.0f;
            out.x = clip[0] / w;
            out.y = clip[1] / w;
            if (st != nullptr && at < stCount) {
                const float* uv = (const float*)(st + (size_t)at * stStride);
                out.u = uv[0];
                out.v = uv[1];
            }
            if (colours != nullptr && at < colourCount) {
                const float* c = (const float*)(colours + (size_t)at * colourStride);
                out.r = c[0];
                out.g = c[1];
                out.b = c[2];
                out.a = c[3];
            }
            return out;
        };
        HudDraw draw;
        draw.material = material;
        if (primitive == PRIMITIVE_TRIANGLES) {
            for (uint32_t i = 0; i + 2 < count; i += 3) {
                for (uint32_t k = 0; k < 3; ++k) {
                    draw.vertices.push_back(vertex(Corner(source, first, i + k)));
                }
            }
        } else {
            // A strip: every triangle in the winding it is drawn with.
            for (uint32_t i = 0; i + 2 < count; ++i) {
                const uint32_t a = Corner(source, first, i), b = Corner(source, first, i + 1),
                               c = Corner(source, first, i + 2);
                const uint32_t corners[3] = {i % 2 == 0 ? a : b, i % 2 == 0 ? b : a, c};
                for (uint32_t at : corners) {
                    draw.vertices.push_back(vertex(at));
                }
            }
        }
        if (!draw.vertices.empty()) {
            draws.push_back(std::move(draw));
        }
    }

    std::map<PShaderInterface*, std::unique_ptr<RecordingShader>> wrappers;
    std::map<const PDataBlock*, std::vector<uint8_t>> seenBytes;    // the watched frame's blocks as drawn
    std::map<const PDataBlock*, std::vector<uint8_t>> before;       // the frame before's
    std::vector<const PDataBlock*> drawBlocks;                      // the draw's, as NoteBlocks found them
    const uint8_t* dynamicHalves[2] = {nullptr, nullptr};
    uint32_t dynamicBytes = 0;
    const PRenderStreamInstance* pending = nullptr;
    const PCoreGLCgBinding* vertexBinding = nullptr;  // the programs of the draw to come, as its pass bound them
    const PCoreGLCgBinding* fragmentBinding = nullptr;
    const PShaderInstance* material = nullptr;
    const PRenderInstance* instance = nullptr;
};

// The screen manager as the program drives it (as the game's own link does), its part of the frame timed: the
// update of the current group's screens (in play: the HUD) and their draw after the post-processing chain,
// with the draws the counting interface saw in it; a recording GL interface records the draw when asked.
class ProbeScreens final : public cScreenManagerLink {
public:
    explicit ProbeScreens(cScreenManager& manager) : manager(manager) {}

    cStateMachine& GetMachine() override { return manager; }
    void Init() override { manager.Init(); }
    void AttachSession(cGameSession* session) override { manager.AttachSession(session); }
    void UpdateInput(float dt, cTkInputDevice* input) override {
        const Clock::time_point start = Clock::now();
        manager.UpdateInput(dt, input);
        updated = Clock::now() - start;
    }
    void Render() override {
        const uint64_t before = counting != nullptr ? counting->counts.draws : 0;
        if (recorder != nullptr) {
            recorder->recordingScene = false;
            recorder->recording = recordNext;
        }
        const Clock::time_point start = Clock::now();
        manager.Render();
        rendered = Clock::now() - start;
        if (recorder != nullptr) {
            recorder->recording = false;
        }
        recordNext = false;
        draws = counting != nullptr ? counting->counts.draws - before : 0;
    }
    bool IsPlayOrLevelLoadCurrent() override {
        return manager.IsCurrentRow(cScreenManager::ROW_GAMEPLAY) || manager.IsCurrentRow(cScreenManager::ROW_FRONT_END);
    }
    bool PrepareShutdown() override {
        manager.PrepareShutdown();
        return true;
    }
    void Shutdown() override { manager.Shutdown(); }

    cScreenManager& manager;
    Testing::CountingRenderInterface* counting = nullptr;
    RecordingGL* recorder = nullptr;
    bool recordNext = false;                    // the next Render is recorded
    Clock::duration updated{}, rendered{};
    uint64_t draws = 0;
};

// The game object on coop1_free in co-operative play with the program's composition, its engine started with the
// given worker count, drawing through the counting interface or OpenGL: started up, the level loaded, play begun
// and the intro over, as the application and the screens bring it there; then the load set up.
struct Game {
    Game(int32_t workers, bool gl) : game(cGame::Get()), composition(std::make_unique<cGameComposition>()) {
        Bench::mustSucceed(getcwd(oldFolder, sizeof(oldFolder)) != nullptr && chdir(VRDX_CONTENT_DIR) == 0);
        if (gl) {
            PSDLGLSettings settings;
            settings.width = (int32_t)WIDTH;
            settings.height = (int32_t)HEIGHT;
            window.reset(PSDLGLContext::create(settings));
            Bench::mustSucceed(window != nullptr);
        }
        engine.setWorkerCount(workers);
        Bench::mustSucceed(engine.start());
        if (gl) {
            glInterface = PMemory::create<RecordingGL>();
            PRenderWindowRecord record = window->getWindowRecord();
            glInterface->initialiseContext(&record);
            // The render area is the viewport the window sets, as the application's resize does.
            glInterface->setViewport(0, 0, (int32_t)WIDTH, (int32_t)HEIGHT);
            renderInterface = glInterface;
        } else {
            counting.width = WIDTH;
            counting.height = HEIGHT;
            renderInterface = &counting;
        }
        PResult result = PE_NO_ERROR;
        const PDatabaseKey globalDb = PDatabase::createDatabase("GlobalDB", nullptr, &result);
        Bench::mustSucceed(result);

        game.GetSound().SetOutput(&SilentOutput());
        // The content's settings, as the application applies them to the game: decals, giblets, the players'
        // lights and bloom as the player has them.
        cTkSettings settings;
        cTkSettingsReader::ReadSettings(SETTINGS_FILE, &settings);
        game.SetDetailSwitches(settings);
        game.SetGlobalDatabase(globalDb);
        composition->Bind(game);
        // The probes take the places of the world systems whose frames are timed, each over the same manager:
        // the zombies' update is the world update's first call, the weapons' follows the players', the giblets'
        // is the last.
        cRoles roles = game.GetRoles();
        const struct {
            ProbeSystem& probe;
            cWorldSystem*& system;
            uint32_t beforeBit;
            ProbeSystem::Stamp before;
            uint32_t afterBit;
            ProbeSystem::Stamp after;
        } probes[] = {
            {zombies, roles.systems.zombies, 1, &WorldStamps::start, 0, &WorldStamps::end},
            {weapons, roles.systems.weapons, 2, &WorldStamps::weapons, 0, &WorldStamps::end},
            {projectiles, roles.systems.projectiles, 4, &WorldStamps::projectiles, 16, &WorldStamps::projectilesDone},
            {gibs, roles.systems.gibs, 0, &WorldStamps::start, 8, &WorldStamps::end},
        };
        for (const auto& p : probes) {
            Require(p.system != nullptr, "the timed world systems");
            p.probe.inner = p.system;
            p.probe.stamps = &stamps;
            p.probe.beforeBit = p.beforeBit;
            p.probe.before = p.before;
            p.probe.afterBit = p.afterBit;
            p.probe.after = p.after;
            p.system = &p.probe;
        }
        cGameComposition::OrderWorldSystems(game.GetWorld(), roles.systems);
        game.BindRoles(roles);
        game.BindScreenManager(screens);
        players = &composition->cast.players;
        // No input until the weapons are handed over (Arm).
        players->SetInputOverride(&holdFire, false);
        Require(game.Init(), "the game's Init");
        game.SetRenderInterface(renderInterface);

        screens.counting = gl ? nullptr : &counting;
        screens.recorder = glInterface;

        // As the program runs: the start-up steps and the splash pages up to the title over the menu level;
        // then coop1_free chosen as the co-operative level select sends it, loaded by the loading group, and
        // the gameplay group current: its page starts the game and the rules' level settings show the
        // co-operative HUD; the intro runs out.
        cScreenManager& manager = game.GetOwnScreenManager();
        int32_t passes = 0;
        for (; passes < 20000 && !manager.IsCurrentRow(cScreenManager::ROW_TITLE); ++passes) {
            Pass();
        }
        Require(game.GetStartupStep() == cGame::LAST_STARTUP_STEP && !game.IsQuitRequested(), "the start-up steps");
        Require(manager.IsCurrentRow(cScreenManager::ROW_TITLE), "the title");
        const int32_t titleAfter = passes;
        const cLevelRecord& level = cLevelTables::COOP[0];
        Require(std::string(level.scriptPath) == LEVEL, "coop1_free first in the co-operative levels");
        manager.HandleMessage(cScreenMessages::MSG_CHANGE_GROUP, (uintptr_t)&level);
        for (; passes < 40000 && !(manager.IsCurrentRow(cScreenManager::ROW_GAMEPLAY) &&
                                   game.GetRulesPhase() == cGameRulesBase::PHASE_PLAYING);
             ++passes) {
            Pass();
        }
        std::printf("play entered as the program enters it (%s): the title after %d passes of %.1f s, play with the "
                    "co-operative HUD after %d\n",
                    gl ? "GL" : "counting interface", titleAfter, SETUP_DT, passes);
        Require(manager.IsCurrentRow(cScreenManager::ROW_GAMEPLAY), "the gameplay group");
        Require(game.GetRulesPhase() == cGameRulesBase::PHASE_PLAYING, "play begun");
        Require(game.GetSettings().playersMode == PLAYERS_MODE_COOP && Hud() == &Gameplay().GetCoop() &&
                    Hud()->IsLoaded(),
                "the co-operative HUD shown");
        Arm();
        Require(Extra::bindAllShadersAndSources(renderInterface) == PE_NO_ERROR, "the shaders bound");
        for (int32_t i = 0; i < WARM_FRAMES; ++i) {
            KeepUp();
            Frame();
        }
        for (int32_t i = 0; i < cPlayerManager::PLAYER_COUNT; ++i) {
            const cWeapon* held = Player(i)->GetInventory().GetHeldWeapon();
            Require(held != nullptr && held->GetType() == FORCED_WEAPONS[i], "the forced weapon in hand");
        }
    }

    ~Game() {
        players->SetInputOverride(nullptr, false);
        game.GetSession().HandleMessage(2, 0);      // back to the front end: the world unloads
        for (int i = 0; i < 100000 && !game.IsReadyForShutdown(); ++i) {
            usleep(100);
        }
        game.Shutdown();
        game.GetWorld().GetLevel().Release();
        game.SetRenderInterface(nullptr);
        if (glInterface != nullptr) {
            PMemory::destroy(glInterface);
        }
        engine.stop();
        window.reset();
        (void)chdir(oldFolder);
    }

    cPlayer* Player(int32_t index) {
        cPlayer* player = players->GetPlayer(index);
        Require(player != nullptr, "both players in play");
        return player;
    }

    // Both players made invulnerable and handed their weapon forced, the zombies topped up.
    void Arm() {
        cRosterRole& roster = *players;
        for (int32_t i = 0; i < cPlayerManager::PLAYER_COUNT; ++i) {
            cPlayer* player = Player(i);
            roster.GetPlayerState(player)->invulnerable = true;
            cWeapon* weapon = composition->weaponManager.CreateWeapon(FORCED_WEAPONS[i], player->GetPosition());
            Require(weapon != nullptr && player->PickupWeapon(weapon, true), "the forced weapon handed over");
        }
        players->SetInputOverride(&holdFire, true);
        Fill();
        Require(composition->zombieManager.GetPool().Count() == cZombieManager::ZOMBIE_COUNT, "a hundred zombies");
    }

    // Between frames: the zombies back to a hundred, the players' health and ammunition topped up, and every
    // EXPLOSION_FRAMES frames an explosion at a live zombie (the next one in pool order each time).
    void KeepUp() {
        const int32_t before = composition->zombieManager.GetPool().Count();
        Fill();
        respawned += composition->zombieManager.GetPool().Count() - before;
        for (int32_t i = 0; i < cPlayerManager::PLAYER_COUNT; ++i) {
            cPlayer* player = Player(i);
            player->RestoreHealth();
            const cWeapon* held = player->GetInventory().GetHeldWeapon();
            if (held != nullptr && held->GetType() == FORCED_WEAPONS[i]) {
                player->AddAmmo(AMMO_TOP_UP);
            }
        }
        if (++frames % EXPLOSION_FRAMES != 0) {
            return;
        }
        const cZombie* target = nullptr;
        int32_t skip = (int32_t)(explosions % cZombieManager::ZOMBIE_COUNT);
        composition->zombieManager.GetPool().ForEachLive([&](cZombie& zombie) {
            if (target == nullptr && skip-- <= 0) {
                target = &zombie;
            }
        });
        if (target == nullptr) {
            return;
        }
        game.GetRoles().weapons->SpawnExplosion(
            target->GetPosition(), tweak::kfScriptExplosionDamage.GetFloat(), tweak::kfScriptExplodeTime.GetFloat(),
            tweak::kfScriptBlastRadius.GetFloat(), tweak::kfScriptFireRadius.GetFloat(), 0, true, 2);
        ++explosions;
    }

    // Tops the zombies up to a hundred: the k-th on the ((k x 37) mod n)-th of the level's n walkable cells, k
    // going on from call to call.
    void Fill() {
        const cLevel& level = game.GetWorld().GetLevel();
        if (walkable == 0) {
            for (int32_t cell = 0; cell < level.GetCellCount(); ++cell) {
                walkable += level.GetCell(cell) != nullptr && level.GetCell(cell)->walkable != 0 ? 1 : 0;
            }
        }
        cZombieManager& manager = composition->zombieManager;
        for (int32_t tries = 0; walkable > 0 && manager.GetPool().Count() < cZombieManager::ZOMBIE_COUNT &&
                                tries < cZombieManager::ZOMBIE_COUNT;
             ++tries, ++spawned) {
            const int32_t k = (int32_t)(spawned % 100000);
            int32_t wanted = (k * 37) % walkable;
            for (int32_t cell = 0; cell < level.GetCellCount(); ++cell) {
                if (level.GetCell(cell) == nullptr || level.GetCell(cell)->walkable == 0 || wanted-- > 0) {
                    continue;
                }
                const PVector3 centre = level.CellToWorld(cell % level.GetColumns(), cell / level.GetColumns());
                (void)manager.SpawnZombie(PVector3(centre.x + 0.1f * (float)(k % 10) - 0.45f, centre.y,
                                                   centre.z + 0.1f * (float)((k / 10) % 10) - 0.45f),
                                          ZOMBIE_NORMAL, ZOMBIE_GRADE_NORMAL);
                break;
            }
        }
    }

    void Update(float dt = DT) {
        stamps.Arm();
        holdFire.NewFrame();
        game.Update(dt);
    }

    // As the application's frame: the scratch memory's new frame, then the render.
    void Render() {
        (void)PScratchAllocator::get().newFrame();
        if (glInterface != nullptr) {
            // The raw peers bind textures in the same context, beside the engine's record of the units.
            PCoreGLRenderInterface::touchTextureBindings();
        }
        game.Render();
    }

    // What a frame carries beyond the zombies and the shots, counted untimed: the blood stains and scorch marks
    // placed, the particle emitters below the cameras' root that are shown and hold a living particle, the
    // particle manager's timed effects, and the HUD's live pop-ups.
    struct Cast {
        int32_t blood = 0;
        int32_t scorch = 0;
        int32_t emitters = 0;
        int32_t timed = 0;
        int32_t popups = 0;
    };

    static int32_t Placed(cDecalManager& decals, int32_t ring, int32_t kind) {
        const cDecalManager::cRing placed = decals.GetRing(ring);
        int32_t count = 0;
        for (int32_t i = 0; placed.first != nullptr && i < placed.count; ++i) {
            const cDecal& decal = placed.first[i];
            count += decal.kind == kind && decal.node != nullptr && decal.node->isEnabled() ? 1 : 0;
        }
        return count;
    }

    Cast Census() {
        Cast cast;
        cDecalManager& decals = composition->world.GetDecals();
        cast.blood = Placed(decals, cDecalManager::RING_BLOOD, cDecalManager::KIND_BLOOD);
        cast.scorch = Placed(decals, cDecalManager::RING_SCORCH, cDecalManager::KIND_SCORCH);
        cast.timed = composition->world.GetParticles().GetTimedCount();
        {
            PDatabaseReadLock lock(game.GetGlobalResources().GetDatabase(), false);
            PNode* root = Extra::getTopmostAncestor(game.GetGlobalResources().GetCamera(0));
            for (PNode* node = root; node != nullptr; node = node->getNextInPreOrder(root)) {
                PParticleEmitterNodeMixin* emitter = PParticleEmitterNodeMixin::of(node);
                if (emitter == nullptr) {
                    continue;
                }
                bool shown = true;
                for (const PNode* up = node; up != nullptr && shown; up = up->getParent()) {
                    shown = up->isEnabled();
                }
                bool living = false;
                for (PRenderInstance* instance = emitter->getNode()->getRenderInstanceList();
                     shown && instance != nullptr && !living; instance = instance->next) {
                    const auto* particles = castTo<PParticleModifierNetworkInstance>(instance);
                    const PVector3* bounds = particles != nullptr ? particles->getPositionBounds() : nullptr;
                    living = bounds != nullptr && bounds[0].x <= bounds[1].x && bounds[0].y <= bounds[1].y &&
                             bounds[0].z <= bounds[1].z;
                }
                cast.emitters += living ? 1 : 0;
            }
        }
        uint32_t active[cPopupList::COUNT];
        cast.popups = Hud() != nullptr ? (int32_t)Hud()->GetPopups().GetList().GetActive(active, cPopupList::COUNT) : 0;
        return cast;
    }

    // One pass of the application before play: the start-up step while there is one, then a frame of the
    // longest time the application hands the game (the splash pages and the intro run on the game's clock).
    void Pass() {
        if (game.GetStartupStep() < cGame::LAST_STARTUP_STEP) {
            (void)game.StartupStep();
        }
        Frame(SETUP_DT);
        usleep(100);
    }

    cGameplayPageGroup& Gameplay() { return composition->groups.gameplay; }
    cGameplayScreen* Hud() { return Gameplay().GetCurrentHud(); }

    void Frame(float dt = DT) {
        if (glInterface != nullptr) {
            (void)glInterface->beginScene(3);
        }
        Update(dt);
        Render();
        if (glInterface != nullptr) {
            glFinish();
        }
    }

    // The bare frame: the scratch memory's new frame, every node's world matrix, then the scene from each view's
    // camera into its half.
    void BareFrame() {
        (void)PScratchAllocator::get().newFrame();
        const PDatabaseKey database = game.GetGlobalResources().GetDatabase();
        {
            PDatabaseWriteLock lock(database, false);
            PNode* root = Extra::getTopmostAncestor(game.GetGlobalResources().GetCamera(0));
            for (PNode* node = root; node != nullptr; node = node->getNextInPreOrder(root)) {
                node->updateWorldMatrix();
            }
        }
        const uint32_t half = WIDTH / 2;
        for (int32_t view = 0; view < 2; ++view) {
            counting.setViewport((int32_t)half * view, 0, (int32_t)half, (int32_t)HEIGHT);
            Bench::mustSucceed(Extra::renderDatabase(database, &counting, half, HEIGHT, 0xFFFFFFFFu,
                                                     game.GetGlobalResources().GetCamera(view), nullptr));
        }
    }

    cGame& game;
    std::unique_ptr<cGameComposition> composition;
    char oldFolder[4096] = {};
    std::unique_ptr<PSDLGLContext> window;
    PEngineRuntime engine;
    RecordingGL* glInterface = nullptr;
    Testing::CountingRenderInterface counting;
    PRenderInterface* renderInterface = nullptr;
    cPlayerManager* players = nullptr;
    WorldStamps stamps;
    ProbeSystem zombies;
    ProbeSystem weapons;
    ProbeSystem projectiles;
    ProbeSystem gibs;
    HoldFire holdFire;
    ProbeScreens screens{cGame::Get().GetOwnScreenManager()};
    int64_t frames = 0;
    int64_t spawned = 0;
    int64_t respawned = 0;
    int64_t explosions = 0;
    int32_t walkable = 0;
};

// The game's sound output, silent; one for the program, as the sound manager keeps it across its Init calls.
PNullAudioOutput& SilentOutput() {
    static PNullAudioOutput audio;
    return audio;
}

std::unique_ptr<Game> theGame;
int32_t theWorkers = -2;
bool theGl = false;

Game& GameWith(int32_t workers, bool gl) {
    if (theGame == nullptr || theWorkers != workers || theGl != gl) {
        theGame.reset();
        // Two workers run on two processors: the bar is for a two-core machine.
        UseProcessors(workers == 2 ? 2 : 0);
        theGame = std::make_unique<Game>(workers, gl);
        theWorkers = workers;
        theGl = gl;
    }
    return *theGame;
}

double Quantile(std::vector<double> values, double q) {
    if (values.empty()) {
        return 0.0;
    }
    const size_t at = std::min(values.size() - 1, (size_t)(q * (double)(values.size() - 1) + 0.5));
    std::nth_element(values.begin(), values.begin() + (long)at, values.end());
    return values[at];
}

using ContactPair = std::pair<const cEntity*, const cEntity*>;

// Records every contact offered; accepts none, so that the pass walks every shot and leaves the game as it was.
class RecordContacts final : public cContactHandler {
public:
    bool OnContact(const cPoolHandle<cEntity>& projectile, const cPoolHandle<cEntity>& entity) override {
        pairs.emplace_back(projectile.Get(), entity.Get());
        return false;
    }
    std::vector<ContactPair> pairs;
};

// The projectile contact pass against all pairs, on frozen frames of the loaded game.
class ContactPasses {
public:
    ContactPasses() : rounds(Bench::Rounds::THREAD_CPU) {
        recorder.pairs.reserve(1 << 16);
        allPairs.reserve(1 << 16);
        rounds.add("contact pass, cell lists", [this] {
            recorder.pairs.clear();
            manager->StepProjectiles(DT);
        });
        rounds.add("contact pass, all pairs", [this] {
            allPairs.clear();
            AllPairs();
        });
    }

    // One frozen frame: the listed entities gathered, the handlers swapped, the rounds run, the answers
    // compared, the handlers put back.
    void Measure(Game& game, int32_t count) {
        manager = &game.composition->projectiles;
        level = cEntity::GetBinding().level;
        Bench::mustSucceed(level != nullptr);
        targets.clear();
        for (int32_t cell = 0; cell < level->GetCellCount(); ++cell) {
            const cCellList* list = level->GetCellList(cell);
            for (int32_t i = 0; list != nullptr && i < list->count && i < cCellList::CAPACITY; ++i) {
                cEntity* entity = list->IsLive(i) ? list->entries[i].Get() : nullptr;
                if (entity != nullptr && (entity->GetKindFlags() & CONTACT_KINDS) != 0) {
                    targets.push_back(entity);
                }
            }
        }
        std::sort(targets.begin(), targets.end());
        targets.erase(std::unique(targets.begin(), targets.end()), targets.end());
        saved.clear();
        manager->GetPool().ForEachLive([this](cProjectile& projectile) {
            if (projectile.GetContactHandler() != nullptr) {
                saved.emplace_back(&projectile, projectile.GetContactHandler());
                projectile.SetContactHandler(&recorder);
            }
        });
        rounds.run(count);
        recorder.pairs.clear();
        manager->StepProjectiles(DT);
        allPairs.clear();
        AllPairs();
        const std::vector<ContactPair> byCells = Normalised(recorder.pairs);
        const std::vector<ContactPair> byPairs = Normalised(allPairs);
        if (byCells != byPairs) {
            std::fprintf(stderr, "the contact pass found %zu contacts, all pairs %zu\n", byCells.size(),
                         byPairs.size());
        }
        Bench::mustSucceed(byCells == byPairs);
        for (const auto& [projectile, handler] : saved) {
            projectile->SetContactHandler(handler);
        }
        ++frames;
        shots += (int64_t)saved.size();
        entities += (int64_t)targets.size();
        contacts += (int64_t)byCells.size();
    }

    void Print() const {
        if (frames == 0) {
            return;
        }
        std::printf("the contact pass: %lld frozen frames, %.0f shots with a contact handler against %.0f listed "
                    "entities, %.1f contacts a frame, the same on both sides\n",
                    (long long)frames, (double)shots / (double)frames, (double)entities / (double)frames,
                    (double)contacts / (double)frames);
    }

    void PrintRatio() const { rounds.printRatio("contact pass, cell lists", "contact pass, all pairs"); }

private:
    // Every recorded shot against every listed entity, with the pass's box: along the shot from the hit radius
    // (+ the margin) behind the previous position to as far beyond the current one, as far to either side.
    void AllPairs() {
        for (const auto& entry : saved) {
            const cProjectile& projectile = *entry.first;
            const float r = projectile.GetHitRadius(projectile.GetDistance()) + cProjectileManager::CONTACT_MARGIN;
            const PVector3 forward = projectile.GetForward();
            const PVector3 side = projectile.GetSide();
            const PVector3 previous = projectile.GetPreviousPosition();
            const PVector3 current = projectile.GetPosition();
            for (const cEntity* entity : targets) {
                const PVector3 p = entity->GetPosition();
                if (dot(forward, p - previous) < -r || dot(forward, p - current) > r ||
                    std::fabs(dot(side, p - current)) > r) {
                    continue;
                }
                allPairs.emplace_back(projectile.GetHandle().Get(), entity);
            }
        }
    }

    static std::vector<ContactPair> Normalised(std::vector<ContactPair> pairs) {
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        return pairs;
    }

    Bench::Rounds rounds;
    cProjectileManager* manager = nullptr;
    const cLevel* level = nullptr;
    RecordContacts recorder;
    std::vector<ContactPair> allPairs;
    std::vector<cEntity*> targets;
    std::vector<std::pair<cProjectile*, cContactHandler*>> saved;
    int64_t frames = 0;
    int64_t shots = 0;
    int64_t entities = 0;
    int64_t contacts = 0;
};

ContactPasses theContacts;

// The CPU frame against the bare frame, with the given workers; with 2 workers, every 10th frame also the
// contact passes on the frame as it stands.
void CpuRounds(int32_t workers) {
    Game& game = GameWith(workers, false);
    std::vector<double> frames, worlds, players, weapons, shots, rules, renders;
    std::vector<double> zombies, projectiles, hudUpdates, hudRenders, hudDraws;
    std::vector<double> blood, scorch, emitters, timed, popups;
    uint64_t draws = 0;
    int64_t censusTurn = 0;
    const int64_t explosionsBefore = game.explosions;
    const int64_t respawnedBefore = game.respawned;
    Bench::Rounds rounds(Bench::Rounds::WALL);
    rounds.add(
        "game frame",
        [&] {
            game.counting.reset();
            const Clock::time_point start = Clock::now();
            game.Update();
            const Clock::time_point updated = Clock::now();
            game.Render();
            const Clock::time_point rendered = Clock::now();
            draws += game.counting.counts.draws;
            frames.push_back(Milliseconds(rendered - start));
            const WorldStamps& at = game.stamps;
            Bench::mustSucceed(at.armed == 0);
            const double world = Milliseconds(at.end - at.start);
            worlds.push_back(world);
            players.push_back(Milliseconds(at.weapons - at.start));
            weapons.push_back(Milliseconds(at.projectiles - at.weapons));
            shots.push_back(Milliseconds(at.projectilesDone - at.projectiles));
            rules.push_back(Milliseconds(updated - start) - world);
            renders.push_back(Milliseconds(rendered - updated));
            zombies.push_back((double)game.composition->zombieManager.GetPool().Count());
            projectiles.push_back((double)game.composition->projectiles.GetPool().Count());
            hudUpdates.push_back(Milliseconds(game.screens.updated));
            hudRenders.push_back(Milliseconds(game.screens.rendered));
            hudDraws.push_back((double)game.screens.draws);
        },
        [&] {
            // The census walks the scene: every 10th frame, so that the walk's memory traffic seldom comes
            // right before a timed frame.
            if (++censusTurn % 10 == 0) {
                const Game::Cast cast = game.Census();
                blood.push_back(cast.blood);
                scorch.push_back(cast.scorch);
                emitters.push_back(cast.emitters);
                timed.push_back(cast.timed);
                popups.push_back(cast.popups);
            }
            game.KeepUp();
        });
    rounds.add("bare frame", [&] {
        game.counting.reset();
        game.BareFrame();
    });
    for (int32_t batch = 0; batch < 30; ++batch) {
        rounds.run(10);
        if (workers == 2) {
            theContacts.Measure(game, 5);
        }
    }
    Bench::mustSucceed(game.game.GetRulesPhase() == cGameRulesBase::PHASE_PLAYING);
    Bench::mustSucceed(draws > 0);
    // The whole cast on screen: the HUD drawn, blood and scorch marks placed, particles alive.
    const double frame = Quantile(frames, 0.5);
    const double world = Quantile(worlds, 0.5);
    std::printf("the CPU frame, %d workers%s: median %.3f ms (bar %.1f ms: %s), p99 %.3f ms (bar %.1f ms: %s); "
                "world update %.3f ms "
                "(bar %.1f ms: %s; zombies and players %.3f, weapons to pick-ups %.3f, projectiles %.3f), rules "
                "%.3f, render %.3f, %.0f draws; vs_render %.2f x\n",
                workers, workers == 2 ? " on 2 processors" : "", frame, FRAME_BAR_MS,
                frame < FRAME_BAR_MS ? "under" : "OVER", Quantile(frames, 0.99), FRAME_P99_BAR_MS,
                Quantile(frames, 0.99) < FRAME_P99_BAR_MS ? "under" : "OVER", world, WORLD_BAR_MS,
                world < WORLD_BAR_MS ? "under" : "OVER", Quantile(players, 0.5), Quantile(weapons, 0.5),
                Quantile(shots, 0.5), Quantile(rules, 0.5), Quantile(renders, 0.5),
                (double)draws / (double)frames.size(), rounds.seconds("game frame") / rounds.seconds("bare frame"));
    std::printf("  under load: %.0f zombies live (median; %lld respawned), %.0f projectiles live of %d (median; "
                "max %.0f), %lld explosions\n",
                Quantile(zombies, 0.5), (long long)(game.respawned - respawnedBefore), Quantile(projectiles, 0.5),
                cProjectileManager::PROJECTILE_COUNT, Quantile(projectiles, 1.0),
                (long long)(game.explosions - explosionsBefore));
    std::printf("  the co-operative HUD through the screen manager: update %.3f ms, draw %.3f ms, %.0f draws "
                "(medians), %.0f pop-ups live (median; max %.0f); decals: %.0f blood stains (median; max %.0f), "
                "%.0f scorch marks (median); particles: %.0f emitters alive (median; max %.0f), %.0f timed "
                "effects (median)\n",
                Quantile(hudUpdates, 0.5), Quantile(hudRenders, 0.5), Quantile(hudDraws, 0.5), Quantile(popups, 0.5),
                Quantile(popups, 1.0), Quantile(blood, 0.5), Quantile(blood, 1.0), Quantile(scorch, 0.5),
                Quantile(emitters, 0.5), Quantile(emitters, 1.0), Quantile(timed, 0.5));
    Require(game.Hud() == &game.Gameplay().GetCoop() && Quantile(hudDraws, 0.5) > 0.0, "the HUD in the CPU frame");
    Require(Quantile(blood, 1.0) > 0.0 && Quantile(scorch, 1.0) > 0.0 && Quantile(emitters, 0.5) > 0.0,
            "blood stains, scorch marks and living particles in the CPU frame");
    rounds.printRatio("game frame", "bare frame");
}

// The share of the window's pixels that are not the clear colour: a frame that draws nothing shows.
double DrawnShare() {
    std::vector<uint8_t> rgb((size_t)WIDTH * HEIGHT * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, (GLsizei)WIDTH, (GLsizei)HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    size_t lit = 0;
    for (size_t i = 0; i < rgb.size(); i += 3) {
        lit += rgb[i] + rgb[i + 1] + rgb[i + 2] != 0 ? 1 : 0;
    }
    return (double)lit / (double)(WIDTH * HEIGHT);
}

const char* const RAW_VERTEX = R"(#version 120
uniform mat4 viewProjection;
attribute vec3 position;
attribute vec2 st;
varying vec2 vST;
void main() {
    vST = st;
    gl_Position = viewProjection * vec4(position, 1.0);
}
)";

const char* const RAW_FRAGMENT = R"(#version 120
uniform sampler2D diffuse;
varying vec2 vST;
void main() {
    gl_FragColor = texture2D(diffuse, vST);
}
)";

// The post-processing chain as the game draws it, in the same GLSL terms: full-screen passes over a unit quad,
// each with the same texture taps and arithmetic as the game's programs of that pass.
const char* const POST_VERTEX = R"(#version 120
uniform vec4 offset;
attribute vec2 position;
varying vec2 vUV;
varying vec2 vHaze;
void main() {
    vUV = position + offset.xy;
    vHaze = position * 2.0 + vec2(0.0, fract(offset.z * 0.25));
    gl_Position = vec4(position * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* const POST_CLAMP = R"(#version 120
uniform sampler2D texture0;
uniform vec4 subtractor;
varying vec2 vUV;
void main() {
    gl_FragColor = vec4(clamp(texture2D(texture0, vUV).rgb - subtractor.rgb, 0.0, 1.0), 1.0);
}
)";

const char* const POST_BLUR = R"(#version 120
uniform sampler2D texture0;
varying vec2 vUV;
void main() {
    vec2 tap = vec2(0.0, 0.004);
    vec4 sum = texture2D(texture0, vUV) * 0.375;
    sum += (texture2D(texture0, vUV - tap) + texture2D(texture0, vUV + tap)) * 0.25;
    sum += (texture2D(texture0, vUV - tap * 2.0) + texture2D(texture0, vUV + tap * 2.0)) * 0.0625;
    gl_FragColor = sum;
}
)";

const char* const POST_FEEDBACK = R"(#version 120
uniform sampler2D texture0;
uniform sampler2D texture1;
varying vec2 vUV;
varying vec2 vHaze;
void main() {
    vec2 bend = (texture2D(texture1, vHaze).rg - 0.5) * 0.02;
    gl_FragColor = vec4(texture2D(texture0, vUV + bend).rgb, 0.15);
}
)";

const char* const POST_COMPOSITE = R"(#version 120
uniform sampler2D texture0;
uniform sampler2D texture1;
varying vec2 vUV;
void main() {
    gl_FragColor = vec4(clamp(texture2D(texture1, vUV).rgb + texture2D(texture0, vUV).rgb, 0.0, 1.0), 1.0);
}
)";

const char* const POST_FINAL = R"(#version 120
uniform sampler2D texture0;
uniform sampler2D texture1;
uniform sampler2D texture2;
uniform sampler2D texture3;
uniform vec4 subtractor;
varying vec2 vUV;
float luminance(vec3 colour) { return dot(colour, vec3(0.299, 0.587, 0.114)); }
void main() {
    vec3 scene = texture2D(texture0, vUV).rgb;
    vec3 haze = texture2D(texture1, vUV).rgb;
    vec3 fire = texture2D(texture2, vec2(luminance(haze), 0.5)).rgb;
    vec3 colour = clamp(scene + fire * 0.5, 0.0, 1.0) * texture2D(texture3, vUV).rgb;
    float grey = luminance(colour);
    vec3 sepia = vec3(grey * 1.07, grey * 0.74, grey * 0.43);
    gl_FragColor = vec4(mix(colour, sepia, clamp(subtractor.w, 0.0, 1.0)), 1.0);
}
)";

// The raw-GL peer of the GL frame: the scene's triangles in world space, one batch per material.
class RawScene {
    struct PeerProgram {
        GLuint program = 0;
        GLint viewProjection = -1;
        GLint model = -1;
        GLint vertexConstants = -1;
        GLint fragmentConstants = -1;
        GLsizei vertexSlots = 0;
        GLsizei fragmentSlots = 0;
        int32_t view = -1;                      // the view whose camera it holds this frame
    };
    struct OrderedDraw {
        uint32_t program = 0;
        GLint first = 0;
        GLsizei count = 0;
        int32_t view = 0;
        float model[16] = {};
        bool sendModel = false;
        bool sendVertex = false;
        bool sendFragment = false;
        std::vector<float> vertexValues;
        std::vector<float> fragmentValues;
        GLuint textures[SceneDraw::UNITS] = {};
        SceneDraw::State state;
        bool streamed = false;                  // drawn from the streaming buffer
        // A draw replayed with the engine's own GLSL (the particles' quads): its program among gamePrograms,
        // the uniforms whose numbers differ from the last draw of that program, its mode and vertex array.
        bool replayed = false;
        GLenum mode = GL_TRIANGLES;
        GLuint vertexArray = 0;
        std::vector<std::pair<GLint, SceneDraw::Uniform>> uniforms;
    };
    // A program pairing of the engine's replayed draws, its two stages' GLSL linked into one program.
    struct GameProgram {
        GLuint program = 0;
        std::map<std::string, GLint> locations;
        const SceneDraw* last = nullptr;        // the last draw taken with it
    };

public:
    struct Counts {
        uint64_t triangles = 0;
        uint32_t instances = 0;
        uint32_t skipped = 0;                   // instances without float positions or a triangle list
        uint32_t hudDraws = 0;                  // the HUD's draws in the recorded frame
        uint64_t hudTriangles = 0;
        uint32_t hudUnrecorded = 0;             // its draws whose triangles could not be taken
        uint32_t sceneRecorded = 0;             // the draws before the HUD's in the recorded frame
        uint32_t orderedSkipped = 0;            // of those, the ones outside the scene or without triangles
        uint32_t programChanges = 0;            // in the draws taken in order, as the frame met them
        uint32_t constantUploads = 0;
        uint32_t textureBinds = 0;
        uint32_t stateChanges = 0;
        uint32_t uniformSends = 0;              // the replayed draws' uniform calls
        // The recorded frame's draws of the scene (below the cameras' root) and their vertices, those of them
        // replayed with the engine's GLSL, and what the same-work peer draws.
        uint32_t recordedDraws = 0;
        uint64_t recordedVertices = 0;
        uint32_t replayedDraws = 0;
        uint64_t replayedVertices = 0;
        uint64_t replayedBytes = 0;
        uint32_t peerDraws = 0;
        uint64_t peerVertices = 0;
        // The data the recorded frame's draws read, by data block: the blocks rewritten for the frame (bytes
        // other than the frame before's, or not drawn then and read from client memory) and their bytes, for the
        // scene's draws the peer takes as triangles, the other draws (the chain's, the particles') and the HUD's;
        // the blocks read from client memory; the instances the peer streams and the bytes it uploads per frame.
        struct Blocks {
            uint32_t count = 0;
            uint64_t bytes = 0;
            void add(uint32_t size) {
                ++count;
                bytes += size;
            }
        };
        Blocks taken, takenPerFrame, untakenPerFrame, hudPerFrame, client, clientStatic;
        uint32_t changed = 0;
        uint32_t fresh = 0;
        uint32_t streamedInstances = 0;
        uint32_t streamedDraws = 0;
        uint64_t streamedBytes = 0;
    };

    // Records the HUD in one frame of play, then gathers the triangles of the enabled render nodes below the
    // cameras' root as they stand.
    void Take(Game& game) {
        TakeHud(game);
        PDatabaseReadLock lock(game.game.GetGlobalResources().GetDatabase(), false);
        for (int32_t view = 0; view < 2; ++view) {
            const PMatrix4& matrix = game.game.GetGlobalResources().GetCamera(view)->getViewProjectionMatrix();
            for (int32_t c = 0; c < 4; ++c) {
                const PVector4& column = matrix.col[c];
                const float values[4] = {column.x, column.y, column.z, column.w};
                for (int32_t r = 0; r < 4; ++r) {
                    viewProjections[view][c * 4 + r] = values[r];
                }
            }
        }
        PNode* root = Extra::getTopmostAncestor(game.game.GetGlobalResources().GetCamera(0));
        std::map<const PShaderInstance*, std::vector<float>> byMaterial;
        std::map<const PShaderInstance*, GLuint> textures;
        std::map<const PRenderInstance*, const PNode*> nodes;
        for (PNode* node = root; node != nullptr; node = node->getNextInPreOrder(root)) {
            const PVisibleRenderNode* drawing = castTo<PVisibleRenderNode>(node);
            if (drawing == nullptr || !Shown(node)) {
                continue;
            }
            for (PRenderInstance* instance = drawing->getRenderInstanceList(); instance != nullptr;
                 instance = instance->next) {
                nodes[instance] = node;
                const PRenderStreamInstance* streams = castTo<PRenderStreamInstance>(instance);
                std::vector<float>& vertices = byMaterial[instance->getShaderInstance()];
                const size_t before = vertices.size();
                if (streams == nullptr || !AddTriangles(*streams, node->getWorldMatrix(), vertices)) {
                    ++counts.skipped;
                    continue;
                }
                ++counts.instances;
                counts.triangles += (vertices.size() - before) / 15;
                textures[instance->getShaderInstance()] = TextureOf(instance->getShaderInstance(), game);
            }
        }
        for (const auto& [material, vertices] : byMaterial) {
            if (!vertices.empty()) {
                batches.push_back(MakeBatch(vertices, textures[material]));
            }
        }
        TakeOrdered(game.glInterface->sceneDraws, *game.glInterface, nodes);
        game.glInterface->sceneDraws.clear();
        MakePost();
    }

    // The recorded frame's scene draws, in their order, as a renderer of the same frame would issue them: the
    // triangles of every draw in one buffer behind one vertex array (object space, placed by a model matrix),
    // one peer program per program pairing of the frame, and per draw only what changed since the draw before
    // it: the program, the view's camera, the model matrix, the programs' constants, the textures of each
    // unit, blending, depth and culling. Draws without a triangle list (the particles' quads) are replayed with
    // the engine's own GLSL (TakeReplayed); draws of instances outside the scene (the chain's passes) are not
    // taken.
    void TakeOrdered(const std::vector<SceneDraw>& recorded, const RecordingGL& gl,
                     const std::map<const PRenderInstance*, const PNode*>& nodes) {
        const std::map<const PDataBlock*, RecordingGL::BlockSeen>& seen = gl.blocks;
        std::vector<float> vertices;
        std::map<const PRenderInstance*, std::pair<GLint, GLsizei>> ranges;
        std::map<const PRenderInstance*, bool> streamedInstances;
        std::map<std::pair<GLuint, GLuint>, uint32_t> programs;
        const SceneDraw* before = nullptr;      // the previous draw taken
        std::vector<const SceneDraw*> lastOfProgram;
        std::vector<const PNode*> lastNodeOfProgram;
        for (const SceneDraw& draw : recorded) {
            const auto node = nodes.find(draw.instance);
            const PRenderStreamInstance* streams =
                node != nodes.end() ? castTo<PRenderStreamInstance>(draw.instance) : nullptr;
            if (streams == nullptr) {
                ++counts.orderedSkipped;
                continue;
            }
            // An instance whose data the game rewrote for the frame is drawn from the streaming buffer, which
            // the peer fills anew each frame; the others from the buffer filled once.
            auto streamed = streamedInstances.find(draw.instance);
            if (streamed == streamedInstances.end()) {
                bool perFrame = false;
                for (const PDataBlock* block : draw.blocks) {
                    const auto at = seen.find(block);
                    perFrame = perFrame || (at != seen.end() && at->second.perFrame());
                }
                streamed = streamedInstances.emplace(draw.instance, perFrame).first;
            }
            ++counts.recordedDraws;
            counts.recordedVertices += (uint64_t)draw.count;
            std::vector<float>& into = streamed->second ? streamedVertices : vertices;
            auto range = ranges.find(draw.instance);
            if (range == ranges.end()) {
                const size_t start = into.size();
                if (!AddTriangles(*streams, PMatrix4::identity(), into)) {
                    // No triangle list (the particles' quads): replayed as the engine handed it to GL.
                    if (!TakeReplayed(draw, before)) {
                        ++counts.orderedSkipped;
                        continue;
                    }
                    before = &draw;
                    continue;
                }
                range = ranges.emplace(draw.instance, std::make_pair((GLint)(start / 5),
                                                                     (GLsizei)((into.size() - start) / 5)))
                            .first;
                counts.streamedInstances += streamed->second;
            }
            counts.streamedDraws += streamed->second;
            const auto key = std::make_pair(draw.vertexProgram, draw.fragmentProgram);
            auto found = programs.find(key);
            if (found == programs.end()) {
                found = programs.emplace(key, (uint32_t)peerPrograms.size()).first;
                peerPrograms.push_back(MakePeerProgram(draw.vertexValues.size() / 4, draw.fragmentValues.size() / 4));
                lastOfProgram.push_back(nullptr);
                lastNodeOfProgram.push_back(nullptr);
            }
            OrderedDraw out;
            out.streamed = streamed->second;
            out.program = found->second;
            out.first = range->second.first;
            out.count = range->second.second;
            out.view = draw.viewportX == 0 ? 0 : 1;
            const PMatrix4& world = node->second->getWorldMatrix();
            for (int32_t c = 0; c < 4; ++c) {
                const PVector4& column = world.col[c];
                const float values[4] = {column.x, column.y, column.z, column.w};
                std::copy(values, values + 4, out.model + c * 4);
            }
            const SceneDraw* last = lastOfProgram[out.program];
            out.sendModel = lastNodeOfProgram[out.program] != node->second;
            out.sendVertex = !draw.vertexValues.empty() && (last == nullptr || last->vertexValues != draw.vertexValues);
            out.sendFragment =
                !draw.fragmentValues.empty() && (last == nullptr || last->fragmentValues != draw.fragmentValues);
            out.vertexValues = draw.vertexValues;
            out.fragmentValues = draw.fragmentValues;
            std::copy(draw.textures, draw.textures + SceneDraw::UNITS, out.textures);
            out.state = draw.state;
            lastOfProgram[out.program] = &draw;
            lastNodeOfProgram[out.program] = node->second;
            counts.programChanges += before == nullptr || before->vertexProgram != draw.vertexProgram ||
                                     before->fragmentProgram != draw.fragmentProgram;
            counts.constantUploads += out.sendVertex + out.sendFragment;
            for (uint32_t unit = 0; unit < SceneDraw::UNITS; ++unit) {
                counts.textureBinds += before == nullptr || before->textures[unit] != draw.textures[unit];
            }
            counts.stateChanges += before == nullptr || !(before->state == draw.state);
            before = &draw;
            ++counts.peerDraws;
            counts.peerVertices += (uint64_t)out.count;
            ordered.push_back(std::move(out));
        }
        TakeRewritten(recorded, ranges, gl);
        MakeProgram();
        // Every peer program takes its attributes where the one-program peer's are.
        MakeVertexArray(&orderedArray, &orderedBuffer, vertices.size() * sizeof(float), vertices.data(),
                        GL_STATIC_DRAW);
        // The streaming buffer: the triangles of the instances rewritten each frame in the same layout, then the
        // replayed draws' vertex arrays; its storage given anew and filled each frame.
        counts.streamedBytes = streamedVertices.size() * sizeof(float) + replayedBytes.size();
        MakeVertexArray(&streamedArray, &streamedBuffer, counts.streamedBytes, nullptr, GL_STREAM_DRAW);
        MakeReplayedArrays();
    }

    // A draw without a triangle list taken as the engine drew it: its programs' GLSL linked into one program
    // of the peer's per pairing, its uniforms' numbers, textures and states, its vertex arrays' bytes (the
    // vertices drawn) into the streaming buffer, its mode and count. False when it cannot be (an indexed draw,
    // no GLSL, no arrays).
    bool TakeReplayed(const SceneDraw& draw, const SceneDraw* before) {
        if (draw.indexed || draw.mode == GL_NONE || draw.count <= 0 || draw.arrays.empty() ||
            draw.vertexCode.empty() || draw.fragmentCode.empty()) {
            return false;
        }
        const auto key = std::make_pair(draw.vertexProgram, draw.fragmentProgram);
        auto found = gameProgramOf.find(key);
        if (found == gameProgramOf.end()) {
            found = gameProgramOf.emplace(key, (uint32_t)gamePrograms.size()).first;
            gamePrograms.push_back(MakeGameProgram(draw));
        }
        GameProgram& program = gamePrograms[found->second];
        OrderedDraw out;
        out.replayed = true;
        out.program = found->second;
        out.mode = draw.mode;
        out.count = draw.count;
        out.view = draw.viewportX == 0 ? 0 : 1;
        out.streamed = true;
        for (const SceneDraw::Uniform& uniform : draw.uniforms) {
            const auto location = program.locations.find(uniform.name);
            if (location == program.locations.end() || location->second < 0) {
                continue;
            }
            bool same = false;
            for (size_t u = 0; program.last != nullptr && u < program.last->uniforms.size() && !same; ++u) {
                same = program.last->uniforms[u] == uniform;
            }
            if (!same) {
                out.uniforms.emplace_back(location->second, uniform);
            }
        }
        program.last = &draw;
        std::copy(draw.textures, draw.textures + SceneDraw::UNITS, out.textures);
        out.state = draw.state;
        counts.programChanges += before == nullptr || before->vertexProgram != draw.vertexProgram ||
                                 before->fragmentProgram != draw.fragmentProgram;
        counts.uniformSends += (uint32_t)out.uniforms.size();
        for (uint32_t unit = 0; unit < SceneDraw::UNITS; ++unit) {
            counts.textureBinds += before == nullptr || before->textures[unit] != draw.textures[unit];
        }
        counts.stateChanges += before == nullptr || !(before->state == draw.state);
        // The arrays' bytes one after the other; the vertex array is made once the streaming buffer is.
        ReplayedLayout layout;
        for (const SceneDraw::Array& array : draw.arrays) {
            layout.arrays.push_back({array.kind, array.index, array.size, array.type, array.normalized,
                                     replayedBytes.size()});
            replayedBytes.insert(replayedBytes.end(), array.bytes.begin(), array.bytes.end());
        }
        layout.draw = ordered.size();
        replayedLayouts.push_back(std::move(layout));
        ++counts.replayedDraws;
        counts.replayedVertices += (uint64_t)draw.count;
        counts.replayedBytes = replayedBytes.size();
        ++counts.peerDraws;
        counts.peerVertices += (uint64_t)draw.count;
        ordered.push_back(std::move(out));
        return true;
    }

    GameProgram MakeGameProgram(const SceneDraw& draw) {
        GameProgram made;
        made.program = glCreateProgram();
        const GLuint stages[2] = {Compile(GL_VERTEX_SHADER, draw.vertexCode),
                                  Compile(GL_FRAGMENT_SHADER, draw.fragmentCode)};
        for (GLuint stage : stages) {
            glAttachShader(made.program, stage);
        }
        // Generic attributes where the engine binds them: "vrdx_attrN" at N.
        for (GLuint index = 0; index < 16; ++index) {
            const std::string name = "vrdx_attr" + std::to_string(index);
            if (draw.vertexCode.find(name + ";") != std::string::npos) {
                glBindAttribLocation(made.program, index, name.c_str());
            }
        }
        Link(made.program, stages, "the engine's GLSL of a replayed draw linked");
        GLint previous = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
        glUseProgram(made.program);
        for (const SceneDraw::Uniform& uniform : draw.uniforms) {
            const GLint location = glGetUniformLocation(made.program, uniform.name.c_str());
            made.locations[uniform.name] = location;
            if (location >= 0 && UniformFloats(uniform.type) == 0) {
                glUniform1i(location, (GLint)uniform.values[0]); // a sampler's unit
            }
        }
        glUseProgram((GLuint)previous);
        return made;
    }

    // The replayed draws' vertex arrays over the streaming buffer, past the streamed triangles.
    void MakeReplayedArrays() {
        GLint previousArray = 0, previousBuffer = 0, clientUnit = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
        glGetIntegerv(GL_CLIENT_ACTIVE_TEXTURE, &clientUnit);
        const size_t base = streamedVertices.size() * sizeof(float);
        for (const ReplayedLayout& layout : replayedLayouts) {
            GLuint array = 0;
            glGenVertexArrays(1, &array);
            glBindVertexArray(array);
            glBindBuffer(GL_ARRAY_BUFFER, streamedBuffer);
            for (const ReplayedLayout::Array& at : layout.arrays) {
                const void* offset = (const void*)(uintptr_t)(base + at.offset);
                if (at.kind == 0) {
                    glEnableVertexAttribArray(at.index);
                    glVertexAttribPointer(at.index, at.size, at.type, at.normalized, 0, offset);
                    continue;
                }
                if (at.kind == GL_TEXTURE_COORD_ARRAY) {
                    glClientActiveTexture(GL_TEXTURE0 + at.index);
                }
                glEnableClientState(at.kind);
                switch (at.kind) {
                case GL_VERTEX_ARRAY: glVertexPointer(at.size, at.type, 0, offset); break;
                case GL_NORMAL_ARRAY: glNormalPointer(at.type, 0, offset); break;
                case GL_COLOR_ARRAY: glColorPointer(at.size, at.type, 0, offset); break;
                case GL_SECONDARY_COLOR_ARRAY: glSecondaryColorPointer(at.size, at.type, 0, offset); break;
                case GL_FOG_COORD_ARRAY: glFogCoordPointer(at.type, 0, offset); break;
                default: glTexCoordPointer(at.size, at.type, 0, offset); break;
                }
            }
            glClientActiveTexture(GL_TEXTURE0);
            ordered[layout.draw].vertexArray = array;
        }
        glClientActiveTexture((GLenum)clientUnit);
        glBindVertexArray((GLuint)previousArray);
        glBindBuffer(GL_ARRAY_BUFFER, (GLuint)previousBuffer);
    }

    // Which of the data the recorded frame's draws read the game rewrote for that frame, for the draws the peer
    // takes as triangles (their instances streamed), the others (the particles': replayed from the bytes GL
    // read) and the HUD's; and what of it GL read from client memory.
    void TakeRewritten(const std::vector<SceneDraw>& recorded,
                       const std::map<const PRenderInstance*, std::pair<GLint, GLsizei>>& ranges,
                       const RecordingGL& gl) {
        std::map<const PDataBlock*, bool> sceneBlocks; // true: read by a draw the peer takes
        for (const SceneDraw& draw : recorded) {
            const bool taken = ranges.count(draw.instance) != 0;
            for (const PDataBlock* block : draw.blocks) {
                sceneBlocks[block] = sceneBlocks[block] || taken;
            }
        }
        for (const auto& [block, at] : gl.blocks) {
            const auto scene = sceneBlocks.find(block);
            const bool taken = scene != sceneBlocks.end() && scene->second;
            if (at.client) {
                (at.perFrame() ? counts.client : counts.clientStatic).add(at.bytes);
            }
            counts.changed += at.changed;
            counts.fresh += at.fresh;
            if (taken) {
                counts.taken.add(at.bytes);
            }
            if (!at.perFrame()) {
                continue;
            }
            if (taken) {
                counts.takenPerFrame.add(at.bytes);
            } else if (scene != sceneBlocks.end()) {
                counts.untakenPerFrame.add(at.bytes);
                Require(gl.BytesOf(block) != nullptr, "the bytes of a rewritten block");
            } else if (at.hud) {
                counts.hudPerFrame.add(at.bytes);
            }
        }
    }

    // A peer program with the given numbers of vec4 constants in its vertex and fragment stages, every one of
    // them read (summed into a factor of one), so that the driver keeps and uploads them all.
    PeerProgram MakePeerProgram(size_t vertexSlots, size_t fragmentSlots) {
        MakeProgram();
        std::string vertex = "#version 120\nuniform mat4 viewProjection;\nuniform mat4 model;\n"
                             "attribute vec3 position;\nattribute vec2 st;\nvarying vec2 vST;\nvarying vec4 vSum;\n";
        std::string fragment = "#version 120\nuniform sampler2D diffuse;\nvarying vec2 vST;\nvarying vec4 vSum;\n";
        if (vertexSlots > 0) {
            vertex += "uniform vec4 vertexConstants[" + std::to_string(vertexSlots) + "];\n";
        }
        if (fragmentSlots > 0) {
            fragment += "uniform vec4 fragmentConstants[" + std::to_string(fragmentSlots) + "];\n";
        }
        vertex += "void main() {\n    vec4 sum = vec4(0.0);\n";
        if (vertexSlots > 0) {
            vertex += "    for (int i = 0; i < " + std::to_string(vertexSlots) + "; ++i) sum += vertexConstants[i];\n";
        }
        vertex += "    vSum = sum;\n    vST = st;\n    gl_Position = viewProjection * (model * vec4(position, 1.0));\n}\n";
        fragment += "void main() {\n    vec4 sum = vSum;\n";
        if (fragmentSlots > 0) {
            fragment +=
                "    for (int i = 0; i < " + std::to_string(fragmentSlots) + "; ++i) sum += fragmentConstants[i];\n";
        }
        fragment += "    gl_FragColor = texture2D(diffuse, vST) * step(vec4(-3.0e38), sum);\n}\n";
        PeerProgram made;
        made.program = glCreateProgram();
        const GLuint stages[2] = {Compile(GL_VERTEX_SHADER, vertex), Compile(GL_FRAGMENT_SHADER, fragment)};
        for (GLuint stage : stages) {
            glAttachShader(made.program, stage);
        }
        glBindAttribLocation(made.program, (GLuint)positionAttribute, "position");
        glBindAttribLocation(made.program, (GLuint)stAttribute, "st");
        Link(made.program, stages, "a peer program linked");
        made.viewProjection = glGetUniformLocation(made.program, "viewProjection");
        made.model = glGetUniformLocation(made.program, "model");
        made.vertexConstants = glGetUniformLocation(made.program, "vertexConstants");
        made.fragmentConstants = glGetUniformLocation(made.program, "fragmentConstants");
        made.vertexSlots = (GLsizei)vertexSlots;
        made.fragmentSlots = (GLsizei)fragmentSlots;
        Require(made.viewProjection >= 0 && made.model >= 0 && (vertexSlots == 0 || made.vertexConstants >= 0) &&
                    (fragmentSlots == 0 || made.fragmentConstants >= 0),
                "a peer program's constants in use");
        return made;
    }

    // Links the program from its two stages, which it then deletes; the run stops if the link failed.
    static void Link(GLuint program, const GLuint (&stages)[2], const char* what) {
        glLinkProgram(program);
        for (GLuint stage : stages) {
            glDeleteShader(stage);
        }
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        Require(linked == GL_TRUE, what);
    }

    static GLuint Compile(GLenum kind, const std::string& text) {
        const GLuint shader = glCreateShader(kind);
        const char* source = text.c_str();
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint compiled = GL_FALSE;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        Require(compiled == GL_TRUE, "a peer shader compiled");
        return shader;
    }

    // The scene's draws in the recorded frame's order (the scene target bound, both views' halves).
    void DrawOrdered() {
        // The data the game rewrites each frame, uploaded as a streaming renderer does: the buffer's storage
        // orphaned (so that no draw of the frame before holds it up) and filled in one call.
        if (counts.streamedBytes != 0) {
            const GLsizeiptr triangles = (GLsizeiptr)(streamedVertices.size() * sizeof(float));
            glBindBuffer(GL_ARRAY_BUFFER, streamedBuffer);
            glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)counts.streamedBytes, nullptr, GL_STREAM_DRAW);
            if (triangles != 0) {
                glBufferSubData(GL_ARRAY_BUFFER, 0, triangles, streamedVertices.data());
            }
            if (!replayedBytes.empty()) {
                glBufferSubData(GL_ARRAY_BUFFER, triangles, (GLsizeiptr)replayedBytes.size(), replayedBytes.data());
            }
        }
        bool streamedBound = false;
        glBindVertexArray(orderedArray);
        int32_t view = -1;
        GLuint bound = UINT32_MAX;
        GLuint replayedArray = 0;
        GLuint units[SceneDraw::UNITS];
        std::fill(units, units + SceneDraw::UNITS, UINT32_MAX);
        SceneDraw::State state;
        bool stateKnown = false;
        for (PeerProgram& program : peerPrograms) {
            program.view = -1;
        }
        const GLsizei half = (GLsizei)(WIDTH / 2);
        for (const OrderedDraw& draw : ordered) {
            if (draw.view != view) {
                view = draw.view;
                glViewport(half * view, 0, half, (GLsizei)HEIGHT);
                glScissor(half * view, 0, half, (GLsizei)HEIGHT);
                glClear(GL_DEPTH_BUFFER_BIT);
            }
            if (draw.replayed) {
                DrawReplayed(draw, bound, units, state, stateKnown, replayedArray);
                streamedBound = false;
                continue;
            }
            PeerProgram& program = peerPrograms[draw.program];
            if (program.program != bound) {
                bound = program.program;
                glUseProgram(program.program);
            }
            if (program.view != view) {
                program.view = view;
                glUniformMatrix4fv(program.viewProjection, 1, GL_FALSE, viewProjections[view]);
            }
            if (draw.sendModel) {
                glUniformMatrix4fv(program.model, 1, GL_FALSE, draw.model);
            }
            if (draw.sendVertex) {
                glUniform4fv(program.vertexConstants, program.vertexSlots, draw.vertexValues.data());
            }
            if (draw.sendFragment) {
                glUniform4fv(program.fragmentConstants, program.fragmentSlots, draw.fragmentValues.data());
            }
            SetTexturesAndStates(draw, units, state, stateKnown);
            if (draw.streamed != streamedBound || replayedArray != 0) {
                streamedBound = draw.streamed;
                replayedArray = 0;
                glBindVertexArray(streamedBound ? streamedArray : orderedArray);
            }
            glDrawArrays(GL_TRIANGLES, draw.first, draw.count);
        }
        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
    }

    // A replayed draw: its program, the uniforms that changed, textures and states, its vertex array.
    void DrawReplayed(const OrderedDraw& draw, GLuint& bound, GLuint* units, SceneDraw::State& state,
                      bool& stateKnown, GLuint& replayedArray) {
        const GameProgram& program = gamePrograms[draw.program];
        if (program.program != bound) {
            bound = program.program;
            glUseProgram(program.program);
        }
        for (const auto& [location, uniform] : draw.uniforms) {
            const float* values = uniform.values.data();
            switch (uniform.type) {
            case GL_FLOAT: glUniform1fv(location, 1, values); break;
            case GL_FLOAT_VEC2: glUniform2fv(location, 1, values); break;
            case GL_FLOAT_VEC3: glUniform3fv(location, 1, values); break;
            case GL_FLOAT_VEC4: glUniform4fv(location, 1, values); break;
            case GL_FLOAT_MAT3: glUniformMatrix3fv(location, 1, GL_FALSE, values); break;
            case GL_FLOAT_MAT4: glUniformMatrix4fv(location, 1, GL_FALSE, values); break;
            default: glUniform1i(location, (GLint)values[0]); break;
            }
        }
        SetTexturesAndStates(draw, units, state, stateKnown);
        if (replayedArray != draw.vertexArray) {
            replayedArray = draw.vertexArray;
            glBindVertexArray(draw.vertexArray);
        }
        glDrawArrays(draw.mode, 0, draw.count);
    }

    // The draw's textures on the first units and its blend, depth and cull states, where they changed.
    static void SetTexturesAndStates(const OrderedDraw& draw, GLuint* units, SceneDraw::State& state,
                                     bool& stateKnown) {
        bool unitMoved = false;
        for (uint32_t unit = 0; unit < SceneDraw::UNITS; ++unit) {
            if (units[unit] != draw.textures[unit]) {
                units[unit] = draw.textures[unit];
                glActiveTexture(GL_TEXTURE0 + unit);
                glBindTexture(GL_TEXTURE_2D, draw.textures[unit]);
                unitMoved = unitMoved || unit != 0;
            }
        }
        if (unitMoved) {
            glActiveTexture(GL_TEXTURE0);
        }
        const SceneDraw::State& wanted = draw.state;
        if (!stateKnown || wanted.blend != state.blend) {
            (wanted.blend ? glEnable : glDisable)(GL_BLEND);
        }
        if (!stateKnown || wanted.blendSource != state.blendSource ||
            wanted.blendDestination != state.blendDestination) {
            glBlendFunc((GLenum)wanted.blendSource, (GLenum)wanted.blendDestination);
        }
        if (!stateKnown || wanted.depthTest != state.depthTest) {
            (wanted.depthTest ? glEnable : glDisable)(GL_DEPTH_TEST);
        }
        if (!stateKnown || wanted.depthMask != state.depthMask) {
            glDepthMask(wanted.depthMask);
        }
        if (!stateKnown || wanted.depthFunction != state.depthFunction) {
            glDepthFunc((GLenum)wanted.depthFunction);
        }
        if (!stateKnown || wanted.cull != state.cull) {
            (wanted.cull ? glEnable : glDisable)(GL_CULL_FACE);
        }
        state = wanted;
        stateKnown = true;
    }

    // One frame of play with the user interface's draws recorded: each draw's triangles in clip space with
    // its material's texture, in the order drawn, into the batched quads drawn after the chain.
    void TakeHud(Game& game) {
        RecordingGL& gl = *game.glInterface;
        gl.draws.clear();
        gl.unrecorded = 0;
        gl.sceneDraws.clear();
        // The frame before the recorded one is watched too, so that the recorded frame's draws can tell which
        // of their data the game rewrote for it.
        game.KeepUp();
        gl.watching = true;
        game.Frame();
        gl.NextWatchedFrame();
        game.KeepUp();
        gl.recordingScene = true;
        game.screens.recordNext = true;
        game.Frame();
        gl.watching = false;
        for (const HudDraw& draw : gl.draws) {
            hud.addTriangles(TextureOf(draw.material, game), draw.vertices.data(), (int)draw.vertices.size());
            ++counts.hudDraws;
            counts.hudTriangles += draw.vertices.size() / 3;
        }
        counts.hudUnrecorded = gl.unrecorded;
        counts.sceneRecorded = (uint32_t)gl.sceneDraws.size();
        gl.draws.clear();
        Require(hud.build((float)WIDTH, (float)HEIGHT), "the HUD's batched quads");
    }

    // Both views, as the game lays them out, the chain, then the HUD; glFinish. The engine's GL state is put
    // back afterwards.
    void Frame(bool inOrder) {
        GLint program = 0, vertexArray = 0, texture = 0, active = 0, arrayBuffer = 0, depthFunction = 0;
        GLint viewport[4] = {}, scissor[4] = {};
        GLboolean depthMask = GL_TRUE;
        GLint framebuffer = 0, blendSource = 0, blendDestination = 0;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
        glGetIntegerv(GL_BLEND_SRC_RGB, &blendSource);
        glGetIntegerv(GL_BLEND_DST_RGB, &blendDestination);
        glGetIntegerv(GL_CURRENT_PROGRAM, &program);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &vertexArray);
        glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &texture);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &arrayBuffer);
        glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_SCISSOR_BOX, scissor);
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
        const GLboolean depth = glIsEnabled(GL_DEPTH_TEST), blend = glIsEnabled(GL_BLEND),
                        cull = glIsEnabled(GL_CULL_FACE), scissorTest = glIsEnabled(GL_SCISSOR_TEST);

        glDisable(GL_BLEND);
        glDisable(GL_CULL_FACE);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glEnable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, post.framebuffers[TARGET_SCENE]);
        glViewport(0, 0, (GLsizei)WIDTH, (GLsizei)HEIGHT);
        glScissor(0, 0, (GLsizei)WIDTH, (GLsizei)HEIGHT);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const GLsizei half = (GLsizei)(WIDTH / 2);
        for (int32_t view = 0; !inOrder && view < 2; ++view) {
            glViewport(half * view, 0, half, (GLsizei)HEIGHT);
            glScissor(half * view, 0, half, (GLsizei)HEIGHT);
            glClear(GL_DEPTH_BUFFER_BIT);
            glUseProgram(sceneProgram);
            glUniformMatrix4fv(viewProjection, 1, GL_FALSE, viewProjections[view]);
            for (const Batch& batch : batches) {
                glBindTexture(GL_TEXTURE_2D, batch.texture);
                glBindVertexArray(batch.vertexArray);
                glDrawArrays(GL_TRIANGLES, 0, batch.vertices);
            }
        }
        if (inOrder) {
            DrawOrdered();
        }
        PostChain();
        glBindVertexArray(0);
        hud.submit(0);
        glFinish();

        glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)framebuffer);
        glBlendFunc((GLenum)blendSource, (GLenum)blendDestination);
        glBindVertexArray((GLuint)vertexArray);
        glUseProgram((GLuint)program);
        glBindTexture(GL_TEXTURE_2D, (GLuint)texture);
        glActiveTexture((GLenum)active);
        glBindBuffer(GL_ARRAY_BUFFER, (GLuint)arrayBuffer);
        glDepthFunc((GLenum)depthFunction);
        glDepthMask(depthMask);
        glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
        glScissor(scissor[0], scissor[1], scissor[2], scissor[3]);
        (depth ? glEnable : glDisable)(GL_DEPTH_TEST);
        (blend ? glEnable : glDisable)(GL_BLEND);
        (cull ? glEnable : glDisable)(GL_CULL_FACE);
        (scissorTest ? glEnable : glDisable)(GL_SCISSOR_TEST);
    }

    void Release() {
        for (const Batch& batch : batches) {
            glDeleteVertexArrays(1, &batch.vertexArray);
            glDeleteBuffers(1, &batch.buffer);
        }
        batches.clear();
        for (const PeerProgram& program : peerPrograms) {
            glDeleteProgram(program.program);
        }
        peerPrograms.clear();
        for (const OrderedDraw& draw : ordered) {
            if (draw.vertexArray != 0) {
                glDeleteVertexArrays(1, &draw.vertexArray);
            }
        }
        ordered.clear();
        glDeleteVertexArrays(1, &orderedArray);
        glDeleteBuffers(1, &orderedBuffer);
        orderedArray = orderedBuffer = 0;
        glDeleteVertexArrays(1, &streamedArray);
        glDeleteBuffers(1, &streamedBuffer);
        streamedArray = streamedBuffer = 0;
        streamedVertices.clear();
        replayedBytes.clear();
        replayedLayouts.clear();
        for (const GameProgram& program : gamePrograms) {
            glDeleteProgram(program.program);
        }
        gamePrograms.clear();
        gameProgramOf.clear();
        if (sceneProgram != 0) {
            glDeleteProgram(sceneProgram);
            sceneProgram = 0;
        }
        ReleasePost();
        hud.release();
        if (white != 0) {
            glDeleteTextures(1, &white);
            white = 0;
        }
    }

    size_t Materials() const { return batches.size(); }
    size_t OrderedDraws() const { return ordered.size(); }
    size_t PeerPrograms() const { return peerPrograms.size(); }
    size_t GamePrograms() const { return gamePrograms.size(); }
    int HudRuns() const { return hud.runCount(); }
    Counts counts;

private:
    struct Batch {
        GLuint buffer = 0;
        GLuint vertexArray = 0;
        GLuint texture = 0;
        GLsizei vertices = 0;
    };

    static bool Shown(const PNode* node) {
        for (; node != nullptr; node = node->getParent()) {
            if (!node->isEnabled()) {
                return false;
            }
        }
        return true;
    }

    // Appends the instance's triangles (x, y, z in world space, s, t per corner); false when it has none.
    static bool AddTriangles(const PRenderStreamInstance& instance, const PMatrix4& world, std::vector<float>& out) {
        uint32_t positionStride = 0, positionCount = 0, stStride = 0, stCount = 0;
        const uint8_t* positions =
            FloatStream(instance, &PRenderDataType::vertex, 3, &positionStride, &positionCount, nullptr);
        if (positions == nullptr) {
            positions = FloatStream(instance, &PRenderDataType::skinnableVertex, 3, &positionStride, &positionCount,
                                    nullptr);
        }
        const uint8_t* st = FloatStream(instance, &PRenderDataType::st, 2, &stStride, &stCount, nullptr);
        if (positions == nullptr) {
            return false;
        }
        const PRenderDataSource* indexSource = instance.getIndexSource();
        const PRenderIndexSource* indices = indexSource != nullptr ? indexSource->getIndexSource() : nullptr;
        uint32_t corners = positionCount;
        if (indices != nullptr) {
            if (indices->getPrimitive() != PRIMITIVE_TRIANGLES || indices->getFormat() == nullptr ||
                indices->getIndices() == nullptr) {
                return false;
            }
            corners = indices->getCount();
        }
        corners -= corners % 3;
        for (uint32_t i = 0; i < corners; ++i) {
            uint32_t at = i;
            if (indices != nullptr) {
                const uint8_t* index = (const uint8_t*)indices->getIndices();
                switch (indices->getFormat()->totalBytes) {
                case 1: at = index[i]; break;
                case 2: at = ((const uint16_t*)index)[i]; break;
                default: at = ((const uint32_t*)index)[i]; break;
                }
            }
            if (at >= positionCount) {
                at = 0;
            }
            const float* p = (const float*)(positions + (size_t)at * positionStride);
            const PVector4 placed = world.transformPoint(PVector3(p[0], p[1], p[2]));
            const float* uv = st != nullptr && at < stCount ? (const float*)(st + (size_t)at * stStride) : nullptr;
            out.insert(out.end(), {placed.x, placed.y, placed.z, uv != nullptr ? uv[0] : 0.0f,
                                   uv != nullptr ? uv[1] : 0.0f});
        }
        return corners > 0;
    }

    // The engine's GL texture of the material's first 2D texture; a white one for none.
    GLuint TextureOf(const PShaderInstance* material, Game& game) {
        for (uint32_t i = 0; material != nullptr && i < material->getParameterCount(); ++i) {
            const PShaderParameterValue* value = material->getEffectiveParameterValue(i);
            PTexture* texture = value != nullptr ? value->getTexture() : nullptr;
            const auto* binding = texture != nullptr
                                      ? static_cast<const PCoreGLRenderInterface::PCoreGLTextureRTTData*>(
                                            texture->getBoundData(game.glInterface))
                                      : nullptr;
            if (binding != nullptr && binding->target == GL_TEXTURE_2D && binding->name != 0) {
                return binding->name;
            }
        }
        if (white == 0) {
            const uint32_t texel = 0xFFFFFFFFu;
            glGenTextures(1, &white);
            glBindTexture(GL_TEXTURE_2D, white);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &texel);
        }
        return white;
    }

    // The scene's one program (every material samples its texture the same way), linked on first use.
    void MakeProgram() {
        if (sceneProgram != 0) {
            return;
        }
        sceneProgram = Bench::LinkProgram(RAW_VERTEX, RAW_FRAGMENT);
        Bench::mustSucceed(sceneProgram != 0);
        viewProjection = glGetUniformLocation(sceneProgram, "viewProjection");
        positionAttribute = glGetAttribLocation(sceneProgram, "position");
        stAttribute = glGetAttribLocation(sceneProgram, "st");
        Bench::mustSucceed(viewProjection >= 0 && positionAttribute >= 0 && stAttribute >= 0);
    }

    // A vertex array over a new buffer of that many bytes (data, or none yet) of position and coordinate
    // vertices, five floats each, at the one-program peer's attributes; GL's bindings left as they were.
    void MakeVertexArray(GLuint* array, GLuint* buffer, size_t bytes, const void* data, GLenum usage) {
        GLint previousArray = 0, previousBuffer = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
        glGenVertexArrays(1, array);
        glBindVertexArray(*array);
        glGenBuffers(1, buffer);
        glBindBuffer(GL_ARRAY_BUFFER, *buffer);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)bytes, data, usage);
        glEnableVertexAttribArray((GLuint)positionAttribute);
        glEnableVertexAttribArray((GLuint)stAttribute);
        glVertexAttribPointer((GLuint)positionAttribute, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glVertexAttribPointer((GLuint)stAttribute, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float),
                              (const void*)(3 * sizeof(float)));
        glBindVertexArray((GLuint)previousArray);
        glBindBuffer(GL_ARRAY_BUFFER, (GLuint)previousBuffer);
    }

    Batch MakeBatch(const std::vector<float>& vertices, GLuint texture) {
        MakeProgram();
        Batch batch;
        MakeVertexArray(&batch.vertexArray, &batch.buffer, vertices.size() * sizeof(float), vertices.data(),
                        GL_STATIC_DRAW);
        batch.texture = texture;
        batch.vertices = (GLsizei)(vertices.size() / 5);
        return batch;
    }

    // The chain's targets, as the game makes them: full-window colour targets sharing one depth texture.
    enum Target { TARGET_SCENE, TARGET_FEEDBACK, TARGET_BLUR_A, TARGET_BLUR_B, TARGET_BLUR_C, TARGET_COUNT };
    enum PassKind { PASS_CLAMP, PASS_BLUR, PASS_FEEDBACK, PASS_COMPOSITE, PASS_FINAL, PASS_KIND_COUNT };
    struct PostPass {
        GLuint program = 0;
        GLint offset = -1;
        GLint subtractor = -1;
    };
    struct Post {
        GLuint targets[TARGET_COUNT] = {};
        GLuint framebuffers[TARGET_COUNT] = {};
        GLuint depth = 0;
        GLuint turbulence = 0;
        GLuint fireLookup = 0;
        GLuint vignette = 0;
        GLuint quadBuffer = 0;
        GLuint quadArray = 0;
        PostPass passes[PASS_KIND_COUNT];
        float time = 0.0f;
        bool feedbackCleared = false;
    };

    static GLuint MakeTexture(GLsizei width, GLsizei height, GLenum format, GLenum type, const void* texels,
                              GLint filter, GLint wrap) {
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        glTexImage2D(GL_TEXTURE_2D, 0, format == GL_DEPTH_COMPONENT ? GL_DEPTH_COMPONENT24 : GL_RGBA8, width, height,
                     0, format, type, texels);
        return texture;
    }

    // A small picture of the given size: a smooth ramp with some texture, as the game's look-ups are.
    static GLuint MakePicture(GLsizei width, GLsizei height, GLint filter, GLint wrap) {
        std::vector<uint8_t> texels((size_t)width * (size_t)height * 4);
        for (GLsizei y = 0; y < height; ++y) {
            for (GLsizei x = 0; x < width; ++x) {
                uint8_t* texel = &texels[((size_t)y * (size_t)width + (size_t)x) * 4];
                texel[0] = (uint8_t)(x * 255 / (width > 1 ? width - 1 : 1));
                texel[1] = (uint8_t)(y * 255 / (height > 1 ? height - 1 : 1));
                texel[2] = (uint8_t)((x * 37 + y * 91) & 0xFF);
                texel[3] = 255;
            }
        }
        return MakeTexture(width, height, GL_RGBA, GL_UNSIGNED_BYTE, texels.data(), filter, wrap);
    }

    static PostPass MakePostPass(const char* fragmentSource) {
        PostPass pass;
        pass.program = Bench::LinkProgram(POST_VERTEX, fragmentSource, "position");
        Bench::mustSucceed(pass.program != 0);
        pass.offset = glGetUniformLocation(pass.program, "offset");
        pass.subtractor = glGetUniformLocation(pass.program, "subtractor");
        GLint previous = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
        glUseProgram(pass.program);
        const char* const samplers[] = {"texture0", "texture1", "texture2", "texture3"};
        for (GLint unit = 0; unit < 4; ++unit) {
            const GLint location = glGetUniformLocation(pass.program, samplers[unit]);
            if (location >= 0) {
                glUniform1i(location, unit);
            }
        }
        glUseProgram((GLuint)previous);
        return pass;
    }

    void MakePost() {
        GLint previousTexture = 0, previousArray = 0, previousBuffer = 0, previousFramebuffer = 0;
        glActiveTexture(GL_TEXTURE0);
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previousTexture);
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFramebuffer);
        post.depth = MakeTexture((GLsizei)WIDTH, (GLsizei)HEIGHT, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr,
                                 GL_NEAREST, GL_CLAMP_TO_EDGE);
        for (int32_t target = 0; target < TARGET_COUNT; ++target) {
            post.targets[target] = MakeTexture((GLsizei)WIDTH, (GLsizei)HEIGHT, GL_RGBA, GL_UNSIGNED_BYTE, nullptr,
                                               GL_LINEAR, GL_REPEAT);
            glGenFramebuffers(1, &post.framebuffers[target]);
            glBindFramebuffer(GL_FRAMEBUFFER, post.framebuffers[target]);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, post.targets[target], 0);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, post.depth, 0);
            Bench::mustSucceed(glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE);
        }
        // The game's look-up pictures: turbulence 64 x 64, fire 256 wide, vignette 64 x 64.
        post.turbulence = MakePicture(64, 64, GL_LINEAR, GL_REPEAT);
        post.fireLookup = MakePicture(256, 1, GL_NEAREST, GL_CLAMP_TO_EDGE);
        post.vignette = MakePicture(64, 64, GL_LINEAR, GL_REPEAT);
        post.passes[PASS_CLAMP] = MakePostPass(POST_CLAMP);
        post.passes[PASS_BLUR] = MakePostPass(POST_BLUR);
        post.passes[PASS_FEEDBACK] = MakePostPass(POST_FEEDBACK);
        post.passes[PASS_COMPOSITE] = MakePostPass(POST_COMPOSITE);
        post.passes[PASS_FINAL] = MakePostPass(POST_FINAL);
        // The unit quad as two triangles.
        const float corners[12] = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
        glGenVertexArrays(1, &post.quadArray);
        glBindVertexArray(post.quadArray);
        glGenBuffers(1, &post.quadBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, post.quadBuffer);
        glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), nullptr);
        glBindVertexArray((GLuint)previousArray);
        glBindBuffer(GL_ARRAY_BUFFER, (GLuint)previousBuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)previousFramebuffer);
        glBindTexture(GL_TEXTURE_2D, (GLuint)previousTexture);
    }

    void ReleasePost() {
        for (PostPass& pass : post.passes) {
            glDeleteProgram(pass.program);
        }
        glDeleteFramebuffers(TARGET_COUNT, post.framebuffers);
        glDeleteTextures(TARGET_COUNT, post.targets);
        const GLuint pictures[4] = {post.depth, post.turbulence, post.fireLookup, post.vignette};
        glDeleteTextures(4, pictures);
        glDeleteVertexArrays(1, &post.quadArray);
        glDeleteBuffers(1, &post.quadBuffer);
        post = Post{};
    }

    // One full-screen pass into a target (0: the window) from up to four textures.
    void PostDraw(PassKind kind, GLuint framebuffer, bool blend, const float offset[4], const float subtractor[4],
                  std::initializer_list<GLuint> textures) {
        const PostPass& pass = post.passes[kind];
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        (blend ? glEnable : glDisable)(GL_BLEND);
        glUseProgram(pass.program);
        if (pass.offset >= 0) {
            glUniform4fv(pass.offset, 1, offset);
        }
        if (pass.subtractor >= 0) {
            glUniform4fv(pass.subtractor, 1, subtractor);
        }
        GLenum unit = GL_TEXTURE0;
        for (GLuint texture : textures) {
            glActiveTexture(unit++);
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(post.quadArray);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }

    // The game's chain in its order: the bright pass into B, B blurred into C, the scene over the haze buffer,
    // the haze blurred into A and back, the bloom over the scene, the final image onto the window.
    void PostChain() {
        post.time += DT;
        glViewport(0, 0, (GLsizei)WIDTH, (GLsizei)HEIGHT);
        glScissor(0, 0, (GLsizei)WIDTH, (GLsizei)HEIGHT);
        glDisable(GL_DEPTH_TEST);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        if (!post.feedbackCleared) {
            post.feedbackCleared = true;
            glBindFramebuffer(GL_FRAMEBUFFER, post.framebuffers[TARGET_FEEDBACK]);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        const float none[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        const float subtractor[4] = {0.5f, 0.5f, 0.5f, 0.0f};
        const GLuint* t = post.targets;
        const GLuint* f = post.framebuffers;
        PostDraw(PASS_CLAMP, f[TARGET_BLUR_B], true, none, subtractor, {t[TARGET_SCENE]});
        PostDraw(PASS_BLUR, f[TARGET_BLUR_C], true, none, none, {t[TARGET_BLUR_B]});
        const float drift[4] = {std::sin(0.3f * post.time) / 400.0f, 0.0f, -0.5f * post.time, 0.0f};
        glDepthMask(GL_FALSE);
        PostDraw(PASS_FEEDBACK, f[TARGET_FEEDBACK], true, drift, none, {t[TARGET_SCENE], post.turbulence});
        const float wobble[4] = {std::sin(1.3f * post.time) * 0.35f / 400.0f, -0.0055555557f, 0.0f, 0.0f};
        PostDraw(PASS_BLUR, f[TARGET_BLUR_A], true, wobble, none, {t[TARGET_FEEDBACK]});
        PostDraw(PASS_BLUR, f[TARGET_FEEDBACK], true, wobble, none, {t[TARGET_BLUR_A]});
        PostDraw(PASS_COMPOSITE, f[TARGET_SCENE], true, none, none, {t[TARGET_BLUR_C], t[TARGET_SCENE]});
        PostDraw(PASS_FINAL, 0, false, none, none,
                 {t[TARGET_SCENE], t[TARGET_FEEDBACK], post.fireLookup, post.vignette});
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
    }

    std::vector<Batch> batches;
    std::vector<PeerProgram> peerPrograms;      // one per program pairing of the recorded frame
    std::vector<OrderedDraw> ordered;           // the recorded frame's scene draws in order
    GLuint orderedArray = 0;
    GLuint orderedBuffer = 0;
    std::vector<float> streamedVertices;        // the triangles of the instances whose data changes each frame
    std::vector<uint8_t> replayedBytes;         // the replayed draws' vertex arrays, as the engine drew them
    // Where each replayed draw's arrays lie in replayedBytes.
    struct ReplayedLayout {
        struct Array {
            GLenum kind;
            GLuint index;
            GLint size;
            GLenum type;
            GLboolean normalized;
            size_t offset;
        };
        std::vector<Array> arrays;
        size_t draw = 0;                        // its place in ordered
    };
    std::vector<ReplayedLayout> replayedLayouts;
    std::vector<GameProgram> gamePrograms;      // one per program pairing of the replayed draws
    std::map<std::pair<GLuint, GLuint>, uint32_t> gameProgramOf;
    GLuint streamedArray = 0;
    GLuint streamedBuffer = 0;
    GLuint sceneProgram = 0;                    // one for every material
    GLint viewProjection = -1;
    GLint positionAttribute = -1;
    GLint stAttribute = -1;
    Bench::BatchedQuads hud;                    // the HUD's recorded triangles
    float viewProjections[2][16] = {};
    GLuint white = 0;
    Post post;
};

// The GL frame and its render alone against the raw draws of the same triangles.
void GlRounds(int32_t workers) {
    Game& game = GameWith(workers, true);
    RawScene raw;
    raw.Take(game);
    Require(raw.Materials() > 0, "the peer's materials");
    Bench::Rounds rounds(Bench::Rounds::WALL);
    rounds.add("GL frame", [&] { game.Frame(); }, [&] { game.KeepUp(); });
    rounds.add("GL render", [&] {
        (void)game.glInterface->beginScene(3);
        game.Render();
        glFinish();
    });
    rounds.add("raw GL, same work", [&] { raw.Frame(true); });
    rounds.add("raw GL, one program", [&] { raw.Frame(false); });
    rounds.run(31);
    // The submission alone: the calling thread's CPU time for the same render and peer (the driver's
    // rasterising threads and the wait in glFinish left out).
    Bench::Rounds submission(Bench::Rounds::THREAD_CPU);
    submission.add("GL render, submission", [&] {
        (void)game.glInterface->beginScene(3);
        game.Render();
        glFinish();
    });
    submission.add("raw GL, submission", [&] { raw.Frame(true); });
    submission.add("raw GL one program, submission", [&] { raw.Frame(false); });
    submission.run(15);
    raw.Frame(false);
    const double onceDrawn = DrawnShare();
    while (glGetError() != GL_NO_ERROR) {
    }
    raw.Frame(true);
    Require(glGetError() == GL_NO_ERROR, "the same-work peer's frame drawn without a GL error");
    const double rawDrawn = DrawnShare();
    game.Frame();
    const double drawn = DrawnShare();
    Require(drawn > 0.0 && rawDrawn > 0.5 * drawn && onceDrawn > 0.5 * drawn, "pixels drawn by both");
    Require(game.game.GetRulesPhase() == cGameRulesBase::PHASE_PLAYING, "still in play after the GL rounds");
    const Game::Cast cast = game.Census();
    const size_t materials = raw.Materials();
    const int hudRuns = raw.HudRuns();
    const size_t orderedDraws = raw.OrderedDraws(), peerPrograms = raw.PeerPrograms(),
                 gamePrograms = raw.GamePrograms();
    Require(orderedDraws + raw.counts.orderedSkipped == raw.counts.sceneRecorded && orderedDraws > 0,
            "the frame's scene draws taken in order");
    raw.Release();
    std::printf("the GL frame, %d workers on 2 processors: %.0f%% of the pixels drawn; raw GL: %llu triangles of %u "
                "render instances (%u without float positions or triangles) in %zu materials, %.0f%% drawn\n",
                workers, drawn * 100.0, (unsigned long long)raw.counts.triangles, raw.counts.instances,
                raw.counts.skipped, materials, rawDrawn * 100.0);
    std::printf("  the co-operative HUD: %u draws, %llu triangles (%u draws not taken), drawn by the peer in %d "
                "texture runs; after the rounds %lld explosions, %d blood stains and %d scorch marks placed, %d "
                "particle emitters alive, %d pop-ups live\n",
                raw.counts.hudDraws, (unsigned long long)raw.counts.hudTriangles, raw.counts.hudUnrecorded, hudRuns,
                (long long)game.explosions, cast.blood, cast.scorch, cast.emitters, cast.popups);
    Require(game.Hud() == &game.Gameplay().GetCoop() && raw.counts.hudDraws > 0, "the HUD in the GL frame");
    Require(cast.blood > 0 && cast.emitters > 0, "blood stains and living particles in the GL frame");
    std::printf("  the scene in the frame's order: %zu of its %u draws before the HUD (%u of the chain or neither "
                "triangles nor replayable), %zu program pairings, %u program changes, %u constant uploads, %u "
                "texture binds, %u blend/depth/cull changes; one-program peer: %.0f%% drawn\n",
                orderedDraws, raw.counts.sceneRecorded, raw.counts.orderedSkipped, peerPrograms,
                raw.counts.programChanges, raw.counts.constantUploads, raw.counts.textureBinds,
                raw.counts.stateChanges, onceDrawn * 100.0);
    const RawScene::Counts& c = raw.counts;
    std::printf("  draws of the scene in the recorded frame: %u (%llu vertices); the same-work peer draws %u (%llu "
                "vertices), of them %u without a triangle list (the particles' quads: %llu vertices, %.0f KiB of "
                "vertex arrays a frame) replayed with the engine's own GLSL in %zu program pairings, %u uniform "
                "calls\n",
                c.recordedDraws, (unsigned long long)c.recordedVertices, c.peerDraws,
                (unsigned long long)c.peerVertices, c.replayedDraws, (unsigned long long)c.replayedVertices,
                c.replayedBytes / 1024.0, gamePrograms, c.uniformSends);
    Require(c.peerDraws == c.recordedDraws && c.peerVertices == c.recordedVertices && c.replayedDraws > 0,
            "the same-work peer draws every draw and vertex of the recorded frame's scene");
    std::printf("  data rewritten for the recorded frame (blocks, KiB; %u with other bytes than the frame before, "
                "%u not drawn then): the peer's scene draws %u (%.0f KiB of the %u blocks, %.0f KiB, they read), "
                "the other draws (the particles', replayed from the bytes GL reads) %u (%.0f KiB), the HUD %u "
                "(%.0f KiB); read from client memory %u (%.0f KiB) and %u unchanged (%.0f KiB); the peer streams %u "
                "instances (%u draws), %.0f KiB a frame\n",
                c.changed, c.fresh, c.takenPerFrame.count, c.takenPerFrame.bytes / 1024.0, c.taken.count,
                c.taken.bytes / 1024.0, c.untakenPerFrame.count, c.untakenPerFrame.bytes / 1024.0,
                c.hudPerFrame.count, c.hudPerFrame.bytes / 1024.0, c.client.count, c.client.bytes / 1024.0,
                c.clientStatic.count, c.clientStatic.bytes / 1024.0, c.streamedInstances, c.streamedDraws,
                c.streamedBytes / 1024.0);
    submission.printRatio("GL render, submission", "raw GL one program, submission");
    rounds.printRatio("GL render", "raw GL, one program");
    rounds.printRatio("GL frame", "raw GL, one program");
    submission.printRatio("GL render, submission", "raw GL, submission");
    rounds.printRatio("GL render", "raw GL, same work");
    rounds.printRatio("GL frame", "raw GL, same work");
}

// Runs one configuration in a child process of its own and waits for it, so that each is measured in a fresh
// program: a heap and threads that no earlier configuration used.
void InChild(void (*part)()) {
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t child = fork();
    Require(child >= 0, "a child process");
    if (child == 0) {
        part();
        theGame.reset();
        std::fflush(stdout);
        std::fflush(stderr);
        _exit(0);
    }
    int status = 0;
    Require(waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0,
            "a configuration's run");
}

} // namespace

int main(int argc, char** argv) {
    // Without a display the GL variant draws through SDL's offscreen driver.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    // "gl": the GL frame alone (for profiling its submission).
    if (argc > 1 && std::string(argv[1]) == "gl") {
        InChild([] { GlRounds(2); });
        return 0;
    }
    // "cpu": the CPU frame with 2 workers alone (for profiling the frame on 2 processors).
    if (argc > 1 && std::string(argv[1]) == "cpu") {
        InChild([] { CpuRounds(2); });
        return 0;
    }
    InChild([] { CpuRounds((int32_t)std::thread::hardware_concurrency()); });
    InChild([] { GlRounds(2); });
    InChild([] {
        CpuRounds(2);
        theContacts.Print();
        theContacts.PrintRatio();
    });
    return 0;
}
