/*
 * Keeps the calling thread's current context and answers questions about the driver from the
 * strings OpenGL reports. Derived classes record a switch through setCurrent; the queries read
 * whatever context is current in OpenGL itself, not the recorded pointer.
 */
#include "platform/gl/PGLContext.h"

#include <GL/gl.h>

#include <atomic>
#include <cstring>

namespace VRDX {

static thread_local PGLContext* currentContext = nullptr;

// The serial the next context takes.
static std::atomic<uint64_t> nextContextSerial{1};

// The atomic increment gives contexts made on different threads different serials; nothing else
// depends on its order, so relaxed is enough.
PGLContext::PGLContext() : serial(nextContextSerial.fetch_add(1, std::memory_order_relaxed)) {}

PGLContext::~PGLContext() {
    // The pointer is per thread, so this clears only the record of the destroying thread.
    if (currentContext == this) {
        currentContext = nullptr;
    }
}

PGLContext* PGLContext::getCurrent() {
    return currentContext;
}

void PGLContext::setCurrent(PGLContext* context) {
    currentContext = context;
}

bool PGLContext::hasExtension(const char* name) const {
    const char* list = (const char*)glGetString(GL_EXTENSIONS);
    const size_t length = name != nullptr ? std::strlen(name) : 0;
    // An empty name would be found at any position, so it is refused here.
    if (list == nullptr || length == 0) {
        return false;
    }
    // Names are separated by blanks; a match must be a whole name, not the start of a longer one.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        // The test for the list's start comes first, since at[-1] would lie before the string
        // there. GL_EXT_texture found inside GL_EXT_texture3D fails the end test on '3', and the
        // search goes on.
        const bool startsName = at == list || at[-1] == ' ';
        const bool endsName = at[length] == ' ' || at[length] == '\0';
        if (startsName && endsName) {
            return true;
        }
    }
    return false;
}

void PGLContext::getVersion(uint32_t* major, uint32_t* minor) const {
    *major = 0;
    *minor = 0;
    const char* text = (const char*)glGetString(GL_VERSION);
    if (text == nullptr) {
        return;
    }
    uint32_t* part = major;
    for (; *text != '\0'; text++) {
        if (*text >= '0' && *text <= '9') {
            *part = *part * 10 + (uint32_t)(*text - '0');
        } else if (*text == '.' && part == major) {
            // Only the first dot switches to the minor number; a second one ends the scan, so
            // "4.5.1" gives 4 and 5.
            part = minor;
        } else {
            break;
        }
    }
}

uint32_t PGLContext::getVersionNumber() const {
    uint32_t major = 0;
    uint32_t minor = 0;
    getVersion(&major, &minor);
    // The minor number is capped at 9 to keep versions in order: 3.12 gives 39, still below 40 for
    // 4.0.
    return major * 10 + (minor < 10 ? minor : 9);
}

} // namespace VRDX
