/*
 * Each data block or index source gets a pooled binding holding a GL buffer name: it is created on
 * demand, filled by the upload methods and given back on release. Separately, a pair of dynamic
 * vertex buffers and a pair of dynamic index buffers are allocated once, then mapped, written and
 * unmapped one half at a time. The mapped start addresses are remembered, so a plain pointer into
 * a half can later be turned back into a buffer name and an offset. Buffer work goes through two
 * cached bindings, which must match GL's own state or a needed bind is skipped.
 */
#include <new>

#include "engine/core/base/PPrint.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"

// Buffers, vertex arrays and draws: GL buffer objects for data blocks and index sources, the cached array
// and element buffer bindings, the double-buffered dynamic buffers, fixed-function arrays and Cg varyings
// from render streams, and the draw calls.

namespace VRDX {

// Byte multiple to which the 16-bit index part is rounded up, so the 32-bit part behind it starts
// aligned. The rounding uses a mask, so this must stay a power of two.
static const uint32_t DYNAMIC_INDEX16_ROUNDING = 128;
// Alignment of the index pointers handed out, and also the number of spare bytes reserved for
// reaching it. Must be a power of two as well.
static const uint32_t DYNAMIC_INDEX_ALIGNMENT = 16;
// Bounds the error loop, since glGetError can keep returning an error, for instance when no
// context is current.
static const uint32_t ERROR_DRAIN_LIMIT = 64;

// Looks up the GL component type and count for a built-in data type. For an unknown id it returns
// false and leaves both outputs untouched.
bool PCoreGLRenderInterface::toGLDataType(uint32_t id, GLenum* type, GLint* components) {
    struct Row {
        GLenum type;
        GLint components;
    };
    // Indexed directly by type id, so the row order must follow the ids: id 2 gives three floats.
    // Some counts (12, 16 and 0) lie outside the 1 to 4 that a GL vertex array accepts, so callers
    // have to handle those types themselves.
    static const Row rows[DATA_TYPE_BUILT_IN_COUNT] = {
        {GL_FLOAT, 1},          {GL_FLOAT, 2},          {GL_FLOAT, 3},          {GL_FLOAT, 4},
        {GL_INT, 1},            {GL_INT, 2},            {GL_INT, 3},            {GL_INT, 4},
        {GL_SHORT, 1},          {GL_SHORT, 2},          {GL_SHORT, 3},          {GL_SHORT, 4},
        {GL_UNSIGNED_SHORT, 1}, {GL_UNSIGNED_SHORT, 2}, {GL_UNSIGNED_SHORT, 3}, {GL_UNSIGNED_SHORT, 4},
        {GL_UNSIGNED_BYTE, 1},  {GL_UNSIGNED_BYTE, 2},  {GL_UNSIGNED_BYTE, 3},  {GL_UNSIGNED_BYTE, 4},
        {GL_INT, 1},            {GL_INT, 2},            {GL_INT, 3},            {GL_INT, 4},
        {GL_HALF_FLOAT_ARB, 1}, {GL_HALF_FLOAT_ARB, 2}, {GL_HALF_FLOAT_ARB, 3}, {GL_HALF_FLOAT_ARB, 4},
        {GL_UNSIGNED_BYTE, 1},  {GL_FLOAT, 12},         {GL_FLOAT, 16},         {GL_INT, 1},
        {GL_SHORT, 1},          {GL_SHORT, 2},          {GL_SHORT, 3},          {GL_SHORT, 4},
        {GL_FLOAT, 0},
    };
    if (id >= DATA_TYPE_BUILT_IN_COUNT) {
        return false;
    }
    *type = rows[id].type;
    *components = rows[id].components;
    return true;
}

// The primitive value is the index into the table. Several entries share GL_POINTS, so the flag is
// what sets point sprites apart. On false the outputs are not written.
bool PCoreGLRenderInterface::toGLPrimitive(uint32_t primitive, GLenum* mode, bool* pointSprite) {
    static const GLenum modes[] = {GL_POINTS,         GL_LINES,          GL_LINE_LOOP, GL_LINE_STRIP,
                                   GL_TRIANGLES,      GL_TRIANGLE_STRIP, GL_TRIANGLE_FAN, GL_QUADS,
                                   GL_QUAD_STRIP,     GL_POINTS,         GL_POINTS};
    if (primitive >= sizeof(modes) / sizeof(modes[0])) {
        return false;
    }
    *mode = modes[primitive];
    *pointSprite = primitive == PRIMITIVE_POINT_SPRITE;
    return true;
}

// GL hands back one recorded error per call, so this loops until none is left. Afterwards a
// glGetError check reports just the calls made since.
void drainGLErrors() {
    for (uint32_t i = 0; i < ERROR_DRAIN_LIMIT; i++) {
        const GLenum error = glGetError();
        if (error == GL_NO_ERROR) {
            return;
        }
#ifndef NDEBUG
        printf("VRDX::PCoreGLRenderInterface: GL error 0x%04X was left before a draw\n", error);
#endif
    }
}

// Skips the GL call when the buffer is already bound. A bind made behind this method's back would
// leave the cached name stale. Without the entry point the cache is left alone, as nothing was
// bound.
void PCoreGLRenderInterface::bindArrayBuffer(GLuint buffer) {
    if (buffer != currentArrayBuffer && PCoreGLExtensions::entries.bindBuffer != nullptr) {
        PCoreGLExtensions::entries.bindBuffer(GL_ARRAY_BUFFER, buffer);
        currentArrayBuffer = buffer;
    }
}

// The element target is a separate GL binding point, hence its own cached name.
void PCoreGLRenderInterface::bindElementBuffer(GLuint buffer) {
    if (buffer != currentElementBuffer && PCoreGLExtensions::entries.bindBuffer != nullptr) {
        PCoreGLExtensions::entries.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        currentElementBuffer = buffer;
    }
}

// Buffer bindings.

PCoreGLRenderInterface::PCoreGLBufferBinding* PCoreGLRenderInterface::makeBufferBinding(
    PRenderInterfaceBound* owner, PBindingList* list) {
    // Support and pool are checked before anything is taken, so the early exits have nothing to
    // undo.
    PFreelist* pool = getBufferBindingPool();
    if (!PCoreGLExtensions::areBufferObjectsUsable() || pool == nullptr) {
        return nullptr;
    }
    void* block = pool->allocate();
    if (block == nullptr) {
        return nullptr;
    }
    // The pool supplies raw memory, so the object is constructed in place, and
    // releaseBufferBinding has to call the destructor by hand.
    PCoreGLBufferBinding* binding = new (block) PCoreGLBufferBinding();
    binding->owner = owner;
    list->add(binding);
    // This reserves just a name; storage comes with the first bufferData in the upload methods.
    PCoreGLExtensions::entries.genBuffers(1, &binding->buffer);
    return binding;
}

void PCoreGLRenderInterface::releaseBufferBinding(PRenderBinding* data, PBindingList* list, GLuint* cached) {
    PCoreGLBufferBinding* binding = static_cast<PCoreGLBufferBinding*>(data);
    // Unbind before deleting. GL drops the binding of a deleted buffer itself and may hand the
    // name out again: if 7 stayed cached, a new buffer 7 would be taken as already bound while GL
    // has 0 bound.
    if (binding->buffer != 0 && *cached == binding->buffer) {
        // The address of the cache field, not its value, tells which target the buffer belongs to.
        if (cached == &currentArrayBuffer) {
            bindArrayBuffer(0);
        } else {
            bindElementBuffer(0);
        }
    }
    if (binding->buffer != 0 && PCoreGLExtensions::entries.deleteBuffers != nullptr) {
        PCoreGLExtensions::entries.deleteBuffers(1, &binding->buffer);
    }
    // Unlink first, while the binding is still alive; its memory goes back to the pool just below.
    list->remove(binding);
    binding->~PCoreGLBufferBinding();
    getBufferBindingPool()->free(binding);
}

// Finds the record kept under this interface's serial. It neither creates nor uploads anything,
// and returns null if there is no record or the record has no data.
PCoreGLRenderInterface::PCoreGLBufferBinding* PCoreGLRenderInterface::findBufferBinding(PRenderInterfaceBound* object) {
    PBoundRecord* record = object->findBoundRecord(getSerial());
    return record != nullptr ? static_cast<PCoreGLBufferBinding*>(record->data) : nullptr;
}

PRenderBinding* PCoreGLRenderInterface::createDataBlockBinding(PDataBlock* block) {
    PCoreGLBufferBinding* binding = makeBufferBinding(block, &vertexBufferBindings);
    // All dirty bits are set because a new buffer has no contents yet.
    return binding != nullptr ? uploadDataBlock(block, binding, 0xFFFFFFFFu) : nullptr;
}

PRenderBinding* PCoreGLRenderInterface::createIndexSourceBinding(PRenderIndexSource* source) {
    PCoreGLBufferBinding* binding = makeBufferBinding(source, &indexBufferBindings);
    // The full mask includes DIRTY_SIZE, without which the new buffer would get no storage for the
    // index copy to write into.
    return binding != nullptr ? uploadIndexSource(source, binding, 0xFFFFFFFFu) : nullptr;
}

// The dirty mask is ignored: every upload respecifies the whole block, both size and contents.
PRenderBinding* PCoreGLRenderInterface::uploadDataBlock(PDataBlock* block, PRenderBinding* data, uint32_t) {
    PCoreGLBufferBinding* binding = static_cast<PCoreGLBufferBinding*>(data);
    bindArrayBuffer(binding->buffer);
    PCoreGLExtensions::entries.bufferData(GL_ARRAY_BUFFER, (GLsizeiptr)block->getSize(), block->getData(),
                                          GL_STREAM_DRAW);
    return binding;
}

PRenderBinding* PCoreGLRenderInterface::uploadIndexSource(PRenderIndexSource* source, PRenderBinding* data,
                                                          uint32_t dirty) {
    PCoreGLBufferBinding* binding = static_cast<PCoreGLBufferBinding*>(data);
    const PDataTypeInfo* format = source->getFormat();
    // Without a format the element size is unknown, so the buffer is left as it is.
    if (format == nullptr) {
        return binding;
    }
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    const bool bytes = format->baseTypeId == DATA_TYPE_UCHAR;
    const uint64_t elementBytes = bytes ? 2 : format->totalBytes; // 8-bit indices are widened to 16 bits
    // Storage is respecified just for a size change; other updates write into the existing
    // storage. With capacity 100 and 60 byte-sized indices, 200 bytes are reserved and 120
    // written.
    if ((dirty & PRenderInterfaceBound::DIRTY_SIZE) && gl.bufferData != nullptr && gl.bindBuffer != nullptr) {
        // Caller-owned indices have no capacity of their own: the buffer holds at least the count.
        const uint64_t capacity = umax(source->getCapacity(), source->getCount());
        bindElementBuffer(binding->buffer);
        gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)(capacity * elementBytes), nullptr, GL_STREAM_DRAW);
    }
    // A source without index memory stops here with its storage reserved but unfilled, which
    // mapIndexSource can then map for writing.
    if (gl.bufferSubData == nullptr || gl.bindBuffer == nullptr || gl.mapBuffer == nullptr ||
        source->getIndices() == nullptr) {
        return binding;
    }
    bindElementBuffer(binding->buffer);
    if (!bytes) {
        gl.bufferSubData(GL_ELEMENT_ARRAY_BUFFER, 0, (GLsizeiptr)(source->getCount() * elementBytes),
                         source->getIndices());
        return binding;
    }
    // Byte indices are widened straight into the mapping, which needs no temporary array. The
    // mapping is write-only and must not be read.
    uint16_t* widened = (uint16_t*)gl.mapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY);
    if (widened != nullptr) {
        const uint8_t* indices = (const uint8_t*)source->getIndices();
        for (uint32_t i = 0; i < source->getCount(); i++) {
            widened[i] = indices[i];
        }
        gl.unmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
    }
    return binding;
}

