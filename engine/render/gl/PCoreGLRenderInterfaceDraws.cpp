/*
 * Turns draw requests into GL draw calls and reports whether GL accepted them. A draw translates
 * its primitive code, sends the held varying and render states, clears old GL errors, draws, and
 * takes the error flag as its result. Vertex data is bound beforehand from render streams, either
 * to fixed-function arrays or to varyings, whose records move between a free list and an active
 * list. The repeated draws walk the active list before each instance and feed the per-instance
 * streams in as constant values.
 */
#include "engine/core/base/PPrint.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/gl/PCoreGLRenderState.h"

// Draw calls, fixed-function arrays and Cg varyings from render streams, and the repeated draws that step
// per-instance streams.

namespace VRDX {

// A code other than the two named here is drawn as 16-bit indices; no error is raised for it.
static GLenum toIndexType(uint32_t indexType) {
    return indexType == DATA_TYPE_UINT    ? GL_UNSIGNED_INT
           : indexType == DATA_TYPE_UCHAR ? GL_UNSIGNED_BYTE
                                          : GL_UNSIGNED_SHORT;
}

// Ends a draw that drained the error flag beforehand, so an error found here belongs to that draw.
// Point sprites go off again so that later points are not drawn as sprites.
bool PCoreGLRenderInterface::finishDraw(bool pointSprite) {
    if (pointSprite) {
        glDisable(GL_POINT_SPRITE_ARB);
    }
    return glGetError() == GL_NO_ERROR;
}

void PCoreGLRenderInterface::applyHeldStates() {
    if (varyingCalls.applyHeldStates != nullptr) {
        varyingCalls.applyHeldStates();
    }
    sendHeldRenderStates();
}

void PCoreGLRenderInterface::applyDrawStates(bool pointSprite) {
    if (varyingCalls.applyHeldStates != nullptr) {
        varyingCalls.applyHeldStates();
    }
    // The point-sprite coordinate replacement matters to point sprites alone: it stays held until one.
    sendHeldRenderStates(pointSprite ? ~0u : ~(uint32_t)STATE_POINT_SPRITE);
}

bool PCoreGLRenderInterface::drawArrays(uint32_t primitive, uint32_t first, uint32_t count) {
    GLenum mode = 0;
    bool pointSprite = false;
    if (!toGLPrimitive(primitive, &mode, &pointSprite)) {
        return false;
    }
    applyDrawStates(pointSprite);
    // The drain comes after the states are sent and before the draw: errors left by state changes
    // or earlier calls are thrown away and cannot make this draw report failure.
    drainGLErrors();
    if (pointSprite) {
        glEnable(GL_POINT_SPRITE_ARB);
    }
    glDrawArrays(mode, (GLint)first, (GLsizei)count);
    return finishDraw(pointSprite);
}

bool PCoreGLRenderInterface::drawElements(uint32_t primitive, uint32_t count, uint32_t indexType,
                                          const void* indices) {
    GLenum mode = 0;
    bool pointSprite = false;
    if (!toGLPrimitive(primitive, &mode, &pointSprite)) {
        return false;
    }
    GLuint buffer = 0;
    const void* pointer = indices;
    // A successful lookup supplies the buffer and the pointer to use with it. Otherwise buffer 0
    // is bound, because GL takes the pointer as a byte offset while an element buffer is bound and
    // would misread a client address.
    if (!findDynamicIndexHalf(indices, &buffer, &pointer)) {
        buffer = 0;
        pointer = indices;
    }
    bindElementBuffer(buffer);
    applyDrawStates(pointSprite);
    drainGLErrors();
    if (pointSprite) {
        glEnable(GL_POINT_SPRITE_ARB);
    }
    glDrawElements(mode, (GLsizei)count, toIndexType(indexType), pointer);
    return finishDraw(pointSprite);
}

bool PCoreGLRenderInterface::drawRangeElements(uint32_t primitive, uint32_t lowest, uint32_t highest,
                                               uint32_t count, uint32_t indexType, const void* indices) {
    GLenum mode = 0;
    bool pointSprite = false;
    if (!toGLPrimitive(primitive, &mode, &pointSprite)) {
        return false;
    }
    // Client memory leaves the element buffer as it is: callers passing client memory unbind it first.
    GLuint buffer = 0;
    const void* pointer = indices;
    if (findDynamicIndexHalf(indices, &buffer, &pointer)) {
        bindElementBuffer(buffer);
    }
    applyDrawStates(pointSprite);
    drainGLErrors();
    if (pointSprite) {
        glEnable(GL_POINT_SPRITE_ARB);
    }
    const GLenum type = toIndexType(indexType);
    if (PCoreGLExtensions::entries.drawRangeElements != nullptr) {
        PCoreGLExtensions::entries.drawRangeElements(mode, lowest, highest, (GLsizei)count, type, pointer);
    } else {
        glDrawElements(mode, (GLsizei)count, type, pointer);
    }
    return finishDraw(pointSprite);
}

// One glDrawElements or glDrawRangeElements of the source's indices at pointer.
static void drawIndices(const PRenderIndexSource* source, GLenum mode, GLenum type, const void* pointer) {
    const GLsizei count = (GLsizei)source->getCount();
    // Equal bounds, such as 0 and 0, take the plain call: as a range they would promise GL that
    // each index is that one vertex.
    if (source->getMinimumIndex() == source->getMaximumIndex() ||
        PCoreGLExtensions::entries.drawRangeElements == nullptr) {
        glDrawElements(mode, count, type, pointer);
    } else {
        PCoreGLExtensions::entries.drawRangeElements(mode, source->getMinimumIndex(), source->getMaximumIndex(),
                                                     count, type, pointer);
    }
}

// Draws from the first place the indices are found: a dynamic buffer, then the source's own GL
// buffer, then client memory. If that draw raises a GL error, the indices are drawn again from
// client memory and the second result counts.
bool PCoreGLRenderInterface::drawIndexSourceOnce(PRenderIndexSource* source) {
    GLenum mode = 0;
    bool pointSprite = false;
    const PDataTypeInfo* format = source->getFormat();
    if (format == nullptr || !toGLPrimitive(source->getPrimitive(), &mode, &pointSprite)) {
        return false;
    }
    const void* indices = source->getIndices();
    GLuint buffer = 0;
    const void* pointer = nullptr;
    bool ownBuffer = false;
    if (!findDynamicIndexHalf(indices, &buffer, &pointer)) {
        PRenderBinding* binding = nullptr;
        // An automatic source gets its binding through getBoundData; another has its existing
        // record uploaded here first. With no record or no data for this interface, binding stays
        // null and client memory is used.
        if (source->isAutomaticBind()) {
            binding = source->getBoundData(this);
        } else if (PBoundRecord* record = source->findBoundRecord(getSerial());
                   record != nullptr && record->data != nullptr) {
            source->uploadBoundData(this, record);
            binding = record->data;
        }
        ownBuffer = binding != nullptr;
        buffer = ownBuffer ? static_cast<PCoreGLBufferBinding*>(binding)->buffer : 0;
        pointer = ownBuffer ? nullptr : indices;
    }
    if (buffer == 0 && pointer == nullptr) {
        return false; // no indices anywhere: GL would read client address 0
    }
    // Restart is client state that outlives the draw, so it is turned off again at the end. Left
    // on, later draws would cut their primitives at this source's restart value.
    const bool restart = source->isPrimitiveRestart() && PCoreGLExtensions::entries.primitiveRestartIndexNV != nullptr;
    if (restart) {
        glEnableClientState(GL_PRIMITIVE_RESTART_NV);
        PCoreGLExtensions::entries.primitiveRestartIndexNV(source->getRestartValue());
    }
    bindElementBuffer(buffer);
    const uint32_t base = format->baseTypeId;
    // Byte indices are drawn as shorts from the source's own buffer, but as bytes from a dynamic
    // buffer or client memory. That is why the retry below picks its type anew.
    const GLenum type = base == DATA_TYPE_UINT    ? GL_UNSIGNED_INT
                        : base == DATA_TYPE_UCHAR ? (ownBuffer ? GL_UNSIGNED_SHORT : GL_UNSIGNED_BYTE)
                                                  : GL_UNSIGNED_SHORT;
    applyDrawStates(pointSprite);
    drainGLErrors();
    if (pointSprite) {
        glEnable(GL_POINT_SPRITE_ARB);
    }
    drawIndices(source, mode, type, pointer);
    bool drawn = glGetError() == GL_NO_ERROR;
    // The element buffer is unbound so that GL reads indices as a client address. With no client
    // copy the failure stands.
    if (!drawn) {
        bindElementBuffer(0);
        if (indices != nullptr) {
            drawIndices(source, mode, base == DATA_TYPE_UCHAR ? GL_UNSIGNED_BYTE : type, indices);
            drawn = glGetError() == GL_NO_ERROR;
        }
    }
    if (pointSprite) {
        glDisable(GL_POINT_SPRITE_ARB);
    }
    if (restart) {
        glDisableClientState(GL_PRIMITIVE_RESTART_NV);
    }
    return drawn;
}

bool PCoreGLRenderInterface::drawIndexSource(PRenderIndexSource* source) {
    return source != nullptr && drawIndexSourceOnce(source);
}

// Rewinds the per-instance records to their first element and turns their arrays off, so the
// varying takes the constant set before each instance instead of reading per vertex. Clearing
// enabled makes unbindStreamParameter skip a second disable.
void PCoreGLRenderInterface::resetPerInstanceParameters() {
    for (PStreamParameter* record = activeStreamParameters; record != nullptr; record = record->next) {
        if (record->perInstance) {
            record->current = record->base;
            if (varyingCalls.disableClientState != nullptr) {
                varyingCalls.disableClientState(record->parameter);
            }
            record->enabled = 0;
        }
    }
}

// Called once before each instance's draw, after one resetPerInstanceParameters for the run. It
// sends the current element as four floats, then steps on: with a stride of 16, three instances
// read offsets 0, 16 and 32 from base. The stream therefore needs an element for each instance.
void PCoreGLRenderInterface::advancePerInstanceParameters() {
    for (PStreamParameter* record = activeStreamParameters; record != nullptr; record = record->next) {
        if (record->perInstance) {
            if (varyingCalls.setValue4 != nullptr) {
                varyingCalls.setValue4(record->parameter, (const float*)record->current);
            }
            record->current += record->stride;
        }
    }
}

bool PCoreGLRenderInterface::drawArraysRepeated(uint32_t primitive, uint32_t first, uint32_t count,
                                                uint32_t instances) {
    resetPerInstanceParameters();
    bool drawn = true;
    for (uint32_t i = 0; i < instances; i++) {
        advancePerInstanceParameters();
        // The draw stands left of && so that it still runs after an earlier instance has failed.
        // Zero instances draw nothing and return true.
        drawn = drawArrays(primitive, first, count) && drawn;
    }
    return drawn;
}

bool PCoreGLRenderInterface::drawIndexSourceRepeated(PRenderIndexSource* source, uint32_t instances) {
    resetPerInstanceParameters();
    bool drawn = true;
    for (uint32_t i = 0; i < instances; i++) {
        advancePerInstanceParameters();
        drawn = drawIndexSource(source) && drawn;
    }
    return drawn;
}

// Arrays from render streams.

bool PCoreGLRenderInterface::bindArrayFromStream(GLenum array, const PRenderStream* stream) {
    PDataBlock* block = stream != nullptr ? stream->getDataBlock() : nullptr;
    const PStreamDescriptor* descriptor = block != nullptr ? block->getStream((uint32_t)stream->getSubStream()) : nullptr;
    GLenum type = 0;
    GLint components = 0;
    if (stream->getSubStream() < 0 || descriptor == nullptr || descriptor->dataType == nullptr ||
        !toGLDataType(descriptor->dataType->id, &type, &components)) {
        return false;
    }
    if (array != GL_VERTEX_ARRAY && array != GL_NORMAL_ARRAY && array != GL_COLOR_ARRAY &&
        array != GL_TEXTURE_COORD_ARRAY) {
        return false;
    }
    GLuint buffer = 0;
    const void* pointer = resolveVertexPointer(block, descriptor->offset, &buffer);
    if (buffer == 0 && pointer == nullptr) {
        return false; // neither a buffer nor local data to draw from
    }
    // GL notes the bound array buffer at the moment of the gl*Pointer call, so the buffer has to
    // be bound first. With buffer 0 the pointer is a client address.
    bindArrayBuffer(buffer);
    const GLsizei stride = (GLsizei)descriptor->stride;
    switch (array) {
    case GL_VERTEX_ARRAY:
        glVertexPointer(components, type, stride, pointer);
        break;
    case GL_NORMAL_ARRAY:
        glNormalPointer(type, stride, pointer);
        break;
    case GL_COLOR_ARRAY:
        glColorPointer(components, type, stride, pointer);
        break;
    default:
        glTexCoordPointer(components, type, stride, pointer);
        break;
    }
    glEnableClientState(array);
    return true;
}

uint32_t PCoreGLRenderInterface::getFreeStreamParameterCount() const {
    uint32_t count = 0;
    for (const PStreamParameter* record = freeStreamParameters; record != nullptr; record = record->next) {
        count++;
    }
    return count;
}

// Points a varying at a stream and records it as active, so that the repeated draws and
// unbindStreamParameter can find it. The stream and its type are checked before a record is taken,
// so a refused stream uses none up.
bool PCoreGLRenderInterface::bindStreamParameter(void* parameter, const PRenderStream* stream) {
    PDataBlock* block = stream != nullptr ? stream->getDataBlock() : nullptr;
    const PStreamDescriptor* descriptor =
        block != nullptr && stream->getSubStream() >= 0 ? block->getStream((uint32_t)stream->getSubStream()) : nullptr;
    GLenum type = 0;
    GLint components = 0;
    if (descriptor == nullptr || descriptor->dataType == nullptr ||
        !toGLDataType(descriptor->dataType->id, &type, &components)) {
        return false;
    }
    PStreamParameter* record = freeStreamParameters;
    if (record == nullptr) {
        printf("VRDX::PCoreGLRenderInterface::bindStreamParameter: all %u stream parameter records are in use; "
               "a varying is left unbound\n",
               STREAM_PARAMETER_COUNT);
        return false;
    }
    freeStreamParameters = record->next;
    record->next = activeStreamParameters;
    activeStreamParameters = record;
    record->parameter = parameter;
    // A per-instance stream needs its data in local memory, because advancePerInstanceParameters
    // reads it there; without it the stream stays an ordinary array. perInstance is set but not
    // cleared here, which relies on unbindStreamParameter putting cleared records back on the free
    // list.
    if (descriptor->renderType != nullptr && descriptor->renderType->isPerInstance() && block->getData() != nullptr) {
        record->base = block->getData() + descriptor->offset;
        record->current = record->base;
        record->stride = descriptor->stride;
        record->dataType = descriptor->dataType->id;
        record->perInstance = 1;
    }
    record->enabled = 1;
    // A normal varying gets three components whatever its data type holds; the stride still steps
    // over the whole element.
    if (varyingCalls.isNormalResource != nullptr && varyingCalls.isNormalResource(parameter)) {
        components = 3;
    }
    GLuint buffer = 0;
    const void* pointer = resolveVertexPointer(block, descriptor->offset, &buffer);
    bindArrayBuffer(buffer);
    if (varyingCalls.setPointer != nullptr) {
        varyingCalls.setPointer(parameter, components, type, (GLsizei)descriptor->stride, pointer);
    }
    if (varyingCalls.enableClientState != nullptr) {
        varyingCalls.enableClientState(parameter);
    }
    return true;
}

void PCoreGLRenderInterface::unbindStreamParameter(void* parameter) {
    // link points at the pointer that leads to the record, so the head and inner records unlink
    // alike. After a removal link stays put, since *link is already the next record. The loop runs
    // to the end, so a varying bound twice gives back both records.
    for (PStreamParameter** link = &activeStreamParameters; *link != nullptr;) {
        PStreamParameter* record = *link;
        if (record->parameter != parameter) {
            link = &record->next;
            continue;
        }
        *link = record->next;
        if (record->enabled && varyingCalls.disableClientState != nullptr) {
            varyingCalls.disableClientState(parameter);
        }
        *record = PStreamParameter{};
        record->dataType = DATA_TYPE_NONE;
        record->next = freeStreamParameters;
        freeStreamParameters = record;
    }
}

} // namespace VRDX
