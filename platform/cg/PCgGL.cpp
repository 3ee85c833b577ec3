#include "platform/cg/PCgGL.h"

#include <GL/glext.h>

#include <strings.h>

#include <bit>
#include <cstring>
#include <string>
#include <unordered_map>

#include "platform/cg/PCgRuntime.h"
#include "platform/gl/PGLContext.h"

namespace {

// Entries of GL 1.3 whose pointer types the system's glext.h leaves to gl.h, which declares none.
typedef void(APIENTRYP PGLClientActiveTextureProc)(GLenum texture);
typedef void(APIENTRYP PGLMultiTexCoord4fvProc)(GLenum target, const GLfloat* values);

// The entry points the layer calls beyond GL 1.1, fetched from the current context.
struct PCgGLEntries {
    PFNGLCREATESHADERPROC createShader;
    PFNGLSHADERSOURCEPROC shaderSource;
    PFNGLCOMPILESHADERPROC compileShader;
    PFNGLGETSHADERIVPROC getShaderiv;
    PFNGLGETSHADERINFOLOGPROC getShaderInfoLog;
    PFNGLDELETESHADERPROC deleteShader;
    PFNGLCREATEPROGRAMPROC createProgram;
    PFNGLPROGRAMPARAMETERIPROC programParameteri;
    PFNGLATTACHSHADERPROC attachShader;
    PFNGLDETACHSHADERPROC detachShader;
    PFNGLBINDATTRIBLOCATIONPROC bindAttribLocation;
    PFNGLLINKPROGRAMPROC linkProgram;
    PFNGLGETPROGRAMIVPROC getProgramiv;
    PFNGLGETPROGRAMINFOLOGPROC getProgramInfoLog;
    PFNGLDELETEPROGRAMPROC deleteProgram;
    PFNGLGETUNIFORMLOCATIONPROC getUniformLocation;
    PFNGLGETACTIVEUNIFORMPROC getActiveUniform;
    PFNGLGENPROGRAMPIPELINESPROC genProgramPipelines;
    PFNGLDELETEPROGRAMPIPELINESPROC deleteProgramPipelines;
    PFNGLISPROGRAMPIPELINEPROC isProgramPipeline;
    PFNGLBINDPROGRAMPIPELINEPROC bindProgramPipeline;
    PFNGLUSEPROGRAMSTAGESPROC useProgramStages;
    PFNGLPROGRAMUNIFORM1FVPROC programUniform1fv;
    PFNGLPROGRAMUNIFORM2FVPROC programUniform2fv;
    PFNGLPROGRAMUNIFORM3FVPROC programUniform3fv;
    PFNGLPROGRAMUNIFORM4FVPROC programUniform4fv;
    PFNGLPROGRAMUNIFORM1IPROC programUniform1i;
    PFNGLPROGRAMUNIFORMMATRIX4FVPROC programUniformMatrix4fv;
    PFNGLVERTEXATTRIBPOINTERPROC vertexAttribPointer;
    PFNGLENABLEVERTEXATTRIBARRAYPROC enableVertexAttribArray;
    PFNGLDISABLEVERTEXATTRIBARRAYPROC disableVertexAttribArray;
    PFNGLVERTEXATTRIB4FVPROC vertexAttrib4fv;
    PFNGLACTIVETEXTUREPROC activeTexture;
    PGLClientActiveTextureProc clientActiveTexture;
    PGLMultiTexCoord4fvProc multiTexCoord4fv;
    PFNGLSECONDARYCOLORPOINTERPROC secondaryColorPointer;
    PFNGLSECONDARYCOLOR3FVPROC secondaryColor3fv;
    PFNGLFOGCOORDPOINTERPROC fogCoordPointer;
    PFNGLFOGCOORDFPROC fogCoordf;
};

const char* const ENTRY_NAMES[] = {
    "glCreateShader", "glShaderSource", "glCompileShader", "glGetShaderiv", "glGetShaderInfoLog", "glDeleteShader",
    "glCreateProgram", "glProgramParameteri", "glAttachShader", "glDetachShader", "glBindAttribLocation",
    "glLinkProgram", "glGetProgramiv", "glGetProgramInfoLog", "glDeleteProgram", "glGetUniformLocation",
    "glGetActiveUniform", "glGenProgramPipelines", "glDeleteProgramPipelines", "glIsProgramPipeline",
    "glBindProgramPipeline", "glUseProgramStages", "glProgramUniform1fv", "glProgramUniform2fv",
    "glProgramUniform3fv", "glProgramUniform4fv", "glProgramUniform1i", "glProgramUniformMatrix4fv",
    "glVertexAttribPointer", "glEnableVertexAttribArray", "glDisableVertexAttribArray", "glVertexAttrib4fv",
    "glActiveTexture", "glClientActiveTexture", "glMultiTexCoord4fv", "glSecondaryColorPointer",
    "glSecondaryColor3fv", "glFogCoordPointer", "glFogCoordf"};
static_assert(sizeof(PCgGLEntries) == sizeof(ENTRY_NAMES), "one name per entry");

typedef void(APIENTRYP PGLBindMultiTextureProc)(GLenum unit, GLenum target, GLuint texture);
typedef void(APIENTRYP PGLMultiTexCoordPointerProc)(GLenum unit, GLint size, GLenum type, GLsizei stride,
                                                     const void* pointer);
typedef void(APIENTRYP PGLClientStateIndexedProc)(GLenum array, GLuint index);

// Entries of GL_EXT_direct_state_access that reach a texture unit without selecting it: a sampler's texture
// bound, or a coordinate array set, in one call instead of selecting the unit, calling, and selecting the
// previous unit again (which needs a glGet first). All null when the context lacks the extension.
struct PCgGLUnitEntries {
    PGLBindMultiTextureProc bindMultiTexture;
    PGLMultiTexCoordPointerProc multiTexCoordPointer;
    PGLClientStateIndexedProc enableClientStateIndexed;
    PGLClientStateIndexedProc disableClientStateIndexed;
};

const char* const UNIT_ENTRY_NAMES[] = {"glBindMultiTextureEXT", "glMultiTexCoordPointerEXT",
                                        "glEnableClientStateIndexedEXT", "glDisableClientStateIndexedEXT"};
static_assert(sizeof(PCgGLUnitEntries) == sizeof(UNIT_ENTRY_NAMES), "one name per unit entry");

// One uniform leaf of a loaded program: where it lives and its GLSL type.
struct PUniformSlot {
    GLint location = -1;
    GLenum type = 0;
};

// What the layer keeps per program (the program's binding in the front half). Each uniform leaf's place
// and type are kept with its value, where a send finds them without a lookup.
struct PGLProgram {
    uint32_t epoch = 0;
    GLuint name = 0;
    bool vertex = true;
    uint32_t unitsRead = 0; // a bit per texture unit one of its samplers reads
    std::string log;
};

// The texture units whose bindings the layer keeps, and the targets a sampler binds on each.
constexpr int KEPT_UNIT_COUNT = 16;
constexpr int SAMPLER_TARGET_COUNT = 5; // 1D, 2D, 3D, rectangle, cube

// A unit's textures as GL holds them, per target, and the targets emptied but not yet emptied in GL. A
// sampler's texture is sent at once unless GL holds it already; an emptying (Disable) waits for a draw whose
// programs read the unit, as the next material mostly binds a texture there again. A sent name of
// UNKNOWN_TEXTURE is sent again whatever is asked (GL's binding was changed outside the layer).
struct PGLUnitTextures {
    GLuint sent[SAMPLER_TARGET_COUNT] = {};
    uint32_t emptiesHeld = 0; // bit per target
};

// The layer's state for the current context. The epoch moves on whenever the context changes, so that
// names made in an earlier context are never used.
struct PGLState {
    const VRDX::PGLContext* context = nullptr;
    uint64_t contextSerial = 0;
    uint32_t epoch = 0;
    bool usable = false;
    GLuint pipeline = 0;
    unsigned int programsAlive = 0;         // GL programs made in this context and not deleted
    bool stageEnabled[2] = {false, false}; // vertex, fragment
    uint32_t disablesHeld = 0;             // arrays switched off but left on until applied (bit per slot)
    // The pipeline's binding and its stages' programs as the calls above have set them (wanted) and as GL
    // holds them (sent): they reach GL only when applied, so that a pass that leaves its programs and the
    // next that takes the same ones again change nothing in GL. A sent program of UNKNOWN_PROGRAM is
    // sent again whatever is wanted.
    bool pipelineWanted = false;
    bool pipelineSent = false;
    GLuint stageWanted[2] = {0, 0};
    GLuint stageSent[2] = {0, 0};
    uint32_t stageUnitsRead[2] = {0, 0}; // the units the wanted stages' samplers read
    PGLUnitTextures units[KEPT_UNIT_COUNT];
    uint32_t emptiesHeld = 0; // units with an emptying held (bit per unit)
    PCgGLEntries gl = {};
    PCgGLUnitEntries unitEntries = {};
};

PGLState state;

constexpr GLuint UNKNOWN_PROGRAM = ~GLuint(0);
constexpr GLuint UNKNOWN_TEXTURE = ~GLuint(0);

// A new context: nothing is held on any unit, and what GL holds there is not known.
void resetUnits() {
    for (PGLUnitTextures& unit : state.units) {
        unit = {};
        for (GLuint& sent : unit.sent) {
            sent = UNKNOWN_TEXTURE;
        }
    }
    state.emptiesHeld = 0;
}

bool isCurrentContext() {
    const VRDX::PGLContext* current = VRDX::PGLContext::getCurrent();
    return current != nullptr && current == state.context && current->getSerial() == state.contextSerial;
}

bool isCurrent(const PGLProgram* program) {
    return program != nullptr && program->name != 0 && program->epoch == state.epoch && isCurrentContext();
}

// Brings the state up to the current context; false (nothing usable) without a context or entries.
bool refreshState() {
    const VRDX::PGLContext* current = VRDX::PGLContext::getCurrent();
    if (current == nullptr) {
        return false;
    }
    // A context made where a destroyed one lived has another serial: the names cached for the old one are
    // not asked about (a glIsProgramPipeline per call) but dropped.
    if (current == state.context && current->getSerial() == state.contextSerial) {
        return state.usable;
    }
    state.context = current;
    state.contextSerial = current->getSerial();
    state.epoch++;
    state.pipeline = 0;
    state.programsAlive = 0;
    state.stageEnabled[0] = state.stageEnabled[1] = false;
    state.disablesHeld = 0;
    state.pipelineWanted = state.pipelineSent = false;
    state.stageWanted[0] = state.stageWanted[1] = state.stageSent[0] = state.stageSent[1] = 0;
    state.stageUnitsRead[0] = state.stageUnitsRead[1] = 0;
    resetUnits();
    const bool separable = current->getVersionNumber() >= 41 ||
                           current->hasExtension("GL_ARB_separate_shader_objects");
    void** entries = reinterpret_cast<void**>(&state.gl);
    state.usable = separable;
    for (size_t i = 0; i < sizeof(ENTRY_NAMES) / sizeof(ENTRY_NAMES[0]); i++) {
        entries[i] = separable ? current->getProcAddress(ENTRY_NAMES[i]) : nullptr;
        state.usable = state.usable && entries[i] != nullptr;
    }
    const bool direct = state.usable && current->hasExtension("GL_EXT_direct_state_access");
    void** unitEntries = reinterpret_cast<void**>(&state.unitEntries);
    for (size_t i = 0; i < sizeof(UNIT_ENTRY_NAMES) / sizeof(UNIT_ENTRY_NAMES[0]); i++) {
        unitEntries[i] = direct ? current->getProcAddress(UNIT_ENTRY_NAMES[i]) : nullptr;
    }
    if (state.unitEntries.bindMultiTexture == nullptr || state.unitEntries.multiTexCoordPointer == nullptr ||
        state.unitEntries.enableClientStateIndexed == nullptr || state.unitEntries.disableClientStateIndexed == nullptr) {
        state.unitEntries = {};
    }
    return state.usable;
}

PGLProgram* programOf(CGprogram program) {
    return static_cast<PGLProgram*>(cgliteGetProgramBinding(program));
}

void releaseProgram(void* binding) {
    PGLProgram* program = static_cast<PGLProgram*>(binding);
    if (isCurrent(program)) {
        state.gl.deleteProgram(program->name);
        state.programsAlive--;
        // The pipeline may still hold the deleted program, and GL may hand its name to the next one made.
        for (int stage = 0; stage < 2; stage++) {
            if (state.stageSent[stage] == program->name) {
                state.stageSent[stage] = UNKNOWN_PROGRAM;
            }
            if (state.stageWanted[stage] == program->name) {
                state.stageWanted[stage] = 0;
                state.stageUnitsRead[stage] = 0;
            }
        }
    }
    delete program;
}

bool isIntegerType(GLenum type) {
    return type == GL_BYTE || type == GL_UNSIGNED_BYTE || type == GL_SHORT || type == GL_UNSIGNED_SHORT ||
           type == GL_INT || type == GL_UNSIGNED_INT;
}

GLenum samplerTarget(CGtype type) {
    switch (type) {
    case CG_SAMPLER1D:
        return GL_TEXTURE_1D;
    case CG_SAMPLER3D:
        return GL_TEXTURE_3D;
    case CG_SAMPLERRECT:
        return GL_TEXTURE_RECTANGLE_ARB;
    case CG_SAMPLERCUBE:
        return GL_TEXTURE_CUBE_MAP;
    default:
        return GL_TEXTURE_2D;
    }
}

bool isSampler(CGtype type) {
    return type >= CG_SAMPLER1D && type <= CG_SAMPLERCUBE;
}

// Sends a uniform's stored value to a loaded program by its GLSL type.
void sendUniform(const PGLProgram* program, CGparameter parameter) {
    const PCgParameterValue* value = cgliteGetParameterValue(parameter);
    if (value == nullptr || value->location < 0) {
        return;
    }
    const GLint location = value->location;
    switch (value->glType) {
    case GL_FLOAT:
        state.gl.programUniform1fv(program->name, location, 1, value->numbers);
        break;
    case GL_FLOAT_VEC2:
        state.gl.programUniform2fv(program->name, location, 1, value->numbers);
        break;
    case GL_FLOAT_VEC3:
        state.gl.programUniform3fv(program->name, location, 1, value->numbers);
        break;
    case GL_FLOAT_VEC4:
        state.gl.programUniform4fv(program->name, location, 1, value->numbers);
        break;
    case GL_FLOAT_MAT4:
        state.gl.programUniformMatrix4fv(program->name, location, 1, GL_FALSE, value->numbers);
        break;
    default:
        break; // samplers keep the unit they were given at load
    }
}

// The stored value of a uniform leaf, or null with CG_INVALID_PARAMETER_ERROR.
PCgParameterValue* valueFor(CGparameter parameter) {
    PCgParameterValue* value = cgliteGetParameterValue(parameter);
    if (value == nullptr) {
        cgliteSetError(CG_INVALID_PARAMETER_ERROR);
    }
    return value;
}

// The same numbers again send nothing while the program loaded in the current context holds them (loading
// sends every value, a store sends at once when it can): the driver revalidates a program's constants on
// every upload, changed or not. A store it could not send leaves the next store to send.
void storeAndSend(CGparameter parameter, PCgParameterValue* value, const float* numbers, uint32_t count) {
    const bool same = std::memcmp(value->numbers, numbers, count * sizeof(float)) == 0;
    std::memcpy(value->numbers, numbers, count * sizeof(float));
    value->changes++;
    const PGLProgram* program = programOf(cgGetParameterProgram(parameter));
    const bool current = isCurrent(program);
    if (current && !(same && value->held != 0)) {
        sendUniform(program, parameter);
    }
    value->held = current ? 1 : 0;
}

bool compileStage(GLenum kind, const char* text, GLuint* shader, std::string* log) {
    *shader = state.gl.createShader(kind);
    state.gl.shaderSource(*shader, 1, &text, nullptr);
    state.gl.compileShader(*shader);
    GLint ok = GL_FALSE;
    state.gl.getShaderiv(*shader, GL_COMPILE_STATUS, &ok);
    GLint length = 0;
    state.gl.getShaderiv(*shader, GL_INFO_LOG_LENGTH, &length);
    if (length > 1) {
        std::string text(static_cast<size_t>(length), '\0');
        state.gl.getShaderInfoLog(*shader, length, nullptr, text.data());
        *log += text.c_str();
    }
    return ok == GL_TRUE;
}

// The generic attribute a vertex input's GLSL name asks for ("vrdx_attrN"); -1 for built-ins.
int attributeIndex(CGparameter parameter) {
    const CGresource resource = cgGetParameterResource(parameter);
    return resource >= CG_ATTR0 && resource < CG_ATTR0 + 16 ? resource - CG_ATTR0 : -1;
}

// Every uniform leaf of the program gets its location and type; samplers their texture unit.
void findUniforms(PGLProgram* loaded, CGprogram program) {
    std::unordered_map<std::string, GLenum> types;
    GLint count = 0;
    state.gl.getProgramiv(loaded->name, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; i++) {
        char name[256];
        GLint size = 0;
        GLenum type = 0;
        state.gl.getActiveUniform(loaded->name, (GLuint)i, sizeof(name), nullptr, &size, &type, name);
        std::string key(name);
        if (key.size() > 3 && key.compare(key.size() - 3, 3, "[0]") == 0) {
            key.resize(key.size() - 3);
        }
        types[key] = type;
    }
    for (CGenum nameSpace : {CG_PROGRAM, CG_GLOBAL}) {
        for (CGparameter p = cgGetFirstLeafParameter(program, nameSpace); p != nullptr; p = cgGetNextLeafParameter(p)) {
            if (cgGetParameterVariability(p) != CG_UNIFORM) {
                continue;
            }
            const char* symbol = cgliteGetParameterSymbol(p);
            PUniformSlot slot;
            slot.location = symbol != nullptr && symbol[0] != 0 ? state.gl.getUniformLocation(loaded->name, symbol) : -1;
            std::string key = symbol != nullptr ? symbol : "";
            if (!key.empty() && key.back() == ']') {
                key.resize(key.rfind('['));
            }
            auto type = types.find(key);
            slot.type = type != types.end() ? type->second : 0;
            if (PCgParameterValue* value = cgliteGetParameterValue(p)) {
                value->location = slot.location;
                value->glType = slot.type;
            }
            if (isSampler(cgGetParameterType(p)) && slot.location >= 0) {
                const GLint unit = (GLint)(cgGetParameterResource(p) - CG_TEXUNIT0);
                state.gl.programUniform1i(loaded->name, slot.location, unit);
                loaded->unitsRead |= unit >= 0 && unit < 32 ? 1u << unit : 0;
            } else {
                sendUniform(loaded, p);
                if (PCgParameterValue* value = cgliteGetParameterValue(p)) {
                    value->held = 1;
                }
            }
        }
    }
}

int stageOf(CGprofile profile) {
    if (profile == CG_PROFILE_ARBVP1 || profile == CG_PROFILE_VP20 || profile == CG_PROFILE_VP30 ||
        profile == CG_PROFILE_VP40) {
        return 0;
    }
    if (profile == CG_PROFILE_ARBFP1 || profile == CG_PROFILE_FP20 || profile == CG_PROFILE_FP30 ||
        profile == CG_PROFILE_FP40) {
        return 1;
    }
    return -1;
}

GLbitfield stageBit(int stage) {
    return stage == 0 ? GL_VERTEX_SHADER_BIT : GL_FRAGMENT_SHADER_BIT;
}

} // namespace

