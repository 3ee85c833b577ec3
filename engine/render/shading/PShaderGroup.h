#pragma once

#include <cstdint>

#include "engine/core/database/PObject.h"
#include "engine/core/platform/PSpinLock.h"
#include "engine/render/interface/PLayerUser.h"
#include "engine/render/shading/PShaderGroupPass.h"
#include "engine/render/shading/PShaderParameterGroup.h"

namespace VRDX {

class PRenderDataType;
class PShader;
class PShaderParameterObject;
class PShaderProgram;

// One vertex stream the programs of a shader group consume: its name (pooled text), the data type id
// (DATA_TYPE_NONE) and its render type.
struct PShaderStreamDefinition {
    const char* name = nullptr;
    uint32_t format = DATA_TYPE_NONE;
    const PRenderDataType* renderType = nullptr;
};

// A process-wide shared shader parameter: every shader group binds its parameter of that name to the
// object (registerSharedParameter). The record belongs to its registrant; it leaves the list, emptied, when
// its object is destroyed (with its database) and at engine shut-down, so that it never names a dead object
// and the registrant may register it again.
struct PShaderSharedParameter {
    const char* name = nullptr;
    PShaderSharedParameter* next = nullptr;
    PShaderParameterObject* object = nullptr;
};

/*
===============================================================================

    PShaderGroup

    A complete shading recipe: one or more passes (programs, overridden
    render states, render targets), the parameter definitions and default
    values every shader instance of the group shares (the individual form
    of PShaderParameterGroup, the group its own owner), the stream
    definitions its programs consume, a default render sort priority
    (whose top four bits order groups in the render queue), the render
    flags it carries, and the render-interface shaders made for it.

    Groups come from scene files, copies, code (create, then passes and
    programs and buildDefinitions; createShaderGroup does it for one
    vertex and one fragment program), or are one of the six default
    groups engine start-up makes in the engine's internal database
    (getDefault).

    Every pass change counts on the state change counter; the pass
    configuration union is the OR of the passes' configuration masks.
    After the database's links resolve, fixup binds every parameter that
    has a registered shared parameter of its name to that object.

    Scene files ("SHADERGROUP"): parameterCount, parameterSavedCount,
    parameterStreamCount, defaultRenderSortPriority, passCount (required),
    instancesRequireSorting; the object part; the parameter definitions,
    the saved default values, the stream definitions
    ("SHADERSTREAMDEFINITION"), the render flags ("LAYER"), the passes and
    the attached shaders, as child elements in that order. Counts only
    claim: the lists grow as their children arrive.

        PShaderGroup* group = Extra::createShaderGroup(vertex, fragment, database, "bloom", &result);
        group->setParameterFloat("vBloomSubtractor", 0.25f);

===============================================================================
*/
class PShaderGroup : public PObject, public PShaderParameterGroup, public PLayerUser {
public:
    static constexpr uint32_t DEFAULT_PRIORITY = 0x80000000u;
    static constexpr uint32_t DEFAULT_GROUP_COUNT = 6;

    // The default groups, in getDefault order.
    enum DefaultGroup : uint32_t {
        DEFAULT_UNTEXTURED = 0,
        DEFAULT_PRELIT_UNTEXTURED = 1,
        DEFAULT_TEXTURED = 2,
        DEFAULT_PRELIT_TEXTURED = 3,
        DEFAULT_TEXTURED_WITH_TRANSPARENCY = 4,
        DEFAULT_PRELIT_TEXTURED_WITH_TRANSPARENCY = 5,
    };

    PShaderGroup(PDatabase* database, const char* id);
    ~PShaderGroup() override; // links released, names freed, attached shaders destroyed

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    void removeAllUserData() override;
    PResult fixup() override;

    // Definitions first (new ones have no name, type SHADER_PARAMETER_UNKNOWN and no format), then the
    // default values, then every attached shader is told; the first failure.
    virtual PResult setParameterCount(uint32_t count);
    const PShaderParameterDefinition* getParameterDefinition(uint32_t index) const override;
    // PE_OUT_OF_RANGE beyond the count, PE_NULL_POINTER for a null name, PE_OUT_OF_MEMORY.
    PResult setParameterDefinition(uint32_t index, const char* name, uint32_t type, uint32_t format);

    // Stream definitions; setStreamCount tells every attached shader. PE_OUT_OF_MEMORY when the list
    // cannot grow (it is empty then).
    PResult setStreamCount(uint32_t count);
    PResult setStreamDefinition(uint32_t index, const char* name, const PRenderDataType* renderType);
    uint32_t getStreamCount() const { return streamCount; }
    const PShaderStreamDefinition* getStreamDefinition(uint32_t index) const; // null beyond the count

    // Passes. setPassCount keeps the first passes with their states and links; 0 leaves none.
    PResult setPassCount(uint32_t count);
    uint32_t getPassCount() const { return passCount; }
    PShaderGroupPass* getPass(uint32_t index) const { return index < passCount ? &passes[index] : nullptr; }
    PResult copyPass(uint32_t from, uint32_t to, PLinkHandler* handler); // PE_OUT_OF_RANGE
    uint32_t getStateChangeCounter() const { return stateChangeCounter; }
    void noteStateChange() { stateChangeCounter++; }
    uint32_t getPassConfigUnion() const { return passConfigUnion; }
    void updatePassConfigMask();

