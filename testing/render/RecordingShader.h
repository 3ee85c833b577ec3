#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/render/shading/PShaderInterface.h"
#include "testing/render/RecordingRenderInterface.h"

namespace VRDX {
class PShaderGroup;
}

namespace VRDX::Testing {

/*
===============================================================================

    RecordingShader

    A render interface's shader for one group without a graphics library:
    each draw-time operation appends one event to the log it is given
    ("begin G", "pass G 0", "bindSI m", "bindRI ri", "streams ri",
    "unstreams ri", "unbindRI ri", "unbindSI m", "end G 0", "endShader G",
    with G the group's id, m a shader instance's, ri a render instance's)
    and answers success. beginShader answers the group's pass count;
    isPassEnabled is PShader's rule (the pass exists and its pass
    configuration mask shares a bit with the context's pass mask) and
    logs nothing. Knobs: refuseRenderInstance, refuseStreams, refusePass.

    ShaderRecordingInterface is a RecordingRenderInterface whose
    createShader makes one RecordingShader per group (none for the groups
    in noShader) and which makes one shader context at a time, as the
    OpenGL interface does (a second createShaderContext answers null);
    contextsMade and contextsDestroyed count them, contextCameras lists
    their cameras. Its two sets of
    dynamic buffers are real memory ("allocate v i16 i32", "map s",
    "unmap s" in the log); refuseDynamicBuffers makes a non-zero
    allocation fail with PE_NOT_INITIALIZED.

===============================================================================
*/
class RecordingShader : public PShaderInterface {
public:
    RecordingShader(PShaderGroup* group, std::vector<std::string>* log) : group(group), log(log) {}

    uint32_t beginShader(PShaderContext* context, uint32_t traversalId) override;
    bool isPassEnabled(PShaderContext* context, uint32_t pass) override;
    bool bindPass(PShaderContext* context, uint32_t pass) override;
    bool bindShaderInstance(PShaderContext* context, PShaderInstance* instance) override;
    bool bindRenderInstance(PShaderContext* context, PRenderInstance* instance) override;
    bool bindStreams(PShaderContext* context, PRenderInstance* instance) override;
    bool unbindStreams(PShaderContext* context, PRenderInstance* instance) override;
    bool unbindRenderInstance(PShaderContext* context, PRenderInstance* instance) override;
    bool unbindShaderInstance(PShaderContext* context, PShaderInstance* instance) override;
    bool endPass(PShaderContext* context, uint32_t pass) override;
    bool endShader(PShaderContext* context) override;

    bool refuseRenderInstance = false;
    bool refuseStreams = false;
    bool refusePass = false;
    uint32_t lastTraversalId = 0;

private:
    void note(const std::string& event);

    PShaderGroup* group;
    std::vector<std::string>* log;
};

class ShaderRecordingInterface : public RecordingRenderInterface {
public:
    PShaderInterface* createShader(PShaderGroup* group) override;
    PShaderContext* createShaderContext(PCameraNode* camera, uint32_t passMask) override;
    bool destroyShaderContext(PShaderContext* context) override;
    PResult allocateDynamicBuffers(uint32_t vertexBytes, uint32_t indices16, uint32_t indices32) override;
    void mapDynamicBuffers(uint32_t set, void** vertices, uint16_t** indices16, uint32_t** indices32) override;
    PResult unmapDynamicBuffers(uint32_t set) override;

    RecordingShader* shaderOf(PShaderGroup* group); // made on first use

    std::vector<std::string> events;
    std::set<const PShaderGroup*> noShader;
    uint32_t contextsMade = 0;
    uint32_t contextsDestroyed = 0;
    uint32_t lastPassMask = 0;
    std::vector<PCameraNode*> contextCameras; // of every context made, in order
    bool refuseDynamicBuffers = false;
    std::vector<uint8_t> vertexSets[2];
    std::vector<uint16_t> index16Sets[2];
    std::vector<uint32_t> index32Sets[2];

private:
    std::map<const PShaderGroup*, std::unique_ptr<RecordingShader>> shaders;
    bool contextLive = false;
};

} // namespace VRDX::Testing