CGbool cgGLIsProfileSupported(CGprofile profile) {
    return profile == CG_PROFILE_ARBVP1 || profile == CG_PROFILE_ARBFP1 ? CG_TRUE : CG_FALSE;
}

CGprofile cgGLGetLatestProfile(CGGLenum profileClass) {
    if (profileClass == CG_GL_VERTEX) {
        return CG_PROFILE_ARBVP1;
    }
    return profileClass == CG_GL_FRAGMENT ? CG_PROFILE_ARBFP1 : CG_PROFILE_UNKNOWN;
}

void cgGLLoadProgram(CGprogram program) {
    if (cgGetProgramContext(program) == nullptr) {
        return; // the front half recorded the bad handle
    }
    if (!refreshState()) {
        cgliteSetError(CG_PROGRAM_LOAD_ERROR);
        return;
    }
    if (!cgIsProgramCompiled(program)) {
        cgCompileProgram(program);
        if (!cgIsProgramCompiled(program)) {
            return; // CG_COMPILER_ERROR is recorded
        }
    }
    PGLProgram* loaded = new PGLProgram;
    loaded->epoch = state.epoch;
    loaded->vertex = cgliteIsVertexProgram(program) == CG_TRUE;
    const char* glsl = cgGetProgramString(program, CG_COMPILED_PROGRAM);
    GLuint shader = 0;
    const bool compiled =
        compileStage(loaded->vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, glsl, &shader, &loaded->log);
    GLint linked = GL_FALSE;
    if (compiled) {
        loaded->name = state.gl.createProgram();
        state.programsAlive += loaded->name != 0 ? 1 : 0;
        state.gl.programParameteri(loaded->name, GL_PROGRAM_SEPARABLE, GL_TRUE);
        state.gl.attachShader(loaded->name, shader);
        if (loaded->vertex) {
            for (CGparameter p = cgGetFirstLeafParameter(program, CG_PROGRAM); p != nullptr;
                 p = cgGetNextLeafParameter(p)) {
                const int index = attributeIndex(p);
                if (index >= 0 && cgGetParameterVariability(p) == CG_VARYING &&
                    cgGetParameterDirection(p) == CG_IN) {
                    state.gl.bindAttribLocation(loaded->name, (GLuint)index, cgliteGetParameterSymbol(p));
                }
            }
        }
        state.gl.linkProgram(loaded->name);
        state.gl.getProgramiv(loaded->name, GL_LINK_STATUS, &linked);
        GLint length = 0;
        state.gl.getProgramiv(loaded->name, GL_INFO_LOG_LENGTH, &length);
        if (length > 1) {
            std::string text(static_cast<size_t>(length), '\0');
            state.gl.getProgramInfoLog(loaded->name, length, nullptr, text.data());
            loaded->log += text.c_str();
        }
        state.gl.detachShader(loaded->name, shader);
    }
    state.gl.deleteShader(shader);
    if (linked != GL_TRUE) {
        if (loaded->name != 0) {
            state.gl.deleteProgram(loaded->name);
            state.programsAlive--;
            loaded->name = 0;
        }
        cgliteSetError(CG_PROGRAM_LOAD_ERROR);
    } else {
        findUniforms(loaded, program);
    }
    cgliteSetProgramBinding(program, loaded, releaseProgram); // a failed load keeps its log
}

