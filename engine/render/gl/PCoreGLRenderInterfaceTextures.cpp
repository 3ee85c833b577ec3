/*
 * Turns a texture into a GL texture object and keeps the two in step. A binding gets its GL target
 * when it is created, and uploadTexture then reads dirty bits to decide whether sampler state,
 * render-target storage or image levels are sent. A lock sends the CPU images again and maps a
 * pixel-unpack buffer for the caller to write; the matching unlock unmaps it and copies it into
 * the texture. Lock and unlock share the buffer name through the binding, and the buffer stays
 * bound between them, so other texture uploads must not come in between.
 */
#include "engine/core/base/PPrint.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PPackedFloat.h"
#include "engine/render/data/PCubeMapTexture.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/gl/PCoreGLTextureFormats.h"

// Textures: the GL target of a texture, the upload of every level, face and slice, the sampler state, the
// storage of render-target textures and writes through a pixel-unpack buffer.

namespace VRDX {

// Set at the first warning and not cleared here, so a scene with many float cube maps prints the
// message once.
static bool printedFloatCubeMapWarning = false;

// Remembers GL's 2D texture binding and puts it back.
class PTexture2DBindingKeeper {
public:
    PTexture2DBindingKeeper() {
        PCoreGLRenderInterface::touchTextureBindings();
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    }
    // Restores the GL_TEXTURE_2D binding alone. Code that binds another target inside the keeper's
    // scope has to unbind that target itself.
    ~PTexture2DBindingKeeper() { PCoreGLRenderInterface::bindTextureName(GL_TEXTURE_2D, (GLuint)previous); }
    PTexture2DBindingKeeper(const PTexture2DBindingKeeper&) = delete;
    PTexture2DBindingKeeper& operator=(const PTexture2DBindingKeeper&) = delete;

private:
    GLint previous = 0;
};

// Image data of one level in the form GL takes it: half floats widened to floats where the row asks.
class PLevelData {
public:
    // The size is in bytes and is read as 16-bit halves when the row needs widening. A 4 by 4
    // image of four halves per texel has 128 bytes, so 64 halves become 64 floats in 256 bytes.
    // Without widening, the object just points at the caller's data, which must outlive it.
    PLevelData(const PCoreGLTexelRow& row, const uint8_t* data, uint64_t size) : pixels(data) {
        if (data != nullptr && PCoreGLTexelFormats::needsWidening(row)) {
            const uint64_t halves = size / 2;
            widened.reset(PMemory::allocate((size_t)(halves * sizeof(float))));
            float* floats = (float*)widened.get();
            if (floats != nullptr) {
                const uint16_t* source = (const uint16_t*)data;
                for (uint64_t i = 0; i < halves; i++) {
                    floats[i] = halfToFloat(source[i]);
                }
            }
            pixels = floats; // null when no memory: the level goes up without contents
        }
    }
    const void* get() const { return pixels; }

private:
    const void* pixels;
    // Owns the widened copy, so the pointer from get() is valid only while this object lives. That
    // is long enough for an upload, since GL reads client memory before the call returns.
    PMemoryHolder widened;
};

// Clearing the lowest set bit leaves zero only for a power of two: 16 & 15 is 0, while 12 & 11 is
// 8. Zero would pass that test, so it is excluded first.
static bool isPowerOfTwo(uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}

// Adding 3 and clearing the two low bits gives the next multiple of 4: 5 becomes 8, 8 stays 8 and
// 0 stays 0.
static uint32_t roundUpTo4(uint32_t value) {
    return (value + 3) & ~3u;
}

// An unchecked cast: the binding must be one that createTextureBinding made.
PCoreGLRenderInterface::PCoreGLTextureRTTData* PCoreGLRenderInterface::asTextureBinding(
    PRenderBinding* binding) const {
    return static_cast<PCoreGLTextureRTTData*>(binding);
}

// Gives null both for a null texture and for one without a record under this interface's serial,
// so callers need a single test.
PCoreGLRenderInterface::PCoreGLTextureRTTData* PCoreGLRenderInterface::findTextureBinding(PTexture* texture) {
    PBoundRecord* record = texture != nullptr ? texture->findBoundRecord(getSerial()) : nullptr;
    return record != nullptr ? asTextureBinding(record->data) : nullptr;
}

// The target is picked in a fixed order: cube map, then volume, then rectangle for float formats
// on hardware without float textures, then plain 2D. It stays with the binding, except that a
// render target may move to the rectangle target when its storage is allocated.
PRenderBinding* PCoreGLRenderInterface::createTextureBinding(PTexture* texture) {
    PCoreGLTextureRTTData* binding = PMemory::create<PCoreGLTextureRTTData>();
    if (binding == nullptr) {
        return nullptr;
    }
    binding->owner = texture;
    const PCoreGLTexelRow* row = PCoreGLTexelFormats::getUploadRow(texture->getTexelFormat());
    if (PCubeMapTexture::cast(texture) != nullptr) {
        binding->target = GL_TEXTURE_CUBE_MAP;
    } else if (texture->getDepth() > 1) {
        binding->target = GL_TEXTURE_3D;
    } else if (row != nullptr && row->format != 0 && PCoreGLTexelFormats::isFloatType(row->type) &&
               !PCoreGLExtensions::hasFloatTextures()) {
        binding->target = GL_TEXTURE_RECTANGLE_ARB;
    } else {
        binding->target = GL_TEXTURE_2D;
    }
    // All dirty bits are set, so the first upload covers sampler state, storage and contents in
    // one pass.
    if (uploadTexture(texture, binding, 0xFFFFFFFFu) == nullptr) {
        PMemory::destroy(binding);
        return nullptr;
    }
    textureBindings.add(binding);
    return binding;
}

// Sends only what the dirty bits name and leaves the target unbound at the end. Sampler state goes
// first, because GL_GENERATE_MIPMAP must already be set when level 0 arrives for GL to build the
// smaller levels from it.
PRenderBinding* PCoreGLRenderInterface::uploadTexture(PTexture* texture, PRenderBinding* data, uint32_t dirty) {
    PCoreGLTextureRTTData* binding = asTextureBinding(data);
    const PCoreGLTexelRow* row = PCoreGLTexelFormats::getUploadRow(texture->getTexelFormat());
    // A format without a row gives a binding whose name stays 0. The lock and unlock methods test
    // for that name before they use the binding.
    if (row == nullptr) {
        return binding;
    }
    textureUploads++;
    if (binding->name == 0) {
        bindTextureName(binding->target, 0);
        glGenTextures(1, &binding->name);
        dirty |= TEXTURE_DIRTY_NEW;
    }
    bindTextureName(binding->target, binding->name);
    if (dirty & TEXTURE_DIRTY_SAMPLER) {
        updateSampler(binding, texture);
    }
    // A size change only marks the storage as stale. It is allocated again when DIRTY_LOCAL is set
    // too, in this call or a later one.
    if (dirty & PRenderInterfaceBound::DIRTY_SIZE) {
        binding->storageAllocated = false;
    }
    if ((dirty & PRenderInterfaceBound::DIRTY_LOCAL) && row->format != 0) {
        // A render target gets empty storage and no CPU images, and only while storageAllocated is
        // false. Repeated uploads therefore keep what has been rendered into it.
        if (texture->isRenderTarget()) {
            const PCoreGLTexelRow* targetRow = PCoreGLTexelFormats::getTargetRow(texture->getTexelFormat());
            if (!binding->storageAllocated && targetRow->format != 0) {
                const GLenum target = allocateTargetStorage(binding, texture, *targetRow);
                binding->storageAllocated = true;
                if (target != binding->target) {
                    // A new GL texture under another target: it needs its sampler state too.
                    binding->target = target;
                    bindTextureName(target, binding->name);
                    updateSampler(binding, texture);
                }
                // allocateTargetStorage and the branch above differ in what they leave bound, so
                // the texture is bound again here for the mipmap step.
                bindTextureName(binding->target, binding->name);
            }
        } else {
            uploadLevels(texture, binding->target, *row);
        }
    }
    // Multiplying a single bit by 0x3F sets that bit and the five above it, one for each cube
    // face. With a bit of 0x10 the mask would be 0x3F0.
    const uint32_t faceBits = TEXTURE_DIRTY_FACE0 * 0x3F;
    if ((dirty & faceBits) && texture->isAutomipmap() && PCoreGLExtensions::entries.generateMipmapEXT != nullptr) {
        PCoreGLExtensions::entries.generateMipmapEXT(binding->target);
    }
    bindTextureName(binding->target, 0);
    return binding;
}

// Frees the GL names first and takes the binding out of textureBindings before destroying it, or
// the list would hold a dangling pointer. Names that are still 0 were never created and are
// skipped.
void PCoreGLRenderInterface::releaseTextureBinding(PRenderBinding* data) {
    PCoreGLTextureRTTData* binding = asTextureBinding(data);
    if (binding->name != 0) {
        deleteTextureName(binding->name);
    }
    if (binding->unpackBuffer != 0 && PCoreGLExtensions::entries.deleteBuffers != nullptr) {
        PCoreGLExtensions::entries.deleteBuffers(1, &binding->unpackBuffer);
    }
    textureBindings.remove(binding);
    PMemory::destroy(binding);
}

// The texture must already be bound to binding->target, since glTexParameter acts on the bound
// texture. The format must have an upload row, which uploadTexture checks before calling.
void PCoreGLRenderInterface::updateSampler(PCoreGLTextureRTTData* binding, PTexture* texture) {
    const PCoreGLTexelRow* row = PCoreGLTexelFormats::getUploadRow(texture->getTexelFormat());
    const GLenum target = binding->target;
    if (target == GL_TEXTURE_CUBE_MAP && PCoreGLTexelFormats::isFloatType(row->type) &&
        !PCoreGLExtensions::hasFloatTextures() && !printedFloatCubeMapWarning) {
        printedFloatCubeMapWarning = true;
        printf("VRDX::PCoreGLRenderInterface::updateBinding: This hardware does not support floating point "
               "cubemap textures.\n");
    }
    // Handed to toGLFilter and toGLWrap with each setting, so rectangle textures and 32-bit float
    // formats can be mapped differently from the rest.
    const bool nearest = target == GL_TEXTURE_RECTANGLE_ARB || PCoreGLTexelFormats::isFloat32(row->internalFormat);
    // Filters run from 0 to 5 and wrap modes from 0 to 3. A value outside its range leaves the GL
    // parameter as it was.
    if (texture->getMinFilter() < 6) {
        glTexParameteri(target, GL_TEXTURE_MIN_FILTER, PCoreGLTexelFormats::toGLFilter(texture->getMinFilter(), nearest));
    }
    if (texture->getMagFilter() < 6) {
        glTexParameteri(target, GL_TEXTURE_MAG_FILTER, PCoreGLTexelFormats::toGLFilter(texture->getMagFilter(), nearest));
    }
    if (texture->getWrapS() < 4) {
        glTexParameteri(target, GL_TEXTURE_WRAP_S, PCoreGLTexelFormats::toGLWrap(texture->getWrapS(), nearest));
    }
    if (texture->getWrapT() < 4) {
        glTexParameteri(target, GL_TEXTURE_WRAP_T, PCoreGLTexelFormats::toGLWrap(texture->getWrapT(), nearest));
    }
    if (texture->getDepth() > 1 && texture->getWrapR() < 4) {
        glTexParameteri(target, GL_TEXTURE_WRAP_R, PCoreGLTexelFormats::toGLWrap(texture->getWrapR(), nearest));
    }
    if (texture->getWrapS() == 3 || texture->getWrapT() == 3 || texture->getWrapR() == 3) {
        // Red is in the lowest byte and alpha in the highest. 0x80FF0000 unpacks to red 0, green
        // 0, blue 1.0 and alpha 128/255, about 0.5.
        const uint32_t packed = texture->getBorderColor();
        const float colour[4] = {(float)(packed & 0xFF) / 255.0f, (float)((packed >> 8) & 0xFF) / 255.0f,
                                 (float)((packed >> 16) & 0xFF) / 255.0f, (float)(packed >> 24) / 255.0f};
        glTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, colour);
    }
    const bool compare = (texture->getTextureFlags() & PTexture::FLAG_ENABLE_COMPARE) != 0;
    // Written on every call, so clearing the flag on the texture also switches comparison off in
    // GL.
    glTexParameteri(target, GL_TEXTURE_COMPARE_MODE_ARB, compare ? GL_COMPARE_R_TO_TEXTURE_ARB : GL_NONE);
    // Rectangle textures have no mipmaps, so the level settings are left out for them.
    if (target != GL_TEXTURE_RECTANGLE_ARB) {
        glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, (GLint)texture->getBaseMipLevel());
        glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, (GLint)texture->getEffectiveMipLevels());
        glTexParameteri(target, GL_GENERATE_MIPMAP, texture->isAutomipmap() ? GL_TRUE : GL_FALSE);
        glTexParameterf(target, GL_TEXTURE_LOD_BIAS, texture->getLodBias());
    }
    glTexParameterf(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, texture->getMaxAnisotropy());
}

