/*
 * Checks what starting and stopping the engine does for shading: the default shader groups, the
 * registered element types, the list of free parameter values and the shared parameters. Two
 * helpers flatten a group's streams and parameters into text, so the first test can compare a
 * whole group with one table row. The other helpers build databases, parameter objects and
 * fixed-up groups for the second test. Both tests start, stop and start one PEngineRuntime again,
 * because what they look at is reached through static functions and must neither survive a stop
 * nor block the next start.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/types/PElementType.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/shading/PShader.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderGroupPass.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/render/shading/PShaderProgram.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

// Joins the streams in index order as "name/render type", with a space after each one, the last
// included. The expected strings therefore end in a space, as in "ScreenVertex/ScreenVertex
// Color/Color ", and a change of stream order fails the comparison.
std::string streamsOf(const PShaderGroup* group) {
    std::string out;
    for (uint32_t i = 0; i < group->getStreamCount(); i++) {
        const PShaderStreamDefinition* stream = group->getStreamDefinition(i);
        out += std::string(stream->name) + "/" + stream->renderType->getName() + " ";
    }
    return out;
}

// Writes "name:type name:format number" for each parameter and adds "=first,fourth" when a value
// is found. The diffuse parameter becomes "diffuse:constant:3=0.500000,0.500000 ", while a texture
// without a value stays "texture:texture:37 ". The format is printed as its number, so renumbering
// the data types changes the expected text.
std::string parametersOf(const PShaderGroup* group) {
    std::string out;
    for (uint32_t i = 0; i < group->getParameterCount(); i++) {
        const PShaderParameterDefinition* definition = group->getParameterDefinition(i);
        out += std::string(definition->name) + ":" + getShaderParameterTypeName(definition->type) + ":" +
               std::to_string(definition->format);
        // Null is a normal answer here: the parameter is defined but has no value, and the missing
        // "=" part keeps that visible in the text.
        const PShaderParameterValue* value = group->findParameterValue(i);
        if (value != nullptr) {
            out += join("=", value->data[0], ",", value->data[3]);
        }
        out += " ";
    }
    return out;
}

} // namespace

TEST(ShadingStartUp, TheEngineMakesTheSixDefaultGroups) {
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    // Rows stand in the index order of getDefault, which is not the order of priority: row 3 has
    // 0xA0000000 and row 4 has 0x80000000.
    const struct {
        const char* id;
        const char* streams;
        const char* parameters;
        bool sorting;
        uint32_t priority;
    } groups[] = {
        {"DefaultUntexturedShader", "ScreenVertex/ScreenVertex ", "diffuse:constant:3=0.500000,0.500000 ",
         false, 0x20000000u},
        {"DefaultPrelitUntexturedShader", "ScreenVertex/ScreenVertex Color/Color ", "", false, 0x40000000u},
        {"DefaultTexturedShader", "ScreenVertex/ScreenVertex TexCoord/ST ", "texture:texture:37 ", false,
         0x60000000u},
        {"DefaultPrelitTexturedShader", "ScreenVertex/ScreenVertex TexCoord/ST Color/Color ",
         "texture:texture:37 ", false, 0xA0000000u},
        {"DefaultTexturedWithTransparencyShader", "ScreenVertex/ScreenVertex TexCoord/ST ",
         "texture:texture:37 ", true, 0x80000000u},
        {"DefaultPrelitTexturedWithTransparencyShader", "ScreenVertex/ScreenVertex TexCoord/ST Color/Color ",
         "texture:texture:37 ", true, 0xC0000000u},
    };
    PDatabase* internal = PDatabase::getInternalDatabasePointer();
    ASSERT_NE(internal, nullptr);
    // The bound comes from PShaderGroup and not from the table, so a further default group needs a
    // row of its own, or groups[i] reads past the end.
    for (uint32_t i = 0; i < PShaderGroup::DEFAULT_GROUP_COUNT; i++) {
        const PShaderGroup* group = PShaderGroup::getDefault(i);
        ASSERT_NE(group, nullptr) << i;
        EXPECT_STREQ(group->getID(), groups[i].id);
        // Compares addresses: the lookup by name in the internal database and the table of
        // defaults must lead to the same object, not to two alike.
        EXPECT_EQ(internal->findObject(groups[i].id), group);
        EXPECT_EQ(streamsOf(group), groups[i].streams) << groups[i].id;
        EXPECT_EQ(parametersOf(group), groups[i].parameters) << groups[i].id;
        EXPECT_EQ(group->getInstancesRequireSorting(), groups[i].sorting) << groups[i].id;
        EXPECT_EQ(group->getDefaultRenderSortPriority(), groups[i].priority) << groups[i].id;
        // An assertion, because the lines below use pass 0 without a check of their own.
        ASSERT_EQ(group->getPassCount(), 1u);
        EXPECT_EQ(group->getPass(0)->getVertexProgram(), nullptr);
        EXPECT_EQ(group->getPass(0)->getFragmentProgram(), nullptr);
        // The GL back end's plug-in turns alpha blending on in the first pass of the sorted groups.
        EXPECT_EQ(group->getPass(0)->getOverrideMask(), groups[i].sorting ? (uint32_t)PShaderGroupPass::OVERRIDE_BLEND : 0u)
            << groups[i].id;
    }
    EXPECT_EQ(PShaderGroup::getDefault(PShaderGroup::DEFAULT_GROUP_COUNT), nullptr);

    // Each name must find the very static type object given beside it. The sizes use sizeof, so a
    // new field in a class needs no edit here; a row with 0 expects a type that reports no
    // instance size.
    const struct {
        const char* name;
        const PElementType* type;
        uint32_t instanceSize;
    } records[] = {
        {"SHADERGROUP", &PShaderGroup::staticType, sizeof(PShaderGroup)},
        {"SHADERPROGRAM", &PShaderProgram::staticType, sizeof(PShaderProgram)},
        {"SHADERPARAMETEROBJECT", &PShaderParameterObject::staticType, sizeof(PShaderParameterObject)},
        {"SHADER", &PShader::staticType, 0},
        {"SHADERGROUPPASS", &PShaderGroupPass::elementType, 0},
        {"SHADERSTREAMDEFINITION", &PShaderGroup::streamDefinitionType, 0},
        {"SHADERINPUT", &PShaderParameterValue::elementType, 0},
        {"SHADERINPUTDEFINITION", &PShaderParameterDefinition::elementType, 0},
        {"SHADERPROGRAMCODE", &PShaderProgramCode::elementType, 0},
        {"SHADERPROGRAMCODEBLOCK", &PShaderProgramCode::codeBlockType, 0},
        {"CGSTREAM", &PShaderProgramCode::streamType, 0},
        {"SHADERINSTANCE", &PShaderInstance::staticType, sizeof(PShaderInstance)},
        {"RENDERINSTANCE", &PRenderInstance::staticType, 0},
        {"RISTREAM", &PRenderInstance::streamType, 0},
        {"RENDERSTREAMINSTANCE", &PRenderStreamInstance::staticType, sizeof(PRenderStreamInstance)},
        {"RENDERINSTANCESOURCE", &PRenderStreamInstance::sourceType, 0},
        {"RENDERINSTANCESTREAM", &PRenderStreamInstance::bindingType, 0},
        {"RENDERSTREAMMULTIINSTANCE", &PRenderStreamMultiInstance::staticType, sizeof(PRenderStreamMultiInstance)},
    };
    for (const auto& record : records) {
        EXPECT_EQ(PElementType::findByName(record.name), record.type) << record.name;
        EXPECT_EQ(record.type->getInstanceSize(), record.instanceSize) << record.name;
    }
    EXPECT_TRUE(PShaderGroup::staticType.isA(&PObject::staticType));
    EXPECT_TRUE(PRenderStreamMultiInstance::staticType.isA(&PRenderInterfaceBound::staticType));
    EXPECT_EQ(PShaderProgramCodeType::find("CgSource"), &PShaderProgramCodeType::cgSource);

    // The value is handed back before the stop, while the freelist it came from still exists.
    // After the stop the same call has to answer null.
    PShaderParameterValue* value = PShaderParameterGroup::allocateValue();
    ASSERT_NE(value, nullptr) << "the value freelist is there";
    PShaderParameterGroup::freeValue(value);

    engine.stop();
    EXPECT_EQ(PShaderGroup::getDefault(0), nullptr) << "the table goes with the internal database";
    EXPECT_EQ(PShaderParameterGroup::allocateValue(), nullptr) << "and the freelist with the engine";

    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    // Index 5 is the last default group, so finding it shows that the second start filled the
    // table to its end.
    ASSERT_NE(PShaderGroup::getDefault(5), nullptr) << "a second start makes them again";
    EXPECT_STREQ(PShaderGroup::getDefault(5)->getID(), "DefaultPrelitTexturedWithTransparencyShader");
}


namespace {

// Creation yields a key, and the resolver turns that into the pointer the tests work with. Any
// error gives null, which callers must check before use.
PDatabase* makeDatabase(const char* name) {
    PResult result = PE_NO_ERROR;
    const PDatabaseKey key = PDatabase::createDatabase(name, "file:test", &result);
    return result == PE_NO_ERROR ? PLinkResolver::findDatabase(key) : nullptr;
}

PShaderParameterObject* makeValue(PDatabase* database, const char* id) {
    PShaderParameterObject* object = database->createObject<PShaderParameterObject>(id, nullptr);
    if (object != nullptr) {
        object->type = SHADER_PARAMETER_CONSTANT;
        object->format = DATA_TYPE_FLOAT;
    }
    return object;
}

// A group with one parameter "time", bound by its fix-up as a loaded one is.
PShaderGroup* makeTimedGroup(PDatabase* database, const char* id) {
    // The order of the calls matters: the count makes room for index 0, the definition supplies
    // the name, and the fix-up comes last because it binds by that name. The first failure ends
    // the chain and gives null.
    PShaderGroup* group = database->createObject<PShaderGroup>(id, nullptr);
    if (group == nullptr || group->setParameterCount(1) != PE_NO_ERROR ||
        group->setParameterDefinition(0, "time", SHADER_PARAMETER_COLOR, DATA_TYPE_FLOAT4) != PE_NO_ERROR ||
        group->fixup() != PE_NO_ERROR) {
        return nullptr;
    }
    return group;
}

} // namespace

// A shared parameter lasts no longer than its object (it goes with its database) nor than the engine: a
// group made later, in this engine or in the next one of the process, binds to nothing dead, and the
// registrant may register its record again.
TEST(ShadingStartUp, SharedParametersGoWithTheirObjectsAndWithTheEngine) {
    PShaderSharedParameter time;     // outlive the engine: its stop walks the list
    PShaderSharedParameter fallOff;
    PShaderSharedParameter empty;
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);

    PDatabase* globals = makeDatabase("globals.vrdx");
    ASSERT_NE(globals, nullptr);
    PShaderParameterObject* clock = makeValue(globals, "time");
    ASSERT_NE(clock, nullptr);
    // Registered before any group is made, since a group looks for shared parameters during its
    // own fix-up.
    ASSERT_EQ(PShaderGroup::registerSharedParameter(&time, "time", clock), PE_NO_ERROR);
    ASSERT_EQ(PShaderGroup::registerSharedParameter(&fallOff, "fallOffAmount", makeValue(globals, "fallOff")),
              PE_NO_ERROR);
    ASSERT_EQ(PShaderGroup::registerSharedParameter(&empty, "wind", nullptr), PE_NO_ERROR);
    PDatabase* scene = makeDatabase("scene.vrdx");
    ASSERT_NE(scene, nullptr);
    PShaderGroup* bound = makeTimedGroup(scene, "bound");
    ASSERT_NE(bound, nullptr);
    // The definition asks for a FLOAT4 colour while the clock is a FLOAT constant, and still they
    // are bound: the shared name decides, not type or format.
    EXPECT_EQ(bound->findParameterValue(0)->getEffective(), clock);
    // The scene goes before the globals, so the bound group is gone before the clock it refers to.
    // The pointer "bound" is dead from here on.
    ASSERT_EQ(PLinkResolver::deleteDatabase(scene->getId()), PE_NO_ERROR);

    ASSERT_EQ(PLinkResolver::deleteDatabase(globals->getId()), PE_NO_ERROR);
    EXPECT_EQ(PShaderGroup::findSharedParameter("time"), nullptr) << "gone with its object's database";
    EXPECT_EQ(PShaderGroup::findSharedParameter("fallOffAmount"), nullptr);
    EXPECT_EQ(time.name, nullptr) << "the record is emptied for its registrant";
    EXPECT_EQ(PShaderGroup::findSharedParameter("wind"), &empty) << "a record without an object stays";
    scene = makeDatabase("scene.vrdx");
    ASSERT_NE(scene, nullptr);
    PShaderGroup* late = makeTimedGroup(scene, "late");
    ASSERT_NE(late, nullptr);
    EXPECT_EQ(late->findParameterValue(0), nullptr) << "nothing to bind to";
    // Filling the emptied record again means that the coming stop meets one record with an object
    // and one without.
    PShaderParameterObject* again = makeValue(scene, "time");
    EXPECT_EQ(PShaderGroup::registerSharedParameter(&time, "time", again), PE_NO_ERROR);

    engine.stop();
    for (const char* name : {"time", "fallOffAmount", "wind"}) {
        EXPECT_EQ(PShaderGroup::findSharedParameter(name), nullptr) << name;
    }
    EXPECT_EQ(empty.name, nullptr) << "forgotten at shut-down";

    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    scene = makeDatabase("scene.vrdx");
    ASSERT_NE(scene, nullptr);
    PShaderGroup* next = makeTimedGroup(scene, "next");
    ASSERT_NE(next, nullptr);
    // The time record still had an object when the engine stopped, so a binding here would lead
    // into the first run's database.
    EXPECT_EQ(next->findParameterValue(0), nullptr) << "the first engine's shared parameters are gone";
    // Both records are still registered when the test returns. Locals are destroyed in reverse
    // order, so the engine goes first and the records are still there for it.
    EXPECT_EQ(PShaderGroup::registerSharedParameter(&empty, "wind", makeValue(scene, "wind")), PE_NO_ERROR);
    EXPECT_EQ(PShaderGroup::registerSharedParameter(&time, "time", makeValue(scene, "time")), PE_NO_ERROR);
}

} // namespace VRDX::Testing
