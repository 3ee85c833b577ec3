/*
 * Loads, reloads and saves textures in the DDS file format. Loading moves forward through the
 * stream: magic and header, then the pixel format and the size the header claims, then the image
 * bytes face by face and level by level, and last the fix-ups into the engine's layout. The
 * claimed size is tested against the stream before storage is made, and decides whether bytes go
 * straight into the texture or into blocks it adopts later. Reloading shares the header, format
 * and image steps but fills an existing texture. Saving uses the same field offsets and accepts
 * fewer texel formats than loading does.
 */
#include "engine/render/image/PUtilityDDS.h"

#include <cstring>

#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/streams/PFileParser.h"
#include "engine/core/streams/PStream.h"
#include "engine/render/data/PCubeMapTexture.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/data/PTextureImageBlockType.h"
#include "engine/render/image/PImageFile.h"

namespace VRDX {

static const uint8_t MAGIC[4] = {'D', 'D', 'S', ' '};
// Counted without the four magic bytes, so image data starts at byte 128 of the file, and the
// field at offset 8 here sits at file byte 12.
static const uint32_t HEADER_SIZE = 124;
static const uint32_t PIXEL_FORMAT_SIZE = 32;

// Header field offsets, from the start of the 124-byte header.
static const uint32_t AT_FLAGS = 4;
static const uint32_t AT_HEIGHT = 8;
static const uint32_t AT_WIDTH = 12;
static const uint32_t AT_PITCH = 16;
static const uint32_t AT_DEPTH = 20;
static const uint32_t AT_MIP_MAP_COUNT = 24;
// The 32-byte pixel format block covers offsets 72 to 103: the fields from AT_PIXEL_FLAGS to
// AT_ALPHA_MASK lie inside it, and AT_CAPS at 104 follows directly.
static const uint32_t AT_PIXEL_FORMAT = 72;
static const uint32_t AT_PIXEL_FLAGS = 76;
static const uint32_t AT_FOURCC = 80;
static const uint32_t AT_BIT_COUNT = 84;
static const uint32_t AT_RED_MASK = 88;
static const uint32_t AT_GREEN_MASK = 92;
static const uint32_t AT_BLUE_MASK = 96;
static const uint32_t AT_ALPHA_MASK = 100;
static const uint32_t AT_CAPS = 104;
static const uint32_t AT_CAPS2 = 108;

static const uint32_t PIXEL_ALPHA = 0x1;
static const uint32_t PIXEL_FOURCC = 0x4;
static const uint32_t PIXEL_RGB = 0x40;
static const uint32_t PIXEL_LUMINANCE = 0x80000;
static const uint32_t CAPS2_CUBE_MAP = 0x200;
// The cube map bit 0x200 together with the six face bits 0x400 to 0x8000. Saving a cube map sets
// them all, while loading tests CAPS2_CUBE_MAP alone.
static const uint32_t CAPS2_ALL_FACES = 0xFE00;

static const uint32_t HEADER_FLAGS = 0x1007; // caps, height, width, pixel format
static const uint32_t HEADER_MIP_MAP_COUNT = 0x20000;
static const uint32_t HEADER_LINEAR_SIZE = 0x80000;
static const uint32_t HEADER_DEPTH = 0x800000;
static const uint32_t CAPS_TEXTURE = 0x1000;
// Two bits in one: 0x400000 for the mip maps and the 0x8 of CAPS_COMPLEX.
static const uint32_t CAPS_MIP_MAPS = 0x400008;
static const uint32_t CAPS_COMPLEX = 0x8;

static const uint32_t LINEAR_MIN_FILTER = 5;
static const uint32_t LINEAR_MAG_FILTER = 1;

// Registered and unregistered by address, so initialise and terminate must name this same object,
// and it has to outlive its registration.
static PFileParser loader("dds", PUtilityDDS::loadTexture, PUtilityDDS::LOADER_PRIORITY);

PUtilityDDS::PUtilityDDS() : PUtility("DDS", PRIORITY) {
}

PResult PUtilityDDS::initialise() {
    PFileParser::registerParser(&loader);
    return PE_NO_ERROR;
}

PResult PUtilityDDS::terminate() {
    PFileParser::unregisterParser(&loader);
    return PE_NO_ERROR;
}

// Leaves the stream at the first image byte. A missing or wrong magic gives PE_INVALID_VALUE, a
// header cut short PE_INSUFFICIENT_DATA, and in both cases the output is untouched. The values are
// copied as the file states them; judging sizes and formats is left to the callers.
PResult PUtilityDDS::readHeader(PStream* stream, PDDSHeader* header) {
    uint8_t bytes[HEADER_SIZE];
    if (stream->read(bytes, sizeof(MAGIC)) != sizeof(MAGIC) ||
        std::memcmp(bytes, MAGIC, sizeof(MAGIC)) != 0) {
        return PE_INVALID_VALUE;
    }
    if (stream->read(bytes, HEADER_SIZE) != HEADER_SIZE) {
        return PE_INSUFFICIENT_DATA;
    }
    header->height = readLittle32(bytes + AT_HEIGHT);
    header->width = readLittle32(bytes + AT_WIDTH);
    header->depth = readLittle32(bytes + AT_DEPTH);
    header->mipMapCount = readLittle32(bytes + AT_MIP_MAP_COUNT);
    header->pixelFlags = readLittle32(bytes + AT_PIXEL_FLAGS);
    // Read big-endian, unlike the other fields, so that the first character lands in the top byte,
    // the order in which saveTexture writes the code back.
    header->fourCC = readBig32(bytes + AT_FOURCC);
    header->bitCount = readLittle32(bytes + AT_BIT_COUNT);
    header->redMask = readLittle32(bytes + AT_RED_MASK);
    header->greenMask = readLittle32(bytes + AT_GREEN_MASK);
    header->blueMask = readLittle32(bytes + AT_BLUE_MASK);
    header->alphaMask = readLittle32(bytes + AT_ALPHA_MASK);
    header->caps2 = readLittle32(bytes + AT_CAPS2);
    return PE_NO_ERROR;
}

// The numeric FourCC codes sit in the first byte.
static constexpr uint32_t numericFourCC(uint32_t code) {
    // A file storing 113 holds the bytes 71 00 00 00 (hex), which readBig32 turns into 0x71000000,
    // that is 113 << 24.
    return code << 24;
}

// Starts from TEXEL_UNREPRESENTABLE and replaces it when a case matches, so an unknown layout
// needs no error path here: the callers test for that value. A FourCC, when flagged, decides
// alone, and the bit count and masks are then not looked at.
PDDSPixelFormat PUtilityDDS::decodePixelFormat(const PDDSHeader& header) {
    PDDSPixelFormat format = {TEXEL_UNREPRESENTABLE, false, false, false, false};
    const uint32_t flags = header.pixelFlags;
    if ((flags & PIXEL_FOURCC) != 0) {
        switch (header.fourCC) {
        case makeFourCC('D', 'X', 'T', '1'):
            format.texelFormat = TEXEL_DXT1;
            break;
        case makeFourCC('D', 'X', 'T', '3'):
            format.texelFormat = TEXEL_DXT3;
            break;
        case makeFourCC('D', 'X', 'T', '5'):
            format.texelFormat = TEXEL_DXT5;
            break;
        case numericFourCC(111):
            format = {TEXEL_F16, false, false, true, false};
            break;
        case numericFourCC(112):
            format = {TEXEL_F16X2, false, false, true, false};
            break;
        case numericFourCC(113):
            format = {TEXEL_F16X4, false, false, true, false};
            break;
        case numericFourCC(114):
            format = {TEXEL_F32, false, false, false, true};
            break;
        case numericFourCC(115):
            format = {TEXEL_F32X2, false, false, false, true};
            break;
        case numericFourCC(116):
            format = {TEXEL_F32X4, false, false, false, true};
            break;
        case numericFourCC(63):
            format.texelFormat = TEXEL_S8X4;
            break;
        default:
            break;
        }
        return format;
    }
    // At 32 bits the masks only separate red in the low byte (TEXEL_U8X4) from everything else,
    // which is taken as TEXEL_UI8X4, the layout saveTexture writes with red at 0xFF0000.
    if (header.bitCount == 32) {
        const bool rgba = header.redMask == 0xFF && header.greenMask == 0xFF00 &&
                          header.blueMask == 0xFF0000 && header.alphaMask == 0xFF000000u;
        format.texelFormat = rgba ? TEXEL_U8X4 : TEXEL_UI8X4;
    } else if (flags == PIXEL_RGB && header.bitCount == 24) {
        format.texelFormat = TEXEL_UI8X3;
    } else if (header.bitCount == 8) {
        format.texelFormat = TEXEL_U8;
    } else if (header.bitCount == 16 && (flags & PIXEL_ALPHA) != 0) {
        // The alpha mask alone picks the layout. The engine's 4444 and 5551 texels have alpha in
        // the low bits, so files with alpha on top (0xF000, 0x8000) ask for a rotation by 4 or 1,
        // and those with it below (0x000F, 0x0001) are used as they are.
        switch (header.alphaMask) {
        case 0xF000:
            format = {TEXEL_U4444, false, true, false, false};
            break;
        case 0x000F:
            format.texelFormat = TEXEL_U4444;
            break;
        case 0x8000:
            format = {TEXEL_U5551, true, false, false, false};
            break;
        case 0x0001:
            format.texelFormat = TEXEL_U5551;
            break;
        case 0xFF00:
            format.texelFormat = TEXEL_U8X2;
            break;
        default:
            break;
        }
    } else if (header.bitCount == 16) {
        // Without the alpha flag, 16 bits mean two 8-bit channels when luminance is flagged, and
        // 565 colour otherwise; the colour masks are not compared.
        format.texelFormat = (flags & PIXEL_LUMINANCE) != 0 ? TEXEL_U8X2 : TEXEL_U565;
    }
    return format;
}

// The texture's own type sets the number of faces, so the loops over faces suit plain textures and
// cube maps alike.
static uint32_t faceCount(const PTexture* texture) {
    return castTo<PCubeMapTexture>(texture) != nullptr ? PTextureImageBlockType::FACE_COUNT : 1;
}

// The face's level in the texture's storage; face 0 of a plain texture is its image.
static uint8_t* levelData(const PTexture* texture, uint32_t face, uint32_t level) {
    const PCubeMapTexture* cube = castTo<PCubeMapTexture>(texture);
    return cube != nullptr ? cube->getFaceData(face, level) : texture->getImageData(level);
}

// The difference of two neighbouring offsets, so the texture must also give an offset for the
// level after its last, which is the end of the chain.
static uint64_t levelBytes(const PTexture* texture, uint32_t level) {
    return texture->getImageOffset(level + 1) - texture->getImageOffset(level);
}

// Rotates each little-endian 16-bit texel left in place, the bits pushed out at the top coming
// back at the bottom. With bits = 4, 0xF123 (alpha F on top) becomes 0x123F; with bits = 1, 0x8000
// becomes 0x0001. An odd last byte is left alone.
static void rotateTexels(uint8_t* bytes, uint64_t size, uint32_t bits) {
    for (uint64_t i = 0; i + 1 < size; i += 2) {
        const uint32_t texel = readLittle16(bytes + i);
        const uint32_t rotated = (texel << bits | texel >> (16 - bits)) & 0xFFFF;
        bytes[i] = (uint8_t)rotated;
        bytes[i + 1] = (uint8_t)(rotated >> 8);
    }
}

// The fix-ups of the texel bits and the turn from the file's row order into the engine's.
static void finishImageData(const PDDSPixelFormat& format, PTexture* texture, uint32_t flags) {
    if (format.rotateLeft1 || format.rotateLeft4) {
        for (uint32_t face = 0; face < faceCount(texture); face++) {
            uint8_t* chain = levelData(texture, face, 0);
            if (chain != nullptr) {
                // One call covers all levels of the face, since they lie one after another from
                // level 0 for getChainSize bytes.
                rotateTexels(chain, texture->getChainSize(), format.rotateLeft1 ? 1 : 4);
            }
        }
    }
    if ((flags & PUtilityDDS::FLAG_FLIP) == 0) {
        return;
    }
    // A cube map is mirrored left to right where a plain texture has its rows reversed.
    PCubeMapTexture* cube = PCubeMapTexture::cast(texture);
    if (cube != nullptr) {
        (void)cube->flipHorizontally();
    } else {
        (void)texture->flipVertically();
    }
}

// Fills a texture whose format is already set; its level sizes, not the header, say how many bytes
// are taken. A short read returns PE_CORRUPT_DATA with the earlier levels already overwritten and
// no fix-up applied, so the contents are then of no use.
PResult PUtilityDDS::readImageData(const PDDSPixelFormat& format, PTexture* texture, PStream* stream,
                                   uint32_t flags) {
    for (uint32_t face = 0; face < faceCount(texture); face++) {
        // The level count leaves out the base image, hence <=: a texture with 8 mip map levels has
        // 9 images to read.
        for (uint32_t level = 0; level <= texture->getNumberMipMapLevels(); level++) {
            uint8_t* target = levelData(texture, face, level);
            const uint64_t size = levelBytes(texture, level);
            if (target == nullptr || stream->read(target, (size_t)size) != size) {
                return PE_CORRUPT_DATA;
            }
        }
    }
    finishImageData(format, texture, flags);
    return PE_NO_ERROR;
}

namespace {

// The chain a file's header claims, as the loader makes its texture.
struct PDDSChain {
    uint32_t faces;  // 6 for a cube map, else 1
    uint32_t depth;  // 1 for a cube map or a file without depth
    uint32_t levels; // below the base image
    uint64_t bytes;  // of one face's chain
};

} // namespace

// The texture of the file's format and chain, or null (nothing left behind). Its chains are not cleared:
// both readers fill every byte of them (or replace them) before anything reads them, or drop the texture.
static POwner<PTexture> createTexture(const PDDSHeader& header, const PDDSPixelFormat& format,
                                      const PDDSChain& chain, PDatabase* database) {
    POwner<PTexture> texture(chain.faces != 1 ? createImageTexture<PCubeMapTexture>(database)
                                              : createImageTexture<PTexture>(database));
    // On failure the owner deletes the new texture as it goes out of scope.
    if (texture != nullptr && texture->setFormatToFill(header.width, header.height, chain.depth,
                                                       format.texelFormat, chain.levels) != PE_NO_ERROR) {
        return nullptr;
    }
    return texture;
}

// A chain of ordinary size is read straight into the texture's storage.
static PTexture* readInPlace(const PDDSHeader& header, const PDDSPixelFormat& format, const PDDSChain& chain,
                             PStream* stream, PDatabase* database) {
    POwner<PTexture> texture = createTexture(header, format, chain, database);
    if (texture == nullptr ||
        PUtilityDDS::readImageData(format, texture.get(), stream, PUtilityDDS::FLAG_FLIP) != PE_NO_ERROR) {
        return nullptr;
    }
    return texture.release();
}

// A larger claim is read first, each face's chain into a block that grows as the bytes arrive, and the
// blocks then become the texture's image blocks as they are (the file lays levels out as the texture does).
static PTexture* readThenAdopt(const PDDSHeader& header, const PDDSPixelFormat& format,
                               const PDDSChain& chain, PStream* stream, PDatabase* database) {
    // One block per face, owned by these arrays until the texture takes them, so an early return
    // frees whatever was read.
    PArray<uint8_t> data[PTextureImageBlockType::FACE_COUNT];
    for (uint32_t face = 0; face < chain.faces; face++) {
        if (readImageBytes(stream, chain.bytes, &data[face]) != PE_NO_ERROR) {
            return nullptr;
        }
    }
    POwner<PTexture> texture = createTexture(header, format, chain, database);
    // The blocks are adopted at the length computed from the header, so the texture must arrive at
    // the same chain size, or its levels would be looked up past or short of the bytes read.
    if (texture == nullptr || texture->getChainSize() != chain.bytes) {
        return nullptr;
    }
    for (uint32_t face = 0; face < chain.faces; face++) {
        PTextureImageBlockType* type = PTextureImageBlockType::faces[face];
        // The storage made with the format goes first, so that the block read from the file takes
        // its place.
        texture->removeImageBlocks(type);
        // The array lets go of its block only after the texture has accepted it; a failure leaves
        // the block with the array and drops the texture.
        if (texture->addImageBlock(type, data[face].data(), (size_t)chain.bytes) != PE_NO_ERROR) {
            return nullptr;
        }
        (void)data[face].release(); // the texture's image block now
    }
    // Runs once the blocks of every face are in place, because it reaches the bytes through the
    // texture.
    finishImageData(format, texture.get(), PUtilityDDS::FLAG_FLIP);
    return texture.release();
}

// Answers null for every kind of failure. The steps run from cheap to costly: header, format and
// dimensions are settled before the stream's length is weighed, and only then is memory taken.
PObject* PUtilityDDS::loadTexture(PStream* stream, PDatabase* database) {
    PDDSHeader header;
    if (readHeader(stream, &header) != PE_NO_ERROR) {
        return nullptr;
    }
    const PDDSPixelFormat format = decodePixelFormat(header);
    const bool cubeMap = (header.caps2 & CAPS2_CUBE_MAP) != 0;
    PDDSChain chain;
    chain.faces = cubeMap ? PTextureImageBlockType::FACE_COUNT : 1;
    // A cube map's depth field is ignored, and a stored depth of 0 means a single slice.
    chain.depth = header.depth != 0 && !cubeMap ? header.depth : 1;
    // The file counts the base image and the engine does not: a stored 9 becomes 8 levels, while 0
    // and 1 both become none.
    chain.levels = header.mipMapCount != 0 ? header.mipMapCount - 1 : 0;
    if (format.texelFormat == TEXEL_UNREPRESENTABLE ||
        PTexture::checkFormat(header.width, header.height, chain.depth, chain.levels) != PE_NO_ERROR) {
        return nullptr;
    }
    // The offset of the level after the last one is the size of the whole chain. It is computed
    // after checkFormat has accepted the dimensions and level count.
    chain.bytes = PTexture::computeImageOffset(format.texelFormat, header.width, header.height, chain.depth,
                                               chain.levels + 1);
    if (!canHoldClaim(stream, chain.bytes * chain.faces)) {
        return nullptr;                         // the file is too short for its header: nothing allocated
    }
    POwner<PTexture> texture(chain.bytes * chain.faces <= IMAGE_WHOLE_CLAIM
                                 ? readInPlace(header, format, chain, stream, database)
                                 : readThenAdopt(header, format, chain, stream, database));
    // Bytes that the stream finds damaged at its end (a gzip trailer) make no texture.
    if (texture == nullptr || stream->finishReading() != PE_NO_ERROR) {
        return nullptr;
    }
    // A file without mip maps leaves them to be generated; one that brings its own gets filters
    // set to suit them.
    texture->setAutomipmap(chain.levels == 0);
    if (chain.levels != 0) {
        texture->setMinFilter(LINEAR_MIN_FILTER);
        texture->setMagFilter(LINEAR_MAG_FILTER);
    }
    return texture.release();
}

// Refills an existing texture from a file. The number of faces read follows the texture's type,
// not the header's cube map bit, so the texture must already be of the kind the file holds. Any
// header failure is reported as PE_INVALID_VALUE.
PResult PUtilityDDS::reloadTexture(PTexture* texture, PStream* stream, uint32_t flags) {
    PDDSHeader header;
    PResult result = readHeader(stream, &header);
    if (result != PE_NO_ERROR) {
        return PE_INVALID_VALUE;
    }
    const PDDSPixelFormat format = decodePixelFormat(header);
    if (format.texelFormat == TEXEL_UNREPRESENTABLE) {
        return PE_CORRUPT_DATA;
    }
    const uint32_t depth = header.depth != 0 ? header.depth : 1;
    const uint32_t levels = header.mipMapCount != 0 ? header.mipMapCount - 1 : 0;
    const bool same = texture->getWidth() == header.width && texture->getHeight() == header.height &&
                      texture->getDepth() == depth && texture->getNumberMipMapLevels() == levels &&
                      texture->getTexelFormat() == format.texelFormat;
    // The format is left alone only when the caller asks for that and size, depth, levels and
    // texel format all match; otherwise it is set anew, even to equal values.
    if ((flags & FLAG_KEEP_FORMAT) == 0 || !same) {
        result = texture->setFormat(header.width, header.height, depth, format.texelFormat, levels);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    result = readImageData(format, texture, stream, flags);
    // The image is already in the texture when the stream's end is checked, so an error from
    // finishReading comes with a texture that has been overwritten.
    return result == PE_NO_ERROR ? stream->finishReading() : result;
}

// Formats outside the switch are refused before anything is written. A write that fails later
// leaves the part already written in the stream.
PResult PUtilityDDS::saveTexture(const PTexture* texture, PStream* stream) {
    if (stream == nullptr || !stream->isOpen()) {
        return PE_INVALID_VALUE;
    }
    // PIXEL_RGB with PIXEL_ALPHA. These starting values describe TEXEL_UI8X4, which is why its
    // case below changes nothing.
    uint32_t pixelFlags = 0x41;
    uint32_t fourCC = 0;
    uint32_t bitCount = 32;
    uint32_t masks[4] = {0xFF0000, 0xFF00, 0xFF, 0xFF000000u};
    switch (texture->getTexelFormat()) {
    case TEXEL_U8X4:
        masks[0] = 0xFF;
        masks[2] = 0xFF0000;
        break;
    case TEXEL_UI8X3:
        pixelFlags = PIXEL_RGB;
        bitCount = 24;
        masks[3] = 0;
        break;
    case TEXEL_UI8X4:
        break;
    case TEXEL_DXT1:
    case TEXEL_DXT5:
        pixelFlags = PIXEL_FOURCC;
        fourCC = makeFourCC('D', 'X', 'T', texture->getTexelFormat() == TEXEL_DXT1 ? '1' : '5');
        bitCount = 0;
        std::memset(masks, 0, sizeof(masks));
        break;
    default:
        return PE_UNSUPPORTED;
    }
    const PCubeMapTexture* cube = castTo<PCubeMapTexture>(texture);
    const uint32_t mipMapCount = texture->getNumberMipMapLevels() + 1;
    const uint32_t depth = texture->getDepth();
    const bool compressed = isCompressedTexelFormat(texture->getTexelFormat());

    // Zeroed first, so the header fields not written below go out as 0.
    uint8_t header[sizeof(MAGIC) + HEADER_SIZE] = {};
    std::memcpy(header, MAGIC, sizeof(MAGIC));
    uint8_t* fields = header + sizeof(MAGIC);
    writeLittle32(fields, HEADER_SIZE);
    writeLittle32(fields + AT_FLAGS, HEADER_FLAGS | (mipMapCount > 1 ? HEADER_MIP_MAP_COUNT : 0) |
                                         (depth > 1 ? HEADER_DEPTH : 0) |
                                         (compressed ? HEADER_LINEAR_SIZE : 0));
    writeLittle32(fields + AT_HEIGHT, texture->getHeight());
    writeLittle32(fields + AT_WIDTH, texture->getWidth());
    writeLittle32(fields + AT_PITCH, (uint32_t)texture->getImageSize(0, 0, 0));
    // Depth 1 and a lone base image are stored as 0 with their header flags clear, and loadTexture
    // reads both back as 1 slice and no mip maps.
    writeLittle32(fields + AT_DEPTH, depth > 1 ? depth : 0);
    writeLittle32(fields + AT_MIP_MAP_COUNT, mipMapCount > 1 ? mipMapCount : 0);
    writeLittle32(fields + AT_PIXEL_FORMAT, PIXEL_FORMAT_SIZE);
    writeLittle32(fields + AT_PIXEL_FLAGS, pixelFlags);
    // Relies on the four masks standing side by side: i = 0 to 3 gives offsets 88, 92, 96 and 100.
    // The FourCC goes out top byte first, matching readBig32 in readHeader.
    for (uint32_t i = 0; i < 4; i++) {
        fields[AT_FOURCC + i] = (uint8_t)(fourCC >> (24 - 8 * i));
        writeLittle32(fields + AT_RED_MASK + 4 * i, masks[i]);
    }
    writeLittle32(fields + AT_BIT_COUNT, bitCount);
    writeLittle32(fields + AT_CAPS,
                  CAPS_TEXTURE | (mipMapCount > 1 ? CAPS_MIP_MAPS : 0) | (depth > 1 ? CAPS_COMPLEX : 0));
    writeLittle32(fields + AT_CAPS2, cube != nullptr ? CAPS2_ALL_FACES : 0);
    if (!stream->write(header, sizeof(header))) {
        return PE_UNKNOWN_ERROR;
    }
    // The same order as readImageData: the whole chain of one face, largest level first, before
    // the next face.
    for (uint32_t face = 0; face < faceCount(texture); face++) {
        for (uint32_t level = 0; level < mipMapCount; level++) {
            const uint8_t* data = levelData(texture, face, level);
            const uint64_t size = levelBytes(texture, level);
            if (data != nullptr && !stream->write(data, (size_t)size)) {
                return PE_UNKNOWN_ERROR;
            }
        }
    }
    return PE_NO_ERROR;
}

} // namespace VRDX
