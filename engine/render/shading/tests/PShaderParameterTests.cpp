/*
 * These tests put named, typed parameters into groups and check what the setters accept, what the
 * slots hold afterwards and which links stay booked. A test lists definitions, writes through a
 * setter by name or by index, and reads back with findParameterValue, where null means the slot is
 * empty. Change stamps show whether a call counted as a write, and the reference count of a second
 * database shows whether links were taken and given back. The later tests cover the registries of
 * shared parameters and custom sources, whose records are held by address, and the loading of
 * saved values from XML, where bad input must leave no group behind.
 */
#include "engine/render/shading/tests/ShadingTest.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/types/PDataTypeRegistration.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/shading/PShaderParameterCustomSource.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/scene/nodes/PLightNode.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// A parameter group in the contiguous form (as modifier network instances keep theirs) over definitions
// the test lists.
class ContiguousGroup : public PShaderParameterGroup {
public:
    // The false given to the base selects the contiguous form, in contrast to the individual form
    // of the groups that makeGroup builds.
    ContiguousGroup() : PShaderParameterGroup(false) {}
    // An index past the list gives null rather than an error. The pointer leads into the vector,
    // so it goes stale as soon as a test resizes the definitions.
    const PShaderParameterDefinition* getParameterDefinition(uint32_t index) const override {
        return index < definitions.size() ? &definitions[index] : nullptr;
    }
    // This list and the group's own count are separate: a test that grows one has to grow the
    // other with setParameterCount, or slots are left without a definition.
    std::vector<PShaderParameterDefinition> definitions;
};

// The name is stored as the pointer it came in as, so it has to outlive the definition. Null is
// accepted, and the growth test uses it for its filler entries.
PShaderParameterDefinition definition(const char* name, uint32_t type, uint32_t format) {
    PShaderParameterDefinition made;
    made.name = name; // a literal: never given back to the pool
    made.type = type;
    made.format = format;
    return made;
}

// A missing value gives an empty vector, so a comparison with expected numbers fails cleanly
// instead of reading through null. The count must stay within the 16 floats a value holds.
std::vector<float> numbers(const PShaderParameterValue* value, uint32_t count) {
    return value != nullptr ? std::vector<float>(value->data, value->data + count) : std::vector<float>();
}

} // namespace

using ShaderParameterTest = ShadingTest;

// Reading goes from text to type and ignores case; writing goes from type to the one listed
// spelling. Text that is not in the list, "colour" as well as the empty string and null, reads as
// the unknown type and raises no error.
TEST_F(ShaderParameterTest, TypeNamesAreReadWithoutRegardToCaseAndWrittenAsListed) {
    const struct {
        const char* name;
        uint32_t type;
    } reads[] = {
        {"constant", SHADER_PARAMETER_CONSTANT},
        {"COLOR", SHADER_PARAMETER_COLOR},
        {"LightPositionWS", SHADER_PARAMETER_LIGHT_POSITION_WS},
        {"modelViewProjIT", SHADER_PARAMETER_MODELVIEWPROJIT},
        {"custom", SHADER_PARAMETER_CUSTOM},
        {"unknown", SHADER_PARAMETER_UNKNOWN},
        {"colour", SHADER_PARAMETER_UNKNOWN},
        {"", SHADER_PARAMETER_UNKNOWN},
        {nullptr, SHADER_PARAMETER_UNKNOWN},
    };
    for (const auto& read : reads) {
        EXPECT_EQ(findShaderParameterType(read.name), read.type)
            << (read.name != nullptr ? read.name : "null");
    }
    // The number 1000 lies outside the list and still gets a name. SHADER_PARAMETER_NONE is
    // written as "unknown" too, so it does not survive a round trip: read back, that text gives
    // SHADER_PARAMETER_UNKNOWN.
    const struct {
        uint32_t type;
        const char* name;
    } writes[] = {{SHADER_PARAMETER_TEXTURE_MATRIX, "textureMatrix"},
                  {SHADER_PARAMETER_MODELVIEWPROJT, "modelviewprojt"},
                  {SHADER_PARAMETER_CAMERA_FAR_MINUS_NEAR_I, "cameraFarMinusNearI"},
                  {SHADER_PARAMETER_UNKNOWN, "unknown"},
                  {SHADER_PARAMETER_NONE, "unknown"},
                  {1000, "unknown"}};
    for (const auto& write : writes) {
        EXPECT_STREQ(getShaderParameterTypeName(write.type), write.name) << write.type;
    }
    // The light types have to be the ten consecutive numbers from 4 to 13. A type inserted before
    // or among them shifts the range, and both the predicate and these bounds must then follow.
    for (uint32_t type = 0; type <= SHADER_PARAMETER_NONE; type++) {
        EXPECT_EQ(isLightParameterType(type), type >= 4 && type <= 13) << type;
    }
}

