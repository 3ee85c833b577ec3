#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/render/shading/PShaderParameterValue.h"

namespace VRDX {

class PLockedFreelist;
class PLightNode;
class PObject;
class PParser;
class PShaderParameterCustomSource;
class PShaderParameterObject;
class PTexture;

/*
===============================================================================

    PShaderParameterGroup

    One value per parameter of a shader group: the base of shader groups
    (the defaults), shader instances (the per-material values) and
    modifier network instances. The definitions (name, type, format) belong
    to the shader group; each derived class answers them through
    getParameterDefinition, and the group finds values by index, or by
    name through the definitions.

    Storage is fixed at construction:

        individual      one pointer per parameter, null or a value from the
                        process-wide value freelist: a parameter without a
                        default or an override has no value at all (shader
                        groups and shader instances)
        contiguous      one array of count values (network instances)

    The object that holds the group (its owner) is passed to every
    operation that makes or drops links: links are registered on it.
    Releasing them (releaseLinks) is the owner's job before the group goes;
    the destructor only frees the storage.

    Setters by name find the index (getParameterIndex, from a start index,
    usually 0), check the definition's type and write the value with the
    definition's type and format and a new change stamp. Codes:
    PE_OUT_OF_RANGE for a name that is absent or an index without
    definition, PE_INVALID_VALUE for a type the setter does not fit,
    PE_INSUFFICIENT_INFORMATION when no value can be had. A failed setter
    changes nothing.

        int32_t i = group->getParameterIndex("fadeOutAmount", 0);
        group->setParameterFloat("fadeOutAmount", 0.5f);

    The value freelist ("PShaderParameterValue", 20 values a chunk, any
    thread) exists from engine start-up to shut-down
    (initialiseValueFreelist, terminateValueFreelist); a group in the
    individual form must not outlive it.

===============================================================================
*/
class PShaderParameterGroup {
public:
    static constexpr uint32_t VALUE_FREELIST_GROW_COUNT = 20;

    explicit PShaderParameterGroup(bool individual) : individual(individual) {}
    virtual ~PShaderParameterGroup(); // frees the storage: the owner has released the links
    PShaderParameterGroup(const PShaderParameterGroup&) = delete;
    PShaderParameterGroup& operator=(const PShaderParameterGroup&) = delete;

    // The definition of a parameter; null when there is none.
    virtual const PShaderParameterDefinition* getParameterDefinition(uint32_t index) const = 0;

    uint32_t getParameterCount() const { return count; }
    bool isIndividual() const { return individual; }

    // The first index from start whose definition has exactly that name; -1 for a null name, a start at or
    // beyond the count, or no match.
    int32_t getParameterIndex(const char* name, uint32_t start = 0) const;
    // The value at the index; null beyond the count. In the individual form an empty slot gets a new value
    // when create is set (null when the freelist has none).
    PShaderParameterValue* getParameterValue(uint32_t index, bool create);
    const PShaderParameterValue* findParameterValue(uint32_t index) const; // null beyond the count or empty
    // For reading ahead of a draw, nothing written: step 0 asks the processor for the values' storage, step 1
    // (the individual form) for the values it points to, read at an earlier step 0.
    void prefetchValues(uint32_t step) const;

    // Stores type and format, without a new stamp; an empty individual slot is left alone.
    // PE_OUT_OF_RANGE beyond the count, PE_INSUFFICIENT_INFORMATION without storage.
    PResult setParameterFormat(uint32_t index, uint32_t type, uint32_t format);

    // By name. The number setters need a number type (constant, color, textureMatrix). setParameterFloat
    // writes the first float; setParameterVector the first four; setParameterValue as many of the 16 as
    // the parameter's format holds (all 16 without a format).
    PResult setParameterFloat(const char* name, float value, uint32_t start = 0);
    PResult setParameterVector(const char* name, const float* vector, uint32_t start = 0);
    PResult setParameterValue(const char* name, const float* values, uint32_t start = 0);
    PResult setParameterTexture(const char* name, PObject* owner, PTexture* texture, uint32_t start = 0,
                                PLinkHandler* handler = PLinkHandler::getDefault());
    PResult setParameterLight(const char* name, PObject* owner, PLightNode* light, uint32_t start = 0,
                              PLinkHandler* handler = PLinkHandler::getDefault());
    PResult setParameterObject(const char* name, PObject* owner, PShaderParameterObject* object,
                               uint32_t start = 0, PLinkHandler* handler = PLinkHandler::getDefault());

