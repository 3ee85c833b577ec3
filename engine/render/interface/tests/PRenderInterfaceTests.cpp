/*
 * Checks the render interface base class through a recording subclass whose log shows which
 * back-end calls reached it, and checks the primitive name table by itself. The interface tests
 * share a list that constructors and destructors change, so each test deletes what it creates or
 * keeps it on the stack.
 */
#include <gtest/gtest.h>

#include "engine/core/base/PResult.h"
#include "engine/render/interface/PPrimitive.h"
#include "engine/render/interface/PRenderInterface.h"
#include "testing/render/RecordingRenderInterface.h"

namespace VRDX::Testing {

TEST(RenderInterfaceList, SerialsGrowByOneAndOnlyLiveInterfacesAreFound) {
    RecordingRenderInterface* first = new RecordingRenderInterface();
    RecordingRenderInterface* second = new RecordingRenderInterface();
    // The test compares serials only with each other, since interfaces made earlier in the same
    // process have already used some up.
    EXPECT_EQ(second->getSerial(), first->getSerial() + 1);
    // A new interface goes to the head of the list, so the youngest is found first.
    EXPECT_EQ(PRenderInterface::getFirst(), second);
    EXPECT_EQ(PRenderInterface::find(first->getSerial()), first);

    // Copied before the delete, because the object can't be asked for its serial afterwards.
    const uint32_t gone = first->getSerial();
    delete first;
    EXPECT_EQ(PRenderInterface::find(second->getSerial()), second);
    EXPECT_EQ(PRenderInterface::find(gone), nullptr);
    EXPECT_EQ(PRenderInterface::find(0), nullptr);

    // Serials are never handed out twice.
    RecordingRenderInterface third;
    // With serials 5 and 6 for the first two, the third gets 7, although 5 is free again by now.
    EXPECT_EQ(third.getSerial(), second->getSerial() + 1);
    delete second;
    EXPECT_EQ(PRenderInterface::getFirst(), &third);
    EXPECT_EQ(third.next, nullptr);
}

TEST(RenderInterfaceBase, StencilOnBothFacesSetsTheSameSevenValuesFrontAndBack) {
    RecordingRenderInterface renderInterface;
    EXPECT_EQ(renderInterface.setStencilBothFaces(true, 1, 2, 3, 4, 5, 6, 7), PE_NO_ERROR);
    // Seven different values make a swapped or dropped argument visible, and the single log line
    // shows that one call carries both faces.
    EXPECT_EQ(renderInterface.log, "setStencil 1 front 1 2 3 4 5 6 7 back 1 2 3 4 5 6 7\n");
}

TEST(RenderInterfaceBase, AnswersWhatTheBaseClassKeepsForEveryBackEnd) {
    RecordingRenderInterface renderInterface;
    EXPECT_TRUE(renderInterface.drawIndexSourceInstanced(nullptr, 4));
    EXPECT_TRUE(renderInterface.beginScene(3));
    EXPECT_TRUE(renderInterface.endScene());
    EXPECT_EQ(renderInterface.log, "") << "the base draws and clears nothing";

    EXPECT_EQ(renderInterface.createRenderInstanceBinding(nullptr), nullptr);
    EXPECT_EQ(renderInterface.uploadRenderInstance(nullptr, nullptr, 0xFFFFFFFFu), nullptr);
    renderInterface.releaseRenderInstanceBinding(nullptr);

    void* batch = nullptr;
    EXPECT_EQ(renderInterface.convertTargetsToTextures(nullptr, 0, nullptr, 0, nullptr, 0, 0, 0, 0),
              PE_UNSUPPORTED);
    EXPECT_EQ(renderInterface.convertTargetToTexture(nullptr, nullptr, nullptr, 0, 0, 0, 0), PE_UNSUPPORTED);
    EXPECT_EQ(renderInterface.openBatchRecord(&batch), PE_UNSUPPORTED);
    EXPECT_EQ(renderInterface.getPacketIndexData(12, nullptr), 0u);
    EXPECT_EQ(renderInterface.closeBatchRecord(batch), PE_UNSUPPORTED);
    EXPECT_EQ(renderInterface.drawPacketStream(1), PE_UNSUPPORTED);
    EXPECT_EQ(renderInterface.getPacketContext(), nullptr);
    // Unlike the packet calls around it, this one reports success, so a caller can't use it to
    // detect packet support.
    EXPECT_EQ(renderInterface.submitPacket(1, 2, 3, 4, 5, 6, 7, 8), PE_NO_ERROR);
    EXPECT_EQ(renderInterface.reservedOperation67(1, 2), PE_UNSUPPORTED);
}

TEST(Primitives, NamesAndCodesMatchBothWays) {
    const char* const names[] = {"points",        "lines",       "lineloop", "linestrip", "triangles",
                                 "trianglestrip", "trianglefan", "quads",    "quadstrip", "pointsprite"};
    // Codes run from 0 without gaps and index the array, so a new primitive needs its name here at
    // the position of its code.
    for (uint32_t code = 0; code < PRIMITIVE_NONE; code++) {
        EXPECT_STREQ(getPrimitiveName(code), names[code]);
        EXPECT_EQ(findPrimitive(names[code]), code);
    }
    EXPECT_STREQ(getPrimitiveName(PRIMITIVE_NONE), "unknown");
    EXPECT_STREQ(getPrimitiveName(77), "unknown");
    EXPECT_EQ(findPrimitive("Triangles"), (uint32_t)PRIMITIVE_NONE) << "names compare exactly";
    // "unknown" is only an answer for codes without a name and doesn't translate back into one of
    // them.
    EXPECT_EQ(findPrimitive("unknown"), (uint32_t)PRIMITIVE_NONE);
    EXPECT_EQ(findPrimitive(nullptr), (uint32_t)PRIMITIVE_NONE);
}

} // namespace VRDX::Testing
