/*
 * Checks the GL render interface's colour and depth targets: textures are attached, cleared or
 * drawn into, and then compared byte by byte through glGetTexImage, readFramebuffer, a mapped data
 * block or a converted texture. State lives in the interface and the GL context behind `gl`, so
 * the order of calls matters: a target has to be attached before it is filled, copied or
 * converted. Passing null to setRenderTarget detaches it again. Refused calls sit beside accepted
 * ones that differ little, which pins each error code to one cause.
 */
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/memory/PScratchAllocator.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/render/data/PCubeMapTexture.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/gl/PCoreGLExtensions.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/interface/PTexelConverter.h"
#include "testing/gl/GLTest.h"

namespace VRDX::Testing {

// Gives the target tests a viewport over the whole window and two helpers: fill clears whatever is
// bound, and texelsOf reads a texture back from GL instead of from its own image memory.
class TargetTest : public GLTest {
protected:
    // The base set-up runs before the first use of gl.
    void SetUp() override {
        GLTest::SetUp();
        gl->setViewport(0, 0, WINDOW_SIZE, WINDOW_SIZE);
    }
    // Mask 1 is enough for the colour read-backs here. DepthTargetsTestDepth passes 3 instead,
    // because it needs the depth cleared too.
    void fill(float r, float g, float b, float a) {
        gl->setClearColour(r, g, b, a);
        gl->clear(1);
    }
    // Reads level 0 as four bytes per texel whatever the texture's own format, so 8 x 8 texels
    // need 256 bytes. RGBA rows are multiples of 4 bytes, so GL's default row padding adds
    // nothing. The texture stays bound afterwards, and the target argument has to match the one it
    // binds to.
    std::vector<uint8_t> texelsOf(PTexture* texture, GLenum target = GL_TEXTURE_2D) {
        gl->bindTexture(texture);
        std::vector<uint8_t> bytes((size_t)texture->getWidth() * texture->getHeight() * 4);
        glGetTexImage(target, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
        return bytes;
    }
};

// Refused and accepted attachments alternate on the same slots, so the later mask check also shows
// that a refusal leaves no trace.
TEST_F(TargetTest, AttachmentsCheckTheirTextures) {
    PTexture* single = makeTarget("single", 8, 8, TEXEL_U8);
    EXPECT_EQ(gl->setRenderTarget(1, single, 0, 0, 0), PE_INVALID_VALUE) << "u8 only on attachment 0";
    EXPECT_EQ(gl->setRenderTarget(0, single, 0, 0, 0), PE_NO_ERROR);
    PTexture* plain = makeTexture("plain", 8, 8, TEXEL_U8X4);
    EXPECT_EQ(gl->setRenderTarget(1, plain, 0, 0, 0), PE_INVALID_VALUE) << "not flagged as a render target";
    PTexture* second = makeTarget("second", 8, 8);
    // The texture itself is fine, as the next call shows, so it is the index 4 that is refused.
    EXPECT_EQ(gl->setRenderTarget(4, second, 0, 0, 0), PE_INVALID_VALUE);
    EXPECT_EQ(gl->setRenderTarget(1, second, 0, 0, 0), PE_NO_ERROR);
    // One bit per attachment: slots 0 and 1 give 1 + 2 = 3. The refused calls on slots 1 and 4
    // added nothing.
    EXPECT_EQ(gl->getAttachmentMask(), 3u);
    EXPECT_EQ(gl->setDepthTarget(second, 0, 0, 0), PE_INVALID_VALUE) << "not a depth format";

    PRenderTargetRecord record;
    ASSERT_EQ(gl->getRenderTarget(1, &record), PE_NO_ERROR);
    EXPECT_EQ(record.texture, second);
    EXPECT_EQ(gl->getRenderTarget(4, &record), PE_INVALID_VALUE);
    // GL is asked directly, because the mask only tells what the interface has recorded, not where
    // draws go.
    GLint buffers[2] = {};
    glGetIntegerv(GL_DRAW_BUFFER0_ARB, &buffers[0]);
    glGetIntegerv(GL_DRAW_BUFFER1_ARB, &buffers[1]);
    EXPECT_EQ(buffers[0], GL_COLOR_ATTACHMENT0_EXT);
    EXPECT_EQ(buffers[1], GL_COLOR_ATTACHMENT1_EXT);

    // Both attachments receive a clear.
    fill(1, 0, 0, 1);
    // Attachment 1 is the one read: it gets the clear only if the second draw buffer is set. Byte
    // 0 is the red of the first texel.
    EXPECT_EQ(texelsOf(second)[0], 255);
    // Once the last attachment is gone, the window's framebuffer 0 has to be bound again, which
    // the binding query below checks.
    EXPECT_EQ(gl->setRenderTarget(0, nullptr, 0, 0, 0), PE_NO_ERROR);
    EXPECT_EQ(gl->setRenderTarget(1, nullptr, 0, 0, 0), PE_NO_ERROR);
    EXPECT_EQ(gl->getAttachmentMask(), 0u);
    EXPECT_EQ(getInteger(GL_FRAMEBUFFER_BINDING_EXT), 0);
}

// Without draw buffers only attachment 0 receives a draw: a second colour target is refused rather than bound
// and never drawn into, and the first stays usable.
constexpr const char* NO_DRAW_BUFFERS[] = {"GL_ARB_draw_buffers"};
// TargetTest stays the base, so fill and texelsOf work here as well.
class SingleDrawBufferTest : public WithoutExtensions<TargetTest, NO_DRAW_BUFFERS> {};

TEST_F(SingleDrawBufferTest, ASecondColourTargetIsRefused) {
    PTexture* first = makeTarget("first", 8, 8);
    PTexture* second = makeTarget("second", 8, 8);
    ASSERT_EQ(gl->setRenderTarget(0, first, 0, 0, 0), PE_NO_ERROR);
    EXPECT_EQ(gl->setRenderTarget(1, second, 0, 0, 0), PE_UNSUPPORTED);
    // Only bit 0 is set: the refused call neither took slot 1 nor disturbed slot 0.
    EXPECT_EQ(gl->getAttachmentMask(), 1u);
    // Detaching is accepted even on a slot that cannot be used, so code that clears its slots
    // needs no check for the extension.
    EXPECT_EQ(gl->setRenderTarget(1, nullptr, 0, 0, 0), PE_NO_ERROR);
    fill(0, 1, 0, 1);
    // Byte 1 is green, the only colour component the fill sets.
    EXPECT_EQ(texelsOf(first)[1], 255);
    EXPECT_EQ(gl->setRenderTarget(0, nullptr, 0, 0, 0), PE_NO_ERROR);
}

// The near quad is drawn first. Without a working depth target the far quad, drawn last, would
// simply cover it with green.
TEST_F(TargetTest, DepthTargetsTestDepth) {
    PTexture* colour = makeTarget("colour", 16, 16);
    PTexture* depth = makeTarget("depth", 16, 16, TEXEL_DEPTH24);
    ASSERT_EQ(gl->setRenderTarget(0, colour, 0, 0, 0), PE_NO_ERROR);
    ASSERT_EQ(gl->setDepthTarget(depth, 0, 0, 0), PE_NO_ERROR);
    PRenderTargetRecord record;
    ASSERT_EQ(gl->getDepthTarget(&record), PE_NO_ERROR);
    EXPECT_EQ(record.texture, depth);
    gl->setClearColour(0, 0, 0, 1);
    // Depth starts at the far end. With the default depth range, z -0.5 becomes 0.25 and passes
    // against 1, then z 0.5 becomes 0.75 and fails against 0.25.
    gl->setClearDepth(1.0f);
    gl->clear(3);
    // Four corners of x, y, z, w that span -1 to 1, so the quad covers the whole target and the
    // pixel chosen for the check does not matter.
    const float nearQuad[16] = {-1, -1, -0.5f, 1, 1, -1, -0.5f, 1, 1, 1, -0.5f, 1, -1, 1, -0.5f, 1};
    const float farQuad[16] = {-1, -1, 0.5f, 1, 1, -1, 0.5f, 1, 1, 1, 0.5f, 1, -1, 1, 0.5f, 1};
    const float red[4] = {1, 0, 0, 1};
    const float green[4] = {0, 1, 0, 1};
    ASSERT_EQ(gl->drawDebugPrimitivesColoured(PRIMITIVE_QUADS, nearQuad, red, nullptr, 4, nullptr), PE_NO_ERROR);
    ASSERT_EQ(gl->drawDebugPrimitivesColoured(PRIMITIVE_QUADS, farQuad, green, nullptr, 4, nullptr), PE_NO_ERROR);
    EXPECT_EQ(pixel(4, 4), (std::array<uint8_t, 4>{255, 0, 0, 255})) << "the far quad fails the depth test";
}

TEST_F(TargetTest, CopiesSkipAttachedTexturesAndMarkTheirFace) {
    PTexture* attached = makeTarget("attached", 8, 8);
    ASSERT_EQ(gl->setRenderTarget(0, attached, 0, 0, 0), PE_NO_ERROR);
    fill(0, 1, 0, 1);
    PTexture* copy = makeTexture("copy", 8, 8, TEXEL_U8X4);
    EXPECT_EQ(gl->copyFramebufferToTexture(copy, 0), PE_UNKNOWN_ERROR) << "no GL texture yet";
    // Binding is what creates the GL texture the copy writes into: the same copy fails before this
    // line and succeeds after it.
    gl->bindTexture(copy);
    EXPECT_EQ(gl->copyFramebufferToTexture(attached, 0), PE_NO_ERROR) << "attached: nothing to copy";
    ASSERT_EQ(gl->copyFramebufferToTexture(copy, 0), PE_NO_ERROR);
    // Comparing the masked value with the constant itself demands every bit of it, not just one.
    EXPECT_EQ(copy->findBoundRecord(gl->getSerial())->dirty & PCoreGLRenderInterface::TEXTURE_DIRTY_FACE0,
              PCoreGLRenderInterface::TEXTURE_DIRTY_FACE0);
    ASSERT_EQ(gl->setRenderTarget(0, nullptr, 0, 0, 0), PE_NO_ERROR);
    // The copy was made from the target that was bound; the texture's own image is not uploaded over it.
    copy->markBoundRecords(0); // keep the record as the copy left it
    PCoreGLRenderInterface::PCoreGLTextureRTTData* binding = gl->findTextureBinding(copy);
    // Bound through GL directly, because gl->bindTexture can upload the texture's own image and so
    // hide what the copy wrote.
    glBindTexture(GL_TEXTURE_2D, binding->name);
    std::vector<uint8_t> texels(8 * 8 * 4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    EXPECT_EQ(texels[1], 255);
    EXPECT_EQ(texels[0], 0);
}

TEST_F(TargetTest, CubeFacesAreTargetsOfTheirOwn) {
    PCubeMapTexture* cube = make<PCubeMapTexture>("cube");
    cube->setAutomipmap(false);
    // This cube is not made by makeTarget, so it has to be flagged by hand. Without the flag
    // setRenderTarget returns PE_INVALID_VALUE, as for the plain texture in
    // AttachmentsCheckTheirTextures.
    cube->setRenderTarget(true);
    ASSERT_EQ(cube->setFormat2D(4, 4, TEXEL_U8X4, 0), PE_NO_ERROR);
    // Six different colours, so a fill that lands on the wrong face shows. Components are 0 or 1
    // only, which makes the products with 255 exact.
    const float colours[6][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 0}, {0, 1, 1}, {1, 0, 1}};
    for (uint32_t face = 0; face < 6; face++) {
        // Slot 0 moves straight from one face to the next, with no detach in between.
        ASSERT_EQ(gl->setRenderTarget(0, cube, face, 0, 0), PE_NO_ERROR) << face;
        fill(colours[face][0], colours[face][1], colours[face][2], 1);
    }
    // Faces run from 0 to 5, so 6 is the first invalid one.
    EXPECT_EQ(gl->setRenderTarget(0, cube, 6, 0, 0), PE_INVALID_VALUE);
    ASSERT_EQ(gl->setRenderTarget(0, nullptr, 0, 0, 0), PE_NO_ERROR);
    glBindTexture(GL_TEXTURE_CUBE_MAP, gl->findTextureBinding(cube)->name);
    for (uint32_t face = 0; face < 6; face++) {
        uint8_t texel[64] = {};
        // GL numbers the six face targets consecutively from positive X, so adding the face index
        // selects the face. The 4 x 4 texels fill the 64 bytes exactly.
        glGetTexImage(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGBA, GL_UNSIGNED_BYTE, texel);
        EXPECT_EQ(texel[0], colours[face][0] * 255) << face;
        EXPECT_EQ(texel[1], colours[face][1] * 255) << face;
        EXPECT_EQ(texel[2], colours[face][2] * 255) << face;
    }
}

TEST_F(TargetTest, ReadBackSizesFollowWhatIsBound) {
    struct Case {
        int32_t width;
        uint32_t pitch;
    };
    // With no target bound a row takes 3 bytes a pixel, rounded up to a multiple of 4: 1280 gives
    // 3840, 1279 gives 3837 and so 3840, and 5 gives 15 and so 16.
    for (const Case& c : {Case{1280, 3840}, Case{1279, 3840}, Case{5, 16}}) {
        gl->setViewport(0, 0, c.width, 10);
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t pitch = 0;
        ASSERT_EQ(gl->getViewportSize(&width, &height, &pitch), PE_NO_ERROR);
        EXPECT_EQ(width, (uint32_t)c.width);
        EXPECT_EQ(height, 10u);
        EXPECT_EQ(pitch, c.pitch) << c.width;
    }

    // With a target bound, the target's size and the pitch of what readFramebuffer writes for it: a buffer of
    // exactly pitch x height holds the read.
    struct TargetCase {
        uint32_t format;
        uint32_t width;
        uint32_t height;
        uint32_t pitch;
        // Locates the end of the last pixel within its row. The pitch cannot do that, as it may
        // include padding.
        uint32_t pixelBytes;
    };
    // Only the u8 row needs padding, from 5 bytes to 8. The others are multiples of 4 already: 5 x
    // 4 = 20, 3 x 8 = 24 and 3 x 16 = 48.
    for (const TargetCase& c : {TargetCase{TEXEL_U8X4, 5, 3, 20, 4}, TargetCase{TEXEL_U8, 5, 3, 8, 1},
                                TargetCase{TEXEL_F16X4, 3, 2, 24, 8}, TargetCase{TEXEL_F32X4, 3, 2, 48, 16}}) {
        SCOPED_TRACE(getTexelFormatName(c.format));
        PTexture* target = makeTarget(getTexelFormatName(c.format), c.width, c.height, c.format);
        ASSERT_EQ(gl->setRenderTarget(0, target, 0, 0, 0), PE_NO_ERROR);
        fill(1, 1, 1, 1);
        uint32_t width = 0;
        uint32_t height = 0;
        uint32_t pitch = 0;
        ASSERT_EQ(gl->getViewportSize(&width, &height, &pitch), PE_NO_ERROR);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(pitch, c.pitch);
        // The vector starts out zeroed, so a non-zero byte must come from the read. For u8 the
        // byte checked is 2 x 8 + 5 - 1 = 20, the last texel, with the row's 3 padding bytes after
        // it.
        std::vector<uint8_t> pixels((size_t)pitch * height);
        ASSERT_EQ(gl->readFramebuffer(pixels.data()), PE_NO_ERROR);
        // The last pixel's last byte (alpha 1, or luminance 1) is written, at the end of the last row.
        EXPECT_NE(pixels[(c.height - 1) * pitch + c.width * c.pixelBytes - 1], 0);
        ASSERT_EQ(gl->setRenderTarget(0, nullptr, 0, 0, 0), PE_NO_ERROR);
    }
}

TEST_F(TargetTest, PixelsGoIntoADataBlockFromTheBoundTarget) {
    PDataBlock* block = make<PDataBlock>("pixels");
    // Sixteen elements of four bytes, exactly the room that 4 x 4 pixels need.
    ASSERT_EQ(block->initialiseSingleStream(16, getDataTypeInfo(DATA_TYPE_UCHAR4), &PRenderDataType::color),
              PE_NO_ERROR);
    EXPECT_EQ(gl->readPixelsToDataBlock(block, 4, 4, 0, 0), PE_OUT_OF_MEMORY) << "no buffer yet";
    // Asking for the bound data gives the block its GL buffer. Until then the read has nowhere to
    // go, whatever its size.
    ASSERT_NE(block->getBoundData(gl), nullptr);
    // 5 x 4 = 20 pixels do not fit into 16 elements.
    EXPECT_EQ(gl->readPixelsToDataBlock(block, 5, 4, 0, 0), PE_INSUFFICIENT_DATA);
    // Each stream has the right type and length, so it is the second stream that makes the block
    // unusable.
    PDataBlock* pair = make<PDataBlock>("pair");
    const PStreamTypeId streams[2] = {{DATA_TYPE_UCHAR4, &PRenderDataType::color},
                                      {DATA_TYPE_UCHAR4, &PRenderDataType::color}};
    ASSERT_EQ(pair->initialiseFromTypeIds(16, 2, streams), PE_NO_ERROR);
    EXPECT_EQ(gl->readPixelsToDataBlock(pair, 4, 4, 0, 0), PE_INVALID_VALUE);
    // Two bytes per element cannot hold the four components of a pixel.
    PDataBlock* twoComponents = make<PDataBlock>("two");
    ASSERT_EQ(twoComponents->initialiseSingleStream(16, getDataTypeInfo(DATA_TYPE_UCHAR2), &PRenderDataType::color),
              PE_NO_ERROR);
    EXPECT_EQ(gl->readPixelsToDataBlock(twoComponents, 4, 4, 0, 0), PE_INVALID_VALUE);

    // From a bound target: its first colour attachment, not a front buffer the target does not have.
    fill(0, 0, 1, 1);
    PTexture* target = makeTarget("target", 4, 4);
    ASSERT_EQ(gl->setRenderTarget(0, target, 0, 0, 0), PE_NO_ERROR);
    // The window was filled blue just before, so reading the wrong source would give 0, 0, 255
    // instead of 255, 128, 0. The 0.5 falls between 127 and 128, hence the tolerance of 1 below.
    fill(1, 0.5f, 0, 1);
    ASSERT_EQ(gl->readPixelsToDataBlock(block, 4, 4, 0, 0), PE_NO_ERROR);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    // This maps whatever buffer is bound to GL_ARRAY_BUFFER and relies on the read having left the
    // block's buffer there, which the next check confirms.
    const uint8_t* read = (const uint8_t*)PCoreGLExtensions::entries.mapBuffer(GL_ARRAY_BUFFER, GL_READ_ONLY);
    ASSERT_EQ(gl->getArrayBuffer(), static_cast<PCoreGLRenderInterface::PCoreGLBufferBinding*>(
                                        block->getBoundData(gl))->buffer);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read[0], 255);
    EXPECT_NEAR(read[1], 128, 1);
    EXPECT_EQ(read[2], 0);
    // Red of the last of the 16 pixels, so the read filled the whole block.
    EXPECT_EQ(read[15 * 4], 255);
    PCoreGLExtensions::entries.unmapBuffer(GL_ARRAY_BUFFER);
}

namespace {

// Swaps red and blue of u8x4 texels.
void swapRedBlue(const PTexelImageDescription* from, PTexelImageDescription* to, uintptr_t word1, uintptr_t) {
    const uint8_t* source = (const uint8_t*)from->pixels;
    uint8_t* destination = (uint8_t*)to->pixels;
    // Walks the texels as one run and ignores the row pitch, which is valid only for images
    // without row padding.
    for (uint32_t i = 0; i < from->width * from->height; i++) {
        destination[i * 4] = source[i * 4 + 2];
        // Green comes from the caller's word and not from the source, so the test can see that the
        // argument reaches the converter.
        destination[i * 4 + 1] = (uint8_t)word1;
        destination[i * 4 + 2] = source[i * 4];
        destination[i * 4 + 3] = source[i * 4 + 3];
    }
}

// Lives outside the test so that the callback can report its passes to it.
std::vector<uint32_t> passesSeen;

void countPasses(const PTexelImageListEntry* from, uint32_t, PTexelImageListEntry* to, uint32_t,
                 const uintptr_t* arguments) {
    // Argument 3 carries the pass number and argument 0 the caller's first word. Each pass copies
    // the image and then overwrites byte 0 with their sum, so the last pass decides what that byte
    // holds.
    passesSeen.push_back((uint32_t)arguments[3]);
    std::memcpy(to->pixels, from->pixels, (size_t)from->width * from->height * 4);
    ((uint8_t*)to->pixels)[0] = (uint8_t)(arguments[0] + arguments[3]);
}

} // namespace

TEST_F(TargetTest, TargetsConvertIntoTexturesThroughMemory) {
    // Scratch memory is set up before the first conversion and given back by terminate at the end.
    // Both conversion tests pair the two calls.
    PScratchAllocator::get().initialize(16384);
    PTexture* target = makeTarget("target", 4, 4);
    ASSERT_EQ(gl->setRenderTarget(0, target, 0, 0, 0), PE_NO_ERROR);
    fill(1, 0, 0.5f, 1);
    PTexture* destination = makeTexture("destination", 4, 4, TEXEL_U8X4);
    PTexelConverter converter;
    converter.convert = swapRedBlue;
    EXPECT_EQ(gl->convertTargetToTexture(&converter, destination, destination, 0, 0, 0, 0), PE_UNSUPPORTED)
        << "the source must be a bound target";
    // Apart from the first word this differs from the accepted call below only in its last
    // argument, so the 1 there is what is refused.
    EXPECT_EQ(gl->convertTargetToTexture(&converter, target, destination, 0, 0, 0, 1), PE_UNSUPPORTED);
    ASSERT_EQ(gl->convertTargetToTexture(&converter, target, destination, 7, 0, 0, 0), PE_NO_ERROR);
    ASSERT_EQ(gl->setRenderTarget(0, nullptr, 0, 0, 0), PE_NO_ERROR);
    glBindTexture(GL_TEXTURE_2D, gl->findTextureBinding(destination)->name);
    std::vector<uint8_t> texels(64);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // The target holds 255, 0, 128. The converter swaps red and blue and puts the 7 into green,
    // giving 128, 7, 255.
    EXPECT_NEAR(texels[0], 128, 1);
    EXPECT_EQ(texels[1], 7);
    EXPECT_EQ(texels[2], 255);

    // The list form calls the converter once per pass.
    ASSERT_EQ(gl->setRenderTarget(0, target, 0, 0, 0), PE_NO_ERROR);
    // The list form goes through convertList and passCount, so convert stays unset.
    PTexelConverter passes;
    passes.convertList = countPasses;
    passes.passCount = 3;
    PTexelConverter* converters[1] = {&passes};
    PTexture* sources[1] = {target};
    PTexture* destinations[1] = {destination};
    // Same converters, sources and destinations as the accepted call below, but with a source
    // count of 2.
    EXPECT_EQ(gl->convertTargetsToTextures(converters, 1, sources, 2, destinations, 1, 0, 0, 0), PE_UNSUPPORTED);
    ASSERT_EQ(gl->convertTargetsToTextures(converters, 1, sources, 1, destinations, 1, 100, 0, 0), PE_NO_ERROR);
    EXPECT_EQ(passesSeen, (std::vector<uint32_t>{0, 1, 2}));
    glBindTexture(GL_TEXTURE_2D, gl->findTextureBinding(destination)->name);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // The first word 100 plus the last pass number 2.
    EXPECT_EQ(texels[0], 102);
    // Red of the second texel is the target's plain 255. The earlier conversion left 128 there, so
    // this also shows that the new result arrived.
    EXPECT_EQ(texels[4], 255);
    PScratchAllocator::get().terminate();
}

namespace {

// The size comes from the source's row pitch, so padding would be copied too and both images need
// the same layout.
void copyBytes(const PTexelImageDescription* from, PTexelImageDescription* to, uintptr_t, uintptr_t) {
    std::memcpy(to->pixels, from->pixels, (size_t)from->rowPitch * from->height);
}

} // namespace

TEST_F(TargetTest, ConversionReadsTightRowsIntoItsTightBuffer) {
    // One byte per texel and 5 texels a row: GL's default row padding would write 21 bytes into 15.
    PScratchAllocator::get().initialize(16384);
    // Padded to 4, the three rows take 8 + 8 + 5 = 21 bytes, as the last one needs no padding
    // after it. Tight rows take 3 x 5 = 15.
    PTexture* target = makeTarget("narrow", 5, 3, TEXEL_U8);
    ASSERT_EQ(gl->setRenderTarget(0, target, 0, 0, 0), PE_NO_ERROR);
    fill(0.5f, 0.5f, 0.5f, 0.5f);
    PTexture* destination = makeTexture("copy", 5, 3, TEXEL_U8);
    PTexelConverter converter;
    converter.convert = copyBytes;
    ASSERT_EQ(gl->convertTargetToTexture(&converter, target, destination, 0, 0, 0, 0), PE_NO_ERROR);
    EXPECT_EQ(getInteger(GL_PACK_ALIGNMENT), 4) << "read-back keeps its row alignment afterwards";
    ASSERT_EQ(gl->setRenderTarget(0, nullptr, 0, 0, 0), PE_NO_ERROR);
    glBindTexture(GL_TEXTURE_2D, gl->findTextureBinding(destination)->name);
    uint8_t texels[16] = {};
    // The test's own read has the same 5-byte rows and only 16 bytes of room, so it packs tightly
    // as well and then restores 4. Index 14 is the last texel, 2 x 5 + 4.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, texels);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    EXPECT_NEAR(texels[14], 128, 1);
    PScratchAllocator::get().terminate();
}

} // namespace VRDX::Testing
