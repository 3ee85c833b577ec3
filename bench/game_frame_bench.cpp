// The game's frame on ARENA1 in co-operative play, over the generated content: the game object started up, the
// level loaded and play begun, with the cast (two players at the level start, a hundred zombies of the zombie
// manager roaming over the cell lists, each with a pooled copy of the zombies' model) and a screen manager whose gameplay group
// is current. A frame is cGame::Update(1/60) and cGame::Render (two viewports).
//
// The CPU frame draws through a counting render interface (traversal, culling, the render queue and its batches
// run; no graphics library, no raster), with 2 workers on 2 processors (the bar: 4 ms) and with one worker per
// processor, against the bare frame of the same scene: the world matrices of every node of the scene updated,
// then the scene drawn from each view's camera into its half of the screen (Extra::renderDatabase) through the
// same interface. Printed per frame: the median and 99th percentile, the world update (the zombies'
// pre-update to the giblets), the rest of the update (global resources, services, the rules), the render, and
// the draw calls, so that a frame that draws nothing cannot pass for fast.
//
// The GL frame runs the same frames with the OpenGL render interface on Mesa llvmpipe (a hidden window; SDL's
// offscreen driver without a display), glFinish included, and the render alone, against raw GL drawing the same
// triangles with the same textures: every triangle list the scene's enabled render nodes below the cameras' root
// carry, taken once in play, in world space, one vertex buffer, vertex array and linked program per material
// (its texture, the engine's own texture object), drawn from the two views' cameras into the two halves.
//
// Each pair runs in interleaved rounds of wall-clock time (workers and the driver's threads take part); the last
// lines are the game's times as ratios of the peers'.

#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/platform/PMemory.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterValue.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "game/app/cGameCast.h"
#include "game/core/assets/cAssetTable.h"
#include "game/core/game/cGame.h"
#include "heaps/cHeapTable.h"
#include "game/core/resources/cGlobalResources.h"
#include "game/core/level/cLevel.h"
#include "game/core/world/cWorld.h"
#include "platform/audio/PAudioOutput.h"
#include "platform/gl/PSDLGLContext.h"
#include "testing/render/CountingRenderInterface.h"
#include "toolkit/Game/Framework/Utilities/Files/cTkFileDevice.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"

using namespace VRDX;

namespace {

using Clock = std::chrono::steady_clock;

const char* const LEVEL = "Assets/GameData/Levels/Scripts/coop1_free.bin";
constexpr float DT = 1.0f / 60.0f;
constexpr uint32_t WIDTH = 1280;
constexpr uint32_t HEIGHT = 720;
constexpr int32_t WARM_FRAMES = 120;

double Milliseconds(Clock::duration duration) { return std::chrono::duration<double, std::milli>(duration).count(); }

// The world update's first call into the cast (the zombie pool's pre-update) and its last (the giblets) mark its
// time inside the game's update.
class ProbeZombies final : public cZombieSeam {
public:
    cPoolControl& GetZombiePool() override {
        if (armed) {
            armed = false;
            start = Clock::now();
        }
        return cZombieSeam::GetZombiePool();
    }
    bool armed = false;
    Clock::time_point start;
};

class ProbeGibs final : public cNullGibs {
public:
    void GibUpdate(float) override { end = Clock::now(); }
    Clock::time_point end;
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

// The screen manager as it stands in play: the gameplay group is current, so the scene is drawn once per view,
// by the rules; no screens.
class PlayScreens final : public cScreenManagerLink {
public:
    cStateMachine& GetMachine() override { return machine; }
    void Init() override {}
    void AttachSession(cGameSession*) override {}
    void UpdateInput(float, cTkInputDevice*) override {}
    void Render() override {}
    bool IsPlayOrLevelLoadCurrent() override { return true; }
    bool PrepareShutdown() override { return true; }
    void Shutdown() override {}

