/*
 * Draws the passes of a shader group through OpenGL, each either with Cg programs or with the
 * fixed pipeline: a pass that holds a fixed-function record takes the second path. synchronise
 * brings passes, programs, name maps and GL states up to date with the group when its change
 * counter has moved. For drawing, beginShader comes first and bindPass makes a pass current in the
 * shader context; the instance and stream methods work on that pass and fail without one, and
 * endPass must close it before another can be bound. Render states go through the held records,
 * and the mask of the last pass stays in the context until the next pass or the context's end
 * restores them.
 */
#include "engine/render/gl/PCoreGLShader.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/gl/PCoreGLCgBinding.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/gl/PCoreGLRenderInterface.h"
#include "engine/render/instances/PRenderInstance.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PRenderStateNames.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderGroupPass.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterType.h"
#include "engine/render/shading/PShaderProgram.h"
#include "engine/render/shading/PUtilityCg.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PTraversalContext.h"

namespace VRDX {

namespace {

// Uses the core entry or else the ARB one; with neither there is a single unit and nothing to
// select. The fixed-function steps below that call this finish by selecting unit 0, so code after
// them can rely on it.
void selectUnit(uint32_t unit) {
    if (PCoreGLExtensions::entries.activeTexture != nullptr) {
        PCoreGLExtensions::entries.activeTexture(GL_TEXTURE0 + unit);
    } else if (PCoreGLExtensions::entries.activeTextureARB != nullptr) {
        PCoreGLExtensions::entries.activeTextureARB(GL_TEXTURE0 + unit);
    }
}

// GL keeps this selection apart from the one in selectUnit. It decides which unit's texture
// coordinate array is set, enabled or disabled, while selectUnit decides where textures, matrices
// and environment go.
void selectClientUnit(uint32_t unit) {
    if (PCoreGLExtensions::entries.clientActiveTexture != nullptr) {
        PCoreGLExtensions::entries.clientActiveTexture(GL_TEXTURE0 + unit);
    } else if (PCoreGLExtensions::entries.clientActiveTextureARB != nullptr) {
        PCoreGLExtensions::entries.clientActiveTextureARB(GL_TEXTURE0 + unit);
    }
}

// A parameter value as four floats by its render data type.
void widen(const PShaderParameterValue* value, float out[4]) {
    // Components the format lacks keep 0, 0, 0, 1: a FLOAT3 of 0.5, 0.25, 1 becomes 0.5, 0.25, 1,
    // 1, so a colour without alpha is opaque. A format not listed gives 0, 0, 0, 1.
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    uint32_t count = 0;
    switch (value->format) {
    case DATA_TYPE_FLOAT:
        count = 1;
        break;
    case DATA_TYPE_FLOAT2:
        count = 2;
        break;
    case DATA_TYPE_FLOAT3:
        count = 3;
        break;
    case DATA_TYPE_FLOAT4:
        count = 4;
        break;
    default:
        break;
    }
    for (uint32_t i = 0; i < count; i++) {
        out[i] = value->data[i];
    }
}

// A structure member keeps the part after its last dot: "IN.normal" gives "normal", and a name
// without a dot is returned whole. The result points into the given string, which must not be
// null.
const char* shortName(const char* name) {
    const char* dot = std::strrchr(name, '.');
    return dot != nullptr ? dot + 1 : name;
}

// Drops all earlier matches and fills the map with -1, the mark for a program entry that nothing
// in the group feeds. Without memory the map stays empty.
bool resizeMap(PArray<int32_t>* map, uint32_t count) {
    map->clear();
    if (!map->reserve(count + 1)) {
        return false;
    }
    for (uint32_t i = 0; i < count; i++) {
        (void)map->push(-1);
    }
    return true;
}

PCoreGLRenderInterface* glOf(PShaderContext* context) {
    PRenderInterface* renderInterface = context->getRenderInterface();
    // The type check is what makes the cast valid. A null result tells callers that there is no
    // interface or that it is not a GL one.
    return renderInterface != nullptr && renderInterface->isA(&PCoreGLRenderInterface::staticType)
               ? static_cast<PCoreGLRenderInterface*>(renderInterface)
               : nullptr;
}

// The value the fixed pipeline reads for group parameter index: the instance's, else the group's.
const PShaderParameterValue* fixedValue(PShaderGroup* group, PShaderInstance* instance, uint32_t index) {
    if (instance != nullptr) {
        return instance->getEffectiveParameterValue(index);
    }
    // Without an instance the group's own value still goes through getEffective, and a missing
    // group or value gives null, which the callers skip.
    const PShaderParameterValue* value = group != nullptr ? group->getParameterValue(index, false) : nullptr;
    return value != nullptr ? value->getEffective() : nullptr;
}

// Resizes a mapping table keeping its first entries; new ones are unused. False without memory.
bool resizeTable(PArray<uint32_t>* table, uint32_t count, uint32_t unused) {
    // Shrinking needs no memory and so cannot fail; the mappings past the new end are lost.
    if (count < table->size()) {
        table->truncate(count);
        return true;
    }
    if (!table->reserve(count + 1)) {
        return false;
    }
    while (table->size() < count) {
        (void)table->push(unused);
    }
    return true;
}

// A program's uniforms from a shader instance or a render instance.
bool setInstanceParameters(PCoreGLCgBinding* binding, PCoreGLShaderContext* glContext,
                           const PShaderProgramCode* code, PShaderInstance* instance,
                           const PArray<int32_t>& map) {
    return binding->setShaderInstanceParameters(glContext, code, instance, map);
}

// The type of the instance picks the overload, which lets the template below serve shader
// instances and render instances alike.
bool setInstanceParameters(PCoreGLCgBinding* binding, PCoreGLShaderContext* glContext,
                           const PShaderProgramCode* code, PRenderInstance* instance,
                           const PArray<int32_t>& map) {
    return binding->setRenderInstanceParameters(glContext, code, instance, map);
}

// Sets both programs' uniforms from the instance. A set-up error leaves the draw to happen with what was set.
template <typename Instance>
void setProgramParameters(PCoreGLShaderContext* glContext, PCoreGLShaderPass* pass, Instance* instance) {
    // A binding is null when the pass has no program of that stage or when bindPrograms could not
    // make one; that stage is then passed over. Each stage goes with its own code and its own
    // parameter map.
    if (glContext->vertexBinding != nullptr) {
        (void)setInstanceParameters(glContext->vertexBinding, glContext, pass->vertexCode, instance,
                                    pass->vertexParameterMap);
    }
    if (glContext->fragmentBinding != nullptr) {
        (void)setInstanceParameters(glContext->fragmentBinding, glContext, pass->fragmentCode, instance,
                                    pass->fragmentParameterMap);
    }
}

// The lights a fixed-function pass drives.
uint32_t lightCountOf(const PCoreGLFixedFunction* fixed) {
    // The limit matters to bindFixedRenderInstance, whose arrays have MAX_LIGHTS slots, and
    // unbindRenderInstance uses the same number, so the lights it disables are those the binding
    // went through.
    return fixed->lightCount < PCoreGLFixedFunction::MAX_LIGHTS ? fixed->lightCount
                                                                : PCoreGLFixedFunction::MAX_LIGHTS;
}

} // namespace

// The fixed-function record.

bool PCoreGLFixedFunction::setStreamMappingCount(uint32_t count) {
    // Added streams begin as STREAM_UNUSED, which bindFixedStreams skips, so they feed no array
    // until they are mapped.
    return resizeTable(&streams, count, STREAM_UNUSED);
}

bool PCoreGLFixedFunction::setParameterMappingCount(uint32_t count) {
    return resizeTable(&parameters, count, PARAMETER_UNUSED);
}

// Replaces this record by the source's. The tables are emptied and sized first; when memory runs
// out there, the old mappings are gone while lights, units and front face are still the old ones.
bool PCoreGLFixedFunction::copyFrom(const PCoreGLFixedFunction& source) {
    // Copying onto itself has to stop here, since the clearing below would empty the source as
    // well.
    if (&source == this) {
        return true;
    }
    streams.clear();
    parameters.clear();
    if (!setStreamMappingCount((uint32_t)source.streams.size()) ||
        !setParameterMappingCount((uint32_t)source.parameters.size())) {
        return false;
    }
    for (size_t i = 0; i < source.streams.size(); i++) {
        streams[i] = source.streams[i];
    }
    for (size_t i = 0; i < source.parameters.size(); i++) {
        parameters[i] = source.parameters[i];
    }
    lightCount = source.lightCount < MAX_LIGHTS ? source.lightCount : MAX_LIGHTS;
    for (uint32_t i = 0; i < UNIT_COUNT; i++) {
        units[i] = source.units[i];
    }
    textureUnitEnableMask = source.textureUnitEnableMask;
    frontFace = source.frontFace;
    return true;
}

// The shader.

PCoreGLShader::~PCoreGLShader() {
    (void)setPassCount(0);
}

// Gives the pass a new record whose tables match the shader's stream and parameter counts, or are
// empty while loading is set. The pass receives it after all allocations have worked, so a failure
// leaves any record it already had.
PResult PCoreGLShader::makeFixed(PCoreGLShaderPass* pass) {
    PHeapOwner<PCoreGLFixedFunction> fixed(PMemory::create<PCoreGLFixedFunction>());
    if (fixed == nullptr || !fixed->setStreamMappingCount(loading ? 0 : streamCount) ||
        !fixed->setParameterMappingCount(loading ? 0 : parameterCount)) {
        return PE_OUT_OF_MEMORY;
    }
    pass->fixed = std::move(fixed);
    return PE_NO_ERROR;
}

// Shrinks from the end or grows with passes that start as fixed-function ones; synchronise takes
// that record away again from passes with programs. After a failure the passes made so far stay,
// so the count can lie between the old and the new. The destructor frees everything by asking for
// 0.
PResult PCoreGLShader::setPassCount(uint32_t count) {
    while (passes.size() > count) {
        // The array holds plain pointers, so the pass has to be destroyed before its slot is cut
        // off.
        PMemory::destroy(passes[passes.size() - 1]);
        passes.truncate(passes.size() - 1);
    }
    if (count > passes.size() && !passes.reserve(count)) {
        return PE_OUT_OF_MEMORY;
    }
    while (passes.size() < count) {
        PCoreGLShaderPass* pass = PMemory::create<PCoreGLShaderPass>();
        if (pass == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        (void)passes.push(pass);
        // The pass is already in the array here, so one whose record could not be made is still
        // owned and freed with the others.
        const PResult result = makeFixed(pass);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    return PE_NO_ERROR;
}

// Null stands both for an index past the end and for a pass without a fixed-function record.
// Callers that report the two differently check the index against getPassCount first.
PCoreGLFixedFunction* PCoreGLShader::fixedOf(uint32_t pass) const {
    return pass < passes.size() ? passes[pass]->fixed.get() : nullptr;
}

PResult PCoreGLShader::resizeMappings(PArray<uint32_t> PCoreGLFixedFunction::*entries, uint32_t unused,
                                      uint32_t count) {
    // The member pointer names the table, so streams and parameters share this loop. Passes
    // without a record are skipped. If memory runs out midway the passes before that point already
    // have the new size.
    for (PCoreGLShaderPass* pass : passes) {
        if (pass->fixed != nullptr && !resizeTable(&(pass->fixed.get()->*entries), count, unused)) {
            return PE_OUT_OF_MEMORY;
        }
    }
    return PE_NO_ERROR;
}

PResult PCoreGLShader::setStreamCount(uint32_t count) {
    const PResult result =
        resizeMappings(&PCoreGLFixedFunction::streams, PCoreGLFixedFunction::STREAM_UNUSED, count);
    // The count is taken over once all tables have been resized, because makeFixed sizes the
    // tables of later passes from it and setStreamMapping checks indices against it.
    if (result == PE_NO_ERROR) {
        streamCount = count;
    }
    return result;
}

PResult PCoreGLShader::setParameterCount(uint32_t count) {
    const PResult result =
        resizeMappings(&PCoreGLFixedFunction::parameters, PCoreGLFixedFunction::PARAMETER_UNUSED, count);
    // As with the streams, the stored count follows the tables. It is also the loop limit when a
    // fixed-function shader instance is bound and unbound.
    if (result == PE_NO_ERROR) {
        parameterCount = count;
    }
    return result;
}

PResult PCoreGLShader::copyInto(PObject* target, PLinkHandler* handler) const {
    PCoreGLShader* copy = castTo<PCoreGLShader>(target);
    PResult result = PShader::copyInto(target, handler);
    // A target that is not a shader of this type ends here with the base class's result, after the
    // common part has been copied.
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    result = copy->setPassCount(getPassCount());
    for (uint32_t i = 0; i < getPassCount() && result == PE_NO_ERROR; i++) {
        const PCoreGLFixedFunction* fixed = passes[i]->fixed.get();
        PCoreGLShaderPass* pass = copy->passes[i];
        // setPassCount may have given the copy's new passes a record, so one is taken away where
        // the source has none. Where the source has one and the copy lacks it, a successful
        // makeFixed makes the second condition false and control goes on to the last one, which
        // does the copying.
        if (fixed == nullptr) {
            pass->fixed.reset();
        } else if (pass->fixed == nullptr && copy->makeFixed(pass) != PE_NO_ERROR) {
            result = PE_OUT_OF_MEMORY;
        } else if (!pass->fixed->copyFrom(*fixed)) {
            result = PE_OUT_OF_MEMORY;
        }
    }
    return result;
}

// Synchronising with the group.

void PCoreGLShader::convertStates(PCoreGLShaderPass* pass) const {
    const PShaderPassStates& from = pass->groupPass->getStates();
    PCoreGLRenderStates& to = pass->states;
    // The ignored lookup results below mean that an unknown code leaves the GL field at its
    // previous value, at first the record's default. All fields are converted whether or not the
    // group overrides them; the mask set at the end decides which are applied.
    to.blend = from.blendEnable;
    (void)toGLBlendFactor(from.blendSource, &to.blendSource);
    (void)toGLBlendFactor(from.blendDestination, &to.blendDestination);
    (void)toGLBlendEquation(from.blendEquationColour, &to.colourEquation);
    (void)toGLBlendEquation(from.blendEquationAlpha, &to.alphaEquation);
    to.alphaTest = from.alphaTestEnable;
    (void)toGLCompare(from.alphaTestFunction, &to.alphaFunction);
    to.alphaReference = from.alphaTestReference;
    to.alphaToCoverage = from.alphaToDitherEnable;
    to.depthTest = from.depthTestEnable;
    (void)toGLCompare(from.depthTestFunction, &to.depthFunction);
    to.depthWrite = from.depthMaskEnable;
    // CULL_NONE turns culling off and the face chosen next is then unused. CULL_CW becomes
    // GL_FRONT because this record calls clockwise polygons the front ones; the other culling type
    // becomes GL_BACK.
    to.cull = from.cullType == CULL_NONE ? 0 : 1;
    to.cullFace = from.cullType == CULL_CW ? GL_FRONT : GL_BACK;
    to.frontFace = GL_CW;
    to.stencilMode = from.stencilMode;
    const PStencilFace* faces[2] = {&from.stencilFront, &from.stencilBack};
    PCoreGLStencilFace* targets[2] = {&to.front, &to.back};
    // The two arrays pair each group face with its GL record, front at 0 and back at 1. Both are
    // converted in every stencil mode, though applyStencil reads the back one in mode 2 alone.
    for (int i = 0; i < 2; i++) {
        (void)toGLCompare(faces[i]->compare, &targets[i]->function);
        targets[i]->reference = (GLint)faces[i]->reference;
        targets[i]->compareMask = faces[i]->compareMask;
        (void)toGLStencilOperation(faces[i]->fail, &targets[i]->fail);
        (void)toGLStencilOperation(faces[i]->depthFail, &targets[i]->depthFail);
        (void)toGLStencilOperation(faces[i]->pass, &targets[i]->pass);
        targets[i]->writeMask = faces[i]->writeMask;
    }
    to.polygonOffset = from.polygonOffsetEnable;
    to.polygonOffsetFactor = from.polygonOffsetFactor;
    to.polygonOffsetUnits = from.polygonOffsetUnits;
    to.pointSpriteMask = from.pointTexCoordMask;
    to.polygonModeFace = GL_FRONT_AND_BACK;
    (void)toGLPolygonMode(from.polygonFill, &to.polygonMode);
    for (int i = 0; i < 4; i++) {
        to.colourMask[i] = from.colourMask[i];
    }
    to.normalize = from.normalizeEnable;
    to.pointSize = from.pointSize;
    to.lineWidth = from.lineWidth;
    // The mask is replaced, not added to. Bits and states set through setFrontFace or
    // setRenderStates therefore last until a changed group is synchronised again.
    pass->overrideMask = pass->groupPass->getOverrideMask();
}

// Matches what the pass's programs ask for with what the group defines, and stores group indices:
// map[program entry] is the group entry, or -1 without a match. The streams are those of the
// vertex program, or of the fragment program when there is no vertex program. The codes must be
// stored in the pass before this is called.
PResult PCoreGLShader::rebuildMaps(PCoreGLShaderPass* pass) {
    const PShaderGroup* group = getShaderGroup();
    const PShaderProgramCode* streamCode = pass->vertexCode != nullptr ? pass->vertexCode : pass->fragmentCode;
    const uint32_t varyings = streamCode != nullptr ? streamCode->getStreamCount() : 0;
    if (!resizeMap(&pass->streamMap, varyings)) {
        return PE_OUT_OF_MEMORY;
    }
    for (uint32_t v = 0; v < varyings; v++) {
        const char* name = streamCode->getStreamName(v);
        const PRenderDataType* renderType = streamCode->getStreamRenderType(v);
        // A stream with the same name wins and ends the search. The first group stream of the same
        // render type is remembered meanwhile and used if no name fits: a varying "IN.uv" in a
        // group with streams "position" and "st" gets "st" when the render types agree. Two
        // unnamed matches of one type get the same group stream.
        int32_t byType = -1;
        for (uint32_t s = 0; s < group->getStreamCount(); s++) {
            const PShaderStreamDefinition* definition = group->getStreamDefinition(s);
            if (name != nullptr && definition->name != nullptr && std::strcmp(definition->name, shortName(name)) == 0) {
                pass->streamMap[v] = (int32_t)s;
                break;
            }
            if (byType < 0 && definition->renderType == renderType) {
                byType = (int32_t)s;
            }
        }
        if (pass->streamMap[v] < 0) {
            pass->streamMap[v] = byType;
        }
    }
    PArray<int32_t>* maps[2] = {&pass->vertexParameterMap, &pass->fragmentParameterMap};
    const PShaderProgramCode* codes[2] = {pass->vertexCode, pass->fragmentCode};
    for (int m = 0; m < 2; m++) {
        const uint32_t uniforms = codes[m] != nullptr ? codes[m]->getParameterCount() : 0;
        if (!resizeMap(maps[m], uniforms)) {
            return PE_OUT_OF_MEMORY;
        }
        for (uint32_t u = 0; u < uniforms; u++) {
            const PShaderParameterDefinition* wanted = codes[m]->getParameterDefinition(u);
            // The first fitting definition is taken, so of several with the same name the lowest
            // index counts. Uniforms without one stay at -1.
            for (uint32_t d = 0; d < group->getParameterCount(); d++) {
                const PShaderParameterDefinition* definition = group->getParameterDefinition(d);
                if (definition == nullptr) {
                    continue;
                }
                // A named uniform is matched by name alone, without a look at type or format. One
                // without a name fits a group parameter that also has no name and has the same
                // type and format.
                const bool named = wanted->name != nullptr && wanted->name[0] != 0;
                const bool match =
                    named ? definition->name != nullptr && std::strcmp(definition->name, wanted->name) == 0
                          : (definition->name == nullptr || definition->name[0] == 0) &&
                                definition->type == wanted->type && definition->format == wanted->format;
                if (match) {
                    (*maps[m])[u] = (int32_t)d;
                    break;
                }
            }
        }
    }
    return PE_NO_ERROR;
}

// Rebuilds the passes from the group if its change counter differs from the one stored at the last
// success, and otherwise returns at once, so it can be called before each use. Passes are made
// first, then the programs and maps of each, and last its GL states.
PResult PCoreGLShader::synchronise() {
    PShaderGroup* group = getShaderGroup();
    if (group == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    if (group->getStateChangeCounter() == groupStamp) {
        return PE_NO_ERROR;
    }
    PResult result = setPassCount(group->getPassCount());
    for (uint32_t p = 0; p < getPassCount() && result == PE_NO_ERROR; p++) {
        PCoreGLShaderPass* pass = passes[p];
        pass->groupPass = group->getPass(p);
        PShaderProgram* vertex = pass->groupPass->getVertexProgram();
        PShaderProgram* fragment = pass->groupPass->getFragmentProgram();
        PShaderProgramCode* vertexCode = vertex != nullptr ? vertex->findCode(&PShaderProgramCodeType::cgSource) : nullptr;
        PShaderProgramCode* fragmentCode =
            fragment != nullptr ? fragment->findCode(&PShaderProgramCodeType::cgSource) : nullptr;
        // A pass with a Cg program gives up its fixed-function record, since the drawing methods
        // test for that record to choose their path.
        if (vertexCode != nullptr || fragmentCode != nullptr) {
            pass->fixed.reset();
            // The maps are kept while both programs are the same as before. An empty stream map
            // counts as not built yet.
            if (vertexCode != pass->vertexCode || fragmentCode != pass->fragmentCode ||
                pass->streamMap.size() == 0) {
                bool merged = false;
                // Inspecting a program can bring out definitions the group does not know yet. They
                // are merged into the group before rebuildMaps runs, because the maps hold indices
                // into the group's definitions. A failed inspection is not an error here; the maps
                // are then built from what is known.
                for (PShaderProgramCode* code : {vertexCode, fragmentCode}) {
                    if (code != nullptr && code->isInspectionPending() &&
                        PUtilityCg::inspectCodeBlock(code) == PE_NO_ERROR) {
                        merged = true;
                    }
                }
                if (merged) {
                    result = group->mergeProgramDefinitions();
                }
                pass->vertexCode = vertexCode;
                pass->fragmentCode = fragmentCode;
                if (result == PE_NO_ERROR) {
                    result = rebuildMaps(pass);
                }
            }
        }
        convertStates(pass);
    }
    if (result == PE_NO_ERROR) {
        // The counter is read again after the work, so any step the merging above made it take
        // counts as seen. After an error the old stamp stays and the next call tries again.
        groupStamp = group->getStateChangeCounter();
    }
    return result;
}

// Checks that the maps still have one entry for each stream and uniform of the programs; a vertex
// program with 3 streams and a map of 2 is reported as an invalidated link. Passes without
// programs have no maps to check. The indices in the maps are not looked at.
PResult PCoreGLShader::validateBindings() const {
    for (const PCoreGLShaderPass* pass : passes) {
        const PShaderProgramCode* streamCode = pass->vertexCode != nullptr ? pass->vertexCode : pass->fragmentCode;
        if (streamCode == nullptr) {
            continue;
        }
        if (pass->streamMap.size() != streamCode->getStreamCount() ||
            (pass->vertexCode != nullptr && pass->vertexParameterMap.size() != pass->vertexCode->getParameterCount()) ||
            (pass->fragmentCode != nullptr &&
             pass->fragmentParameterMap.size() != pass->fragmentCode->getParameterCount())) {
            return PE_LINK_INVALIDATED;
        }
    }
    return PE_NO_ERROR;
}

PResult PCoreGLShader::fixup() {
    return validateBindings();
}

// Returns the group's GL shader, making and attaching one if none of its attached shaders is of
// this type, and synchronises it either way. If that fails the caller gets null, but the shader
// stays attached to the group and a later call finds it again. The error goes to result, which may
// be null.
PCoreGLShader* PCoreGLShader::findOrCreate(PShaderGroup* group, PResult* result) {
    PCoreGLShader* shader = nullptr;
    for (PShader* attached = group->getFirstShader(); attached != nullptr && shader == nullptr;
         attached = attached->getNextShader()) {
        shader = castTo<PCoreGLShader>(attached);
    }
    PResult made = PE_NO_ERROR;
    if (shader == nullptr) {
        char id[256];
        // snprintf cuts an id that is too long for the buffer, so it stays terminated.
        std::snprintf(id, sizeof(id), "GLShader_%s", group->getID() != nullptr ? group->getID() : "");
        POwner<PCoreGLShader> created(group->getDatabase()->createObject<PCoreGLShader>(id, &made));
        if (created != nullptr) {
            made = group->attachShader(created.get());
        } else if (made == PE_NO_ERROR) {
            made = PE_OUT_OF_MEMORY;
        }
        // Ownership is let go once the group has accepted the shader; if attaching fails the owner
        // still destroys it.
        shader = made == PE_NO_ERROR ? created.release() : nullptr;
    }
    if (shader != nullptr) {
        made = shader->synchronise();
    }
    if (result != nullptr) {
        *result = made;
    }
    return made == PE_NO_ERROR ? shader : nullptr;
}

// Gives each default group one GL shader with a single pass and standard mappings. Groups that do
// not exist are skipped, and the first error ends the loop.
PResult PCoreGLShader::createDefaultShaders() {
    PResult result = PE_NO_ERROR;
    for (uint32_t i = 0; i < PShaderGroup::DEFAULT_GROUP_COUNT && result == PE_NO_ERROR; i++) {
        PShaderGroup* group = PShaderGroup::getDefault(i);
        if (group == nullptr) {
            continue;
        }
        // From here to the unlock at the end of the round the steps do not return early; they test
        // result instead, so the lock is let go on success and failure alike.
        PDatabase* database = PLinkResolver::lockDatabase(group->getDatabase()->getId(), false);
        if (database == nullptr) {
            return PE_RESOURCE_UNAVAILABLE;
        }
        char id[256];
        std::snprintf(id, sizeof(id), "gl%s", group->getID());
        POwner<PCoreGLShader> shader(database->createObject<PCoreGLShader>(id, &result));
        if (shader == nullptr && result == PE_NO_ERROR) {
            result = PE_OUT_OF_MEMORY;
        }
        if (result == PE_NO_ERROR) {
            // Attaching comes before the mappings, because those read the streams and parameters
            // of the shader's group and give up when there is none.
            result = group->attachShader(shader.get());
        }
        if (result == PE_NO_ERROR) {
            result = shader->setPassCount(1);
        }
        if (result == PE_NO_ERROR && group->getInstancesRequireSorting() && group->getPassCount() > 0) {
            // Groups that need sorting are drawn with source-alpha blending. This sets the group's
            // own first pass, so the shader receives it through convertStates when it is
            // synchronised.
            group->getPass(0)->setBlend(true, BLEND_SRC_ALPHA, BLEND_ONE_MINUS_SRC_ALPHA);
        }
        if (result == PE_NO_ERROR) {
            // The -1 stands for all passes, here as in the parameter mappings below.
            result = shader->setDefaultStreamMappings(-1);
        }
        if (result == PE_NO_ERROR) {
            result = shader->setDefaultParameterMappings(-1);
        }
        if (result == PE_NO_ERROR) {
            (void)shader.release();
        } else {
            result = PE_OUT_OF_MEMORY;
        }
        database->unlock();
    }
    return result;
}

// Programs for an interface.

PCoreGLCgBinding* PCoreGLShader::bindingFor(PCoreGLRenderInterface* gl, PShaderProgramCode* code,
                                            PResult* result) const {
    *result = PE_NO_ERROR;
    // No program is not an error: the result is null with PE_NO_ERROR, so a caller that needs to
    // know must look at result as well as the pointer.
    if (code == nullptr) {
        return nullptr;
    }
    // Bindings hang on the program code and are told apart by the interface's serial, so shaders
    // that share a program on one interface share its binding too.
    PShaderProgramCodeBinding* found = code->findBinding(gl->getSerial());
    if (found != nullptr) {
        return static_cast<PCoreGLCgBinding*>(found);
    }
    // Made at the first use on this interface. Once the code has accepted the binding the owner
    // lets go of it; if it is refused, it is destroyed here and null is returned.
    POwner<PCoreGLCgBinding> made(PCoreGLCgBinding::create(gl, code, result));
    if (made == nullptr) {
        return nullptr;
    }
    *result = code->addBinding(made.get());
    return *result == PE_NO_ERROR ? made.release() : nullptr;
}

PResult PCoreGLShader::prepareForInterface(PRenderInterface* renderInterface) {
    // An interface of another kind, or none, is nothing to prepare for and counts as success.
    if (renderInterface == nullptr || !renderInterface->isA(&PCoreGLRenderInterface::staticType)) {
        return PE_NO_ERROR;
    }
    PCoreGLRenderInterface* gl = static_cast<PCoreGLRenderInterface*>(renderInterface);
    // The loop runs even if this fails, so the programs that are usable still get their bindings.
    // The first error met is the one returned.
    PResult result = synchronise();
    for (PCoreGLShaderPass* pass : passes) {
        for (PShaderProgramCode* code : {pass->vertexCode, pass->fragmentCode}) {
            PResult made = PE_NO_ERROR;
            PCoreGLCgBinding* binding = bindingFor(gl, code, &made);
            if (binding != nullptr) {
                // Binding and unbinding once brings out a program that will not bind here, with
                // its error; in a draw, bindPrograms ignores that result.
                made = binding->bind();
                binding->unbind();
            }
            if (result == PE_NO_ERROR) {
                result = made;
            }
        }
    }
    return result;
}

PResult PCoreGLShader::releaseForInterface(PRenderInterface* renderInterface) {
    // Unlike in prepareForInterface a null interface is an error, as its serial is the key to the
    // bindings that have to go.
    if (renderInterface == nullptr) {
        return PE_NULL_POINTER;
    }
    for (PCoreGLShaderPass* pass : passes) {
        for (PShaderProgramCode* code : {pass->vertexCode, pass->fragmentCode}) {
            if (code != nullptr) {
                (void)code->releaseBinding(renderInterface->getSerial());
            }
        }
    }
    return PE_NO_ERROR;
}

// Fixed-function set-up.

PResult PCoreGLShader::enableFixedFunction(uint32_t index, bool on) {
    PCoreGLShaderPass* pass = getPass(index);
    if (pass == nullptr) {
        return PE_OUT_OF_RANGE;
    }
    // Switching off just drops the record; programs for the pass are found by synchronise.
    if (!on) {
        pass->fixed.reset();
        return PE_NO_ERROR;
    }
    if (pass->fixed != nullptr) {
        return PE_NO_ERROR;
    }
    // A pass has either programs or a record, so the programs and their maps go before the record
    // is made. synchronise removes the record again if the changed group has Cg programs for this
    // pass.
    pass->vertexCode = nullptr;
    pass->fragmentCode = nullptr;
    pass->streamMap.clear();
    pass->vertexParameterMap.clear();
    pass->fragmentParameterMap.clear();
    return makeFixed(pass);
}

// The record is copied, so the caller keeps its own. The copy takes over the source's table sizes
// as well, not just its entries.
PResult PCoreGLShader::setFixedFunctionRecord(uint32_t pass, const PCoreGLFixedFunction* record) {
    if (pass >= getPassCount()) {
        return PE_OUT_OF_RANGE;
    }
    PCoreGLFixedFunction* fixed = fixedOf(pass);
    if (fixed == nullptr || record == nullptr) {
        return PE_INVALID_VALUE;
    }
    return fixed->copyFrom(*record) ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
}

// Replaces a whole mapping table. values must have as many entries as the table, as no length is
// given with it. Each value is stored as soon as it is checked: with 5, 6 and an invalid third
// value, the first two stay changed when the error is returned.
PResult PCoreGLShader::setMappings(uint32_t pass, const uint32_t* values, MappingTable table) {
    if (pass >= getPassCount()) {
        return PE_OUT_OF_RANGE;
    }
    PCoreGLFixedFunction* fixed = fixedOf(pass);
    if (values == nullptr) {
        return PE_NULL_POINTER;
    }
    if (fixed == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    // The dot binds tighter than ->*, so table.entries is read first and then picks the table in
    // the record.
    PArray<uint32_t>& entries = fixed->*table.entries;
    for (size_t i = 0; i < entries.size(); i++) {
        if (values[i] >= table.valueCount) {
            return PE_INVALID_VALUE;
        }
        entries[i] = values[i];
    }
    return PE_NO_ERROR;
}

// count is the shader's stream or parameter count and bounds the index. An index or pass out of
// range is reported before a missing record, and that before a bad value.
PResult PCoreGLShader::setMapping(uint32_t pass, uint32_t index, uint32_t count, uint32_t value,
                                  MappingTable table) {
    if (pass >= getPassCount() || index >= count) {
        return PE_OUT_OF_RANGE;
    }
    PCoreGLFixedFunction* fixed = fixedOf(pass);
    if (fixed == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    if (value >= table.valueCount) {
        return PE_INVALID_VALUE;
    }
    (fixed->*table.entries)[index] = value;
    return PE_NO_ERROR;
}

PResult PCoreGLShader::setStreamMappings(uint32_t pass, const uint32_t* values) {
    return setMappings(pass, values,
                       {&PCoreGLFixedFunction::streams, PCoreGLFixedFunction::STREAM_MAPPING_COUNT});
}

PResult PCoreGLShader::setStreamMapping(uint32_t pass, uint32_t index, uint32_t value) {
    return setMapping(pass, index, streamCount, value,
                      {&PCoreGLFixedFunction::streams, PCoreGLFixedFunction::STREAM_MAPPING_COUNT});
}

PResult PCoreGLShader::setParameterMappings(uint32_t pass, const uint32_t* values) {
    return setMappings(pass, values,
                       {&PCoreGLFixedFunction::parameters, PCoreGLFixedFunction::PARAMETER_MAPPING_COUNT});
}

PResult PCoreGLShader::setParameterMapping(uint32_t pass, uint32_t index, uint32_t value) {
    return setMapping(pass, index, parameterCount, value,
                      {&PCoreGLFixedFunction::parameters, PCoreGLFixedFunction::PARAMETER_MAPPING_COUNT});
}

// Sets the face in the pass states with its override bit, so that bindPass applies it, and also in
// the fixed-function record, so that copies of the record carry it.
PResult PCoreGLShader::setFrontFace(uint32_t index, GLenum face) {
    PCoreGLShaderPass* pass = getPass(index);
    if (pass == nullptr) {
        return PE_OUT_OF_RANGE;
    }
    pass->overrideMask |= STATE_FRONT_FACE;
    pass->states.frontFace = face;
    if (pass->fixed != nullptr) {
        pass->fixed->frontFace = face;
    }
    return PE_NO_ERROR;
}

// Mask and record replace the pass's own completely; states outside the mask are stored but not
// applied. Any value is accepted as given.
PResult PCoreGLShader::setRenderStates(uint32_t index, uint32_t mask, const PCoreGLRenderStates& states) {
    PCoreGLShaderPass* pass = getPass(index);
    if (pass == nullptr) {
        return PE_OUT_OF_RANGE;
    }
    pass->overrideMask = mask;
    pass->states = states;
    return PE_NO_ERROR;
}

PResult PCoreGLShader::setTextureColour(uint32_t pass, uint32_t unit, GLenum name, const float* colour) {
    if (pass >= getPassCount() || unit >= PCoreGLFixedFunction::UNIT_COUNT) {
        return PE_OUT_OF_RANGE;
    }
    PCoreGLFixedFunction* fixed = fixedOf(pass);
    if (fixed == nullptr || name != GL_TEXTURE_ENV_COLOR) {
        return PE_INVALID_VALUE;
    }
    if (colour == nullptr) {
        return PE_NULL_POINTER;
    }
    // The caller's array must have as many floats as the unit's colour holds, since that many
    // bytes are copied.
    std::memcpy(fixed->units[unit].colour, colour, sizeof(fixed->units[unit].colour));
    // One bit for each unit: unit 3 sets 0x8. Without its bit bindPass and endPass leave the unit
    // alone.
    fixed->textureUnitEnableMask |= 1u << unit;
    return PE_NO_ERROR;
}

PResult PCoreGLShader::setTextureEnvironment(uint32_t pass, uint32_t unit, GLenum name, GLenum mode) {
    if (pass >= getPassCount() || unit >= PCoreGLFixedFunction::UNIT_COUNT) {
        return PE_OUT_OF_RANGE;
    }
    PCoreGLFixedFunction* fixed = fixedOf(pass);
    if (fixed == nullptr) {
        return PE_INVALID_VALUE;
    }
    // Other parameter names are accepted and change nothing. Any mode is stored, but bindPass
    // sends GL_REPLACE, GL_MODULATE and GL_DECAL and leaves the environment as it was for the
    // rest.
    if (name == GL_TEXTURE_ENV_MODE) {
        fixed->units[unit].mode = mode;
        fixed->textureUnitEnableMask |= 1u << unit;
    }
    return PE_NO_ERROR;
}

// Stores the mode for one coordinate. It has no effect until setTextureGenerationEnabled turns
// generation on for the unit. An unknown mode or coordinate is reported as out of range, like a
// bad unit.
PResult PCoreGLShader::setTextureGeneration(uint32_t pass, uint32_t unit, GLenum coordinate, GLenum mode) {
    const bool modeKnown = mode == GL_EYE_LINEAR || mode == GL_OBJECT_LINEAR || mode == GL_SPHERE_MAP ||
                           mode == GL_NORMAL_MAP || mode == GL_REFLECTION_MAP;
    if (pass >= getPassCount() || unit >= PCoreGLFixedFunction::UNIT_COUNT || !modeKnown || coordinate < GL_S ||
        coordinate > GL_Q) {
        return PE_OUT_OF_RANGE;
    }
    PCoreGLFixedFunction* fixed = fixedOf(pass);
    if (fixed == nullptr) {
        return PE_INVALID_VALUE;
    }
    // GL_S, GL_T, GL_R and GL_Q are consecutive values, so the difference is an index from 0 to 3:
    // GL_R gives 2.
    fixed->units[unit].generation[coordinate - GL_S] = mode;
    fixed->textureUnitEnableMask |= 1u << unit;
    return PE_NO_ERROR;
}

PResult PCoreGLShader::setTextureGenerationEnabled(uint32_t pass, uint32_t unit, bool on) {
    if (pass >= getPassCount() || unit >= PCoreGLFixedFunction::UNIT_COUNT) {
        return PE_OUT_OF_RANGE;
    }
    PCoreGLFixedFunction* fixed = fixedOf(pass);
    if (fixed == nullptr) {
        return PE_INVALID_VALUE;
    }
    fixed->units[unit].generationEnabled = on ? 1 : 0;
    // Switching generation off marks the unit as used too, so its environment mode is still
    // applied.
    fixed->textureUnitEnableMask |= 1u << unit;
    return PE_NO_ERROR;
}

// Derives the mappings from the render types of the group's streams. A negative pass means all of
// them; a pass without a fixed-function record is passed over without an error, and so is an index
// past the last pass.
PResult PCoreGLShader::setDefaultStreamMappings(int32_t pass) {
    const PShaderGroup* group = getShaderGroup();
    if (group == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    for (uint32_t p = 0; p < getPassCount(); p++) {
        PCoreGLFixedFunction* fixed = fixedOf(p);
        if ((pass >= 0 && (uint32_t)pass != p) || fixed == nullptr) {
            continue;
        }
        // Texture coordinate streams take the units in their order in the group: vertex, st, st
        // become STREAM_VERTEX, STREAM_ST0 and the value after it. When the coordinate values are
        // used up, further st streams stay unused, as do types not named below.
        uint32_t nextUnit = PCoreGLFixedFunction::STREAM_ST0;
        for (uint32_t s = 0; s < group->getStreamCount() && s < fixed->streams.size(); s++) {
            const PRenderDataType* type = group->getStreamDefinition(s)->renderType;
            uint32_t value = PCoreGLFixedFunction::STREAM_UNUSED;
            if (type == &PRenderDataType::vertex || type == &PRenderDataType::screenVertex) {
                value = PCoreGLFixedFunction::STREAM_VERTEX;
            } else if (type == &PRenderDataType::normal) {
                value = PCoreGLFixedFunction::STREAM_NORMAL;
            } else if (type == &PRenderDataType::color) {
                value = PCoreGLFixedFunction::STREAM_COLOR;
            } else if (type == &PRenderDataType::st && nextUnit < PCoreGLFixedFunction::STREAM_UNUSED) {
                value = nextUnit++;
            }
            fixed->streams[s] = value;
        }
    }
    return PE_NO_ERROR;
}

// Does for parameters what setDefaultStreamMappings does for streams, by parameter type, with the
// same meaning of pass.
PResult PCoreGLShader::setDefaultParameterMappings(int32_t pass) {
    PShaderGroup* group = getShaderGroup();
    if (group == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    for (uint32_t p = 0; p < getPassCount(); p++) {
        PCoreGLFixedFunction* fixed = fixedOf(p);
        if ((pass >= 0 && (uint32_t)pass != p) || fixed == nullptr) {
            continue;
        }
        // Textures get consecutive units in the order of the parameters, starting again at the
        // first for each pass.
        uint32_t nextTexture = PCoreGLFixedFunction::PARAMETER_TEX0;
        for (uint32_t i = 0; i < group->getParameterCount() && i < fixed->parameters.size(); i++) {
            const PShaderParameterDefinition* definition = group->getParameterDefinition(i);
            uint32_t value = PCoreGLFixedFunction::PARAMETER_UNUSED;
            // Several constants or colours all map to the one colour. When they are bound the last
            // of them with a value wins, since each overwrites the one before.
            if (definition->type == SHADER_PARAMETER_CONSTANT || definition->type == SHADER_PARAMETER_COLOR) {
                value = PCoreGLFixedFunction::PARAMETER_COLOR;
            } else if (definition->type == SHADER_PARAMETER_TEXTURE && nextTexture < PCoreGLFixedFunction::PARAMETER_COLOR) {
                value = nextTexture++;
            }
            fixed->parameters[i] = value;
        }
    }
    return PE_NO_ERROR;
}

// Drawing.

uint32_t PCoreGLShader::beginShader(PShaderContext* context, uint32_t traversalId) {
    // The context must be a PCoreGLShaderContext, as the cast does not check it. The traversal id
    // is kept for bindFixedRenderInstance, which looks up the node's lights by it. The returned
    // count tells the caller how many passes to run.
    PCoreGLShaderContext* glContext = static_cast<PCoreGLShaderContext*>(context);
    glContext->shader = this;
    glContext->traversalId = traversalId;
    return getPassCount();
}

// Finds or makes the bindings of the pass for this interface and keeps them in the context until
// endPass. Errors in making or binding them do not fail the pass: a missing binding is null and
// skipped by the later steps. It fails when the interface is not a GL one.
bool PCoreGLShader::bindPrograms(PShaderContext* context, PCoreGLShaderPass* pass) {
    PCoreGLShaderContext* glContext = static_cast<PCoreGLShaderContext*>(context);
    PCoreGLRenderInterface* gl = glOf(context);
    if (gl == nullptr) {
        return false;
    }
    PResult result = PE_NO_ERROR;
    glContext->vertexBinding = bindingFor(gl, pass->vertexCode, &result);
    glContext->fragmentBinding = bindingFor(gl, pass->fragmentCode, &result);
    for (PCoreGLCgBinding* binding : {glContext->vertexBinding, glContext->fragmentBinding}) {
        if (binding != nullptr) {
            (void)binding->bind();
        }
    }
    return true;
}

bool PCoreGLShader::bindPass(PShaderContext* context, uint32_t index) {
    PCoreGLShaderContext* glContext = static_cast<PCoreGLShaderContext*>(context);
    PCoreGLShaderPass* pass = getPass(index);
    // A pass still bound has to be closed by endPass first; binding over it would lose the render
    // targets saved for it.
    if (glContext->pass != nullptr || pass == nullptr) {
        return false;
    }
    glContext->pass = pass;
    glContext->passIndex = index;
    // The context's scratch holds the mask of the pass before, so states which that pass overrode
    // and this one does not go back to the defaults. This comes ahead of the clear below, as GL
    // clears obey the colour, depth and stencil write masks.
    switchPassRenderStates(&context->scratch, pass->states, pass->overrideMask);

    PRenderInterface* renderInterface = context->getRenderInterface();
    const PShaderGroupPass* groupPass = pass->groupPass;
    if (groupPass != nullptr) {
        const uint32_t mask = groupPass->getRenderTargetMask();
        for (uint32_t i = 0; i < PShaderGroupPass::DEPTH_TARGET; i++) {
            // The present target is saved before it is replaced, for endPass to put back. Bits
            // below DEPTH_TARGET stand for colour targets: mask 0x3 saves and sets targets 0 and 1
            // and leaves the others.
            if ((mask & (1u << i)) != 0) {
                (void)renderInterface->getRenderTarget(i, &glContext->savedTargets[i]);
                const PRenderTargetRecord& target = groupPass->getRenderTarget(i);
                (void)renderInterface->setRenderTarget(i, target.texture, target.face, target.mip, 0);
            }
        }
        if ((mask & (1u << PShaderGroupPass::DEPTH_TARGET)) != 0) {
            (void)renderInterface->getDepthTarget(&glContext->savedTargets[PShaderGroupPass::DEPTH_TARGET]);
            const PRenderTargetRecord& target = groupPass->getRenderTarget(PShaderGroupPass::DEPTH_TARGET);
            (void)renderInterface->setDepthTarget(target.texture, target.face, target.mip, 0);
        }
        // Done after the targets are set, so that it clears those of the pass and not the ones
        // that were saved.
        if (groupPass->getClearMask() != 0) {
            (void)renderInterface->clear(groupPass->getClearMask());
        }
    }

    PCoreGLFixedFunction* fixed = pass->fixed.get();
    // Without a fixed-function record the pass runs on its programs, and the texture unit set-up
    // below does not concern it.
    if (fixed == nullptr) {
        return bindPrograms(context, pass);
    }
    for (uint32_t unit = 0; unit < PCoreGLFixedFunction::UNIT_COUNT; unit++) {
        if ((fixed->textureUnitEnableMask & (1u << unit)) == 0) {
            continue;
        }
        const PCoreGLTextureUnit& record = fixed->units[unit];
        selectUnit(unit);
        if (record.mode == GL_REPLACE || record.mode == GL_MODULATE || record.mode == GL_DECAL) {
            glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (GLint)record.mode);
        }
        if (record.generationEnabled) {
            glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, (GLint)record.generation[0]);
            glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, (GLint)record.generation[1]);
            glEnable(GL_TEXTURE_GEN_S);
            glEnable(GL_TEXTURE_GEN_T);
            // GL defines sphere mapping for S and T alone, so R is not generated with it.
            if (record.generation[2] != GL_SPHERE_MAP) {
                glTexGeni(GL_R, GL_TEXTURE_GEN_MODE, (GLint)record.generation[2]);
                glEnable(GL_TEXTURE_GEN_R);
            }
            const GLenum q = record.generation[3];
            // Normal and reflection maps give S, T and R but no Q, and a sphere map gives neither
            // R nor Q. endPass repeats these tests, so a change to one has to be made in the
            // other.
            if (q != GL_SPHERE_MAP && q != GL_NORMAL_MAP && q != GL_REFLECTION_MAP) {
                glTexGeni(GL_Q, GL_TEXTURE_GEN_MODE, (GLint)q);
                glEnable(GL_TEXTURE_GEN_Q);
            }
        }
    }
    selectUnit(0);
    return true;
}

// Goes through the parameters once: textures and texture matrices are set on the way, colours are
// gathered and sent at the end. A texture mapped to a unit past the eighth makes it fail before
// the colours are sent.
bool PCoreGLShader::bindFixedShaderInstance(PShaderContext* context, PCoreGLFixedFunction* fixed,
                                            PShaderInstance* instance) {
    PShaderGroup* group = getShaderGroup();
    PCoreGLRenderInterface* gl = glOf(context);
    // Starting values for what the instance does not map. They are sent each time, so an instance
    // without, say, a specular colour does not show the one of the instance before.
    float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    float diffuse[4] = {0.8f, 0.8f, 0.8f, 1.0f};
    float specular[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float emission[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float shininess = 0.0f;
    // The order has to follow the mapping values from PARAMETER_COLOR to PARAMETER_EMISSION, since
    // the offset from the first is the index below: PARAMETER_COLOR + 2 writes diffuse.
    float* colours[5] = {colour, ambient, diffuse, specular, emission};
    for (uint32_t i = 0; i < parameterCount; i++) {
        const PShaderParameterValue* value = fixedValue(group, instance, i);
        const uint32_t mapping = fixed->getParameterMapping(i);
        if (value == nullptr || mapping == PCoreGLFixedFunction::PARAMETER_UNUSED) {
            continue;
        }
        if (mapping < PCoreGLFixedFunction::PARAMETER_TEX8) {
            PTexture* texture = value->getTexture();
            if (texture == nullptr) {
                continue;
            }
            selectUnit(mapping - PCoreGLFixedFunction::PARAMETER_TEX0);
            const PCoreGLRenderInterface::PCoreGLTextureRTTData* binding =
                gl != nullptr ? gl->findTextureBinding(texture) : nullptr;
            // The target GL must enable depends on the kind of texture, and comes from the
            // interface's binding; a texture without one is taken as 2D. unbindShaderInstance
            // chooses the target the same way to disable it.
            glEnable(binding != nullptr ? binding->target : GL_TEXTURE_2D);
            if (gl != nullptr) {
                gl->bindTexture(texture);
            }
        } else if (mapping < PCoreGLFixedFunction::PARAMETER_COLOR ||
                   mapping >= PCoreGLFixedFunction::PARAMETER_MAPPING_COUNT) {
            selectUnit(0);
            return false; // units beyond 7 are not there
        } else if (mapping <= PCoreGLFixedFunction::PARAMETER_EMISSION) {
            widen(value, colours[mapping - PCoreGLFixedFunction::PARAMETER_COLOR]);
        } else if (mapping == PCoreGLFixedFunction::PARAMETER_SHININESS) {
            shininess = value->data[0];
        } else if (mapping == PCoreGLFixedFunction::PARAMETER_AMBIENT_DIFFUSE) {
            float both[4];
            widen(value, both);
            glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, both);
        } else {
            // What is left are the texture matrices, one for each unit from PARAMETER_TEX_MATRIX0
            // on. Model-view is made the current matrix again afterwards, the mode the other
            // fixed-function steps leave as well.
            selectUnit(mapping - PCoreGLFixedFunction::PARAMETER_TEX_MATRIX0);
            context->getRenderInterface()->loadTextureMatrix(value->data);
            glMatrixMode(GL_MODELVIEW);
        }
    }
    selectUnit(0);
    // The current colour shows where lighting is off and no colour array is bound; with lighting
    // on, the material values below count.
    glColor4fv(colour);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, ambient);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, diffuse);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, specular);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, emission);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
    return true;
}

bool PCoreGLShader::bindShaderInstance(PShaderContext* context, PShaderInstance* instance) {
    PCoreGLShaderContext* glContext = static_cast<PCoreGLShaderContext*>(context);
    PCoreGLShaderPass* pass = glContext->pass;
    if (pass == nullptr) {
        return false;
    }
    // The record decides the path here and in the other binding methods. On the program path
    // uniform errors are not reported, so the draw goes on with what could be set.
    if (pass->fixed != nullptr) {
        return bindFixedShaderInstance(context, pass->fixed.get(), instance);
    }
    setProgramParameters(glContext, pass, instance);
    return true;
}

// Loads the matrices and then the lights. The order matters, because GL transforms a light
// position by the model-view matrix that is current when it is given.
bool PCoreGLShader::bindFixedRenderInstance(PShaderContext* context, PCoreGLFixedFunction* fixed,
                                            PRenderInstance* instance) {
    PCoreGLShaderContext* glContext = static_cast<PCoreGLShaderContext*>(context);
    const PCameraNode* camera = context->getCamera();
    PNode* node = instance != nullptr ? instance->getRenderNode() : nullptr;
    const PVisibleRenderNode* visible = castTo<PVisibleRenderNode>(node);
    // Without a camera view and projection are identity, and without a node the model-view matrix
    // is the view alone, so the vertices are taken as world coordinates.
    const PMatrix4 view = camera != nullptr ? camera->getViewMatrix() : PMatrix4::identity();
    const PMatrix4 modelView = node != nullptr ? PMatrix4::multiply(view, node->getWorldMatrix()) : view;
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(camera != nullptr ? camera->getProjectionMatrix().getData() : PMatrix4::identity().getData());
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(modelView.getData());

    const uint32_t count = lightCountOf(fixed);
    // A pass without lights leaves GL_LIGHTING as it is, and unbindRenderInstance, with the same
    // count, does not touch it either.
    if (count == 0) {
        return true;
    }
    glEnable(GL_LIGHTING);
    // Cleared to null so that slots stay empty when the node has fewer lights than the pass
    // drives, or no light set for this traversal.
    PLightNode* chosen[PCoreGLFixedFunction::MAX_LIGHTS] = {};
    float distances[PCoreGLFixedFunction::MAX_LIGHTS];
    const PTraversalContext* lightSet = visible != nullptr ? visible->getLightContext(glContext->traversalId) : nullptr;
    if (lightSet != nullptr && lightSet->lightCount > 0) {
        // The selection point is the sum of the bounds' corners, as the lights were always chosen.
        const PVector3 corners = node->getBoundsMin() + node->getBoundsMax();
        const PVector4 point = node->getWorldMatrix().transformPoint(corners);
        PLightNode::selectNearestLights(PVector3(point.x, point.y, point.z), count, lightSet->lightCount,
                                        lightSet->lights, chosen, distances);
    }
    // Lights are handed over in the node's local space, because GL multiplies them by view and
    // world again: view * world * inverse(world) * p is view * p. For a node moved by 10 along x,
    // a light at x 12 is given as x 2. The identity is used where there is no visible node, and
    // then no light was chosen either.
    const PMatrix4 toLocal = visible != nullptr ? visible->getInverseWorldMatrix() : PMatrix4::identity();
    float ambientSum[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    for (uint32_t i = 0; i < count; i++) {
        const PLightNode* light = chosen[i];
        if (light == nullptr) {
            continue; // an empty slot leaves its GL light as it was
        }
        const GLenum id = GL_LIGHT0 + i;
        const PMatrix4& world = light->getWorldMatrix();
        // The light's place is column 3 of its world matrix and its axis column 2. With w at 1 the
        // place is moved by the translation, with w at 0 the axis is merely turned and scaled.
        const PVector4 position = toLocal.multiplyVector4(PVector4(world.col[3].x, world.col[3].y, world.col[3].z, 1.0f));
        const PVector4 axis = toLocal.multiplyVector4(PVector4(world.col[2].x, world.col[2].y, world.col[2].z, 0.0f));
        const float colour[4] = {light->getColor().x, light->getColor().y, light->getColor().z, light->getColor().w};
        const PVector3& attenuation = light->getAttenuation();
        switch (light->getKind()) {
        case LIGHT_POINT:
        case LIGHT_SPOT: {
            const float where[4] = {position.x, position.y, position.z, 1.0f};
            glLightfv(id, GL_POSITION, where);
            glLightfv(id, GL_DIFFUSE, colour);
            glLightfv(id, GL_SPECULAR, colour);
            glLightf(id, GL_CONSTANT_ATTENUATION, attenuation.x);
            glLightf(id, GL_LINEAR_ATTENUATION, attenuation.y);
            glLightf(id, GL_QUADRATIC_ATTENUATION, attenuation.z);
            if (light->getKind() == LIGHT_SPOT) {
                const float direction[3] = {axis.x, axis.y, axis.z};
                glLightfv(id, GL_SPOT_DIRECTION, direction);
                glLightf(id, GL_SPOT_EXPONENT, 1.0f);
                glLightf(id, GL_SPOT_CUTOFF, light->getOuterConeAngle());
            } else {
                // A cutoff of 180 means no cone. It has to be set, as the same GL light may have
                // been a spot in an earlier draw and would keep its cone.
                glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            }
            glEnable(id);
            break;
        }
        case LIGHT_DIRECTIONAL: {
            // A w of 0 makes GL take this as a direction from infinitely far away. Attenuation has
            // no effect on such a light and is therefore not set.
            const float where[4] = {axis.x, axis.y, axis.z, 0.0f};
            glLightfv(id, GL_POSITION, where);
            glLightfv(id, GL_DIFFUSE, colour);
            glLightfv(id, GL_SPECULAR, colour);
            glLightf(id, GL_SPOT_CUTOFF, 180.0f);
            glEnable(id);
            break;
        }
        case LIGHT_AMBIENT:
            // Ambient lights use up a chosen slot but no GL light: their colours are added up, and
            // the sum goes to the light model after the loop. Two of 0.1 grey give 0.2.
            for (int c = 0; c < 4; c++) {
                ambientSum[c] += colour[c];
            }
            glDisable(id);
            break;
        default:
            glDisable(id);
            break;
        }
    }
    // Set even when there was no ambient light, so that zero replaces the sum of the draw before
    // and GL's own default of 0.2.
    glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambientSum);
    return true;
}

bool PCoreGLShader::bindRenderInstance(PShaderContext* context, PRenderInstance* instance) {
    PCoreGLShaderContext* glContext = static_cast<PCoreGLShaderContext*>(context);
    PCoreGLShaderPass* pass = glContext->pass;
    if (pass == nullptr) {
        return false;
    }
    if (pass->fixed != nullptr) {
        return bindFixedRenderInstance(context, pass->fixed.get(), instance);
    }
    setProgramParameters(glContext, pass, instance);
    return true;
}

// One walk serves both directions, so that unbinding switches off the same arrays that binding
// switched on, given the same instance and mappings.
bool PCoreGLShader::bindFixedStreams(PShaderContext* context, PCoreGLFixedFunction* fixed, PRenderInstance* instance,
                                     bool bind) {
    const PShaderGroup* group = getShaderGroup();
    PCoreGLRenderInterface* gl = glOf(context);
    if (group == nullptr || gl == nullptr) {
        return false;
    }
    gl->applyHeldStates(); // a held switch of an array must not undo the enabling below
    // Stream i of the group belongs to stream i of the instance; the shorter of the two ends the
    // loop. Streams that are missing or unused are skipped.
    for (uint32_t i = 0; i < group->getStreamCount() && i < instance->getStreamCount(); i++) {
        PRenderStream* stream = instance->getStream(i);
        const uint32_t mapping = fixed->getStreamMapping(i);
        if (stream == nullptr || mapping >= PCoreGLFixedFunction::STREAM_UNUSED) {
            continue;
        }
        GLenum array = GL_TEXTURE_COORD_ARRAY;
        if (mapping == PCoreGLFixedFunction::STREAM_VERTEX) {
            array = GL_VERTEX_ARRAY;
            // Screen vertices are already in clip coordinates, so both matrices become identity.
            // This overwrites what bindFixedRenderInstance loaded, and so the streams have to be
            // bound after the render instance.
            if (bind && group->getStreamDefinition(i)->renderType == &PRenderDataType::screenVertex) {
                glMatrixMode(GL_PROJECTION);
                glLoadIdentity();
                glMatrixMode(GL_MODELVIEW);
                glLoadIdentity();
            }
        } else if (mapping == PCoreGLFixedFunction::STREAM_NORMAL) {
            array = GL_NORMAL_ARRAY;
        } else if (mapping == PCoreGLFixedFunction::STREAM_COLOR) {
            array = GL_COLOR_ARRAY;
        } else {
            // The distance from STREAM_ST0 is the unit: the first coordinate set goes to unit 0,
            // the next to unit 1.
            selectClientUnit(mapping - PCoreGLFixedFunction::STREAM_ST0);
        }
        if (bind) {
            (void)gl->bindArrayFromStream(array, stream);
        } else {
            glDisableClientState(array);
        }
        if (array == GL_TEXTURE_COORD_ARRAY) {
            // Goes back to unit 0 so that coordinate arrays set by other code do not land on this
            // stream's unit.
            selectClientUnit(0);
        }
    }
    return true;
}

bool PCoreGLShader::bindStreams(PShaderContext* context, PRenderInstance* instance) {
    PCoreGLShaderContext* glContext = static_cast<PCoreGLShaderContext*>(context);
    PCoreGLShaderPass* pass = glContext->pass;
    if (pass == nullptr || instance == nullptr) {
        return false;
    }
    if (pass->fixed != nullptr) {
        return bindFixedStreams(context, pass->fixed.get(), instance, true);
    }
    // The same choice as in rebuildMaps, vertex before fragment, because the stream map is
    // numbered by the program it was built from.
    PCoreGLCgBinding* binding = glContext->vertexBinding != nullptr ? glContext->vertexBinding : glContext->fragmentBinding;
    if (binding != nullptr) {
        (void)binding->bindVaryings(glContext, instance, nullptr, pass->streamMap);
    }
    return true;
}

bool PCoreGLShader::unbindStreams(PShaderContext* context, PRenderInstance* instance) {
    PCoreGLShaderContext* glContext = static_cast<PCoreGLShaderContext*>(context);
    PCoreGLShaderPass* pass = glContext->pass;
    if (pass == nullptr || instance == nullptr) {
        return false;
    }
    // Needs the instance that was bound, since its streams decide which arrays are switched off.
    if (pass->fixed != nullptr) {
        return bindFixedStreams(context, pass->fixed.get(), instance, false);
    }
    PCoreGLCgBinding* binding = glContext->vertexBinding != nullptr ? glContext->vertexBinding : glContext->fragmentBinding;
    // No binding means no varyings were bound, which counts as success.
    return binding == nullptr || binding->unbindVaryings(glContext, instance, nullptr, pass->streamMap);
}

bool PCoreGLShader::unbindRenderInstance(PShaderContext* context, PRenderInstance*) {
    PCoreGLShaderContext* glContext = static_cast<PCoreGLShaderContext*>(context);
    PCoreGLFixedFunction* fixed = glContext->pass != nullptr ? glContext->pass->fixed.get() : nullptr;
    // Program passes set just uniforms for a render instance, so there is nothing to take back.
    if (fixed == nullptr) {
        return true;
    }
    for (uint32_t i = 0; i < fixed->parameters.size(); i++) {
        const uint32_t mapping = fixed->parameters[i];
        // Matrices that were loaded for mapped units go back to identity, or they would go on
        // transforming the coordinates of later draws on those units.
        if (mapping >= PCoreGLFixedFunction::PARAMETER_TEX_MATRIX0 &&
            mapping < PCoreGLFixedFunction::PARAMETER_MAPPING_COUNT) {
            selectUnit(mapping - PCoreGLFixedFunction::PARAMETER_TEX_MATRIX0);
            glMatrixMode(GL_TEXTURE);
            glLoadIdentity();
        }
    }
    selectUnit(0);
    glMatrixMode(GL_MODELVIEW);
    // All slots the pass drives are disabled, also those that stayed empty or held an ambient
    // light; disabling a light that is already off does no harm.
    const uint32_t count = lightCountOf(fixed);
    if (count > 0) {
        glDisable(GL_LIGHTING);
        for (uint32_t i = 0; i < count; i++) {
            glDisable(GL_LIGHT0 + i);
        }
    }
    return true;
}

// Takes back the textures bindShaderInstance set. It needs the same instance with the same
// textures, as the units and targets to disable are worked out from its values again. On the fixed
// path a target left enabled would texture the next draw.
bool PCoreGLShader::unbindShaderInstance(PShaderContext* context, PShaderInstance* instance) {
    PCoreGLShaderContext* glContext = static_cast<PCoreGLShaderContext*>(context);
    PCoreGLShaderPass* pass = glContext->pass;
    if (pass == nullptr) {
        return false;
    }
    if (pass->fixed == nullptr) {
        // The Cg layer holds each emptying back until a draw reads the unit: the next shader instance's
        // samplers mostly fill the same units again, and then nothing reaches GL.
        if (glContext->vertexBinding != nullptr) {
            (void)glContext->vertexBinding->disableTextureParameters(pass->vertexParameterMap);
        }
        if (glContext->fragmentBinding != nullptr) {
            (void)glContext->fragmentBinding->disableTextureParameters(pass->fragmentParameterMap);
        }
        return true;
    }
    PShaderGroup* group = getShaderGroup();
    PCoreGLRenderInterface* gl = glOf(context);
    for (uint32_t i = 0; i < parameterCount; i++) {
        const uint32_t mapping = pass->fixed->getParameterMapping(i);
        const PShaderParameterValue* value = fixedValue(group, instance, i);
        PTexture* texture = value != nullptr ? value->getTexture() : nullptr;
        // Texture mappings up to the eighth unit are the ones the binding could enable; colours
        // and matrices need no disabling here.
        if (mapping >= PCoreGLFixedFunction::PARAMETER_TEX0 && mapping < PCoreGLFixedFunction::PARAMETER_TEX8 &&
            texture != nullptr) {
            selectUnit(mapping - PCoreGLFixedFunction::PARAMETER_TEX0);
            const PCoreGLRenderInterface::PCoreGLTextureRTTData* binding =
                gl != nullptr ? gl->findTextureBinding(texture) : nullptr;
            glDisable(binding != nullptr ? binding->target : GL_TEXTURE_2D);
        }
    }
    selectUnit(0);
    return true;
}

// Undoes bindPass in the context and in GL. The index must be that of the bound pass, so an end
// that does not belong to the last bindPass is refused and changes nothing.
bool PCoreGLShader::endPass(PShaderContext* context, uint32_t index) {
    PCoreGLShaderContext* glContext = static_cast<PCoreGLShaderContext*>(context);
    PCoreGLShaderPass* pass = glContext->pass;
    if (pass == nullptr || glContext->passIndex != index) {
        return false;
    }
    PRenderInterface* renderInterface = context->getRenderInterface();
    if (pass->groupPass != nullptr) {
        // Goes by the same mask as bindPass, so a target is put back exactly when it was saved.
        // The mask of the group pass must therefore not change while the pass is bound.
        const uint32_t mask = pass->groupPass->getRenderTargetMask();
        for (uint32_t i = 0; i < PShaderGroupPass::DEPTH_TARGET; i++) {
            if ((mask & (1u << i)) != 0) {
                const PRenderTargetRecord& saved = glContext->savedTargets[i];
                (void)renderInterface->setRenderTarget(i, saved.texture, saved.face, saved.mip, 0);
            }
        }
        if ((mask & (1u << PShaderGroupPass::DEPTH_TARGET)) != 0) {
            const PRenderTargetRecord& saved = glContext->savedTargets[PShaderGroupPass::DEPTH_TARGET];
            (void)renderInterface->setDepthTarget(saved.texture, saved.face, saved.mip, 0);
        }
    }
    const PCoreGLFixedFunction* fixed = pass->fixed.get();
    for (uint32_t unit = 0; fixed != nullptr && unit < PCoreGLFixedFunction::UNIT_COUNT; unit++) {
        const PCoreGLTextureUnit& record = fixed->units[unit];
        // Coordinate generation is switched off for the units where bindPass switched it on. Their
        // environment modes stay as set.
        if ((fixed->textureUnitEnableMask & (1u << unit)) == 0 || !record.generationEnabled) {
            continue;
        }
        selectUnit(unit);
        glDisable(GL_TEXTURE_GEN_S);
        glDisable(GL_TEXTURE_GEN_T);
        if (record.generation[2] != GL_SPHERE_MAP) {
            glDisable(GL_TEXTURE_GEN_R);
        }
        const GLenum q = record.generation[3];
        if (q != GL_SPHERE_MAP && q != GL_NORMAL_MAP && q != GL_REFLECTION_MAP) {
            glDisable(GL_TEXTURE_GEN_Q);
        }
    }
    selectUnit(0);
    for (PCoreGLCgBinding* binding : {glContext->vertexBinding, glContext->fragmentBinding}) {
        if (binding != nullptr) {
            binding->unbind();
        }
    }
    // The context is made ready for the next bindPass, which refuses while a pass is still set.
    // The render states are not restored here: the mask stays in scratch, and the next pass
    // restores what it does not override itself.
    glContext->vertexBinding = nullptr;
    glContext->fragmentBinding = nullptr;
    glContext->pass = nullptr;
    glContext->passIndex = NO_PASS;
    return true;
}

bool PCoreGLShader::endShader(PShaderContext* context) {
    static_cast<PCoreGLShaderContext*>(context)->shader = nullptr;
    return true;
}

// The shader context.

namespace {

// There is one shader context at a time, built in this static buffer, so starting to draw
// allocates nothing. The alignment is needed because a plain byte array has none of its own that
// would suit the class.
alignas(PCoreGLShaderContext) unsigned char contextStorage[sizeof(PCoreGLShaderContext)];
bool contextAlive = false;

} // namespace

PCoreGLShaderContext::~PCoreGLShaderContext() {
    // The last pass's overrides are still in effect when the context ends; its mask is in scratch
    // and the defaults are applied for it. They are held like all others until the next send.
    restoreRenderStates((uint32_t)scratch);
}

PCoreGLShaderContext* PCoreGLShaderContext::create(PRenderInterface* renderInterface, PCameraNode* camera,
                                                   uint32_t passMask) {
    // A second context would overwrite the living one in the buffer, so the caller gets null until
    // the first has been destroyed.
    if (contextAlive) {
        return nullptr;
    }
    contextAlive = true;
    // The global placement form constructs in the buffer and ignores any operator new the class
    // may have.
    return ::new (contextStorage) PCoreGLShaderContext(renderInterface, camera, passMask);
}

bool PCoreGLShaderContext::destroy(PShaderContext* context) {
    if (context == nullptr) {
        return true;
    }
    // Another context's pointer, or a second destroy of the same one, is refused. The comparison
    // of addresses relies on the PShaderContext part lying at the start of the object.
    if (!contextAlive || context != reinterpret_cast<PShaderContext*>(contextStorage)) {
        return false;
    }
    // The destructor is called by hand, as the storage is static and must not be given to delete.
    // The flag is cleared after it, so the buffer is free again once the states have been
    // restored.
    static_cast<PCoreGLShaderContext*>(context)->~PCoreGLShaderContext();
    contextAlive = false;
    return true;
}

bool PCoreGLShaderContext::isAlive() {
    return contextAlive;
}

} // namespace VRDX
