// Interleaving changes where a source's elements lie, not what is drawn: a quad with a colour per corner is
// drawn through the OpenGL render interface before and after, and the window reads back the same pixels.

#include <cstring>
#include <vector>

#include "engine/builders/PRenderDataTools.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/interface/PPrimitive.h"
#include "testing/gl/GLTest.h"

namespace VRDX::Testing {

namespace {

class InterleavedDrawTest : public GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        gl->setViewport(0, 0, WINDOW_SIZE, WINDOW_SIZE);
        ASSERT_EQ(gl->setDepthTest(false, 2), PE_NO_ERROR);
        gl->setClearColour(0, 0, 0, 1);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glShadeModel(GL_SMOOTH);
    }

    // The stream's block filled with the bytes.
    void fill(PRenderDataSource* source, uint32_t stream, uint32_t dataType, const PRenderDataType* renderType,
              const void* bytes, uint32_t elements) {
        PDataBlock* block = source->getStream(stream)->getDataBlock();
        ASSERT_EQ(block->initialiseSingleStream(elements, getDataTypeInfo(dataType), renderType), PE_NO_ERROR);
        std::memcpy(block->getData(), bytes, (size_t)elements * getDataTypeInfo(dataType)->totalBytes);
    }

    // The whole window after drawing the source's positions and colours as a strip.
    std::vector<uint8_t> draw(const PRenderDataSource* source) {
        gl->clear(1);
        EXPECT_TRUE(gl->bindArrayFromStream(GL_COLOR_ARRAY, source->getStream(0)));
        EXPECT_TRUE(gl->bindArrayFromStream(GL_VERTEX_ARRAY, source->getStream(1)));
        EXPECT_TRUE(gl->drawArrays(PRIMITIVE_TRIANGLE_STRIP, 0, 4));
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_VERTEX_ARRAY);
        return readRGBA(0, 0, WINDOW_SIZE, WINDOW_SIZE);
    }
};

} // namespace

// Colours first as uchar3 (3 bytes, odd), then float3 positions and float2 coordinates: the colours go
// last in the interleaved block and the picture stays the same.
TEST_F(InterleavedDrawTest, TheInterleavedSourceDrawsTheSamePicture) {
    PRenderDataSource* quad = make<PRenderDataSource>("quad");
    ASSERT_EQ(quad->createStreams(3, false), PE_NO_ERROR);
    const uint8_t colours[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0};
    const float positions[12] = {-0.75f, -0.75f, 0, 0.75f, -0.75f, 0, -0.75f, 0.75f, 0, 0.75f, 0.75f, 0};
    const float st[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    fill(quad, 0, DATA_TYPE_UCHAR3, &PRenderDataType::color, colours, 4);
    fill(quad, 1, DATA_TYPE_FLOAT3, &PRenderDataType::vertex, positions, 4);
    fill(quad, 2, DATA_TYPE_FLOAT2, &PRenderDataType::st, st, 4);

    const std::vector<uint8_t> before = draw(quad);
    const size_t centre = ((size_t)(WINDOW_SIZE / 2) * WINDOW_SIZE + WINDOW_SIZE / 2) * 4;
    ASSERT_NE(before[centre] + before[centre + 1] + before[centre + 2], 0) << "the quad is drawn";
    ASSERT_EQ(before[0] + before[1] + before[2], 0) << "the corner stays clear";

    ASSERT_EQ(Extra::interleaveSourceStreams(quad), PE_NO_ERROR);
    const PDataBlock* block = quad->getStream(0)->getDataBlock();
    ASSERT_EQ(block->getStreamCount(), 3u);
    EXPECT_EQ(quad->getStream(1)->getDataBlock(), block);
    EXPECT_EQ(quad->getStream(0)->getSubStream(), 2) << "the odd-sized colours last";
    EXPECT_EQ(block->getStream(0)->stride, 12u + 8u + 3u);

    EXPECT_EQ(draw(quad), before);
}

} // namespace VRDX::Testing