void PCoreGLRenderInterface::releaseDataBlockBinding(PRenderBinding* binding) {
    releaseBufferBinding(binding, &vertexBufferBindings, &currentArrayBuffer);
}

void PCoreGLRenderInterface::releaseIndexSourceBinding(PRenderBinding* binding) {
    releaseBufferBinding(binding, &indexBufferBindings, &currentElementBuffer);
}

// Needs an existing binding and returns null otherwise. The pointer is for writing and stays valid
// until unmapDataBlock.
void* PCoreGLRenderInterface::mapDataBlock(PDataBlock* block) {
    PCoreGLBufferBinding* binding = findBufferBinding(block);
    if (binding == nullptr || PCoreGLExtensions::entries.mapBuffer == nullptr) {
        return nullptr;
    }
    bindArrayBuffer(binding->buffer);
    return PCoreGLExtensions::entries.mapBuffer(GL_ARRAY_BUFFER, GL_WRITE_ONLY);
}

// The pointer addresses GL storage, so for a source with byte indices the elements to write are 16
// bits wide.
void* PCoreGLRenderInterface::mapIndexSource(PRenderIndexSource* source) {
    PCoreGLBufferBinding* binding = findBufferBinding(source);
    if (binding == nullptr || PCoreGLExtensions::entries.mapBuffer == nullptr) {
        return nullptr;
    }
    bindElementBuffer(binding->buffer);
    return PCoreGLExtensions::entries.mapBuffer(GL_ELEMENT_ARRAY_BUFFER, GL_WRITE_ONLY);
}