CGbool cgGLIsProgramLoaded(CGprogram program) {
    return isCurrent(programOf(program)) ? CG_TRUE : CG_FALSE;
}

unsigned int cgGLGetLoadedProgramCount() {
    return isCurrentContext() ? state.programsAlive : 0;
}

const char* cgGLGetProgramLoadLog(CGprogram program) {
    const PGLProgram* loaded = programOf(program);
    return loaded != nullptr ? loaded->log.c_str() : "";
}

void cgGLEnableProfile(CGprofile profile) {
    const int stage = stageOf(profile);
    if (stage < 0) {
        cgliteSetError(CG_INVALID_PROFILE_ERROR);
        return;
    }
    if (!refreshState()) {
        cgliteSetError(CG_PROGRAM_LOAD_ERROR);
        return;
    }
    if (state.pipeline == 0) {
        state.gl.genProgramPipelines(1, &state.pipeline);
    }
    state.pipelineWanted = true;
    state.stageEnabled[stage] = true;
}

void cgGLDisableProfile(CGprofile profile) {
    const int stage = stageOf(profile);
    if (stage < 0) {
        cgliteSetError(CG_INVALID_PROFILE_ERROR);
        return;
    }
    if (!refreshState() || state.pipeline == 0) {
        return;
    }
    state.stageWanted[stage] = 0;
    state.stageUnitsRead[stage] = 0;
    state.stageEnabled[stage] = false;
    if (!state.stageEnabled[0] && !state.stageEnabled[1]) {
        state.pipelineWanted = false; // the fixed-function pipeline again
    }
}