// Each row of the table is one setter and each column one slot of the group, so a row tells which
// kinds of parameter that setter accepts.
TEST_F(ShaderParameterTest, EachSetterAnswersForTheTypesItFits) {
    PShaderGroup* group = makeGroup("g", {{"colour", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4},
                                          {"map", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE},
                                          {"lamp", SHADER_PARAMETER_LIGHT_POSITION_WS, DATA_TYPE_FLOAT4},
                                          {"wind", SHADER_PARAMETER_CUSTOM, DATA_TYPE_NONE}});
    PTexture* texture = make<PTexture>("tex");
    PLightNode* light = make<PLightNode>("light");
    PShaderParameterObject* shared = make<PShaderParameterObject>("shared");
    const float four[4] = {1, 2, 3, 4};
    // Sixteen numbers fill the largest value, so this array is long enough for setParameterValue
    // whatever format the slot has.
    const float sixteen[16] = {};
    enum Setter { FLOAT, VECTOR, VALUE, TEXTURE, LIGHT, OBJECT };
    // The setters that make links take a second argument, the object that owns the link. The group
    // is an object itself and so can stand as its own owner here.
    const auto set = [&](Setter setter, const char* name) {
        switch (setter) {
        case FLOAT:
            return group->setParameterFloat(name, 0.5f);
        case VECTOR:
            return group->setParameterVector(name, four);
        case VALUE:
            return group->setParameterValue(name, sixteen);
        case TEXTURE:
            return group->setParameterTexture(name, group, texture);
        case LIGHT:
            return group->setParameterLight(name, group, light);
        default:
            return group->setParameterObject(name, group, shared);
        }
    };
    const struct {
        Setter setter;
        // The lamp is declared with the float4 format and still refuses numbers, so the type
        // decides and not the format. A parameter object fits all four slots, the custom one
        // included.
        PResult colour, map, lamp, wind;
    } rows[] = {
        {FLOAT, PE_NO_ERROR, PE_INVALID_VALUE, PE_INVALID_VALUE, PE_INVALID_VALUE},
        {VECTOR, PE_NO_ERROR, PE_INVALID_VALUE, PE_INVALID_VALUE, PE_INVALID_VALUE},
        {VALUE, PE_NO_ERROR, PE_INVALID_VALUE, PE_INVALID_VALUE, PE_INVALID_VALUE},
        {TEXTURE, PE_INVALID_VALUE, PE_NO_ERROR, PE_INVALID_VALUE, PE_INVALID_VALUE},
        {LIGHT, PE_INVALID_VALUE, PE_INVALID_VALUE, PE_NO_ERROR, PE_INVALID_VALUE},
        {OBJECT, PE_NO_ERROR, PE_NO_ERROR, PE_NO_ERROR, PE_NO_ERROR},
    };
    // The rows run against the same group, so what one row sets is still there for the next.
    // OBJECT comes last, which leaves the shared object on all four slots for the checks after the
    // loop.
    for (const auto& row : rows) {
        EXPECT_EQ(set(row.setter, "colour"), row.colour) << row.setter;
        EXPECT_EQ(set(row.setter, "map"), row.map) << row.setter;
        EXPECT_EQ(set(row.setter, "lamp"), row.lamp) << row.setter;
        EXPECT_EQ(set(row.setter, "wind"), row.wind) << row.setter;
        // The name is looked up before the type is judged: an absent or null name gives
        // PE_OUT_OF_RANGE for all six setters, not PE_INVALID_VALUE.
        EXPECT_EQ(set(row.setter, "fadeOutAmount"), PE_OUT_OF_RANGE) << "absent name, setter " << row.setter;
        EXPECT_EQ(set(row.setter, nullptr), PE_OUT_OF_RANGE);
    }
    // The texture and the light were set before the shared object was, and are still found:
    // attaching an object does not displace what the slot itself links to. The custom slot took
    // nothing but the object, which getEffective returns.
    EXPECT_EQ(group->findParameterValue(1)->getTexture(), texture);
    EXPECT_EQ(group->findParameterValue(2)->getLight(), light);
    EXPECT_EQ(group->findParameterValue(3)->getEffective(), shared);
    group->removeAllUserData();
}

