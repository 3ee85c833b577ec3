#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/platform/PArray.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/interface/PRenderInterfaceBound.h"

namespace VRDX {

class PTextureImageBlockType;

// One image block of a texture: its type, its bytes (owned by the texture) and their count.
struct PTextureImageBlock {
    PTextureImageBlockType* type;
    uint8_t* data;
    size_t size;
};

/*
===============================================================================

    PTexture

    One 1D, 2D or volume image with its mip chain, its texel format and its
    sampling settings, bound lazily to every render interface that draws
    it. Pixels live in typed image blocks owned by the texture; the plain
    image is the "Raw" block, which holds the whole chain in one
    allocation, level after level (level n+1 halves each dimension, never
    below 1). Level addresses are computed, never stored. Rows are held
    bottom-up: the first row of an image is the bottom of the picture.

        PTexture* texture = database->createObject<PTexture>("sky", &result);
        texture->setFormat2D(256, 256, TEXEL_U8X4, 8);     // allocates "Raw"
        memcpy(texture->getImageData(3), pixels, texture->getImageSize(32, 32, 1));

    setFormat declines (PE_OUT_OF_RANGE) a chain with more levels than the
    largest dimension can halve, more than MAX_MIP_LEVELS levels or a
    dimension above MAX_DIMENSION; sizes are computed in 64 bits.

    numberMipMapLevels counts the levels below the base image that are
    kept; the effective count is what the back end uploads: with
    automipmap, the halvings down to 1x1x1, else numberMipMapLevels.
    Per-interface records are told what changed: DIRTY_PARAMETERS for
    sampling settings, DIRTY_FULL for format changes and copies,
    DIRTY_FACE0 << face for exchanged cube faces.

    Scene files ("TEXTURE"): always saved as image blocks
    ("TEXTUREIMAGEBLOCK" with "TEXTUREIMAGEBLOCKDATA"); the older layout
    of one "TEXTUREIMAGE" with "TEXTUREMIPMAP" children still loads. Image
    data is read before storage is made for it, so a file never makes a
    load allocate more than it holds, and a "Raw" or face block shorter
    than the texture's mip chain fails the load (PE_CORRUPT_DATA).

===============================================================================
*/
class PTexture : public PRenderInterfaceBound {
public:
    enum : uint32_t {
        FLAG_TRANSIENT = 0x1,
        FLAG_AUTOMIPMAP = 0x2,
        FLAG_GAMMA_REMAP_R = 0x4,
        FLAG_GAMMA_REMAP_G = 0x8,
        FLAG_GAMMA_REMAP_B = 0x10,
        FLAG_GAMMA_REMAP_A = 0x20,
        FLAG_ENABLE_COMPARE = 0x40,
        FLAG_ENABLE_VERTEX_TEXTURE = 0x80,
        FLAG_RESOLVE_MSAA = 0x100
    };
    enum : uint32_t {
        DIRTY_PARAMETERS = 0x10, // sampling settings changed
        DIRTY_FACE0 = 0x20,      // shifted left by a cube face: that face's data moved
        DIRTY_FULL = 0xFFFFFFF3u // everything but the bits 0x4 and 0x8
    };
    static constexpr uint32_t MAX_DIMENSION = 16384;
    static constexpr uint32_t MAX_MIP_LEVELS = 31;

    PTexture(PDatabase* database, const char* id);
    ~PTexture() override; // releases every binding, then the image blocks

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    PRenderBinding* createBoundData(PRenderInterface* renderInterface) override;
    PRenderBinding* updateBoundData(PRenderInterface* renderInterface, PRenderBinding* binding,
                                    uint32_t dirty) override;
    void releaseBoundData(PRenderInterface* renderInterface, PRenderBinding* binding) override;
    PResult createLocalData() override; // a new "Raw" block for the whole chain; PE_OUT_OF_MEMORY
    void discardLocalData() override;   // every image block and the array

    // Rows of every level and slice exchanged top to bottom (DXT formats block by block, see
    // flipCompressed). PE_INVALID_VALUE for a format it cannot flip.
    virtual PResult flipVertically();
    // Level's address in the "Raw" block; null above numberMipMapLevels or without the block.
    virtual uint8_t* getImageData(uint32_t level) const;

    // Format. 3: see above. Nothing differs: 0 at once. Else stores the values, recomputes the effective
    // level count, makes the local copy when localData is set (its code) and marks DIRTY_FULL.
    PResult setFormat(uint32_t width, uint32_t height, uint32_t depth, uint32_t texelFormat,
                      uint32_t numberMipMapLevels);
    // As setFormat, for a caller that writes every byte of every chain before anything reads them (a loader
    // that drops the texture when its stream runs short): the local copy is made without clearing it first.
    PResult setFormatToFill(uint32_t width, uint32_t height, uint32_t depth, uint32_t texelFormat,
                            uint32_t numberMipMapLevels);
    PResult setFormat2D(uint32_t width, uint32_t height, uint32_t texelFormat, uint32_t numberMipMapLevels) {
        return setFormat(width, height, 1, texelFormat, numberMipMapLevels);
    }
    // Recomputes the effective mip level count; marks DIRTY_PARAMETERS when it changed.
    void updateMipmapLevelCount();