    cStateMachine machine;
};

// The game object on ARENA1 in co-operative play with the stand-in cast, its engine started with the given
// worker count, drawing through the counting interface or OpenGL: started up, the level loaded, play begun and
// the intro over, as the application and the screens bring it there.
struct Game {
    Game(int32_t workers, bool gl) : game(cGame::Get()) {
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
            glInterface = PMemory::create<PCoreGLRenderInterface>();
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

        game.mSound.SetOutput(&SilentOutput());
        game.SetGlobalDatabase(globalDb);
        cRoles roles = nulls.Roles();
        roles.roster = &players;
        roles.zombies = &zombies;
        roles.gibs = &gibs;
        game.BindRoles(roles);
        cPlayerBinding playerBinding;
        playerBinding.roles = roles;
        playerBinding.models = game.GetModelPoolContext();
        players.Bind(playerBinding);
        cZombieBinding zombieBinding;
        zombieBinding.roles = roles;
        zombieBinding.players = &players;
        zombieBinding.models = game.GetModelPoolContext();
        manager.Bind(zombieBinding);
        zombies.Bind(&manager);
        game.BindScreenManager(screens);
        Bench::mustSucceed(game.Init());
        game.SetRenderInterface(renderInterface);

        for (int frame = 0; frame < 10000 && game.mStartupStep < cGame::LAST_STARTUP_STEP; ++frame) {
            (void)game.StartupStep();
            game.Update(DT);
            usleep(100);
        }
        Bench::mustSucceed(game.mStartupStep == cGame::LAST_STARTUP_STEP && game.mQuitRequest == 0);
        bool loaded = false;
        for (int frame = 0; frame < 10000 && !loaded; ++frame) {
            loaded = game.mWorld.Load(LEVEL, false);
            game.Update(DT);
            usleep(100);
        }
        Bench::mustSucceed(loaded);
        game.mSession.HandleMessage(1, 0);      // play begins: the level start, then the intro
        for (int frame = 0; frame < 1000 && game.GetRulesPhase() != cGameRulesBase::PHASE_PLAYING; ++frame) {
            Frame();
        }
        Bench::mustSucceed(game.GetRulesPhase() == cGameRulesBase::PHASE_PLAYING);
        Fill();
        Bench::mustSucceed(manager.GetPool().Count() == cZombieManager::ZOMBIE_COUNT);
        Bench::mustSucceed(Extra::bindAllShadersAndSources(renderInterface));
        for (int32_t i = 0; i < WARM_FRAMES; ++i) {
            Frame();
        }
    }

    ~Game() {
        game.mSession.HandleMessage(2, 0);      // back to the front end: the world unloads
        for (int i = 0; i < 100000 && !game.IsReadyForShutdown(); ++i) {
            usleep(100);
        }
        game.Shutdown();
        game.mWorld.GetLevel().Release();
        game.SetRenderInterface(nullptr);
        if (glInterface != nullptr) {
            PMemory::destroy(glInterface);
        }
        engine.stop();
        window.reset();
        (void)chdir(oldFolder);
    }