TEST_F(ShaderParameterTest, AFloatWritesTheFirstNumberAndEveryWriteTakesANewerStamp) {
    PShaderGroup* group = makeGroup("g", {{"colour", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4},
                                          {"fadeOutAmount", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE}});
    // The slot's declared type decides the refusal, and it comes before a value is made, so the
    // slot is still empty afterwards.
    EXPECT_EQ(group->setParameterFloat("fadeOutAmount", 1.0f), PE_INVALID_VALUE) << "a texture parameter";
    EXPECT_EQ(group->findParameterValue(1), nullptr) << "a failed setter makes no value";

    const float rgba[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    ASSERT_EQ(group->setParameterVector("colour", rgba), PE_NO_ERROR);
    // The pointer is kept across the later setters. That relies on a setter writing into the value
    // already in the slot instead of replacing it.
    const PShaderParameterValue* value = group->findParameterValue(0);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->type, (uint32_t)SHADER_PARAMETER_COLOR);
    EXPECT_EQ(value->format, (uint32_t)DATA_TYPE_FLOAT4);
    uint32_t last = value->changeStamp;
    // If the counter stands at 7, the write takes 7 and leaves the counter at 8, so the stamp
    // equals the counter less one. This holds just as long as nothing else takes a stamp before
    // the check.
    EXPECT_EQ(last, PShaderParameterValue::getChangeCounter() - 1)
        << "the stamp is taken before the counter moves";

    // A single float replaces the first number alone: 0.1 becomes 0.9, while 0.2, 0.3 and 0.4 stay
    // from the vector write.
    ASSERT_EQ(group->setParameterFloat("colour", 0.9f), PE_NO_ERROR);
    EXPECT_EQ(numbers(value, 4), (std::vector<float>{0.9f, 0.2f, 0.3f, 0.4f}));
    EXPECT_GT(value->changeStamp, last);
    last = value->changeStamp;

    // Other values taking stamps in between do not hold this one back.
    PShaderParameterValue elsewhere;
    // Constructing a value takes a stamp as well, so the new one is already ahead of the last
    // write to the group.
    EXPECT_GT(elsewhere.changeStamp, last);
    ASSERT_EQ(group->setParameterFloat("colour", 0.8f), PE_NO_ERROR);
    // Stamps come from one counter shared by all values. Suppose the last write took 5 and the
    // other value 6: a value that merely added one to its own stamp would reach 6 and fail here,
    // while the shared counter gives at least 7.
    EXPECT_GT(value->changeStamp, elsewhere.changeStamp);
    last = value->changeStamp;

    // Changing the format updates the type of the value in place and leaves its stamp alone. A
    // reader that relies on stamps therefore does not notice this change.
    EXPECT_EQ(group->setParameterFormat(0, SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT), PE_NO_ERROR);
    EXPECT_EQ(value->changeStamp, last) << "the format is no write of the value";
    EXPECT_EQ(value->type, (uint32_t)SHADER_PARAMETER_CONSTANT);
    // Index 2 equals the parameter count and is refused, while index 1 is valid but empty: the
    // call succeeds there and makes no value.
    EXPECT_EQ(group->setParameterFormat(2, 0, 0), PE_OUT_OF_RANGE);
    EXPECT_EQ(group->setParameterFormat(1, 0, 0), PE_NO_ERROR) << "an empty slot is left alone";
    EXPECT_EQ(group->findParameterValue(1), nullptr);
}