void cgGLBindProgram(CGprogram program) {
    const PGLProgram* loaded = programOf(program);
    if (cgGetProgramContext(program) == nullptr) {
        return;
    }
    if (!isCurrent(loaded) || state.pipeline == 0) {
        cgliteSetError(CG_PROGRAM_NOT_LOADED_ERROR);
        return;
    }
    state.stageWanted[loaded->vertex ? 0 : 1] = loaded->name;
    state.stageUnitsRead[loaded->vertex ? 0 : 1] = loaded->unitsRead;
}

void cgGLUnbindProgram(CGprofile profile) {
    const int stage = stageOf(profile);
    if (stage < 0) {
        cgliteSetError(CG_INVALID_PROFILE_ERROR);
        return;
    }
    if (state.usable && state.pipeline != 0 && isCurrentContext()) {
        state.stageWanted[stage] = 0;
        state.stageUnitsRead[stage] = 0;
    }
}

// Uniforms.

void cgGLSetParameter1f(CGparameter parameter, float x) {
    PCgParameterValue* value = valueFor(parameter);
    if (value != nullptr) {
        storeAndSend(parameter, value, &x, 1);
    }
}

void cgGLSetParameter4fv(CGparameter parameter, const float* values) {
    if (parameter != nullptr && cgGetParameterVariability(parameter) == CG_VARYING) {
        // The current value of a vertex input.
        if (!state.usable || !isCurrentContext()) {
            return;
        }
        const CGresource resource = cgGetParameterResource(parameter);
        const int attribute = attributeIndex(parameter);
        if (attribute >= 0) {
            state.gl.vertexAttrib4fv((GLuint)attribute, values);
        } else if (resource >= CG_TEXCOORD0 && resource < CG_TEXCOORD0 + 8) {
            state.gl.multiTexCoord4fv(GL_TEXTURE0 + (resource - CG_TEXCOORD0), values);
        } else if (resource == CG_COLOR0) {
            glColor4fv(values);
        } else if (resource == CG_COLOR0 + 1) {
            state.gl.secondaryColor3fv(values);
        } else if (resource == CG_NORMAL0) {
            glNormal3fv(values);
        } else if (resource == CG_FOGCOORD) {
            state.gl.fogCoordf(values[0]);
        } else if (resource == CG_POSITION0) {
            state.gl.vertexAttrib4fv(0, values);
        }
        return;
    }
    PCgParameterValue* value = valueFor(parameter);
    if (value != nullptr && values != nullptr) {
        storeAndSend(parameter, value, values, 4);
    }
}

