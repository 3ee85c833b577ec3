/*
 * Holds the description of a particle behaviour: physical constants plus arrays of elements,
 * animations and sort mappings, which can be seeded from a particle modifier, loaded, saved and
 * copied. The attribute tables tie file names to the index variables that load and save pass to
 * the parser. Emission and animation handlers live in two process-wide registries, and load turns
 * handler names into pointers through them, so handlers have to be registered before a file is
 * read. Loading runs in a fixed order, attributes, base class, elements, animations, mappings,
 * because animations are resolved against the elements already read, and save writes in the same
 * order.
 */
#include "engine/modifiers/particles/PParticleModifierBehavior.h"

#include <bit>
#include <cstring>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PParser.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/modifiers/particles/PParticleModifierNetworkInstance.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PSceneFileValues.h"
#include "engine/render/shading/PRenderStateNames.h"

namespace VRDX {

namespace {

// Attribute indices, shared by all behaviours in the process. The descriptor tables below hold
// their addresses, so a variable must stay paired with its row: swapping two would make load and
// save use the wrong attribute under a valid name.
int32_t fileName = 0;
int32_t fileForcefield = 0;
int32_t fileCollisionPlane = 0;
int32_t fileCoeffRestitution = 0;
int32_t fileEmissionRate = 0;
int32_t fileElementCount = 0;
int32_t fileAnimationCount = 0;
int32_t fileSortMappingCount = 0;
int32_t fileSortRenderDataType = 0;
int32_t fileSortType = 0;
int32_t fileElementRenderDataType = 0;
int32_t fileElementDataType = 0;
int32_t fileElementEmissionType = 0;
int32_t fileElementValue1 = 0;
int32_t fileElementValue2 = 0;
int32_t fileAnimationType = 0;
int32_t fileAnimationSource = 0;
int32_t fileAnimationTarget = 0;
int32_t fileAnimationValues[5] = {};
int32_t fileAnimationDivsU = 0;
int32_t fileAnimationDivsV = 0;
int32_t fileMappingSource = 0;
int32_t fileMappingTarget = 0;

// The rows must agree with the C++ types used in load and save. The emission rate is declared as
// an integer although the member is a float, because the file carries the float's bit pattern; see
// the bit_cast in load and save.
const PAttributeDescriptor behaviorAttributes[] = {
    {"name", &fileName, ATTRIBUTE_TEXT},
    {"forcefield", &fileForcefield, ATTRIBUTE_FLOAT3},
    {"collisionPlane", &fileCollisionPlane, ATTRIBUTE_FLOAT4},
    {"coeffRestitution", &fileCoeffRestitution, ATTRIBUTE_FLOAT},
    {"emissionrate", &fileEmissionRate, ATTRIBUTE_INT},
    {"elementcount", &fileElementCount, ATTRIBUTE_INT},
    {"animationcount", &fileAnimationCount, ATTRIBUTE_INT},
    {"sortMappingCount", &fileSortMappingCount, ATTRIBUTE_INT},
    {"sortRenderDataType", &fileSortRenderDataType, ATTRIBUTE_TEXT},
    {"sortType", &fileSortType, ATTRIBUTE_TEXT},
};
const PAttributeDescriptor elementAttributes[] = {
    {"renderdatatype", &fileElementRenderDataType, ATTRIBUTE_TEXT},
    {"datatype", &fileElementDataType, ATTRIBUTE_INT},
    {"emissiontype", &fileElementEmissionType, ATTRIBUTE_TEXT},
    {"emissionvalue1", &fileElementValue1, ATTRIBUTE_FLOAT4},
    {"emissionvalue2", &fileElementValue2, ATTRIBUTE_FLOAT4},
};
// The row types fix how much a read delivers: each animationValue row is a FLOAT4 and fills one
// row of the record's animationValues, so the five indices and the loops to 5 in load and save
// have to change together.
const PAttributeDescriptor animationAttributes[] = {
    {"animationtype", &fileAnimationType, ATTRIBUTE_TEXT},
    {"sourcerenderdatatype", &fileAnimationSource, ATTRIBUTE_TEXT},
    {"targetrenderdatatype", &fileAnimationTarget, ATTRIBUTE_TEXT},
    {"animationValue1", &fileAnimationValues[0], ATTRIBUTE_FLOAT4},
    {"animationValue2", &fileAnimationValues[1], ATTRIBUTE_FLOAT4},
    {"animationValue3", &fileAnimationValues[2], ATTRIBUTE_FLOAT4},
    {"animationValue4", &fileAnimationValues[3], ATTRIBUTE_FLOAT4},
    {"animationValue5", &fileAnimationValues[4], ATTRIBUTE_FLOAT4},
    {"animationDivsU", &fileAnimationDivsU, ATTRIBUTE_INT},
    {"animationDivsV", &fileAnimationDivsV, ATTRIBUTE_INT},
};
const PAttributeDescriptor mappingAttributes[] = {
    {"sourcerenderdatatype", &fileMappingSource, ATTRIBUTE_TEXT},
    {"targetrenderdatatype", &fileMappingTarget, ATTRIBUTE_TEXT},
};

// Used in both directions: load looks a value up by name, save a name by value. The row with the
// null name closes the table, so new sort types go above it.
const PEnumName sortTypeNames[] = {
    {"NONE", PParticleModifierBehavior::SORT_NONE},
    {"CAMERA_INC", PParticleModifierBehavior::SORT_CAMERA_INC},
    {"CAMERA_DEC", PParticleModifierBehavior::SORT_CAMERA_DEC},
    {"DIRECT_INC", PParticleModifierBehavior::SORT_DIRECT_INC},
    {"DIRECT_DEC", PParticleModifierBehavior::SORT_DIRECT_DEC},
    {nullptr, PParticleModifierBehavior::SORT_NONE},
};

// Compares two texts without regard to the case of A to Z; other bytes must be identical. Both
// pointers must be non-null. Texts of different length end at the shorter one's terminator, since
// 0 differs from the other character: "Fade" equals "FADE", but "Fade" and "FadeIn" part at 0
// against 'i'.
bool equalsFolded(const char* a, const char* b) {
    for (;; a++, b++) {
        const char ca = (*a >= 'A' && *a <= 'Z') ? (char)(*a - 'A' + 'a') : *a;
        const char cb = (*b >= 'A' && *b <= 'Z') ? (char)(*b - 'A' + 'a') : *b;
        if (ca != cb) {
            return false;
        }
        if (ca == 0) {
            return true;
        }
    }
}

// Resizes a plain array: the first min(old, new) records stay, the rest are zero, 0 frees it.
template <typename T> PResult resizeArray(T*& array, uint32_t& count, uint32_t wanted) {
    // The new block is complete before the old one is freed, so running out of memory leaves array
    // and count as they were. A fresh block is taken even for an unchanged count, which makes
    // earlier pointers into the array stale. Records are moved as bytes and no constructor or
    // destructor runs, so T has to stay a plain type for which all zero bits is a valid empty
    // record.
    T* grown = nullptr;
    if (wanted != 0) {
        grown = (T*)PMemory::allocate((size_t)wanted * sizeof(T));
        if (grown == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        const uint32_t kept = count < wanted ? count : wanted;
        // An empty array may be a null pointer, which must not reach memcpy. Growing from 3 to 5
        // copies 3 records and zeroes 2; shrinking from 5 to 2 copies 2 and zeroes none.
        if (kept != 0) {
            std::memcpy((void*)grown, (const void*)array, (size_t)kept * sizeof(T));
        }
        std::memset((void*)(grown + kept), 0, (size_t)(wanted - kept) * sizeof(T));
    }
    PMemory::free(array);
    array = grown;
    count = wanted;
    return PE_NO_ERROR;
}

// The parser reports the end of an element as the pseudo type in place of a real element type. The
// skipping and loading code relies on this to tell a closing step from a new child.
bool isAtEnd(const PParser* parser) {
    return parser->getCurrentElement() == PElementType::getPseudoType();
}

// From an element: past everything below it, onto the element after it. False when the input ends.
bool skipElementWithChildren(PParser* parser) {
    // The depth counts open elements, beginning with the one the parser stands on. With a single
    // child it goes 1, 2 at the child, 1 at the child's end and 0 at the element's own end, where
    // the loop stops.
    uint32_t depth = 1;
    while (depth > 0) {
        if (!parser->nextElement(true)) {
            return false;
        }
        depth = isAtEnd(parser) ? depth - 1 : depth + 1;
    }
    // The last step leaves the element's own end. Standing on an end marker afterwards also counts
    // as success, as that is the normal place to be after the last child of a parent.
    return parser->nextElement(true) || isAtEnd(parser);
}

// A render data type attribute: the registered type of the name, null for an unknown name; false when
// the attribute is absent.
bool readRenderDataType(PParser* parser, int32_t index, const PRenderDataType** type) {
    // On a false return the caller's pointer is not touched, so a field in a freshly zeroed record
    // stays null and callers can ignore the result for optional attributes.
    const char* text = nullptr;
    if (!parser->readStringAttribute(index, &text)) {
        return false;
    }
    *type = text != nullptr ? PRenderDataType::find(text) : nullptr;
    // An unknown name still gives true, with a null type: the result tells whether the attribute
    // is there, not whether the name was found. The sort set-up in load depends on that
    // distinction.
    return true;
}

// The cast keeps the bit pattern, so a value above 2147483647 is written as a negative number:
// 4294967295 becomes -1. Load casts data types and divisions back to unsigned and so gets the same
// value again.
PResult writeInt(PParser* writer, int32_t index, uint32_t value) {
    const int32_t out = (int32_t)value;
    return writer->writeAttribute(index, ATTRIBUTE_INT, &out);
}

// A null type writes no attribute and counts as success. That matches readRenderDataType, which
// leaves the pointer null when the attribute is absent.
PResult writeTypeName(PParser* writer, int32_t index, const PRenderDataType* type) {
    return type != nullptr ? writer->writeAttribute(index, ATTRIBUTE_TEXT, type->getName()) : PE_NO_ERROR;
}

} // namespace

PElementType PParticleModifierBehavior::staticType("PARTICLEMODIFIERBEHAVIOR",
                                                   &PObject::createFunction<PParticleModifierBehavior>,
                                                   &PObject::staticType, behaviorAttributes);
// The three child types have no create function and no base type: they describe records inside a
// behaviour's arrays, not objects of their own. Load recognises a child by comparing the parser's
// current type with the address of these objects.
PElementType PParticleModifierBehavior::elementType("PARTICLEBEHAVIORELEMENT", nullptr, nullptr,
                                                    elementAttributes);
PElementType PParticleModifierBehavior::animationType("PARTICLEBEHAVIORANIMATION", nullptr, nullptr,
                                                      animationAttributes);
PElementType PParticleModifierBehavior::sortMappingType("PARTICLESORTMAPPING", nullptr, nullptr,
                                                        mappingAttributes);

// The child types are registered along with the behaviour type, since a behaviour element cannot
// be read or written without them.
void PParticleModifierBehavior::registerTypes() {
    staticType.registerType();
    elementType.registerType();
    animationType.registerType();
    sortMappingType.registerType();
}

// Handlers.

PParticleTypeHandler::~PParticleTypeHandler() {
    (void)PParticleModifierBehavior::unregisterEmissionType(this);
    (void)PParticleModifierBehavior::unregisterAnimationType(this);
}

// With constinit both registries are ready before any dynamic initialisation runs, so a handler
// that is a static object in another source file can register itself from its constructor,
// whatever the order of initialisation between files.
constinit PParticleTypeHandler::Registry PParticleModifierBehavior::emissionTypes;  // registration
constinit PParticleTypeHandler::Registry PParticleModifierBehavior::animationTypes; // registration

// Duplicates are judged by address, not by name, so several handlers may share a name and serve
// different data types. The newest goes to the front, and the find methods walk from there, so it
// wins over an older handler that fits equally well. The registry does not own the handler.
PResult PParticleModifierBehavior::registerHandler(PParticleTypeHandler::Registry& registry,
                                                   PParticleTypeHandler* handler) {
    if (handler == nullptr) {
        return PE_NULL_POINTER;
    }
    if (registry.contains(handler)) {
        return PE_DUPLICATE_NAME;
    }
    registry.pushFront(handler);
    return PE_NO_ERROR;
}

// A handler that is not in the registry gives PE_NOT_FOUND and changes nothing. The handler's
// destructor counts on this: it tries both registries without knowing which one holds it and drops
// the results.
PResult PParticleModifierBehavior::unregisterHandler(PParticleTypeHandler::Registry& registry,
                                                     PParticleTypeHandler* handler) {
    return registry.remove(handler) ? PE_NO_ERROR : PE_NOT_FOUND;
}

PResult PParticleModifierBehavior::registerEmissionType(PParticleTypeHandler* handler) {
    return registerHandler(emissionTypes, handler);
}

PResult PParticleModifierBehavior::unregisterEmissionType(PParticleTypeHandler* handler) {
    return unregisterHandler(emissionTypes, handler);
}

PResult PParticleModifierBehavior::registerAnimationType(PParticleTypeHandler* handler) {
    return registerHandler(animationTypes, handler);
}

PResult PParticleModifierBehavior::unregisterAnimationType(PParticleTypeHandler* handler) {
    return unregisterHandler(animationTypes, handler);
}

PParticleTypeHandler* PParticleModifierBehavior::getFirstEmissionType() {
    return emissionTypes.getFirst();
}

PParticleTypeHandler* PParticleModifierBehavior::getFirstAnimationType() {
    return animationTypes.getFirst();
}

// A handler fits when its name matches regardless of case and at least one of its matched
// parameter rows has the data type. One without matched rows is therefore not found. If the name
// fits but the type does not, the search goes on, as a later handler may bear the same name. A
// null name gives null.
PParticleTypeHandler* PParticleModifierBehavior::findEmissionType(const char* name, uint32_t dataType) {
    for (PParticleTypeHandler* handler = emissionTypes.getFirst(); name != nullptr && handler != nullptr;
         handler = handler->getNext()) {
        if (handler->getName() == nullptr || !equalsFolded(handler->getName(), name)) {
            continue;
        }
        for (const PParticleHandlerParameter* row = handler->getParameters(); row != nullptr && row->name != nullptr;
             row++) {
            if (row->match == PParticleHandlerParameter::PARAMETER_MATCHED && row->dataType == dataType) {
                return handler;
            }
        }
    }
    return nullptr;
}

// Unlike the emission search, where one fitting row is enough, here no matched row may disagree.
// Matched source rows are held against the source type and matched target rows against the target
// type; rows of another kind have no say.
PParticleTypeHandler* PParticleModifierBehavior::findAnimationType(const char* name, uint32_t sourceDataType,
                                                                  uint32_t targetDataType) {
    for (PParticleTypeHandler* handler = animationTypes.getFirst(); name != nullptr && handler != nullptr;
         handler = handler->getNext()) {
        if (handler->getName() == nullptr || !equalsFolded(handler->getName(), name)) {
            continue;
        }
        // Starting from true means that a handler without a parameter table, or without matched
        // source and target rows, accepts any pair of types. The loop condition tests agrees, so
        // the first row that disagrees ends the check and a later row cannot turn it back.
        bool agrees = true;
        for (const PParticleHandlerParameter* row = handler->getParameters();
             agrees && row != nullptr && row->name != nullptr; row++) {
            if (row->match != PParticleHandlerParameter::PARAMETER_MATCHED) {
                continue;
            }
            if (row->kind == PParticleHandlerParameter::PARAMETER_SOURCE) {
                agrees = row->dataType == sourceDataType;
            } else if (row->kind == PParticleHandlerParameter::PARAMETER_TARGET) {
                agrees = row->dataType == targetDataType;
            }
        }
        if (agrees) {
            return handler;
        }
    }
    return nullptr;
}

// The behaviour.

PParticleModifierBehavior::~PParticleModifierBehavior() {
    // The instance that owns this behaviour forgets it.
    if (PParticleModifierNetworkInstance* owner = castTo<PParticleModifierNetworkInstance>(getParentObject())) {
        owner->forgetBehavior(this);
    }
    // The name came from the string pool and goes back there, while the arrays came from PMemory.
    // The render data types and handlers that the records point to are not owned and are left
    // alone.
    PStringPool::get().free(name);
    PMemory::free(elements);
    PMemory::free(animations);
    PMemory::free(sortMappings);
}

// The copy is made before the old name is freed. A failed copy therefore keeps the old name, and
// passing the behaviour's own current name works, because the text is still alive while it is
// copied.
PResult PParticleModifierBehavior::setName(const char* text) {
    if (text == nullptr) {
        return PE_NULL_POINTER;
    }
    char* copy = PStringPool::get().copyText(text);
    if (copy == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    PStringPool::get().free(name);
    name = copy;
    return PE_NO_ERROR;
}

// Added elements are all zero: null render data type, null handler, data type 0 and zero values.
// Pointers to elements taken before the call must not be used after it. The two setters below
// behave the same way for their arrays.
PResult PParticleModifierBehavior::setElementCount(uint32_t count) {
    return resizeArray(elements, elementCount, count);
}

PResult PParticleModifierBehavior::setAnimationCount(uint32_t count) {
    return resizeArray(animations, animationCount, count);
}

PResult PParticleModifierBehavior::setSortMappingCount(uint32_t count) {
    return resizeArray(sortMappings, sortMappingCount, count);
}

// The first element with this render data type decides, even if a later one repeats it.
// DATA_TYPE_NONE means that no element carries it.
uint32_t PParticleModifierBehavior::findElementDataType(const PRenderDataType* type) const {
    for (uint32_t i = 0; i < elementCount; i++) {
        if (elements[i].renderDataType == type) {
            return elements[i].dataType;
        }
    }
    return DATA_TYPE_NONE;
}

// Builds a behaviour from a modifier's defaults. Two names are involved: the database object gets
// a unique one made from baseName, or from "Behavior" when that is null, while the behaviour's own
// name is taken from the modifier record if it has one. Failure returns null with the reason in
// result; on success the caller receives the object from release().
PParticleModifierBehavior* PParticleModifierBehavior::createFromModifier(PDatabase* database, const char* baseName,
                                                                         const PParticleModifierMixin* modifier,
                                                                         PResult* result) {
    if (database == nullptr || modifier == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    PUniqueName unique(database, "%s", baseName != nullptr ? baseName : "Behavior");
    if (unique.getName() == nullptr) {
        setResult(result, unique.getResult());
        return nullptr;
    }
    PResult made = PE_NO_ERROR;
    POwner<PParticleModifierBehavior> behavior(database->createObject<PParticleModifierBehavior>(unique.getName(),
                                                                                                 &made));
    if (behavior == nullptr) {
        // A null object without a reported error is passed on as out of memory, so the caller does
        // not see null together with PE_NO_ERROR.
        setResult(result, made != PE_NO_ERROR ? made : PE_OUT_OF_MEMORY);
        return nullptr;
    }
    const PModifier* record = modifier->getModifier();
    if (record != nullptr && record->getName() != nullptr) {
        made = behavior->setName(record->getName());
    }
    // The array has to reach its full size before the copy loop below, which writes straight into
    // it by index.
    if (made == PE_NO_ERROR) {
        made = behavior->setElementCount(modifier->getDefaultCount());
    }
    if (made != PE_NO_ERROR) {
        setResult(result, made);
        return nullptr;
    }
    for (uint32_t i = 0; i < modifier->getDefaultCount(); i++) {
        const PParticleEmission& emission = modifier->getDefaults()[i];
        // The setter has zeroed the record, so whatever is not copied here stays zero or null. The
        // copy sizes come from the destination arrays, so the emission's arrays must be at least
        // as large.
        PParticleBehaviorElement& element = behavior->elements[i];
        element.renderDataType = emission.renderDataType;
        std::memcpy(element.emissionValue1, emission.value1, sizeof(element.emissionValue1));
        std::memcpy(element.emissionValue2, emission.value2, sizeof(element.emissionValue2));
    }
    setResult(result, PE_NO_ERROR);
    return behavior.release();
}

// Scene files.

// Reads one kind of child: count elements of type, each through read; the array grows as they arrive.
// PE_CORRUPT_DATA for a child of another kind (also when the children end early).
struct PParticleBehaviorFile {
    template <typename T, typename Read>
    static PResult readChildren(PParser* parser, const PElementType* type, uint32_t claimed, T*& array,
                                uint32_t& count, Read read) {
        // The array is emptied first, so loading into a filled behaviour replaces its records
        // instead of adding to them. With claimed at 0 that is all that happens, and the parser
        // does not move.
        PResult result = resizeArray(array, count, 0);
        uint32_t capacity = 0;
        uint32_t loaded = 0;
        while (result == PE_NO_ERROR && loaded < claimed) {
            if (parser->getCurrentElement() != type) {
                result = PE_CORRUPT_DATA;
                break;
            }
            // Memory follows the children that arrive and not the number claimed in the file. The
            // local grown tells resizeArray how many records to keep; loaded equals the old
            // capacity here, so the whole old block is carried over.
            if (loaded == capacity) {
                capacity = nextListCapacity(capacity, claimed);
                uint32_t grown = loaded;
                result = resizeArray(array, grown, capacity);
                if (result != PE_NO_ERROR) {
                    break;
                }
            }
            // The record is still zero when read receives it, so read can leave optional fields
            // alone. When read fails, loaded is not raised and the half-filled record falls away
            // in the trim below.
            result = read(array[loaded]);
            if (result == PE_NO_ERROR) {
                // The two steps below assume a child without children of its own: the first
                // reaches its end, the second the next sibling or the parent's end. After the last
                // child the parser thus stands on the parent's end marker.
                loaded++;
                // Past the child's end onto the next element; input that ends here is cut short.
                if (!parser->nextElement(true) || !parser->nextElement(true)) {
                    result = PE_CORRUPT_DATA;
                }
            }
        }
        // What was read stays; the count covers exactly that.
        uint32_t held = capacity;
        const PResult trimmed = resizeArray(array, held, loaded);
        count = held;
        return result != PE_NO_ERROR ? result : trimmed;
    }
};

// Loading is not all or nothing: after an error, what was already taken over stays in the
// behaviour. The behaviour's own attributes are read before PObject::load, after which the parser
// is expected to stand on the first child or on the end of this element.
PResult PParticleModifierBehavior::load(PParser* parser) {
    const char* text = nullptr;
    if (parser->readStringAttribute(fileName, &text) && text != nullptr) {
        const PResult result = setName(text);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    float force[3];
    float plane[4];
    float restitution = 0.0f;
    int32_t rateBits = 0;
    uint32_t claimedElements = 0;
    uint32_t claimedAnimations = 0;
    // These six attributes are required. They go into locals first, so a missing one returns
    // before the forces, plane, restitution or rate are changed; the name may already be the new
    // one.
    if (!parser->getAttribute(fileForcefield, force) || !parser->getAttribute(fileCollisionPlane, plane) ||
        !parser->getAttribute(fileCoeffRestitution, &restitution) || !parser->getAttribute(fileEmissionRate, &rateBits) ||
        !readFileCount(parser, fileElementCount, &claimedElements) ||
        !readFileCount(parser, fileAnimationCount, &claimedAnimations)) {
        return PE_CORRUPT_DATA;
    }
    forcefield = PVector3(force[0], force[1], force[2]);
    collisionPlane = PVector4(plane[0], plane[1], plane[2], plane[3]);
    coeffRestitution = restitution;
    // The integer holds the bits of a float and is not a number to convert. A rate of 1.0 is
    // stored as 1065353216; a plain cast would turn that into a rate of about a billion.
    emissionRate = std::bit_cast<float>(rateBits);

    // The sort set-up only with all three of its attributes.
    uint32_t claimedMappings = 0;
    const char* sortTypeName = nullptr;
    const PRenderDataType* sortStream = nullptr;
    const bool sorted = readFileCount(parser, fileSortMappingCount, &claimedMappings) &&
                        parser->readStringAttribute(fileSortType, &sortTypeName) && sortTypeName != nullptr &&
                        readRenderDataType(parser, fileSortRenderDataType, &sortStream);
    // Present is enough here: an unknown render data type name still gives a sort set-up, with a
    // null stream. If an attribute is absent, the sort members and mappings keep the values they
    // had before the load.
    if (sorted) {
        sortRenderDataType = sortStream;
        sortType = findEnumValueByName(sortTypeNames, sortTypeName);
    } else {
        claimedMappings = 0;
    }

    PResult result = PObject::load(parser);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Elements come before animations, as the animation reader asks findElementDataType for the
    // types of its source and target. Data type and both values are required in each element;
    // render data type and handler may be missing.
    result = PParticleBehaviorFile::readChildren(
        parser, &elementType, claimedElements, elements, elementCount, [parser](PParticleBehaviorElement& element) {
            int32_t dataType = 0;
            if (!parser->getAttribute(fileElementDataType, &dataType) ||
                !parser->getAttribute(fileElementValue1, element.emissionValue1) ||
                !parser->getAttribute(fileElementValue2, element.emissionValue2)) {
                return PE_CORRUPT_DATA;
            }
            element.dataType = (uint32_t)dataType;
            (void)readRenderDataType(parser, fileElementRenderDataType, &element.renderDataType);
            const char* handlerName = nullptr;
            // The search needs element.dataType, so that is set first. A name that no registered
            // handler fits gives null without an error, and a later save then leaves the attribute
            // out.
            if (parser->readStringAttribute(fileElementEmissionType, &handlerName)) {
                element.emissionType = findEmissionType(handlerName, element.dataType);
            }
            return PE_NO_ERROR;
        });
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = PParticleBehaviorFile::readChildren(
        parser, &animationType, claimedAnimations, animations, animationCount,
        [this, parser](PParticleBehaviorAnimation& animation) {
            for (uint32_t v = 0; v < 5; v++) {
                if (!parser->getAttribute(fileAnimationValues[v], animation.animationValues[v])) {
                    return PE_CORRUPT_DATA;
                }
            }
            int32_t divsU = 0;
            int32_t divsV = 0;
            if (!parser->getAttribute(fileAnimationDivsU, &divsU) || !parser->getAttribute(fileAnimationDivsV, &divsV)) {
                return PE_CORRUPT_DATA;
            }
            animation.animationDivsU = (uint32_t)divsU;
            animation.animationDivsV = (uint32_t)divsV;
            (void)readRenderDataType(parser, fileAnimationSource, &animation.sourceRenderDataType);
            (void)readRenderDataType(parser, fileAnimationTarget, &animation.targetRenderDataType);
            const char* handlerName = nullptr;
            if (parser->readStringAttribute(fileAnimationType, &handlerName)) {
                // The file stores no data types for an animation; they come from the elements with
                // the same render data type. A source that no element has gives DATA_TYPE_NONE,
                // which a handler with a matched source row of a real data type refuses.
                animation.animationType = findAnimationType(handlerName,
                                                            findElementDataType(animation.sourceRenderDataType),
                                                            findElementDataType(animation.targetRenderDataType));
            }
            return PE_NO_ERROR;
        });
    if (result != PE_NO_ERROR) {
        return result;
    }
    if (sorted) {
        // Both names are optional and this reader cannot fail, so errors here come from a wrong
        // child type, input cut short or lack of memory.
        result = PParticleBehaviorFile::readChildren(parser, &sortMappingType, claimedMappings, sortMappings,
                                                     sortMappingCount, [parser](PParticleSortMapping& mapping) {
                                                         (void)readRenderDataType(parser, fileMappingSource,
                                                                                  &mapping.sourceRenderDataType);
                                                         (void)readRenderDataType(parser, fileMappingTarget,
                                                                                  &mapping.targetRenderDataType);
                                                         return PE_NO_ERROR;
                                                     });
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    // Children the behaviour does not read (mappings without the sort set-up, more than the counts say) are
    // passed over whole, so the reader ends on the end of this element.
    while (parser->getCurrentElement() != nullptr && !isAtEnd(parser)) {
        // Surplus children are passed over only after the last kind that was read. With an
        // elementcount of 2, a third element is skipped if no animations or mappings are claimed;
        // if an animation is claimed, readChildren meets the element in its place and returns
        // PE_CORRUPT_DATA.
        if (!skipElementWithChildren(parser)) {
            return PE_CORRUPT_DATA;
        }
    }
    return PE_NO_ERROR;
}

// Every step runs only while result is PE_NO_ERROR, so the first failure stops the writing and is
// the one returned; what was written before it stays in the output. The attributes go out before
// the child elements, as load expects them.
PResult PParticleModifierBehavior::save(PParser* writer) const {
    PResult result = name != nullptr ? writer->writeAttribute(fileName, ATTRIBUTE_TEXT, name) : PE_NO_ERROR;
    if (result == PE_NO_ERROR) {
        const float force[3] = {forcefield.x, forcefield.y, forcefield.z};
        result = writer->writeAttribute(fileForcefield, ATTRIBUTE_FLOAT3, force);
    }
    if (result == PE_NO_ERROR) {
        const float plane[4] = {collisionPlane.x, collisionPlane.y, collisionPlane.z, collisionPlane.w};
        result = writer->writeAttribute(fileCollisionPlane, ATTRIBUTE_FLOAT4, plane);
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(fileCoeffRestitution, ATTRIBUTE_FLOAT, &coeffRestitution);
    }
    if (result == PE_NO_ERROR) {
        // Writes the bits of the float, the counterpart of the bit_cast in load, so the rate comes
        // back exactly, without rounding through text.
        const int32_t rateBits = std::bit_cast<int32_t>(emissionRate);
        result = writer->writeAttribute(fileEmissionRate, ATTRIBUTE_INT, &rateBits);
    }
    if (result == PE_NO_ERROR) {
        // The three counts must match the number of children written below, since load reads
        // exactly that many of each kind before it expects the next.
        result = writeInt(writer, fileElementCount, elementCount);
    }
    if (result == PE_NO_ERROR) {
        result = writeInt(writer, fileAnimationCount, animationCount);
    }
    if (result == PE_NO_ERROR) {
        result = writeInt(writer, fileSortMappingCount, sortMappingCount);
    }
    if (result == PE_NO_ERROR) {
        result = writer->writeAttribute(fileSortType, ATTRIBUTE_TEXT, findEnumNameByValue(sortTypeNames, sortType));
    }
    if (result == PE_NO_ERROR) {
        result = writeTypeName(writer, fileSortRenderDataType, sortRenderDataType);
    }
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    for (uint32_t i = 0; i < elementCount && result == PE_NO_ERROR; i++) {
        const PParticleBehaviorElement& element = elements[i];
        result = writer->beginElement(&elementType);
        if (result == PE_NO_ERROR) {
            result = writeTypeName(writer, fileElementRenderDataType, element.renderDataType);
        }
        // Without a handler the attribute is left out, and load then keeps the null from the
        // zeroed record. The handler is stored by name because its address means nothing in
        // another run.
        if (result == PE_NO_ERROR && element.emissionType != nullptr) {
            result = writer->writeAttribute(fileElementEmissionType, ATTRIBUTE_TEXT, element.emissionType->getName());
        }
        if (result == PE_NO_ERROR) {
            result = writeInt(writer, fileElementDataType, element.dataType);
        }
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(fileElementValue1, ATTRIBUTE_FLOAT4, element.emissionValue1);
        }
        if (result == PE_NO_ERROR) {
            result = writer->writeAttribute(fileElementValue2, ATTRIBUTE_FLOAT4, element.emissionValue2);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    for (uint32_t a = 0; a < animationCount && result == PE_NO_ERROR; a++) {
        const PParticleBehaviorAnimation& animation = animations[a];
        result = writer->beginElement(&animationType);
        if (result == PE_NO_ERROR && animation.animationType != nullptr) {
            result = writer->writeAttribute(fileAnimationType, ATTRIBUTE_TEXT, animation.animationType->getName());
        }
        if (result == PE_NO_ERROR) {
            result = writeTypeName(writer, fileAnimationSource, animation.sourceRenderDataType);
        }
        if (result == PE_NO_ERROR) {
            result = writeTypeName(writer, fileAnimationTarget, animation.targetRenderDataType);
        }
        for (uint32_t v = 0; v < 5 && result == PE_NO_ERROR; v++) {
            result = writer->writeAttribute(fileAnimationValues[v], ATTRIBUTE_FLOAT4, animation.animationValues[v]);
        }
        if (result == PE_NO_ERROR) {
            result = writeInt(writer, fileAnimationDivsU, animation.animationDivsU);
        }
        if (result == PE_NO_ERROR) {
            result = writeInt(writer, fileAnimationDivsV, animation.animationDivsV);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    // Mappings come last, as load looks for them only after the animations. They have no values of
    // their own, just the two type names, and a null one is left out.
    for (uint32_t m = 0; m < sortMappingCount && result == PE_NO_ERROR; m++) {
        result = writer->beginElement(&sortMappingType);
        if (result == PE_NO_ERROR) {
            result = writeTypeName(writer, fileMappingSource, sortMappings[m].sourceRenderDataType);
        }
        if (result == PE_NO_ERROR) {
            result = writeTypeName(writer, fileMappingTarget, sortMappings[m].targetRenderDataType);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    return result;
}

PResult PParticleModifierBehavior::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PParticleModifierBehavior* copy = castTo<PParticleModifierBehavior>(target);
    // A target that is not a behaviour gets the base class part only, and this counts as success.
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    // The copy needs its own text, as both destructors free their name. If the source has no name,
    // the target keeps the one it has.
    if (name != nullptr) {
        result = copy->setName(name);
    }
    copy->forcefield = forcefield;
    copy->collisionPlane = collisionPlane;
    copy->coeffRestitution = coeffRestitution;
    copy->emissionRate = emissionRate;
    copy->sortRenderDataType = sortRenderDataType;
    copy->sortType = sortType;
    if (result == PE_NO_ERROR) {
        result = copy->setElementCount(elementCount);
    }
    if (result == PE_NO_ERROR) {
        result = copy->setAnimationCount(animationCount);
    }
    if (result == PE_NO_ERROR) {
        result = copy->setSortMappingCount(sortMappingCount);
    }
    // The loops below index the target's arrays up to the source's counts, so they may run only
    // once all three arrays have been resized.
    if (result != PE_NO_ERROR) {
        return result;
    }
    // Records are assigned whole, so source and copy point to the same render data types and
    // handlers. That is fine for the destructors, since neither behaviour frees them.
    for (uint32_t i = 0; i < elementCount; i++) {
        copy->elements[i] = elements[i];
    }
    for (uint32_t a = 0; a < animationCount; a++) {
        copy->animations[a] = animations[a];
    }
    for (uint32_t m = 0; m < sortMappingCount; m++) {
        copy->sortMappings[m] = sortMappings[m];
    }
    return PE_NO_ERROR;
}

} // namespace VRDX
