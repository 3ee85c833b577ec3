#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

namespace VRDX {

class PGLContext;

// Entries of GL 1.3 whose pointer types the system's glext.h leaves to gl.h, which declares none.
typedef void(APIENTRYP PGLClientActiveTextureProc)(GLenum texture);
typedef void(APIENTRYP PGLMultiTexCoord4fProc)(GLenum target, GLfloat s, GLfloat t, GLfloat r, GLfloat q);

// The entry points the OpenGL back end fetches by name, in the order it fetches them. A null entry is
// absent; every user tests its entry before calling it (the two blend equations have stand-ins).
struct PCoreGLEntries {
    PFNGLCOPYTEXSUBIMAGE3DPROC copyTexSubImage3D;
    PFNGLDRAWRANGEELEMENTSPROC drawRangeElements;
    PFNGLTEXIMAGE3DPROC texImage3D;
    PFNGLTEXSUBIMAGE3DPROC texSubImage3D;
    PFNGLBLENDEQUATIONPROC blendEquation;
    PFNGLBLENDEQUATIONSEPARATEPROC blendEquationSeparate;
    PFNGLACTIVETEXTUREPROC activeTexture;
    PGLClientActiveTextureProc clientActiveTexture;
    PFNGLCOMPRESSEDTEXIMAGE2DPROC compressedTexImage2D;
    PFNGLCOMPRESSEDTEXIMAGE3DPROC compressedTexImage3D;
    PFNGLCOMPRESSEDTEXSUBIMAGE2DPROC compressedTexSubImage2D;
    PFNGLCOMPRESSEDTEXSUBIMAGE3DPROC compressedTexSubImage3D;
    PGLMultiTexCoord4fProc multiTexCoord4f;
    PFNGLSAMPLECOVERAGEPROC sampleCoverage;
    PFNGLBINDBUFFERPROC bindBuffer;
    PFNGLBUFFERDATAPROC bufferData;
    PFNGLBUFFERSUBDATAPROC bufferSubData;
    PFNGLDELETEBUFFERSPROC deleteBuffers;
    PFNGLGENBUFFERSPROC genBuffers;
    PFNGLMAPBUFFERPROC mapBuffer;
    PFNGLUNMAPBUFFERPROC unmapBuffer;
    PFNGLACTIVETEXTUREARBPROC activeTextureARB;
    PFNGLCLIENTACTIVETEXTUREARBPROC clientActiveTextureARB;
    PFNGLISRENDERBUFFEREXTPROC isRenderbufferEXT;
    PFNGLBINDRENDERBUFFEREXTPROC bindRenderbufferEXT;
    PFNGLDELETERENDERBUFFERSEXTPROC deleteRenderbuffersEXT;
    PFNGLGENRENDERBUFFERSEXTPROC genRenderbuffersEXT;
    PFNGLRENDERBUFFERSTORAGEEXTPROC renderbufferStorageEXT;
    PFNGLGETRENDERBUFFERPARAMETERIVEXTPROC getRenderbufferParameterivEXT; // fetched by a misspelt name
    PFNGLISFRAMEBUFFEREXTPROC isFramebufferEXT;
    PFNGLBINDFRAMEBUFFEREXTPROC bindFramebufferEXT;
    PFNGLDELETEFRAMEBUFFERSEXTPROC deleteFramebuffersEXT;
    PFNGLGENFRAMEBUFFERSEXTPROC genFramebuffersEXT;
    PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC checkFramebufferStatusEXT;
    PFNGLFRAMEBUFFERTEXTURE1DEXTPROC framebufferTexture1DEXT;
    PFNGLFRAMEBUFFERTEXTURE2DEXTPROC framebufferTexture2DEXT;
    PFNGLFRAMEBUFFERTEXTURE3DEXTPROC framebufferTexture3DEXT;
    PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC framebufferRenderbufferEXT;
    PFNGLGETFRAMEBUFFERATTACHMENTPARAMETERIVEXTPROC getFramebufferAttachmentParameterivEXT;
    PFNGLGENERATEMIPMAPEXTPROC generateMipmapEXT;
    PFNGLDRAWBUFFERSARBPROC drawBuffersARB;
    PFNGLACTIVESTENCILFACEEXTPROC activeStencilFaceEXT;
    PFNGLSTENCILOPSEPARATEATIPROC stencilOpSeparateATI;
    PFNGLSTENCILFUNCSEPARATEATIPROC stencilFuncSeparateATI;
    PFNGLPRIMITIVERESTARTINDEXNVPROC primitiveRestartIndexNV;
    PFNGLDEPTHBOUNDSEXTPROC depthBoundsEXT;
    // Window-system pbuffer entries of the original platform: never present here.
    void* bindTexImageARB;
    void* releaseTexImageARB;
    void* setPbufferAttribARB;
    void* releasePbufferDCARB;
    void* createPbufferARB;
    void* getPbufferDCARB;
    void* destroyPbufferARB;
    void* choosePixelFormatARB;
    PFNGLSTRINGMARKERGREMEDYPROC stringMarkerGREMEDY;
    PFNGLGENQUERIESPROC genQueries;
    PFNGLDELETEQUERIESPROC deleteQueries;
    PFNGLBEGINQUERYPROC beginQuery;
    PFNGLENDQUERYPROC endQuery;
    PFNGLGETQUERYOBJECTUIVPROC getQueryObjectuiv;
};

/*
===============================================================================

    PCoreGLExtensions

    The process-wide state of the OpenGL back end that does not belong to
    one render interface: the entry table, the capability flags and the
    point-size and line-width ranges. load fills the table from a GL
    context (the render interface's set-up does it on every call).

    A driver answers an address for any name, so an entry is fetched only
    when the context advertises it: its GL version is at least the one
    that made it core, or its extension is in the list. Entries of the
    original platform's window system are always null, as is the entry
    fetched by its misspelt name. A missing glBlendEquation becomes a
    function that does nothing; a missing glBlendEquationSeparate becomes
    one that calls glBlendEquation when both equations are equal.

    Framebuffer objects are usable when the ten entries they need are all
    there, buffer objects when the six are. The floating-point-texture
    flag belongs to the "CoreGL" plug-in (PUtilityCoreGL).

    Testing the fallbacks: setHiddenExtensions makes every following load
    (and the plug-in's float-texture test) treat the named extensions as
    absent, and the entries they provide as absent whatever the GL
    version, so a modern driver runs the paths of an old one. Tests only;
    the caller keeps the list alive while it is set; null or an empty list
    shows everything again.

        PCoreGLExtensions::load(context);
        if (PCoreGLExtensions::entries.drawRangeElements != nullptr) { ... }

===============================================================================
*/
class PCoreGLExtensions {
public:
    static void load(const PGLContext* context); // null: every entry absent

    static bool areFramebufferObjectsUsable() { return framebufferObjectsUsable; }
    static bool areBufferObjectsUsable();     // bind, gen, data, delete, map and unmap present
    static bool hasFloatTextures() { return floatTextures; }
    static void setFloatTextures(bool on) { floatTextures = on; }

    static void setHiddenExtensions(const char* const* names, uint32_t count);
    static bool isHidden(const char* extension);

    static PCoreGLEntries entries;
    static float pointSizeRange[2];
    static float lineWidthRange[2];

private:
    static bool framebufferObjectsUsable;
    static bool floatTextures;
    static const char* const* hiddenNames;
    static uint32_t hiddenCount;
};

} // namespace VRDX