// Walks the levels from the largest down and respecifies each one whole. The texture must be bound
// to the target, and no unpack buffer may be bound, or GL would take the data pointers as offsets
// into that buffer.
void PCoreGLRenderInterface::uploadLevels(PTexture* texture, GLenum target, const PCoreGLTexelRow& row) {
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    const bool compressed = PCoreGLTexelFormats::isCompressed(row.internalFormat);
    const PCubeMapTexture* cube = target == GL_TEXTURE_CUBE_MAP ? PCubeMapTexture::cast(texture) : nullptr;
    // With automatic mipmaps only level 0 is sent. Otherwise the texture's count leaves out level
    // 0, so a count of 3 means four uploads.
    const uint32_t levels = texture->isAutomipmap() ? 1 : texture->getNumberMipMapLevels() + 1;
    uint32_t width = texture->getWidth();
    uint32_t height = texture->getHeight();
    uint32_t depth = texture->getDepth();
    for (uint32_t level = 0; level < levels; level++) {
        const uint64_t size = texture->getImageSize(width, height, depth);
        if (cube != nullptr) {
            for (uint32_t face = 0; face < 6; face++) {
                const uint8_t* data = cube->getFaceData(face, level);
                const GLenum faceTarget = GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
                // An uncompressed face without data is still sent, and the null pointer makes GL
                // reserve the level without contents. A compressed face without data is skipped.
                if (!compressed) {
                    PLevelData pixels(row, data, size);
                    glTexImage2D(faceTarget, (GLint)level, row.internalFormat, (GLsizei)width, (GLsizei)height, 0,
                                 row.format, row.type, pixels.get());
                } else if (data != nullptr && gl.compressedTexImage2D != nullptr) {
                    gl.compressedTexImage2D(faceTarget, (GLint)level, (GLenum)row.internalFormat, (GLsizei)width,
                                            (GLsizei)height, 0, (GLsizei)size, data);
                }
            }
        } else if (target == GL_TEXTURE_3D) {
            const uint8_t* data = texture->getImageData(level);
            // Volumes differ from the 2D and cube paths: a level without data is skipped even when
            // it is uncompressed.
            if (data != nullptr && !compressed && gl.texImage3D != nullptr) {
                PLevelData pixels(row, data, size);
                gl.texImage3D(target, (GLint)level, row.internalFormat, (GLsizei)width, (GLsizei)height,
                              (GLsizei)depth, 0, row.format, row.type, pixels.get());
            } else if (data != nullptr && compressed && gl.compressedTexImage3D != nullptr) {
                gl.compressedTexImage3D(target, (GLint)level, (GLenum)row.internalFormat, (GLsizei)width,
                                        (GLsizei)height, (GLsizei)depth, 0, (GLsizei)size, data);
            }
        } else {
            const uint8_t* data = texture->getImageData(level);
            if (!compressed) {
                PLevelData pixels(row, data, size);
                glTexImage2D(target, (GLint)level, row.internalFormat, (GLsizei)width, (GLsizei)height, 0,
                             row.format, row.type, pixels.get());
            } else if (data != nullptr && gl.compressedTexImage2D != nullptr) {
                // Sides that are not powers of two go up as whole blocks, as older drivers ask.
                uint32_t blockWidth = width;
                uint32_t blockHeight = height;
                // If either side is not a power of two, both are rounded: 10 by 6 goes up as 12 by
                // 8. A 2 by 2 level passes the test and keeps its size.
                if (!isPowerOfTwo(width) || !isPowerOfTwo(height)) {
                    blockWidth = roundUpTo4(width);
                    blockHeight = roundUpTo4(height);
                }
                // GL checks the byte count against the dimensions it is given, so the size is
                // worked out again from the rounded sides.
                const uint64_t blockSize = texture->getImageSize(blockWidth, blockHeight, 1);
                gl.compressedTexImage2D(target, (GLint)level, (GLenum)row.internalFormat, (GLsizei)blockWidth,
                                        (GLsizei)blockHeight, 0, (GLsizei)blockSize, data);
            }
        }
        // All three sides step down together, so the byte size computed at the top of the loop
        // matches the level being sent.
        width = halveDimension(width);
        height = halveDimension(height);
        depth = halveDimension(depth);
    }
}

