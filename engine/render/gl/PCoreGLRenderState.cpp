/*
 * Keeps render state changes back until a draw or clear needs them, and sends GL the groups that
 * really changed. applyRenderStates copies the masked groups of a record into the held wanted
 * values and marks them pending; sendHeldRenderStates compares these with what the current context
 * was last sent, makes the GL calls for the groups that differ and notes them as sent. Restores
 * and pass switches are built on the same apply step, so they cost no GL call by themselves. All
 * of it shares one held record, which starts afresh when another GL context is current.
 */
#include "engine/render/gl/PCoreGLRenderState.h"

#include <cstddef>
#include <cstring>

#include "engine/render/gl/PCoreGLExtensions.h"
#include "platform/gl/PGLContext.h"

namespace VRDX {

namespace {

// The states applied and not yet sent to GL (wanted, under pending), and what was last sent there (sent,
// trusted for the groups outside unknown), for the context that was current at the last send.
struct PHeldRenderStates {
    PCoreGLRenderStates wanted;
    PCoreGLRenderStates sent;
    uint32_t pending = 0;
    // All groups start as unknown because GL's own state has not been set from here yet. An
    // unknown group is sent even when the wanted and sent values agree.
    uint32_t unknown = ~0u;
    const PGLContext* context = nullptr;
    // Kept beside the pointer so that a new context created at a destroyed one's address still
    // counts as another, as long as its serial differs.
    uint64_t contextSerial = 0;
};

// Restores copy from this record at the moment they are called, so a change made through
// getDefaultRenderStates reaches GL after the group is applied again, not by itself.
PCoreGLRenderStates defaultStates;
PHeldRenderStates held;

} // namespace

PCoreGLRenderStates& getDefaultRenderStates() {
    return defaultStates;
}

// The table's length is the range check: with 8 entries, code 7 is found and code 8 fails. On
// failure *value is left alone, so a caller that ignores the result keeps what it had.
template <size_t N> static bool lookUp(const GLenum (&table)[N], uint32_t code, GLenum* value) {
    if (code >= N) {
        return false;
    }
    *value = table[code];
    return true;
}

// The order is not GL's own, so a code cannot be added to GL_NEVER: code 2 is GL_LEQUAL here,
// where the GL constants have GL_EQUAL in third place.
bool toGLCompare(uint32_t code, GLenum* value) {
    static const GLenum table[] = {GL_NEVER,   GL_LESS,     GL_LEQUAL, GL_EQUAL,
                                   GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return lookUp(table, code, value);
}

// Source and destination factors share this table. Codes 6 and 7 give the usual transparency pair,
// GL_SRC_ALPHA and GL_ONE_MINUS_SRC_ALPHA.
bool toGLBlendFactor(uint32_t code, GLenum* value) {
    static const GLenum table[] = {GL_ZERO,
                                   GL_ONE,
                                   GL_SRC_COLOR,
                                   GL_ONE_MINUS_SRC_COLOR,
                                   GL_DST_COLOR,
                                   GL_ONE_MINUS_DST_COLOR,
                                   GL_SRC_ALPHA,
                                   GL_ONE_MINUS_SRC_ALPHA,
                                   GL_DST_ALPHA,
                                   GL_ONE_MINUS_DST_ALPHA,
                                   GL_CONSTANT_COLOR,
                                   GL_ONE_MINUS_CONSTANT_COLOR,
                                   GL_CONSTANT_ALPHA,
                                   GL_ONE_MINUS_CONSTANT_ALPHA,
                                   GL_SRC_ALPHA_SATURATE};
    return lookUp(table, code, value);
}

bool toGLBlendEquation(uint32_t code, GLenum* value) {
    static const GLenum table[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};
    return lookUp(table, code, value);
}

bool toGLPolygonMode(uint32_t code, GLenum* value) {
    static const GLenum table[] = {GL_POINT, GL_LINE, GL_FILL};
    return lookUp(table, code, value);
}

// Codes 3 and 4 stop at the ends of the stencil range, 5 and 6 wrap round: in an 8-bit buffer code
// 3 keeps 255 at 255, code 5 turns it into 0.
bool toGLStencilOperation(uint32_t code, GLenum* value) {
    static const GLenum table[] = {GL_KEEP, GL_ZERO,      GL_REPLACE,   GL_INCR,
                                   GL_DECR, GL_INCR_WRAP, GL_DECR_WRAP, GL_INVERT};
    return lookUp(table, code, value);
}

static void enable(GLenum capability, bool on) {
    if (on) {
        glEnable(capability);
    } else {
        glDisable(capability);
    }
}

// With a range of 1 to 10, 0.5 becomes 1 and 20 becomes 10. A NaN fails both comparisons and comes
// back unchanged.
static float clampTo(const float range[2], float value) {
    return value < range[0] ? range[0] : value > range[1] ? range[1] : value;
}

// With the EXT entry the face is selected first and the plain stencil calls then act on that face.
// The ATI entry takes the face with the operations but no compare function; applyStencil sets that
// for both faces in one call afterwards.
void applyStencilFace(GLenum face, const PCoreGLStencilFace& record) {
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    if (gl.activeStencilFaceEXT != nullptr) {
        gl.activeStencilFaceEXT(face);
        glStencilOp(record.fail, record.depthFail, record.pass);
        glStencilMask(record.writeMask);
        glStencilFunc(record.function, record.reference, record.compareMask);
    } else if (gl.stencilOpSeparateATI != nullptr) {
        gl.stencilOpSeparateATI(face, record.fail, record.depthFail, record.pass);
    }
}

// A mask of 0x5 turns replacement on for units 0 and 2 and off for the other six, so bits left
// from an earlier mask are cleared too. Without multitexture entries nothing is done.
void applyPointSpriteMask(uint32_t mask) {
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    if (gl.activeTexture == nullptr) {
        return;
    }
    for (uint32_t unit = 0; unit < POINT_SPRITE_UNITS; unit++) {
        gl.activeTexture(GL_TEXTURE0 + unit);
        glTexEnvi(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, (mask >> unit) & 1 ? GL_TRUE : GL_FALSE);
    }
    gl.activeTexture(GL_TEXTURE0);
}

static void applyStencil(const PCoreGLRenderStates& states) {
    const PCoreGLEntries& gl = PCoreGLExtensions::entries;
    if (states.stencilMode != 1 && states.stencilMode != 2) {
        glDisable(GL_STENCIL_TEST_TWO_SIDE_EXT);
        glDisable(GL_STENCIL_TEST);
        // The write mask is set even with the test off, because glClear of the stencil buffer
        // obeys it.
        glStencilMask(states.front.writeMask);
        return;
    }
    const bool twoSided = states.stencilMode == 2;
    // Mode 1 also runs through the two-sided path, with the front record given to both faces, so
    // the back record has no effect in that mode.
    const PCoreGLStencilFace& back = twoSided ? states.back : states.front;
    glEnable(GL_STENCIL_TEST);
    glEnable(GL_STENCIL_TEST_TWO_SIDE_EXT);
    // The back face goes first so that GL_FRONT is the active face afterwards; the plain
    // glStencilMask of the switched-off case then acts on the front.
    applyStencilFace(GL_BACK, back);
    applyStencilFace(GL_FRONT, states.front);
    // The ATI call takes a function for each face but a single reference and compare mask, so the
    // front's are used for both.
    if (gl.activeStencilFaceEXT == nullptr && gl.stencilFuncSeparateATI != nullptr) {
        gl.stencilFuncSeparateATI(states.front.function, back.function, states.front.reference,
                                  states.front.compareMask);
    }
}

static void sendRenderStates(const PCoreGLRenderStates& states, uint32_t mask) {
    if (mask & STATE_BLEND) {
        enable(GL_BLEND, states.blend != 0);
        // The factors are skipped while blending is off, although the sent record takes them as
        // well. That is sound because switching blending on changes the blend value, so the whole
        // group goes out again with its factors. The alpha test, depth test, culling and polygon
        // offset work the same way.
        if (states.blend != 0) {
            glBlendFunc(states.blendSource, states.blendDestination);
        }
    }
    if (mask & STATE_BLEND_EQUATION) {
        PCoreGLExtensions::entries.blendEquationSeparate(states.colourEquation, states.alphaEquation);
    }
    if (mask & STATE_ALPHA_TEST) {
        enable(GL_ALPHA_TEST, states.alphaTest != 0);
        if (states.alphaTest != 0) {
            glAlphaFunc(states.alphaFunction, states.alphaReference);
        }
    }
    if (mask & STATE_ALPHA_TO_COVERAGE) {
        enable(GL_SAMPLE_ALPHA_TO_COVERAGE, states.alphaToCoverage != 0);
    }
    if (mask & STATE_DEPTH_TEST) {
        enable(GL_DEPTH_TEST, states.depthTest != 0);
        if (states.depthTest != 0) {
            glDepthFunc(states.depthFunction);
        }
    }
    if (mask & STATE_DEPTH_WRITE) {
        glDepthMask(states.depthWrite != 0 ? GL_TRUE : GL_FALSE);
    }
    if (mask & STATE_CULL) {
        enable(GL_CULL_FACE, states.cull != 0);
        if (states.cull != 0) {
            glCullFace(states.cullFace);
        }
    }
    if (mask & STATE_FRONT_FACE) {
        glFrontFace(states.frontFace);
    }
    if (mask & STATE_STENCIL) {
        applyStencil(states);
    }
    if (mask & STATE_POLYGON_OFFSET) {
        enable(GL_POLYGON_OFFSET_FILL, states.polygonOffset != 0);
        if (states.polygonOffset != 0) {
            glPolygonOffset(states.polygonOffsetFactor, states.polygonOffsetUnits);
        }
    }
    if (mask & STATE_COLOUR_MASK) {
        glColorMask(states.colourMask[0], states.colourMask[1], states.colourMask[2], states.colourMask[3]);
    }
    if (mask & STATE_NORMALIZE) {
        enable(GL_NORMALIZE, states.normalize != 0);
    }
    if (mask & STATE_LINE_WIDTH) {
        glLineWidth(clampTo(PCoreGLExtensions::lineWidthRange, states.lineWidth));
    }
    if (mask & STATE_POINT_SIZE) {
        // At zero or below the vertex program writes the size. The fixed size is then set to 1
        // instead of passing GL a value it rejects, as glPointSize needs more than zero.
        if (states.pointSize <= 0.0f) {
            glPointSize(1.0f);
            glEnable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
        } else {
            glDisable(GL_VERTEX_PROGRAM_POINT_SIZE_ARB);
            glPointSize(clampTo(PCoreGLExtensions::pointSizeRange, states.pointSize));
        }
    }
    if (mask & STATE_POINT_SPRITE) {
        applyPointSpriteMask(states.pointSpriteMask);
    }
    if (mask & STATE_POLYGON_MODE) {
        glPolygonMode(states.polygonModeFace, states.polygonMode);
    }
}

// Calls visit(value in a, value in b) for every value that applying the state group bit (a STATE_ bit) sends,
// so that the groups' members are listed once for the comparison and the copy below. False for a bit that is
// no group (nothing visited).
template <typename Record, typename Visit>
static bool visitGroup(uint32_t bit, Record& a, const PCoreGLRenderStates& b, Visit visit) {
    // A value that sendRenderStates starts to use must be listed here under the same bit, or a
    // change to it alone goes unnoticed and is not sent. Record is const for the comparison and
    // writable for the copy.
    switch (bit) {
    case STATE_BLEND:
        visit(a.blend, b.blend);
        visit(a.blendSource, b.blendSource);
        visit(a.blendDestination, b.blendDestination);
        return true;
    case STATE_BLEND_EQUATION:
        visit(a.colourEquation, b.colourEquation);
        visit(a.alphaEquation, b.alphaEquation);
        return true;
    case STATE_ALPHA_TEST:
        visit(a.alphaTest, b.alphaTest);
        visit(a.alphaFunction, b.alphaFunction);
        visit(a.alphaReference, b.alphaReference);
        return true;
    case STATE_ALPHA_TO_COVERAGE:
        visit(a.alphaToCoverage, b.alphaToCoverage);
        return true;
    case STATE_DEPTH_TEST:
        visit(a.depthTest, b.depthTest);
        visit(a.depthFunction, b.depthFunction);
        return true;
    case STATE_DEPTH_WRITE:
        visit(a.depthWrite, b.depthWrite);
        return true;
    case STATE_CULL:
        visit(a.cull, b.cull);
        visit(a.cullFace, b.cullFace);
        return true;
    case STATE_FRONT_FACE:
        visit(a.frontFace, b.frontFace);
        return true;
    case STATE_STENCIL:
        visit(a.stencilMode, b.stencilMode);
        visit(a.front, b.front);
        visit(a.back, b.back);
        return true;
    case STATE_POLYGON_OFFSET:
        visit(a.polygonOffset, b.polygonOffset);
        visit(a.polygonOffsetFactor, b.polygonOffsetFactor);
        visit(a.polygonOffsetUnits, b.polygonOffsetUnits);
        return true;
    case STATE_COLOUR_MASK:
        // The array is passed by reference, so sizeof in the visitors covers all four channels.
        visit(a.colourMask, b.colourMask);
        return true;
    case STATE_NORMALIZE:
        visit(a.normalize, b.normalize);
        return true;
    case STATE_LINE_WIDTH:
        visit(a.lineWidth, b.lineWidth);
        return true;
    case STATE_POINT_SIZE:
        visit(a.pointSize, b.pointSize);
        return true;
    case STATE_POINT_SPRITE:
        visit(a.pointSpriteMask, b.pointSpriteMask);
        return true;
    case STATE_POLYGON_MODE:
        visit(a.polygonModeFace, b.polygonModeFace);
        visit(a.polygonMode, b.polygonMode);
        return true;
    default:
        return false;
    }
}

// A stencil face is compared and copied whole, as its bytes: it has no padding to differ in.
static_assert(sizeof(PCoreGLStencilFace) == 7 * sizeof(GLuint), "a stencil face is seven values, no padding");

// Whether the one state group bit holds the same values in both records, so that sending it again would make
// the same calls. Values are compared as their bytes (a float of -0 differs from 0, a NaN equals itself).
static bool sameGroup(const PCoreGLRenderStates& a, const PCoreGLRenderStates& b, uint32_t bit) {
    bool equal = true;
    const bool group = visitGroup(bit, a, b, [&equal](const auto& x, const auto& y) {
        equal = equal && std::memcmp(&x, &y, sizeof(x)) == 0;
    });
    // A bit that is no group counts as different. It may then be chosen for sending, but
    // sendRenderStates has no branch for it and makes no call.
    return group && equal;
}

// Copies the values of the groups in mask from one record to the other.
static void copyGroups(PCoreGLRenderStates* to, const PCoreGLRenderStates& from, uint32_t mask) {
    // Takes the lowest set bit each round and clears it: 0x105 is handled as 0x1, 0x4 and 0x100.
    for (uint32_t bits = mask; bits != 0; bits &= bits - 1) {
        (void)visitGroup(bits & (0u - bits), *to, from,
                         [](auto& x, const auto& y) { std::memcpy(&x, &y, sizeof(x)); });
    }
}

// Another context than the last one's holds states of its own: what was sent before says nothing about it,
// and what was held for the other is dropped (it belonged there).
static void followContext() {
    const PGLContext* current = PGLContext::getCurrent();
    const uint64_t serial = current != nullptr ? current->getSerial() : 0;
    if (current != held.context || serial != held.contextSerial) {
        held.context = current;
        held.contextSerial = serial;
        held.unknown = ~0u;
        held.pending = 0;
    }
}

void applyRenderStates(const PCoreGLRenderStates& states, uint32_t mask) {
    followContext();
    // The values are copied, so the caller may change or drop its record at once. A second apply
    // before the send overwrites the first, and GL sees the last value.
    copyGroups(&held.wanted, states, mask);
    held.pending |= mask;
    // Applying the point-sprite mask leaves texture unit 0 selected, whenever its values reach GL.
    if ((mask & STATE_POINT_SPRITE) != 0 && PCoreGLExtensions::entries.activeTexture != nullptr) {
        PCoreGLExtensions::entries.activeTexture(GL_TEXTURE0);
    }
}

void sendHeldRenderStates(uint32_t mask) {
    followContext();
    uint32_t send = 0;
    for (uint32_t bits = held.pending & mask; bits != 0; bits &= bits - 1) {
        const uint32_t bit = bits & (0u - bits);
        // Pending groups alone are looked at: one that is unknown but has not been applied again
        // stays unsent.
        if ((held.unknown & bit) != 0 || !sameGroup(held.wanted, held.sent, bit)) {
            send |= bit;
        }
    }
    // Groups found equal stop being pending too, since GL already has their values.
    held.pending &= ~mask;
    if (send == 0) {
        return;
    }
    // Sending the point-sprite mask walks the texture units and ends on unit 0, so the unit
    // selected by the caller is read first and selected again after.
    GLint unit = GL_TEXTURE0;
    const bool pointSprite = (send & STATE_POINT_SPRITE) != 0 && PCoreGLExtensions::entries.activeTexture != nullptr;
    if (pointSprite) {
        glGetIntegerv(GL_ACTIVE_TEXTURE, &unit);
    }
    sendRenderStates(held.wanted, send);
    if (pointSprite) {
        PCoreGLExtensions::entries.activeTexture((GLenum)unit);
    }
    // Recorded for the sent groups alone; the others keep their earlier entry and their unknown
    // mark.
    copyGroups(&held.sent, held.wanted, send);
    held.unknown &= ~send;
}

void forgetSentRenderStates(uint32_t mask) {
    held.unknown |= mask;
}

void restoreRenderStates(uint32_t mask) {
    applyRenderStates(defaultStates, mask);
}

// The two masks given on do not overlap, so no group is set twice. With 0x5 applied before and a
// new mask of 0x1, depth test (0x4) is restored from the defaults and blend (0x1) comes straight
// from the new pass.
void switchPassRenderStates(uintptr_t* appliedMask, const PCoreGLRenderStates& pass, uint32_t passMask) {
    restoreRenderStates((uint32_t)*appliedMask & ~passMask);
    applyRenderStates(pass, passMask);
    *appliedMask = passMask;
}

} // namespace VRDX
