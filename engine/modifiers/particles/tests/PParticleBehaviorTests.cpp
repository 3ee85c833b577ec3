// Particle behaviours: every field through both scene codecs, the file's claims against its children, the sort
// set-up's three attributes, handler choice, the array resizes and behaviours made from a particle modifier.

#include <cstring>
#include <string>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/modifiers/particles/PParticleModifierBehavior.h"
#include "engine/modifiers/particles/PParticleStreamTypes.h"
#include "engine/modifiers/particles/tests/ParticleTest.h"

namespace VRDX::Testing {

namespace {

using Behavior = PParticleModifierBehavior;

// A behaviour with every field away from its default.
void fill(Behavior* behavior) {
    // A failed ASSERT returns from fill alone and not from the test that called it, so the test
    // then goes on with a half-filled behaviour and expectFilled reports the rest.
    ASSERT_EQ(behavior->setName("Smoke"), PE_NO_ERROR);
    (void)behavior->setForcefield(PVector3(1.0f, 2.0f, 3.0f));
    (void)behavior->setCollisionPlane(PVector4(0.0f, 0.0f, 1.0f, -2.0f));
    (void)behavior->setCoeffRestitution(0.5f);
    (void)behavior->setEmissionRate(50.0f);
    (void)behavior->setSortType(Behavior::SORT_CAMERA_DEC);
    (void)behavior->setSortRenderDataType(&PParticleStreamTypes::lifetime);
    // The count has to be set before the records are written: getElement gives null for an index
    // at or past the count, and the lines below write straight through the pointer. The second
    // record has no stream, so a null stream reference takes part in the round trip as well.
    ASSERT_EQ(behavior->setElementCount(2), PE_NO_ERROR);
    *behavior->getElement(0) = {&PParticleStreamTypes::position, {1, 2, 3, 4}, {5, 6, 7, 8}, DATA_TYPE_FLOAT3, nullptr};
    *behavior->getElement(1) = {nullptr, {-1, 0, 0, 0}, {0, 0, 0, 0.25f}, DATA_TYPE_FLOAT, nullptr};
    ASSERT_EQ(behavior->setAnimationCount(1), PE_NO_ERROR);
    // animationType is the one field left alone here. It stays null, and expectFilled checks that
    // it comes back null.
    PParticleBehaviorAnimation* animation = behavior->getAnimation(0);
    animation->sourceRenderDataType = &PParticleStreamTypes::lifetime;
    animation->targetRenderDataType = &PParticleStreamTypes::color;
    // Each of the 20 numbers is different, so a swapped row or column shows: value 4, component 3
    // holds 10 x 4 + 3 = 43, the number expectFilled looks for.
    for (uint32_t v = 0; v < 5; v++) {
        for (uint32_t c = 0; c < 4; c++) {
            animation->animationValues[v][c] = (float)(10 * v + c);
        }
    }
    // The two divisions differ so that a codec mixing up U and V would be caught.
    animation->animationDivsU = 3;
    animation->animationDivsV = 4;
    // The mappings survive a load only together with the sort type and the sort stream set above;
    // without one of these the reader would pass them over and the count would come back as 0.
    ASSERT_EQ(behavior->setSortMappingCount(2), PE_NO_ERROR);
    *behavior->getSortMapping(0) = {&PParticleStreamTypes::position, &PParticleStreamTypes::quadPosition};
    *behavior->getSortMapping(1) = {nullptr, &PParticleStreamTypes::color};
}

// Floats are compared exactly, which holds through the text codec too because the values checked,
// such as 0.5, 0.25 and 50, have short exact decimal forms. A value like 0.1 added to fill might
// need a tolerance here.
void expectFilled(const Behavior* behavior) {
    // The cast of a lookup may have failed. The ASSERT leaves the function before the first
    // dereference, which is also why the function has to return void.
    ASSERT_NE(behavior, nullptr);
    EXPECT_STREQ(behavior->getName(), "Smoke");
    EXPECT_EQ(behavior->getForcefield().y, 2.0f);
    EXPECT_EQ(behavior->getForcefield().z, 3.0f);
    EXPECT_EQ(behavior->getCollisionPlane().z, 1.0f);
    EXPECT_EQ(behavior->getCollisionPlane().w, -2.0f);
    EXPECT_EQ(behavior->getCoeffRestitution(), 0.5f);
    EXPECT_EQ(behavior->getEmissionRate(), 50.0f);
    EXPECT_EQ(behavior->getSortType(), (uint32_t)Behavior::SORT_CAMERA_DEC);
    // Stream types are compared by address: a behaviour loaded into another database has to point
    // at the same shared type objects, not at copies of them.
    EXPECT_EQ(behavior->getSortRenderDataType(), &PParticleStreamTypes::lifetime);
    // The counts are asserted, not just expected, because getElement, getAnimation and
    // getSortMapping would give null for a missing record and the checks after them dereference
    // it.
    ASSERT_EQ(behavior->getElementCount(), 2u);
    const PParticleBehaviorElement* first = behavior->getElement(0);
    EXPECT_EQ(first->renderDataType, &PParticleStreamTypes::position);
    EXPECT_EQ(first->dataType, (uint32_t)DATA_TYPE_FLOAT3);
    EXPECT_EQ(first->emissionValue1[3], 4.0f);
    EXPECT_EQ(first->emissionValue2[0], 5.0f);
    EXPECT_EQ(behavior->getElement(1)->renderDataType, nullptr);
    EXPECT_EQ(behavior->getElement(1)->emissionValue2[3], 0.25f);
    ASSERT_EQ(behavior->getAnimationCount(), 1u);
    const PParticleBehaviorAnimation* animation = behavior->getAnimation(0);
    EXPECT_EQ(animation->sourceRenderDataType, &PParticleStreamTypes::lifetime);
    EXPECT_EQ(animation->targetRenderDataType, &PParticleStreamTypes::color);
    EXPECT_EQ(animation->animationValues[4][3], 43.0f);
    EXPECT_EQ(animation->animationDivsU, 3u);
    EXPECT_EQ(animation->animationDivsV, 4u);
    EXPECT_EQ(animation->animationType, nullptr);
    ASSERT_EQ(behavior->getSortMappingCount(), 2u);
    EXPECT_EQ(behavior->getSortMapping(0)->targetRenderDataType, &PParticleStreamTypes::quadPosition);
    EXPECT_EQ(behavior->getSortMapping(1)->sourceRenderDataType, nullptr);
    EXPECT_EQ(behavior->getSortMapping(1)->targetRenderDataType, &PParticleStreamTypes::color);
}

// A handler whose one matched row takes the given data type as source (and, for animations, as target).
struct TestHandler : PParticleTypeHandler {
    // Only the first row carries PARAMETER_MATCHED, so dataType alone decides whether a lookup
    // accepts this handler.
    TestHandler(const char* name, uint32_t dataType) : PParticleTypeHandler(name) {
        rows[0] = {"in", 0, PParticleHandlerParameter::PARAMETER_SOURCE, 0, dataType,
                   PParticleHandlerParameter::PARAMETER_MATCHED, {}};
        // This row is not marked as matched, so its type 99 must not matter. If the lookup
        // compared it anyway, the handler would be turned down and the tests below would fail.
        rows[1] = {"ignored", 0, PParticleHandlerParameter::PARAMETER_TARGET, 0, 99, 0, {}};
        // getParameters hands out a bare pointer without a count, so the row with the null name
        // marks the end.
        rows[2] = {nullptr, 0, 0, 0, 0, 0, {}};
    }
    // The pointer leads into the handler itself and is good only as long as the handler lives.
    const PParticleHandlerParameter* getParameters() const override { return rows; }
    PParticleHandlerParameter rows[3];
};

} // namespace

class BehaviorTest : public ParticleTest {
protected:
    // The script of one behaviour element: the required attributes and the given counts.
    void behaviorElement(PTestCodec& codec, const char* id, int32_t elements, int32_t animations) {
        const float force[3] = {0.0f, -1.0f, 0.0f};
        const float plane[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        // The element is left open on purpose: the caller may add further attributes, then the
        // children, and must close it with codec.end(). The counts are only claims, so a test can
        // let them disagree with the children it adds. The rate is written as the bit pattern of a
        // float: 1112014848 is 0x42480000, which is 50.0.
        codec.element("PARTICLEMODIFIERBEHAVIOR")
            .text(attribute(Behavior::staticType, "id"), id)
            .floats(attribute(Behavior::staticType, "forcefield"), force, 3)
            .floats(attribute(Behavior::staticType, "collisionPlane"), plane, 4)
            .real(attribute(Behavior::staticType, "coeffRestitution"), 0.9f)
            .number(attribute(Behavior::staticType, "emissionrate"), 1112014848)
            .number(attribute(Behavior::staticType, "elementcount"), elements)
            .number(attribute(Behavior::staticType, "animationcount"), animations);
    }
    void elementChild(PTestCodec& codec, const char* type, int32_t dataType, const char* handler) {
        const float values[4] = {1.0f, 2.0f, 3.0f, 4.0f};
        codec.element("PARTICLEBEHAVIORELEMENT")
            .number(attribute(Behavior::elementType, "datatype"), dataType)
            .floats(attribute(Behavior::elementType, "emissionvalue1"), values, 4)
            .floats(attribute(Behavior::elementType, "emissionvalue2"), values, 4);
        // A null type or handler leaves the attribute out altogether, which is not the same as
        // giving a name that is not registered.
        if (type != nullptr) {
            codec.text(attribute(Behavior::elementType, "renderdatatype"), type);
        }
        if (handler != nullptr) {
            codec.text(attribute(Behavior::elementType, "emissiontype"), handler);
        }
        // Unlike behaviorElement, this closes its own element, so the next child becomes a
        // sibling.
        codec.end();
    }
};

// Every field survives a save and a load in both codecs; the rate travels as its 32-bit pattern.
TEST_F(BehaviorTest, RoundTripsEveryFieldInBothCodecs) {
    Behavior* behavior = make<Behavior>("smokeBehavior");
    fill(behavior);
    PTestCodec writer(database);
    ASSERT_EQ(behavior->saveElement(&writer), PE_NO_ERROR);
    EXPECT_NE(writer.log.find("emissionrate=1112014848"), std::string::npos) << writer.log;
    for (bool binary : {true, false}) {
        std::string bytes;
        ASSERT_EQ(saveToBytes(database, binary, &bytes), PE_NO_ERROR);
        // The result starts as an error, so the check below passes only if loadCopy really reports
        // success.
        PResult result = PE_UNKNOWN_ERROR;
        PDatabase* copy = loadCopy(bytes, &result);
        ASSERT_EQ(result, PE_NO_ERROR) << (binary ? "binary" : "XML");
        // The object is found by its id, "smokeBehavior"; the name "Smoke" is a separate field
        // that expectFilled checks.
        expectFilled(castTo<Behavior>(copy->findObject("smokeBehavior")));
        EXPECT_EQ(PLinkResolver::deleteDatabase(copy->getId()), PE_NO_ERROR);
    }
    // Cloning is a third way to copy a behaviour and has to carry over the same fields as the two
    // codecs.
    Behavior* copied = castTo<Behavior>(behavior->clone(nullptr, nullptr));
    expectFilled(copied);
}

// The sort mappings are read only with all three sort attributes; unread children are passed over whole, so
// the next object still loads. A count the children do not back is corrupt and allocates only what came.
TEST_F(BehaviorTest, ChildrenAgainstTheirCounts) {
    PTestCodec codec(database);
    behaviorElement(codec, "unsorted", 1, 0);
    // Only two of the three sort attributes are given, so neither the sort type nor the two
    // mappings below may be taken over.
    codec.number(attribute(Behavior::staticType, "sortMappingCount"), 2)
        .text(attribute(Behavior::staticType, "sortType"), "DIRECT_INC");
    elementChild(codec, "ParticleLifetime", DATA_TYPE_FLOAT, nullptr);
    for (int i = 0; i < 2; i++) {
        codec.element("PARTICLESORTMAPPING").text(attribute(Behavior::sortMappingType, "sourcerenderdatatype"), "ParticleSize");
        codec.end();
    }
    codec.end();
    // More children than claimed is no error: with a count of 0 the child is skipped and the load
    // succeeds. Only too few children make the data corrupt, as the cases further down show.
    behaviorElement(codec, "noElements", 0, 0);
    elementChild(codec, "ParticleSize", DATA_TYPE_FLOAT, nullptr);
    codec.end();
    behaviorElement(codec, "next", 1, 0);
    // Unknown stream and handler names do not fail the load either. Both references become null
    // while the data type from the file is kept.
    elementChild(codec, "NoSuchStream", DATA_TYPE_FLOAT4, "NoSuchHandler");
    codec.end();
    ASSERT_EQ(loadFromCodec(database, codec), PE_NO_ERROR);

    Behavior* unsorted = castTo<Behavior>(database->findObject("unsorted"));
    ASSERT_NE(unsorted, nullptr);
    EXPECT_EQ(unsorted->getSortMappingCount(), 0u);
    // The file says DIRECT_INC, so finding the default here shows that an incomplete sort set-up
    // is dropped as a whole and not in part.
    EXPECT_EQ(unsorted->getSortType(), (uint32_t)Behavior::SORT_CAMERA_INC) << "kept its default";
    EXPECT_EQ(unsorted->getEmissionRate(), 50.0f);
    ASSERT_EQ(unsorted->getElementCount(), 1u);
    EXPECT_EQ(unsorted->getElement(0)->renderDataType, &PParticleStreamTypes::lifetime);
    Behavior* noElements = castTo<Behavior>(database->findObject("noElements"));
    ASSERT_NE(noElements, nullptr);
    EXPECT_EQ(noElements->getElementCount(), 0u);
    Behavior* next = castTo<Behavior>(database->findObject("next"));
    ASSERT_NE(next, nullptr) << "the parse goes on after the unread children";
    ASSERT_EQ(next->getElementCount(), 1u);
    EXPECT_EQ(next->getElement(0)->renderDataType, nullptr);
    EXPECT_EQ(next->getElement(0)->emissionType, nullptr);
    EXPECT_EQ(next->getElement(0)->dataType, (uint32_t)DATA_TYPE_FLOAT4);

    struct Case {
        const char* what;
        int32_t elements;
        int32_t animations;
        uint32_t delivered;
    };
    // The last case shows that children are counted by kind: an element does not make up for a
    // missing animation.
    const Case cases[] = {
        {"a million elements claimed, one delivered", 1000000, 0, 1},
        {"negative element count", -1, 0, 0},
        {"an animation claimed, an element delivered", 0, 1, 1},
    };
    for (const Case& c : cases) {
        // Each case uses the same id, "short", so each gets a database of its own.
        PDatabase* target = createTestDatabase((std::string("short_") + c.what).c_str());
        PTestCodec shortfall(target);
        behaviorElement(shortfall, "short", c.elements, c.animations);
        for (uint32_t i = 0; i < c.delivered; i++) {
            elementChild(shortfall, "ParticleSize", DATA_TYPE_FLOAT, nullptr);
        }
        shortfall.end();
        EXPECT_EQ(loadFromCodec(target, shortfall), PE_CORRUPT_DATA) << c.what;
        EXPECT_EQ(PLinkResolver::deleteDatabase(target->getId()), PE_NO_ERROR);
    }
}

// Handler names fold ASCII case; the matched rows must agree with the stream's data type.
TEST_F(BehaviorTest, HandlersChosenByNameAndDataType) {
    TestHandler burst("Burst", DATA_TYPE_FLOAT3);
    ASSERT_EQ(Behavior::registerEmissionType(&burst), PE_NO_ERROR);
    EXPECT_EQ(Behavior::registerEmissionType(&burst), PE_DUPLICATE_NAME);
    PTestCodec codec(database);
    behaviorElement(codec, "handled", 3, 0);
    // The first child matches in name and type. Each of the other two is wrong in one thing only,
    // the second in its data type and the third in its name, so a failure tells which comparison
    // broke.
    elementChild(codec, "ParticlePosition", DATA_TYPE_FLOAT3, "bURST");
    elementChild(codec, "ParticleVelocity", DATA_TYPE_FLOAT, "Burst");
    elementChild(codec, "ParticleSize", DATA_TYPE_FLOAT3, "Bursts");
    codec.end();
    ASSERT_EQ(loadFromCodec(database, codec), PE_NO_ERROR);
    Behavior* handled = castTo<Behavior>(database->findObject("handled"));
    ASSERT_NE(handled, nullptr);
    EXPECT_EQ(handled->getElement(0)->emissionType, &burst);
    EXPECT_EQ(handled->getElement(1)->emissionType, nullptr) << "another data type";
    EXPECT_EQ(handled->getElement(2)->emissionType, nullptr) << "another name";
    PTestCodec writer(database);
    ASSERT_EQ(handled->saveElement(&writer), PE_NO_ERROR);
    // The handler's registered spelling is saved, not the "bURST" that the file held.
    EXPECT_NE(writer.log.find("emissiontype=Burst"), std::string::npos) << writer.log;

    // Animation handlers are looked up by a source and a target type. This one has no matched
    // target row, so DATA_TYPE_NONE is enough for the target, while a wrong source type still
    // rules it out.
    TestHandler fade("Fade", DATA_TYPE_FLOAT3);
    ASSERT_EQ(Behavior::registerAnimationType(&fade), PE_NO_ERROR);
    EXPECT_EQ(Behavior::findAnimationType("FADE", DATA_TYPE_FLOAT3, DATA_TYPE_NONE), &fade);
    EXPECT_EQ(Behavior::findAnimationType("fade", DATA_TYPE_FLOAT, DATA_TYPE_NONE), nullptr);
    EXPECT_EQ(Behavior::unregisterAnimationType(&fade), PE_NO_ERROR);
    EXPECT_EQ(Behavior::unregisterAnimationType(&fade), PE_NOT_FOUND);
    // burst leaves its list as it goes.
}

// Growing keeps the records and zeroes the new ones; 0 frees the array.
TEST_F(BehaviorTest, ResizesKeepAndZero) {
    Behavior* behavior = make<Behavior>("sized");
    ASSERT_EQ(behavior->setElementCount(7), PE_NO_ERROR);
    for (uint32_t i = 0; i < 7; i++) {
        // The type is i + 1 so that record 0 is non-zero as well; a resize that wiped it would
        // otherwise go unnoticed.
        behavior->getElement(i)->dataType = i + 1;
        behavior->getElement(i)->emissionValue2[3] = (float)i;
    }
    ASSERT_EQ(behavior->setElementCount(9), PE_NO_ERROR);
    for (uint32_t i = 0; i < 7; i++) {
        EXPECT_EQ(behavior->getElement(i)->dataType, i + 1);
        EXPECT_EQ(behavior->getElement(i)->emissionValue2[3], (float)i);
    }
    for (uint32_t i = 7; i < 9; i++) {
        const PParticleBehaviorElement zero = {};
        // Comparing the bytes covers the whole record, pointers included, so a field added later
        // is checked without touching this test.
        EXPECT_EQ(std::memcmp(behavior->getElement(i), &zero, sizeof zero), 0) << i;
    }
    // The index equal to the count is the first one out of range: with 9 records the last valid
    // index is 8.
    EXPECT_EQ(behavior->getElement(9), nullptr);
    ASSERT_EQ(behavior->setElementCount(0), PE_NO_ERROR);
    EXPECT_EQ(behavior->getElement(0), nullptr);
    EXPECT_EQ(behavior->setName(nullptr), PE_NULL_POINTER);
}

// A behaviour made from a modifier: its name, one element per default record, the construction defaults.
TEST_F(BehaviorTest, CreatedFromAModifier) {
    // The modifier below is static, so the arrays passed to it are static too and whatever
    // pointers it keeps stay valid.
    static PParticleEmission defaults[7];
    for (uint32_t i = 0; i < 7; i++) {
        // The index is cast to int before it is negated: as an unsigned value, minus 1 would be
        // 4294967295 and not -1.
        defaults[i] = {PParticleStreamTypes::all[i], {(float)i, 0, 0, 1}, {0, 0, 0, (float)-(int)i}};
    }
    static constexpr PModifierStream streams[] = {{&PParticleStreamTypes::lifetime, DATA_TYPE_FLOAT, 1}};
    // The modifier has one stream but seven default records, so the seven elements expected below
    // can only come from the defaults.
    static PParticleModifier seven("sevenDefaults", nullptr, nullptr, 1, 1, streams, streams, 0, nullptr, 0, defaults,
                                   7, nullptr, 0);
    PResult result = PE_UNKNOWN_ERROR;
    Behavior* made = Behavior::createFromModifier(database, "Behavior", &seven, &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_NE(made, nullptr);
    // The same id is asked for twice. The second behaviour must get a different one, while the
    // name of each comes from the modifier.
    Behavior* second = Behavior::createFromModifier(database, "Behavior", &seven, &result);
    ASSERT_NE(second, nullptr);
    EXPECT_STRNE(made->getID(), second->getID()) << "names made unique";
    EXPECT_STREQ(made->getName(), "sevenDefaults");
    ASSERT_EQ(made->getElementCount(), 7u);
    for (uint32_t i = 0; i < 7; i++) {
        EXPECT_EQ(made->getElement(i)->renderDataType, PParticleStreamTypes::all[i]);
        EXPECT_EQ(made->getElement(i)->emissionValue1[0], (float)i);
        EXPECT_EQ(made->getElement(i)->emissionValue2[3], (float)-(int)i);
        // The data type and the handler are not taken from the defaults; they stay zero and null,
        // whereas a loaded element gets its type from the file.
        EXPECT_EQ(made->getElement(i)->dataType, 0u);
        EXPECT_EQ(made->getElement(i)->emissionType, nullptr);
    }
    EXPECT_EQ(made->getForcefield().y, -9.81f);
    EXPECT_EQ(made->getCollisionPlane().y, 1.0f);
    EXPECT_EQ(made->getCoeffRestitution(), 0.9f);
    // With a rate of 0, rate x dt adds nothing to the emission accumulator, so a new behaviour
    // emits nothing until a rate is set.
    EXPECT_EQ(made->getEmissionRate(), 0.0f);
    EXPECT_EQ(made->getSortType(), (uint32_t)Behavior::SORT_CAMERA_INC);
}

} // namespace VRDX::Testing
