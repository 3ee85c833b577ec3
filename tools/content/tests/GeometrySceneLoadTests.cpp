// The geometry scene made with the builders and generators loads back through both codecs: its shapes, the
// procedural textures, the cube map of the face files, the render instances over the shapes and the sky
// box below the simple camera.

#include <set>
#include <string>
#include <vector>

#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PSceneLoader.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/nodes/PSkyBoxNode.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "tools/content/DemoTextures.h"
#include "tools/content/GeometryScene.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

namespace {

const char* const GEOMETRY_FILES[] = {"scenes/geometry.vrdx.gz", "scenes/xml/geometry.vrdx"};

class GeometrySceneLoad : public ContentLoadTest {
protected:
    PDatabase* load(const char* file) {
        PDatabaseKey id = 0;
        EXPECT_EQ(loadDatabase((contentFolder() + "/" + file).c_str(), &id, false, true), PE_NO_ERROR);
        return PLinkResolver::findDatabase(id);
    }

    template <typename T> static std::vector<T*> all(PDatabase* database) {
        std::vector<T*> objects;
        for (PDatabase::TypeIterator it(database, &T::staticType); it.get() != nullptr; it.next()) {
            objects.push_back(static_cast<T*>(it.get()));
        }
        return objects;
    }

    // The texel words A << 24 | B << 16 | G << 8 | R of level 0's first row.
    static std::vector<uint32_t> firstRow(const PTexture* texture) {
        std::vector<uint32_t> words;
        for (uint32_t x = 0; x < texture->getWidth(); x++) {
            const std::vector<uint8_t> t = texel(texture, x, 0);
            words.push_back((uint32_t)t[3] << 24 | (uint32_t)t[2] << 16 | (uint32_t)t[1] << 8 | t[0]);
        }
        return words;
    }
};

} // namespace

// The six shapes with their vertex counts; every render stream instance draws the one segment of a set with
// a material of the group, built and within its vertices; the ball's streams share one block with half
// normals.
TEST_F(GeometrySceneLoad, ShapesAndTheirInstances) {
    for (const char* file : GEOMETRY_FILES) {
        SCOPED_TRACE(file);
        PDatabase* database = load(file);
        ASSERT_NE(database, nullptr);
        std::multiset<uint32_t> vertexCounts;
        const PSegmentSet* ball = nullptr;
        for (PSegmentSet* set : all<PSegmentSet>(database)) {
            ASSERT_EQ(set->getSegmentCount(), 1u);
            const uint32_t vertices = set->getSegment(0)->getStream(0)->getElementCount();
            vertexCounts.insert(vertices);
            ball = vertices == 13u * 25u ? set : ball;
        }
        // Full-screen triangle, floor, two boxes (n = 1 and n = 2), cylinder with caps, sphere.
        EXPECT_EQ(vertexCounts, (std::multiset<uint32_t>{3, 4, 24, 54, 4 * 17 + 2 + 2 * 17, 13 * 25}));
        ASSERT_NE(ball, nullptr);
        const PRenderDataSource* source = ball->getSegment(0);
        const PDataBlock* block = source->getStream(0)->getDataBlock();
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(source->getStream(i)->getDataBlock(), block) << "one interleaved block";
        }
        const uint32_t normal = source->findStreamByRenderType(&PRenderDataType::normal, 0);
        ASSERT_LT(normal, 3u);
        EXPECT_EQ(source->getStream(normal)->getDataTypeName(), getDataTypeInfo(DATA_TYPE_HALF3));
        // Three blocks for each of five shapes, two for the full-screen triangle, one for the ball's three.
        EXPECT_EQ(all<PDataBlock>(database).size(), 5u * 3u + 2u - 2u) << "no block left over";

        const std::vector<PRenderStreamInstance*> instances = all<PRenderStreamInstance>(database);
        ASSERT_EQ(instances.size(), 5u);
        std::set<const PSegmentSet*> drawn;
        for (const PRenderStreamInstance* instance : instances) {
            ASSERT_EQ(instance->getSourceCount(), 1u);
            drawn.insert(castTo<PSegmentSet>(instance->getSource(0)->getParentObject()));
            EXPECT_EQ(instance->getIndexSource(), instance->getSource(0));
            EXPECT_TRUE(instance->isBuilt());
            EXPECT_TRUE(instance->validate());
            const std::string material = instance->getShaderInstance()->getID();
            EXPECT_TRUE(material == "checkerMaterial" || material == "celMaterial") << material;
        }
        EXPECT_EQ(drawn.size(), 5u) << "every shape but the full-screen triangle";
        EXPECT_EQ(drawn.count(nullptr), 0u);
        EXPECT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
    }
}