    // Sizes. A zero dimension stands for the texture's own.
    uint64_t getImageSize(uint32_t width, uint32_t height, uint32_t depth) const;
    uint64_t getImageOffset(uint32_t level) const; // bytes of the levels before it
    uint64_t getChainSize() const { return getImageOffset(numberMipMapLevels + 1); }
    // The same for any format, before a texture is made for it.
    static uint64_t computeImageSize(uint32_t texelFormat, uint32_t width, uint32_t height, uint32_t depth);
    static uint64_t computeImageOffset(uint32_t texelFormat, uint32_t width, uint32_t height, uint32_t depth,
                                       uint32_t level);
    // PE_OUT_OF_RANGE for a chain setFormat declines, else PE_NO_ERROR.
    static PResult checkFormat(uint32_t width, uint32_t height, uint32_t depth, uint32_t numberMipMapLevels);
    static uint32_t getBitsPerTexel(uint32_t texelFormat); // 0 from "unknown" on
    static uint32_t getTexelFormatIndex(const char* name); // TEXEL_UNKNOWN when no name matches

    // one level's size copied in; PE_NOT_INITIALIZED without room
    PResult setImageData(const void* bytes, uint32_t level);

    // Image blocks.
    PTextureImageBlock* findImageBlock(const PTextureImageBlockType* type) const;
    // Takes ownership of data (an engine-heap block). PE_DUPLICATE_NAME when the type has a block,
    // PE_OUT_OF_MEMORY without memory.
    PResult addImageBlock(PTextureImageBlockType* type, void* data, size_t size);
    void removeImageBlocks(const PTextureImageBlockType* type); // data given back through the manager
    PResult setImageBlockCount(uint32_t count);                 // new records empty; PE_OUT_OF_MEMORY
    uint32_t getImageBlockCount() const { return (uint32_t)imageBlocks.size(); }
    const PTextureImageBlock* getImageBlock(uint32_t index) const {
        return index < imageBlocks.size() ? &imageBlocks[index] : nullptr;
    }

    // At engine shut-down: the block types made at load time and their pool.
    static PResult terminateImageBlockTypes();

    // Sampling settings: each marks DIRTY_PARAMETERS.
    void setAutomipmap(bool on);
    void setMinFilter(uint32_t filter) { setParameter(&minFilter, filter); }
    void setMagFilter(uint32_t filter) { setParameter(&magFilter, filter); }
    void setWrapS(uint32_t wrap) { setParameter(&wrapS, wrap); }
    void setWrapT(uint32_t wrap) { setParameter(&wrapT, wrap); }
    void setWrapR(uint32_t wrap) { setParameter(&wrapR, wrap); }
    void setBaseMipLevel(uint32_t level) { setParameter(&baseMipLevel, level); }
    void setMaxMipLevel(uint32_t level) { setParameter(&effectiveMipLevels, level); } // overrides the count
    void setMaxAnisotropy(float value);
    void setLodBias(float value);
    void setMsaaType(uint32_t type) { setParameter(&msaaType, type); }
    void setGammaRemap(bool r, bool g, bool b, bool a);
    void setEnableCompare(bool on) { setTextureFlag(FLAG_ENABLE_COMPARE, on); }
    void setEnableVertexTexture(bool on) { setTextureFlag(FLAG_ENABLE_VERTEX_TEXTURE, on); }
    void setResolveMSAA(bool on) { setTextureFlag(FLAG_RESOLVE_MSAA, on); }
    void setTransient(bool on); // no mark
    void setBorderColor(uint32_t color) { borderColor = color; }

    uint32_t getWidth() const { return width; }
    uint32_t getHeight() const { return height; }
    uint32_t getDepth() const { return depth; }
    uint32_t getBitsPerTexel() const { return bitsPerTexel; }
    uint32_t getTexelFormat() const { return texelFormat; }
    uint32_t getWrapS() const { return wrapS; }
    uint32_t getWrapT() const { return wrapT; }
    uint32_t getWrapR() const { return wrapR; }
    uint32_t getMinFilter() const { return minFilter; }
    uint32_t getMagFilter() const { return magFilter; }
    uint32_t getNumberMipMapLevels() const { return numberMipMapLevels; }
    uint32_t getBaseMipLevel() const { return baseMipLevel; }
    uint32_t getEffectiveMipLevels() const { return effectiveMipLevels; }
    float getMaxAnisotropy() const { return maxAnisotropy; }
    float getLodBias() const { return lodBias; }
    uint32_t getBorderColor() const { return borderColor; }
    uint32_t getMsaaType() const { return msaaType; }
    uint32_t getTextureFlags() const { return textureFlags; }
    bool isAutomipmap() const { return (textureFlags & FLAG_AUTOMIPMAP) != 0; }
    bool isTransient() const { return (textureFlags & FLAG_TRANSIENT) != 0; }

