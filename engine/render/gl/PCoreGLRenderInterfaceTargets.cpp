/*
 * Directs drawing into textures and brings pixels back out. Setting a target checks the texture's
 * format, gives it storage on first use and attaches it to one framebuffer object. attachmentMask
 * tracks the points in use: the first target binds the object, and removing the last brings the
 * window back. Reading takes colour target 0, else the depth target, else the pbuffer target, else
 * the window. Conversions read such a target into system memory, run a converter and upload the
 * result to another texture. Sample counting is a begin and end pair that must alternate.
 */
#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/core/types/PPackedFloat.h"
#include "engine/render/data/PCubeMapTexture.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/gl/PCoreGLTextureFormats.h"
#include "engine/render/interface/PTexelConverter.h"
#include "platform/gl/PGLContext.h"

// Render targets: colour and depth textures attached to the interface's framebuffer object, the way back to
// the window, copies of the framebuffer into textures, read-back and conversion through system memory.

namespace VRDX {

static const uint32_t COLOUR_BITS = 0xF;

// Formats that attachments 1..3 refuse.
static bool isRefusedBySecondaryAttachments(uint32_t texelFormat) {
    return texelFormat == TEXEL_U8 || texelFormat == TEXEL_U8X2 || texelFormat == TEXEL_U16X4 ||
           texelFormat == TEXEL_DEPTH16 || texelFormat == TEXEL_DEPTH24 || texelFormat == TEXEL_DEPTH32;
}

// What glReadPixels writes per pixel for a format and type.
static uint32_t getPixelBytes(GLenum format, GLenum type) {
    // The packed types hold a whole pixel in two bytes whatever the format, so they return before
    // components are counted.
    switch (type) {
    case GL_UNSIGNED_SHORT_5_6_5:
    case GL_UNSIGNED_SHORT_4_4_4_4:
    case GL_UNSIGNED_SHORT_5_5_5_1:
        return 2;
    default:
        break;
    }
    const uint32_t componentBytes = type == GL_FLOAT || type == GL_INT || type == GL_UNSIGNED_INT ? 4
                                    : type == GL_SHORT || type == GL_UNSIGNED_SHORT || type == GL_HALF_FLOAT_ARB
                                        ? 2
                                        : 1;
    const uint32_t components = format == GL_RGBA || format == GL_BGRA ? 4
                                : format == GL_RGB || format == GL_BGR ? 3
                                : format == GL_LUMINANCE_ALPHA || format == GL_RG ? 2
                                                                                    : 1;
    // GL_RGBA with GL_HALF_FLOAT_ARB gives 4 * 2 = 8 bytes, and GL_RGB with GL_UNSIGNED_BYTE gives
    // 3. Formats not named above count as one component, so GL_DEPTH_COMPONENT with GL_FLOAT takes
    // 4.
    return components * componentBytes;
}

// The read-back type of a target format: half floats come back as halves.
static GLenum getReadType(uint32_t texelFormat, const PCoreGLTexelRow& row) {
    // The row's own type is passed over for the three half-float formats. Readers of target pixels
    // and the row size in getViewportSize both ask here, so that they agree on the type.
    return texelFormat == TEXEL_F16X4 || texelFormat == TEXEL_F16 || texelFormat == TEXEL_F16X2 ? GL_HALF_FLOAT_ARB
                                                                                                 : row.type;
}

// Chooses the attachments that receive draws from a mask of used points. Mask 0b0101 lists
// attachments 0 and 2 and reads from 0; mask 0b0110 lists 1 and 2 and reads from 1.
void PCoreGLRenderInterface::setDrawBuffers(uint32_t mask) {
    // Bits set but no colour bit means a depth target alone. Both buffers must be GL_NONE then,
    // because the EXT framebuffer rules call an object incomplete when its draw or read buffer
    // names an empty attachment.
    if ((mask & COLOUR_BITS) == 0 && mask != 0) {
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        return;
    }
    GLenum buffers[COLOUR_TARGET_COUNT];
    GLsizei count = 0;
    // An empty mask still names attachment 0, so buffers[0] is filled for the calls below.
    if ((mask & 1) != 0 || mask == 0) {
        buffers[count++] = GL_COLOR_ATTACHMENT0_EXT;
    }
    for (uint32_t index = 1; index < COLOUR_TARGET_COUNT; index++) {
        if (mask & (1u << index)) {
            buffers[count++] = GL_COLOR_ATTACHMENT0_EXT + index;
        }
    }
    // Without the ARB entry a single buffer is all that can be named; setRenderTarget refuses
    // colour textures above index 0 in that case.
    if (PCoreGLExtensions::entries.drawBuffersARB != nullptr) {
        PCoreGLExtensions::entries.drawBuffersARB(count, buffers);
    } else {
        glDrawBuffer(buffers[0]);
    }
    glReadBuffer(buffers[0]);
}

// Points drawing at the window again, by binding object 0 or, without framebuffer objects, by
// making the interface's context current. Viewport and scissor return to the saved viewport, since
// attachTarget set them to the target's size.
void PCoreGLRenderInterface::restoreWindow() {
    if (!PCoreGLExtensions::areFramebufferObjectsUsable()) {
        if (context != nullptr) {
            context->makeCurrent();
        }
    } else {
        PCoreGLExtensions::entries.bindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    }
    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    glScissor(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
}

GLenum PCoreGLRenderInterface::getAttachTarget(PTexture* texture, PCoreGLTextureRTTData* binding,
                                               uint32_t face) const {
    // The six cube faces have consecutive GL values starting at positive X, so face 3 gives
    // negative Y. A texture without a binding counts as 2D.
    if (binding != nullptr && binding->target == GL_TEXTURE_CUBE_MAP) {
        return GL_TEXTURE_CUBE_MAP_POSITIVE_X + face;
    }
    return binding != nullptr ? binding->target : GL_TEXTURE_2D;
}

// Gets a texture's GL binding ready for attaching. Storage is allocated on first use, and
// storageAllocated keeps later attachments from allocating it again. The format must have a target
// row, which setRenderTarget and setDepthTarget check before they get here.
PResult PCoreGLRenderInterface::prepareTargetTexture(PTexture* texture, PCoreGLTextureRTTData** result) {
    PCoreGLTextureRTTData* binding = asTextureBinding(texture->getBoundData(this));
    if (binding == nullptr || binding->name == 0) {
        return PE_INVALID_VALUE;
    }
    if (!binding->storageAllocated) {
        const GLenum target = allocateTargetStorage(binding, texture, *PCoreGLTexelFormats::getTargetRow(
                                                                          texture->getTexelFormat()));
        binding->storageAllocated = true;
        // Allocation may settle on a different GL target. The binding has to follow, because later
        // binds and getAttachTarget go by binding->target.
        if (target != binding->target) {
            binding->target = target;
            texture->markBoundRecords(TEXTURE_DIRTY_FACE0);
        }
    }
    *result = binding;
    return PE_NO_ERROR;
}

// Shared by the colour and depth setters: bit is the point's bit in attachmentMask, and attachment
// is its record. A null texture detaches. An attach updates the mask and the record at the end,
// once GL has found the framebuffer complete, so a refused texture leaves both as they were.
PResult PCoreGLRenderInterface::attachTarget(PTargetAttachment& attachment, GLenum point, uint32_t bit,
                                             PTexture* texture, uint32_t face, uint32_t mip, uint32_t extra) {
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    if (texture == nullptr) {
        if (attachment.texture != nullptr) {
            // A target being let go is marked dirty for the face it was attached by: face 2 marks
            // TEXTURE_DIRTY_FACE0 shifted left by 2.
            attachment.texture->markBoundRecords(TEXTURE_DIRTY_FACE0 << attachment.face);
            gl.framebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, point,
                                       getAttachTarget(attachment.texture, findTextureBinding(attachment.texture),
                                                       attachment.face),
                                       0, 0);
        }
        attachment = {nullptr, face, mip, extra};
        // The test keeps an already empty point from touching the framebuffer. With the last bit
        // gone the window returns; with others left, the remaining attachments must be complete by
        // themselves.
        if (attachmentMask & bit) {
            attachmentMask &= ~bit;
            setDrawBuffers(attachmentMask);
            if (attachmentMask == 0) {
                restoreWindow();
            } else if (gl.checkFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT) {
                return PE_INVALID_VALUE;
            }
        }
        return PE_NO_ERROR;
    }
    PCoreGLTextureRTTData* binding = nullptr;
    const PResult prepared = prepareTargetTexture(texture, &binding);
    if (prepared != PE_NO_ERROR) {
        return prepared;
    }
    if (binding->target == GL_TEXTURE_CUBE_MAP && face > 5) {
        return PE_INVALID_VALUE;
    }
    // Replacing a target marks the old one's face, as detaching does. Attaching the same texture
    // and face again, say for another mip, marks nothing.
    if (attachment.texture != nullptr && (attachment.texture != texture || attachment.face != face)) {
        attachment.texture->markBoundRecords(TEXTURE_DIRTY_FACE0 << attachment.face);
    }
    // No target is in use yet, so the framebuffer object has to be bound first; with others in use
    // it is bound already.
    if (attachmentMask == 0) {
        gl.bindFramebufferEXT(GL_FRAMEBUFFER_EXT, framebufferObject);
    }
    // The new bit is included before the completeness check, because that check covers the draw
    // and read buffers too.
    setDrawBuffers(attachmentMask | bit);
    const GLenum target = getAttachTarget(texture, binding, face);
    gl.framebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, point, target, binding->name, (GLint)mip);
    if (gl.checkFramebufferStatusEXT(GL_FRAMEBUFFER_EXT) != GL_FRAMEBUFFER_COMPLETE_EXT) {
        gl.framebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, point, target, 0, 0);
        setDrawBuffers(attachmentMask);
        return PE_INVALID_VALUE;
    }
    glViewport(0, 0, (GLsizei)texture->getWidth(), (GLsizei)texture->getHeight());
    glScissor(0, 0, (GLsizei)texture->getWidth(), (GLsizei)texture->getHeight());
    attachmentMask |= bit;
    attachment = {texture, face, mip, extra};
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::setRenderTarget(uint32_t index, PTexture* texture, uint32_t face, uint32_t mip,
                                                uint32_t extra) {
    if (!PCoreGLExtensions::areFramebufferObjectsUsable()) {
        return PE_UNSUPPORTED;
    }
    if (index >= COLOUR_TARGET_COUNT) {
        return PE_INVALID_VALUE;
    }
    // Without draw buffers only attachment 0 is drawn into: a colour target above it would never receive a draw.
    if (index > 0 && texture != nullptr && PCoreGLExtensions::entries.drawBuffersARB == nullptr) {
        return PE_UNSUPPORTED;
    }
    // A null texture skips these checks, so a target can be detached by its index alone.
    if (texture != nullptr) {
        const PCoreGLTexelRow* row = PCoreGLTexelFormats::getTargetRow(texture->getTexelFormat());
        if (!texture->isRenderTarget() || row == nullptr || row->format == 0 ||
            (index > 0 && isRefusedBySecondaryAttachments(texture->getTexelFormat()))) {
            return PE_INVALID_VALUE;
        }
    }
    return attachTarget(colourTargets[index], GL_COLOR_ATTACHMENT0_EXT + index, 1u << index, texture, face, mip,
                        extra);
}