    // By index, with the same checks. In the individual form a null texture or light frees the slot's
    // value, and a null object on an empty slot does nothing.
    PResult setParameterFloatAt(uint32_t index, float value);
    PResult setParameterVectorAt(uint32_t index, const float* vector);
    PResult setParameterValueAt(uint32_t index, const float* values);
    PResult setParameterTextureAt(uint32_t index, PObject* owner, PTexture* texture,
                                  PLinkHandler* handler = PLinkHandler::getDefault());
    PResult setParameterLightAt(uint32_t index, PObject* owner, PLightNode* light,
                                PLinkHandler* handler = PLinkHandler::getDefault());
    PResult setParameterObjectAt(uint32_t index, PObject* owner, PShaderParameterObject* object,
                                 PLinkHandler* handler = PLinkHandler::getDefault());
    PResult setParameterCustom(uint32_t index, PShaderParameterCustomSource* source); // custom type only

    // PE_OUT_OF_RANGE when absent; the individual form frees the parameter's value (links released on the
    // owner), the contiguous form keeps it.
    PResult clearParameter(const char* name, PObject* owner, uint32_t start = 0);

    // Shrinking releases the links of the values dropped (on the owner); individual values dropped go
    // back to the freelist, and a count of 0 frees the storage. Growing keeps every value, contiguous
    // values with their links (moved). PE_OUT_OF_MEMORY when the storage cannot grow.
    PResult setParameterCount(uint32_t newCount, PObject* owner);
    // This group's count becomes the source's; every value the source has is copied (the value copy,
    // links on the owner through the handler). The first failure.
    PResult copyFrom(const PShaderParameterGroup& source, PObject* owner, PLinkHandler* handler);
    void releaseLinks(PObject* owner); // of every value; the values stay

    // Reads the values from the "SHADERINPUT" children the reader stands on: the contiguous form one per
    // index in order; the individual form savedCount of them, each into the slot its parameterID names (a
    // value already there is released). PE_CORRUPT_DATA for a child without parameterID or with one
    // outside the count, PE_OUT_OF_MEMORY when no value can be had, else the child's code; the values
    // read before a failure stay.
    PResult loadParameters(PParser* parser, PObject* owner, uint32_t savedCount);
    PResult saveParameters(PParser* writer) const; // every present value in index order
    uint32_t countPresentValues() const;

    // The process-wide value freelist. initialise: PE_OUT_OF_MEMORY when it cannot be made, nothing when
    // it exists.
    static PResult initialiseValueFreelist();
    static PResult terminateValueFreelist();
    static void trimValueFreelist();
    static PShaderParameterValue* allocateValue();       // constructed; null without the freelist or memory
    static void freeValue(PShaderParameterValue* value); // the value's links must be released

private:
    PShaderParameterValue* valueAt(uint32_t index) const; // the stored value or null; index < count
    // The index of a named parameter whose definition's type passes the test: PE_OUT_OF_RANGE when the
    // name is absent or has no definition, PE_INVALID_VALUE for another type.
    PResult findTyped(const char* name, uint32_t start, bool (*fits)(uint32_t type), uint32_t* index) const;
    PResult checkIndex(uint32_t index, bool (*fits)(uint32_t type)) const;
    // The value the setters write: made when needed; null when none can be had.
    PShaderParameterValue* valueForWriting(uint32_t index);
    // The value for writing filled by fill (PResult fill(PShaderParameterValue*): its failure ends the set),
    // then given the definition's type and format and a new stamp. PE_INSUFFICIENT_INFORMATION when no
    // value can be had.
    template <typename Fill> PResult fillValue(uint32_t index, Fill fill);
    PResult writeNumbers(uint32_t index, const float* values, uint32_t floats);
    // A link of the value at index, a parameter whose type fits; in the individual form a null target
    // drops the value instead.
    template <typename Target>
    using LinkTo = PResult (PShaderParameterValue::*)(PObject* owner, Target* target, PLinkHandler* handler);
    template <typename Target>
    PResult setLinkAt(uint32_t index, bool (*fits)(uint32_t type), PObject* owner, Target* target,
                      LinkTo<Target> link, PLinkHandler* handler);
    void dropValue(uint32_t index, PObject* owner); // individual form: links released, value freed
    void freeStorage();

    void* values = nullptr; // PShaderParameterValue[count] or PShaderParameterValue*[count]
    uint32_t count = 0;
    bool individual;

    static PLockedFreelist* valueFreelist;
};

} // namespace VRDX
