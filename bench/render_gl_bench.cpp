// Draw-call overhead of the OpenGL render interface: 10,000 small indexed draws (100 index sources of one
// quad each, drawn 100 times) through drawIndexSource against the same draws as raw GL calls (bind the
// source's element buffer, glDrawRangeElements). Both draw into the same headless window (SDL's offscreen
// driver unless SDL_VIDEODRIVER says otherwise) and finish the frame with glFinish. Both run in interleaved
// rounds of wall-clock time (the driver draws on threads of its own); the last line is the interface's time as
// a ratio of the raw calls'.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/gl/PUtilityCoreGL.h"
#include "platform/gl/PSDLGLContext.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/render/RenderRecords.h"
#include "bench/BenchRounds.h"

using namespace VRDX;

namespace {

// Builds a grid of small quads once, then times the same draws along two paths that share one
// context, one vertex stream and one set of index sources. main opens the database and fills a
// Scene through buildScene, and RunRounds reaches that scene through the file's global pointer.
// The raw path takes its buffer names and index ranges from the sources, so both paths draw the
// same triangles and the ratio shows only what the interface adds.
constexpr uint32_t SOURCES = 100;
constexpr uint32_t REPEATS = 100;
// SOURCES has to equal (GRID - 1) squared, here 10 x 10, because buildScene makes one source for
// each quad of the grid.
constexpr uint32_t GRID = 11; // 11 x 11 vertices: 100 quads

struct Scene {
    std::unique_ptr<PSDLGLContext> context;
    PCoreGLRenderInterface* gl = nullptr;
    // Created by the database and not freed here; buffers[i] is the GL name of the element buffer
    // behind sources[i], looked up once so that the raw loop does no lookup while timed.
    PRenderIndexSource* sources[SOURCES] = {};
    GLuint buffers[SOURCES] = {};
};

// Set before buildScene runs and cleared before the Scene it points to goes out of scope; the
// timed lambdas read it.
Scene* scene = nullptr;

// Returns false at the first step that fails and leaves what was already built in into, so the
// caller has to destroy into->gl on failure too.
bool buildScene(Scene* into, PDatabase* database) {
    PSDLGLSettings settings;
    settings.width = 64;
    settings.height = 64;
    into->context.reset(PSDLGLContext::create(settings));
    if (into->context == nullptr) {
        std::fprintf(stderr, "no GL context: %s\n", PSDLGLContext::getLastError());
        return false;
    }
    PUtilityCoreGL::updateFloatTextureFlag();
    into->gl = PMemory::create<PCoreGLRenderInterface>();
    PRenderWindowRecord record = into->context->getWindowRecord();
    into->gl->initialiseContext(&record);
    into->gl->setViewport(0, 0, 64, 64);
    if (into->gl->setDepthTest(false, 2) != PE_NO_ERROR) {
        return false;
    }

    PDataBlock* block = database->createObject<PDataBlock>("grid", nullptr);
    if (block == nullptr || block->initialiseSingleStream(GRID * GRID, getDataTypeInfo(DATA_TYPE_FLOAT2),
                                                          &PRenderDataType::vertex) != PE_NO_ERROR) {
        return false;
    }
    float* positions = (float*)block->getData();
    for (uint32_t y = 0; y < GRID; y++) {
        for (uint32_t x = 0; x < GRID; x++) {
            // Maps 0..10 to -1..1, so the grid fills clip space: x = 0 gives -1, x = 5 gives 0 and
            // x = 10 gives 1.
            positions[(y * GRID + x) * 2] = (float)x / (GRID - 1) * 2 - 1;
            positions[(y * GRID + x) * 2 + 1] = (float)y / (GRID - 1) * 2 - 1;
        }
    }
    PRenderStream* stream = database->createObject<PRenderStream>("gridStream", nullptr);
    if (stream == nullptr || stream->setDataBlock(block, 0, PLinkHandler::getDefault()) != PE_NO_ERROR) {
        return false;
    }
    // Bound once, since neither timed loop sets a vertex array.
    into->gl->bindArrayFromStream(GL_VERTEX_ARRAY, stream);
    for (uint32_t i = 0; i < SOURCES; i++) {
        // Lower corner of quad i, skipping the last vertex of each row, which starts no quad: i =
        // 37 is row 3, column 7, so 3 * 11 + 7 = 40, and its triangles are 40, 41, 51 and 41, 52,
        // 51. The largest index, 120, fits 16 bits easily.
        const uint16_t corner = (uint16_t)((i / (GRID - 1)) * GRID + i % (GRID - 1));
        const uint16_t quad[6] = {corner, (uint16_t)(corner + 1), (uint16_t)(corner + GRID),
                                  (uint16_t)(corner + 1), (uint16_t)(corner + GRID + 1), (uint16_t)(corner + GRID)};
        char id[16];
        std::snprintf(id, sizeof(id), "quad%u", i);
        PRenderIndexSource* source = database->createObject<PRenderIndexSource>(id, nullptr);
        if (source == nullptr ||
            source->initialise(getDataTypeInfo(DATA_TYPE_USHORT), 6, PRIMITIVE_TRIANGLES) != PE_NO_ERROR) {
            return false;
        }
        std::memcpy(source->getIndices(), quad, sizeof(quad));
        // The indices were written straight into the source's memory, so the range is worked out
        // afterwards; the raw draws read it back as their minimum and maximum (40 and 52 for quad
        // 37).
        if (source->updateIndexRange() != PE_NO_ERROR) {
            return false;
        }
        into->sources[i] = source;
        into->buffers[i] = static_cast<PCoreGLRenderInterface::PCoreGLBufferBinding*>(source->getBoundData(into->gl))
                               ->buffer;
    }
    return true;
}

void RunRounds() {
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    VRDX::Bench::Rounds rounds(VRDX::Bench::Rounds::WALL);
    rounds.add("drawIndexSource", [] {
        for (uint32_t repeat = 0; repeat < REPEATS; repeat++) {
            for (PRenderIndexSource* source : scene->sources) {
                scene->gl->drawIndexSource(source);
            }
        }
        // Waits until the GPU work is done; otherwise draws still queued would run on into the
        // other subject's time.
        glFinish();
    });
    rounds.add("raw GL draws", [&gl] {
        for (uint32_t repeat = 0; repeat < REPEATS; repeat++) {
            for (uint32_t i = 0; i < SOURCES; i++) {
                const PRenderIndexSource* source = scene->sources[i];
                // Binds on every draw, as consecutive draws use different buffers, and goes past
                // the interface, which is not told of the change.
                gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene->buffers[i]);
                gl.drawRangeElements(GL_TRIANGLES, source->getMinimumIndex(), source->getMaximumIndex(), 6,
                                     GL_UNSIGNED_SHORT, nullptr);
            }
        }
        glFinish();
        // The interface keeps its own element buffer bound between its draws.
        gl.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, scene->gl->getElementBuffer());
    });
    rounds.run(31);
    std::printf("%u small indexed draws a frame:\n", SOURCES * REPEATS);
    rounds.printRatio("drawIndexSource", "raw GL draws");
}

} // namespace

int main() {
    PPlatform::setHeapBehaviour(); // as the game and the viewer have it (their engine runtime sets it)
    // The final 0 keeps a value that is already set in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Testing::registerRenderRecords();
    PUtilityCoreGL::registerModule();
    // Stays 1, the failing exit code, unless the scene was built and the rounds ran.
    int result = 1;
    {
        // Declared before the Scene, so it is destroyed after it.
        Testing::DatabaseRuntime runtime;
        PDatabase* database = Testing::createTestDatabase("bench");
        Scene built;
        scene = &built;
        if (runtime.result == PE_NO_ERROR && database != nullptr && buildScene(&built, database)) {
            RunRounds();
            result = 0;
        }
        // Outside the success branch, because buildScene can fail after creating the interface.
        // The context is made current first, as GL calls need one, and it outlives the interface
        // because built still owns it.
        if (built.gl != nullptr) {
            built.context->makeCurrent();
            PMemory::destroy(built.gl);
        }
        scene = nullptr;
    }
    return result;
}