void cgGLSetMatrixParameterfc(CGparameter parameter, const float* matrix) {
    PCgParameterValue* value = valueFor(parameter);
    if (value != nullptr && matrix != nullptr) {
        storeAndSend(parameter, value, matrix, 16);
    }
}

void cgGLSetMatrixParameterfr(CGparameter parameter, const float* matrix) {
    PCgParameterValue* value = valueFor(parameter);
    if (value != nullptr && matrix != nullptr) {
        float columns[16];
        for (int row = 0; row < 4; row++) {
            for (int column = 0; column < 4; column++) {
                columns[column * 4 + row] = matrix[row * 4 + column];
            }
        }
        storeAndSend(parameter, value, columns, 16);
    }
}

void cgGLSetTextureParameter(CGparameter parameter, GLuint texture) {
    PCgParameterValue* value = valueFor(parameter);
    if (value == nullptr || !isSampler(cgGetParameterType(parameter))) {
        if (value != nullptr) {
            cgliteSetError(CG_INVALID_PARAMETER_ERROR);
        }
        return;
    }
    value->texture = texture;
    value->changes++;
}

GLuint cgGLGetTextureParameter(CGparameter parameter) {
    const PCgParameterValue* value = valueFor(parameter);
    return value != nullptr ? value->texture : 0;
}