// Reserves storage without contents and returns the target it used. It may replace binding->name
// but does not write binding->target, so the caller must store the result. The texture is left
// unbound.
GLenum PCoreGLRenderInterface::allocateTargetStorage(PCoreGLTextureRTTData* binding, PTexture* texture,
                                                     const PCoreGLTexelRow& row) {
    GLenum target = binding->target;
    // Float formats with fewer than four components move to the rectangle target, cube maps
    // excepted.
    if (target != GL_TEXTURE_CUBE_MAP && PCoreGLTexelFormats::isFloatType(row.type) && row.components < 4) {
        target = GL_TEXTURE_RECTANGLE_ARB;
        // A GL name belongs for good to the target it was first bound to, so a move needs a fresh
        // name, which starts with default sampler state. On a later resize the target is already
        // the rectangle one and the name is kept.
        if (target != binding->target) {
            bindTextureName(binding->target, 0);
            deleteTextureName(binding->name);
            glGenTextures(1, &binding->name);
        }
    }
    bindTextureName(target, binding->name);
    uint32_t width = texture->getWidth();
    uint32_t height = texture->getHeight();
    if (target == GL_TEXTURE_CUBE_MAP) {
        // Cube targets get level 0 only, while the other targets get every level up to the
        // texture's count.
        for (uint32_t face = 0; face < 6; face++) {
            glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, row.internalFormat, (GLsizei)width,
                         (GLsizei)height, 0, row.format, row.type, nullptr);
        }
    } else {
        for (uint32_t level = 0; level <= texture->getNumberMipMapLevels(); level++) {
            glTexImage2D(target, (GLint)level, row.internalFormat, (GLsizei)width, (GLsizei)height, 0, row.format,
                         row.type, nullptr);
            width = halveDimension(width);
            height = halveDimension(height);
        }
    }
    bindTextureName(target, 0);
    return target;
}