    // DXT flips of every level and slice of one image chain, block by block; see PTextureFlip.cpp.
    PResult flipCompressed(uint8_t* chain);
    PResult flipCompressedHorizontally(uint8_t* chain);

    static PElementType staticType;         // "TEXTURE"
    static PElementType imageType;          // "TEXTUREIMAGE"
    static PElementType mipmapType;         // "TEXTUREMIPMAP"
    static PElementType imageBlockType;     // "TEXTUREIMAGEBLOCK"
    static PElementType imageBlockDataType; // "TEXTUREIMAGEBLOCKDATA"
    static int32_t attributeWidth;
    static int32_t attributeHeight;
    static int32_t attributeDepth;
    static int32_t attributeTexelFormat;
    static int32_t attributeTransient;
    static int32_t attributeEnableCompare;
    static int32_t attributeEnableVertexTexture;
    static int32_t attributeResolveMSAA;
    static int32_t attributeBorderColor;
    static int32_t attributeMaxAnisotropy;
    static int32_t attributeLodBias;
    static int32_t attributeMsaaType;
    static int32_t attributeWrapS;
    static int32_t attributeWrapT;
    static int32_t attributeWrapR;
    static int32_t attributeMinFilter;
    static int32_t attributeMagFilter;
    static int32_t attributeGammaRemapR;
    static int32_t attributeGammaRemapG;
    static int32_t attributeGammaRemapB;
    static int32_t attributeGammaRemapA;
    static int32_t attributeAutomipmap;
    static int32_t attributeNumberMipMapLevels;
    static int32_t attributeImageBlockCount;
    static int32_t attributeTypeName;
    static int32_t attributeSize;

protected:
    // Stores the format without making storage; true when anything changed.
    bool storeFormat(uint32_t width, uint32_t height, uint32_t depth, uint32_t texelFormat,
                     uint32_t numberMipMapLevels);
    // The local copy's chains, cleared to zero or left as the heap gives them (setFormatToFill); the base
    // makes the "Raw" block. PE_OUT_OF_MEMORY.
    virtual PResult createLocalChains(bool cleared);
    // Replaces the blocks of type by a new one of size bytes, cleared or not; PE_OUT_OF_MEMORY.
    PResult allocateImageBlock(PTextureImageBlockType* type, uint64_t size, bool cleared);
    // The chain of the block of type at level, when the block holds that level whole; else null.
    uint8_t* getBlockLevel(const PTextureImageBlockType* type, uint32_t level) const;
    void releaseImageBlocks(); // every block's data and the array
    // Flips one chain top to bottom (not for DXT formats).
    void flipChainVertically(uint8_t* chain) const;
    PResult loadOlderLayout(PParser* parser);
    PResult loadImageBlocks(PParser* parser, uint32_t count);
    // The older layout: one level of the current element's content into the chain of the block type.
    PResult readLevel(PParser* parser, PTextureImageBlockType* type, uint32_t level, uint32_t levelWidth,
                      uint32_t levelHeight, uint32_t levelDepth);
    PResult checkBlockSizes() const; // PE_CORRUPT_DATA when a "Raw" or face block is shorter than the chain
    void copyTextureFields(PTexture* target) const;

    PArray<PTextureImageBlock> imageBlocks;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t bitsPerTexel = 0;
    uint32_t texelFormat = TEXEL_UNKNOWN;
    uint32_t wrapS = 1;
    uint32_t wrapT = 1;
    uint32_t wrapR = 1;
    uint32_t minFilter = 5;
    uint32_t magFilter = 1;
    uint32_t numberMipMapLevels = 0;
    uint32_t baseMipLevel = 0;
    uint32_t effectiveMipLevels = 0;
    float maxAnisotropy = 1.0f;
    float lodBias = 0.0f;
    uint32_t borderColor = 0;
    uint32_t msaaType = 0;
    uint32_t textureFlags = FLAG_AUTOMIPMAP | FLAG_RESOLVE_MSAA;

private:
    void setParameter(uint32_t* field, uint32_t value);
    void setTextureFlag(uint32_t flag, bool on);
    uint32_t countAutomaticLevels() const;
};

} // namespace VRDX
