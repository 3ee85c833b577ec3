/*
 * Mirrors texture images in place: top to bottom for a PTexture, left to right for the faces of a
 * PCubeMapTexture. Both directions walk a mip chain through forEachLevel, which hands each level's
 * bytes and size to a lambda. Uncompressed levels swap whole rows or texels. Compressed levels
 * swap whole blocks and also need permuteBlock, because the texels inside a block are packed
 * indices that a byte swap cannot mirror. No copy of the image is made, so a chain must already
 * hold the bytes of each level its texture describes.
 */
#include <algorithm>
#include <cstring>

#include "engine/core/base/PPrint.h"
#include "engine/render/data/PCubeMapTexture.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/data/PTextureImageBlockType.h"

namespace VRDX {

// DXT blocks hold sixteen indices, texel (row r, column c) at bit width x (4r + c) of a little-endian
// field: the colour indices (2 bits) after the two end colours, the DXT3 alphas (4 bits) in the first
// eight bytes, the DXT5 alpha indices (3 bits) after the two end alphas. Moving rows or columns of a
// block moves those indices; the end points stay.
typedef uint8_t PBlockOrder[4];

static const PBlockOrder KEEP = {0, 1, 2, 3};
static const PBlockOrder REVERSE = {3, 2, 1, 0};
// Swaps rows or columns 0 and 1 only, as for a level two texels high, where rows 2 and 3 of the
// block are padding.
static const PBlockOrder FIRST_TWO = {1, 0, 2, 3};

// The orders name the source: texel (r, c) takes the index that stood at (rows[r], columns[c]).
// With width 2, REVERSE rows and KEEP columns, texel (0, 0) takes the index at bit 2 * (4 * 3 + 0)
// = 24, so byte 3 moves to byte 0. byteCount must be 2 * width, the room of sixteen indices, and
// at most 8 to fit the 64-bit field.
static void permuteIndices(uint8_t* bytes, uint32_t byteCount, uint32_t width, const PBlockOrder rows,
                           const PBlockOrder columns) {
    uint64_t field = 0;
    // Built byte by byte, so the result does not depend on the host's byte order, and 3-bit
    // indices that cross a byte boundary come out whole.
    for (uint32_t i = 0; i < byteCount; i++) {
        field |= (uint64_t)bytes[i] << (8 * i);
    }
    const uint64_t mask = (1u << width) - 1;
    // Collected apart from field, because later texels still read indices from places already
    // filled.
    uint64_t moved = 0;
    for (uint32_t r = 0; r < 4; r++) {
        for (uint32_t c = 0; c < 4; c++) {
            const uint64_t index = (field >> (width * (4 * rows[r] + columns[c]))) & mask;
            moved |= index << (width * (4 * r + c));
        }
    }
    for (uint32_t i = 0; i < byteCount; i++) {
        bytes[i] = (uint8_t)(moved >> (8 * i));
    }
}

// Any format but DXT1 counts as 16 bytes, so this is meant for compressed formats only.
static uint32_t blockBytes(uint32_t format) {
    return format == TEXEL_DXT1 ? 8 : 16;
}

static void permuteBlock(uint8_t* block, uint32_t format, const PBlockOrder rows, const PBlockOrder columns) {
    if (format == TEXEL_DXT3) {
        permuteIndices(block, 8, 4, rows, columns);
    } else if (format == TEXEL_DXT5) {
        permuteIndices(block + 2, 6, 3, rows, columns);
    }
    // In a 16-byte block the colours follow the eight alpha bytes; colour + 4 then skips the two
    // 16-bit end colours.
    uint8_t* colour = format == TEXEL_DXT1 ? block : block + 8;
    permuteIndices(colour + 4, 4, 2, rows, columns);
}

// The two ranges must not overlap, so callers leave out a row or block that would be swapped with
// itself.
static void swapBytes(uint8_t* a, uint8_t* b, size_t count) {
    std::swap_ranges(a, a + count, b);
}

// Calls visit(image, w, h, d) for each level of the texture's chain at chain: its bytes and its size. A zero
// dimension leaves a chain without bytes (see computeImageOffset): nothing to move, the walk ends there.
template <typename Visit> static void forEachLevel(const PTexture& texture, uint8_t* chain, Visit visit) {
    uint32_t w = texture.getWidth();
    uint32_t h = texture.getHeight();
    uint32_t d = texture.getDepth();
    const uint32_t levels = texture.getNumberMipMapLevels();
    // The level count leaves out the base image, hence <=: a texture with 0 mip levels still gets
    // one visit.
    for (uint32_t level = 0; level <= levels && w != 0 && h != 0 && d != 0; level++) {
        visit(chain, w, h, d);
        // The step needs the size of the level just visited, so it comes before the halving.
        chain += texture.getImageSize(w, h, d);
        w = halveDimension(w);
        h = halveDimension(h);
        d = halveDimension(d);
    }
}

// A texture without image data has nothing to flip and counts as success.
PResult PTexture::flipVertically() {
    uint8_t* chain = getImageData(0);
    if (chain == nullptr) {
        return PE_NO_ERROR;
    }
    if (isCompressedTexelFormat(texelFormat)) {
        return flipCompressed(chain);
    }
    flipChainVertically(chain);
    return PE_NO_ERROR;
}

void PTexture::flipChainVertically(uint8_t* chain) const {
    forEachLevel(*this, chain, [this](uint8_t* image, uint32_t w, uint32_t h, uint32_t d) {
        const size_t rowBytes = (size_t)bitsPerTexel * w / 8;
        for (uint32_t slice = 0; slice < d; slice++) {
            uint8_t* rows = image + (size_t)slice * h * rowBytes;
            // Stopping at h / 2 leaves the middle row of an odd height in place: h = 5 swaps rows
            // 0 and 4, then 1 and 3.
            for (uint32_t i = 0; i < h / 2; i++) {
                swapBytes(rows + i * rowBytes, rows + (size_t)(h - 1 - i) * rowBytes, rowBytes);
            }
        }
    });
}

PResult PTexture::flipCompressed(uint8_t* chain) {
    const uint32_t bytes = blockBytes(texelFormat);
    forEachLevel(*this, chain, [this, bytes](uint8_t* image, uint32_t w, uint32_t h, uint32_t d) {
        // The stored image spans whole blocks, so a partly used block still takes a full block's room.
        const size_t across = (w + 3) / 4;
        const uint32_t blockRows = (h + 3) / 4;
        const size_t rowBytes = across * bytes;
        const uint32_t extra = h % 4;
        for (uint32_t slice = 0; slice < d; slice++) {
            uint8_t* rows = image + slice * blockRows * rowBytes;
            if (extra == 0) {
                // Rounding up takes in the middle block row of an odd count. With 3 block rows, i
                // = 1 gives top == bottom: its texels are mirrored once, since a second REVERSE
                // would undo the first, and there is nothing to swap.
                for (uint32_t i = 0; i < (blockRows + 1) / 2; i++) {
                    uint8_t* top = rows + i * rowBytes;
                    uint8_t* bottom = rows + (size_t)(blockRows - 1 - i) * rowBytes;
                    for (size_t b = 0; b < across; b++) {
                        permuteBlock(top + b * bytes, texelFormat, REVERSE, KEEP);
                        if (bottom != top) {
                            permuteBlock(bottom + b * bytes, texelFormat, REVERSE, KEEP);
                        }
                    }
                    if (bottom != top) {
                        swapBytes(top, bottom, rowBytes);
                    }
                }
            } else if (extra == 2 && blockRows == 1) {
                for (size_t b = 0; b < across; b++) {
                    permuteBlock(rows + b * bytes, texelFormat, FIRST_TWO, KEEP);
                }
            } else if (extra != 1) {
                printf("PTexture::flipCompressed: Compressed texture is a multiple of 4 plus extra lines so "
                       "will "
                       "not flip correctly\n");
            }
        }
    });
    return PE_NO_ERROR;
}

PResult PTexture::flipCompressedHorizontally(uint8_t* chain) {
    const uint32_t bytes = blockBytes(texelFormat);
    forEachLevel(*this, chain, [this, bytes](uint8_t* image, uint32_t w, uint32_t h, uint32_t d) {
        const size_t across = (w + 3) / 4;
        const uint32_t blockRows = (h + 3) / 4;
        const size_t rowBytes = across * bytes;
        const uint32_t extra = w % 4;
        // A horizontal flip never leaves its block row, so the rows of all slices run as one
        // sequence: 2 block rows and 3 slices make 6 rounds.
        for (size_t row = 0; row < (size_t)blockRows * d; row++) {
            uint8_t* blocks = image + row * rowBytes;
            if (extra == 0) {
                for (size_t i = 0; i < (across + 1) / 2; i++) {
                    uint8_t* left = blocks + i * bytes;
                    uint8_t* right = blocks + (across - 1 - i) * bytes;
                    permuteBlock(left, texelFormat, KEEP, REVERSE);
                    if (right != left) {
                        permuteBlock(right, texelFormat, KEEP, REVERSE);
                        swapBytes(left, right, bytes);
                    }
                }
            } else if (extra == 2 && blockRows == 1) {
                for (size_t b = 0; b < across; b++) {
                    permuteBlock(blocks + b * bytes, texelFormat, KEEP, FIRST_TWO);
                }
            } else if (extra != 1) {
                printf(
                    "PTexture::flipCompressedHorizontally: Compressed texture is a multiple of 4 plus extra "
                    "columns so will not flip correctly\n");
                break;
            }
        }
    });
    return PE_NO_ERROR;
}

void PCubeMapTexture::mirrorChain(uint8_t* chain) const {
    // Whole bytes only; flipHorizontally lets no other texel width through.
    const size_t texelBytes = bitsPerTexel / 8;
    forEachLevel(*this, chain, [texelBytes](uint8_t* image, uint32_t w, uint32_t h, uint32_t d) {
        const size_t rowBytes = texelBytes * w;
        for (size_t row = 0; row < (size_t)h * d; row++) {
            uint8_t* texels = image + row * rowBytes;
            for (size_t i = 0; i < w / 2; i++) {
                swapBytes(texels + i * texelBytes, texels + (w - 1 - i) * texelBytes, texelBytes);
            }
        }
    });
}

PResult PCubeMapTexture::flipHorizontally() {
    const bool compressed = isCompressedTexelFormat(texelFormat);
    if (!compressed) {
        // Checked before the first face is touched, so a refused texel width leaves the texture
        // unchanged.
        switch (bitsPerTexel) {
        case 8:
        case 16:
        case 24:
        case 32:
        case 64:
        case 128:
            break;
        default:
            return PE_INVALID_VALUE;
        }
    }
    for (uint32_t face = 0; face < PTextureImageBlockType::FACE_COUNT; face++) {
        // A face without data is skipped and the others are still mirrored.
        uint8_t* chain = getFaceData(face, 0);
        if (chain == nullptr) {
            continue;
        }
        if (compressed) {
            (void)flipCompressedHorizontally(chain);
        } else {
            mirrorChain(chain);
        }
    }
    // Mirroring left to right also exchanges the two sides of the cube, so faces 0 (+X) and 1 (-X)
    // trade places after their images are mirrored.
    swapFaces(0, 1);
    return PE_NO_ERROR;
}

} // namespace VRDX
