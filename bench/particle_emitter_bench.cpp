// Particles per millisecond for the game's load: 300 emitters of 64 particles (ashes and the quad kernel,
// packets of 16), all alive, stepped once per frame.
//
//   serial       the yardstick: the same two kernels called in a plain loop over plain arrays, chunk by chunk
//                and packet by packet, no engine objects (the best this work can do on one core)
//   inline/N     the engine's way: each emitter's particle instance prepared on the main thread, processed
//                inline (0 workers) or as a job on N worker threads, then waited for
//
// Each engine row runs in interleaved rounds with the serial loop (wall clock: workers take part), and prints
// the main thread's CPU time per emitter (prepare, start and wait) too. The GL pair draws the same frame through
// the render road on a headless window (Mesa llvmpipe) with and without the emitters, interleaved. The last lines
// are the engine's frame times as ratios of the serial loop's, and the frame with emitters as a ratio of the
// frame without.

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/builders/PParticleEmitterBuilders.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/modifiers/particles/PParticleKernels.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/modifiers/particles/PParticleStreamTypes.h"
#include "engine/modifiers/particles/effects/PEffectKernels.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/traversal/PRenderScene.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "platform/gl/PSDLGLContext.h"
#include "tools/content/ProgramGroup.h"
#include "tools/content/SceneNodes.h"
#include "tools/content/ShaderSources.h"

using namespace VRDX;
using VRDX::Tools::placed;

