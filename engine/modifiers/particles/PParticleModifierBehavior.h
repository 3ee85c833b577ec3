#pragma once

#include <cstdint>

#include "engine/core/containers/PRegistry.h"
#include "engine/core/database/PObject.h"
#include "engine/scene/math/PVector3.h"
#include "engine/scene/math/PVector4.h"

namespace VRDX {

class PParticleModifierMixin;
class PRenderDataType;

// One row of a handler's parameter description (ten words; a null name ends the table). kind is
// PARAMETER_SOURCE or PARAMETER_TARGET, dataType an id of the data type table; only rows whose match word
// is PARAMETER_MATCHED take part in choosing a handler.
struct PParticleHandlerParameter {
    static constexpr uint32_t PARAMETER_SOURCE = 4;
    static constexpr uint32_t PARAMETER_TARGET = 8;
    static constexpr uint32_t PARAMETER_MATCHED = 3;

    const char* name;
    uint32_t flags;
    uint32_t kind;
    uint32_t size;
    uint32_t dataType;
    uint32_t match;
    uint32_t reserved[4];
};

/*
===============================================================================

    PParticleTypeHandler

    A named handler of how a behaviour element is emitted (emission
    types) or how an animation drives a stream (animation types),
    registered in one of the behaviour's two handler lists. A behaviour
    that is loaded picks, per element and per animation, the first listed
    handler whose name matches (ASCII case folded) and whose description
    agrees with the streams' data types; an unmatched name loads as null.
    The engine itself registers no handler. Destroying a handler takes it
    off both lists.

===============================================================================
*/
class PParticleTypeHandler {
public:
    explicit PParticleTypeHandler(const char* name) : name(name) {}
    virtual ~PParticleTypeHandler();
    PParticleTypeHandler(const PParticleTypeHandler&) = delete;
    PParticleTypeHandler& operator=(const PParticleTypeHandler&) = delete;

    virtual const PParticleHandlerParameter* getParameters() const = 0;

    const char* getName() const { return name; }
    PParticleTypeHandler* getNext() const { return next; }

private:
    friend class PParticleModifierBehavior;

    const char* name;
    PParticleTypeHandler* next = nullptr;

    using Registry = PRegistry<PParticleTypeHandler, &PParticleTypeHandler::next>;
};

// One particle stream of a behaviour: what the stream means, its two emission values (how a particle
// modifier reads them is its own affair; the generated modifiers take value 1 as the base and value 2 as
// the random spread), the element data type and the emission type handler (null when none).
struct PParticleBehaviorElement {
    const PRenderDataType* renderDataType;
    float emissionValue1[4];
    float emissionValue2[4];
    uint32_t dataType;
    PParticleTypeHandler* emissionType;
};

struct PParticleBehaviorAnimation {
    PParticleTypeHandler* animationType;
    const PRenderDataType* sourceRenderDataType;
    const PRenderDataType* targetRenderDataType;
    float animationValues[5][4];
    uint32_t animationDivsU;
    uint32_t animationDivsV;
};

struct PParticleSortMapping {
    const PRenderDataType* sourceRenderDataType;
    const PRenderDataType* targetRenderDataType;
};

/*
===============================================================================

    PParticleModifierBehavior

    The tunable values of one emitter, as a database object: force field,
    collision plane, coefficient of restitution, emission rate (particles
    per second), one behaviour element per particle stream, animations,
    and the sort set-up (sort key stream, sort type and sort mappings).
    Nothing in the engine reads the animations or the sort mappings; they
    are carried through load, save and copy unchanged.

    A new behaviour has force (0, -9.81, 0), plane (0, 1, 0, 0),
    restitution 0.9, rate 0 and sort type SORT_CAMERA_INC. A particle
    instance that holds a behaviour owns it (its parent link): the
    instance saves it inside its own element, copies it and deletes it;
    deleting the behaviour on its own detaches it from that instance.

    Scene files ("PARTICLEMODIFIERBEHAVIOR" under "XXX"): name
    (optional), forcefield, collisionPlane, coeffRestitution, emissionrate
    (the float's 32-bit pattern written as an integer), elementcount,
    animationcount (required), sortMappingCount, sortRenderDataType,
    sortType (the sort set-up is read only when all three are there), the
    object part, then elementcount "PARTICLEBEHAVIORELEMENT",
    animationcount "PARTICLEBEHAVIORANIMATION" and the
    "PARTICLESORTMAPPING" children. A missing required attribute or a
    child of the wrong kind is PE_CORRUPT_DATA; the arrays grow as the
    children arrive, so a count the file does not back allocates nothing
    (a shortfall is PE_CORRUPT_DATA too); children beyond what the
    behaviour reads are skipped whole. Unknown render data type and
    handler names load as null.

        PParticleModifierBehavior* behavior =
            PParticleModifierBehavior::createFromModifier(database, "Behavior", &smoke, &result);
        behavior->setEmissionRate(50.0f);

===============================================================================
*/
class PParticleModifierBehavior : public PObject {
public:
    enum SortType : uint32_t {
        SORT_NONE = 0,
        SORT_CAMERA_INC = 1,
        SORT_CAMERA_DEC = 2,
        SORT_DIRECT_INC = 3,
        SORT_DIRECT_DEC = 4,
    };

    PParticleModifierBehavior(PDatabase* database, const char* id) : PObject(database, id) {}
    ~PParticleModifierBehavior() override;

    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override;
    PResult save(PParser* writer) const override;
    PResult copyInto(PObject* target, PLinkHandler* handler) const override;

