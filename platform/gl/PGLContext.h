#pragma once

#include <cstdint>

namespace VRDX {

/*
===============================================================================

    PGLContext

    One OpenGL rendering context of the GL platform layer, always a
    compatibility context (the engine draws with the fixed-function
    pipeline, client arrays, quads and luminance formats). The layer keeps
    its interface small: make current, release, get proc address, has
    extension, version. Each platform implementation (PSDLGLContext) makes
    and owns its window and context and derives from this class.

    getProcAddress answers what the driver answers. On Linux that is never
    null, even for names the driver does not have, so an entry point counts
    as present only when its GL version or its extension is advertised:
    ask getVersion and hasExtension first.

    hasExtension and getVersion read the context that is current on the
    calling thread; getCurrent answers the context this layer last made
    current there (null after release). getSerial tells contexts apart for
    the life of the process (a context made where a destroyed one lived
    has another serial), so that callers caching GL names per context can
    tell a new context from the one they cached them for.

        PGLContext* context = ...;              // e.g. PSDLGLContext::create
        context->makeCurrent();
        if (context->hasExtension("GL_EXT_framebuffer_object")) { ... }

===============================================================================
*/
class PGLContext {
public:
    PGLContext();
    virtual ~PGLContext();                      // releases the context when it is current
    PGLContext(const PGLContext&) = delete;
    PGLContext& operator=(const PGLContext&) = delete;

    virtual bool makeCurrent() = 0;             // false when the platform refuses
    virtual void release() = 0;                 // no context current on the calling thread
    virtual void* getProcAddress(const char* name) const = 0;

    // Exact match of one name in the current context's extension list; false without a current context.
    bool hasExtension(const char* name) const;
    // GL_VERSION's leading "major.minor"; 0.0 without a current context.
    void getVersion(uint32_t* major, uint32_t* minor) const;
    // major * 10 + minor, the form the version tests compare (1.5 is 15, 4.5 is 45).
    uint32_t getVersionNumber() const;
    uint64_t getSerial() const { return serial; }

    static PGLContext* getCurrent();

protected:
    static void setCurrent(PGLContext* context); // implementations record what they made current

private:
    const uint64_t serial; // 1 for the first context of the process, then counting up
};

/*
===============================================================================

    PRenderWindowRecord

    What the application hands the render interface at set-up: its window
    (the platform's window handle, opaque to the engine; null for a context
    without a window) and its GL context.

===============================================================================
*/
struct PRenderWindowRecord {
    void* window = nullptr;
    PGLContext* context = nullptr;
};

} // namespace VRDX
