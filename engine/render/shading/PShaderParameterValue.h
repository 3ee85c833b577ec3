#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/core/types/PElementType.h"
#include "engine/render/shading/PShaderParameterType.h"

namespace VRDX {

class PLinkHandler;
class PLinkProxyBase;
class PLightNode;
class PObject;
class PParser;
class PShaderParameterCustomSource;
class PShaderParameterObject;
class PTexture;

// Whether a link member is to be written: it has a target, or a request for one is still waiting (a save
// must not lose a link into a file that is not loaded yet).
bool isLinkSetOrPending(const PLinkProxyBase& proxy);

/*
===============================================================================

    PShaderParameterDefinition

    What one shader parameter is: its name (pooled text, may be null), its
    type (a PShaderParameterType) and the render data type id of its
    numbers (DATA_TYPE_NONE for none). Shader groups keep one per
    parameter; program code blocks keep the ones their program declares.

    Scene files ("SHADERINPUTDEFINITION"): name (optional), type (required),
    format (optional).

===============================================================================
*/
struct PShaderParameterDefinition {
    const char* name = nullptr;
    uint32_t type = SHADER_PARAMETER_UNKNOWN;
    uint32_t format = DATA_TYPE_NONE;

    // A pooled copy of the text (null clears); PE_OUT_OF_MEMORY keeps the old name.
    PResult setName(const char* text);
    void clear(); // the name goes back to the pool; type and format stay

    // Reads the element the reader stands on and moves past it. PE_CORRUPT_DATA for another element or
    // without a type, PE_OUT_OF_MEMORY when the name cannot be copied.
    PResult load(PParser* parser);
    PResult save(PParser* writer) const; // the first failing writer call

    static PElementType elementType; // "SHADERINPUTDEFINITION": no parent, not creatable
    static int32_t attributeName;
    static int32_t attributeType;
    static int32_t attributeFormat;
};

/*
===============================================================================

    PShaderParameterValue

    The value of one shader parameter:

        data        the numbers of the number types (a scalar in the first
                    float, a vector in the first four, a matrix in all 16)
        type        the parameter type it was written as
        format      the render data type id of the numbers
        object      a shared PShaderParameterObject whose value is used in
                    place of this one (getEffective)
        changeStamp the change counter's value at the last write
        texture, light, custom   what a texture, light or custom parameter
                    refers to: links owned by the object that holds the
                    value (a group's owner, or the parameter object itself)

    The three references sit beside the numbers rather than in them, so
    that a value whose type changes can always release every link it has.

    Change stamps: one process-wide counter, 0 at start. Constructing a
    value, and every write of its type, format, numbers or object link,
    stores the counter's current value and then increments it, so a
    consumer that remembers the stamp it last sent skips unchanged values.
    Code that writes the numbers directly calls stamp() afterwards.

    Links are made and released only through the operations below, which
    register them on the owner; a value must have its links released
    (releaseLinks) before its memory goes.

    Scene files ("SHADERINPUT"): parameterID (read by the group), type,
    format, object, then by type: the numbers as the element's data
    (types 0 to 2 with a format), texture, light or custom.

===============================================================================
*/
class PShaderParameterValue {
public:
    static constexpr uint32_t DATA_FLOATS = 16;

    PShaderParameterValue(); // the defaults, with a fresh stamp
    PShaderParameterValue(const PShaderParameterValue&) = delete;
    PShaderParameterValue& operator=(const PShaderParameterValue&) = delete;

    void stamp() { changeStamp = takeChangeStamp(); }

    // The value used in place of this one: the linked object's when there is one.
    const PShaderParameterValue* getEffective() const;
    // The referenced records when they are what the type says; null otherwise.
    PTexture* getTexture() const;
    PLightNode* getLight() const;

    // Links through the handler, registered on the owner; the handler's code.
    PResult linkTexture(PObject* owner, PTexture* target, PLinkHandler* handler);
    PResult linkLight(PObject* owner, PLightNode* target, PLinkHandler* handler);
    PResult linkObject(PObject* owner, PShaderParameterObject* target, PLinkHandler* handler);
    // Drops the texture, light and object links and any request still pending for them.
    void releaseLinks(PObject* owner);
    // Takes over source's numbers, type, format, stamp and references; the links move to this value's
    // members with their pending requests (source's storage is about to be freed).
    void moveFrom(PShaderParameterValue& source);
    // The value copy: the custom source, texture or light by reference (links on the owner through the
    // handler), the numbers of every other type, type and format, a new stamp, and the object link.
    PResult copyFrom(const PShaderParameterValue& source, PObject* owner, PLinkHandler* handler);

    // Reads the "SHADERINPUT" element the reader stands on into this value, requesting links on the
    // owner, and moves past it. PE_CORRUPT_DATA for another element, no type, a custom source that is
    // not registered, or numbers whose format is larger than the data; else a link's or the codec's code.
    // On failure the links requested so far stay: the caller releases them.
    PResult load(PParser* parser, PObject* owner);
    PResult save(PParser* writer, int32_t parameterID) const; // the first failing writer call

    static uint32_t takeChangeStamp(); // the counter's value; the counter moves on
    static uint32_t getChangeCounter();

    float data[DATA_FLOATS];
    uint32_t type = SHADER_PARAMETER_UNKNOWN;
    uint32_t format = DATA_TYPE_NONE;
    PShaderParameterObject* object = nullptr;
    uint32_t changeStamp;
    PTexture* texture = nullptr;
    PLightNode* light = nullptr;
    PShaderParameterCustomSource* custom = nullptr;

    static PElementType elementType; // "SHADERINPUT": no parent, not creatable
    static int32_t attributeParameterID;
    static int32_t attributeType;
    static int32_t attributeFormat;
    static int32_t attributeCustom;
    static int32_t attributeTexture;
    static int32_t attributeLight;
    static int32_t attributeObject;
};

} // namespace VRDX