    // A behaviour under a name made unique from baseName, named after the modifier's record, with one
    // element per default emission record (render data type and both values; data type and handler 0).
    // Null with the creation's code.
    static PParticleModifierBehavior* createFromModifier(PDatabase* database, const char* baseName,
                                                         const PParticleModifierMixin* modifier, PResult* result);

    // Arrays: the first min(old, new) records stay, new ones are zero, 0 frees the array;
    // PE_OUT_OF_MEMORY keeps the old array.
    PResult setElementCount(uint32_t count);
    PResult setAnimationCount(uint32_t count);
    PResult setSortMappingCount(uint32_t count);
    uint32_t getElementCount() const { return elementCount; }
    uint32_t getAnimationCount() const { return animationCount; }
    uint32_t getSortMappingCount() const { return sortMappingCount; }
    PParticleBehaviorElement* getElement(uint32_t index) const {
        return index < elementCount ? &elements[index] : nullptr;
    }
    PParticleBehaviorAnimation* getAnimation(uint32_t index) const {
        return index < animationCount ? &animations[index] : nullptr;
    }
    PParticleSortMapping* getSortMapping(uint32_t index) const {
        return index < sortMappingCount ? &sortMappings[index] : nullptr;
    }

    // A pooled copy of the text; PE_NULL_POINTER for null (nothing changes), PE_OUT_OF_MEMORY.
    PResult setName(const char* text);
    const char* getName() const { return name; }

    PResult setForcefield(const PVector3& value) {
        forcefield = value;
        return PE_NO_ERROR;
    }
    PResult setCollisionPlane(const PVector4& value) {
        collisionPlane = value;
        return PE_NO_ERROR;
    }
    PResult setCoeffRestitution(float value) {
        coeffRestitution = value;
        return PE_NO_ERROR;
    }
    PResult setEmissionRate(float value) {
        emissionRate = value;
        return PE_NO_ERROR;
    }
    PResult setSortRenderDataType(const PRenderDataType* type) {
        sortRenderDataType = type;
        return PE_NO_ERROR;
    }
    PResult setSortType(uint32_t type) {
        sortType = type;
        return PE_NO_ERROR;
    }
    const PVector3& getForcefield() const { return forcefield; }
    PVector3* getForcefieldPointer() { return &forcefield; }
    const PVector4& getCollisionPlane() const { return collisionPlane; }
    PVector4* getCollisionPlanePointer() { return &collisionPlane; }
    float getCoeffRestitution() const { return coeffRestitution; }
    float getEmissionRate() const { return emissionRate; }
    const PRenderDataType* getSortRenderDataType() const { return sortRenderDataType; }
    uint32_t getSortType() const { return sortType; }

    // The handler lists. register: PE_NULL_POINTER for null, PE_DUPLICATE_NAME when the handler is listed;
    // unregister: PE_NOT_FOUND when it is not.
    static PResult registerEmissionType(PParticleTypeHandler* handler);
    static PResult unregisterEmissionType(PParticleTypeHandler* handler);
    static PResult registerAnimationType(PParticleTypeHandler* handler);
    static PResult unregisterAnimationType(PParticleTypeHandler* handler);
    static PParticleTypeHandler* getFirstEmissionType();
    static PParticleTypeHandler* getFirstAnimationType();
    // The handler a file's name and data types choose; null when none fits.
    static PParticleTypeHandler* findEmissionType(const char* name, uint32_t dataType);
    static PParticleTypeHandler* findAnimationType(const char* name, uint32_t sourceDataType,
                                                   uint32_t targetDataType);

    static PElementType staticType;    // "PARTICLEMODIFIERBEHAVIOR"
    static PElementType elementType;   // "PARTICLEBEHAVIORELEMENT"
    static PElementType animationType; // "PARTICLEBEHAVIORANIMATION"
    static PElementType sortMappingType; // "PARTICLESORTMAPPING"
    static void registerTypes();       // the four records, in that order

private:
    friend struct PParticleBehaviorFile;
    friend class PParticleTypeHandler;

    // The data type of the element whose stream is type; DATA_TYPE_NONE when none is.
    uint32_t findElementDataType(const PRenderDataType* type) const;

    PVector3 forcefield = PVector3(0.0f, -9.81f, 0.0f);
    PVector4 collisionPlane = PVector4(0.0f, 1.0f, 0.0f, 0.0f);
    float coeffRestitution = 0.9f;
    char* name = nullptr; // from the string pool
    float emissionRate = 0.0f;
    uint32_t elementCount = 0;
    PParticleBehaviorElement* elements = nullptr;
    uint32_t animationCount = 0;
    PParticleBehaviorAnimation* animations = nullptr;
    const PRenderDataType* sortRenderDataType = nullptr;
    uint32_t sortType = SORT_CAMERA_INC;
    uint32_t sortMappingCount = 0;
    PParticleSortMapping* sortMappings = nullptr;

    // The handler lists, newest first.
    static PParticleTypeHandler::Registry emissionTypes;
    static PParticleTypeHandler::Registry animationTypes;
    static PResult registerHandler(PParticleTypeHandler::Registry& registry, PParticleTypeHandler* handler);
    static PResult unregisterHandler(PParticleTypeHandler::Registry& registry, PParticleTypeHandler* handler);
};

} // namespace VRDX
