#include "engine/scene/nodes/PVisibleTraversal.h"

#include "engine/core/platform/PMemory.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PCompileNode.h"

namespace VRDX {

PVisibleTraversal::PVisibleTraversal(PCameraNode* camera, uintptr_t userWord)
    : id(PTraversal::takeTraversalId()), camera(camera), userWord(userWord) {
}

// The arrays of listed records live in this traversal's pages: the records must not keep them. Jobs still
// writing them are finished first.
PVisibleTraversal::~PVisibleTraversal() {
    if (deferredFirst != nullptr) {
        (void)PCompileNode::finishJobs();
    }
    while (deferredFirst != nullptr) {
        PDeferredVisit* record = deferredFirst;
        deferredFirst = record->next;
        releaseDeferred(record);
    }
}

void PVisibleTraversal::nodeInView(PNode*, uintptr_t) {
}

void PVisibleTraversal::renderInstanceList(PRenderInstance*) {
}

void PVisibleTraversal::copyCameraMatrices() {
    if (camera != nullptr) {
        projection = camera->getProjectionMatrix();
        viewProjection = camera->getViewProjectionMatrix();
    }
}

void PVisibleTraversal::resetClipRectangle() {
    clipRectangle[0] = -1.0f;
    clipRectangle[1] = -1.0f;
    clipRectangle[2] = 1.0f;
    clipRectangle[3] = 1.0f;
}

void PVisibleTraversal::addDeferred(PDeferredVisit* record) {
    record->next = nullptr;
    (deferredLast != nullptr ? deferredLast->next : deferredFirst) = record;
    deferredLast = record;
    deferredCount++;
}

void PVisibleTraversal::releaseDeferred(PDeferredVisit* record) {
    if (record->heap != 0) {
        PMemory::free(record);
    } else {
        record->output = nullptr;
        record->next = nullptr;
    }
}

void PVisibleTraversal::flushDeferred() {
    (void)PCompileNode::finishJobs();
    PDeferredVisit* record = deferredFirst;
    deferredFirst = nullptr;
    deferredLast = nullptr;
    deferredCount = 0;
    while (record != nullptr) {
        PDeferredVisit* next = record->next;
        uintptr_t* pairs = record->output;
        for (uint32_t j = 1; pairs[2 * j] != 0; j++) {
            PNode* node = (PNode*)pairs[2 * j];
            const uintptr_t argument = pairs[2 * pairs[2 * j + 1] + 1];
            node->setInView(false);
            node->setFrameStamp(id);
            pairs[2 * j + 1] = node->renderVisible(argument, this);
        }
        releaseDeferred(record);
        record = next;
    }
}

} // namespace VRDX
