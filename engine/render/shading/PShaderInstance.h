#pragma once

#include <cstdint>

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PObject.h"
#include "engine/render/shading/PShaderParameterGroup.h"

namespace VRDX {

class PLightNode;
class PShaderGroup;
class PShaderParameterObject;
class PTexture;

/*
===============================================================================

    PShaderInstance

    A material: one use of a shader group with values of its own for the
    parameters it overrides (the individual form of PShaderParameterGroup,
    the instance its own owner). The renderer reads a parameter from the
    instance when it has a value there and from the group's defaults
    otherwise (getEffectiveParameterValue), following shared parameter
    objects.

    The instance carries the render sort key by which the render queue
    groups draws of equal shader state:

        bits 28..31  the top four bits of the group's defaultRenderSortPriority
        bits 12..27  bits 4..19 of the texture hash h
        bits 0..11   zero (the render instance's stream sort bits go there)

    h is the XOR, over the instance's values of type "texture" that hold a
    texture, of the name hashes of the texture's id and of its database's
    name. Instances of one group with the same textures get equal keys.
    setParameterTexture re-sorts; code that changes textures otherwise
    calls updateSortKey.

    The shader group is set once (setShaderGroup, or a load). After the
    database's links resolve, fixup checks the instance against its group
    (postLoadCheck: 22 when the parameter count, a value's type or a
    definition's larger format no longer fits) and recomputes the key;
    a failed check leaves the instance loaded for the caller to judge.

    Scene files ("SHADERINSTANCE"): shaderGroup (a link), parameterCount,
    parameterSavedCount, renderSortPriority (all four required), the
    object part, then the overridden values as "SHADERINPUT" children.
    The loaded renderSortPriority is replaced by the computed key; a
    parameterCount above MAX_FILE_PARAMETERS is refused (6).

        PShaderInstance* material = database->createObject<PShaderInstance>("shader", &result);
        material->setShaderGroup(group);
        material->setParameterTexture("diffuse", texture);   // re-sorts

===============================================================================
*/
class PShaderInstance : public PObject, public PShaderParameterGroup {
public:
    static constexpr uint32_t MAX_FILE_PARAMETERS = 65536; // the largest parameterCount a load accepts

    PShaderInstance(PDatabase* database, const char* id) : PObject(database, id), PShaderParameterGroup(true) {}
    ~PShaderInstance() override; // links released; the group part frees the values

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;
    void removeAllUserData() override;
    PResult fixup() override; // postLoadCheck

    // The group's definition of the index; null without a group or beyond its count.
    const PShaderParameterDefinition* getParameterDefinition(uint32_t index) const override;

    // 23 when a group is set already (nothing changes); else links it through the handler (its failure
    // returned). With a group the key takes its priority as it stands and the count becomes its count.
    PResult setShaderGroup(PShaderGroup* group, PLinkHandler* handler = PLinkHandler::getDefault());
    PShaderGroup* getShaderGroup() const { return shaderGroup; }

    uint32_t updateSortKey(); // the key as above; answers the priority bits
    uint32_t getSortKey() const { return sortKey; }
    void setSortKey(uint32_t key) { sortKey = key; }

    // The group operations with the instance as owner; setParameterTexture re-sorts.
    PResult setParameterTexture(const char* name, PTexture* texture, uint32_t start = 0,
                                PLinkHandler* handler = PLinkHandler::getDefault());
    PResult setParameterLight(const char* name, PLightNode* light, uint32_t start = 0,
                              PLinkHandler* handler = PLinkHandler::getDefault());
    PResult setParameterObject(const char* name, PShaderParameterObject* object, uint32_t start = 0,
                               PLinkHandler* handler = PLinkHandler::getDefault());
    PResult clearParameter(const char* name, uint32_t start = 0);
    PResult setParameterCount(uint32_t count);
    using PShaderParameterGroup::setParameterFloat;
    using PShaderParameterGroup::setParameterValue;
    using PShaderParameterGroup::setParameterVector;

    // The instance's own value of the named parameter (no fallback); null when absent.
    const PShaderParameterValue* getParameterValueByName(const char* name, uint32_t start = 0) const;
    // The value the renderer uses for index: the instance's own, else the group's, then through linked
    // parameter objects; null when neither has one.
    const PShaderParameterValue* getEffectiveParameterValue(uint32_t index) const;

    // Copies this instance's parameters into the target by name: own values, else this group's defaults
    // where the target's group has no default of that name. 21 without a group, 13 when the target runs
    // out of values; other refusals of the target (another type there ...) are passed over.
    PResult copyParametersByName(PShaderInstance* target, PLinkHandler* handler);

    PResult postLoadCheck();

    static PElementType staticType; // "SHADERINSTANCE"
    static int32_t attributeShaderGroup;
    static int32_t attributeParameterCount;
    static int32_t attributeParameterSavedCount;
    static int32_t attributeRenderSortPriority;

private:
    PShaderGroup* shaderGroup = nullptr;
    uint32_t sortKey = 0;
};

} // namespace VRDX
