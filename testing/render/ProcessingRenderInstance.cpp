/*
 * Fills the memory given to an instance with a known byte and checks at draw time that the byte is
 * still there. startProcessing notes the places and clears the processed mark, then process runs
 * on the pool or in the caller and sets the mark again. draw does not wait for the mark, so the
 * caller has to ask isProcessingFinished first.
 */
#include "testing/render/ProcessingRenderInstance.h"

#include <cstring>

#include "engine/core/platform/PAtomic.h"
#include "engine/core/threads/PThreadPoolQueued.h"

namespace VRDX::Testing {

std::vector<std::string>* ProcessingRenderInstance::log = nullptr;
uint32_t ProcessingRenderInstance::clock = 0;
PElementType ProcessingRenderInstance::staticType("PROCESSINGINSTANCE",
                                                  &PObject::createFunction<ProcessingRenderInstance>,
                                                  &PRenderInstance::staticType, nullptr, 0);

void ProcessingRenderInstance::Job::execute(void*, uint32_t) {
    instance->process();
}

void ProcessingRenderInstance::setNeeds(uint32_t vertexBytes, int32_t indexCount) {
    vertexBytesNeeded = vertexBytes;
    indexCountNeeded = indexCount;
}

PResult ProcessingRenderInstance::rebuild() {
    rebuilds++;
    return PRenderInstance::rebuild();
}

// A positive count means 4-byte indices and a negative one 2-byte indices: 6 gives 24 bytes, -6
// gives 12 and 0 gives none. Widening before the negation keeps the lowest int32_t from
// overflowing.
static size_t indexBytes(int32_t count) {
    return count > 0 ? 4 * (size_t)count : 2 * (size_t)-(int64_t)count;
}

void ProcessingRenderInstance::process() {
    const int pattern = getID()[0];
    if (vertexPlace != nullptr) {
        std::memset(vertexPlace, pattern, vertexBytesNeeded);
    }
    if (indexPlace != nullptr) {
        std::memset(indexPlace, pattern, indexBytes(indexCountNeeded));
    }
    // Comes after both fills: set earlier, the mark would report places that are still being
    // written.
    atomicStore(&processed, 1);
}

bool ProcessingRenderInstance::holdsPattern() const {
    const uint8_t pattern = (uint8_t)getID()[0];
    const uint8_t* vertices = (const uint8_t*)vertexPlace;
    const uint8_t* indices = (const uint8_t*)indexPlace;
    for (size_t i = 0; vertices != nullptr && i < vertexBytesNeeded; i++) {
        if (vertices[i] != pattern) {
            return false;
        }
    }
    for (size_t i = 0; indices != nullptr && i < indexBytes(indexCountNeeded); i++) {
        if (indices[i] != pattern) {
            return false;
        }
    }
    return true;
}

bool ProcessingRenderInstance::startProcessing(PRenderInterface*, void* vertices, void* indices) {
    starts++;
    startTick = ++clock;
    vertexPlace = vertices;
    indexPlace = indices;
    if (refuseStart) {
        return false;
    }
    // Cleared before the submit, since a worker may finish at once and a later clear would wipe
    // out its mark.
    atomicStore(&processed, 0);
    job.instance = this;
    if (pool == nullptr || pool->submit(&job) != PE_NO_ERROR) {
        process();
    }
    return true;
}

bool ProcessingRenderInstance::isProcessingFinished(PRenderInterface*) {
    return atomicLoad(&processed) != 0;
}

bool ProcessingRenderInstance::draw(PRenderInterface*) {
    draws++;
    drawTick = ++clock;
    // Once false, intact stays false, and later draws skip the check.
    intact = intact && holdsPattern();
    if (log != nullptr) {
        log->push_back(std::string("draw ") + getID());
    }
    if (onDraw) {
        onDraw(this);
    }
    return drawResult;
}

} // namespace VRDX::Testing