bool PCoreGLRenderInterface::unmapDataBlock(PDataBlock* block) {
    PCoreGLBufferBinding* binding = findBufferBinding(block);
    if (binding == nullptr || PCoreGLExtensions::entries.unmapBuffer == nullptr) {
        return false;
    }
    // Unmapping acts on the bound buffer, and another one may have been bound since the map call.
    bindArrayBuffer(binding->buffer);
    // GL also returns false when the contents were lost while mapped; the data must then be
    // written again.
    return PCoreGLExtensions::entries.unmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
}

bool PCoreGLRenderInterface::unmapIndexSource(PRenderIndexSource* source) {
    PCoreGLBufferBinding* binding = findBufferBinding(source);
    if (binding == nullptr || PCoreGLExtensions::entries.unmapBuffer == nullptr) {
        return false;
    }
    bindElementBuffer(binding->buffer);
    return PCoreGLExtensions::entries.unmapBuffer(GL_ELEMENT_ARRAY_BUFFER) == GL_TRUE;
}

// Dynamic buffers.

PResult PCoreGLRenderInterface::allocateDynamicBuffers(uint32_t vertexBytes, uint32_t indices16,
                                                       uint32_t indices32) {
    // Zero for both kinds frees everything, while zero for one kind leaves that kind's buffers as
    // they were.
    if (!PCoreGLExtensions::areBufferObjectsUsable()) {
        return PE_NOT_INITIALIZED;
    }
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    // Computed in 64 bits so large counts cannot wrap. For example, 100 indices take 200 bytes,
    // and (200 + 127) with the low seven bits cleared gives 256.
    const uint64_t part16 = ((uint64_t)indices16 * 2 + DYNAMIC_INDEX16_ROUNDING - 1) & ~(uint64_t)(DYNAMIC_INDEX16_ROUNDING - 1);
    uint64_t indexBytes = part16 + (uint64_t)indices32 * 4;
    if (indexBytes != 0) {
        // Room for the up to 15 bytes mapDynamicBuffers skips to align the start. With 100 16-bit
        // and 50 32-bit indices the total is 256 + 200 + 16 = 472.
        indexBytes += DYNAMIC_INDEX_ALIGNMENT;
    }
    if (indexBytes > 0xFFFFFFFFu) {
        return PE_OUT_OF_RANGE;
    }
    // Storage is about to be replaced or freed, so old addresses must no longer be recognised as
    // pointers into a half.
    mappedVertices[0] = mappedVertices[1] = nullptr;
    mappedIndices[0] = mappedIndices[1] = nullptr;
    if (vertexBytes == 0 && indexBytes == 0) {
        for (uint32_t half = 0; half < 2; half++) {
            if (currentArrayBuffer != 0 && currentArrayBuffer == dynamicVertexBuffers[half]) {
                bindArrayBuffer(0);
            }
            if (currentElementBuffer != 0 && currentElementBuffer == dynamicIndexBuffers[half]) {
                bindElementBuffer(0);
            }
        }
        // A nonzero size means the pair of names was generated, as both are set in the same branch
        // below.
        if (dynamicVertexSize != 0) {
            gl.deleteBuffers(2, dynamicVertexBuffers);
        }
        if (dynamicIndexSize != 0) {
            gl.deleteBuffers(2, dynamicIndexBuffers);
        }
        dynamicVertexBuffers[0] = dynamicVertexBuffers[1] = 0;
        dynamicIndexBuffers[0] = dynamicIndexBuffers[1] = 0;
        dynamicVertexSize = dynamicIndexSize = dynamicIndex16Size = 0;
        return PE_NO_ERROR;
    }
    if (vertexBytes > 0) {
        // Existing names are kept on a resize; just their storage is respecified.
        if (dynamicVertexBuffers[0] == 0 || dynamicVertexBuffers[1] == 0) {
            gl.genBuffers(2, dynamicVertexBuffers);
        }
        for (GLuint buffer : dynamicVertexBuffers) {
            bindArrayBuffer(buffer);
            gl.bufferData(GL_ARRAY_BUFFER, (GLsizeiptr)vertexBytes, nullptr, GL_STREAM_DRAW);
        }
        dynamicVertexSize = vertexBytes;
    }
    if (indexBytes > 0) {
        if (dynamicIndexBuffers[0] == 0 || dynamicIndexBuffers[1] == 0) {
            gl.genBuffers(2, dynamicIndexBuffers);
        }
        for (GLuint buffer : dynamicIndexBuffers) {
            bindElementBuffer(buffer);
            gl.bufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)indexBytes, nullptr, GL_STREAM_DRAW);
        }
        dynamicIndexSize = (uint32_t)indexBytes;
        dynamicIndex16Size = (uint32_t)part16;
    }
    return PE_NO_ERROR;
}

