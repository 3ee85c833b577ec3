/*
 * Loads the cube scene from its gzipped file and from its XML file and holds both to the same
 * expectations, so a difference between the formats fails under the trace of the file concerned.
 * The tests share no loaded state: each one loads the scene, finds objects by name, checks them
 * and unloads it again. The first test pins the byte layout of the vertex block. The second
 * depends on that layout when it turns indices into positions to check the winding. The third
 * compares texels with the pictures that DemoTextures makes.
 */
#include <array>
#include <cstring>
#include <set>

#include "engine/core/database/PSceneLoader.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/interface/PPrimitive.h"
#include "tools/content/DemoTextures.h"
#include "tools/content/MeshScene.h"
#include "tools/content/tests/ContentLoadTest.h"

namespace VRDX::Testing {

using Tools::DemoTextures;
using Tools::MeshScene;

namespace {

// An array instead of a struct, because it brings the operator== that EXPECT_EQ needs for whole
// positions.
typedef std::array<float, 3> Vector;

// What the index source of one segment must report. Both index limits are inclusive.
struct SegmentExpectation {
    const char* id;
    uint32_t indexCount;
    uint32_t minimumIndex;
    uint32_t maximumIndex;
};

// Listed in the order of the set's segments, because the test uses one counter for both. Four side
// faces of two triangles give 4 * 2 * 3 = 24 indices over corners 0 to 15, and the two caps give
// 12 over corners 16 to 23.
const SegmentExpectation SEGMENTS[] = {{"cubeSides", 24, 0, 15}, {"cubeCaps", 12, 16, 23}};
const char* const SCENES[] = {"scenes/mesh.vrdx.gz", "scenes/xml/mesh.vrdx"};

class MeshSceneLoad : public ContentLoadTest {
protected:
    // Steps by the stride of stream 0 but adds no offset, so it holds only while the positions
    // come first in the block, as the layout test checks. Element 18 at stride 24 is read from
    // byte 432. There is no bounds check: element must be below the block's element count. The
    // memcpy puts no alignment demand on the data.
    static Vector position(const PDataBlock* block, uint32_t element) {
        Vector out;
        std::memcpy(out.data(), block->getData() + element * block->getStream(0)->stride, sizeof(float) * 3);
        return out;
    }
};

Vector minus(const Vector& a, const Vector& b) {
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

// The order of the operands sets the sign: (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), so edges
// taken counter-clockwise give a normal that points at the viewer.
Vector cross(const Vector& a, const Vector& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

float dot(const Vector& a, const Vector& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

// The data block keeps its three interleaved streams through both formats: the corner positions, texture
// coordinates and face colours read back where they were put.
TEST_F(MeshSceneLoad, TheCubeBlockHoldsPositionsCoordinatesAndColours) {
    for (const char* file : SCENES) {
        SCOPED_TRACE(file);
        PDatabase* scene = loadScene(file);
        ASSERT_NE(scene, nullptr);
        PDataBlock* block = castTo<PDataBlock>(scene->findObject("cubeBlock"));
        ASSERT_NE(block, nullptr);
        ASSERT_EQ(block->getStreamCount(), 3u);
        EXPECT_EQ(block->getElementCount(), MeshScene::CORNERS);
        const PRenderDataType* renderTypes[] = {&PRenderDataType::vertex, &PRenderDataType::st,
                                                &PRenderDataType::color};
        const uint32_t dataTypes[] = {DATA_TYPE_FLOAT3, DATA_TYPE_FLOAT2, DATA_TYPE_UCHAR4};
        // Each offset is the sum of the sizes before it: three floats end at 12, two more at 20,
        // and four colour bytes at 24, which is the stride shared by all three streams.
        const uint32_t offsets[] = {0, 12, 20};
        for (uint32_t i = 0; i < 3; i++) {
            EXPECT_EQ(block->getStream(i)->renderType, renderTypes[i]) << i;
            EXPECT_EQ(block->getStream(i)->dataType, getDataTypeInfo(dataTypes[i])) << i;
            EXPECT_EQ(block->getStream(i)->offset, offsets[i]) << i;
            EXPECT_EQ(block->getStream(i)->stride, 24u) << i;
        }
        EXPECT_EQ(position(block, 0), (Vector{1, -1, 1})) << "+X, (s, t) = (0, 0)";
        // Four corners belong to each face, so corner 18 is the third corner of face 4, the first
        // of the two caps.
        EXPECT_EQ(position(block, 18), (Vector{1, 1, -1})) << "+Y, (s, t) = (1, 1)";
        float st[2];
        // The coordinates lie 12 bytes into the element, here at byte 18 * 24 + 12 = 444.
        std::memcpy(st, block->getData() + 18 * 24 + 12, sizeof st);
        EXPECT_EQ(st[0], 1.0f);
        EXPECT_EQ(st[1], 1.0f);
        // The division maps a corner to its face: corners 16 to 19 all expect FACE_COLOURS[4].
        // Comparing raw bytes also catches a swapped channel order, which a codec could cause by
        // treating the colour as one word.
        for (uint32_t corner = 0; corner < MeshScene::CORNERS; corner++) {
            EXPECT_EQ(
                std::memcmp(block->getData() + corner * 24 + 20, MeshScene::FACE_COLOURS[corner / 4], 4), 0)
                << "corner " << corner;
        }
        EXPECT_EQ(unloadDatabaseAndDependencies(scene->getId()), PE_NO_ERROR);
    }
}

// The segment set owns both data sources; every render stream is linked to the block's stream of its own
// index; the index sources keep their ranges, and their triangles together cover all six faces, each
// turning counter-clockwise seen from outside.
TEST_F(MeshSceneLoad, TheSegmentSetLinksItsSourcesToTheBlockAndDrawsAClosedCube) {
    for (const char* file : SCENES) {
        SCOPED_TRACE(file);
        PDatabase* scene = loadScene(file);
        ASSERT_NE(scene, nullptr);
        PDataBlock* block = castTo<PDataBlock>(scene->findObject("cubeBlock"));
        PSegmentSet* cube = castTo<PSegmentSet>(scene->findObject("cube"));
        ASSERT_NE(block, nullptr);
        ASSERT_NE(cube, nullptr);
        ASSERT_EQ(cube->getSegmentCount(), 2u);
        // Gathered over both segments, with duplicates dropped: the 36 indices must come down to
        // 24 different corners.
        std::set<uint32_t> corners;
        uint32_t triangles = 0;
        for (uint32_t s = 0; s < 2; s++) {
            const SegmentExpectation& expected = SEGMENTS[s];
            SCOPED_TRACE(expected.id);
            PRenderDataSource* source = cube->getSegment(s);
            ASSERT_NE(source, nullptr);
            // The lookup by name and the lookup by position must meet in the same object, so
            // swapping the two segments in the scene fails here.
            EXPECT_EQ(source, scene->findObject(expected.id));
            EXPECT_EQ(source->getParentObject(), cube);
            EXPECT_EQ(source->getPrimitive(), (uint32_t)PRIMITIVE_TRIANGLES);
            ASSERT_EQ(source->getStreamCount(), 3u);
            for (uint32_t i = 0; i < 3; i++) {
                PRenderStream* stream = source->getStream(i);
                ASSERT_NE(stream, nullptr);
                EXPECT_EQ(stream->getDataBlock(), block) << i;
                EXPECT_EQ(stream->getSubStream(), (int32_t)i);
                // A segment's streams span the whole block even though it draws only part of it.
                // The indices therefore count from the start of the block, and the caps start at
                // 16, not at 0.
                EXPECT_EQ(stream->getElementCount(), MeshScene::CORNERS);
            }
            EXPECT_EQ(source->findStreamByRenderType(&PRenderDataType::color, 0), 2u);
            PRenderIndexSource* indices = source->getIndexSource();
            ASSERT_NE(indices, nullptr);
            EXPECT_EQ(indices->getFormat(), getDataTypeInfo(DATA_TYPE_USHORT));
            EXPECT_EQ(indices->getPrimitive(), (uint32_t)PRIMITIVE_TRIANGLES);
            // An ASSERT because the loop below reads three indices at a time: 24 and 12 are
            // multiples of three, so t + 2 stays inside the table.
            ASSERT_EQ(indices->getCount(), expected.indexCount);
            EXPECT_EQ(indices->getMinimumIndex(), expected.minimumIndex);
            EXPECT_EQ(indices->getMaximumIndex(), expected.maximumIndex);
            EXPECT_TRUE(indices->checkIndexRange(0, MeshScene::CORNERS - 1));
            // The cast relies on the 16-bit format checked above; another index type would need
            // another pointer type here.
            const uint16_t* values = (const uint16_t*)indices->getIndices();
            for (uint32_t t = 0; t < indices->getCount(); t += 3) {
                const Vector a = position(block, values[t]);
                const Vector normal =
                    cross(minus(position(block, values[t + 1]), a), minus(position(block, values[t + 2]), a));
                // The cube is centred on the origin, so a corner's position also points outwards
                // and must agree with the normal. On the +X face, a = (1, -1, 1) with edges (0, 0,
                // -2) and (0, 2, -2) gives the normal (4, 0, 0) and a dot product of 4; the
                // reverse winding gives -4, and a triangle without area gives 0, which fails too.
                EXPECT_GT(dot(normal, a), 0.0f) << "triangle at " << t;
                corners.insert({values[t], values[t + 1], values[t + 2]});
                triangles++;
            }
        }
        EXPECT_EQ(triangles, 2 * MeshScene::FACES);
        // The triangle count alone would pass if one face were drawn twice in place of another;
        // the missing face's four corners would then be absent from the set.
        EXPECT_EQ(corners.size(), MeshScene::CORNERS);
        EXPECT_EQ(unloadDatabaseAndDependencies(scene->getId()), PE_NO_ERROR);
    }
}

// The textures of the scene come back from their image blocks as they were made: the checker's levels
// bottom-up, the sky's six faces.
TEST_F(MeshSceneLoad, TheTexturesReadBackFromTheirImageBlocks) {
    for (const char* file : SCENES) {
        SCOPED_TRACE(file);
        PDatabase* scene = loadScene(file);
        ASSERT_NE(scene, nullptr);
        PTexture* checker = castTo<PTexture>(scene->findObject("checker"));
        ASSERT_NE(checker, nullptr);
        // The cast has to fail: a plain texture must not come back as a cube map.
        EXPECT_EQ(castTo<PCubeMapTexture>(checker), nullptr);
        EXPECT_EQ(checker->getTexelFormat(), (uint32_t)TEXEL_U8X4);
        EXPECT_EQ(checker->getWidth(), DemoTextures::CHECKER_SIZE);
        EXPECT_EQ(checker->getNumberMipMapLevels(), DemoTextures::CHECKER_LEVELS);
        EXPECT_FALSE(checker->isAutomipmap());
        EXPECT_EQ(checker->getImageBlockCount(), 1u);
        // The bound is inclusive because the level count leaves out level 0, so CHECKER_LEVELS + 1
        // pictures are compared.
        for (uint32_t n = 0; n <= DemoTextures::CHECKER_LEVELS; n++) {
            EXPECT_EQ(level(checker, n), expectedLevel(DemoTextures::checker(), n, true)) << "level " << n;
        }
        PCubeMapTexture* sky = castTo<PCubeMapTexture>(scene->findObject("sky"));
        ASSERT_NE(sky, nullptr);
        // One image block for each face, unlike the checker, which keeps its whole chain of levels
        // in a single block.
        EXPECT_EQ(sky->getImageBlockCount(), DemoTextures::SKY_FACES);
        EXPECT_EQ(sky->getNumberMipMapLevels(), DemoTextures::SKY_LEVELS);
        for (uint32_t f = 0; f < DemoTextures::SKY_FACES; f++) {
            for (uint32_t n = 0; n <= DemoTextures::SKY_LEVELS; n++) {
                // The last argument is false here and true for the checker, whose rows are
                // expected bottom-up.
                EXPECT_EQ(face(sky, f, n), expectedLevel(DemoTextures::skyFace(f), n, false))
                    << "face " << f << " level " << n;
            }
        }
        EXPECT_EQ(unloadDatabaseAndDependencies(scene->getId()), PE_NO_ERROR);
    }
}

} // namespace VRDX::Testing
