/*
 * Draws two quads through the GL render interface and reads single pixels back, so that where
 * colour appears tells which vertices a draw used. The fixture stores eight positions in a data
 * block and wraps it in a stream. A test binds that stream as the vertex array, draws by count or
 * through an index source, and probes the left quad, the right quad or the gap. Where pixels
 * cannot tell, it looks up the buffer recorded on the block or index source and asks GL about it.
 * Two derived fixtures repeat the set-up with one extension taken away.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/database/PLinkHandler.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/shading/PRenderStateNames.h"
#include "testing/PrintCapture.h"
#include "testing/gl/GLTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

// Two quads side by side with a gap: vertices 0..3 the left one (x -1..-0.5), 4..7 the right one
// (x 0.5..1), each in triangle-strip order.
class DrawTest : public GLTest {
protected:
    // With both matrices at identity the positions are clip coordinates, so in a 64-pixel window x
    // -1..-0.5 becomes columns 0..15 and 0.5..1 becomes 48..63. The black clear and the white
    // colour are what let a nonzero red value mean "drawn".
    void SetUp() override {
        GLTest::SetUp();
        gl->setViewport(0, 0, WINDOW_SIZE, WINDOW_SIZE);
        ASSERT_EQ(gl->setDepthTest(false, 2), PE_NO_ERROR);
        gl->setClearColour(0, 0, 0, 1);
        gl->clear(11);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glColor4f(1, 1, 1, 1);
        block = make<PDataBlock>("quads");
        // Eight elements of two floats are 16 floats, exactly what the copy below writes; a change
        // to one count needs the same change to the other.
        ASSERT_EQ(block->initialiseSingleStream(8, getDataTypeInfo(DATA_TYPE_FLOAT2), &PRenderDataType::vertex),
                  PE_NO_ERROR);
        const float positions[16] = {-1, -1, -0.5f, -1, -1, 1, -0.5f, 1, 0.5f, -1, 1, -1, 0.5f, 1, 1, 1};
        std::memcpy(block->getData(), positions, sizeof(positions));
        stream = make<PRenderStream>("positions");
        ASSERT_EQ(stream->setDataBlock(block, 0, PLinkHandler::getDefault()), PE_NO_ERROR);
    }
    // Cases that draw in turn need this between them, or a pixel left by the previous case would
    // count as drawn.
    void clearWindow() { gl->clear(1); }
    // Column 8 is the middle of the left quad, 56 the middle of the right one and 32 the window's
    // centre, between them. The probes read red alone, so a draw colour without red would go
    // unnoticed.
    bool leftDrawn() { return pixel(8, 32)[0] != 0; }
    bool rightDrawn() { return pixel(56, 32)[0] != 0; }
    bool gapDrawn() { return pixel(32, 32)[0] != 0; }

    // T has to be the C++ type of dataType, since the copy writes values.size() * sizeof(T) bytes
    // into storage laid out for dataType. The index range is computed last because it comes from
    // the copied values.
    template <typename T>
    PRenderIndexSource* makeIndices(const char* id, uint32_t dataType, std::initializer_list<T> values,
                                    uint32_t primitive) {
        PRenderIndexSource* source = make<PRenderIndexSource>(id);
        EXPECT_EQ(source->initialise(getDataTypeInfo(dataType), (uint32_t)values.size(), primitive), PE_NO_ERROR);
        std::memcpy(source->getIndices(), values.begin(), values.size() * sizeof(T));
        EXPECT_EQ(source->updateIndexRange(), PE_NO_ERROR);
        return source;
    }
    // Binds through the interface first and then directly, so that GL and the interface agree on
    // the buffer; a direct bind alone would go unnoticed by the interface. The buffer stays bound
    // afterwards.
    GLint elementBufferSize(GLuint buffer) {
        gl->bindElementBuffer(buffer);
        GLint size = 0;
        PCoreGLExtensions::entries.bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        // The variable first receives the bound buffer's name, to prove the bind took effect, and
        // is then overwritten with the size in bytes.
        glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &size);
        EXPECT_EQ((GLuint)size, buffer);
        auto getParameter = (PFNGLGETBUFFERPARAMETERIVPROC)context->getProcAddress("glGetBufferParameteriv");
        getParameter(GL_ELEMENT_ARRAY_BUFFER, GL_BUFFER_SIZE, &size);
        return size;
    }
    // Finds the record the object holds for this interface by its serial, and returns 0 when there
    // is no record or it carries no data. The cast fits objects whose record data is a buffer
    // binding, such as the blocks and index sources passed here.
    GLuint bufferOf(PRenderInterfaceBound* object) {
        PBoundRecord* record = object->findBoundRecord(gl->getSerial());
        return record != nullptr && record->data != nullptr
                   ? static_cast<PCoreGLRenderInterface::PCoreGLBufferBinding*>(record->data)->buffer
                   : 0;
    }

    // The stream takes its positions from this block, so a test that rewrites the block's contents
    // moves what the stream draws.
    PDataBlock* block = nullptr;
    PRenderStream* stream = nullptr;
};

TEST_F(DrawTest, ArraysAndIndexSourcesOfEveryIndexWidthDraw) {
    ASSERT_TRUE(gl->bindArrayFromStream(GL_VERTEX_ARRAY, stream));
    EXPECT_NE(gl->getArrayBuffer(), 0u) << "the block's own buffer";
    // Four vertices from 0 are the left strip; the right quad's vertices 4..7 are in the same
    // buffer and must stay undrawn.
    EXPECT_TRUE(gl->drawArrays(PRIMITIVE_TRIANGLE_STRIP, 0, 4));
    EXPECT_TRUE(leftDrawn());
    EXPECT_FALSE(rightDrawn());

    struct Case {
        uint32_t dataType;
        GLint bytesPerIndex; // in the element buffer
    };
    // Byte indices are expected to take two bytes each in the element buffer, the same as shorts.
    // For a capacity of 6 that makes 12, 12 and 24 bytes.
    for (const Case& c : {Case{DATA_TYPE_UCHAR, 2}, Case{DATA_TYPE_USHORT, 2}, Case{DATA_TYPE_UINT, 4}}) {
        SCOPED_TRACE(getDataTypeInfo(c.dataType)->name);
        clearWindow();
        const std::string id = std::string("right_") + getDataTypeInfo(c.dataType)->name;
        PRenderIndexSource* source = nullptr;
        if (c.dataType == DATA_TYPE_UCHAR) {
            // Triangles 4-5-6 and 5-7-6 share the edge 5-6 and together cover the quad that the
            // strip 4, 5, 6, 7 would.
            source = makeIndices<uint8_t>(id.c_str(), c.dataType, {4, 5, 6, 5, 7, 6}, PRIMITIVE_TRIANGLES);
        } else if (c.dataType == DATA_TYPE_USHORT) {
            source = makeIndices<uint16_t>(id.c_str(), c.dataType, {4, 5, 6, 5, 7, 6}, PRIMITIVE_TRIANGLES);
        } else {
            source = makeIndices<uint32_t>(id.c_str(), c.dataType, {4, 5, 6, 5, 7, 6}, PRIMITIVE_TRIANGLES);
        }
        EXPECT_TRUE(gl->drawIndexSource(source));
        EXPECT_TRUE(rightDrawn());
        EXPECT_FALSE(leftDrawn());
        // Looked up after the draw, which is the first call that hands the source to the
        // interface.
        const GLuint buffer = bufferOf(source);
        ASSERT_NE(buffer, 0u);
        EXPECT_EQ(elementBufferSize(buffer), (GLint)source->getCapacity() * c.bytesPerIndex);
    }

    // One index: the equal minimum and maximum go through glDrawElements.
    clearWindow();
    // Vertex 0 lies on the window's lower left corner, so a point of size 8 reaches about 4 pixels
    // into the window and covers (1, 1). A point of size 1 would not get that far.
    ASSERT_EQ(gl->setPointSize(8.0f), PE_NO_ERROR);
    PRenderIndexSource* point = makeIndices<uint16_t>("point", DATA_TYPE_USHORT, {0}, PRIMITIVE_POINTS);
    ASSERT_EQ(point->getMinimumIndex(), point->getMaximumIndex());
    EXPECT_TRUE(gl->drawIndexSource(point));
    EXPECT_NE(pixel(1, 1)[0], 0);
}

TEST_F(DrawTest, PrimitiveRestartSplitsAStrip) {
    ASSERT_TRUE(gl->bindArrayFromStream(GL_VERTEX_ARRAY, stream));
    PRenderIndexSource* strip =
        makeIndices<uint16_t>("strip", DATA_TYPE_USHORT, {0, 1, 2, 3, 0xFFFF, 4, 5, 6, 7}, PRIMITIVE_TRIANGLE_STRIP);
    // makeIndices took its range before the restart was set and so could not leave 0xFFFF out as a
    // marker; the range is therefore computed again after this call.
    strip->setPrimitiveRestart(true, 0xFFFF);
    ASSERT_EQ(strip->updateIndexRange(), PE_NO_ERROR);
    EXPECT_TRUE(gl->drawIndexSource(strip));
    EXPECT_TRUE(leftDrawn());
    EXPECT_TRUE(rightDrawn());
    // A strip running on from 3 to 4 would contain the triangle 3, 4, 5, which crosses the
    // window's centre and would colour this pixel.
    EXPECT_FALSE(gapDrawn()) << "no triangles across the restart";
    // If the switch stayed on after the draw, later indexed draws would be split wherever the
    // restart index occurs in them.
    EXPECT_FALSE(glIsEnabled(GL_PRIMITIVE_RESTART_NV));
}

TEST_F(DrawTest, ADrawAnswersForItselfNotForErrorsLeftBeforeIt) {
    ASSERT_TRUE(gl->bindArrayFromStream(GL_VERTEX_ARRAY, stream));
    // Additive blending makes the number of draws visible: 0.25 drawn once gives 64, drawn twice
    // 128. The two triangles share an edge without overlapping, so one draw adds to each pixel
    // once.
    ASSERT_EQ(gl->setBlend(true, 1, 1), PE_NO_ERROR);
    glColor4f(0.25f, 0.25f, 0.25f, 1);
    PRenderIndexSource* left = makeIndices<uint16_t>("left", DATA_TYPE_USHORT, {0, 1, 2, 1, 3, 2}, PRIMITIVE_TRIANGLES);
    {
        PrintCapture capture; // debug builds report what they drop
        glEnable(0x1234);     // leaves GL_INVALID_ENUM behind
        EXPECT_TRUE(gl->drawIndexSource(left));
    }
    EXPECT_NEAR(pixel(8, 32)[0], 64, 1) << "drawn once, not again from client memory";
    glEnable(0x1234);
    // The error raised just before belongs to the earlier call, so this valid draw must still
    // succeed. The next line shows that a draw's own failure is reported all the same.
    EXPECT_TRUE(gl->drawArrays(PRIMITIVE_TRIANGLE_STRIP, 4, 4));
    EXPECT_FALSE(gl->drawArrays(PRIMITIVE_NONE + 1, 0, 4)) << "no such primitive";
}

TEST_F(DrawTest, DynamicHalvesKeepTheirIndicesApart) {
    ASSERT_TRUE(gl->bindArrayFromStream(GL_VERTEX_ARRAY, stream));
    // No vertex bytes, 100 short indices and 10 long ones. The shorts take 200 bytes, rounded up
    // to 256, and the longs 40; the expected size of 312 is 16 more than that sum.
    ASSERT_EQ(gl->allocateDynamicBuffers(0, 100, 10), PE_NO_ERROR);
    void* vertices = nullptr;
    uint16_t* shorts[2] = {};
    uint32_t* longs[2] = {};
    for (uint32_t half = 0; half < 2; half++) {
        // Both halves are mapped before anything is written or unmapped, so the four index areas
        // have to exist side by side.
        gl->mapDynamicBuffers(half, &vertices, &shorts[half], &longs[half]);
        ASSERT_NE(shorts[half], nullptr);
        EXPECT_EQ(vertices, nullptr) << "no vertex part was asked for";
        EXPECT_EQ((uintptr_t)shorts[half] % 16, 0u);
        EXPECT_EQ((uint8_t*)longs[half] - (uint8_t*)shorts[half], 256) << "200 bytes rounded up to 128s";
        EXPECT_EQ(elementBufferSize(gl->getElementBuffer()), 312);
    }
    // Half 0 gets the right quad as shorts and the left as longs, and half 1 the reverse. A draw
    // that mixes up the halves or the widths therefore colours the wrong quad.
    const uint16_t right[6] = {4, 5, 6, 5, 7, 6};
    const uint32_t left[6] = {0, 1, 2, 1, 3, 2};
    std::memcpy(shorts[0], right, sizeof(right));
    std::memcpy(longs[0], left, sizeof(left));
    for (int i = 0; i < 6; i++) {
        shorts[1][i] = (uint16_t)left[i];
        longs[1][i] = right[i];
    }
    // Both halves are unmapped before the draws, because GL refuses to draw from a buffer that is
    // still mapped.
    ASSERT_EQ(gl->unmapDynamicBuffers(0), PE_NO_ERROR);
    ASSERT_EQ(gl->unmapDynamicBuffers(1), PE_NO_ERROR);

    struct Case {
        uint32_t half;
        bool shortIndices;
        bool range;
        bool leftExpected;
    };
    for (const Case& c : {Case{0, true, false, false}, Case{0, false, true, true}, Case{1, true, true, true},
                          Case{1, false, false, false}}) {
        SCOPED_TRACE(std::to_string(c.half) + (c.shortIndices ? " short" : " long"));
        clearWindow();
        // The addresses from mapping are passed on after the unmap. Nothing here reads through
        // them any more; they tell the draw which half and which part of it the indices are in.
        const void* indices = c.shortIndices ? (const void*)shorts[c.half] : (const void*)longs[c.half];
        const uint32_t type = c.shortIndices ? DATA_TYPE_USHORT : DATA_TYPE_UINT;
        // The range 0..7 spans the vertices of both quads, so it suits either set of indices.
        EXPECT_TRUE(c.range ? gl->drawRangeElements(PRIMITIVE_TRIANGLES, 0, 7, 6, type, indices)
                            : gl->drawElements(PRIMITIVE_TRIANGLES, 6, type, indices));
        EXPECT_EQ(leftDrawn(), c.leftExpected);
        EXPECT_EQ(rightDrawn(), !c.leftExpected);
    }

    // The halves are 0 and 1. Mapping a third hands back null pointers, overwriting the ones kept
    // from half 0, and unmapping it is out of range.
    gl->mapDynamicBuffers(2, &vertices, &shorts[0], &longs[0]);
    EXPECT_EQ(shorts[0], nullptr);
    EXPECT_EQ(longs[0], nullptr);
    EXPECT_EQ(gl->unmapDynamicBuffers(2), PE_OUT_OF_RANGE);
    // Sizes of zero are accepted as a request for no buffers, and no element buffer stays bound.
    ASSERT_EQ(gl->allocateDynamicBuffers(0, 0, 0), PE_NO_ERROR);
    EXPECT_EQ(gl->getElementBuffer(), 0u);
}

TEST_F(DrawTest, MappedBlocksAndReleasedBindingsKeepTheCacheTrue) {
    ASSERT_TRUE(gl->bindArrayFromStream(GL_VERTEX_ARRAY, stream));
    // Mapping works on the block's GL buffer, which the bind above gave it; the block named
    // "unbound" below shows the null result without one.
    float* mapped = (float*)gl->mapDataBlock(block);
    ASSERT_NE(mapped, nullptr);
    // Vertices 0..3 now hold the right quad's corners, so drawing the same four vertices as before
    // must colour the right side and leave the left black.
    const float moved[16] = {0.5f, -1, 1, -1, 0.5f, 1, 1, 1, 0.5f, -1, 1, -1, 0.5f, 1, 1, 1};
    std::memcpy(mapped, moved, sizeof(moved));
    EXPECT_TRUE(gl->unmapDataBlock(block));
    EXPECT_TRUE(gl->drawArrays(PRIMITIVE_TRIANGLE_STRIP, 0, 4));
    EXPECT_TRUE(rightDrawn()) << "the mapped contents are drawn";
    EXPECT_FALSE(leftDrawn());

    PDataBlock* unbound = make<PDataBlock>("unbound");
    EXPECT_EQ(gl->mapDataBlock(unbound), nullptr);
    EXPECT_FALSE(gl->unmapDataBlock(unbound));

    const GLuint buffer = gl->getArrayBuffer();
    ASSERT_EQ(buffer, bufferOf(block));
    const uint32_t alive = gl->getLiveObjects().vertexBuffers;
    // Deleting a bound buffer makes GL fall back to binding 0, and the interface's own note has to
    // follow. GL may hand out the same name again, and a stale note would then make the new buffer
    // look bound already.
    block->releaseBoundDataFor(gl);
    EXPECT_EQ(gl->getLiveObjects().vertexBuffers, alive - 1);
    EXPECT_EQ(gl->getArrayBuffer(), 0u);
    EXPECT_EQ(getInteger(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_FALSE(PCoreGLExtensions::entries.bindBuffer == nullptr);
}

TEST_F(DrawTest, IndicesTheCallerOwnsGetABufferOfTheirCount) {
    ASSERT_TRUE(gl->bindArrayFromStream(GL_VERTEX_ARRAY, stream));
    // Being static, the array outlives the test body, so the pointer held by the source does not
    // dangle.
    static const uint16_t indices[6] = {0, 1, 2, 1, 3, 2};
    PRenderIndexSource* source = make<PRenderIndexSource>("external");
    source->setExternalIndices(6, getDataTypeInfo(DATA_TYPE_USHORT), (void*)indices);
    source->setPrimitive(PRIMITIVE_TRIANGLES);
    ASSERT_EQ(source->updateIndexRange(), PE_NO_ERROR);
    EXPECT_TRUE(gl->drawIndexSource(source));
    EXPECT_TRUE(leftDrawn());
    // Six shorts need 12 bytes; the check accepts a larger buffer.
    EXPECT_GE(elementBufferSize(bufferOf(source)), 12);
}

namespace {

// Cg calls recorded by a test: what each stream parameter was given.
struct VaryingLog {
    // Holds one line per call in call order. The first float of each value handed over goes to the
    // separate list, so the two can be compared independently.
    std::vector<std::string> calls;
    std::vector<float> values;
};
// The recording functions capture nothing and reach the log through this pointer, so it has to be
// set while they are installed.
VaryingLog* varyingLog = nullptr;

} // namespace

TEST_F(DrawTest, StreamParametersComeFromAPoolOfSixteenAndStepPerRepetition) {
    VaryingLog log;
    varyingLog = &log;
    // Parameters are plain numbers cast to pointers, which these functions just print or compare.
    // The fifth one answers yes for 2, the parameter whose bind is expected to ask for 3
    // components although its stream holds two floats per element.
    PCoreGLRenderInterface::varyingCalls = {
        [](void* p, GLint components, GLenum, GLsizei stride, const void*) {
            varyingLog->calls.push_back(join("pointer ", (uintptr_t)p, " ", components, " ", stride));
        },
        [](void* p) { varyingLog->calls.push_back(join("enable ", (uintptr_t)p)); },
        [](void* p) { varyingLog->calls.push_back(join("disable ", (uintptr_t)p)); },
        [](void*, const float* values) { varyingLog->values.push_back(values[0]); },
        [](void* p) { return (uintptr_t)p == 2; },
        [] { varyingLog->calls.push_back("apply"); },
    };

    static PRenderDataType perInstance("TestPerInstance", 1);
    PDataBlock* offsets = make<PDataBlock>("offsets");
    const PStreamDescription description = {&perInstance, getDataTypeInfo(DATA_TYPE_FLOAT4)};
    ASSERT_EQ(offsets->initialiseStreams(3, 1, &description), PE_NO_ERROR);
    // Three elements of four floats are numbered 0..11, so the elements begin with 0, 4 and 8, the
    // values the repetitions are expected to pass on.
    for (uint32_t i = 0; i < 12; i++) {
        ((float*)offsets->getData())[i] = (float)i;
    }
    PRenderStream* offsetStream = make<PRenderStream>("offsetStream");
    ASSERT_EQ(offsetStream->setDataBlock(offsets, 0, PLinkHandler::getDefault()), PE_NO_ERROR);

    ASSERT_TRUE(gl->bindStreamParameter((void*)1, offsetStream));
    ASSERT_TRUE(gl->bindStreamParameter((void*)2, stream)); // a normal: 3 components
    // The strides come from the streams' elements: four floats are 16 bytes and two floats 8.
    // Parameter 2 keeps its stride of 8 even though 3 components are asked for.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"pointer 1 4 16", "enable 1", "pointer 2 3 8", "enable 2"}));
    EXPECT_EQ(gl->getFreeStreamParameterCount(), 14u);

    ASSERT_TRUE(gl->bindArrayFromStream(GL_VERTEX_ARRAY, stream));
    // Zero repetitions count as success, yet the window must still be black from the set-up.
    EXPECT_TRUE(gl->drawArraysRepeated(PRIMITIVE_TRIANGLE_STRIP, 0, 4, 0));
    EXPECT_FALSE(leftDrawn()) << "no repetition, no draw";
    // Emptied so that the "disable 1" expected below must come from the draw with three
    // repetitions.
    log.values.clear();
    log.calls.clear();
    EXPECT_TRUE(gl->drawArraysRepeated(PRIMITIVE_TRIANGLE_STRIP, 0, 4, 3));
    EXPECT_EQ(log.values, (std::vector<float>{0, 4, 8})) << "one element per repetition";
    EXPECT_EQ(log.calls, (std::vector<std::string>{"disable 1", "apply", "apply", "apply"}))
        << "the per-instance array's switch made before each draw";
    EXPECT_TRUE(leftDrawn());
    log.values.clear();
    PRenderIndexSource* right = makeIndices<uint16_t>("right", DATA_TYPE_USHORT, {4, 5, 6, 5, 7, 6}, PRIMITIVE_TRIANGLES);
    EXPECT_TRUE(gl->drawIndexSourceRepeated(right, 2));
    EXPECT_EQ(log.values, (std::vector<float>{0, 4})) << "starts again from the first element";

    // The pool holds sixteen records; the seventeenth bind is skipped with a diagnostic.
    for (uintptr_t p = 10; p < 24; p++) {
        // Fourteen more binds on top of parameters 1 and 2 use up the sixteen records. They share
        // one stream, so records are counted by parameter.
        ASSERT_TRUE(gl->bindStreamParameter((void*)p, stream)) << p;
    }
    {
        PrintCapture capture;
        EXPECT_FALSE(gl->bindStreamParameter((void*)99, stream));
        EXPECT_NE(capture.output.find("all 16 stream parameter records are in use"), std::string::npos);
    }
    log.calls.clear();
    gl->unbindStreamParameter((void*)2);
    gl->unbindStreamParameter((void*)1);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"disable 2"})) << "the per-instance one was disabled already";
    EXPECT_EQ(gl->getFreeStreamParameterCount(), 2u);
    for (uintptr_t p = 10; p < 24; p++) {
        gl->unbindStreamParameter((void*)p);
    }
    EXPECT_EQ(gl->getFreeStreamParameterCount(), 16u);
    // The table is static and would outlast the test, while the log is a local variable. Both are
    // reset here so that no later call writes into a log that is gone.
    PCoreGLRenderInterface::varyingCalls = {};
    varyingLog = nullptr;
}

// A driver without buffer objects: everything is drawn from client memory.
constexpr const char* NO_BUFFER_OBJECTS[] = {"GL_ARB_vertex_buffer_object"};
class ClientMemoryDrawTest : public WithoutExtensions<DrawTest, NO_BUFFER_OBJECTS> {};

TEST_F(ClientMemoryDrawTest, DrawsReadClientMemoryAndDynamicBuffersAreMissing) {
    EXPECT_FALSE(PCoreGLExtensions::areBufferObjectsUsable());
    // A block gets no binding here, yet the stream still binds as an array and the block's buffer
    // number stays 0.
    EXPECT_EQ(gl->createDataBlockBinding(block), nullptr);
    ASSERT_TRUE(gl->bindArrayFromStream(GL_VERTEX_ARRAY, stream));
    EXPECT_EQ(bufferOf(block), 0u);
    PRenderIndexSource* right = makeIndices<uint8_t>("right", DATA_TYPE_UCHAR, {4, 5, 6, 5, 7, 6}, PRIMITIVE_TRIANGLES);
    EXPECT_TRUE(gl->drawIndexSource(right));
    EXPECT_TRUE(rightDrawn());
    EXPECT_FALSE(leftDrawn());

    EXPECT_EQ(gl->allocateDynamicBuffers(64, 10, 10), PE_NOT_INITIALIZED);
    EXPECT_EQ(gl->unmapDynamicBuffers(0), PE_NOT_INITIALIZED);
    // The pointers start out non-null, so a null afterwards was written by the call.
    void* vertices = (void*)1;
    uint16_t* shorts = (uint16_t*)1;
    uint32_t* longs = (uint32_t*)1;
    gl->mapDynamicBuffers(0, &vertices, &shorts, &longs);
    EXPECT_EQ(vertices, nullptr);
    EXPECT_EQ(shorts, nullptr);

    // Nothing to draw from: no buffer and no indices in memory.
    PRenderIndexSource* empty = make<PRenderIndexSource>("empty");
    empty->setExternalIndices(6, getDataTypeInfo(DATA_TYPE_USHORT), nullptr);
    empty->setPrimitive(PRIMITIVE_TRIANGLES);
    EXPECT_FALSE(gl->drawIndexSource(empty));
}

// A sample count is the number of pixels the draws between begin and end write: the left quad's 16 x 64, or
// none when the alpha test turns them all away. One count at a time; an end needs its begin and a place for
// the count.
TEST_F(DrawTest, SampleCountsCountThePixelsWritten) {
    uint64_t samples = 7;
    EXPECT_EQ(gl->endSampleCount(&samples), PE_INVALID_VALUE) << "no begin";
    ASSERT_TRUE(gl->bindArrayFromStream(GL_VERTEX_ARRAY, stream));
    struct Case {
        bool alphaTest;                         // alpha 1 is not greater than 1
        uint64_t written;
    };
    // The third case repeats the first to show that a count of 0 leaves nothing behind for the
    // next. 16 * 64 = 1024 holds with one sample per pixel.
    for (const Case& c : {Case{false, 16 * 64}, Case{true, 0}, Case{false, 16 * 64}}) {
        SCOPED_TRACE(c.alphaTest);
        ASSERT_EQ(gl->setAlphaTest(c.alphaTest, COMPARE_GREATER, 1.0f), PE_NO_ERROR);
        ASSERT_EQ(gl->beginSampleCount(), PE_NO_ERROR);
        // The refused second begin and the refused end without a place for the result must both
        // leave the running count alone, since the last end still has to deliver the full number.
        EXPECT_EQ(gl->beginSampleCount(), PE_INVALID_VALUE) << "one count at a time";
        EXPECT_TRUE(gl->drawArrays(PRIMITIVE_TRIANGLE_STRIP, 0, 4));
        EXPECT_EQ(gl->endSampleCount(nullptr), PE_INVALID_VALUE);
        ASSERT_EQ(gl->endSampleCount(&samples), PE_NO_ERROR);
        EXPECT_EQ(samples, c.written);
    }
    EXPECT_EQ(gl->setAlphaTest(false, COMPARE_ALWAYS, 0.0f), PE_NO_ERROR);
}

constexpr const char* NO_OCCLUSION_QUERIES[] = {"GL_ARB_occlusion_query"};
class NoSampleCountTest : public WithoutExtensions<DrawTest, NO_OCCLUSION_QUERIES> {};

TEST_F(NoSampleCountTest, WithoutOcclusionQueriesACountIsUnsupported) {
    uint64_t samples = 0;
    EXPECT_EQ(gl->beginSampleCount(), PE_UNSUPPORTED);
    // The begin failed, so no count is running and the end gives the same answer as an end without
    // a begin.
    EXPECT_EQ(gl->endSampleCount(&samples), PE_INVALID_VALUE);
}

} // namespace VRDX::Testing