// Fresh storage for the bound buffer, then a write mapping; two tries.
static void* mapFresh(GLenum target, uint32_t size) {
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    void* pointer = nullptr;
    for (uint32_t attempt = 0; attempt < 2 && pointer == nullptr; attempt++) {
        // Clears older errors so the check below judges this bufferData call alone.
        drainGLErrors();
        // Null data discards the old contents, so the driver can supply new memory instead of
        // waiting for draws that still read the old.
        gl.bufferData(target, (GLsizeiptr)size, nullptr, GL_STREAM_DRAW);
        if (glGetError() == GL_NO_ERROR) {
            pointer = gl.mapBuffer(target, GL_WRITE_ONLY);
        }
    }
    return pointer;
}

void PCoreGLRenderInterface::mapDynamicBuffers(uint32_t half, void** vertices, uint16_t** indices16,
                                               uint32_t** indices32) {
    *vertices = nullptr;
    *indices16 = nullptr;
    *indices32 = nullptr;
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    if (half > 1 || gl.bindBuffer == nullptr || gl.bufferData == nullptr || gl.mapBuffer == nullptr ||
        gl.unmapBuffer == nullptr) {
        return;
    }
    // Reset first, so a failed mapping or an unallocated kind leaves null, which the pointer
    // lookups skip.
    mappedVertices[half] = nullptr;
    mappedIndices[half] = nullptr;
    if (dynamicVertexSize != 0) {
        bindArrayBuffer(dynamicVertexBuffers[half]);
        mappedVertices[half] = (uint8_t*)mapFresh(GL_ARRAY_BUFFER, dynamicVertexSize);
    }
    if (dynamicIndexSize != 0) {
        bindElementBuffer(dynamicIndexBuffers[half]);
        mappedIndices[half] = (uint8_t*)mapFresh(GL_ELEMENT_ARRAY_BUFFER, dynamicIndexSize);
    }
    *vertices = mappedVertices[half];
    if (mappedIndices[half] != nullptr) {
        const uintptr_t mapped = (uintptr_t)mappedIndices[half];
        // Rounds the address up to the next multiple of 16: 0x1008 becomes 0x1010, a skip of 8.
        // The 32-bit part then starts at skip + dynamicIndex16Size and stays aligned, because that
        // size is a multiple of 128.
        const uintptr_t skip = ((mapped + DYNAMIC_INDEX_ALIGNMENT - 1) & ~(uintptr_t)(DYNAMIC_INDEX_ALIGNMENT - 1)) - mapped;
        *indices16 = (uint16_t*)(mappedIndices[half] + skip);
        *indices32 = (uint32_t*)(mappedIndices[half] + skip + dynamicIndex16Size);
    }
}

