/*
 * Stores one value per shader parameter and lets callers set, copy, resize, load and save those
 * values by index or by name. Named setters resolve the name to an index through the definitions
 * and hand over to their indexed counterparts, which check range and type again before writing.
 * Storage is either an array of pointers into a shared value freelist or one array of values, and
 * valueAt hides that difference from most readers. The count and the storage pointer change
 * together, so a nonzero count implies that storage exists. The freelist has to be initialised
 * before pointer-form groups can hold values.
 */
#include "engine/render/shading/PShaderParameterGroup.h"

#include <cstring>
#include <new>

#include "engine/core/database/PParser.h"
#include "engine/core/memory/PLockedFreelist.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

// One freelist serves the pointer-form groups of the whole process, so terminating it affects them
// all at once.
PLockedFreelist* PShaderParameterGroup::valueFreelist = nullptr;

// This and the tests below share one signature so that checkIndex and findTyped can take the
// accepted types as a plain function pointer.
static bool fitsNumbers(uint32_t type) {
    return isNumberParameterType(type);
}
static bool fitsTexture(uint32_t type) {
    return type == SHADER_PARAMETER_TEXTURE;
}
static bool fitsLight(uint32_t type) {
    return isLightParameterType(type);
}
static bool fitsCustom(uint32_t type) {
    return type == SHADER_PARAMETER_CUSTOM;
}
// Used for objects, which may be attached to a parameter of any type. checkIndex still rejects a
// bad index or a missing definition before this is asked.
static bool fitsAny(uint32_t) {
    return true;
}

// The derived part is already gone here, so nothing reached from this destructor may call
// getParameterDefinition. freeStorage works from the stored pointers and the count alone.
PShaderParameterGroup::~PShaderParameterGroup() {
    freeStorage();
}

PResult PShaderParameterGroup::initialiseValueFreelist() {
    // A second call keeps the existing freelist; replacing it would strand the values that groups
    // already hold.
    if (valueFreelist == nullptr) {
        valueFreelist = PMemory::create<PLockedFreelist>((uint32_t)sizeof(PShaderParameterValue),
                                                         VALUE_FREELIST_GROW_COUNT, "PShaderParameterValue");
    }
    return valueFreelist != nullptr ? PE_NO_ERROR : PE_OUT_OF_MEMORY;
}

PResult PShaderParameterGroup::terminateValueFreelist() {
    PMemory::destroy(valueFreelist);
    // Cleared so that allocateValue and freeValue see that the freelist is gone, and so that a
    // later initialise makes a new one.
    valueFreelist = nullptr;
    return PE_NO_ERROR;
}

void PShaderParameterGroup::trimValueFreelist() {
    if (valueFreelist != nullptr) {
        valueFreelist->trim();
    }
}

PShaderParameterValue* PShaderParameterGroup::allocateValue() {
    void* block = valueFreelist != nullptr ? valueFreelist->allocate() : nullptr;
    // The freelist hands out raw blocks, so the value is constructed in place. freeValue mirrors
    // this by running the destructor before it returns the block.
    return block != nullptr ? new (block) PShaderParameterValue() : nullptr;
}

void PShaderParameterGroup::freeValue(PShaderParameterValue* value) {
    // Without the freelist its chunks are gone already, the value's memory with them.
    if (value != nullptr && valueFreelist != nullptr) {
        value->~PShaderParameterValue();
        valueFreelist->free(value);
    }
}

// The same untyped pointer is read in two ways, chosen by the flag set at construction. Null can
// come back only for an empty slot in the pointer form; an array element always exists.
PShaderParameterValue* PShaderParameterGroup::valueAt(uint32_t index) const {
    if (individual) {
        return ((PShaderParameterValue**)values)[index];
    }
    return &((PShaderParameterValue*)values)[index];
}

// A linear scan with a string compare at each step, so callers that set a parameter often do
// better to keep the index. With the same name at 2 and 5, start 0 gives 2 and start 3 gives 5.
int32_t PShaderParameterGroup::getParameterIndex(const char* name, uint32_t start) const {
    if (name == nullptr) {
        return -1;
    }
    for (uint32_t i = start; i < count; i++) {
        const PShaderParameterDefinition* definition = getParameterDefinition(i);
        if (definition != nullptr && definition->name != nullptr &&
            std::strcmp(definition->name, name) == 0) {
            return (int32_t)i;
        }
    }
    return -1;
}