    // Tops the zombies up to a hundred: the k-th on the ((k x 37) mod n)-th of the level's n walkable cells.
    void Fill() {
        const cLevel& level = game.mWorld.GetLevel();
        int32_t walkable = 0;
        for (int32_t cell = 0; cell < level.GetCellCount(); ++cell) {
            walkable += level.GetCell(cell) != nullptr && level.GetCell(cell)->walkable != 0 ? 1 : 0;
        }
        for (int32_t k = 0; walkable > 0 && manager.GetPool().Count() < cZombieManager::ZOMBIE_COUNT; ++k) {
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

    void Update() {
        zombies.armed = true;
        game.Update(DT);
    }

    void Render() { game.Render(); }

    void Frame() {
        if (glInterface != nullptr) {
            (void)glInterface->beginScene(3);
        }
        Update();
        Render();
        if (glInterface != nullptr) {
            glFinish();
        }
    }

    // The bare frame: every node's world matrix, then the scene from each view's camera into its half.
    void BareFrame() {
        const PDatabaseKey database = game.mGlobalResources.GetDatabase();
        {
            PDatabaseWriteLock lock(database, false);
            PNode* root = Extra::getTopmostAncestor(game.mGlobalResources.GetCamera(0));
            for (PNode* node = root; node != nullptr; node = node->getNextInPreOrder(root)) {
                node->updateWorldMatrix();
            }
        }
        const uint32_t half = WIDTH / 2;
        for (int32_t view = 0; view < 2; ++view) {
            counting.setViewport((int32_t)half * view, 0, (int32_t)half, (int32_t)HEIGHT);
            Bench::mustSucceed(Extra::renderDatabase(database, &counting, half, HEIGHT, 0xFFFFFFFFu,
                                                     game.mGlobalResources.GetCamera(view), nullptr));
        }
    }

    cGame& game;
    char oldFolder[4096] = {};
    std::unique_ptr<PSDLGLContext> window;
    PEngineRuntime engine;
    PCoreGLRenderInterface* glInterface = nullptr;
    Testing::CountingRenderInterface counting;
    PRenderInterface* renderInterface = nullptr;
    cPlayerManager players;
    cZombieManager manager;
    ProbeZombies zombies;
    ProbeGibs gibs;
    cNullRoles nulls;
    PlayScreens screens;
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

// The CPU frame against the bare frame, with the given workers.
void CpuRounds(int32_t workers) {
    Game& game = GameWith(workers, false);
    std::vector<double> frames, worlds, rules, renders;
    uint64_t draws = 0;
    Bench::Rounds rounds(Bench::Rounds::WALL);
    rounds.add("game frame", [&] {
        game.counting.reset();
        const Clock::time_point start = Clock::now();
        game.Update();
        const Clock::time_point updated = Clock::now();
        game.Render();
        const Clock::time_point rendered = Clock::now();
        draws += game.counting.counts.draws;
        frames.push_back(Milliseconds(rendered - start));
        const double world = Milliseconds(game.gibs.end - game.zombies.start);
        worlds.push_back(world);
        rules.push_back(Milliseconds(updated - start) - world);
        renders.push_back(Milliseconds(rendered - updated));
    });
    rounds.add("bare frame", [&] {
        game.counting.reset();
        game.BareFrame();
    });
    rounds.run(301);
    Bench::mustSucceed(game.game.GetRulesPhase() == cGameRulesBase::PHASE_PLAYING);
    Bench::mustSucceed(draws > 0);
    std::printf("the CPU frame, %d workers%s: median %.3f ms, p99 %.3f ms (world %.3f, rules %.3f, render %.3f), "
                "%.0f draws\n",
                workers, workers == 2 ? " on 2 processors" : "", Quantile(frames, 0.5), Quantile(frames, 0.99),
                Quantile(worlds, 0.5), Quantile(rules, 0.5), Quantile(renders, 0.5),
                (double)draws / (double)frames.size());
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

// The raw-GL peer of the GL frame: the scene's triangles in world space, one batch per material.
class RawScene {
public:
    struct Counts {
        uint64_t triangles = 0;
        uint32_t instances = 0;
        uint32_t skipped = 0;                   // instances without float positions or a triangle list
    };

    // Gathers the triangles of the enabled render nodes below the cameras' root, as they stand.
    void Take(Game& game) {
        PDatabaseReadLock lock(game.game.mGlobalResources.GetDatabase(), false);
        for (int32_t view = 0; view < 2; ++view) {
            const PMatrix4& matrix = game.game.mGlobalResources.GetCamera(view)->getViewProjectionMatrix();
            for (int32_t c = 0; c < 4; ++c) {
                const PVector4& column = matrix.col[c];
                const float values[4] = {column.x, column.y, column.z, column.w};
                for (int32_t r = 0; r < 4; ++r) {
                    viewProjections[view][c * 4 + r] = values[r];
                }
            }
        }
        PNode* root = Extra::getTopmostAncestor(game.game.mGlobalResources.GetCamera(0));
        std::map<const PShaderInstance*, std::vector<float>> byMaterial;
        std::map<const PShaderInstance*, GLuint> textures;
        for (PNode* node = root; node != nullptr; node = node->getNextInPreOrder(root)) {
            const PVisibleRenderNode* drawing = castTo<PVisibleRenderNode>(node);
            if (drawing == nullptr || !Shown(node)) {
                continue;
            }
            for (PRenderInstance* instance = drawing->getRenderInstanceList(); instance != nullptr;
                 instance = instance->next) {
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
    }

    // Both views, as the game lays them out; glFinish. The engine's GL state is put back afterwards.
    void Frame() {
        GLint program = 0, vertexArray = 0, texture = 0, active = 0, arrayBuffer = 0, depthFunction = 0;
        GLint viewport[4] = {}, scissor[4] = {};
        GLboolean depthMask = GL_TRUE;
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
        glViewport(0, 0, (GLsizei)WIDTH, (GLsizei)HEIGHT);
        glScissor(0, 0, (GLsizei)WIDTH, (GLsizei)HEIGHT);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        const GLsizei half = (GLsizei)(WIDTH / 2);
        for (int32_t view = 0; view < 2; ++view) {
            glViewport(half * view, 0, half, (GLsizei)HEIGHT);
            glScissor(half * view, 0, half, (GLsizei)HEIGHT);
            glClear(GL_DEPTH_BUFFER_BIT);
            for (const Batch& batch : batches) {
                glUseProgram(batch.program);
                glUniformMatrix4fv(batch.viewProjection, 1, GL_FALSE, viewProjections[view]);
                glBindTexture(GL_TEXTURE_2D, batch.texture);
                glBindVertexArray(batch.vertexArray);
                glDrawArrays(GL_TRIANGLES, 0, batch.vertices);
            }
        }
        glFinish();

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
            glDeleteProgram(batch.program);
        }
        batches.clear();
        if (white != 0) {
            glDeleteTextures(1, &white);
            white = 0;
        }
    }

    size_t Materials() const { return batches.size(); }
    Counts counts;

private:
    struct Batch {
        GLuint program = 0;
        GLint viewProjection = -1;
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

    // The stream of the render type among the instance's sources, as float components; null when none.
    static const uint8_t* FloatStream(const PRenderStreamInstance& instance, const PRenderDataType* type,
                                      uint32_t minimumComponents, uint32_t* stride, uint32_t* count) {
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
            return stream->getElementData();
        }
        return nullptr;
    }

    // Appends the instance's triangles (x, y, z in world space, s, t per corner); false when it has none.
    static bool AddTriangles(const PRenderStreamInstance& instance, const PMatrix4& world, std::vector<float>& out) {
        uint32_t positionStride = 0, positionCount = 0, stStride = 0, stCount = 0;
        const uint8_t* positions =
            FloatStream(instance, &PRenderDataType::vertex, 3, &positionStride, &positionCount);
        if (positions == nullptr) {
            positions = FloatStream(instance, &PRenderDataType::skinnableVertex, 3, &positionStride, &positionCount);
        }
        const uint8_t* st = FloatStream(instance, &PRenderDataType::st, 2, &stStride, &stCount);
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

    static GLuint Compile(GLenum kind, const char* source) {
        const GLuint shader = glCreateShader(kind);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint ok = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
        Bench::mustSucceed(ok != 0);
        return shader;
    }

    static Batch MakeBatch(const std::vector<float>& vertices, GLuint texture) {
        Batch batch;
        const GLuint vertex = Compile(GL_VERTEX_SHADER, RAW_VERTEX);
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, RAW_FRAGMENT);
        batch.program = glCreateProgram();
        glAttachShader(batch.program, vertex);
        glAttachShader(batch.program, fragment);
        glLinkProgram(batch.program);
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint linked = 0;
        glGetProgramiv(batch.program, GL_LINK_STATUS, &linked);
        Bench::mustSucceed(linked != 0);
        batch.viewProjection = glGetUniformLocation(batch.program, "viewProjection");
        const GLint position = glGetAttribLocation(batch.program, "position");
        const GLint st = glGetAttribLocation(batch.program, "st");
        Bench::mustSucceed(batch.viewProjection >= 0 && position >= 0 && st >= 0);
        GLint previousArray = 0, previousBuffer = 0;
        glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousArray);
        glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
        glGenVertexArrays(1, &batch.vertexArray);
        glBindVertexArray(batch.vertexArray);
        glGenBuffers(1, &batch.buffer);
        glBindBuffer(GL_ARRAY_BUFFER, batch.buffer);
        glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)(vertices.size() * sizeof(float)), vertices.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray((GLuint)position);
        glEnableVertexAttribArray((GLuint)st);
        glVertexAttribPointer((GLuint)position, 3, GL_FLOAT, GL_FALSE, 5 * sizeof(float), nullptr);
        glVertexAttribPointer((GLuint)st, 2, GL_FLOAT, GL_FALSE, 5 * sizeof(float), (const void*)(3 * sizeof(float)));
        glBindVertexArray((GLuint)previousArray);
        glBindBuffer(GL_ARRAY_BUFFER, (GLuint)previousBuffer);
        batch.texture = texture;
        batch.vertices = (GLsizei)(vertices.size() / 5);
        return batch;
    }

    std::vector<Batch> batches;
    float viewProjections[2][16] = {};
    GLuint white = 0;
};

// The GL frame and its render alone against the raw draws of the same triangles.
void GlRounds(int32_t workers) {
    Game& game = GameWith(workers, true);
    RawScene raw;
    raw.Take(game);
    Bench::mustSucceed(raw.Materials() > 0);
    Bench::Rounds rounds(Bench::Rounds::WALL);
    rounds.add("GL frame", [&] { game.Frame(); });
    rounds.add("GL render", [&] {
        (void)game.glInterface->beginScene(3);
        game.Render();
        glFinish();
    });
    rounds.add("raw GL, same triangles", [&] { raw.Frame(); });
    rounds.run(31);
    raw.Frame();
    const double rawDrawn = DrawnShare();
    game.Frame();
    const double drawn = DrawnShare();
    Bench::mustSucceed(drawn > 0.0 && rawDrawn > 0.0);
    Bench::mustSucceed(game.game.GetRulesPhase() == cGameRulesBase::PHASE_PLAYING);
    const size_t materials = raw.Materials();
    raw.Release();
    std::printf("the GL frame, %d workers on 2 processors: %.0f%% of the pixels drawn; raw GL: %llu triangles of %u "
                "render instances (%u without float positions or triangles) in %zu materials, %.0f%% drawn\n",
                workers, drawn * 100.0, (unsigned long long)raw.counts.triangles, raw.counts.instances,
                raw.counts.skipped, materials, rawDrawn * 100.0);
    rounds.printRatio("GL render", "raw GL, same triangles");
    rounds.printRatio("GL frame", "raw GL, same triangles");
}

} // namespace

int main() {
    // Without a display the GL variant draws through SDL's offscreen driver.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
    }
    CpuRounds(2);
    CpuRounds((int32_t)std::thread::hardware_concurrency());
    GlRounds(2);
    theGame.reset();
    return 0;
}
