/*
 * Keeps the process-wide list of live render interfaces and supplies the fallback answers for
 * operations a back end does not override. Construction links an object at the head under a fresh
 * serial, destruction unlinks it, and find turns a stored serial back into a pointer. The
 * fallbacks touch no state, except that setting both stencil faces forwards to the back end's own
 * setStencil.
 */
#include "engine/render/interface/PRenderInterface.h"

namespace VRDX {

PElementType PRenderInterface::staticType(&PBase::staticType);

// Both variables are constant-initialised, so an interface constructed during another unit's
// static initialisation already finds a usable list and counter.
static PRenderInterface* firstInterface = nullptr;
static uint32_t nextSerial = 1;

PRenderInterface::PRenderInterface() : serial(nextSerial++) {
    next = firstInterface;
    firstInterface = this;
}

PRenderInterface::~PRenderInterface() {
    // The link is the address of the pointer leading to the current entry: the head itself or the
    // previous entry's next. Removing the head therefore needs no special case. With the list C,
    // B, A, destroying B makes C's next point to A.
    for (PRenderInterface** link = &firstInterface; *link != nullptr; link = &(*link)->next) {
        if (*link == this) {
            *link = next;
            return;
        }
    }
}

PRenderInterface* PRenderInterface::find(uint32_t wanted) {
    for (PRenderInterface* renderInterface = firstInterface; renderInterface != nullptr;
         renderInterface = renderInterface->next) {
        // Comparing serials rather than addresses matters because a new interface may occupy the
        // memory of a destroyed one.
        if (renderInterface->serial == wanted) {
            return renderInterface;
        }
    }
    return nullptr;
}

PRenderInterface* PRenderInterface::getFirst() {
    return firstInterface;
}

PRenderBinding* PRenderInterface::createRenderInstanceBinding(PRenderInstance*) {
    return nullptr;
}

PRenderBinding* PRenderInterface::uploadRenderInstance(PRenderInstance*, PRenderBinding*, uint32_t) {
    return nullptr;
}

void PRenderInterface::releaseRenderInstanceBinding(PRenderBinding*) {
}

bool PRenderInterface::beginScene(uint32_t) {
    return true;
}

bool PRenderInterface::endScene() {
    return true;
}

bool PRenderInterface::drawIndexSourceInstanced(PRenderIndexSource*, uint32_t) {
    return true;
}

PResult PRenderInterface::convertTargetsToTextures(PTexelConverter* const*, uint32_t, PTexture* const*,
                                                   uint32_t, PTexture* const*, uint32_t, uintptr_t, uintptr_t,
                                                   uint32_t) {
    return PE_UNSUPPORTED;
}

PResult PRenderInterface::convertTargetToTexture(PTexelConverter*, PTexture*, PTexture*, uintptr_t, uintptr_t,
                                                 uint32_t, uint32_t) {
    return PE_UNSUPPORTED;
}

PRenderObjectCounts PRenderInterface::getLiveObjects() const {
    // Value initialisation applies the member defaults, so every count is zero.
    return {};
}

PResult PRenderInterface::beginSampleCount() {
    return PE_UNSUPPORTED;
}

PResult PRenderInterface::endSampleCount(uint64_t*) {
    return PE_UNSUPPORTED;
}

PResult PRenderInterface::openBatchRecord(void**) {
    return PE_UNSUPPORTED;
}

uintptr_t PRenderInterface::getPacketIndexData(uint32_t, PRenderIndexSource*) {
    return 0;
}

PResult PRenderInterface::closeBatchRecord(void*) {
    return PE_UNSUPPORTED;
}

PResult PRenderInterface::drawPacketStream(uintptr_t) {
    return PE_UNSUPPORTED;
}

void* PRenderInterface::getPacketContext() {
    return nullptr;
}

PResult PRenderInterface::submitPacket(uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                       uintptr_t, uintptr_t) {
    return PE_NO_ERROR;
}

PResult PRenderInterface::reservedOperation67(uintptr_t, uintptr_t) {
    return PE_UNSUPPORTED;
}

PResult PRenderInterface::setStencilBothFaces(bool enable, uint32_t compare, uint32_t reference,
                                              uint32_t mask, uint32_t fail, uint32_t depthFail, uint32_t pass,
                                              uint32_t writeMask) {
    // The seven values go in twice, front group first and then back, and must keep the same order
    // in both groups.
    return setStencil(enable, compare, reference, mask, fail, depthFail, pass, writeMask, compare, reference,
                      mask, fail, depthFail, pass, writeMask);
}

} // namespace VRDX
