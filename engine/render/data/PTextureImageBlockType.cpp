/*
 * Keeps the list of image block types and the codecs that move their bytes through scene files.
 * The built-in types, one per cube face, read and write elements as wide as the texture's
 * components; types made by createAtLoad move plain bytes. Static construction only fills the
 * built-in records, so registerBuiltInTypes must run before find can return them. Records from
 * createAtLoad live in a pool with heap copies of their names, until releaseCreatedTypes frees
 * both.
 */
#include "engine/render/data/PTextureImageBlockType.h"

#include <cstring>
#include <new>

#include "engine/core/database/PParser.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PSceneFileValues.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"

namespace VRDX {

// Constant initialisation makes the registry usable before any dynamic initialiser runs. It links
// the records through their own next field, so a record must stay alive while it is listed.
constinit PRegistry<PTextureImageBlockType, &PTextureImageBlockType::next, &PTextureImageBlockType::name>
    PTextureImageBlockType::registry;

// The element type that carries a texture's texels, so that the codecs swap their bytes.
static const PDataTypeInfo* texelElementType(const PTexture* texture) {
    // A null texture is treated as an unknown format and falls to single bytes, as do the formats
    // not listed here.
    switch (texture != nullptr ? texture->getTexelFormat() : (uint32_t)TEXEL_UNKNOWN) {
    case TEXEL_U8X2:
    case TEXEL_U5551:
    case TEXEL_U4444:
    case TEXEL_U565:
    case TEXEL_F16X4:
    case TEXEL_F16:
    case TEXEL_F16X2:
        return getDataTypeInfo(DATA_TYPE_USHORT);
    case TEXEL_F32X4:
    case TEXEL_F32:
    case TEXEL_F32X2:
        return getDataTypeInfo(DATA_TYPE_UINT);
    default:
        return getDataTypeInfo(DATA_TYPE_UCHAR);
    }
}

// Splits size into whole elements and a remainder: 7 bytes of 2-byte elements give count 3 and
// tail 1. The tail bytes do not come from the file, so they are zeroed once the read has
// succeeded.
static PResult readElements(PParser* parser, const PDataTypeInfo* type, uint32_t size, void** data) {
    const uint32_t count = size / type->totalBytes;
    const uint32_t tail = size - count * type->totalBytes;
    const PResult result = readFileValues(parser, type, count, 16, tail, data);
    if (result == PE_NO_ERROR && tail != 0) {
        std::memset((uint8_t*)*data + (size - tail), 0, tail);
    }
    return result;
}

static PResult readTexels(PParser* parser, PTexture* texture, uint32_t size, void** data) {
    return readElements(parser, texelElementType(texture), size, data);
}

static PResult writeTexels(PParser* writer, const PTexture* texture, const void* data, uint32_t size) {
    const PDataTypeInfo* type = texelElementType(texture);
    return writer->writeValues(type, data, size / type->totalBytes);
}

static PResult readBytes(PParser* parser, PTexture*, uint32_t size, void** data) {
    return readElements(parser, getDataTypeInfo(DATA_TYPE_UCHAR), size, data);
}

static PResult writeBytes(PParser* writer, const PTexture*, const void* data, uint32_t size) {
    return writer->writeValues(getDataTypeInfo(DATA_TYPE_UCHAR), data, size);
}

PTextureImageBlockType PTextureImageBlockType::raw("Raw", readTexels, writeTexels);
static PTextureImageBlockType rawNegativeX("RawNegativeX", readTexels, writeTexels);
static PTextureImageBlockType rawPositiveY("RawPositiveY", readTexels, writeTexels);
static PTextureImageBlockType rawNegativeY("RawNegativeY", readTexels, writeTexels);
static PTextureImageBlockType rawPositiveZ("RawPositiveZ", readTexels, writeTexels);
static PTextureImageBlockType rawNegativeZ("RawNegativeZ", readTexels, writeTexels);

// The index is the face number, in the order +X, -X, +Y, -Y, +Z, -Z.
PTextureImageBlockType* const PTextureImageBlockType::faces[FACE_COUNT] = {
    &raw, &rawNegativeX, &rawPositiveY, &rawNegativeY, &rawPositiveZ, &rawNegativeZ};

// Results are dropped because a repeated call only meets PE_DUPLICATE_NAME and links nothing
// twice.
void PTextureImageBlockType::registerBuiltInTypes() {
    for (PTextureImageBlockType* type : faces) {
        (void)registerType(type);
    }
}

PResult PTextureImageBlockType::registerType(PTextureImageBlockType* type) {
    return registry.add(type);
}

void PTextureImageBlockType::unregisterType(PTextureImageBlockType* type) {
    (void)registry.remove(type);
}

PTextureImageBlockType* PTextureImageBlockType::find(const char* name) {
    return registry.find(name);
}

static PFreelist* createdTypePool = nullptr;
static const uint32_t CREATED_TYPE_GROW_COUNT = 10;

PTextureImageBlockType* PTextureImageBlockType::createAtLoad(const char* name) {
    if (name == nullptr || find(name) != nullptr) {
        return nullptr;
    }
    if (createdTypePool == nullptr) {
        createdTypePool =
            PMemory::create<PFreelist>((uint32_t)sizeof(PTextureImageBlockType), CREATED_TYPE_GROW_COUNT,
                                       "DyanmicallyCreateTextureImageBlockTypes");
        if (createdTypePool == nullptr) {
            return nullptr;
        }
    }
    // The record keeps only a pointer to its name, so it gets its own copy, terminator included:
    // "Foo" takes 4 bytes.
    const size_t length = std::strlen(name) + 1;
    char* copy = (char*)PMemory::allocate(length);
    void* place = createdTypePool->allocate();
    // Both allocations are tried before the check; if one fails, the other is given back.
    if (copy == nullptr || place == nullptr) {
        PMemory::free(copy);
        if (place != nullptr) {
            createdTypePool->free(place);
        }
        return nullptr;
    }
    std::memcpy(copy, name, length);
    PTextureImageBlockType* type = new (place) PTextureImageBlockType(copy, readBytes, writeBytes);
    // This flag is what releaseCreatedTypes selects by.
    type->createdAtLoad = true;
    (void)registerType(type);
    return type;
}

void PTextureImageBlockType::releaseCreatedTypes() {
    registry.removeIf([](const PTextureImageBlockType* type) { return type->createdAtLoad; },
                      [](PTextureImageBlockType* type) {
                          // Only names copied by createAtLoad may be freed here; the built-in
                          // names are string literals.
                          PMemory::free((void*)type->name);
                          createdTypePool->free(type);
                      });
    // The pool goes last, after its records have been unlinked and returned.
    PMemory::destroy(createdTypePool);
    // Lets a later createAtLoad start a new pool.
    createdTypePool = nullptr;
}

} // namespace VRDX
