/*
 * Checks modifier records without running a kernel: the kernels are empty, so what counts is what
 * a record stores, prints and returns. The first half builds fixed PModifier records from
 * caller-owned stream arrays and compares captured text and getters. The second half fills
 * PEditableModifier objects step by step, where a table's count has to be set before its entries.
 * The last test goes through the registry that finds modifiers by name, which outlasts any one
 * object and so depends on destructors removing their entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PEditableModifier.h"
#include "engine/render/data/PRenderDataType.h"
#include "testing/PrintCapture.h"

namespace VRDX::Testing {

namespace {

// The two empty kernels differ in signature, and that alone selects the constructor overload,
// hence whether a record is a stream or a packet modifier. Tests also compare their addresses.
void noKernel(const void*, uint32_t, const void* const*, void* const*, const PModifierKernelContext*) {
}
uint64_t noPacketKernel(const void*, const uint32_t*, const void* const*, void* const*,
                        const PModifierPacketContext*) {
    return 0;
}

// Only the writeback id varies, because the layout checks below depend on nothing else.
PModifierStream stream(uint32_t writebackId) {
    return {nullptr, DATA_TYPE_FLOAT3, writebackId};
}

} // namespace

// A record made at run time prints each fault of its writeback ids once, and is made all the same.
TEST(ModifierRecord, BadWritebackLayoutsPrintTheirMessagesOnce) {
    struct Case {
        const char* name;
        // The vectors own the streams whose data() pointers go to the constructor; the cases
        // outlive each modifier, so these pointers stay valid.
        std::vector<PModifierStream> inputs;
        std::vector<PModifierStream> outputs;
        const char* printed;
    };
    // Each faulty case has exactly one fault. In DuplicateOutput both outputs find input 1, so
    // only the duplicate is printed, once for the pair. Id 0 needs no partner: UnusedInputId has
    // output 0 without an input 0 and prints nothing, and its unmatched input 7 is no fault
    // either.
    const Case cases[] = {
        {"DuplicateOutput",
         {stream(1)},
         {stream(1), stream(1)},
         "Modifier (DuplicateOutput) has duplicate output writeback stream ID 1\n"},
        {"DuplicateInput",
         {stream(2), stream(2)},
         {stream(2)},
         "Modifier (DuplicateInput) has duplicate input writeback stream ID 2\n"},
        {"NoMatch",
         {stream(0), stream(4)},
         {stream(3)},
         "Modifier (NoMatch) has no matching input stream for output writeback stream ID 3\n"},
        {"Consistent", {stream(5), stream(0), stream(6)}, {stream(6), stream(0), stream(5)}, ""},
        {"UnusedInputId", {stream(7)}, {stream(0)}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to exist before the modifier, since the constructor itself prints.
        PrintCapture capture;
        const PModifier modifier(c.name, nullptr, noKernel, (uint32_t)c.inputs.size(),
                                 (uint32_t)c.outputs.size(), c.inputs.data(), c.outputs.data(), 0, nullptr,
                                 0);
        EXPECT_EQ(capture.output, c.printed);
        // Without this the constructor's text would still be there and the second comparison would
        // see the message twice.
        capture.clear();
        EXPECT_EQ(modifier.validateWritebackStreams(), std::string(c.printed).empty());
        EXPECT_EQ(capture.output, c.printed) << "validation prints again when asked again";
    }
}

TEST(ModifierRecord, AStreamModifierWithoutPrepareHasNoBlock) {
    const PModifierStream streams[1] = {stream(0)};
    const PModifier modifier("Plain", nullptr, noKernel, 1, 1, streams, streams, 0, nullptr, 0);
    EXPECT_EQ(modifier.getPrepare(), nullptr);
    EXPECT_EQ(modifier.getKernel(), noKernel);
    EXPECT_EQ(modifier.getPacketKernel(), nullptr);
    EXPECT_FALSE(modifier.isPacketModifier());

    const PModifierStream indices = {&PRenderDataType::vertexIndex, DATA_TYPE_USHORT, 0};
    const PModifier packet("Packet", nullptr, noPacketKernel, 1, 1, streams, streams, &indices, 0, nullptr,
                           nullptr, 4, 48, 32);
    EXPECT_TRUE(packet.isPacketModifier());
    EXPECT_EQ(packet.getPacketKernel(), noPacketKernel);
    EXPECT_EQ(packet.getKernel(), nullptr);
    // The fixed record returns the caller's own address, so the index stream must outlive it; the
    // editable modifier keeps a copy instead.
    EXPECT_EQ(packet.getPacketIndexStream(), &indices);
    EXPECT_EQ(packet.getPrimitiveType(), 4u);
    EXPECT_EQ(packet.getScratchSize(), 48u);
    EXPECT_EQ(packet.getStateSize(), 32u);
    // No constructor argument gives this value; it is what a record made this way reports.
    EXPECT_EQ(packet.getSecondWorkOffset(), 0xFFFFFFFFu);
}

TEST(EditableModifier, TablesGrowZeroFilledAndKeepTheirFirstEntries) {
    PEditableModifier modifier(nullptr, noKernel);
    EXPECT_STREQ(modifier.getName(), "unnamedModifier");
    EXPECT_EQ(modifier.getInputCount(), 0u);

    ASSERT_EQ(modifier.setName("Brighten"), PE_NO_ERROR);
    EXPECT_STREQ(modifier.getName(), "Brighten");
    ASSERT_EQ(modifier.setInputCount(2), PE_NO_ERROR);
    ASSERT_EQ(modifier.setInputStream(0, {&PRenderDataType::color, DATA_TYPE_FLOAT4, 1}), PE_NO_ERROR);
    // Valid indices run from 0 to count - 1, so with a count of 2, index 2 is the first one
    // refused.
    EXPECT_EQ(modifier.setInputStream(2, stream(0)), PE_OUT_OF_RANGE);
    // Growing from 2 to 3 must keep entry 0, while entry 1, never set, and entry 2, new, both read
    // as zero.
    ASSERT_EQ(modifier.setInputCount(3), PE_NO_ERROR);
    EXPECT_EQ(modifier.getInputStream(0)->renderDataType, &PRenderDataType::color);
    EXPECT_EQ(modifier.getInputStream(0)->writebackId, 1u);
    for (uint32_t i = 1; i < 3; i++) {
        const PModifierStream* grown = modifier.getInputStream(i);
        EXPECT_EQ(grown->renderDataType, nullptr);
        EXPECT_EQ(grown->dataType, 0u);
        EXPECT_EQ(grown->writebackId, 0u);
    }
    // Shrinking cuts from the end: index 1 now gives null, and entry 0 is untouched.
    ASSERT_EQ(modifier.setInputCount(1), PE_NO_ERROR);
    EXPECT_EQ(modifier.getInputStream(1), nullptr);
    EXPECT_EQ(modifier.getInputStream(0)->dataType, (uint32_t)DATA_TYPE_FLOAT4);

    ASSERT_EQ(modifier.setOutputCount(1), PE_NO_ERROR);
    // Shares writeback id 1 with input 0, which is what lets the validation below succeed.
    ASSERT_EQ(modifier.setOutputStream(0, {&PRenderDataType::color, DATA_TYPE_FLOAT4, 1}), PE_NO_ERROR);
    EXPECT_TRUE(modifier.validateWritebackStreams());
    ASSERT_EQ(modifier.setParameterCount(1), PE_NO_ERROR);
    ASSERT_EQ(modifier.setParameter(0, {"color", 1, 2}), PE_NO_ERROR);
    EXPECT_EQ(modifier.setParameter(1, {"color", 1, 2}), PE_OUT_OF_RANGE);
    EXPECT_STREQ(modifier.getParameter(0)->name, "color");

    // A null name is accepted and brings back the default name.
    ASSERT_EQ(modifier.setName(nullptr), PE_NO_ERROR);
    EXPECT_STREQ(modifier.getName(), "unnamedModifier");
}

TEST(EditableModifier, OnlyPacketModifiersHaveAnIndexStream) {
    // This local hides the stream() helper for the rest of the test.
    PEditableModifier stream(nullptr, noKernel);
    EXPECT_EQ(stream.enablePacketIndexStream(true), PE_WRONG_TYPE);
    EXPECT_EQ(stream.getPacketIndexStream(), nullptr);

    PEditableModifier packet(nullptr, noPacketKernel, nullptr, 4);
    const PModifierStream indices = {&PRenderDataType::vertexIndex, DATA_TYPE_UINT, 0};
    // The index stream has to be enabled before it can be set; until then even a packet modifier
    // refuses it.
    EXPECT_EQ(packet.setPacketIndexStream(indices), PE_OUT_OF_RANGE) << "not enabled yet";
    ASSERT_EQ(packet.enablePacketIndexStream(true), PE_NO_ERROR);
    ASSERT_EQ(packet.setPacketIndexStream(indices), PE_NO_ERROR);
    ASSERT_NE(packet.getPacketIndexStream(), nullptr);
    EXPECT_EQ(packet.getPacketIndexStream()->dataType, (uint32_t)DATA_TYPE_UINT);
    EXPECT_NE(packet.getPacketIndexStream(), &indices) << "a copy of its own";
    ASSERT_EQ(packet.enablePacketIndexStream(false), PE_NO_ERROR);
    EXPECT_EQ(packet.getPacketIndexStream(), nullptr);
}

TEST(EditableModifier, TheDestructorUnregistersTheRecord) {
    {
        PEditableModifier modifier(nullptr, noKernel);
        ASSERT_EQ(modifier.setName("Passing"), PE_NO_ERROR);
        ASSERT_EQ(PModifier::registerModifier(&modifier), PE_NO_ERROR);
        // The registry hands back the object's own address, not a copy, so an entry left after the
        // scope ends would point to a destroyed modifier.
        EXPECT_EQ(PModifier::findModifier("Passing"), &modifier);
    }
    EXPECT_EQ(PModifier::findModifier("Passing"), nullptr);
}

} // namespace VRDX::Testing
