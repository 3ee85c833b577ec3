/*
 * Fills a table of GL and WGL function pointers for one context and derives from it which features
 * can be used. Each row of a static table ties a function name to its slot and to the core version
 * or extension that provides it; load walks the rows, asks isAdvertised, and fetches an address or
 * stores null. The table and the flags are static and so shared by the whole process, and a later
 * load replaces what an earlier one stored. Hidden extensions must be set before load, since they
 * are consulted only while the slots are being filled.
 */
#include "engine/render/gl/PCoreGLExtensions.h"

#include <cstddef>
#include <cstring>

#include "platform/gl/PGLContext.h"

namespace VRDX {

PCoreGLEntries PCoreGLExtensions::entries = {};
// Both ranges start as 1 to 1, and load does not touch them.
float PCoreGLExtensions::pointSizeRange[2] = {1.0f, 1.0f};
float PCoreGLExtensions::lineWidthRange[2] = {1.0f, 1.0f};
// Worked out at the end of load and false until then.
bool PCoreGLExtensions::framebufferObjectsUsable = false;
bool PCoreGLExtensions::floatTextures = false;
// Borrowed from the caller, not copied: the array and its strings must stay valid as long as
// isHidden may be called.
const char* const* PCoreGLExtensions::hiddenNames = nullptr;
uint32_t PCoreGLExtensions::hiddenCount = 0;

namespace {

// One entry: its name, its slot, the GL version that made it core (major * 10 + minor; 0 never) and the
// extension that provides it (null: none).
struct EntryRow {
    const char* name;
    // Byte offset of the slot inside PCoreGLEntries, where load writes the address.
    size_t offset;
    uint32_t coreVersion;
    const char* extension;
};

// offsetof makes a misspelt field a compile error, but nothing checks that the quoted name belongs
// to that field or that its signature matches.
#define VRDX_ENTRY(name, field, version, extension) {name, offsetof(PCoreGLEntries, field), version, extension}

// Row order is free, because each row carries its own offset. glActiveTexture, with 13, is
// accepted from GL 1.3 on or through GL_ARB_multitexture; glActiveTextureARB, with 0, through the
// extension alone.
const EntryRow entryRows[] = {
    VRDX_ENTRY("glCopyTexSubImage3D", copyTexSubImage3D, 12, "GL_EXT_copy_texture"),
    VRDX_ENTRY("glDrawRangeElements", drawRangeElements, 12, "GL_EXT_draw_range_elements"),
    VRDX_ENTRY("glTexImage3D", texImage3D, 12, "GL_EXT_texture3D"),
    VRDX_ENTRY("glTexSubImage3D", texSubImage3D, 12, "GL_EXT_texture3D"),
    VRDX_ENTRY("glBlendEquation", blendEquation, 14, "GL_EXT_blend_minmax"),
    VRDX_ENTRY("glBlendEquationSeparate", blendEquationSeparate, 20, "GL_EXT_blend_equation_separate"),
    VRDX_ENTRY("glActiveTexture", activeTexture, 13, "GL_ARB_multitexture"),
    VRDX_ENTRY("glClientActiveTexture", clientActiveTexture, 13, "GL_ARB_multitexture"),
    VRDX_ENTRY("glCompressedTexImage2D", compressedTexImage2D, 13, "GL_ARB_texture_compression"),
    VRDX_ENTRY("glCompressedTexImage3D", compressedTexImage3D, 13, "GL_ARB_texture_compression"),
    VRDX_ENTRY("glCompressedTexSubImage2D", compressedTexSubImage2D, 13, "GL_ARB_texture_compression"),
    VRDX_ENTRY("glCompressedTexSubImage3D", compressedTexSubImage3D, 13, "GL_ARB_texture_compression"),
    VRDX_ENTRY("glMultiTexCoord4f", multiTexCoord4f, 13, "GL_ARB_multitexture"),
    VRDX_ENTRY("glSampleCoverage", sampleCoverage, 13, "GL_ARB_multisample"),
    VRDX_ENTRY("glBindBuffer", bindBuffer, 15, "GL_ARB_vertex_buffer_object"),
    VRDX_ENTRY("glBufferData", bufferData, 15, "GL_ARB_vertex_buffer_object"),
    VRDX_ENTRY("glBufferSubData", bufferSubData, 15, "GL_ARB_vertex_buffer_object"),
    VRDX_ENTRY("glDeleteBuffers", deleteBuffers, 15, "GL_ARB_vertex_buffer_object"),
    VRDX_ENTRY("glGenBuffers", genBuffers, 15, "GL_ARB_vertex_buffer_object"),
    VRDX_ENTRY("glMapBuffer", mapBuffer, 15, "GL_ARB_vertex_buffer_object"),
    VRDX_ENTRY("glUnmapBuffer", unmapBuffer, 15, "GL_ARB_vertex_buffer_object"),
    VRDX_ENTRY("glActiveTextureARB", activeTextureARB, 0, "GL_ARB_multitexture"),
    VRDX_ENTRY("glClientActiveTextureARB", clientActiveTextureARB, 0, "GL_ARB_multitexture"),
    VRDX_ENTRY("glIsRenderbufferEXT", isRenderbufferEXT, 0, "GL_EXT_framebuffer_object"),
    VRDX_ENTRY("glBindRenderbufferEXT", bindRenderbufferEXT, 0, "GL_EXT_framebuffer_object"),
    VRDX_ENTRY("glDeleteRenderbuffersEXT", deleteRenderbuffersEXT, 0, "GL_EXT_framebuffer_object"),
    VRDX_ENTRY("glGenRenderbuffersEXT", genRenderbuffersEXT, 0, "GL_EXT_framebuffer_object"),
    VRDX_ENTRY("glRenderbufferStorageEXT", renderbufferStorageEXT, 0, "GL_EXT_framebuffer_object"),
    // The name has always been fetched with this spelling, which no driver exports.
    VRDX_ENTRY("glGetRenderbufferParamaterivEXT", getRenderbufferParameterivEXT, 0, nullptr),
    VRDX_ENTRY("glIsFramebufferEXT", isFramebufferEXT, 0, "GL_EXT_framebuffer_object"),
    VRDX_ENTRY("glBindFramebufferEXT", bindFramebufferEXT, 0, "GL_EXT_framebuffer_object"),
    VRDX_ENTRY("glDeleteFramebuffersEXT", deleteFramebuffersEXT, 0, "GL_EXT_framebuffer_object"),
    VRDX_ENTRY("glGenFramebuffersEXT", genFramebuffersEXT, 0, "GL_EXT_framebuffer_object"),
    VRDX_ENTRY("glCheckFramebufferStatusEXT", checkFramebufferStatusEXT, 0, "GL_EXT_framebuffer_object"),
    VRDX_ENTRY("glFramebufferTexture1DEXT", framebufferTexture1DEXT, 0, "GL_EXT_framebuffer_object"),
    VRDX_ENTRY("glFramebufferTexture2DEXT", framebufferTexture2DEXT, 0, "GL_EXT_framebuffer_object"),
    VRDX_ENTRY("glFramebufferTexture3DEXT", framebufferTexture3DEXT, 0, "GL_EXT_framebuffer_object"),
    VRDX_ENTRY("glFramebufferRenderbufferEXT", framebufferRenderbufferEXT, 0, "GL_EXT_framebuffer_object"),
    VRDX_ENTRY("glGetFramebufferAttachmentParameterivEXT", getFramebufferAttachmentParameterivEXT, 0,
               "GL_EXT_framebuffer_object"),
    VRDX_ENTRY("glGenerateMipmapEXT", generateMipmapEXT, 0, "GL_EXT_framebuffer_object"),
    VRDX_ENTRY("glDrawBuffersARB", drawBuffersARB, 0, "GL_ARB_draw_buffers"),
    VRDX_ENTRY("glActiveStencilFaceEXT", activeStencilFaceEXT, 0, "GL_EXT_stencil_two_side"),
    VRDX_ENTRY("glStencilOpSeparateATI", stencilOpSeparateATI, 0, "GL_ATI_separate_stencil"),
    VRDX_ENTRY("glStencilFuncSeparateATI", stencilFuncSeparateATI, 0, "GL_ATI_separate_stencil"),
    VRDX_ENTRY("glPrimitiveRestartIndexNV", primitiveRestartIndexNV, 0, "GL_NV_primitive_restart"),
    VRDX_ENTRY("glDepthBoundsEXT", depthBoundsEXT, 0, "GL_EXT_depth_bounds_test"),
    VRDX_ENTRY("wglBindTexImageARB", bindTexImageARB, 0, nullptr),
    VRDX_ENTRY("wglReleaseTexImageARB", releaseTexImageARB, 0, nullptr),
    VRDX_ENTRY("wglSetPbufferAttribARB", setPbufferAttribARB, 0, nullptr),
    VRDX_ENTRY("wglReleasePbufferDCARB", releasePbufferDCARB, 0, nullptr),
    VRDX_ENTRY("wglCreatePbufferARB", createPbufferARB, 0, nullptr),
    VRDX_ENTRY("wglGetPbufferDCARB", getPbufferDCARB, 0, nullptr),
    VRDX_ENTRY("wglDestroyPbufferARB", destroyPbufferARB, 0, nullptr),
    VRDX_ENTRY("wglChoosePixelFormatARB", choosePixelFormatARB, 0, nullptr),
    VRDX_ENTRY("glStringMarkerGREMEDY", stringMarkerGREMEDY, 0, "GL_GREMEDY_string_marker"),
    VRDX_ENTRY("glGenQueries", genQueries, 15, "GL_ARB_occlusion_query"),
    VRDX_ENTRY("glDeleteQueries", deleteQueries, 15, "GL_ARB_occlusion_query"),
    VRDX_ENTRY("glBeginQuery", beginQuery, 15, "GL_ARB_occlusion_query"),
    VRDX_ENTRY("glEndQuery", endQuery, 15, "GL_ARB_occlusion_query"),
    VRDX_ENTRY("glGetQueryObjectuiv", getQueryObjectuiv, 15, "GL_ARB_occlusion_query"),
};

#undef VRDX_ENTRY

// Compares the rows' total pointer size with the struct's size, so adding a field without a row,
// or the reverse, stops the build. It relies on PCoreGLEntries holding nothing but pointers, and
// it does not notice one field listed twice while another is left out.
static_assert(sizeof(entryRows) / sizeof(entryRows[0]) * sizeof(void*) == sizeof(PCoreGLEntries),
              "one row per entry");

void APIENTRY noBlendEquation(GLenum) {
}

void APIENTRY blendEquationWhenEqual(GLenum colour, GLenum alpha) {
    if (colour == alpha) {
        PCoreGLExtensions::entries.blendEquation(colour);
    }
}

bool isAdvertised(const PGLContext* context, const EntryRow& row, uint32_t version) {
    // Hiding is tested before the version, so it also removes functions that are core: with
    // GL_ARB_vertex_buffer_object hidden, glBindBuffer is refused even on GL 1.5 or later.
    if (row.extension != nullptr && PCoreGLExtensions::isHidden(row.extension)) {
        return false;
    }
    // On GL 1.4 the version is 14, so glBlendEquation (14) passes here, while glBindBuffer (15)
    // falls through to the extension test.
    if (row.coreVersion != 0 && version >= row.coreVersion) {
        return true;
    }
    // A row with version 0 and no extension ends here as false, so its slot stays null on any
    // driver.
    return row.extension != nullptr && context->hasExtension(row.extension);
}

} // namespace

// Exact, case-sensitive comparison with each listed name; with no list set the count is 0 and the
// answer is false.
bool PCoreGLExtensions::isHidden(const char* extension) {
    for (uint32_t i = 0; i < hiddenCount; i++) {
        if (std::strcmp(hiddenNames[i], extension) == 0) {
            return true;
        }
    }
    return false;
}

// Replaces the previous list rather than adding to it. Slots already loaded keep their addresses
// until the next load.
void PCoreGLExtensions::setHiddenExtensions(const char* const* names, uint32_t count) {
    hiddenNames = names;
    // A null list forces the count to 0, so isHidden cannot index a null array.
    hiddenCount = names != nullptr ? count : 0;
}

void PCoreGLExtensions::load(const PGLContext* context) {
    const uint32_t version = context != nullptr ? context->getVersionNumber() : 0;
    for (const EntryRow& row : entryRows) {
        // Starting from null for each row means a refused function overwrites its slot too, so no
        // address from a previous context survives.
        void* address = nullptr;
        if (context != nullptr && isAdvertised(context, row, version)) {
            address = context->getProcAddress(row.name);
        }
        // Copies the pointer's bytes because the slots have many different function types; this
        // way one loop serves them without a cast per signature.
        std::memcpy((char*)&entries + row.offset, &address, sizeof(address));
    }
    if (entries.blendEquation == nullptr) {
        entries.blendEquation = noBlendEquation;
    }
    if (entries.blendEquationSeparate == nullptr) {
        entries.blendEquationSeparate = blendEquationWhenEqual;
    }
    const PCoreGLEntries& e = entries;
    // Requires only the calls needed to create, bind, fill, check and delete framebuffers with 2D
    // texture or renderbuffer attachments. The 1D and 3D attachment calls and generateMipmapEXT
    // are not part of the test, so a true flag says nothing about them.
    framebufferObjectsUsable = e.bindRenderbufferEXT != nullptr && e.deleteRenderbuffersEXT != nullptr &&
                               e.genRenderbuffersEXT != nullptr && e.renderbufferStorageEXT != nullptr &&
                               e.bindFramebufferEXT != nullptr && e.deleteFramebuffersEXT != nullptr &&
                               e.genFramebuffersEXT != nullptr && e.checkFramebufferStatusEXT != nullptr &&
                               e.framebufferTexture2DEXT != nullptr && e.framebufferRenderbufferEXT != nullptr;
}

// Worked out from the slots on each call, unlike the stored framebuffer flag. It is false before
// the first load, since the table starts zeroed, and a single missing function among the six is
// enough to make it false.
bool PCoreGLExtensions::areBufferObjectsUsable() {
    const PCoreGLEntries& e = entries;
    return e.bindBuffer != nullptr && e.genBuffers != nullptr && e.bufferData != nullptr &&
           e.deleteBuffers != nullptr && e.mapBuffer != nullptr && e.unmapBuffer != nullptr;
}

} // namespace VRDX