PShaderParameterValue* PShaderParameterGroup::getParameterValue(uint32_t index, bool create) {
    if (index >= count) {
        return nullptr;
    }
    PShaderParameterValue* value = valueAt(index);
    // Only the pointer form can get here with null, so the cast in the store below is valid. When
    // allocation fails the slot simply stays null.
    if (value == nullptr && create) {
        value = allocateValue();
        ((PShaderParameterValue**)values)[index] = value;
    }
    return value;
}

const PShaderParameterValue* PShaderParameterGroup::findParameterValue(uint32_t index) const {
    return index < count ? valueAt(index) : nullptr;
}

void PShaderParameterGroup::prefetchValues(uint32_t step) const {
    if (values == nullptr) {
        return;
    }
    // Step 0 covers the pointer array or the values themselves. With 10 parameters and 8-byte
    // pointers the pointer form asks for 80 bytes.
    if (step == 0) {
        const size_t each = individual ? sizeof(PShaderParameterValue*) : sizeof(PShaderParameterValue);
        prefetchLines(values, (size_t)count * each);
        return;
    }
    // The slots are read here, which is cheap only once step 0 has brought the pointer array in.
    // For contiguous storage the loop ends at once, as step 0 already covered the values.
    for (uint32_t i = 0; individual && i < count; i++) {
        const PShaderParameterValue* value = ((PShaderParameterValue* const*)values)[i];
        // The numbers, and the kind, stamp and links after them.
        prefetchLines(value, sizeof(PShaderParameterValue));
    }
}

PResult PShaderParameterGroup::setParameterFormat(uint32_t index, uint32_t type, uint32_t format) {
    if (index >= count) {
        return PE_OUT_OF_RANGE;
    }
    if (values == nullptr) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    PShaderParameterValue* value = valueAt(index);
    if (value != nullptr) {
        // This lasts only until the next successful setter, which puts the definition's type and
        // format back through fillValue.
        value->type = type;
        value->format = format;
    }
    return PE_NO_ERROR;
}

// Setters run this first, so later steps may use the definition without a null test.
PResult PShaderParameterGroup::checkIndex(uint32_t index, bool (*fits)(uint32_t type)) const {
    if (index >= count) {
        return PE_OUT_OF_RANGE;
    }
    const PShaderParameterDefinition* definition = getParameterDefinition(index);
    if (definition == nullptr) {
        return PE_OUT_OF_RANGE;
    }
    return fits(definition->type) ? PE_NO_ERROR : PE_INVALID_VALUE;
}

// Only the first match from start is tested. If that is a texture, a number setter gets
// PE_INVALID_VALUE even when a later parameter of the same name would fit; a higher start reaches
// that one.
PResult PShaderParameterGroup::findTyped(const char* name, uint32_t start, bool (*fits)(uint32_t type),
                                         uint32_t* index) const {
    const int32_t found = getParameterIndex(name, start);
    if (found < 0) {
        return PE_OUT_OF_RANGE;
    }
    *index = (uint32_t)found;
    return checkIndex(*index, fits);
}

PShaderParameterValue* PShaderParameterGroup::valueForWriting(uint32_t index) {
    // The storage test comes first because getParameterValue would index the array. In the pointer
    // form an empty slot gains a value here, so setting a parameter is what brings its value into
    // being.
    return values != nullptr ? getParameterValue(index, true) : nullptr;
}

// Every setter ends here: the value takes the definition's type and format with what fill put in it.
template <typename Fill> PResult PShaderParameterGroup::fillValue(uint32_t index, Fill fill) {
    PShaderParameterValue* value = valueForWriting(index);
    if (value == nullptr) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    // The fill runs before the type, format and stamp are touched, so a failing fill leaves those
    // three as they were.
    const PResult result = fill(value);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Not tested for null: callers have passed checkIndex for this index.
    const PShaderParameterDefinition* definition = getParameterDefinition(index);
    value->type = definition->type;
    value->format = definition->format;
    value->stamp();
    return PE_NO_ERROR;
}

PResult PShaderParameterGroup::writeNumbers(uint32_t index, const float* numbers, uint32_t floats) {
    const PResult result = checkIndex(index, fitsNumbers);
    if (result != PE_NO_ERROR) {
        return result;
    }
    return fillValue(index, [&](PShaderParameterValue* value) {
        // Only the given floats are overwritten. Setting a single float copies 4 bytes and leaves
        // the other floats of the value as they were.
        std::memcpy(value->data, numbers, floats * sizeof(float));
        return PE_NO_ERROR;
    });
}

