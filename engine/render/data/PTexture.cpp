/*
 * Holds a texture's format, sampling settings and texel blocks, and tells the render interface
 * bindings what has changed. A format passes checkFormat, then storeFormat, which also derives the
 * bits per texel and the effective level count; after that the local texels are allocated anew if
 * the texture keeps any. All mip levels of a block lie one after another, so the address and end
 * of a level follow from computeImageOffset. Changes to settings mark the bound records
 * DIRTY_PARAMETERS, while a new format or a copy marks them DIRTY_FULL.
 */
#include "engine/render/data/PTexture.h"

#include <cstring>

#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/render/data/PTextureImageBlockType.h"
#include "engine/render/interface/PRenderInterface.h"

namespace VRDX {

int32_t PTexture::attributeWidth = 0;
int32_t PTexture::attributeHeight = 0;
int32_t PTexture::attributeDepth = 0;
int32_t PTexture::attributeTexelFormat = 0;
int32_t PTexture::attributeTransient = 0;
int32_t PTexture::attributeEnableCompare = 0;
int32_t PTexture::attributeEnableVertexTexture = 0;
int32_t PTexture::attributeResolveMSAA = 0;
int32_t PTexture::attributeBorderColor = 0;
int32_t PTexture::attributeMaxAnisotropy = 0;
int32_t PTexture::attributeLodBias = 0;
int32_t PTexture::attributeMsaaType = 0;
int32_t PTexture::attributeWrapS = 0;
int32_t PTexture::attributeWrapT = 0;
int32_t PTexture::attributeWrapR = 0;
int32_t PTexture::attributeMinFilter = 0;
int32_t PTexture::attributeMagFilter = 0;
int32_t PTexture::attributeGammaRemapR = 0;
int32_t PTexture::attributeGammaRemapG = 0;
int32_t PTexture::attributeGammaRemapB = 0;
int32_t PTexture::attributeGammaRemapA = 0;
int32_t PTexture::attributeAutomipmap = 0;
int32_t PTexture::attributeNumberMipMapLevels = 0;
int32_t PTexture::attributeImageBlockCount = 0;
int32_t PTexture::attributeTypeName = 0;
int32_t PTexture::attributeSize = 0;

static const PAttributeDescriptor textureAttributes[] = {
    {"width", &PTexture::attributeWidth, ATTRIBUTE_INT},
    {"height", &PTexture::attributeHeight, ATTRIBUTE_INT},
    {"depth", &PTexture::attributeDepth, ATTRIBUTE_INT},
    {"texelFormat", &PTexture::attributeTexelFormat, ATTRIBUTE_TEXT},
    {"transient", &PTexture::attributeTransient, ATTRIBUTE_INT},
    {"enableCompare", &PTexture::attributeEnableCompare, ATTRIBUTE_INT},
    {"enableVertexTexture", &PTexture::attributeEnableVertexTexture, ATTRIBUTE_INT},
    {"resolveMSAA", &PTexture::attributeResolveMSAA, ATTRIBUTE_INT},
    {"borderColor", &PTexture::attributeBorderColor, ATTRIBUTE_INT},
    {"maxAnisotropy", &PTexture::attributeMaxAnisotropy, ATTRIBUTE_FLOAT},
    {"lodBias", &PTexture::attributeLodBias, ATTRIBUTE_FLOAT},
    {"msaaType", &PTexture::attributeMsaaType, ATTRIBUTE_INT},
    {"wrapS", &PTexture::attributeWrapS, ATTRIBUTE_INT},
    {"wrapT", &PTexture::attributeWrapT, ATTRIBUTE_INT},
    {"wrapR", &PTexture::attributeWrapR, ATTRIBUTE_INT},
    {"minFilter", &PTexture::attributeMinFilter, ATTRIBUTE_INT},
    {"magFilter", &PTexture::attributeMagFilter, ATTRIBUTE_INT},
    {"gammaRemapR", &PTexture::attributeGammaRemapR, ATTRIBUTE_INT},
    {"gammaRemapG", &PTexture::attributeGammaRemapG, ATTRIBUTE_INT},
    {"gammaRemapB", &PTexture::attributeGammaRemapB, ATTRIBUTE_INT},
    {"gammaRemapA", &PTexture::attributeGammaRemapA, ATTRIBUTE_INT},
    {"automipmap", &PTexture::attributeAutomipmap, ATTRIBUTE_INT},
    {"numberMipMapLevels", &PTexture::attributeNumberMipMapLevels, ATTRIBUTE_INT},
    {"imageBlockCount", &PTexture::attributeImageBlockCount, ATTRIBUTE_INT},
};
// These two belong to the image block element, not to the texture element, and so have a table of
// their own.
static const PAttributeDescriptor imageBlockAttributes[] = {
    {"typename", &PTexture::attributeTypeName, ATTRIBUTE_TEXT},
    {"size", &PTexture::attributeSize, ATTRIBUTE_INT},
};

PElementType PTexture::staticType("TEXTURE", &PObject::createFunction<PTexture>,
                                  &PRenderInterfaceBound::staticType, textureAttributes);
// The four types from here on have no create function: they give structure to the texture's data
// in a file and do not stand for objects.
PElementType PTexture::imageType("TEXTUREIMAGE", nullptr, nullptr, nullptr, 0);
PElementType PTexture::mipmapType("TEXTUREMIPMAP", nullptr, nullptr, nullptr, 0);
PElementType PTexture::imageBlockType("TEXTUREIMAGEBLOCK", nullptr, nullptr, imageBlockAttributes);
PElementType PTexture::imageBlockDataType("TEXTUREIMAGEBLOCKDATA", nullptr, nullptr, nullptr, 0);

PTexture::PTexture(PDatabase* database, const char* id) : PRenderInterfaceBound(database, id) {
}

// Bindings are released here, while the object is still a PTexture: once a base class destructor
// runs, a virtual call no longer reaches overrides such as releaseBoundData.
PTexture::~PTexture() {
    releaseAllBoundData();
    releaseImageBlocks();
}

PRenderBinding* PTexture::createBoundData(PRenderInterface* renderInterface) {
    return renderInterface->createTextureBinding(this);
}

PRenderBinding* PTexture::updateBoundData(PRenderInterface* renderInterface, PRenderBinding* binding,
                                          uint32_t dirty) {
    return renderInterface->uploadTexture(this, binding, dirty);
}

void PTexture::releaseBoundData(PRenderInterface* renderInterface, PRenderBinding* binding) {
    renderInterface->releaseTextureBinding(binding);
}

uint32_t PTexture::getBitsPerTexel(uint32_t format) {
    return getTexelFormatBits(format);
}

// Compares names exactly, upper and lower case included. A null or unmatched name gives the same
// answer as the name "unknown", so the result alone does not tell a caller which it was.
uint32_t PTexture::getTexelFormatIndex(const char* name) {
    if (name == nullptr) {
        return TEXEL_UNKNOWN;
    }
    for (uint32_t format = 0; format < TEXEL_FORMAT_COUNT; format++) {
        if (std::strcmp(getTexelFormatName(format), name) == 0) {
            return format;
        }
    }
    return TEXEL_UNKNOWN;
}

// Sizes.

uint64_t PTexture::computeImageSize(uint32_t format, uint32_t w, uint32_t h, uint32_t d) {
    uint64_t x = w;
    uint64_t y = h;
    if (isCompressedTexelFormat(format)) {
        // Block formats store whole 4x4 blocks: a 5x5 dxt1 image counts as 8x8, and 4 bits * 64
        // texels / 8 gives 32 bytes, which is four blocks of 8.
        x = (x + 3) & ~(uint64_t)3;
        y = (y + 3) & ~(uint64_t)3;
    }
    // The product is formed in 64 bits, because x and y are, and divided last, so that formats of
    // 4 bits per texel lose nothing. An unknown format has 0 bits and thus size 0.
    return getBitsPerTexel(format) * x * y * d / 8;
}

// Adds up the sizes of the levels before the given one. For 8x4x1 texels of 32 bits, level 0 takes
// 128 bytes and level 1 (4x2) takes 32, so level 2 starts at 160. The offset of level + 1 is
// therefore also the end of level.
uint64_t PTexture::computeImageOffset(uint32_t format, uint32_t w, uint32_t h, uint32_t d, uint32_t level) {
    uint64_t offset = 0;
    for (uint32_t i = 0; i < level; i++) {
        // A level whose dimension is 0 (a texture without a format) has no bytes.
        if (w == 0 || h == 0 || d == 0) {
            break;
        }
        offset += computeImageSize(format, w, h, d);
        // Each dimension stops at 1 on its own, so an 8x1 image goes on as 4x1, 2x1 and 1x1.
        w = halveDimension(w);
        h = halveDimension(h);
        d = halveDimension(d);
    }
    return offset;
}

// A 0 argument stands for the texture's own base dimension, not for an empty image.
uint64_t PTexture::getImageSize(uint32_t w, uint32_t h, uint32_t d) const {
    return computeImageSize(texelFormat, w != 0 ? w : width, h != 0 ? h : height, d != 0 ? d : depth);
}

uint64_t PTexture::getImageOffset(uint32_t level) const {
    return computeImageOffset(texelFormat, width, height, depth, level);
}

// Format.

PResult PTexture::checkFormat(uint32_t w, uint32_t h, uint32_t d, uint32_t levels) {
    const uint32_t largest = umax(w, umax(h, d));
    // levels counts the mip levels below the base image. A largest side of 256 allows 8, since 2^8
    // = 256, and refuses 9; a side of 100 allows 6. With all sides 0 even 0 levels fail, as 1 > 0.
    // The level limit is tested first, so the shift runs only with a bounded count.
    if (levels > MAX_MIP_LEVELS || largest > MAX_DIMENSION || (1ull << levels) > largest) {
        return PE_OUT_OF_RANGE;
    }
    return PE_NO_ERROR;
}

// Counts the halvings until no side is above 1, which is the number of levels below the base:
// 256x64x1 gives 8 and 1x1x1 gives 0. Shorter sides may reach 0 on the way without harm, because
// only the count is kept.
uint32_t PTexture::countAutomaticLevels() const {
    uint32_t count = 0;
    for (uint32_t w = width, h = height, d = depth; w > 1 || h > 1 || d > 1; count++) {
        w /= 2;
        h /= 2;
        d /= 2;
    }
    return count;
}

// Stores the format and its derived values without touching texels or bound records. False means
// that nothing differed, and the callers then keep the existing texels.
bool PTexture::storeFormat(uint32_t w, uint32_t h, uint32_t d, uint32_t format, uint32_t levels) {
    if (w == width && h == height && d == depth && format == texelFormat && levels == numberMipMapLevels) {
        return false;
    }
    width = w;
    height = h;
    depth = d;
    texelFormat = format;
    numberMipMapLevels = levels;
    bitsPerTexel = getBitsPerTexel(format);
    // Comes after the new dimensions are stored, because countAutomaticLevels reads them from the
    // fields.
    effectiveMipLevels = isAutomipmap() ? countAutomaticLevels() : numberMipMapLevels;
    return true;
}

PResult PTexture::setFormat(uint32_t w, uint32_t h, uint32_t d, uint32_t format, uint32_t levels) {
    PResult result = checkFormat(w, h, d, levels);
    if (result != PE_NO_ERROR || !storeFormat(w, h, d, format, levels)) {
        return result;
    }
    // The new chain starts out zeroed, so a change of format loses the old texels. The records are
    // marked even if the allocation fails, since the format has changed by then.
    if (hasLocalData()) {
        result = createLocalData();
    }
    markBoundRecords(DIRTY_FULL);
    return result;
}

// Works like setFormat, but the new texels are left uncleared: the caller must write the whole
// chain, each mip level included, before anything reads it. With an unchanged format the old block
// stays as it is.
PResult PTexture::setFormatToFill(uint32_t w, uint32_t h, uint32_t d, uint32_t format, uint32_t levels) {
    PResult result = checkFormat(w, h, d, levels);
    if (result != PE_NO_ERROR || !storeFormat(w, h, d, format, levels)) {
        return result;
    }
    if (hasLocalData()) {
        result = createLocalChains(false);
    }
    markBoundRecords(DIRTY_FULL);
    return result;
}

void PTexture::updateMipmapLevelCount() {
    const uint32_t count = isAutomipmap() ? countAutomaticLevels() : numberMipMapLevels;
    // An unchanged count marks nothing, so a call without effect causes no update of the bindings.
    if (count != effectiveMipLevels) {
        effectiveMipLevels = count;
        markBoundRecords(DIRTY_PARAMETERS);
    }
}

// Sampling settings.

void PTexture::setParameter(uint32_t* field, uint32_t value) {
    *field = value;
    // Settings leave the texels alone, so the records are marked for their parameters and not in
    // full.
    markBoundRecords(DIRTY_PARAMETERS);
}

void PTexture::setTextureFlag(uint32_t flag, bool on) {
    textureFlags = on ? textureFlags | flag : textureFlags & ~flag;
    markBoundRecords(DIRTY_PARAMETERS);
}

void PTexture::setAutomipmap(bool on) {
    textureFlags = on ? textureFlags | FLAG_AUTOMIPMAP : textureFlags & ~FLAG_AUTOMIPMAP;
    // The flag is changed first, because the level count is chosen by whether automatic mipmaps
    // are on.
    updateMipmapLevelCount();
    markBoundRecords(DIRTY_PARAMETERS);
}

void PTexture::setMaxAnisotropy(float value) {
    maxAnisotropy = value;
    markBoundRecords(DIRTY_PARAMETERS);
}

void PTexture::setLodBias(float value) {
    lodBias = value;
    markBoundRecords(DIRTY_PARAMETERS);
}

void PTexture::setGammaRemap(bool r, bool g, bool b, bool a) {
    const uint32_t all = FLAG_GAMMA_REMAP_R | FLAG_GAMMA_REMAP_G | FLAG_GAMMA_REMAP_B | FLAG_GAMMA_REMAP_A;
    // The four channels are replaced as a group: one passed as false is switched off, not left as
    // it was.
    textureFlags = (textureFlags & ~all) | (r ? (uint32_t)FLAG_GAMMA_REMAP_R : 0u) |
                   (g ? (uint32_t)FLAG_GAMMA_REMAP_G : 0u) | (b ? (uint32_t)FLAG_GAMMA_REMAP_B : 0u) |
                   (a ? (uint32_t)FLAG_GAMMA_REMAP_A : 0u);
    markBoundRecords(DIRTY_PARAMETERS);
}

// Unlike the other flag setters, this one marks no bound records.
void PTexture::setTransient(bool on) {
    textureFlags = on ? textureFlags | FLAG_TRANSIENT : textureFlags & ~FLAG_TRANSIENT;
}

// Image blocks.

PTextureImageBlock* PTexture::findImageBlock(const PTextureImageBlockType* type) const {
    // Types are matched by address, so a caller must pass the same type object the block was added
    // with. The returned pointer leads into the list and should not be kept across a change to it.
    for (const PTextureImageBlock& block : imageBlocks) {
        if (block.type == type) {
            return const_cast<PTextureImageBlock*>(&block);
        }
    }
    return nullptr;
}

// Keeps at most one block for each type added this way. On success the texture takes over data and
// releases it later; on failure data still belongs to the caller.
PResult PTexture::addImageBlock(PTextureImageBlockType* type, void* data, size_t size) {
    if (findImageBlock(type) != nullptr) {
        return PE_DUPLICATE_NAME;
    }
    return imageBlocks.push({type, (uint8_t*)data, size}) ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
}

void PTexture::removeImageBlocks(const PTextureImageBlockType* type) {
    for (size_t i = 0; i < imageBlocks.size();) {
        if (imageBlocks[i].type != type) {
            i++;
            continue;
        }
        if (imageBlocks[i].data != nullptr) {
            (void)getLocalDataManager()->release(this, imageBlocks[i].data);
        }
        // The last entry fills the gap and i stays put, so the moved entry is tested next:
        // removing A from A, B, C leaves C, B. The order of the blocks is not kept.
        imageBlocks[i] = imageBlocks[imageBlocks.size() - 1];
        imageBlocks.truncate(imageBlocks.size() - 1);
    }
}

PResult PTexture::setImageBlockCount(uint32_t count) {
    if (count == imageBlocks.size()) {
        return PE_NO_ERROR;
    }
    if (count > imageBlocks.size()) {
        const size_t added = count - imageBlocks.size();
        PTextureImageBlock* fresh = imageBlocks.extend(added);
        if (fresh == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        for (size_t i = 0; i < added; i++) {
            // New entries get null data, which the release loops take to mean that there is
            // nothing to release.
            fresh[i] = PTextureImageBlock{nullptr, nullptr, 0};
        }
        return PE_NO_ERROR;
    }
    // The entries hold plain pointers, so the texels of the dropped ones are released before the
    // list is cut.
    for (size_t i = count; i < imageBlocks.size(); i++) {
        if (imageBlocks[i].data != nullptr) {
            (void)getLocalDataManager()->release(this, imageBlocks[i].data);
        }
    }
    if (count == 0) {
        imageBlocks.clear();
    } else {
        imageBlocks.truncate(count);
    }
    return PE_NO_ERROR;
}

void PTexture::releaseImageBlocks() {
    for (const PTextureImageBlock& block : imageBlocks) {
        if (block.data != nullptr) {
            (void)getLocalDataManager()->release(this, block.data);
        }
    }
    imageBlocks.clear();
}

PResult PTexture::allocateImageBlock(PTextureImageBlockType* type, uint64_t size, bool cleared) {
    // Texels nobody writes (a texture made in code, levels a file leaves out) read, draw and save as zero,
    // never as whatever the heap held before; a large block comes zero from the system without a write. A
    // block its maker fills whole before any read is not cleared.
    void* data = size > SIZE_MAX ? nullptr
                 : cleared       ? PMemory::allocateZeroed((size_t)size)
                                 : PMemory::allocate((size_t)size);
    // A size that does not fit size_t also arrives here as null, so it is reported as lack of
    // memory instead of being cut short by the cast.
    if (data == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    // The old block goes only after the new one has been allocated, so lack of memory leaves it in
    // place. It must go before the add, which refuses a second block of the same type.
    removeImageBlocks(type);
    const PResult result = addImageBlock(type, data, (size_t)size);
    if (result != PE_NO_ERROR) {
        // The list did not take the block over, so it is freed here.
        PMemory::free(data);
    }
    return result;
}

uint8_t* PTexture::getBlockLevel(const PTextureImageBlockType* type, uint32_t level) const {
    // The last level is included, because numberMipMapLevels counts the levels below the base: 3
    // means levels 0 to 3.
    const PTextureImageBlock* block = level <= numberMipMapLevels ? findImageBlock(type) : nullptr;
    if (block == nullptr || block->data == nullptr) {
        return nullptr;
    }
    // A block too short for the level (made by hand) answers no level rather than bytes past its end.
    const uint64_t offset = getImageOffset(level);
    // A level ends where the next would begin, so this one test covers both the start and the
    // length of the level.
    if (getImageOffset(level + 1) > block->size) {
        return nullptr;
    }
    return block->data + offset;
}

uint8_t* PTexture::getImageData(uint32_t level) const {
    return getBlockLevel(&PTextureImageBlockType::raw, level);
}

PResult PTexture::setImageData(const void* bytes, uint32_t level) {
    uint8_t* target = getImageData(level);
    // There is no target without a raw block, for a level beyond the last, or when the block is
    // too short for the level.
    if (target == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    // Copies the whole level, so bytes must hold that much: 32 bytes for level 1 of an 8x4 texture
    // with 32 bits per texel. No bound record is marked here.
    std::memcpy(target, bytes, (size_t)(getImageOffset(level + 1) - getImageOffset(level)));
    return PE_NO_ERROR;
}

PResult PTexture::createLocalData() {
    return createLocalChains(true);
}

// The base image and its mip levels share a single raw block, which replaces an earlier one.
PResult PTexture::createLocalChains(bool cleared) {
    return allocateImageBlock(&PTextureImageBlockType::raw, getChainSize(), cleared);
}

void PTexture::discardLocalData() {
    releaseImageBlocks();
}

PResult PTexture::terminateImageBlockTypes() {
    PTextureImageBlockType::releaseCreatedTypes();
    return PE_NO_ERROR;
}

// Copy.

void PTexture::copyTextureFields(PTexture* target) const {
    // Derived values are copied along with their sources, so they agree in the target without
    // being computed again. Image blocks and bound records are left to the caller.
    target->width = width;
    target->height = height;
    target->depth = depth;
    target->texelFormat = texelFormat;
    target->bitsPerTexel = bitsPerTexel;
    target->numberMipMapLevels = numberMipMapLevels;
    target->baseMipLevel = baseMipLevel;
    target->effectiveMipLevels = effectiveMipLevels;
    target->minFilter = minFilter;
    target->magFilter = magFilter;
    target->wrapS = wrapS;
    target->wrapT = wrapT;
    target->wrapR = wrapR;
    target->msaaType = msaaType;
    target->maxAnisotropy = maxAnisotropy;
    target->lodBias = lodBias;
    // Only the listed flags are taken over; others, such as FLAG_TRANSIENT, keep the target's own
    // value.
    const uint32_t copied = FLAG_AUTOMIPMAP | FLAG_GAMMA_REMAP_R | FLAG_GAMMA_REMAP_G | FLAG_GAMMA_REMAP_B |
                            FLAG_GAMMA_REMAP_A | FLAG_ENABLE_COMPARE | FLAG_ENABLE_VERTEX_TEXTURE |
                            FLAG_RESOLVE_MSAA;
    target->textureFlags = (target->textureFlags & ~copied) | (textureFlags & copied);
}

PResult PTexture::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PRenderInterfaceBound::copyInto(target, handler);
    PTexture* texture = castTo<PTexture>(target);
    if (result != PE_NO_ERROR || texture == nullptr) {
        return result;
    }
    copyTextureFields(texture);
    // The target's old blocks are released before the count is set, so each entry the loop fills
    // starts out blank.
    texture->releaseImageBlocks();
    result = texture->setImageBlockCount((uint32_t)imageBlocks.size());
    // Runs over the target's list: if it could not be extended it is empty, and the source is not
    // read at all.
    for (size_t i = 0; i < texture->imageBlocks.size(); i++) {
        // Each block gets its own memory, so the two textures can release their texels
        // independently. An entry whose source has no data stays blank, its type included.
        void* copy = imageBlocks[i].data != nullptr ? PMemory::allocate(imageBlocks[i].size) : nullptr;
        if (copy == nullptr) {
            continue;
        }
        if (imageBlocks[i].size != 0) {
            std::memcpy(copy, imageBlocks[i].data, imageBlocks[i].size);
        }
        texture->imageBlocks[i] = {imageBlocks[i].type, (uint8_t*)copy, imageBlocks[i].size};
    }
    // Both settings and texels may differ now, so the target's bindings need a full update.
    texture->markBoundRecords(DIRTY_FULL);
    return result;
}

} // namespace VRDX