namespace {

int targetIndex(CGtype type) {
    switch (type) {
    case CG_SAMPLER1D:
        return 0;
    case CG_SAMPLER3D:
        return 2;
    case CG_SAMPLERRECT:
        return 3;
    case CG_SAMPLERCUBE:
        return 4;
    default:
        return 1;
    }
}

const GLenum TARGET_OF_INDEX[SAMPLER_TARGET_COUNT] = {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D,
                                                      GL_TEXTURE_RECTANGLE_ARB, GL_TEXTURE_CUBE_MAP};

// Binds a texture (0 empties) on a unit (GL_TEXTURE0 + n), leaving the active unit as it was.
void sendOnUnit(GLenum unit, GLenum target, GLuint texture) {
    if (state.unitEntries.bindMultiTexture != nullptr) {
        state.unitEntries.bindMultiTexture(unit, target, texture);
        return;
    }
    GLint active = GL_TEXTURE0;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &active);
    state.gl.activeTexture(unit);
    glBindTexture(target, texture);
    state.gl.activeTexture((GLenum)active);
}

void bindOnUnit(CGparameter parameter, bool enable) {
    const PCgParameterValue* value = valueFor(parameter);
    const CGtype type = value != nullptr ? cgGetParameterType(parameter) : CG_UNKNOWN_TYPE;
    if (value == nullptr || !isSampler(type)) {
        if (value != nullptr) {
            cgliteSetError(CG_INVALID_PARAMETER_ERROR);
        }
        return;
    }
    if (!state.usable || !isCurrentContext()) {
        return;
    }
    const int index = (int)(cgGetParameterResource(parameter) - CG_TEXUNIT0);
    const GLenum unit = GL_TEXTURE0 + (GLenum)index;
    const GLuint texture = enable ? value->texture : 0;
    if (index < 0 || index >= KEPT_UNIT_COUNT) {
        sendOnUnit(unit, samplerTarget(type), texture);
        return;
    }
    PGLUnitTextures& kept = state.units[index];
    const int target = targetIndex(type);
    kept.emptiesHeld &= ~(1u << target);
    if (texture == 0) {
        if (kept.sent[target] != 0) {
            kept.emptiesHeld |= 1u << target;
            state.emptiesHeld |= 1u << index;
        }
        return;
    }
    if (kept.sent[target] != texture) {
        sendOnUnit(unit, samplerTarget(type), texture);
        kept.sent[target] = texture;
    }
}