// The numbers a value setter takes are as many as the parameter's format has: a caller that hands over a
// float4 parameter's four numbers is never read beyond them.
TEST_F(ShaderParameterTest, SetParameterValueReadsAsManyNumbersAsTheFormatHolds) {
    PShaderGroup* group = makeGroup("g", {{"tint", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT4},
                                          {"bones", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT4X4},
                                          {"raw", SHADER_PARAMETER_CONSTANT, DATA_TYPE_NONE}});
    // The array holds exactly four numbers, so a setter that copied sixteen regardless of the
    // format would read past its end.
    const float weights[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    ASSERT_EQ(group->setParameterValue("tint", weights), PE_NO_ERROR);
    // Five numbers are compared though four were given: the fifth must still be zero, which shows
    // that the copy stopped at the format's size.
    EXPECT_EQ(numbers(group->findParameterValue(0), 5), (std::vector<float>{0.25f, 0.5f, 0.75f, 1.0f, 0.0f}));
    float matrix[16];
    // The numbers 0 to 15 are all different, so an element that is skipped or put in the wrong
    // place shows up in the comparison.
    for (int i = 0; i < 16; i++) {
        matrix[i] = (float)i;
    }
    ASSERT_EQ(group->setParameterValue("bones", matrix), PE_NO_ERROR);
    // With DATA_TYPE_NONE there is no format to limit the copy and all sixteen numbers are taken.
    // A caller who sets such a parameter has to supply sixteen.
    ASSERT_EQ(group->setParameterValue("raw", matrix), PE_NO_ERROR);
    EXPECT_EQ(numbers(group->findParameterValue(1), 16), std::vector<float>(matrix, matrix + 16));
    EXPECT_EQ(numbers(group->findParameterValue(2), 16), std::vector<float>(matrix, matrix + 16));
}

// Two parameters may share a name, so the search takes a start index and returns the first match
// at or after it, or -1 when there is none.
TEST_F(ShaderParameterTest, IndexSearchStartsWhereAsked) {
    PShaderGroup* group = makeGroup("g", {{"time", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT},
                                          {"lfCol", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4},
                                          {"time", SHADER_PARAMETER_CONSTANT, DATA_TYPE_FLOAT}});
    EXPECT_EQ(group->getParameterIndex("time", 0), 0);
    EXPECT_EQ(group->getParameterIndex("time", 1), 2) << "the second of two with the name";
    EXPECT_EQ(group->getParameterIndex("time", 3), -1) << "start at the count";
    EXPECT_EQ(group->getParameterIndex("Time", 0), -1) << "names compare byte for byte";
    EXPECT_EQ(group->getParameterIndex(nullptr, 0), -1);
    // The third argument is the start of the search. From 1, the first "time" at index 0 is passed
    // over and the write lands in slot 2, leaving slot 0 empty.
    ASSERT_EQ(group->setParameterFloat("time", 2.0f, 1), PE_NO_ERROR);
    EXPECT_EQ(group->findParameterValue(0), nullptr);
    EXPECT_EQ(group->findParameterValue(2)->data[0], 2.0f);
}

// In the individual form a null texture or light empties the slot, whose links go; a null object on an
// empty slot makes nothing; clearParameter frees what the group had.
TEST_F(ShaderParameterTest, EmptyingSlotsReleasesTheirLinks) {
    // The targets live in a second database because links that cross databases are counted there.
    // That count makes a forgotten release visible: one for the texture and one for the light.
    PDatabase* other = createTestDatabase("other.vrdx");
    PTexture* texture = make<PTexture>("tex", other);
    PLightNode* light = make<PLightNode>("light", other);
    PShaderGroup* group = makeGroup("g", {{"map", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE},
                                          {"lamp", SHADER_PARAMETER_LIGHT_COLOR, DATA_TYPE_FLOAT4},
                                          {"tint", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4}});
    ASSERT_EQ(group->setParameterTextureAt(0, texture), PE_NO_ERROR);
    ASSERT_EQ(group->setParameterLight("lamp", group, light), PE_NO_ERROR);
    EXPECT_EQ(other->getReferenceCount(), 2u) << "links across databases are booked";

    EXPECT_EQ(group->setParameterTextureAt(0, nullptr), PE_NO_ERROR);
    EXPECT_EQ(group->findParameterValue(0), nullptr);
    EXPECT_EQ(group->setParameterLightAt(1, group, nullptr), PE_NO_ERROR);
    EXPECT_EQ(group->findParameterValue(1), nullptr);
    EXPECT_EQ(other->getReferenceCount(), 0u);

    EXPECT_EQ(group->setParameterObjectAt(2, nullptr), PE_NO_ERROR);
    EXPECT_EQ(group->findParameterValue(2), nullptr);
    // The group has three parameters, so index 3 is the first one out of range.
    EXPECT_EQ(group->setParameterTextureAt(3, texture), PE_OUT_OF_RANGE);

    // The slot gets a value first, so that clearParameter has something to free; it ends up empty,
    // not holding zeros.
    ASSERT_EQ(group->setParameterFloat("tint", 1.0f), PE_NO_ERROR);
    EXPECT_EQ(group->clearParameter("tint", group), PE_NO_ERROR);
    EXPECT_EQ(group->findParameterValue(2), nullptr);
    EXPECT_EQ(group->clearParameter("absent", group), PE_OUT_OF_RANGE);
}

// Growing moves the values to new storage: numbers, stamps and links go with them, a link still waiting
// for its target too, and shrinking releases what it drops.
TEST_F(ShaderParameterTest, AContiguousGroupKeepsItsValuesAndLinksAsItGrows) {
    PDatabase* other = createTestDatabase("other.vrdx");
    PTexture* texture = make<PTexture>("tex", other);
    PShaderParameterObject* shared = make<PShaderParameterObject>("shared", other);
    // The contiguous group is a plain local and no database object, so a separate object has to
    // own its links. The same owner goes to each call that makes, moves or releases them.
    PShaderParameterObject* owner = make<PShaderParameterObject>("owner");
    ContiguousGroup group;
    group.definitions = {definition("map", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE),
                         definition("later", SHADER_PARAMETER_TEXTURE, DATA_TYPE_NONE),
                         definition("tint", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4)};
    ASSERT_EQ(group.setParameterCount(3, owner), PE_NO_ERROR);
    ASSERT_EQ(group.setParameterTextureAt(0, owner, texture), PE_NO_ERROR);
    // This pointer leads into the contiguous storage and is good only until the group grows. After
    // that the value has to be fetched again by index, as the checks below do.
    PShaderParameterValue* waiting = group.getParameterValue(1, false);
    // The type is set by hand because the link request writes straight to the texture field and
    // passes no setter.
    waiting->type = SHADER_PARAMETER_TEXTURE;
    // No object has this name yet, so the request stays open and holds the address of the field to
    // fill. When the storage moves, that address has to move along, or the link would later be
    // written into memory the group no longer uses.
    ASSERT_EQ(PLinkResolver::requestLink<PTexture>(owner, "#laterTexture", &waiting->texture), PE_NO_ERROR);
    const float tint[4] = {1, 0, 1, 0};
    ASSERT_EQ(group.setParameterVectorAt(2, tint), PE_NO_ERROR);
    // The object is attached after the numbers were written; the slot then holds both, and both
    // are checked after the move.
    ASSERT_EQ(group.setParameterObjectAt(2, owner, shared), PE_NO_ERROR);
    const uint32_t stamp = group.findParameterValue(2)->changeStamp;

    // The definitions grow first, so that the new slots have one by the time the count is raised.
    // The first three entries are unchanged, as resize appends.
    group.definitions.resize(300, definition(nullptr, SHADER_PARAMETER_UNKNOWN, DATA_TYPE_NONE));
    ASSERT_EQ(group.setParameterCount(300, owner), PE_NO_ERROR);
    EXPECT_EQ(group.findParameterValue(0)->getTexture(), texture);
    EXPECT_EQ(group.findParameterValue(2)->getEffective(), shared);
    EXPECT_EQ(numbers(group.findParameterValue(2), 4), std::vector<float>(tint, tint + 4));
    // Moving a value is not a write, so its stamp has to stay the same. A new stamp would make
    // unchanged values look changed.
    EXPECT_EQ(group.findParameterValue(2)->changeStamp, stamp);
    EXPECT_EQ(group.findParameterValue(299)->type, (uint32_t)SHADER_PARAMETER_UNKNOWN);
    EXPECT_EQ(other->getReferenceCount(), 2u) << "a move books nothing twice";

    // The awaited target is made after the growth and in the fixture's own database. Resolving
    // therefore has to reach the new storage, and the other database's count is not affected.
    PTexture* later = make<PTexture>("laterTexture");
    ASSERT_EQ(PLinkResolver::resolveRequestsForDatabase(database), PE_NO_ERROR);
    EXPECT_EQ(group.findParameterValue(1)->texture, later) << "the waiting link fills the moved value";

    // Shrinking to one drops slots 1 and 2. The shared object linked from slot 2 is released,
    // which takes the count from 2 to 1; the remaining one is the texture in slot 0.
    ASSERT_EQ(group.setParameterCount(1, owner), PE_NO_ERROR);
    EXPECT_EQ(other->getReferenceCount(), 1u) << "the object link of the dropped value is released";
    // The links are given up explicitly while the owner still exists and before the local group
    // goes out of scope.
    group.releaseLinks(owner);
    EXPECT_EQ(other->getReferenceCount(), 0u);
}

TEST_F(ShaderParameterTest, SharedParametersAreRegisteredOncePerName) {
    PShaderParameterObject* time = make<PShaderParameterObject>("time");
    // The registry returns the address of the record it was given, so the records are static and
    // remain valid after the test's scope ends.
    static PShaderSharedParameter first;
    static PShaderSharedParameter second;
    static PShaderSharedParameter third;
    // A registration refused for its null name leaves the record unused, so the same record can
    // register in the next step.
    EXPECT_EQ(PShaderGroup::registerSharedParameter(&first, nullptr, time), PE_NULL_POINTER);
    ASSERT_EQ(PShaderGroup::registerSharedParameter(&first, "time", time), PE_NO_ERROR);
    // A record carries one name: registering it again under another is refused as already set,
    // whereas a second record under a taken name is refused as a duplicate.
    EXPECT_EQ(PShaderGroup::registerSharedParameter(&first, "clock", time), PE_ALREADY_SET);
    EXPECT_EQ(PShaderGroup::registerSharedParameter(&second, "time", time), PE_DUPLICATE_NAME);
    EXPECT_EQ(PShaderGroup::findSharedParameter("time"), &first);
    EXPECT_EQ(PShaderGroup::findSharedParameter("TIME"), nullptr);
    EXPECT_EQ(PShaderGroup::registerSharedParameter(&third, "fallOffAmount", nullptr), PE_NO_ERROR);
    // The second record was turned down for "time" above and is therefore still free. A name whose
    // record has no object can be taken over by one that has.
    EXPECT_EQ(PShaderGroup::registerSharedParameter(&second, "fallOffAmount", time), PE_NO_ERROR)
        << "the first record of the name holds no object";
}

namespace {

// Records which method ran and with which index and pass, in call order. The two methods return
// different results, so a test can tell that the source passes on the handler's answer and not one
// of its own.
class CountingHandler : public PShaderParameterCustomHandler {
public:
    PResult setRenderInstanceParameter(PRenderInterface*, PShaderProgramCodeBinding*, PRenderInstance*,
                                       uint32_t index, uint32_t pass) override {
        calls += join("render ", index, "/", pass, ";");
        return PE_UNKNOWN_ERROR;
    }
    PResult setShaderInstanceParameter(PRenderInterface*, PShaderProgramCodeBinding*, uint32_t index,
                                       uint32_t pass) override {
        calls += join("shader ", index, "/", pass, ";");
        return PE_NO_ERROR;
    }
    std::string calls;
};

} // namespace

TEST_F(ShaderParameterTest, CustomSourcesRegisterByNameAndForwardToTheirHandler) {
    CountingHandler handler;
    PShaderParameterCustomSource unnamed(nullptr, &handler,
                                         PShaderParameterCustomSource::PER_RENDER_INSTANCE);
    PShaderParameterCustomSource wind("wind", &handler, PShaderParameterCustomSource::PER_RENDER_INSTANCE);
    // This source has the same name but no handler. Its registration is refused, yet it can still
    // be called directly, which the check for a missing handler uses.
    PShaderParameterCustomSource again("wind", nullptr, PShaderParameterCustomSource::PER_SHADER_INSTANCE);
    EXPECT_EQ(PShaderParameterCustomSource::registerSource(&unnamed), PE_INSUFFICIENT_DATA);
    ASSERT_EQ(PShaderParameterCustomSource::registerSource(&wind), PE_NO_ERROR);
    EXPECT_EQ(PShaderParameterCustomSource::registerSource(&again), PE_DUPLICATE_NAME);
    EXPECT_EQ(PShaderParameterCustomSource::registerSource(&wind), PE_DUPLICATE_NAME) << "listed once";
    EXPECT_EQ(PShaderParameterCustomSource::find("wind"), &wind);

    EXPECT_EQ(wind.setRenderInstanceParameter(nullptr, nullptr, nullptr, 3, 1), PE_UNKNOWN_ERROR);
    // The source was made as PER_RENDER_INSTANCE and still forwards the shader instance call: the
    // rate is information for the caller and does not filter calls.
    EXPECT_EQ(wind.setShaderInstanceParameter(nullptr, nullptr, 4, 0), PE_NO_ERROR);
    EXPECT_EQ(handler.calls, "render 3/1;shader 4/0;");
    EXPECT_EQ(again.setRenderInstanceParameter(nullptr, nullptr, nullptr, 0, 0), PE_NO_ERROR) << "no handler";

    PShaderGroup* group = makeGroup("g", {{"wind", SHADER_PARAMETER_CUSTOM, DATA_TYPE_NONE},
                                          {"tint", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4}});
    // A source fits just the parameter of the custom type; the colour slot turns it down.
    EXPECT_EQ(group->setParameterCustom(1, &wind), PE_INVALID_VALUE);
    ASSERT_EQ(group->setParameterCustom(0, &wind), PE_NO_ERROR);
    EXPECT_EQ(group->findParameterValue(0)->custom, &wind);

    // The registry holds the address of a local, so the source has to be taken out before it goes
    // out of scope.
    PShaderParameterCustomSource::unregisterSource(&wind);
    EXPECT_EQ(PShaderParameterCustomSource::find("wind"), nullptr);
}

// Parameter values in scene files, one element each, read into the slot the file names.
TEST_F(ShaderParameterTest, SavedValuesLoadIntoTheirSlotsAndNowhereElse) {
    // The group declares two parameters and one saved value. Each case adds one element and the
    // closing tag, so whatever differs in the outcome comes from that element.
    const std::string group = "<SHADERGROUP id=\"g\" parameterCount=\"2\" parameterSavedCount=\"1\" "
                              "parameterStreamCount=\"0\" defaultRenderSortPriority=\"0\" passCount=\"0\" >\n"
                              "<SHADERINPUTDEFINITION name=\"a\" type=\"color\" format=\"float4\" />\n"
                              "<SHADERINPUTDEFINITION name=\"b\" type=\"constant\" format=\"float\" />\n";
    // With two parameters the valid slots are 0 and 1, so 2, -1 and a missing parameterID are
    // corrupt. So is a missing type, or a third definition in place of the saved value. A custom
    // value that names an unregistered source fails, while one that names no source loads.
    const struct {
        const char* input;
        PResult expected;
        int32_t filled; // the slot that holds 2.5 afterwards; -1 for none
    } cases[] = {
        {"<SHADERINPUT parameterID=\"1\" type=\"constant\" format=\"float\" >\n2.5e+00 </SHADERINPUT>\n",
         PE_NO_ERROR, 1},
        {"<SHADERINPUT parameterID=\"2\" type=\"constant\" format=\"float\" >\n2.5e+00 </SHADERINPUT>\n",
         PE_CORRUPT_DATA, -1},
        {"<SHADERINPUT parameterID=\"-1\" type=\"constant\" format=\"float\" >\n2.5e+00 </SHADERINPUT>\n",
         PE_CORRUPT_DATA, -1},
        {"<SHADERINPUT type=\"constant\" format=\"float\" >\n2.5e+00 </SHADERINPUT>\n", PE_CORRUPT_DATA, -1},
        {"<SHADERINPUT parameterID=\"0\" format=\"float4\" />\n", PE_CORRUPT_DATA, -1},
        {"<SHADERINPUT parameterID=\"0\" type=\"custom\" custom=\"nobody\" />\n", PE_CORRUPT_DATA, -1},
        {"<SHADERINPUT parameterID=\"0\" type=\"custom\" />\n", PE_NO_ERROR, -1},
        {"<SHADERINPUTDEFINITION name=\"c\" type=\"color\" />\n", PE_CORRUPT_DATA, -1},
    };
    for (const auto& test : cases) {
        PDatabase* loaded = nullptr;
        EXPECT_EQ(loadXml(group + test.input + "</SHADERGROUP>", &loaded), test.expected) << test.input;
        // The database is searched after a failed load too, so loadXml has to hand one back in
        // both outcomes.
        const PShaderGroup* read = castTo<PShaderGroup>(loaded->findObject("g"));
        if (test.expected != PE_NO_ERROR) {
            EXPECT_EQ(read, nullptr) << "a failed load leaves no group";
            continue;
        }
        ASSERT_NE(read, nullptr);
        for (uint32_t slot = 0; slot < 2; slot++) {
            const PShaderParameterValue* value = read->findParameterValue(slot);
            // The other slot is checked to be empty as well, so a value read into the wrong slot
            // or into both fails. When filled is -1, the slots are not compared.
            if ((int32_t)slot == test.filled) {
                ASSERT_NE(value, nullptr);
                EXPECT_EQ(value->data[0], 2.5f);
            } else if (test.filled >= 0) {
                EXPECT_EQ(value, nullptr) << slot;
            }
        }
    }
}

// A value of a number type is one element of its format; a registered format larger than the value's 16
// floats is refused instead of read past them.
TEST_F(ShaderParameterTest, NumbersOfAFormatLargerThanAValueAreRefused) {
    // Twenty floats take 80 bytes, while a value has room for 16 floats, or 64 bytes.
    PDataTypeInfo wide = {"float5x4", 4, 20, 80, DATA_TYPE_FLOAT, 0};
    // The format is registered before the load, because the reader has to find "float5x4" by its
    // name to learn its size.
    PDataTypeRegistration registration(wide);
    const std::string prefix =
        "<SHADERPARAMETEROBJECT id=\"p\" >\n<SHADERINPUT parameterID=\"0\" type=\"constant\" ";
    EXPECT_EQ(loadXml(prefix + "format=\"float5x4\" >\n1 2 3 </SHADERINPUT>\n</SHADERPARAMETEROBJECT>"),
              PE_CORRUPT_DATA);
    PDatabase* loaded = nullptr;
    ASSERT_EQ(
        loadXml(prefix + "format=\"half2\" >\n1.5e+00 -2.0e+00 </SHADERINPUT>\n</SHADERPARAMETEROBJECT>",
                &loaded),
        PE_NO_ERROR);
    const PShaderParameterObject* object = castTo<PShaderParameterObject>(loaded->findObject("p"));
    ASSERT_NE(object, nullptr);
    // A parameter object is itself a value, so it can be read like a slot. The half2 format takes
    // two numbers, and the third stays zero.
    EXPECT_EQ(numbers(object, 3), (std::vector<float>{1.5f, -2.0f, 0.0f})) << "halves travel as floats";
    // The format is kept as the file gives it, although the numbers in the value are floats.
    EXPECT_EQ(object->format, (uint32_t)DATA_TYPE_HALF2);
}

} // namespace VRDX::Testing