// Call this after writing a half and before drawing from it, as GL must not source data from a
// mapped buffer.
PResult PCoreGLRenderInterface::unmapDynamicBuffers(uint32_t half) {
    if (half > 1) {
        return PE_OUT_OF_RANGE;
    }
    if (!PCoreGLExtensions::areBufferObjectsUsable()) {
        return PE_NOT_INITIALIZED;
    }
    // The mapped addresses stay known: draws recognise pointers into a half by them.
    if (dynamicVertexBuffers[half] != 0) {
        bindArrayBuffer(dynamicVertexBuffers[half]);
        PCoreGLExtensions::entries.unmapBuffer(GL_ARRAY_BUFFER);
    }
    if (dynamicIndexBuffers[half] != 0) {
        bindElementBuffer(dynamicIndexBuffers[half]);
        PCoreGLExtensions::entries.unmapBuffer(GL_ELEMENT_ARRAY_BUFFER);
    }
    return PE_NO_ERROR;
}

// Pointers.

const void* PCoreGLRenderInterface::resolveVertexPointer(PDataBlock* block, uint32_t offset, GLuint* buffer) {
    // Tries the dynamic halves, then the block's own buffer, then client memory. With a nonzero
    // buffer the result is a byte offset, otherwise a real address, so the caller must bind the
    // returned buffer, zero included, before using it.
    const uint8_t* data = block->getData();
    for (uint32_t half = 0; half < 2; half++) {
        const uint8_t* start = mappedVertices[half];
        if (start != nullptr && data >= start && data < start + dynamicVertexSize) {
            *buffer = dynamicVertexBuffers[half];
            // A block starting 512 bytes into the half with offset 12 yields 524.
            return (const void*)((uintptr_t)(data - start) + offset);
        }
    }
    PRenderBinding* binding = nullptr;
    if (block->isAutomaticBind()) {
        binding = block->getBoundData(this);
    } else if (PBoundRecord* record = block->findBoundRecord(getSerial()); record != nullptr && record->data != nullptr) {
        // A block without automatic binding uses a buffer it already has for this interface; none
        // is created here. Pending changes are uploaded before the binding is read.
        block->uploadBoundData(this, record);
        binding = record->data;
    }
    if (binding != nullptr) {
        *buffer = static_cast<PCoreGLBufferBinding*>(binding)->buffer;
        return (const void*)(uintptr_t)offset;
    }
    *buffer = 0;
    // Null stays null rather than becoming a small bogus address.
    return data != nullptr ? data + offset : nullptr;
}

// Works for pointers into both the 16-bit and 32-bit parts. The offset counts from the raw mapping
// start, so it includes the alignment skip: with a skip of 8 and a 16-bit part of 256, the first
// 32-bit index is at 264. On false the outputs are untouched.
bool PCoreGLRenderInterface::findDynamicIndexHalf(const void* pointer, GLuint* buffer, const void** offset) const {
    const uint8_t* at = (const uint8_t*)pointer;
    for (uint32_t half = 0; half < 2; half++) {
        const uint8_t* start = mappedIndices[half];
        if (start != nullptr && at >= start && at < start + dynamicIndexSize) {
            *buffer = dynamicIndexBuffers[half];
            *offset = (const void*)(uintptr_t)(at - start);
            return true;
        }
    }
    return false;
}

} // namespace VRDX
