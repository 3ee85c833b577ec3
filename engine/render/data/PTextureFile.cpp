/*
 * Reads a texture from a scene file and writes one back. Loading takes the attributes first, then
 * the base class's part, then the image data, either from the older image and mipmap elements or
 * from typed image blocks, and ends by comparing block sizes with the mip chain. Saving writes the
 * block layout alone. The two directions depend on each other: an attribute that save leaves out
 * must have the value load assumes without it, and the saved block count must match the blocks
 * that follow.
 */
#include <cstring>

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PParser.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/core/types/PEngineSettings.h"
#include "engine/render/data/PCubeMapTexture.h"
#include "engine/render/data/PSceneFileValues.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/data/PTextureImageBlockType.h"

namespace VRDX {

// The value starts as the default, so that is what comes back when getAttribute does not set it. A
// negative number in the file comes back large: -1 gives 4294967295, which checkFormat declines as
// a dimension.
static uint32_t readUnsigned(PParser* parser, int32_t index, uint32_t absent) {
    int32_t value = (int32_t)absent;
    parser->getAttribute(index, &value);
    return (uint32_t)value;
}

static bool readFlag(PParser* parser, int32_t index, bool absent) {
    int32_t value = absent ? 1 : 0;
    parser->getAttribute(index, &value);
    return value != 0;
}

static void readFloat(PParser* parser, int32_t index, float* field) {
    float value = 0.0f;
    if (parser->getAttribute(index, &value)) {
        *field = value;
    }
}

PResult PTexture::load(PParser* parser) {
    const char* formatName = nullptr;
    if (!parser->readStringAttribute(attributeTexelFormat, &formatName)) {
        return PE_CORRUPT_DATA;
    }
    const uint32_t format = getTexelFormatIndex(formatName);
    // The lookup answers TEXEL_UNKNOWN both for a name it does not know and for the unknown
    // format's own name; the comparison lets the second through and fails the first.
    if (format == TEXEL_UNKNOWN && std::strcmp(formatName, getTexelFormatName(TEXEL_UNKNOWN)) != 0) {
        return PE_CORRUPT_DATA;
    }
    int32_t value = 0;
    // Must run before flagsInFile is seeded below, since the transient bit reaches the final flags
    // through textureFlags.
    if (parser->getAttribute(attributeTransient, &value)) {
        setTransient(value != 0);
    }
    int32_t widthInFile = 0;
    int32_t heightInFile = 0;
    if (!parser->getAttribute(attributeWidth, &widthInFile) ||
        !parser->getAttribute(attributeHeight, &heightInFile)) {
        return PE_CORRUPT_DATA;
    }
    const uint32_t depthInFile = readUnsigned(parser, attributeDepth, 1);

    // These four bits keep their present state when the file does not mention them. The gamma and
    // automipmap bits are left out of the mask, so they depend on the file alone: gamma remapping
    // is off when absent, automipmap on.
    uint32_t flagsInFile = textureFlags & (FLAG_TRANSIENT | FLAG_RESOLVE_MSAA | FLAG_ENABLE_COMPARE |
                                           FLAG_ENABLE_VERTEX_TEXTURE);
    const auto optionalFlag = [&](int32_t index, uint32_t flag) {
        int32_t on = 0;
        if (parser->getAttribute(index, &on)) {
            flagsInFile = on != 0 ? flagsInFile | flag : flagsInFile & ~flag;
        }
    };
    optionalFlag(attributeEnableCompare, FLAG_ENABLE_COMPARE);
    borderColor = readUnsigned(parser, attributeBorderColor, borderColor);
    optionalFlag(attributeEnableVertexTexture, FLAG_ENABLE_VERTEX_TEXTURE);
    optionalFlag(attributeResolveMSAA, FLAG_RESOLVE_MSAA);
    readFloat(parser, attributeLodBias, &lodBias);
    readFloat(parser, attributeMaxAnisotropy, &maxAnisotropy);
    wrapS = readUnsigned(parser, attributeWrapS, wrapS);
    wrapT = readUnsigned(parser, attributeWrapT, wrapT);
    wrapR = readUnsigned(parser, attributeWrapR, wrapR);
    minFilter = readUnsigned(parser, attributeMinFilter, minFilter);
    magFilter = readUnsigned(parser, attributeMagFilter, magFilter);
    flagsInFile |= readFlag(parser, attributeGammaRemapR, false) ? (uint32_t)FLAG_GAMMA_REMAP_R : 0u;
    flagsInFile |= readFlag(parser, attributeGammaRemapG, false) ? (uint32_t)FLAG_GAMMA_REMAP_G : 0u;
    flagsInFile |= readFlag(parser, attributeGammaRemapB, false) ? (uint32_t)FLAG_GAMMA_REMAP_B : 0u;
    flagsInFile |= readFlag(parser, attributeGammaRemapA, false) ? (uint32_t)FLAG_GAMMA_REMAP_A : 0u;
    bool automipmap = readFlag(parser, attributeAutomipmap, true);
    int32_t levelsInFile = 0;
    // A missing level count turns automipmap on, even if the file says it is off, because save
    // omits the count exactly when automipmap is set.
    if (!parser->getAttribute(attributeNumberMipMapLevels, &levelsInFile)) {
        automipmap = true;
        levelsInFile = 0;
    }
    textureFlags = flagsInFile | (automipmap ? (uint32_t)FLAG_AUTOMIPMAP : 0u);
    msaaType = readUnsigned(parser, attributeMsaaType, msaaType);
    uint32_t blocksInFile = 0;
    // The first call only asks whether the attribute is there. Without it the count stays 0, while
    // a count that readFileCount rejects fails the load.
    if (parser->getAttribute(attributeImageBlockCount, &value) &&
        !readFileCount(parser, attributeImageBlockCount, &blocksInFile)) {
        return PE_CORRUPT_DATA;
    }

    PResult result = PRenderInterfaceBound::load(parser);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // The format is stored without storage: the older layout makes it once its first image has arrived,
    // and the block layout brings its own.
    const PResult formatResult =
        checkFormat((uint32_t)widthInFile, (uint32_t)heightInFile, depthInFile, (uint32_t)levelsInFile);
    // A declined format does not end the load here: the texture keeps its earlier format, the
    // elements are still read, and formatResult is returned at the end unless another error came
    // first.
    if (formatResult == PE_NO_ERROR) {
        storeFormat((uint32_t)widthInFile, (uint32_t)heightInFile, depthInFile, format,
                    (uint32_t)levelsInFile);
        markBoundRecords(DIRTY_FULL);
    }
    // Needs the new flags and dimensions, so it follows both. With automipmap a 256x64x1 texture
    // gets 8, the halvings of its largest side. A value set through setMaxMipLevel is overwritten.
    effectiveMipLevels = isAutomipmap() ? countAutomaticLevels() : numberMipMapLevels;

    // The first element after the attributes tells the layouts apart. Both branches drop the
    // blocks the texture already had; loadOlderLayout does so itself, after asking whether there
    // is a local copy to fill.
    if (parser->getCurrentElement() == &imageType) {
        result = loadOlderLayout(parser);
    } else {
        releaseImageBlocks();
    }
    if (result == PE_NO_ERROR) {
        result = loadImageBlocks(parser, blocksInFile);
    }
    if (result == PE_NO_ERROR) {
        result = checkBlockSizes();
    }
    return result != PE_NO_ERROR ? result : formatResult;
}

PResult PTexture::readLevel(PParser* parser, PTextureImageBlockType* type, uint32_t level, uint32_t w,
                            uint32_t h, uint32_t d) {
    const uint64_t size = getImageSize(w, h, d);
    // Keeps the 32-bit cast below exact. A 16384x16384 image at 16 bytes a texel has 4294967296
    // bytes, which the cast would turn into 0.
    if (size > INT32_MAX) {
        return PE_CORRUPT_DATA;
    }
    void* data = nullptr;
    PResult result = type->read(parser, this, (uint32_t)size, &data);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // The storage is made once the first image has shown that the file holds one.
    if (findImageBlock(type) == nullptr) {
        result = createLocalData();
    }
    // Null when the block is missing or does not hold this level whole; the bytes just read are
    // then dropped. They are a temporary copy in either case, so they are freed here after the
    // copy.
    uint8_t* target = getBlockLevel(type, level);
    if (result == PE_NO_ERROR && target != nullptr) {
        std::memcpy(target, data, (size_t)size);
    }
    PMemory::free(data);
    parser->skipChildElement();
    return result;
}

// Without a local copy to fill, or for a transient texture, the image elements are skipped unread
// and no storage is made.
PResult PTexture::loadOlderLayout(PParser* parser) {
    const bool keep = !isTransient() && hasLocalData();
    const uint32_t faceCount =
        castTo<PCubeMapTexture>(this) != nullptr ? PTextureImageBlockType::FACE_COUNT : 1;
    // With automipmap just the base image is looked for. Otherwise numberMipMapLevels 3 means
    // levels 0 to 3 for each face.
    const uint32_t lastLevel = isAutomipmap() ? 0 : numberMipMapLevels;
    releaseImageBlocks();
    for (uint32_t face = 0; face < faceCount && parser->getCurrentElement() == &imageType; face++) {
        uint32_t w = width;
        uint32_t h = height;
        uint32_t d = depth;
        for (uint32_t level = 0; level <= lastLevel; level++) {
            const PElementType* expected = level == 0 ? &imageType : &mipmapType;
            // A face may have fewer mipmaps than expected. If 3 are expected and 1 is present,
            // levels 2 and 3 find the next face's image element, leave it unread, and the outer
            // loop then starts that face with it.
            if (parser->getCurrentElement() == expected) {
                const PResult result =
                    keep ? readLevel(parser, PTextureImageBlockType::faces[face], level, w, h, d)
                         : PE_NO_ERROR;
                if (result != PE_NO_ERROR) {
                    return result;
                }
                if (!keep) {
                    parser->skipChildElement();
                }
            }
            // Halved even when a level was absent, so the size always belongs to the level number:
            // 8x2 goes on to 4x1, 2x1 and 1x1.
            w = halveDimension(w);
            h = halveDimension(h);
            d = halveDimension(d);
        }
    }
    return PE_NO_ERROR;
}

// Expects count block elements in a row, each with a type name, a size and a data element inside;
// fewer than count is corrupt data.
PResult PTexture::loadImageBlocks(PParser* parser, uint32_t count) {
    for (uint32_t i = 0; i < count; i++) {
        const char* name = nullptr;
        uint32_t size = 0;
        if (parser->getCurrentElement() != &imageBlockType ||
            !parser->readStringAttribute(attributeTypeName, &name) ||
            !readFileCount(parser, attributeSize, &size)) {
            return PE_CORRUPT_DATA;
        }
        PTextureImageBlockType* type = PTextureImageBlockType::find(name);
        bool discard = false;
        // In retain mode an unknown type is created so that its data can be kept. Otherwise the
        // data is still read, which moves the parser through it and detects bad content, and is
        // then freed.
        if (type == nullptr && getRetainMode()) {
            type = PTextureImageBlockType::createAtLoad(name);
            if (type == nullptr) {
                return PE_OUT_OF_MEMORY;
            }
        } else if (type == nullptr) {
            printf("Discarding image block type %s at load time\n", name);
            discard = true;
        }
        if (!parser->nextElement(true) || parser->getCurrentElement() != &imageBlockDataType) {
            return PE_CORRUPT_DATA;
        }
        void* data = nullptr;
        PResult result = discard
                             ? readFileValues(parser, getDataTypeInfo(DATA_TYPE_UCHAR), size, 16, 0, &data)
                             : type->read(parser, this, size, &data);
        if (result == PE_NO_ERROR && !discard) {
            // On success the texture owns the data, so the pointer is cleared before the free
            // below. On failure, such as a second block of the same type, it stays set and is
            // freed here.
            result = addImageBlock(type, data, size);
            data = result == PE_NO_ERROR ? nullptr : data;
        }
        PMemory::free(data);
        if (result != PE_NO_ERROR) {
            return result;
        }
        parser->skipChildElement();
        // The result is ignored: nothing need follow the last block, and if another is expected,
        // the element test at the top of the loop fails.
        parser->nextElement(true);
    }
    return PE_NO_ERROR;
}

// Level addresses are computed from the format, so a short block would be read past its end. A 4x4
// texture at one byte a texel with numberMipMapLevels 2 needs 16 + 4 + 1 = 21 bytes. Missing and
// longer blocks pass.
PResult PTexture::checkBlockSizes() const {
    const uint64_t chain = getChainSize();
    for (const PTextureImageBlockType* type : PTextureImageBlockType::faces) {
        const PTextureImageBlock* block = findImageBlock(type);
        if (block != nullptr && block->size < chain) {
            return PE_CORRUPT_DATA;
        }
    }
    return PE_NO_ERROR;
}

// The cast keeps the bits, so a border colour above 0x7FFFFFFF is stored as a negative number and
// readUnsigned turns it back.
static PResult writeInt(PParser* writer, int32_t index, uint32_t value) {
    const int32_t out = (int32_t)value;
    return writer->writeAttribute(index, ATTRIBUTE_INT, &out);
}

PResult PTexture::save(PParser* writer) const {
    uint32_t savedBlocks = 0;
    // Counted before anything is written, so an oversized block is refused with no output made.
    // The test for skipping a block must stay the same as in the writing loop below.
    for (size_t i = 0; i < imageBlocks.size(); i++) {
        if (imageBlocks[i].type == nullptr || imageBlocks[i].data == nullptr) {
            continue;
        }
        if (imageBlocks[i].size > INT32_MAX) {
            return PE_OUT_OF_RANGE;
        }
        savedBlocks++;
    }
    const char* formatName = getTexelFormatName(texelFormat);
    PResult result = writeInt(writer, attributeWidth, width);
    // Result holds the first error, and once it is set the remaining writes are not run.
    const auto add = [&](bool condition, auto write) {
        if (result == PE_NO_ERROR && condition) {
            result = write();
        }
    };
    add(true, [&] { return writeInt(writer, attributeHeight, height); });
    add(depth != 1, [&] { return writeInt(writer, attributeDepth, depth); });
    add(true, [&] {
        return writer->writeAttribute(attributeTexelFormat, ATTRIBUTE_TEXT,
                                      formatName != nullptr ? formatName : getTexelFormatName(TEXEL_UNKNOWN));
    });
    add(true, [&] { return writeInt(writer, attributeTransient, isTransient() ? 1 : 0); });
    add((textureFlags & FLAG_ENABLE_COMPARE) != 0,
        [&] { return writeInt(writer, attributeEnableCompare, 1); });
    add((textureFlags & FLAG_ENABLE_VERTEX_TEXTURE) != 0,
        [&] { return writeInt(writer, attributeEnableVertexTexture, 1); });
    // On by default and kept when absent, so it is written either way: an omitted "off" would load as on.
    add(true, [&] { return writeInt(writer, attributeResolveMSAA, (textureFlags & FLAG_RESOLVE_MSAA) != 0 ? 1 : 0); });
    add(borderColor != 0, [&] { return writeInt(writer, attributeBorderColor, borderColor); });
    // Load leaves the field alone when this is absent, so the omitted value must equal the
    // member's initial value; the same holds for lodBias and msaaType.
    add(maxAnisotropy != 1.0f,
        [&] { return writer->writeAttribute(attributeMaxAnisotropy, ATTRIBUTE_FLOAT, &maxAnisotropy); });
    add(lodBias != 0.0f, [&] { return writer->writeAttribute(attributeLodBias, ATTRIBUTE_FLOAT, &lodBias); });
    add(msaaType != 0, [&] { return writeInt(writer, attributeMsaaType, msaaType); });
    add(true, [&] { return writeInt(writer, attributeWrapS, wrapS); });
    add(true, [&] { return writeInt(writer, attributeWrapT, wrapT); });
    add(true, [&] { return writeInt(writer, attributeWrapR, wrapR); });
    add(true, [&] { return writeInt(writer, attributeMinFilter, minFilter); });
    add(true, [&] { return writeInt(writer, attributeMagFilter, magFilter); });
    add(true,
        [&] { return writeInt(writer, attributeGammaRemapR, (textureFlags & FLAG_GAMMA_REMAP_R) != 0); });
    add(true,
        [&] { return writeInt(writer, attributeGammaRemapG, (textureFlags & FLAG_GAMMA_REMAP_G) != 0); });
    add(true,
        [&] { return writeInt(writer, attributeGammaRemapB, (textureFlags & FLAG_GAMMA_REMAP_B) != 0); });
    add(true,
        [&] { return writeInt(writer, attributeGammaRemapA, (textureFlags & FLAG_GAMMA_REMAP_A) != 0); });
    add(true, [&] { return writeInt(writer, attributeAutomipmap, isAutomipmap() ? 1 : 0); });
    // A texture with automipmap and 8 stored levels therefore loads with 0; its longer block still
    // passes checkBlockSizes.
    add(!isAutomipmap(), [&] { return writeInt(writer, attributeNumberMipMapLevels, numberMipMapLevels); });
    add(true, [&] { return writeInt(writer, attributeImageBlockCount, savedBlocks); });
    // Comes after the texture's own attributes and before its child elements, the order in which
    // load reads them.
    add(true, [&] { return PRenderInterfaceBound::save(writer); });
    for (size_t i = 0; i < imageBlocks.size() && result == PE_NO_ERROR; i++) {
        const PTextureImageBlock& block = imageBlocks[i];
        if (block.type == nullptr || block.data == nullptr) {
            continue;
        }
        result = writer->beginElement(&imageBlockType);
        add(true,
            [&] { return writer->writeAttribute(attributeTypeName, ATTRIBUTE_TEXT, block.type->getName()); });
        add(true, [&] { return writeInt(writer, attributeSize, (uint32_t)block.size); });
        add(true, [&] { return writer->beginElement(&imageBlockDataType); });
        add(true, [&] { return block.type->write(writer, this, block.data, (uint32_t)block.size); });
        add(true, [&] { return writer->endElement(&imageBlockDataType); });
        add(true, [&] { return writer->endElement(&imageBlockType); });
    }
    return result;
}

} // namespace VRDX
