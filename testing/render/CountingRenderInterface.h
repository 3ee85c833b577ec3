#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/render/shading/PShaderInterface.h"
#include "testing/render/RecordingShader.h"

namespace VRDX::Testing {

/*
===============================================================================

    CountingRenderInterface

    A render interface for timing the road to the graphics library
    without one: traversal, culling, the render queue and its batches run
    as they do on OpenGL, and what reaches the interface is only counted,
    never logged, so that a long run neither grows nor pays for text.

    It is a ShaderRecordingInterface (one shader context at a time, real
    dynamic buffers, the bindings) whose shaders are CountingShaders and
    whose per-draw operations count into counts: draws (every draw call),
    shader begins, passes bound, shader instances and render instances
    bound, clears and viewport changes. The rarer operations still append
    to the inherited log and events: a caller that runs long clears them
    now and then (reset does it with the counts).

    The render area is width x height (640 x 480 unless set).

        CountingRenderInterface counting;
        Extra::bindAllShadersAndSources(&counting);
        Extra::renderDatabase(database, &counting, 640, 480, ~0u, camera, nullptr);
        counting.counts.draws ...

===============================================================================
*/
class CountingRenderInterface : public ShaderRecordingInterface {
public:
    struct Counts {
        uint64_t draws = 0;
        uint64_t shaderBegins = 0;
        uint64_t passes = 0;
        uint64_t shaderInstances = 0;
        uint64_t renderInstances = 0;
        uint64_t clears = 0;
        uint64_t viewports = 0;
    };

    PShaderInterface* createShader(PShaderGroup* group) override;
    bool clear(uint32_t clearFlags) override;
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void setScissor(int32_t x, int32_t y, int32_t width, int32_t height) override;
    void setClearColour(float red, float green, float blue, float alpha) override;
    PResult getViewportSize(uint32_t* width, uint32_t* height, uint32_t* rowSize) override;
    bool drawArrays(uint32_t primitive, uint32_t first, uint32_t count) override;
    bool drawElements(uint32_t primitive, uint32_t count, uint32_t indexType, const void* indices) override;
    bool drawIndexSource(PRenderIndexSource* source) override;
    bool drawRangeElements(uint32_t primitive, uint32_t lowest, uint32_t highest, uint32_t count,
                           uint32_t indexType, const void* indices) override;
    bool drawArraysRepeated(uint32_t primitive, uint32_t first, uint32_t count, uint32_t instances) override;
    bool drawIndexSourceRepeated(PRenderIndexSource* source, uint32_t instances) override;

    // Counts to zero; the log, the events and the cameras of the contexts made emptied.
    void reset();

    Counts counts;
    uint32_t width = 640;
    uint32_t height = 480;

private:
    std::map<const PShaderGroup*, std::unique_ptr<PShaderInterface>> counting;
};

} // namespace VRDX::Testing