// The emptyings held on the given units reach GL.
void sendHeldEmpties(uint32_t units) {
    for (uint32_t held = state.emptiesHeld & units; held != 0; held &= held - 1) {
        const int index = std::countr_zero(held);
        PGLUnitTextures& kept = state.units[index];
        for (uint32_t targets = kept.emptiesHeld; targets != 0; targets &= targets - 1) {
            const int target = std::countr_zero(targets);
            sendOnUnit(GL_TEXTURE0 + (GLenum)index, TARGET_OF_INDEX[target], 0);
            kept.sent[target] = 0;
        }
        kept.emptiesHeld = 0;
        state.emptiesHeld &= ~(1u << index);
    }
}

// The vertex arrays a varying can feed from, numbered for the held switches: the 16 generic attributes,
// then the fixed-function arrays (position, normal, two colours, fog, eight coordinate sets).
constexpr int ARRAY_SLOT_POSITION = 16, ARRAY_SLOT_NORMAL = 17, ARRAY_SLOT_COLOUR = 18,
              ARRAY_SLOT_SECONDARY = 19, ARRAY_SLOT_FOG = 20, ARRAY_SLOT_COORDINATES = 21,
              ARRAY_SLOT_COUNT = 29;
static_assert(ARRAY_SLOT_COUNT <= 32, "one bit per slot in the held switches");

int arraySlot(CGparameter parameter) {
    const int attribute = attributeIndex(parameter);
    if (attribute >= 0) {
        return attribute;
    }
    const CGresource resource = cgGetParameterResource(parameter);
    switch (resource) {
    case CG_POSITION0:
        return ARRAY_SLOT_POSITION;
    case CG_NORMAL0:
        return ARRAY_SLOT_NORMAL;
    case CG_COLOR0:
        return ARRAY_SLOT_COLOUR;
    case CG_COLOR0 + 1:
        return ARRAY_SLOT_SECONDARY;
    case CG_FOGCOORD:
        return ARRAY_SLOT_FOG;
    default:
        return resource >= CG_TEXCOORD0 && resource < CG_TEXCOORD0 + 8
                   ? ARRAY_SLOT_COORDINATES + (resource - CG_TEXCOORD0)
                   : -1;
    }
}

void switchArrayInGL(int slot, bool enable) {
    if (slot < ARRAY_SLOT_POSITION) {
        (enable ? state.gl.enableVertexAttribArray : state.gl.disableVertexAttribArray)((GLuint)slot);
        return;
    }
    if (slot >= ARRAY_SLOT_COORDINATES) {
        const GLuint unit = (GLuint)(slot - ARRAY_SLOT_COORDINATES);
        if (state.unitEntries.enableClientStateIndexed != nullptr) {
            (enable ? state.unitEntries.enableClientStateIndexed
                    : state.unitEntries.disableClientStateIndexed)(GL_TEXTURE_COORD_ARRAY, unit);
            return;
        }
        state.gl.clientActiveTexture(GL_TEXTURE0 + unit);
        (enable ? glEnableClientState : glDisableClientState)(GL_TEXTURE_COORD_ARRAY);
        state.gl.clientActiveTexture(GL_TEXTURE0);
        return;
    }
    const GLenum arrays[] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY, GL_SECONDARY_COLOR_ARRAY,
                             GL_FOG_COORD_ARRAY};
    (enable ? glEnableClientState : glDisableClientState)(arrays[slot - ARRAY_SLOT_POSITION]);
}

// The array that feeds a vertex input switched; false for a parameter that feeds none. An array switched
// off is held on in GL until cgGLApplyHeldStates, so that one switched off and on again between two draws
// is never switched in GL (each switch makes the driver set its vertex layout up again at the next draw).
bool switchArray(CGparameter parameter, bool enable) {
    if (!state.usable || !isCurrentContext() || parameter == nullptr ||
        cgGetParameterVariability(parameter) != CG_VARYING) {
        return false;
    }
    const int slot = arraySlot(parameter);
    if (slot < 0) {
        return false;
    }
    const uint32_t bit = 1u << slot;
    if (!enable) {
        state.disablesHeld |= bit;
    } else if ((state.disablesHeld & bit) != 0) {
        state.disablesHeld &= ~bit;
    } else {
        switchArrayInGL(slot, true);
    }
    return true;
}

} // namespace