PResult PShaderParameterGroup::setParameterFloatAt(uint32_t index, float number) {
    // The address of the local argument is enough, because the number is copied before the call
    // returns.
    return writeNumbers(index, &number, 1);
}

PResult PShaderParameterGroup::setParameterVectorAt(uint32_t index, const float* vector) {
    return writeNumbers(index, vector, 4);
}

// As many floats as the format has components: a caller that hands over the parameter's own size of
// numbers is never read beyond.
PResult PShaderParameterGroup::setParameterValueAt(uint32_t index, const float* numbers) {
    const PResult result = checkIndex(index, fitsNumbers);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // The index check above has to come first, since the definition is used here without a null
    // test.
    const PDataTypeInfo* format = getDataTypeInfo(getParameterDefinition(index)->format);
    // A format of 3 components copies 3 floats. The minimum keeps a larger component count from
    // writing past the value's own array.
    const uint32_t floats = format != nullptr
                                ? umin<uint32_t>(format->componentCount, PShaderParameterValue::DATA_FLOATS)
                                : PShaderParameterValue::DATA_FLOATS;
    return writeNumbers(index, numbers, floats);
}

// Pointer form only. The links go first, because they are registered on the owner and freeValue
// does not release them. The slot is taken by reference so that it can be nulled, which keeps
// later passes from touching the freed block.
void PShaderParameterGroup::dropValue(uint32_t index, PObject* owner) {
    PShaderParameterValue*& slot = ((PShaderParameterValue**)values)[index];
    if (slot != nullptr) {
        slot->releaseLinks(owner);
        freeValue(slot);
        slot = nullptr;
    }
}

template <typename Target>
PResult PShaderParameterGroup::setLinkAt(uint32_t index, bool (*fits)(uint32_t type), PObject* owner,
                                         Target* target, LinkTo<Target> link, PLinkHandler* handler) {
    const PResult result = checkIndex(index, fits);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Dropping the value makes the parameter count as not set, instead of set to nothing. An empty
    // slot stays empty and no value is allocated. The contiguous form has no empty state, so there
    // the null target goes on to the link function.
    if (individual && target == nullptr && values != nullptr) {
        dropValue(index, owner);
        return PE_NO_ERROR;
    }
    return fillValue(index,
                     [&](PShaderParameterValue* value) { return (value->*link)(owner, target, handler); });
}

PResult PShaderParameterGroup::setParameterTextureAt(uint32_t index, PObject* owner, PTexture* texture,
                                                     PLinkHandler* handler) {
    return setLinkAt(index, fitsTexture, owner, texture, &PShaderParameterValue::linkTexture, handler);
}

PResult PShaderParameterGroup::setParameterLightAt(uint32_t index, PObject* owner, PLightNode* light,
                                                   PLinkHandler* handler) {
    return setLinkAt(index, fitsLight, owner, light, &PShaderParameterValue::linkLight, handler);
}

PResult PShaderParameterGroup::setParameterObjectAt(uint32_t index, PObject* owner,
                                                    PShaderParameterObject* object, PLinkHandler* handler) {
    const PResult result = checkIndex(index, fitsAny);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Avoids allocating a value just to hold a null object. A value that is present is kept,
    // unlike with textures and lights, because an object can sit on a parameter of any type and
    // the value may hold other data too.
    if (individual && object == nullptr && values != nullptr && valueAt(index) == nullptr) {
        return PE_NO_ERROR;
    }
    return fillValue(index,
                     [&](PShaderParameterValue* value) { return value->linkObject(owner, object, handler); });
}

PResult PShaderParameterGroup::setParameterCustom(uint32_t index, PShaderParameterCustomSource* source) {
    const PResult result = checkIndex(index, fitsCustom);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Only the pointer is stored, with no owner or handler involved, so the source record has to
    // stay alive for as long as the value refers to it.
    return fillValue(index, [&](PShaderParameterValue* value) {
        value->custom = source;
        return PE_NO_ERROR;
    });
}

PResult PShaderParameterGroup::setParameterFloat(const char* name, float number, uint32_t start) {
    uint32_t index = 0;
    const PResult result = findTyped(name, start, fitsNumbers, &index);
    return result == PE_NO_ERROR ? setParameterFloatAt(index, number) : result;
}