// The checker and cel-shaded texels, and the cube map holding the face files' pictures.
TEST_F(GeometrySceneLoad, ProceduralTexturesAndTheSkyCube) {
    for (const char* file : GEOMETRY_FILES) {
        SCOPED_TRACE(file);
        PDatabase* database = load(file);
        ASSERT_NE(database, nullptr);
        const PTexture* checker = castTo<PTexture>(database->findObject("checker"));
        ASSERT_NE(checker, nullptr);
        const std::vector<uint32_t> row = firstRow(checker);
        ASSERT_EQ(row.size(), 64u);
        for (uint32_t x = 0; x < 64; x++) {
            EXPECT_EQ(row[x], (x / 8) % 2 == 0 ? 0xF0FFFFFFu : 0xF0000000u) << x;
        }
        const PTexture* cel = castTo<PTexture>(database->findObject("celshaded"));
        ASSERT_NE(cel, nullptr);
        const float* warm = Tools::GeometryScene::CELSHADE_COLOUR;
        const uint32_t r = (uint32_t)(warm[0] * 255.0f), g = (uint32_t)(warm[1] * 255.0f),
                       b = (uint32_t)(warm[2] * 255.0f);
        const auto word = [](uint32_t red, uint32_t green, uint32_t blue) {
            return 0xF0000000u | blue << 16 | green << 8 | red;
        };
        const std::vector<uint32_t> bands = firstRow(cel);
        ASSERT_EQ(bands.size(), 32u);
        EXPECT_EQ(bands[0], word(r / 4, g / 4, b / 4));
        EXPECT_EQ(bands[16], word(r / 2 + r / 4, g / 2 + g / 4, b / 2 + b / 4));
        EXPECT_EQ(bands[24], word(r, g, b));

        const PCubeMapTexture* sky = castTo<PCubeMapTexture>(database->findObject("skyCube"));
        ASSERT_NE(sky, nullptr);
        for (uint32_t f = 0; f < 6; f++) {
            EXPECT_EQ(face(sky, f, 0), expectedLevel(Tools::DemoTextures::skyFace(f), 0, true))
                << "face " << f;
        }
        EXPECT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
    }
}

// The simple camera and light below the root, the sky box below the camera.
TEST_F(GeometrySceneLoad, CameraLightAndSkyBox) {
    for (const char* file : GEOMETRY_FILES) {
        SCOPED_TRACE(file);
        PDatabase* database = load(file);
        ASSERT_NE(database, nullptr);
        ASSERT_NE(database->getFirstScene(), nullptr);
        const PRootNode* arena = castTo<PRootNode>(database->getFirstScene()->root);
        ASSERT_NE(arena, nullptr);
        const std::vector<PCameraNode*> cameras = all<PCameraNode>(database);
        const std::vector<PLightNode*> lights = all<PLightNode>(database);
        ASSERT_EQ(cameras.size(), 1u);
        ASSERT_EQ(lights.size(), 1u);
        EXPECT_EQ(cameras[0]->getParent(), arena);
        EXPECT_EQ(cameras[0]->getLocalMatrix().getCol(3).getXYZ().z, 16.0f);
        EXPECT_EQ(lights[0]->getColor().y, 0.95f);
        const Extra::PSkyBoxNode* sky = castTo<Extra::PSkyBoxNode>(database->findObject("sky"));
        ASSERT_NE(sky, nullptr);
        EXPECT_EQ(sky->getParent(), cameras[0]);
        EXPECT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
    }
}

} // namespace VRDX::Testing
