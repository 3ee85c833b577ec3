/*
 * Builds the fixture for shading tests. ShadingRecords registers the node, render and shader
 * types, each test then works in a fresh setup, and helpers build parameter groups or load scenes
 * from XML text. The two shader types record the counts they are given, so that a test can check
 * what a shader group passes on.
 */
#include "engine/render/shading/tests/ShadingTest.h"

#include "engine/render/shading/PShaderParameterObject.h"
#include "engine/scene/nodes/PSceneNodeTypes.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

// PSmallShader derives from PTestShader, so its destructions are counted here too.
int PTestShader::destroyed = 0;

PElementType PTestShader::staticType("TESTSHADER", &PObject::createFunction<PTestShader>,
                                     &PShader::staticType, nullptr, 0);

PResult PTestShader::setStreamCount(uint32_t count) {
    streamCount = count;
    return PE_NO_ERROR;
}

PResult PTestShader::setParameterCount(uint32_t count) {
    parameterCount = count;
    return PE_NO_ERROR;
}

PElementType PSmallShader::staticType("SMALLSHADER", &PObject::createFunction<PSmallShader>,
                                      &PShader::staticType, nullptr, 0);

PResult PSmallShader::setParameterCount(uint32_t count) {
    // A count of 0 or 1 is stored by the base class; 2 already fails and leaves the stored count
    // as it was.
    return count <= 1 ? PTestShader::setParameterCount(count) : PE_OUT_OF_MEMORY;
}

PElementType strayShaderType("STRAYSHADER", &PObject::createFunction<PShaderParameterObject>,
                             &PShader::staticType, nullptr, 0);

ShadingRecords::ShadingRecords() {
    registerSceneNodeTypes(); // light nodes
    (void)setNodeInstanceSizes();
    registerRenderRecords();
    PTestShader::staticType.setInstanceSize(sizeof(PTestShader));
    PSmallShader::staticType.setInstanceSize(sizeof(PSmallShader));
    strayShaderType.registerType();
}

void ShadingTest::SetUp() {
    RenderRecordsTest::SetUp();
    // Reset after the base setup, so a shader destroyed during that setup is not counted in the
    // test.
    PTestShader::destroyed = 0;
}

// Returns null when the group cannot be made. The parameter count is set before the definitions,
// which are then numbered from 0 in list order: two parameters give count 2 and indices 0 and 1.
PShaderGroup* ShadingTest::makeGroup(const char* id, std::initializer_list<Parameter> parameters) {
    PShaderGroup* group = make<PShaderGroup>(id);
    if (group == nullptr) {
        return nullptr;
    }
    EXPECT_EQ(group->setParameterCount((uint32_t)parameters.size()), PE_NO_ERROR);
    uint32_t i = 0;
    for (const Parameter& parameter : parameters) {
        EXPECT_EQ(group->setParameterDefinition(i++, parameter.name, parameter.type, parameter.format),
                  PE_NO_ERROR)
            << parameter.name;
    }
    return group;
}

std::string ShadingTest::xmlScene(const std::string& elements) {
    // The elements are inserted as they are, without escaping, so they must already be well-formed
    // XML.
    return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\" standalone=\"yes\" ?>\n"
           "<VRDXFILE version=\"2.2.0.0\" >\n<VRDXDATABASE >\n" +
           elements + "\n</VRDXDATABASE>\n</VRDXFILE>\n";
}

PResult ShadingTest::loadXml(const std::string& elements, PDatabase** loaded) {
    // The running number gives each load within a test a database name of its own.
    const std::string name = join("loaded", loads++, ".vrdx");
    PDatabase* into = createTestDatabase(name.c_str());
    EXPECT_NE(into, nullptr);
    const PResult result = loadFromBytes(into, xmlScene(elements));
    (void)PLinkResolver::resolveRequestsForDatabase(into); // the links that resolve, as the loader does
    if (loaded != nullptr) {
        *loaded = into;
    }
    return result;
}

} // namespace VRDX::Testing