void cgGLEnableTextureParameter(CGparameter parameter) {
    bindOnUnit(parameter, true);
}

void cgGLDisableTextureParameter(CGparameter parameter) {
    bindOnUnit(parameter, false);
}

// Varyings.

void cgGLSetParameterPointer(CGparameter parameter, GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    if (parameter == nullptr || cgGetParameterVariability(parameter) != CG_VARYING) {
        cgliteSetError(CG_INVALID_PARAMETER_ERROR);
        return;
    }
    if (!state.usable || !isCurrentContext()) {
        return;
    }
    const CGresource resource = cgGetParameterResource(parameter);
    const int attribute = attributeIndex(parameter);
    if (attribute >= 0) {
        const char* semantic = cgGetParameterSemantic(parameter);
        const bool indices = semantic != nullptr && strcasecmp(semantic, "BLENDINDICES") == 0;
        state.gl.vertexAttribPointer((GLuint)attribute, size, type, isIntegerType(type) && !indices ? GL_TRUE : GL_FALSE,
                                     stride, pointer);
    } else if (resource == CG_POSITION0) {
        glVertexPointer(size, type, stride, pointer);
    } else if (resource == CG_NORMAL0) {
        glNormalPointer(type, stride, pointer);
    } else if (resource == CG_COLOR0) {
        glColorPointer(size < 3 ? 4 : size, type, stride, pointer);
    } else if (resource == CG_COLOR0 + 1) {
        state.gl.secondaryColorPointer(3, type, stride, pointer);
    } else if (resource == CG_FOGCOORD) {
        state.gl.fogCoordPointer(type, stride, pointer);
    } else if (resource >= CG_TEXCOORD0 && resource < CG_TEXCOORD0 + 8) {
        const GLenum unit = GL_TEXTURE0 + (GLenum)(resource - CG_TEXCOORD0);
        if (state.unitEntries.multiTexCoordPointer != nullptr) {
            state.unitEntries.multiTexCoordPointer(unit, size, type, stride, pointer);
            return;
        }
        state.gl.clientActiveTexture(unit);
        glTexCoordPointer(size, type, stride, pointer);
        state.gl.clientActiveTexture(GL_TEXTURE0);
    }
}

void cgGLEnableClientState(CGparameter parameter) {
    if (!switchArray(parameter, true) && parameter != nullptr && cgGetParameterVariability(parameter) != CG_VARYING) {
        cgliteSetError(CG_INVALID_PARAMETER_ERROR);
    }
}

void cgGLDisableClientState(CGparameter parameter) {
    if (!switchArray(parameter, false) && parameter != nullptr && cgGetParameterVariability(parameter) != CG_VARYING) {
        cgliteSetError(CG_INVALID_PARAMETER_ERROR);
    }
}

void cgGLApplyHeldStates() {
    if (!state.usable || !isCurrentContext()) {
        return;
    }
    for (uint32_t held = state.disablesHeld; held != 0; held &= held - 1) {
        switchArrayInGL(std::countr_zero(held), false);
    }
    state.disablesHeld = 0;
    // The emptyings held on the units the programs about to draw read; every one of them when the fragment
    // stage has no program (fixed function reads whichever unit has texturing on).
    const bool fixedFragment = !state.pipelineWanted || state.stageWanted[1] == 0;
    sendHeldEmpties(fixedFragment ? ~0u : state.stageUnitsRead[0] | state.stageUnitsRead[1]);
    if (state.pipelineWanted != state.pipelineSent) {
        state.gl.bindProgramPipeline(state.pipelineWanted ? state.pipeline : 0);
        state.pipelineSent = state.pipelineWanted;
    }
    // Unbound, the pipeline's stages are nobody's: they are brought up to date when it is bound again.
    for (int stage = 0; stage < 2 && state.pipelineSent; stage++) {
        if (state.stageWanted[stage] != state.stageSent[stage]) {
            state.gl.useProgramStages(state.pipeline, stageBit(stage), state.stageWanted[stage]);
            state.stageSent[stage] = state.stageWanted[stage];
        }
    }
}

GLuint cgGLGetPipeline() {
    return isCurrentContext() ? state.pipeline : 0;
}

GLuint cgGLGetProgramName(CGprogram program) {
    const PGLProgram* loaded = programOf(program);
    return isCurrent(loaded) ? loaded->name : 0;
}

void cgGLForgetTextureBindings() {
    if (!state.usable || !isCurrentContext()) {
        return;
    }
    sendHeldEmpties(~0u); // in GL before what the caller does, as if never held
    for (PGLUnitTextures& unit : state.units) {
        for (GLuint& sent : unit.sent) {
            sent = UNKNOWN_TEXTURE;
        }
    }
}