PResult PCoreGLRenderInterface::setDepthTarget(PTexture* texture, uint32_t face, uint32_t mip, uint32_t extra) {
    if (!PCoreGLExtensions::areFramebufferObjectsUsable()) {
        return PE_UNSUPPORTED;
    }
    if (texture != nullptr) {
        const PCoreGLTexelRow* row = PCoreGLTexelFormats::getTargetRow(texture->getTexelFormat());
        // A depth texture is told by its row's GL format, not by the engine's format code.
        if (!texture->isRenderTarget() || row == nullptr || row->format != GL_DEPTH_COMPONENT) {
            return PE_INVALID_VALUE;
        }
    }
    return attachTarget(depthTarget, GL_DEPTH_ATTACHMENT_EXT, DEPTH_TARGET_BIT, texture, face, mip, extra);
}

// Hands out what attachTarget stored. An empty point gives a null texture, and after a detach the
// face and mip are those passed with it.
PResult PCoreGLRenderInterface::getRenderTarget(uint32_t index, PRenderTargetRecord* target) {
    if (index >= COLOUR_TARGET_COUNT) {
        return PE_INVALID_VALUE;
    }
    if (target == nullptr) {
        return PE_NULL_POINTER;
    }
    target->texture = colourTargets[index].texture;
    target->face = colourTargets[index].face;
    target->mip = colourTargets[index].level;
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::getDepthTarget(PRenderTargetRecord* target) {
    if (target == nullptr) {
        return PE_NULL_POINTER;
    }
    target->texture = depthTarget.texture;
    target->face = depthTarget.face;
    target->mip = depthTarget.level;
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::copyFramebufferToTexture(PTexture* texture, uint32_t face) {
    PCoreGLTextureRTTData* binding = findTextureBinding(texture);
    if (binding == nullptr || binding->name == 0) {
        return PE_UNKNOWN_ERROR;
    }
    const PCoreGLTexelRow* row = PCoreGLTexelFormats::getTargetRow(texture->getTexelFormat());
    if (row == nullptr || row->format == 0 || (binding->target == GL_TEXTURE_CUBE_MAP && face > 5)) {
        return PE_INVALID_VALUE;
    }
    const GLenum target = getAttachTarget(texture, binding, face);
    const GLsizei width = (GLsizei)texture->getWidth();
    const GLsizei height = (GLsizei)texture->getHeight();
    // Without framebuffer objects the copy redefines level 0 in the row's format, and its GL error
    // decides the result. With them the copy goes into existing storage, and a texture that is
    // attached now is skipped because its pixels are already there.
    if (!PCoreGLExtensions::areFramebufferObjectsUsable()) {
        bindTextureName(binding->target, binding->name);
        drainGLErrors();
        glCopyTexImage2D(target, 0, (GLenum)row->internalFormat, 0, 0, width, height, 0);
        const bool copied = glGetError() == GL_NO_ERROR;
        bindTextureName(binding->target, 0);
        return copied ? PE_NO_ERROR : PE_UNKNOWN_ERROR;
    }
    if (texture == pbufferTarget || texture == depthTarget.texture) {
        return PE_NO_ERROR;
    }
    for (const PTargetAttachment& attachment : colourTargets) {
        if (attachment.texture == texture) {
            return PE_NO_ERROR; // drawn into already
        }
    }
    bindTextureName(binding->target, binding->name);
    glCopyTexSubImage2D(target, 0, 0, 0, 0, 0, width, height);
    bindTextureName(binding->target, 0);
    texture->markBoundRecords(TEXTURE_DIRTY_FACE0 << face);
    return PE_NO_ERROR;
}

PTexture* PCoreGLRenderInterface::getReadSource() const {
    if (colourTargets[0].texture != nullptr) {
        return colourTargets[0].texture;
    }
    return depthTarget.texture != nullptr ? depthTarget.texture : pbufferTarget;
}

PResult PCoreGLRenderInterface::readFramebuffer(void* destination) {
    PTexture* source = getReadSource();
    if (source == nullptr) {
        // The window is read as three bytes per pixel over the saved viewport, the same size and
        // pixel width that getViewportSize reports for it.
        glReadPixels(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3], GL_RGB,
                     GL_UNSIGNED_BYTE, destination);
        return PE_NO_ERROR;
    }
    const PCoreGLTexelRow* row = PCoreGLTexelFormats::getTargetRow(source->getTexelFormat());
    glReadPixels(0, 0, (GLsizei)source->getWidth(), (GLsizei)source->getHeight(), row->format,
                 getReadType(source->getTexelFormat(), *row), destination);
    return PE_NO_ERROR;
}

PResult PCoreGLRenderInterface::getViewportSize(uint32_t* width, uint32_t* height, uint32_t* rowSize) {
    // A bound target is what readFramebuffer reads: its size, and the pitch of its read-back format.
    PTexture* source = getReadSource();
    // The row size is rounded up to a multiple of 4, GL's default pack alignment: 5 pixels of 3
    // bytes make 15, and (15 + 3) & ~3 gives 16.
    uint32_t pixelBytes = 3;
    if (source != nullptr) {
        *width = source->getWidth();
        *height = source->getHeight();
        if (source != pbufferTarget) {
            const PCoreGLTexelRow* row = PCoreGLTexelFormats::getTargetRow(source->getTexelFormat());
            pixelBytes = getPixelBytes(row->format, getReadType(source->getTexelFormat(), *row));
        }
    } else {
        *width = (uint32_t)savedViewport[2];
        *height = (uint32_t)savedViewport[3];
    }
    *rowSize = (*width * pixelBytes + 3) & ~3u;
    return PE_NO_ERROR;
}

// Reads the framebuffer into the block's GL buffer, not its local memory. The block needs a single
// stream whose type has 1, 3 or 4 components, the counts that are matched to a GL format below.
PResult PCoreGLRenderInterface::readPixelsToDataBlock(PDataBlock* block, uint32_t width, uint32_t height, int32_t x,
                                                      int32_t y) {
    // The product is made in 64 bits: 65536 by 65536 would wrap to 0 in 32 bits and fit any block.
    if ((uint64_t)block->getElementCount() < (uint64_t)width * height) {
        return PE_INSUFFICIENT_DATA;
    }
    const PStreamDescriptor* stream = block->getStream(0);
    GLenum type = 0;
    GLint components = 0;
    if (block->getStreamCount() != 1 || stream->dataType == nullptr ||
        !toGLDataType(stream->dataType->id, &type, &components) ||
        (components != 1 && components != 3 && components != 4)) {
        return PE_INVALID_VALUE;
    }
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    if (gl.bindBuffer == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    PCoreGLBufferBinding* binding = findBufferBinding(block);
    if (binding == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    const GLenum format = components == 1 ? GL_LUMINANCE : components == 3 ? GL_RGB : GL_RGBA;
    gl.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, binding->buffer);
    // A bound framebuffer object has no front buffer: its first colour attachment is what was drawn.
    glReadBuffer(attachmentMask != 0 ? GL_COLOR_ATTACHMENT0_EXT : pbufferTarget != nullptr ? GL_FRONT : GL_BACK);
    // With a pack buffer bound, the null destination means offset 0 in it. The buffer is unbound
    // right after, or later read-backs to a client pointer, such as readFramebuffer's, would be
    // taken as offsets.
    glReadPixels(x, y, (GLsizei)width, (GLsizei)height, format, type, nullptr);
    gl.bindBuffer(GL_PIXEL_PACK_BUFFER_ARB, 0);
    return PE_NO_ERROR;
}

// Conversion of a render target through system memory.

bool PCoreGLRenderInterface::uploadConverted(PTexture* destination, PCoreGLTextureRTTData* binding, GLenum target,
                                             uint32_t width, uint32_t height, const void* pixels) {
    // Render targets and plain textures look up their formats in different tables, so the kind of
    // destination picks the row.
    const PCoreGLTexelRow* row = destination->isRenderTarget()
                                     ? PCoreGLTexelFormats::getTargetRow(destination->getTexelFormat())
                                     : PCoreGLTexelFormats::getUploadRow(destination->getTexelFormat());
    if (row == nullptr || row->format == 0) {
        return false;
    }
    bindTextureName(binding->target, binding->name);
    const uint64_t size = destination->getImageSize(width, height, 1);
    if (PCoreGLTexelFormats::isCompressed(row->internalFormat)) {
        if (PCoreGLExtensions::entries.compressedTexImage2D != nullptr) {
            PCoreGLExtensions::entries.compressedTexImage2D(target, 0, (GLenum)row->internalFormat, (GLsizei)width,
                                                            (GLsizei)height, 0, (GLsizei)size, pixels);
        }
    } else {
        PMemoryHolder widened;
        // Rows that need widening are uploaded as floats, while the pixels passed in are halves.
        // size / 2 counts the halves: a 128-byte image holds 64, which become 256 bytes of floats.
        if (PCoreGLTexelFormats::needsWidening(*row)) {
            widened.reset(PMemory::allocate((size_t)(size / 2 * sizeof(float))));
            float* floats = (float*)widened.get();
            if (floats != nullptr) {
                for (uint64_t i = 0; i < size / 2; i++) {
                    floats[i] = halfToFloat(((const uint16_t*)pixels)[i]);
                }
            }
            pixels = floats;
        }
        glTexImage2D(target, 0, row->internalFormat, (GLsizei)width, (GLsizei)height, 0, row->format, row->type,
                     pixels);
    }
    bindTextureName(binding->target, 0);
    return true;
}

// The pixel buffers of one conversion: the source read as readFramebuffer reads a target, the destination
// sized for the destination's format at the source's size.
struct PConversionBuffers {
    PMemoryHolder source;
    PMemoryHolder destination;
};

// Allocates both buffers and fills the source one from the framebuffer. The source must be a
// current target, which both callers check. False means that an allocation failed and nothing was
// read.
static bool readConversionSource(PTexture* source, PTexture* destination, PConversionBuffers* buffers) {
    const PCoreGLTexelRow* sourceRow = source->isRenderTarget()
                                           ? PCoreGLTexelFormats::getTargetRow(source->getTexelFormat())
                                           : PCoreGLTexelFormats::getUploadRow(source->getTexelFormat());
    const uint32_t width = source->getWidth();
    const uint32_t height = source->getHeight();
    // Depth is sized at 4 bytes a pixel, so 640 by 480 takes 1228800 bytes.
    const uint64_t sourceBytes = sourceRow != nullptr && sourceRow->internalFormat == GL_DEPTH_COMPONENT
                                     ? (uint64_t)width * height * 4
                                     : source->getImageSize(0, 0, 0);
    const uint64_t destinationBytes = destination->getImageSize(width, height, source->getDepth());
    buffers->source.reset(PMemory::allocate((size_t)sourceBytes));
    buffers->destination.reset(PMemory::allocate((size_t)destinationBytes));
    if (buffers->source.get() == nullptr || buffers->destination.get() == nullptr) {
        return false;
    }
    // The buffer holds tightly packed rows: read without GL's row padding, then put it back.
    const PCoreGLTexelRow* readRow = PCoreGLTexelFormats::getTargetRow(source->getTexelFormat());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, (GLsizei)width, (GLsizei)height, readRow->format,
                 getReadType(source->getTexelFormat(), *readRow), buffers->source.get());
    // 4 is GL's default, and the row size from getViewportSize counts on it.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return true;
}

// Converts a target in one step: read it, hand both images to the converter, upload the outcome.
// The source has to be the current colour target 0, depth target or pbuffer target, because the
// pixels come from the framebuffer and not from the texture.
PResult PCoreGLRenderInterface::convertTargetToTexture(PTexelConverter* converter, PTexture* source,
                                                       PTexture* destination, uintptr_t word1, uintptr_t word2,
                                                       uint32_t face, uint32_t last) {
    if (source == nullptr || destination == nullptr || last != 0 ||
        (source != colourTargets[0].texture && source != depthTarget.texture && source != pbufferTarget)) {
        return PE_UNSUPPORTED;
    }
    PConversionBuffers buffers;
    if (!readConversionSource(source, destination, &buffers)) {
        return PE_NO_ERROR; // nothing converted
    }
    PCoreGLTextureRTTData* binding = asTextureBinding(destination->getBoundData(this));
    if (binding == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    PScratchAllocator& scratch = PScratchAllocator::get();
    PTexelImageDescription* from = (PTexelImageDescription*)scratch.allocate(sizeof(PTexelImageDescription));
    PTexelImageDescription* to = (PTexelImageDescription*)scratch.allocate(sizeof(PTexelImageDescription));
    if (from == nullptr || to == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    // Both images are described at the source's size, whatever the destination's own. A row takes
    // bits per texel times width over 8 bytes: 32 bits at a width of 640 gives 2560.
    const uint32_t width = source->getWidth();
    const uint32_t height = source->getHeight();
    *from = {buffers.source.get(), source->getBitsPerTexel() * width / 8, width, height, source->getDepth(),
             source->getTexelFormat()};
    *to = {buffers.destination.get(), destination->getBitsPerTexel() * width / 8, width, height, source->getDepth(),
           destination->getTexelFormat()};
    if (converter != nullptr && converter->convert != nullptr) {
        converter->convert(from, to, word1, word2);
    }
    const GLenum target =
        binding->target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : binding->target;
    uploadConverted(destination, binding, target, width, height, buffers.destination.get());
    return PE_NO_ERROR;
}

// The list form of convertTargetToTexture, which accepts lists of exactly one entry. The converter
// may run several passes over the same two buffers, and the upload follows once after the last.
PResult PCoreGLRenderInterface::convertTargetsToTextures(PTexelConverter* const* converters, uint32_t converterCount,
                                                         PTexture* const* sources, uint32_t sourceCount,
                                                         PTexture* const* destinations, uint32_t destinationCount,
                                                         uintptr_t word1, uintptr_t word2, uint32_t) {
    if (converterCount != 1 || sourceCount != 1 || destinationCount != 1 || converters == nullptr ||
        sources == nullptr || destinations == nullptr) {
        return PE_UNSUPPORTED;
    }
    PTexture* source = castTo<PTexture>(sources[0]);
    PTexture* destination = castTo<PTexture>(destinations[0]);
    if (source == nullptr || destination == nullptr ||
        (source != colourTargets[0].texture && source != depthTarget.texture && source != pbufferTarget)) {
        return PE_UNSUPPORTED;
    }
    PConversionBuffers buffers;
    if (!readConversionSource(source, destination, &buffers)) {
        return PE_NO_ERROR;
    }
    PCoreGLTextureRTTData* binding = asTextureBinding(destination->getBoundData(this));
    if (binding == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    const uint32_t width = source->getWidth();
    const uint32_t height = source->getHeight();
    PTexelImageListEntry from = {buffers.source.get(),
                                 0,
                                 source->getBitsPerTexel() * width / 8,
                                 (uint16_t)width,
                                 (uint16_t)height,
                                 (uint16_t)source->getDepth(),
                                 (uint16_t)source->getTexelFormat()};
    PTexelImageListEntry to = {buffers.destination.get(),
                               0,
                               destination->getBitsPerTexel() * width / 8,
                               (uint16_t)width,
                               (uint16_t)height,
                               (uint16_t)source->getDepth(),
                               (uint16_t)destination->getTexelFormat()};
    PTexelConverter* converter = converters[0];
    const uint32_t passes = converter != nullptr ? converter->passCount : 0;
    for (uint32_t pass = 0; pass < passes; pass++) {
        // A pass is told the total and its own number from 0: with a passCount of 3, the last two
        // arguments are 3 and 0, then 3 and 1, then 3 and 2.
        const uintptr_t arguments[4] = {word1, word2, passes, pass};
        if (converter->convertList != nullptr) {
            converter->convertList(&from, 1, &to, 1, arguments);
        }
    }
    // This form takes no face, so a cube map destination receives the image on positive X.
    const GLenum target = binding->target == GL_TEXTURE_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X : binding->target;
    uploadConverted(destination, binding, target, width, height, buffers.destination.get());
    return PE_NO_ERROR;
}

// The query object is made on first use and kept for later counts. A second begin before the end
// is refused, as GL allows one active samples query at a time.
PResult PCoreGLRenderInterface::beginSampleCount() {
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    if (gl.genQueries == nullptr || gl.deleteQueries == nullptr || gl.beginQuery == nullptr ||
        gl.endQuery == nullptr || gl.getQueryObjectuiv == nullptr) {
        return PE_UNSUPPORTED;
    }
    if (sampleCounting) {
        return PE_INVALID_VALUE;
    }
    if (sampleQuery == 0) {
        gl.genQueries(1, &sampleQuery);
        if (sampleQuery == 0) {
            return PE_UNSUPPORTED;
        }
    }
    gl.beginQuery(GL_SAMPLES_PASSED, sampleQuery);
    sampleCounting = true;
    return PE_NO_ERROR;
}

// Needs a running count and somewhere to put it. A null samples is refused before the query is
// ended, so the count goes on and can still be ended by a later call.
PResult PCoreGLRenderInterface::endSampleCount(uint64_t* samples) {
    if (!sampleCounting || samples == nullptr) {
        return PE_INVALID_VALUE;
    }
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    gl.endQuery(GL_SAMPLES_PASSED);
    sampleCounting = false;
    GLuint count = 0;
    gl.getQueryObjectuiv(sampleQuery, GL_QUERY_RESULT, &count); // waits for the counted draws
    *samples = count;
    return PE_NO_ERROR;
}

} // namespace VRDX
