#pragma once

#include <GL/gl.h>

#include <cstdint>

#include "engine/core/platform/PArray.h"
#include "engine/core/platform/POwner.h"
#include "engine/render/gl/PCoreGLRenderState.h"
#include "engine/render/interface/PRenderTargetRecord.h"
#include "engine/render/interface/PShaderContext.h"
#include "engine/render/shading/PShader.h"

namespace VRDX {

class PCoreGLCgBinding;
class PCoreGLRenderInterface;
class PShaderGroupPass;
class PShaderProgramCode;

// One texture unit of a fixed-function pass.
struct PCoreGLTextureUnit {
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    GLenum mode = GL_REPLACE;
    GLenum generation[4] = {GL_EYE_LINEAR, GL_EYE_LINEAR, GL_EYE_LINEAR, GL_EYE_LINEAR}; // S, T, R, Q
    uint8_t generationEnabled = 0;
};

/*
===============================================================================

    PCoreGLFixedFunction

    What a pass without programs tells OpenGL's fixed pipeline: where each
    shader-group stream goes, what each shader-group parameter is, how
    many lights to enable and the texture units it configures.

    Stream mappings (index = value, by name in scene files): 0 "vertex",
    1 "normal", 2 "color", 3..18 "st0".."st15", 19 "unused".
    Parameter mappings: 0 "unused", 1..16 "tex0".."tex15", 17 "color",
    18 "ambient", 19 "diffuse", 20 "specular", 21 "emission",
    22 "shininess", 23 "ambientDiffuse", 24..39 "texMatrix0".."texMatrix15".

===============================================================================
*/
struct PCoreGLFixedFunction {
    static constexpr uint32_t UNIT_COUNT = 16;
    static constexpr uint32_t MAX_LIGHTS = 8;
    enum StreamMapping : uint32_t { STREAM_VERTEX = 0, STREAM_NORMAL = 1, STREAM_COLOR = 2, STREAM_ST0 = 3,
                                    STREAM_UNUSED = 19, STREAM_MAPPING_COUNT = 20 };
    enum ParameterMapping : uint32_t { PARAMETER_UNUSED = 0, PARAMETER_TEX0 = 1, PARAMETER_TEX8 = 9,
                                       PARAMETER_COLOR = 17, PARAMETER_AMBIENT = 18, PARAMETER_DIFFUSE = 19,
                                       PARAMETER_SPECULAR = 20, PARAMETER_EMISSION = 21, PARAMETER_SHININESS = 22,
                                       PARAMETER_AMBIENT_DIFFUSE = 23, PARAMETER_TEX_MATRIX0 = 24,
                                       PARAMETER_MAPPING_COUNT = 40 };

    PCoreGLFixedFunction() = default;
    PCoreGLFixedFunction(const PCoreGLFixedFunction&) = delete;
    PCoreGLFixedFunction& operator=(const PCoreGLFixedFunction&) = delete;

    // Resizing keeps the first entries; new ones are "unused". False without memory.
    bool setStreamMappingCount(uint32_t count);
    bool setParameterMappingCount(uint32_t count);
    bool copyFrom(const PCoreGLFixedFunction& source); // the light count clamped to 8

    uint32_t getStreamMapping(uint32_t index) const { return index < streams.size() ? streams[index] : STREAM_UNUSED; }
    uint32_t getParameterMapping(uint32_t index) const {
        return index < parameters.size() ? parameters[index] : PARAMETER_UNUSED;
    }

    // Names of the mapping values; null outside the table. find answers the table size for a name outside it.
    static const char* getStreamMappingName(uint32_t value);
    static const char* getParameterMappingName(uint32_t value);
    static uint32_t findStreamMapping(const char* name);
    static uint32_t findParameterMapping(const char* name);

