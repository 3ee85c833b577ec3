/*
 * Counts what a render run asks of a graphics interface, without drawing anything. createShader
 * gives a group one CountingShader and keeps it in counting; that shader adds to the interface's
 * own counts through a pointer, so shader calls and draw calls end up in the same structure. reset
 * zeroes that structure in place, which keeps the shaders' pointers good.
 */
#include "testing/render/CountingRenderInterface.h"

#include "engine/render/interface/PShaderContext.h"
#include "engine/render/shading/PShaderGroup.h"

namespace VRDX::Testing {

namespace {

// A shader that counts what the batches ask of it into its interface's counts and agrees to everything;
// its passes are the group's, enabled as PShader enables them.
class CountingShader final : public PShaderInterface {
public:
    CountingShader(PShaderGroup* group, CountingRenderInterface::Counts* counts) : group(group), counts(counts) {}

    uint32_t beginShader(PShaderContext*, uint32_t) override {
        counts->shaderBegins++;
        return group->getPassCount();
    }
    // A pass is enabled when it shares a bit with the context's pass mask: a config mask of 6
    // against a pass mask of 4 leaves 4, enabled; 1 against 4 leaves 0, disabled. A pass the group
    // has no record of is disabled.
    bool isPassEnabled(PShaderContext* context, uint32_t pass) override {
        const PShaderGroupPass* record = group->getPass(pass);
        return record != nullptr && (record->getPassConfigMask() & context->getPassMask()) != 0;
    }
    bool bindPass(PShaderContext*, uint32_t) override {
        counts->passes++;
        return true;
    }
    bool bindShaderInstance(PShaderContext*, PShaderInstance*) override {
        counts->shaderInstances++;
        return true;
    }
    bool bindRenderInstance(PShaderContext*, PRenderInstance*) override {
        counts->renderInstances++;
        return true;
    }
    bool bindStreams(PShaderContext*, PRenderInstance*) override { return true; }
    bool unbindStreams(PShaderContext*, PRenderInstance*) override { return true; }
    bool unbindRenderInstance(PShaderContext*, PRenderInstance*) override { return true; }
    bool unbindShaderInstance(PShaderContext*, PShaderInstance*) override { return true; }
    bool endPass(PShaderContext*, uint32_t) override { return true; }
    bool endShader(PShaderContext*) override { return true; }

private:
    PShaderGroup* group;
    CountingRenderInterface::Counts* counts;
};

} // namespace

// A null group, or one listed in noShader, gets no shader and no map entry. Otherwise the map
// keeps ownership, and a second call for the same group returns the same pointer.
PShaderInterface* CountingRenderInterface::createShader(PShaderGroup* group) {
    if (group == nullptr || noShader.count(group) != 0) {
        return nullptr;
    }
    std::unique_ptr<PShaderInterface>& shader = counting[group];
    if (shader == nullptr) {
        shader = std::make_unique<CountingShader>(group, &counts);
    }
    return shader.get();
}

bool CountingRenderInterface::clear(uint32_t) {
    counts.clears++;
    return true;
}

void CountingRenderInterface::setViewport(int32_t, int32_t, int32_t, int32_t) { counts.viewports++; }

void CountingRenderInterface::setScissor(int32_t, int32_t, int32_t, int32_t) {}

void CountingRenderInterface::setClearColour(float, float, float, float) {}

// The parameters are named apart from the members width and height, which would otherwise be
// hidden here. A width of 640 gives a rowSize of 2560.
PResult CountingRenderInterface::getViewportSize(uint32_t* areaWidth, uint32_t* areaHeight, uint32_t* rowSize) {
    *areaWidth = width;
    *areaHeight = height;
    *rowSize = width * 4;
    return PE_NO_ERROR;
}

// The count goes up before the answer, so a draw made to fail through drawResult is counted too.
bool CountingRenderInterface::drawArrays(uint32_t, uint32_t, uint32_t) {
    counts.draws++;
    return drawResult;
}

bool CountingRenderInterface::drawElements(uint32_t, uint32_t, uint32_t, const void*) {
    counts.draws++;
    return drawResult;
}

bool CountingRenderInterface::drawIndexSource(PRenderIndexSource*) {
    counts.draws++;
    return drawResult;
}

bool CountingRenderInterface::drawRangeElements(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, const void*) {
    counts.draws++;
    return drawResult;
}

// One call is one draw whatever its instance count: 100 instances add 1.
bool CountingRenderInterface::drawArraysRepeated(uint32_t, uint32_t, uint32_t, uint32_t) {
    counts.draws++;
    return drawResult;
}

bool CountingRenderInterface::drawIndexSourceRepeated(PRenderIndexSource*, uint32_t) {
    counts.draws++;
    return drawResult;
}

void CountingRenderInterface::reset() {
    counts = Counts();
    log.clear();
    events.clear();
    contextCameras.clear();
}

} // namespace VRDX::Testing
