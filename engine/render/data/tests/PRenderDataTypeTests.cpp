/*
 * Checks the one static list of render data types that the whole process shares: its order after
 * start-up, lookup by name, and adding and removing types. Both tests call registerEngineTypes()
 * first, so either can run alone or after the other. Whatever a test adds stays in the list for
 * later tests, so the plug-in test takes its own type out again and ends with the NULL type back
 * at the head.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/base/PResult.h"
#include "engine/render/data/PRenderDataType.h"

namespace VRDX::Testing {

// Every name gets a space after it, the last one too, so the expected text also ends in a space.
static std::string listedNames() {
    std::string names;
    for (const PRenderDataType* type = PRenderDataType::getFirst(); type != nullptr; type = type->getNext()) {
        names += std::string(type->getName()) + " ";
    }
    return names;
}

TEST(RenderDataTypes, StartUpListsTheEngineTypesNewestFirstWithNullAtTheHead) {
    ASSERT_EQ(PRenderDataType::registerEngineTypes(), PE_NO_ERROR);
    EXPECT_EQ(listedNames(),
              "NULL VertexIndex BoundaryTriangleVertexIndex EdgeFaceIndex EdgeVertexIndex "
              "TriangleEdgeIndex TriangleVertexIndex Binormal Tangent Color ST LightMapST Normal "
              "Vertex SkinIndices SkinWeights SkinnableBinormal SkinnableTangent SkinnableNormal "
              "SkinnableVertex WorldNormal WorldVertex ScreenVertex ");
    EXPECT_EQ(PRenderDataType::find("Vertex"), &PRenderDataType::vertex);
    EXPECT_EQ(PRenderDataType::find("NULL"), &PRenderDataType::none);
    EXPECT_EQ(PRenderDataType::find("VertexIndexWithRestart"), nullptr);
    EXPECT_EQ(PRenderDataType::find("vertex"), nullptr) << "names compare byte for byte";
    EXPECT_EQ(PRenderDataType::find(nullptr), nullptr);
    for (const PRenderDataType* type = PRenderDataType::getFirst(); type != nullptr; type = type->getNext()) {
        EXPECT_FALSE(type->isPerInstance()) << type->getName();
    }

    // A second start-up changes nothing.
    (void)PRenderDataType::registerEngineTypes();
    EXPECT_EQ(PRenderDataType::getFirst(), &PRenderDataType::none);
    EXPECT_EQ(PRenderDataType::none.getNext(), &PRenderDataType::vertexIndex);
}

TEST(RenderDataTypes, PlugInTypesGoInFrontAndNamesStayUnique) {
    (void)PRenderDataType::registerEngineTypes();
    // Both objects live on the stack. A refused type must not be linked in, or the list would
    // point at dead memory once the test returns.
    PRenderDataType second("Vertex");
    PRenderDataType unnamed(nullptr);
    EXPECT_EQ(PRenderDataType::registerType(&second), PE_DUPLICATE_NAME);
    EXPECT_EQ(PRenderDataType::registerType(&unnamed), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(PRenderDataType::registerType(nullptr), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(PRenderDataType::find("Vertex"), &PRenderDataType::vertex);

    PRenderDataType particle("ParticleSize", 1);
    ASSERT_EQ(PRenderDataType::registerType(&particle), PE_NO_ERROR);
    EXPECT_EQ(PRenderDataType::getFirst(), &particle);
    EXPECT_EQ(particle.getNext(), &PRenderDataType::none);
    EXPECT_EQ(PRenderDataType::find("ParticleSize"), &particle);
    EXPECT_TRUE(particle.isPerInstance());

    // The first call is needed before particle goes out of scope. The repeat and the call for
    // second, which was never listed, must leave the list alone.
    PRenderDataType::unregisterType(&particle);
    PRenderDataType::unregisterType(&particle);
    PRenderDataType::unregisterType(&second);
    EXPECT_EQ(PRenderDataType::getFirst(), &PRenderDataType::none);
    EXPECT_EQ(PRenderDataType::find("ParticleSize"), nullptr);
}

} // namespace VRDX::Testing