    PArray<uint32_t> streams;
    PArray<uint32_t> parameters;
    uint32_t lightCount = 0;
    PCoreGLTextureUnit units[UNIT_COUNT];
    uint32_t textureUnitEnableMask = 0; // bit n: unit n configured
    GLenum frontFace = GL_CCW;
};

// One pass of a GL shader: beside the shared pass record (the group pass it mirrors, its programs' code
// blocks and index maps), its GL render states and the fixed-function record of a pass without programs.
struct PCoreGLShaderPass : public PShaderPass {
    uint32_t overrideMask = 0;
    PCoreGLRenderStates states;
    PHeapOwner<PCoreGLFixedFunction> fixed;
};

/*
===============================================================================

    PCoreGLShader

    The OpenGL back end's shader for one shader group ("GLSHADER", a
    child element of its group): per pass the GL render states, the Cg
    programs and index maps, or a fixed-function record. The render
    interface's createShader finds or makes it ("GLShader_" + the group's
    name) and brings it up to date with its group whenever the group's
    change counter moved; the CoreGL plug-in gives the six default groups
    fixed-function shaders ("gl" + the group's name).

    The draw-time operations (PShaderInterface) run within the one GL
    shader context (PCoreGLShaderContext). A pass with programs binds
    them (compiling a program once per render interface) and sets their
    uniforms from the shader instance, the render instance, the camera
    and the lights; a fixed-function pass drives texture units, material,
    matrices, lights and vertex arrays. Set-up errors of a draw are
    ignored: the draw still happens.

    Codes of the setters: 3 an index out of range, 5 a value out of range
    or no fixed-function record, 21 no record (mappings) or no group, 13
    no memory. Loading: 6 for an element out of place or a mapping name
    outside its table.

        PShaderInterface* shader = gl->createShader(group);
        uint32_t passes = shader->beginShader(context, traversalId);

===============================================================================
*/
class PCoreGLShader : public PShader {
public:
    static constexpr uint32_t NO_PASS = 0xFFFFFFFFu;

    PCoreGLShader(PDatabase* database, const char* id) : PShader(database, id) {}
    ~PCoreGLShader() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    PResult fixup() override; // validateBindings

    PResult setStreamCount(uint32_t count) override;
    PResult setParameterCount(uint32_t count) override;
    PResult prepareForInterface(PRenderInterface* renderInterface) override;
    PResult releaseForInterface(PRenderInterface* renderInterface) override;

    uint32_t beginShader(PShaderContext* context, uint32_t traversalId) override;
    bool bindPass(PShaderContext* context, uint32_t pass) override;
    bool bindShaderInstance(PShaderContext* context, PShaderInstance* instance) override;
    bool bindRenderInstance(PShaderContext* context, PRenderInstance* instance) override;
    bool bindStreams(PShaderContext* context, PRenderInstance* instance) override;
    bool unbindStreams(PShaderContext* context, PRenderInstance* instance) override;
    bool unbindRenderInstance(PShaderContext* context, PRenderInstance* instance) override;
    bool unbindShaderInstance(PShaderContext* context, PShaderInstance* instance) override;
    bool endPass(PShaderContext* context, uint32_t pass) override;
    bool endShader(PShaderContext* context) override;

    // Passes.
    PResult setPassCount(uint32_t count); // new passes start with a fixed-function record; 13
    uint32_t getPassCount() const { return (uint32_t)passes.size(); }
    PCoreGLShaderPass* getPass(uint32_t index) const { return index < passes.size() ? passes[index] : nullptr; }
    // Brings the passes up to the group (skipped while its change counter is the one last seen).
    PResult synchronise();
    // 22 when a program's parameter layout no longer matches the sizes of the maps built from it.
    PResult validateBindings() const;

    // Fixed-function set-up (pass index first; 3 for a pass out of range).
    PResult enableFixedFunction(uint32_t pass, bool on);
    PResult setFixedFunctionRecord(uint32_t pass, const PCoreGLFixedFunction* record);
    PResult setStreamMappings(uint32_t pass, const uint32_t* values);
    PResult setStreamMapping(uint32_t pass, uint32_t index, uint32_t value);
    PResult setParameterMappings(uint32_t pass, const uint32_t* values);
    PResult setParameterMapping(uint32_t pass, uint32_t index, uint32_t value);
    PResult setFrontFace(uint32_t pass, GLenum face);
    PResult setRenderStates(uint32_t pass, uint32_t mask, const PCoreGLRenderStates& states);
    PResult setTextureColour(uint32_t pass, uint32_t unit, GLenum name, const float* colour);
    PResult setTextureEnvironment(uint32_t pass, uint32_t unit, GLenum name, GLenum mode);
    PResult setTextureGeneration(uint32_t pass, uint32_t unit, GLenum coordinate, GLenum mode);
    PResult setTextureGenerationEnabled(uint32_t pass, uint32_t unit, bool on);
    PResult setDefaultStreamMappings(int32_t pass);    // -1: every pass
    PResult setDefaultParameterMappings(int32_t pass); // -1: every pass

