#include <gtest/gtest.h>

#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/core/types/PElementType.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/shading/PShader.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/render/shading/PShaderProgram.h"

namespace VRDX::Testing {

namespace {

std::string streamsOf(const PShaderGroup* group) {
    std::string out;
    for (uint32_t i = 0; i < group->getStreamCount(); i++) {
        const PShaderStreamDefinition* stream = group->getStreamDefinition(i);
        out += std::string(stream->name) + "/" + stream->renderType->getName() + " ";
    }
    return out;
}

std::string parametersOf(const PShaderGroup* group) {
    std::string out;
    for (uint32_t i = 0; i < group->getParameterCount(); i++) {
        const PShaderParameterDefinition* definition = group->getParameterDefinition(i);
        out += std::string(definition->name) + ":" + getShaderParameterTypeName(definition->type) + ":" +
               std::to_string(definition->format);
        const PShaderParameterValue* value = group->findParameterValue(i);
        if (value != nullptr) {
            out += "=" + std::to_string(value->data[0]) + "," + std::to_string(value->data[3]);
        }
        out += " ";
    }
    return out;
}

} // namespace

TEST(ShadingStartUp, TheEngineMakesTheSixDefaultGroups) {
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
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
    for (uint32_t i = 0; i < PShaderGroup::DEFAULT_GROUP_COUNT; i++) {
        const PShaderGroup* group = PShaderGroup::getDefault(i);
        ASSERT_NE(group, nullptr) << i;
        EXPECT_STREQ(group->getID(), groups[i].id);
        EXPECT_EQ(internal->findObject(groups[i].id), group);
        EXPECT_EQ(streamsOf(group), groups[i].streams) << groups[i].id;
        EXPECT_EQ(parametersOf(group), groups[i].parameters) << groups[i].id;
        EXPECT_EQ(group->getInstancesRequireSorting(), groups[i].sorting) << groups[i].id;
        EXPECT_EQ(group->getDefaultRenderSortPriority(), groups[i].priority) << groups[i].id;
        ASSERT_EQ(group->getPassCount(), 1u);
        EXPECT_EQ(group->getPass(0)->getVertexProgram(), nullptr);
        EXPECT_EQ(group->getPass(0)->getFragmentProgram(), nullptr);
        EXPECT_EQ(group->getPass(0)->getOverrideMask(), 0u);
    }
    EXPECT_EQ(PShaderGroup::getDefault(PShaderGroup::DEFAULT_GROUP_COUNT), nullptr);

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

    PShaderParameterValue* value = PShaderParameterGroup::allocateValue();
    ASSERT_NE(value, nullptr) << "the value freelist is there";
    PShaderParameterGroup::freeValue(value);

    engine.stop();
    EXPECT_EQ(PShaderGroup::getDefault(0), nullptr) << "the table goes with the internal database";
    EXPECT_EQ(PShaderParameterGroup::allocateValue(), nullptr) << "and the freelist with the engine";

    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    ASSERT_NE(PShaderGroup::getDefault(5), nullptr) << "a second start makes them again";
    EXPECT_STREQ(PShaderGroup::getDefault(5)->getID(), "DefaultPrelitTexturedWithTransparencyShader");
}

} // namespace VRDX::Testing
