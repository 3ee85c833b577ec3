/*
 * Gives a texture six faces by keeping one mip chain per face in image blocks tagged with the
 * face's type. The base class makes the first face's chain and createLocalChains adds the other
 * five at the same size. Reads, writes and flips then reach a face through getFaceData, which
 * looks its block up by tag, so exchanging two faces is a matter of exchanging tags.
 */
#include "engine/render/data/PCubeMapTexture.h"

#include <cstring>

#include "engine/core/platform/PMemory.h"
#include "engine/render/data/PTextureImageBlockType.h"

namespace VRDX {

PElementType PCubeMapTexture::staticType("CUBEMAPTEXTURE", &PObject::createFunction<PCubeMapTexture>,
                                         &PTexture::staticType, nullptr, 0);

static const uint32_t CLAMP_WRAP = 2;

PCubeMapTexture::PCubeMapTexture(PDatabase* database, const char* id) : PTexture(database, id) {
    wrapS = CLAMP_WRAP;
    wrapT = CLAMP_WRAP;
    wrapR = CLAMP_WRAP;
}

PResult PCubeMapTexture::createLocalChains(bool cleared) {
    PResult result = PTexture::createLocalChains(cleared);
    if (result != PE_NO_ERROR) {
        return result;
    }
    const uint64_t chain = getChainSize();
    void* faces[PTextureImageBlockType::FACE_COUNT] = {};
    // The chain size is 64-bit; one that size_t cannot hold would be cut short by the casts below,
    // so nothing is allocated for it.
    bool complete = chain <= SIZE_MAX;
    for (uint32_t face = 1; face < PTextureImageBlockType::FACE_COUNT && complete; face++) {
        // Cleared as the first face's chain is: no face reads what the heap held before.
        faces[face] = cleared ? PMemory::allocateZeroed((size_t)chain) : PMemory::allocate((size_t)chain);
        complete = faces[face] != nullptr;
    }
    // Old blocks go only after all five allocations were tried, and they go even when one failed.
    for (uint32_t face = 1; face < PTextureImageBlockType::FACE_COUNT; face++) {
        removeImageBlocks(PTextureImageBlockType::faces[face]);
        if (complete) {
            result = addImageBlock(PTextureImageBlockType::faces[face], faces[face], (size_t)chain);
            // An added chain belongs to its block, so the pointer is cleared to keep the free
            // below from releasing it.
            faces[face] = result == PE_NO_ERROR ? nullptr : faces[face];
        }
        PMemory::free(faces[face]);
    }
    return complete ? result : PE_OUT_OF_MEMORY;
}

uint8_t* PCubeMapTexture::getFaceData(uint32_t face, uint32_t level) const {
    return face < PTextureImageBlockType::FACE_COUNT
               ? getBlockLevel(PTextureImageBlockType::faces[face], level)
               : nullptr;
}

PResult PCubeMapTexture::setFaceData(uint32_t face, const void* bytes, uint32_t level) {
    uint8_t* target = getFaceData(face, level);
    if (target == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    // A level's size is the distance to the next level's offset: with offsets 4096 and 5120, 1024
    // bytes are read from the caller.
    std::memcpy(target, bytes, (size_t)(getImageOffset(level + 1) - getImageOffset(level)));
    return PE_NO_ERROR;
}

PResult PCubeMapTexture::flipVertically() {
    if (isCompressedTexelFormat(texelFormat)) {
        return PE_INVALID_VALUE;
    }
    for (uint32_t face = 0; face < PTextureImageBlockType::FACE_COUNT; face++) {
        uint8_t* chain = getFaceData(face, 0);
        if (chain != nullptr) {
            flipChainVertically(chain);
        }
    }
    return PE_NO_ERROR;
}

void PCubeMapTexture::swapFaces(uint32_t a, uint32_t b) {
    if (a == b || a >= PTextureImageBlockType::FACE_COUNT || b >= PTextureImageBlockType::FACE_COUNT) {
        return;
    }
    // Both blocks are looked up before either tag changes; afterwards two blocks would briefly
    // carry the same tag.
    PTextureImageBlock* first = findImageBlock(PTextureImageBlockType::faces[a]);
    PTextureImageBlock* second = findImageBlock(PTextureImageBlockType::faces[b]);
    if (first != nullptr && second != nullptr) {
        first->type = PTextureImageBlockType::faces[b];
        second->type = PTextureImageBlockType::faces[a];
    }
    markBoundRecords((DIRTY_FACE0 << a) | (DIRTY_FACE0 << b));
}

} // namespace VRDX