    // The GL shader of a group: the first attached one, or a new "GLShader_<group>" attached to it (null
    // with *result on failure). Synchronised either way.
    static PCoreGLShader* findOrCreate(PShaderGroup* group, PResult* result);
    // The CoreGL plug-in's start-up step: a one-pass fixed-function "gl<group>" for each default group.
    static PResult createDefaultShaders();

    static PElementType staticType;          // "GLSHADER"
    static PElementType passType;            // "GLPASS"
    static PElementType stateType;           // "GLSTATE"
    static PElementType fixedStateType;      // "GLFIXEDSTATE"
    static PElementType fixedTextureType;    // "GLFIXEDTEXTURE"
    static PElementType streamMappingType;   // "GLSTREAM"
    static PElementType parameterMappingType; // "GLPARAMETER"
    static int32_t attributePassCount;
    static int32_t attributeRenderTargetMask;
    static int32_t attributeClear;
    static int32_t attributeLightCount;
    static int32_t attributeTextureUnitEnableMask;
    static int32_t attributeMode;
    static int32_t attributeColor;
    static int32_t attributeTexGenEnabled;
    static int32_t attributeTexGenMode[4];
    static int32_t attributeMapping;
    static void registerTypes(); // the element records, with the GLSHADER instance size

private:
    // One of a fixed-function record's mapping tables (streams or parameters) with the first value past its
    // names.
    struct MappingTable {
        PArray<uint32_t> PCoreGLFixedFunction::*entries;
        uint32_t valueCount;
    };
    // Resizes that table of every pass's fixed-function record; new entries are unused.
    PResult resizeMappings(PArray<uint32_t> PCoreGLFixedFunction::*entries, uint32_t unused, uint32_t count);
    PResult setMappings(uint32_t pass, const uint32_t* values, MappingTable table);
    PResult setMapping(uint32_t pass, uint32_t index, uint32_t count, uint32_t value, MappingTable table);
    PCoreGLFixedFunction* fixedOf(uint32_t pass) const;
    PResult makeFixed(PCoreGLShaderPass* pass);
    void convertStates(PCoreGLShaderPass* pass) const;
    PResult rebuildMaps(PCoreGLShaderPass* pass);
    PResult loadFixed(PParser* parser, PCoreGLShaderPass* pass);
    PResult saveFixed(PParser* writer, const PCoreGLFixedFunction& fixed) const;
    PCoreGLCgBinding* bindingFor(PCoreGLRenderInterface* gl, PShaderProgramCode* code, PResult* result) const;
    bool bindPrograms(PShaderContext* context, PCoreGLShaderPass* pass);
    bool bindFixedShaderInstance(PShaderContext* context, PCoreGLFixedFunction* fixed, PShaderInstance* instance);
    bool bindFixedRenderInstance(PShaderContext* context, PCoreGLFixedFunction* fixed, PRenderInstance* instance);
    bool bindFixedStreams(PShaderContext* context, PCoreGLFixedFunction* fixed, PRenderInstance* instance,
                          bool bind);

    PArray<PCoreGLShaderPass*> passes;
    uint32_t groupStamp = 0xFFFFFFFFu;
    bool loading = false; // a file's counts only claim: the mapping tables grow as their elements arrive
};

/*
===============================================================================

    PCoreGLShaderContext

    The one shader context of the OpenGL back end (static storage: a
    second createShaderContext while it lives answers null). It keeps the
    render-state mask its passes applied in the base's scratch word, the
    shader and pass being drawn, the traversal id the shader began with
    (which picks the render nodes' light sets), and the code bindings in
    use. Its destructor restores every state of the applied mask.

===============================================================================
*/
class PCoreGLShaderContext : public PShaderContext {
public:
    PCoreGLShaderContext(PRenderInterface* renderInterface, PCameraNode* camera, uint32_t passMask)
        : PShaderContext(renderInterface, camera, passMask) {}
    ~PCoreGLShaderContext() override;

    static PCoreGLShaderContext* create(PRenderInterface* renderInterface, PCameraNode* camera, uint32_t passMask);
    static bool destroy(PShaderContext* context); // true for null
    static bool isAlive();

    PCoreGLShader* shader = nullptr;
    PCoreGLShaderPass* pass = nullptr;
    uint32_t passIndex = PCoreGLShader::NO_PASS;
    uint32_t traversalId = 0;
    PCoreGLCgBinding* vertexBinding = nullptr;
    PCoreGLCgBinding* fragmentBinding = nullptr;
    PRenderTargetRecord savedTargets[5] = {}; // colour 0..3, depth
};

} // namespace VRDX
