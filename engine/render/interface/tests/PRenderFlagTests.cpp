/*
 * Tests how named render flags get their bits and how a PLayerUser gathers them into a mask, by
 * loading and saving LAYER elements through a test codec. The registry is emptied after each test,
 * but the bit counter runs on through the whole program, so expected masks are multiples of the
 * fixture's bit. The last test uses up the counter, and a fixture set up after it would fail its
 * assertion, so that test has to stay last.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/database/PDatabase.h"
#include "engine/render/interface/PLayerUser.h"
#include "engine/render/interface/PRenderFlag.h"
#include "engine/render/interface/PRenderInterfaceModule.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestCodec.h"

namespace VRDX::Testing {

namespace {

struct RenderInterfaceRecords {
    RenderInterfaceRecords() { registerRenderInterfaceModule(); }
};

// The string pool and the codec's value table come from the object-model runtime, which ends with each test
// as the engine does: the registry is emptied as at engine shut-down. The bit counter is the program's and
// never goes back, so a test counts from bit, the next bit to be taken when it starts.
class RenderFlagTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(runtime.result, PE_NO_ERROR);
        database = createTestDatabase("flags");
        ASSERT_NE(database, nullptr);
        // Takes one bit just to learn the position: if that is 0x8, the test's first flag gets
        // 0x10. Taking the top bit shifts out to 0, which the assertion catches.
        bit = PRenderFlag::allocateBit() << 1;
        ASSERT_NE(bit, 0u) << "an earlier test took every bit";
    }
    // Runs before the fixture's members are destroyed, so the flags in coded still exist while the
    // registry lets go of them.
    void TearDown() override { (void)PRenderFlag::terminate(); }

    // A flag that code makes and keeps (the test's, gone after the registry has let go of it).
    PRenderFlag* codeFlag() {
        // The unique_ptr keeps each flag at a fixed address when the vector grows, as the registry
        // links the flags themselves.
        coded.push_back(std::make_unique<PRenderFlag>());
        return coded.back().get();
    }

    // A codec standing on the first of the given LAYER elements, followed by a closing "/".
    static void script(PTestCodec& codec, const std::initializer_list<const char*>& names) {
        for (const char* name : names) {
            codec.element("LAYER").text(PLayerUser::attributeName, name);
            codec.end();
        }
        codec.end();
        codec.nextElement(true);
    }

    // Lists the newest flag first, with a space after every name, the last included.
    static std::string registeredNames() {
        std::string names;
        for (const PRenderFlag* flag = PRenderFlag::getFirst(); flag != nullptr; flag = flag->getNext()) {
            names += std::string(flag->getName()) + " ";
        }
        return names;
    }

    // Declared before runtime and so constructed first: the types are registered before the
    // runtime is built.
    RenderInterfaceRecords records;
    DatabaseRuntime runtime;
    PDatabase* database = nullptr;
    uint64_t bit = 0;
    std::vector<std::unique_ptr<PRenderFlag>> coded;
};

} // namespace

TEST_F(RenderFlagTest, BitsFollowTheOrderInWhichNamesAreFirstMet) {
    PTestCodec codec(database);
    script(codec, {"shadow", "glow", "shadow2"});
    PLayerUser user;
    ASSERT_EQ(user.load(&codec), PE_NO_ERROR);
    EXPECT_EQ(codec.getCurrentElement(), PElementType::getPseudoType()) << "the reader stops after the run";
    EXPECT_EQ(PRenderFlag::find("shadow")->getBit(), bit);
    EXPECT_EQ(PRenderFlag::find("glow")->getBit(), bit << 1);
    EXPECT_EQ(PRenderFlag::find("shadow2")->getBit(), bit << 2);
    EXPECT_EQ(user.getMask(), bit * 7);
    EXPECT_EQ(registeredNames(), "shadow2 glow shadow ");

    // A second object meeting known names reuses their bits.
    PTestCodec again(database);
    script(again, {"glow", "water"});
    PLayerUser other;
    ASSERT_EQ(other.load(&again), PE_NO_ERROR);
    // glow keeps its second bit; water is the fourth name met and takes the next one.
    EXPECT_EQ(other.getMask(), (bit << 1) | (bit << 3));
}

TEST_F(RenderFlagTest, AMalformedOrRepeatedLayerStopsTheLoadKeepingEarlierFlags) {
    PTestCodec twice(database);
    script(twice, {"a", "b", "a"});
    PLayerUser user;
    EXPECT_EQ(user.load(&twice), PE_INVALID_VALUE);
    // The bits of a and b, 1 + 2, stay although the repeated a fails the load.
    EXPECT_EQ(user.getMask(), bit * 3);

    PTestCodec nameless(database);
    nameless.element("LAYER");
    nameless.end().end();
    nameless.nextElement(true);
    PLayerUser other;
    EXPECT_EQ(other.load(&nameless), PE_CORRUPT_DATA);
}

TEST_F(RenderFlagTest, SavingListsTheFlagsOfTheMaskNewestFirst) {
    PRenderFlag* first = PRenderFlag::findOrCreate("first", true);
    PRenderFlag::findOrCreate("second", true);
    PRenderFlag* third = PRenderFlag::findOrCreate("third", true);
    PLayerUser user;
    ASSERT_EQ(user.addFlag(first), PE_NO_ERROR);
    ASSERT_EQ(user.addFlag(third), PE_NO_ERROR);
    // 1 + 4: second holds the bit between, so it is missing from the mask and from the saved
    // elements.
    EXPECT_EQ(user.getMask(), bit * 5);

    PTestCodec codec(database);
    (void)codec.beginElement(&PObject::staticType);
    ASSERT_EQ(user.save(&codec), PE_NO_ERROR);
    // The first line comes from the element opened above; save adds the LAYER elements in registry
    // order.
    EXPECT_EQ(codec.log, "begin XXX\n"
                         "begin LAYER\nattr 2 name=third\nendEmpty\n"
                         "begin LAYER\nattr 2 name=first\nendEmpty\n");
}

TEST_F(RenderFlagTest, MasksAnswerFiveWhenEveryBitIsInAlready) {
    PRenderFlag* flag = PRenderFlag::findOrCreate("lit", true);
    PLayerUser user;
    EXPECT_FALSE(user.hasFlag(flag));
    EXPECT_EQ(user.addFlag(flag), PE_NO_ERROR);
    EXPECT_TRUE(user.hasFlag(flag));
    EXPECT_EQ(user.addFlag(flag), PE_INVALID_VALUE);
    EXPECT_EQ(user.addMask(bit), PE_INVALID_VALUE);
    EXPECT_EQ(user.addMask(bit * 3), PE_NO_ERROR) << "one new bit is enough";
    EXPECT_TRUE(user.hasAll(bit * 3));
    // bit * 7 asks for a third bit that the mask lacks; asking for no bits, as below, is met by
    // any mask.
    EXPECT_FALSE(user.hasAll(bit * 7));
    EXPECT_TRUE(user.hasAll(0));
}

TEST_F(RenderFlagTest, RegistrationRefusesMissingAndRepeatedNames) {
    PRenderFlag* registered = PRenderFlag::findOrCreate("taken", true);
    // Can be a local since it never enters the registry, unlike twin below, which must outlive the
    // test body.
    PRenderFlag unnamed;
    EXPECT_EQ(PRenderFlag::registerFlag(&unnamed), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(PRenderFlag::registerFlag(nullptr), PE_INSUFFICIENT_DATA);
    EXPECT_EQ(unnamed.setName(nullptr), PE_NULL_POINTER);
    EXPECT_EQ(unnamed.setName("taken"), PE_INVALID_VALUE);
    EXPECT_EQ(unnamed.getName(), nullptr);
    EXPECT_EQ(PRenderFlag::getFirst(), registered);
    EXPECT_EQ(registered->getNext(), nullptr) << "the list is unchanged";

    PRenderFlag::findOrCreate("other", true);
    // Flags that code makes stay listed until engine shut-down.
    PRenderFlag* twin = codeFlag();
    ASSERT_EQ(twin->setName("twin"), PE_NO_ERROR);
    // setName has already put twin in the list, so registering it again meets its own name.
    EXPECT_EQ(PRenderFlag::registerFlag(twin), PE_DUPLICATE_NAME);
    EXPECT_EQ(registeredNames(), "twin other taken ");
    EXPECT_EQ(PRenderFlag::findOrCreate("missing", false), nullptr);
    EXPECT_EQ(PRenderFlag::findOrCreate(nullptr, true), nullptr);
    EXPECT_EQ(PRenderFlag::find(nullptr), nullptr);
}

TEST_F(RenderFlagTest, ShutDownFreesTheRegistryFlagsAndKeepsTheOthersReversed) {
    PRenderFlag* coded1 = codeFlag();
    PRenderFlag* coded2 = codeFlag();
    ASSERT_EQ(coded1->setName("coded1"), PE_NO_ERROR);
    PRenderFlag::findOrCreate("loaded1", true);
    ASSERT_EQ(coded2->setName("coded2"), PE_NO_ERROR);
    PRenderFlag::findOrCreate("loaded2", true);
    EXPECT_EQ(registeredNames(), "loaded2 coded2 loaded1 coded1 ");

    (void)PRenderFlag::releaseNamedFlags();
    // Each release reverses the flags that remain, so the second call below brings back the order
    // in which these two stood before.
    EXPECT_EQ(registeredNames(), "coded1 coded2 ");
    // Bits are not given back: the next flag takes the fifth.
    EXPECT_EQ(PRenderFlag::allocateBit(), bit << 4);
    (void)PRenderFlag::releaseNamedFlags();
    EXPECT_EQ(registeredNames(), "coded2 coded1 ");
}

// Takes every bit the program has left: the last test of the program that makes flags.
TEST_F(RenderFlagTest, NoFlagIsMadeOnceTheSixtyFourBitsAreTaken) {
    // Leaves exactly the top bit free: starting from 1 << 60 it allocates three times, for bits
    // 60, 61 and 62.
    for (uint64_t taken = bit; taken != 0x8000000000000000ull; taken <<= 1) {
        PRenderFlag::allocateBit();
    }
    PRenderFlag* last = PRenderFlag::findOrCreate("last", true);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getBit(), 0x8000000000000000ull);
    EXPECT_EQ(PRenderFlag::findOrCreate("beyond", true), nullptr);
    EXPECT_EQ(PRenderFlag::find("beyond"), nullptr);
    PRenderFlag bitless(false);
    EXPECT_EQ(bitless.getBit(), 0u);
    EXPECT_EQ(bitless.setName("bitless"), PE_OUT_OF_MEMORY) << "the registry has no bit left to give";
    EXPECT_EQ(PRenderFlag::find("bitless"), nullptr);

    PTestCodec codec(database);
    script(codec, {"last", "beyond"});
    PLayerUser user;
    EXPECT_EQ(user.load(&codec), PE_CORRUPT_DATA);
    // last was known and its bit stays in the mask; beyond needed a new flag and ended the load.
    EXPECT_EQ(user.getMask(), 0x8000000000000000ull);
}

} // namespace VRDX::Testing