// Returns write-only memory for the region, or null on failure. The memory starts undefined and
// does not show the current texels, so the caller has to fill all of it. On success the buffer
// stays mapped and bound until unlockTextureRegion.
void* PCoreGLRenderInterface::lockTextureRegion(PTexture* texture, PTextureRegionRecord* region, uint32_t) {
    region->data = nullptr;
    // Summed in 64 bits so that a huge width cannot wrap round. With x 16 and width 0xFFFFFFF8 a
    // 32-bit sum would be 8 and pass the check, while the 64-bit sum is 0x100000008 and fails.
    const uint64_t right = (uint64_t)region->x + region->width;
    const uint64_t top = (uint64_t)region->y + region->height;
    if (region->x >= texture->getWidth() || region->y >= texture->getHeight() || right > texture->getWidth() ||
        top > texture->getHeight()) {
        return nullptr;
    }
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    if (gl.genBuffers == nullptr || gl.bindBuffer == nullptr || gl.bufferData == nullptr || gl.mapBuffer == nullptr) {
        return nullptr;
    }
    // The pitch is that of the region, not of the full texture: the buffer holds only the region's
    // rows, one after another.
    region->rowPitch = (uint32_t)texture->getImageSize(region->width, 1, 1);
    PCoreGLTextureRTTData* binding = findTextureBinding(texture);
    if (binding == nullptr || binding->name == 0) {
        return nullptr;
    }
    {
        // The CPU images go up before the unpack buffer is bound, while data pointers still mean
        // client memory. The block ends the keeper's life here, so the 2D binding is back before
        // the buffer work starts.
        PTexture2DBindingKeeper keeper;
        bindTextureName(binding->target, binding->name);
        const PCoreGLTexelRow* row = PCoreGLTexelFormats::getUploadRow(texture->getTexelFormat());
        if (row != nullptr && row->format != 0) {
            uploadLevels(texture, binding->target, *row);
        }
        if (binding->target != GL_TEXTURE_2D) {
            bindTextureName(binding->target, 0);
        }
    }
    // A buffer is still there when the last unlock was asked to keep it; its name is then used
    // again.
    if (binding->unpackBuffer == 0) {
        gl.genBuffers(1, &binding->unpackBuffer);
    }
    gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER_ARB, binding->unpackBuffer);
    // Sized for this region on every lock: a buffer kept from a smaller region would be written past.
    gl.bufferData(GL_PIXEL_UNPACK_BUFFER_ARB, (GLsizeiptr)texture->getImageSize(region->width, region->height, 1),
                  nullptr, GL_STREAM_DRAW);
    region->data = gl.mapBuffer(GL_PIXEL_UNPACK_BUFFER_ARB, GL_WRITE_ONLY);
    return region->data;
}