PResult PShaderParameterGroup::setParameterVector(const char* name, const float* vector, uint32_t start) {
    uint32_t index = 0;
    const PResult result = findTyped(name, start, fitsNumbers, &index);
    return result == PE_NO_ERROR ? setParameterVectorAt(index, vector) : result;
}

PResult PShaderParameterGroup::setParameterValue(const char* name, const float* numbers, uint32_t start) {
    uint32_t index = 0;
    const PResult result = findTyped(name, start, fitsNumbers, &index);
    return result == PE_NO_ERROR ? setParameterValueAt(index, numbers) : result;
}

PResult PShaderParameterGroup::setParameterTexture(const char* name, PObject* owner, PTexture* texture,
                                                   uint32_t start, PLinkHandler* handler) {
    uint32_t index = 0;
    const PResult result = findTyped(name, start, fitsTexture, &index);
    return result == PE_NO_ERROR ? setParameterTextureAt(index, owner, texture, handler) : result;
}

PResult PShaderParameterGroup::setParameterLight(const char* name, PObject* owner, PLightNode* light,
                                                 uint32_t start, PLinkHandler* handler) {
    uint32_t index = 0;
    const PResult result = findTyped(name, start, fitsLight, &index);
    return result == PE_NO_ERROR ? setParameterLightAt(index, owner, light, handler) : result;
}

PResult PShaderParameterGroup::setParameterObject(const char* name, PObject* owner,
                                                  PShaderParameterObject* object, uint32_t start,
                                                  PLinkHandler* handler) {
    uint32_t index = 0;
    const PResult result = findTyped(name, start, fitsAny, &index);
    return result == PE_NO_ERROR ? setParameterObjectAt(index, owner, object, handler) : result;
}

// The type is not checked, so this works for any kind of parameter. Clearing a slot that is
// already empty also succeeds.
PResult PShaderParameterGroup::clearParameter(const char* name, PObject* owner, uint32_t start) {
    const int32_t index = getParameterIndex(name, start);
    if (index < 0) {
        return PE_OUT_OF_RANGE;
    }
    if (individual) {
        dropValue((uint32_t)index, owner);
    }
    return PE_NO_ERROR;
}

void PShaderParameterGroup::freeStorage() {
    if (values == nullptr) {
        return;
    }
    // The count must still describe the old storage when this runs, which is why it is reset only
    // at the end. Array elements were constructed in raw memory, so their destructors are called
    // by hand before the block is freed.
    for (uint32_t i = 0; i < count; i++) {
        if (individual) {
            freeValue(((PShaderParameterValue**)values)[i]);
        } else {
            ((PShaderParameterValue*)values)[i].~PShaderParameterValue();
        }
    }
    PMemory::free(values);
    values = nullptr;
    count = 0;
}

