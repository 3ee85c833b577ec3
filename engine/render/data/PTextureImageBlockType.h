#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PRegistry.h"

namespace VRDX {

class PParser;
class PTexture;

// Reads size bytes of block data of the texture from the current data element into a new engine-heap
// block (PMemory::free); the block grows as the values arrive, so a size the file does not hold is never
// allocated. PE_OUT_OF_MEMORY without memory, else the codec's failure.
typedef PResult (*PImageBlockReadFunction)(PParser* parser, PTexture* texture, uint32_t size, void** data);
// Writes size bytes of block data as the content of the current element.
typedef PResult (*PImageBlockWriteFunction)(PParser* writer, const PTexture* texture, const void* data,
                                            uint32_t size);

/*
===============================================================================

    PTextureImageBlockType

    The kind of one image block of a texture: a name, and how its bytes
    travel through the scene files. All types sit in one list, found by
    name. The built-in types are "Raw" (the mip chain of a plain texture,
    face +X of a cube map) and the five other cube faces, registered by
    registerBuiltInTypes from the render data layer's registration; their
    data moves as 16-bit or 32-bit elements chosen by the texture's format,
    so the codecs byte-swap multi-byte texels.

    A file may name a type nobody registered. In retain mode the texture
    load makes a record for it (createAtLoad: plain bytes, created-at-load
    flag set) from the pool "DyanmicallyCreateTextureImageBlockTypes";
    PTexture::terminateImageBlockTypes unregisters and frees those records
    and the pool at engine shut-down.

    Registration and look-ups happen on the loading thread, which in this
    program is the main thread.

===============================================================================
*/
class PTextureImageBlockType {
public:
    enum { FACE_COUNT = 6 };

    constexpr PTextureImageBlockType(const char* name, PImageBlockReadFunction read,
                                     PImageBlockWriteFunction write)
        : name(name), read(read), write(write) {}

    // PE_INSUFFICIENT_DATA without a name, PE_DUPLICATE_NAME when the name is taken (the record itself
    // included), else linked at the head.
    static PResult registerType(PTextureImageBlockType* type);
    static void unregisterType(PTextureImageBlockType* type); // nothing when it is not listed
    static PTextureImageBlockType* find(const char* name);    // byte for byte; null for null
    static PTextureImageBlockType* getFirst() { return registry.getFirst(); }
    static void registerBuiltInTypes();

    // A registered record of plain bytes for a name found in a file; null without memory or when the name
    // is taken.
    static PTextureImageBlockType* createAtLoad(const char* name);
    static void releaseCreatedTypes(); // unregisters and frees every record createAtLoad made, and its pool

    // The built-in types; faces[0] is raw.
    static PTextureImageBlockType raw;
    static PTextureImageBlockType* const faces[FACE_COUNT];

    const char* getName() const { return name; }
    PTextureImageBlockType* getNext() const { return next; }
    bool isCreatedAtLoad() const { return createdAtLoad; }

    const char* name;
    PTextureImageBlockType* next = nullptr;
    PImageBlockReadFunction read;
    PImageBlockWriteFunction write;
    bool createdAtLoad = false;

private:
    static PRegistry<PTextureImageBlockType, &PTextureImageBlockType::next, &PTextureImageBlockType::name>
        registry;
};

} // namespace VRDX