// Flag bit 1 drops the written data instead of copying it, and bit 2 keeps the buffer name for the
// next lock. With flags 0 the region is copied and the buffer deleted.
void PCoreGLRenderInterface::unlockTextureRegion(PTexture* texture, PTextureRegionRecord* region, uint32_t flags) {
    PCoreGLTextureRTTData* binding = findTextureBinding(texture);
    if (binding == nullptr || binding->name == 0) {
        return;
    }
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    if (binding->unpackBuffer != 0) {
        gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER_ARB, binding->unpackBuffer);
        // Unmapping comes before the copy, because GL refuses to read pixels from a buffer that is
        // still mapped.
        gl.unmapBuffer(GL_PIXEL_UNPACK_BUFFER_ARB);
    }
    // Without an unpack buffer (the lock failed) there is nothing to copy: GL would read client address 0.
    if ((flags & 1) == 0 && binding->unpackBuffer != 0) {
        PTexture2DBindingKeeper keeper;
        bindTextureName(binding->target, binding->name);
        const PCoreGLTexelRow* row = PCoreGLTexelFormats::getUploadRow(texture->getTexelFormat());
        // Volume textures are not copied here; for them the unlock only unmaps and releases the
        // buffer.
        if (row != nullptr && row->format != 0 && binding->target != GL_TEXTURE_3D) {
            // The six face targets are consecutive values, so the face index is added to the first
            // one. Mipmaps further down still need the cube map target itself.
            const GLenum target = binding->target == GL_TEXTURE_CUBE_MAP
                                      ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + region->face
                                      : binding->target;
            if (PCoreGLTexelFormats::isCompressed(row->internalFormat)) {
                if (gl.compressedTexSubImage2D != nullptr) {
                    // Sides below 4 are raised to a whole block, so a region of 2 by 1 is passed
                    // as 4 by 4.
                    gl.compressedTexSubImage2D(target, (GLint)region->mipLevel, (GLint)region->x, (GLint)region->y,
                                               (GLsizei)umax(region->width, 4u), (GLsizei)umax(region->height, 4u),
                                               (GLenum)row->internalFormat,
                                               (GLsizei)texture->getImageSize(region->width, region->height, 1),
                                               nullptr);
                }
            } else {
                // With an unpack buffer bound, the null pointer means offset 0 in that buffer,
                // where the mapped region begins.
                glTexSubImage2D(target, (GLint)region->mipLevel, (GLint)region->x, (GLint)region->y,
                                (GLsizei)region->width, (GLsizei)region->height, row->format, row->type, nullptr);
            }
            // The copy changed a single level, so the chain is built again to match.
            if (texture->isAutomipmap() && gl.generateMipmapEXT != nullptr) {
                gl.generateMipmapEXT(binding->target);
            }
        }
        if (binding->target != GL_TEXTURE_2D) {
            bindTextureName(binding->target, 0);
        }
    }
    if (binding->unpackBuffer != 0) {
        // Must follow the copy, which reads from this buffer. Left bound, it would make later
        // uploads treat their client pointers as buffer offsets.
        gl.bindBuffer(GL_PIXEL_UNPACK_BUFFER_ARB, 0);
        if ((flags & 2) == 0) {
            gl.deleteBuffers(1, &binding->unpackBuffer);
            // Zero tells the next lock to create a buffer and keeps releaseTextureBinding from
            // deleting this one again.
            binding->unpackBuffer = 0;
        }
    }
}