namespace {

const uint32_t EMITTERS = 300;
const uint32_t PARTICLES = 64;
const uint32_t PACKET = 16;
const float STEP = 1.0f / 60.0f;

double threadSeconds() {
    timespec now = {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
}


// ---------------------------------------------------------------------------------------------------------
// The yardstick

class SerialLoop {
public:
    SerialLoop() : ashes(*findEffect("ashes")), emitters(EMITTERS) {
        settings.plane[1] = 1.0f;
        settings.force[1] = -9.81f;
        std::memcpy(settings.values, ashes.defaults, sizeof(settings.values));
        frame(PARTICLES);                       // every particle alive
    }

    // One frame; budget: the particles each emitter may start.
    void frame(uint32_t budget) {
        for (Emitter& e : emitters) {
            writeEffectBlock(ashes.layout, &settings, STEP, budget, e.block);
            float* out = e.quads.data();
            for (uint32_t first = 0; first < PARTICLES; first += PACKET) {
                void* streams[7] = {&e.position[3 * first], &e.lifetime[first], &e.velocity[3 * first],
                                    &e.size[first],         &e.colour[4 * first], &e.angle[first],
                                    &e.spin[first]};
                const PModifierKernelContext context = {e.state, first};
                ashes.kernel(e.block, PACKET, streams, streams, &context);
                const void* inputs[5] = {&e.position[3 * first], &e.angle[first], &e.size[first],
                                         &e.lifetime[first], &e.colour[4 * first]};
                void* outputs[3] = {out, out + PACKET * 4 * 3, out + PACKET * 4 * 7};
                const uint32_t counts[5] = {PACKET, PACKET, PACKET, PACKET, PACKET};
                const uint64_t written = PParticleKernels::quadKernel(&axes, counts, inputs, outputs, nullptr);
                benchmark::DoNotOptimize(written);
            }
        }
    }

private:
    struct Emitter {
        std::vector<float> position = std::vector<float>(3 * PARTICLES), lifetime = std::vector<float>(PARTICLES),
                           velocity = std::vector<float>(3 * PARTICLES), size = std::vector<float>(PARTICLES),
                           colour = std::vector<float>(4 * PARTICLES), angle = std::vector<float>(PARTICLES),
                           spin = std::vector<float>(PARTICLES), quads = std::vector<float>(PARTICLES * 4 * 9);
        alignas(16) float state[8] = {};
        uint32_t block[EFFECT_MAX_BLOCK_SIZE / 4] = {};
    };
    const PEffect& ashes;
    PEffectSettings settings = {};
    std::vector<Emitter> emitters;
    PParticleQuadBlock axes = {{1, 0, 0, 0}, {0, 1, 0, 0}};
};

// ---------------------------------------------------------------------------------------------------------
// The engine

struct Scene {
    PDatabase* database = nullptr;
    PRootNode* root = nullptr;
    PCameraNode* camera = nullptr;
    std::vector<PParticleModifierNetworkInstance*> instances;
    std::vector<std::vector<uint8_t>> buffers;
    uint32_t stamp = 0;
    float time = 1.0f;
};

// 300 emitters on a grid in front of the camera, emitting enough to stay full; a material of the particle
// programs when shaders are given (the GL pair), else one whose vertex program only declares the quad streams.
Scene buildScene(PShaderInstance* (*material)(PDatabase*)) {
    Scene scene;
    PResult result = PE_NO_ERROR;
    const PDatabaseKey id = PDatabase::createDatabase("particleBench", "file:.", &result);
    Bench::mustSucceed(result);
    scene.database = PLinkResolver::findDatabase(id);
    scene.root = scene.database->createObject<PRootNode>("world", &result);
    Bench::mustSucceed(result);
    Bench::mustSucceed(scene.database->addScene(scene.root));
    scene.camera = scene.database->createObject<PCameraNode>("camera", &result);
    Bench::mustSucceed(result);
    Bench::mustSucceed(scene.root->appendChild(scene.camera));
    scene.camera->setLocalMatrix(placed(0.0f, 0.0f, 30.0f));
    scene.camera->setFarPlane(200.0f);
    PShaderInstance* shader = material(scene.database);
    const PParticleModifier* ashes = static_cast<const PParticleModifier*>(
        PParticleModifierMixin::find(PParticleModifierMixin::findByName("ashesModifier")));
    Bench::mustSucceed(ashes != nullptr && shader != nullptr);
    const PModifier* quads = &PParticleKernels::rotatedQuadExplode;
    for (uint32_t e = 0; e < EMITTERS; e++) {
        PVisibleParticleEmitterNode* node = Extra::createParticleEmitterNode(
            scene.database, ashes, &quads, 1, 0, scene.root, PARTICLES, PACKET, shader, &result);
        Bench::mustSucceed(result);
        node->setLocalMatrix(placed((float)(e % 20) * 2.0f - 19.0f, (float)(e / 20) * 2.0f - 15.0f, 0.0f));
        Bench::mustSucceed(node->setEmissionRate(200.0f));
        PParticleModifierNetworkInstance* instance =
            castTo<PParticleModifierNetworkInstance>(node->getRenderInstanceList());
        Bench::mustSucceed(instance != nullptr && instance->isBuilt());
        scene.instances.push_back(instance);
        scene.buffers.emplace_back(instance->getVertexBytesNeeded() + 16);
    }
    return scene;
}

PShaderInstance* declaredMaterial(PDatabase* database) {
    PShaderGroup* group = database->createObject<PShaderGroup>("particleLook", nullptr);
    PShaderInstance* material = database->createObject<PShaderInstance>("particleMaterial", nullptr);
    Bench::mustSucceed(group != nullptr && material != nullptr);
    Bench::mustSucceed(group->setStreamCount(3));
    Bench::mustSucceed(group->setStreamDefinition(0, "ParticleQuadPosition", &PParticleStreamTypes::quadPosition));
    Bench::mustSucceed(group->setStreamDefinition(1, "ParticleQuadColor", &PParticleStreamTypes::quadColor));
    Bench::mustSucceed(group->setStreamDefinition(2, "ST", &PRenderDataType::st));
    Bench::mustSucceed(material->setShaderGroup(group));
    return material;
}

// One frame of processing as the render queue runs it: every instance prepared and started, the pool kicked,
// each waited for. Answers the main thread's CPU seconds.
double processFrame(Scene& scene) {
    scene.time += STEP;
    PTimeController::setGlobalTime(scene.time);
    Bench::mustSucceed(PScratchAllocator::get().newFrame());
    const double start = threadSeconds();
    scene.stamp++;
    for (size_t i = 0; i < scene.instances.size(); i++) {
        PParticleModifierNetworkInstance* instance = scene.instances[i];
        Bench::mustSucceed(instance->updateForTraversal(scene.stamp, scene.camera));
        Bench::mustSucceed(instance->startProcessing(nullptr, scene.buffers[i].data(), nullptr));
    }
    if (PThreadPoolQueued* pool = PThreadPool::getQueuedPool()) {
        pool->kick();
    }
    for (PParticleModifierNetworkInstance* instance : scene.instances) {
        while (!instance->isProcessingFinished(nullptr)) {
        }
    }
    return threadSeconds() - start;
}

const int FRAMES = 10;                          // frames a round

// The engine's frames with the given workers against the serial loop; the main thread's time per emitter.
void engineRounds(int32_t workers) {
    PEngineRuntime engine;
    engine.setWorkerCount(workers);
    Bench::mustSucceed(engine.start());
    {
        Scene scene = buildScene(declaredMaterial);
        for (int f = 0; f < 150; f++) { // every emitter full
            (void)processFrame(scene);
        }
        SerialLoop loop;
        double mainSeconds = 0;
        int frames = 0;
        const std::string name = workers == 0 ? "inline" : std::to_string(workers) + " workers";
        Bench::Rounds rounds(Bench::Rounds::WALL);
        rounds.add(name, [&] {
            for (int f = 0; f < FRAMES; f++, frames++) {
                mainSeconds += processFrame(scene);
            }
        });
        // Whatever died comes back between the serial frames, outside the timing.
        rounds.add(
            "serial loop",
            [&] {
                for (int f = 0; f < FRAMES; f++) {
                    loop.frame(0);
                }
            },
            [&] { loop.frame(PARTICLES); });
        rounds.run(21);
        std::printf("%u emitters of %u particles, %s: %.0f particles per ms, the main thread %.3f us per emitter "
                    "(%d frames a round):\n",
                    EMITTERS, PARTICLES, name.c_str(), EMITTERS * PARTICLES * FRAMES / (rounds.seconds(name) * 1e3),
                    mainSeconds / frames / EMITTERS * 1e6, FRAMES);
        rounds.printRatio(name, "serial loop");
        Bench::mustSucceed(PLinkResolver::deleteDatabase(scene.database->getId()));
    }
    engine.stop();
}

// ---------------------------------------------------------------------------------------------------------
// The GL frame

// The game's particle vertex program; a fragment program of its own shades each quad as a soft disc, so the
// frame needs no sprite texture.
PShaderInstance* shadedMaterial(PDatabase* database) {
    const char* vertexText = Tools::ShaderSources::find("QUADPARTICLERENDERVERT.CGV");
    Bench::mustSucceed(vertexText != nullptr);
    static const char fragmentText[] = R"CG(float4 main(float4 colour : COLOR0, float2 uv : TEXCOORD0) : COLOR
{
    return colour * (1.0 - length(uv - 0.5) * 2.0);
}
)CG";
    PShaderGroup* group = Tools::addProgramGroup(database, "particleLook", "v", vertexText, "f", fragmentText);
    Bench::mustSucceed(group != nullptr);
    group->getPass(0)->setDepthMask(false);
    group->getPass(0)->setBlend(true, 6, 1);
    PShaderInstance* material = database->createObject<PShaderInstance>("particleMaterial", nullptr);
    Bench::mustSucceed(material != nullptr && material->setShaderGroup(group) == PE_NO_ERROR);
    return material;
}

// The GL frame with and without the emitters, interleaved (the emitters' nodes enabled or not before each).
void glRounds() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    PSDLGLSettings settings;
    settings.width = 640;
    settings.height = 360;
    std::unique_ptr<PSDLGLContext> window(PSDLGLContext::create(settings));
    Bench::mustSucceed(window != nullptr);
    PEngineRuntime engine;
    engine.setWorkerCount(4);
    Bench::mustSucceed(engine.start());
    PCoreGLRenderInterface* gl = PMemory::create<PCoreGLRenderInterface>();
    PRenderWindowRecord record = window->getWindowRecord();
    gl->initialiseContext(&record);
    gl->setViewport(0, 0, settings.width, settings.height);
    {
        Scene scene = buildScene(shadedMaterial);
        Bench::mustSucceed(Extra::bindAllShadersAndSources(gl));
        auto frame = [&] {
            scene.time += STEP;
            PTimeController::setGlobalTime(scene.time);
            Bench::mustSucceed(PScratchAllocator::get().newFrame());
            Bench::mustSucceed(gl->beginScene(3));
            Bench::mustSucceed(Extra::renderNode(gl, scene.root, scene.camera, 0xFFFFFFFFu, nullptr));
            Bench::mustSucceed(gl->endScene());
            glFinish();
        };
        auto show = [&](bool shown) {
            for (PParticleModifierNetworkInstance* instance : scene.instances) {
                Bench::mustSucceed(instance->getRenderNode()->setEnabled(shown));
            }
        };
        for (int f = 0; f < 150; f++) {
            frame();
        }
        Bench::Rounds rounds(Bench::Rounds::WALL);
        rounds.add("GL frame, 300 emitters", frame, [&] { show(true); });
        rounds.add("GL frame, no emitters", frame, [&] { show(false); });
        rounds.run(31);
        std::printf("a 640 x 360 GL frame on llvmpipe, 4 workers:\n");
        rounds.printRatio("GL frame, 300 emitters", "GL frame, no emitters");
        Bench::mustSucceed(PLinkResolver::deleteDatabase(scene.database->getId()));
    }
    PMemory::destroy(gl);
    engine.stop();
}

} // namespace

int main() {
    for (const int32_t workers : {0, 2, 4, 8}) {
        engineRounds(workers);
    }
    glRounds();
    return 0;
}
