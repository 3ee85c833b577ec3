/*
 * Writes what a draw does to a shader as lines in one shared list, so that a test can check the
 * order across groups. createShader hands out shaders that append to the interface's events, where
 * the dynamic buffer calls log too. The shaders stay owned by the interface, while a context
 * belongs to the caller until destroyShaderContext, which must come before the next
 * createShaderContext. Buffers need allocateDynamicBuffers before mapDynamicBuffers gives memory.
 */
#include "testing/render/RecordingShader.h"

#include "engine/render/instances/PRenderInstance.h"
#include "engine/render/interface/PShaderContext.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

// A null object or null id becomes "-", because building a std::string from a null pointer is
// undefined.
static std::string idOf(const PObject* object) {
    return object != nullptr && object->getID() != nullptr ? object->getID() : "-";
}

void RecordingShader::note(const std::string& event) {
    if (log != nullptr) {
        log->push_back(event);
    }
}

uint32_t RecordingShader::beginShader(PShaderContext*, uint32_t traversalId) {
    lastTraversalId = traversalId;
    note("begin " + idOf(group));
    return group->getPassCount();
}

// With configuration mask 1, a context mask of 3 gives 1 and the pass is enabled; a mask of 2
// gives 0 and it is not.
bool RecordingShader::isPassEnabled(PShaderContext* context, uint32_t pass) {
    const PShaderGroupPass* record = group->getPass(pass);
    return record != nullptr && (record->getPassConfigMask() & context->getPassMask()) != 0;
}

// The event goes in before the answer, so a refused pass still shows in the log.
bool RecordingShader::bindPass(PShaderContext*, uint32_t pass) {
    note("pass " + idOf(group) + " " + std::to_string(pass));
    return !refusePass;
}

bool RecordingShader::bindShaderInstance(PShaderContext*, PShaderInstance* instance) {
    note("bindSI " + idOf(instance));
    return true;
}

bool RecordingShader::bindRenderInstance(PShaderContext*, PRenderInstance* instance) {
    note("bindRI " + idOf(instance));
    return !refuseRenderInstance;
}

bool RecordingShader::bindStreams(PShaderContext*, PRenderInstance* instance) {
    note("streams " + idOf(instance));
    return !refuseStreams;
}

bool RecordingShader::unbindStreams(PShaderContext*, PRenderInstance* instance) {
    note("unstreams " + idOf(instance));
    return true;
}

bool RecordingShader::unbindRenderInstance(PShaderContext*, PRenderInstance* instance) {
    note("unbindRI " + idOf(instance));
    return true;
}

bool RecordingShader::unbindShaderInstance(PShaderContext*, PShaderInstance* instance) {
    note("unbindSI " + idOf(instance));
    return true;
}

bool RecordingShader::endPass(PShaderContext*, uint32_t pass) {
    note("end " + idOf(group) + " " + std::to_string(pass));
    return true;
}

bool RecordingShader::endShader(PShaderContext*) {
    note("endShader " + idOf(group));
    return true;
}

// operator[] puts an empty pointer in the map on first use, which is then filled through the
// reference. Later calls give the same shader, so a test can set its refuse flags before the
// drawing code asks for it.
RecordingShader* ShaderRecordingInterface::shaderOf(PShaderGroup* group) {
    std::unique_ptr<RecordingShader>& shader = shaders[group];
    if (shader == nullptr) {
        shader = std::make_unique<RecordingShader>(group, &events);
    }
    return shader.get();
}

PShaderInterface* ShaderRecordingInterface::createShader(PShaderGroup* group) {
    if (group == nullptr || noShader.count(group) != 0) {
        return nullptr;
    }
    return shaderOf(group);
}

PShaderContext* ShaderRecordingInterface::createShaderContext(PCameraNode* camera, uint32_t passMask) {
    if (contextLive) {
        return nullptr;
    }
    contextLive = true;
    contextsMade++;
    lastPassMask = passMask;
    contextCameras.push_back(camera);
    return new PShaderContext(this, camera, passMask);
}

bool ShaderRecordingInterface::destroyShaderContext(PShaderContext* context) {
    contextLive = false;
    contextsDestroyed++;
    delete context;
    return true;
}

PResult ShaderRecordingInterface::allocateDynamicBuffers(uint32_t vertexBytes, uint32_t indices16,
                                                         uint32_t indices32) {
    events.push_back(join("allocate ", vertexBytes, " ", indices16, " ", indices32));
    // An all-zero request just empties the buffers and passes even when refusing, so a teardown
    // can succeed.
    const bool none = vertexBytes == 0 && indices16 == 0 && indices32 == 0;
    if (refuseDynamicBuffers && !none) {
        return PE_NOT_INITIALIZED;
    }
    // assign may move the memory, so pointers from an earlier map end here. Vertices count in
    // bytes, indices in elements: 64, 6, 0 gives 64 bytes, six 16-bit indices and an empty 32-bit
    // buffer, which maps as null.
    for (int set = 0; set < 2; set++) {
        vertexSets[set].assign(vertexBytes, 0);
        index16Sets[set].assign(indices16, 0);
        index32Sets[set].assign(indices32, 0);
    }
    return PE_NO_ERROR;
}

void ShaderRecordingInterface::mapDynamicBuffers(uint32_t set, void** vertices, uint16_t** indices16,
                                                 uint32_t** indices32) {
    events.push_back(join("map ", set));
    *vertices = set < 2 && !vertexSets[set].empty() ? vertexSets[set].data() : nullptr;
    *indices16 = set < 2 && !index16Sets[set].empty() ? index16Sets[set].data() : nullptr;
    *indices32 = set < 2 && !index32Sets[set].empty() ? index32Sets[set].data() : nullptr;
}

// Copies and clears nothing: what was written stays in the vectors for a test to read.
PResult ShaderRecordingInterface::unmapDynamicBuffers(uint32_t set) {
    events.push_back(join("unmap ", set));
    return set < 2 ? PE_NO_ERROR : PE_OUT_OF_RANGE;
}

} // namespace VRDX::Testing