PResult PShaderParameterGroup::setParameterCount(uint32_t newCount, PObject* owner) {
    if (newCount == count) {
        return PE_NO_ERROR;
    }
    // Shrinking keeps the storage block and lowers the count, so it needs no allocation and cannot
    // fail. Going from 8 to 5 releases the links of values 5, 6 and 7.
    if (newCount < count) {
        for (uint32_t i = newCount; i < count; i++) {
            PShaderParameterValue* value = valueAt(i);
            if (value != nullptr) {
                value->releaseLinks(owner);
            }
            if (individual) {
                freeValue(value);
                ((PShaderParameterValue**)values)[i] = nullptr;
            }
        }
        if (newCount == 0) {
            // Called while the count still has its old value, since freeStorage walks that many
            // entries.
            freeStorage();
        }
        count = newCount;
        return PE_NO_ERROR;
    }
    if (individual) {
        PShaderParameterValue** grown =
            (PShaderParameterValue**)PMemory::allocate((size_t)newCount * sizeof(PShaderParameterValue*));
        // The old storage has not been touched yet, so on failure the group keeps its values and
        // count.
        if (grown == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        for (uint32_t i = 0; i < newCount; i++) {
            // Only pointers move, so the values keep their addresses and their links need no work.
            // Growing from 3 to 5 copies slots 0 to 2 and sets 3 and 4 to null.
            grown[i] = i < count ? ((PShaderParameterValue**)values)[i] : nullptr;
        }
        PMemory::free(values);
        values = grown;
    } else {
        PShaderParameterValue* grown =
            (PShaderParameterValue*)PMemory::allocate((size_t)newCount * sizeof(PShaderParameterValue));
        if (grown == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        PShaderParameterValue* old = (PShaderParameterValue*)values;
        for (uint32_t i = 0; i < newCount; i++) {
            new (&grown[i]) PShaderParameterValue();
            if (i < count) {
                // Here the values change address, so a plain byte copy will not do: moveFrom
                // carries each one with its links into a freshly constructed element. This has to
                // happen before the old array is freed.
                grown[i].moveFrom(old[i]);
            }
        }
        PMemory::free(values);
        values = grown;
    }
    count = newCount;
    return PE_NO_ERROR;
}

PResult PShaderParameterGroup::copyFrom(const PShaderParameterGroup& source, PObject* owner,
                                        PLinkHandler* handler) {
    PResult result = setParameterCount(source.count, owner);
    // The count is settled first, and a failure there ends the loop before it starts. The two
    // groups may use different storage forms, since both are reached through form-neutral helpers.
    for (uint32_t i = 0; i < count && i < source.count && result == PE_NO_ERROR; i++) {
        const PShaderParameterValue* from = source.valueAt(i);
        // An empty source slot is skipped, so a value this group already has at that index stays.
        if (from == nullptr) {
            continue;
        }
        PShaderParameterValue* to = valueForWriting(i);
        result = to != nullptr ? to->copyFrom(*from, owner, handler) : PE_OUT_OF_MEMORY;
    }
    return result;
}

void PShaderParameterGroup::releaseLinks(PObject* owner) {
    // Works by index over either form and skips empty slots. It has to run while the values still
    // exist, so before the storage is freed.
    for (uint32_t i = 0; i < count; i++) {
        PShaderParameterValue* value = valueAt(i);
        if (value != nullptr) {
            value->releaseLinks(owner);
        }
    }
}

// For the contiguous form this equals the parameter count; for the pointer form it leaves out
// empty slots.
uint32_t PShaderParameterGroup::countPresentValues() const {
    uint32_t present = 0;
    for (uint32_t i = 0; i < count; i++) {
        present += valueAt(i) != nullptr ? 1 : 0;
    }
    return present;
}

PResult PShaderParameterGroup::loadParameters(PParser* parser, PObject* owner, uint32_t savedCount) {
    // Values are matched by position alone and savedCount is not used, so the data must hold as
    // many values as the group has, in the same order. The count must therefore be set before
    // loading.
    if (!individual) {
        for (uint32_t i = 0; i < count; i++) {
            const PResult result = ((PShaderParameterValue*)values)[i].load(parser, owner);
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
        return PE_NO_ERROR;
    }
    for (uint32_t n = 0; n < savedCount; n++) {
        // The slot comes from the file: one outside the group would be written past its slot array.
        int32_t slot = -1;
        // The tests run left to right, so the attribute is read only from an element of the right
        // type, and the slot is compared as unsigned only once it is known not to be negative. The
        // loop does not advance the parser itself; it relies on the value's load for that.
        if (parser->getCurrentElement() != &PShaderParameterValue::elementType ||
            !parser->getAttribute(PShaderParameterValue::attributeParameterID, &slot) || slot < 0 ||
            (uint32_t)slot >= count) {
            return PE_CORRUPT_DATA;
        }
        PShaderParameterValue* value = allocateValue();
        if (value == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        // Loading goes into a value that no slot holds yet, so a failure leaves the slot's
        // previous value in place. Links made before the failure are released here, as nothing
        // else could reach them afterwards.
        const PResult result = value->load(parser, owner);
        if (result != PE_NO_ERROR) {
            value->releaseLinks(owner);
            freeValue(value);
            return result;
        }
        // When two children name the same slot, the later one wins and the earlier value is
        // released.
        dropValue((uint32_t)slot, owner);
        ((PShaderParameterValue**)values)[slot] = value;
    }
    return PE_NO_ERROR;
}

PResult PShaderParameterGroup::saveParameters(PParser* writer) const {
    for (uint32_t i = 0; i < count; i++) {
        const PShaderParameterValue* value = valueAt(i);
        if (value != nullptr) {
            // The index is written with the value because empty slots are skipped: with values
            // only at 1 and 4, position alone could not tell where they belong. The first failure
            // ends the save.
            const PResult result = value->save(writer, (int32_t)i);
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
    }
    return PE_NO_ERROR;
}

} // namespace VRDX