    // Defaults of the parameters, with the group as owner.
    PResult setParameterTextureAt(uint32_t index, PTexture* texture);
    PResult setParameterObjectAt(uint32_t index, PShaderParameterObject* object);
    PResult copyParametersFrom(const PShaderGroup& source);
    using PShaderParameterGroup::setParameterObjectAt;
    using PShaderParameterGroup::setParameterTextureAt;

    uint32_t getDefaultRenderSortPriority() const { return defaultRenderSortPriority; }
    void setDefaultRenderSortPriority(uint32_t value) { defaultRenderSortPriority = value; }
    bool getInstancesRequireSorting() const { return instancesRequireSorting != 0; }
    void setInstancesRequireSorting(bool value) { instancesRequireSorting = value ? 1 : 0; }

    // Shaders. attachShader makes the group the shader's owner and lists it at the head (once);
    // PE_INVALID_VALUE, nothing changed, when the shader is the group or one of its owners or lives in
    // another database.
    PResult attachShader(PShader* shader);
    void bringShaderToFront(const PElementType* type); // the first attached shader of that type
    PShader* getFirstShader() const { return shaders; }

    // Adds the stream and parameter definitions of the passes' programs, binds custom and shared
    // parameters, and mixes the fragment programs' ids into the sort priority. The result of the stream
    // step (PE_OUT_OF_MEMORY).
    PResult buildDefinitions();
    // The programs' streams and parameters merged into the definitions (buildDefinitions without the
    // shared parameters and the priority): what a back end calls after inspecting a program late.
    PResult mergeProgramDefinitions();

    // A new group in the database under the id; null with PE_OUT_OF_MEMORY when it gets no id, or the
    // database's refusal.
    static PShaderGroup* create(PDatabase* database, const char* id, PResult* result);
    // The six default groups in the engine's internal database; a group that cannot be made stays null.
    static PResult initialiseDefaults();
    static PShaderGroup* getDefault(uint32_t index); // null beyond the table or when it was not made
    static void clearDefaults();                     // forgets the table (engine shut-down)

    // Shared parameters. registerSharedParameter: PE_NULL_POINTER for a null name, PE_ALREADY_SET for a
    // record that is registered (has a name), PE_DUPLICATE_NAME when another record of that name holds an
    // object; else the record is filled and listed at the head.
    static PResult registerSharedParameter(PShaderSharedParameter* record, const char* name,
                                           PShaderParameterObject* object);
    static PShaderSharedParameter* findSharedParameter(const char* name);
    // Takes a registered record off the list (its registrant's objects are going); others are ignored.
    static void unregisterSharedParameter(PShaderSharedParameter* record);
    // Takes every record holding the object off the list and empties it: the object is being destroyed.
    static void releaseSharedParametersOf(const PShaderParameterObject* object);
    // Takes every record off the list and empties it (engine shut-down): the next engine starts with none.
    static void clearSharedParameters();

    static PElementType staticType;           // "SHADERGROUP"
    static PElementType streamDefinitionType; // "SHADERSTREAMDEFINITION"
    static int32_t attributeParameterCount;
    static int32_t attributeParameterSavedCount;
    static int32_t attributeParameterStreamCount;
    static int32_t attributeInstancesRequireSorting;
    static int32_t attributeDefaultRenderSortPriority;
    static int32_t attributePassCount;
    static int32_t attributeStreamRenderType; // of SHADERSTREAMDEFINITION: "renderTypeName"
    static int32_t attributeStreamName;       // "name"

private:
    friend class PShader; // leaves the list when it goes

    void unlinkShader(PShader* shader);
    void bindSharedParameter(uint32_t index);
    PResult loadDefinitions(PParser* parser, uint32_t claimed);
    PResult loadStreamDefinitions(PParser* parser, uint32_t claimed);
    PResult loadPasses(PParser* parser, uint32_t claimed);
    PResult loadShaders(PParser* parser);
    PResult addStreamDefinitions();
    PResult addParameterDefinitions();

    PShader* shaders = nullptr;
    uint8_t instancesRequireSorting = 0;
    uint32_t defaultRenderSortPriority = DEFAULT_PRIORITY;
    PShaderParameterDefinition* definitions = nullptr;
    uint32_t definitionCount = 0;
    uint32_t streamCount = 0;
    PShaderStreamDefinition* streams = nullptr;
    uint32_t passCount = 0;
    PShaderGroupPass* passes = nullptr;
    uint32_t stateChangeCounter = 1;
    uint32_t passConfigUnion = 1;

    static PShaderGroup* defaultGroups[DEFAULT_GROUP_COUNT];
    static PShaderSharedParameter* firstSharedParameter;
    static PSpinLock sharedParameterLock; // the list's links; objects die on loading threads too
};

namespace Extra {

// A group of one pass with the two programs linked and its definitions built; null, with the failure,
// when any step fails (the group is destroyed then; PE_OUT_OF_RANGE for a group without a pass).
PShaderGroup* createShaderGroup(PShaderProgram* vertexProgram, PShaderProgram* fragmentProgram,
                                PDatabase* database, const char* id, PResult* result);

} // namespace Extra

} // namespace VRDX