// The whole-texture forms: the region of the lock record over the texture's full width and height.
static PTextureRegionRecord wholeRegion(PTexture* texture, const PTextureLockRecord& lock) {
    PTextureRegionRecord region;
    // Assigning through the base reference copies just the lock record's part; the size of the
    // region is then set from the texture.
    static_cast<PTextureLockRecord&>(region) = lock;
    region.width = texture->getWidth();
    region.height = texture->getHeight();
    return region;
}

// Works on a local region and copies its lock-record part back, so the caller's record receives
// what the lock filled in, on failure too.
void* PCoreGLRenderInterface::lockTexture(PTexture* texture, PTextureLockRecord* lock, uint32_t flags) {
    PTextureRegionRecord region = wholeRegion(texture, *lock);
    void* data = lockTextureRegion(texture, &region, flags);
    *lock = region;
    return data;
}

// The record is local, so the caller gets the pointer alone and must know the row pitch by other
// means.
void* PCoreGLRenderInterface::lockTextureDefault(PTexture* texture) {
    PTextureLockRecord lock;
    lock.option = 1;
    return lockTexture(texture, &lock, 0);
}

void PCoreGLRenderInterface::unlockTexture(PTexture* texture, PTextureLockRecord* lock, uint32_t flags) {
    PTextureRegionRecord region = wholeRegion(texture, *lock);
    unlockTextureRegion(texture, &region, flags);
}

// A fresh record is enough, because the buffer to unmap is found through the texture's binding and
// not through the record used for locking.
void PCoreGLRenderInterface::unlockTextureDefault(PTexture* texture, uint32_t flags) {
    PTextureLockRecord lock;
    lock.option = 1;
    unlockTexture(texture, &lock, flags);
}

} // namespace VRDX
