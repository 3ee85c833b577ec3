/*
 * Exercises the modifier list, the animation key type list and the process buffer through their
 * static functions. All three are state shared by the whole process, so what one test leaves
 * behind is there for the next. The modifier tests that register therefore use local records,
 * whose destructors take them off the list, while the key type test uses static ones, since one of
 * them is still listed at its end. Expected positions in both lists follow from new records going
 * to the front.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/core/startup/PModifier.h"
#include "engine/core/startup/PProcessBuffer.h"

using namespace VRDX;

namespace {

// A record with one float3 input and output and no callbacks.
const PModifierStream plainStream[1] = {{nullptr, 2, 0}};

// Only the name varies, so a test's outcome depends on nothing else; null is accepted here and
// refused on registering.
struct PlainModifier : PModifier {
    explicit PlainModifier(const char* name)
        : PModifier(name, nullptr, nullptr, 1, 1, plainStream, plainStream, 0, nullptr, 0) {}
};

} // namespace

TEST(PModifier, NamesAreUniqueAndFamiliesListEachMemberOnce) {
    PlainModifier unnamed(nullptr);
    PlainModifier skin("Skin");
    PlainModifier skinAgain("Skin");
    PlainModifier skinCase("skin");
    PlainModifier light("BasicLight");
    EXPECT_EQ(PModifier::registerModifier(&unnamed), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(PModifier::registerModifier(&skin), PE_NO_ERROR);
    EXPECT_EQ(PModifier::registerModifier(&skinAgain), PE_DUPLICATE_NAME);
    EXPECT_EQ(PModifier::findModifier("Skin"), &skin) << "the first record stays";
    EXPECT_EQ(PModifier::findModifier("SKIN"), nullptr) << "names compare byte for byte";
    EXPECT_EQ(PModifier::findModifier(nullptr), nullptr);

    PModifier* family = nullptr;
    // light is not registered yet, so this call also puts it on the main list, which the getFirst
    // check below relies on.
    EXPECT_EQ(PModifier::registerInFamily(&family, &light), PE_NO_ERROR);
    EXPECT_EQ(PModifier::registerInFamily(&family, &skin), PE_DUPLICATE_NAME)
        << "joins the family all the same";
    EXPECT_EQ(PModifier::registerInFamily(&family, &light), PE_DUPLICATE_NAME);
    // light joined the empty family, skin went in front of it, and light's second try changed
    // nothing: skin, then light.
    EXPECT_EQ(family, &skin);
    EXPECT_EQ(skin.getFamilyNext(), &light);
    EXPECT_EQ(light.getFamilyNext(), nullptr) << "a member is linked once";

    // The main list has its own links: skin came first and light was put before it.
    EXPECT_EQ(PModifier::getFirst(), &light);
    EXPECT_EQ(light.getNext(), &skin);
    EXPECT_EQ(skin.getNext(), nullptr);

    EXPECT_EQ(PModifier::unregisterModifier(&skinCase), PE_NO_ERROR) << "not listed: nothing to do";
    EXPECT_EQ(PModifier::getFirst(), &light);
    EXPECT_EQ(PModifier::registerModifier(&skinCase), PE_NO_ERROR) << "a case variant is another name";
    // The list is now skinCase, light, skin. Taking light out of the middle must join its
    // neighbours and clear its own link.
    EXPECT_EQ(PModifier::unregisterModifier(&light), PE_NO_ERROR);
    EXPECT_EQ(skinCase.getNext(), &skin);
    EXPECT_EQ(light.getNext(), nullptr);
    EXPECT_EQ(PModifier::findModifier("BasicLight"), nullptr);
    // The records unregister themselves as they go out of scope.
}

// A null record is refused like a record without a name, not followed.
TEST(PModifier, ANullRecordIsRefused) {
    EXPECT_EQ(PModifier::registerModifier(nullptr), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(PAnimationKeyType::registerKeyType(nullptr), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(PModifier::unregisterModifier(nullptr), PE_NO_ERROR);
}

TEST(PModifier, ARecordGoingOutOfScopeLeavesTheRegistry) {
    {
        // The inner scope destroys the record before the last lookup; were it still listed then,
        // the search would read a dead object.
        PlainModifier temporary("Temporary");
        EXPECT_EQ(PModifier::registerModifier(&temporary), PE_NO_ERROR);
        EXPECT_EQ(PModifier::findModifier("Temporary"), &temporary);
    }
    EXPECT_EQ(PModifier::findModifier("Temporary"), nullptr);
}

TEST(PModifier, AccessorsAnswerNullOrTheCountOutOfRange) {
    static const PModifierStream inputs[3] = {{nullptr, 2, 0}, {nullptr, 3, 0}, {nullptr, 2, 0}};
    static const PModifierStream outputs[1] = {{nullptr, 3, 0}};
    static const PModifierParameter parameters[1] = {{"color", 1, 2}};
    const PModifier modifier("Accessors", nullptr, nullptr, 3, 1, inputs, outputs, 1, parameters, 32);
    EXPECT_EQ(modifier.getInputStream(2), &inputs[2]);
    EXPECT_EQ(modifier.getInputStream(3), nullptr);
    EXPECT_EQ(modifier.getOutputStream(1), nullptr);
    EXPECT_EQ(modifier.getParameter(0), &parameters[0]);
    EXPECT_EQ(modifier.getParameter(1), nullptr);
    EXPECT_EQ(modifier.findInputByRenderType(nullptr, 1), 1u) << "untyped streams match a null type";
    // No match is answered with the input count, 3, which is no valid index.
    EXPECT_EQ(modifier.findInputByRenderType(nullptr, 3), 3u);
    EXPECT_EQ(modifier.getStateSize(), 32u);
    EXPECT_FALSE(modifier.isPacketModifier());
    EXPECT_EQ(modifier.getPacketIndexStream(), nullptr);
    EXPECT_EQ(modifier.getSecondWorkOffset(), 0xFFFFFFFFu);
    // The OR is 0 only if each of the three values is 0.
    EXPECT_EQ(modifier.getFirstWorkOffset() | modifier.getGroupId() | modifier.getGroupSize(), 0u);
}

TEST(PAnimationKeyType, NamesAreUniqueAndLaterRecordsCountOnFromTheBuiltIns) {
    // Ids are handed out on construction, in the order of these four lines, not on registration:
    // unnamed gets 18 although it is never listed.
    static PAnimationKeyType unnamed(nullptr, 1, 0);
    static PAnimationKeyType sway("Sway", 2, 0);
    static PAnimationKeyType swayAgain("Sway", 1, 0);
    static PAnimationKeyType tilt("Tilt", 4, KEY_FLAG_ROTATION);
    EXPECT_EQ(PAnimationKeyType::registerKeyType(&unnamed), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(PAnimationKeyType::registerKeyType(&sway), PE_NO_ERROR);
    EXPECT_EQ(PAnimationKeyType::registerKeyType(&swayAgain), PE_DUPLICATE_NAME);
    EXPECT_EQ(PAnimationKeyType::registerKeyType(&sway), PE_DUPLICATE_NAME) << "a listed record stays put";
    EXPECT_EQ(PAnimationKeyType::registerKeyType(&tilt), PE_NO_ERROR);
    EXPECT_EQ(PAnimationKeyType::getFirst(), &tilt);
    EXPECT_EQ(tilt.getNext(), &sway);

    // Whatever order the statics above were built in, the built-ins hold 0 to 17 and these follow.
    EXPECT_EQ(unnamed.getId(), 18u);
    EXPECT_EQ(sway.getId(), 19u);
    EXPECT_EQ(swayAgain.getId(), 20u) << "a refused record keeps its id";
    EXPECT_EQ(tilt.getId(), 21u);
    // 18 built-ins and the 4 records above: refused records count too.
    EXPECT_EQ(PAnimationKeyType::getKeyTypeCount(), 22u);
    EXPECT_EQ(PAnimationKeyType::findKeyType("Sway"), &sway);
    EXPECT_EQ(PAnimationKeyType::findKeyTypeById(21), &tilt);

    EXPECT_EQ(PAnimationKeyType::unregisterKeyType(&tilt), PE_NO_ERROR);
    EXPECT_EQ(PAnimationKeyType::unregisterKeyType(&tilt), PE_NO_ERROR) << "not listed: nothing to do";
    EXPECT_EQ(PAnimationKeyType::getFirst(), &sway);
    EXPECT_EQ(PAnimationKeyType::findKeyType("Tilt"), nullptr);
    // tilt still exists, but once off the list its id finds nothing.
    EXPECT_EQ(PAnimationKeyType::findKeyTypeById(21), nullptr);
    EXPECT_EQ(PAnimationKeyType::findKeyTypeById(KEY_TYPE_CAMERA_TOP)->getName(), std::string("CameraTop"));
}

TEST(PProcessBuffer, GivenBuffersAreBorrowedAndMissingOnesAllocated) {
    alignas(128) static uint8_t block[4096];
    EXPECT_EQ(getProcessBufferSize(), 0u);
    EXPECT_EQ(setProcessBuffer(sizeof(block), block), PE_NO_ERROR);
    EXPECT_EQ(getProcessBuffer(), block);
    EXPECT_EQ(getProcessBufferSize(), sizeof(block));

    // An owned buffer is freed when replaced (the leak checker watches); a borrowed one is left alone.
    EXPECT_EQ(setProcessBuffer(1000, nullptr), PE_NO_ERROR);
    EXPECT_NE(getProcessBuffer(), nullptr);
    EXPECT_EQ((uintptr_t)getProcessBuffer() % 128, 0u);
    EXPECT_EQ(getProcessBufferSize(), 1000u);
    // Here an owned buffer replaces an owned one, so the 1000 bytes must be freed.
    EXPECT_EQ(setProcessBuffer(2000, nullptr), PE_NO_ERROR);

    // A failed allocation does not keep the former 2000 bytes: pointer and size are both reset, so
    // they still agree.
    EXPECT_EQ(setProcessBuffer(SIZE_MAX, nullptr), PE_OUT_OF_MEMORY);
    EXPECT_EQ(getProcessBuffer(), nullptr);
    EXPECT_EQ(getProcessBufferSize(), 0u);

    // Ends with no buffer installed, so no pointer to block stays behind.
    EXPECT_EQ(setProcessBuffer(0, block), PE_NO_ERROR);
    EXPECT_EQ(getProcessBuffer(), nullptr) << "size 0 installs no buffer";
}
