/*
 * Checks how a device turns raw words, buttons and keys into channel values, with no window or SDL
 * events involved. A test adds a channel for an id, writes the raw tables through a small device
 * class, calls update and then reads the channel; a write has no effect on the channel until that
 * update. The remaining tests cover channel slots, the shared device table, and the conversions
 * from typed characters and SDL axis values.
 */
#include <gtest/gtest.h>

#include <memory>

#include "framework/src/FWInput.h"

namespace {

// A device whose raw state the test writes directly.
class RawDevice : public FWInputDevice {
public:
    Type getType() const override { return PAD; }
    void update() override { updateChannels(); }

    // Takes the position in the axis table, which for most ids is not the channel id.
    void setWord(int32_t word, int32_t value) { axes[word] = value; }
    // Codes share one number space with the axis ids, so the first button code is subtracted to
    // get an index from 0; setKey does the same for keys.
    void setButton(int32_t code, bool down) { buttonState[code - FW_BUTTON_FIRST] = down ? 1 : 0; }
    void setKey(int32_t code, bool down) { keyState[code - FW_KEY_FIRST] = down ? 1 : 0; }
};

} // namespace

// Ids 0 to 8 run across a 3 x 3 grid that the words run down: word = id / 3 + 3 x (id % 3). Id 7
// gives 2 + 3 = 5, for example. Id 9 reads word 9.
TEST(InputChannel, AxisIdsReadTheirWordOverTheirRange) {
    // Channel id, the word it reads, its range.
    const struct {
        int32_t id;
        int32_t word;
        int32_t range;
    } cases[] = {
        {0, 0, 255}, {3, 1, 255}, {6, 2, 1023}, {1, 3, 255}, {4, 4, 255},
        {7, 5, 1023}, {2, 6, 255}, {5, 7, 255}, {8, 8, 1023}, {9, 9, 1023},
    };
    for (const auto& c : cases) {
        RawDevice device;
        FWInputChannel* channel = device.addChannel(c.id);
        ASSERT_NE(channel, nullptr);
        for (int32_t word = 0; word < FWInputDevice::AXIS_COUNT; word++) {
            // The other words hold a small negative value, so a channel that read the wrong one
            // could not come out as 1.
            device.setWord(word, word == c.word ? c.range : -7);   // only the right word is full
        }
        device.update();
        EXPECT_FLOAT_EQ(channel->value, 1.0f) << "id " << c.id;
        // raw is the unsigned form of the same reading: 0 at -range, and the range itself at
        // +range.
        EXPECT_EQ(channel->raw, (uint32_t)c.range) << "id " << c.id;
        device.setWord(c.word, -c.range);
        device.update();
        EXPECT_FLOAT_EQ(channel->value, -1.0f) << "id " << c.id;
        EXPECT_EQ(channel->raw, 0u) << "id " << c.id;
    }
}

// The order is divide by the range, scale, add the offset, then apply the dead zone. Word 51 gives
// 0.2, doubled 0.4, plus 0.5 makes 0.9. Outside the dead zone a value is not stretched: 26/255 =
// 0.102 passes as it is.
TEST(InputChannel, ScaleOffsetAndDeadZoneShapeTheValue) {
    const struct {
        int32_t word;
        float scale;
        float offset;
        float deadZone;
        float value;
    } cases[] = {
        {255, 1.0f, 0.0f, 0.1f, 1.0f},
        {20, 1.0f, 0.0f, 0.1f, 0.0f},           // 20/255 lies inside the dead zone
        {-20, 1.0f, 0.0f, 0.1f, 0.0f},
        {26, 1.0f, 0.0f, 0.1f, 26.0f / 255.0f},
        {51, 2.0f, 0.5f, 0.0f, 0.9f},
        {0, 1.0f, -0.05f, 0.1f, 0.0f},          // the dead zone applies after the offset
    };
    for (const auto& c : cases) {
        RawDevice device;
        FWInputChannel* channel = device.addChannel(0);
        channel->scale = c.scale;
        channel->offset = c.offset;
        channel->deadZone = c.deadZone;
        device.setWord(0, c.word);
        device.update();
        EXPECT_NEAR(channel->value, c.value, 1e-6) << "word " << c.word;
    }
}

// Edges come from comparing the state at this update with that at the one before, so pressed and
// released each last for a single update while down lasts as long as the hold. One button and one
// key run through the same steps.
TEST(InputChannel, ButtonsAndKeysReportTheirEdges) {
    for (const int32_t id : {FW_BUTTON_FIRST + 4, FW_KEY_A + 16}) {
        RawDevice device;
        FWInputChannel* channel = device.addChannel(id);
        const auto set = [&](bool down) {
            // Button codes lie below the key codes, so the id alone tells which table to write.
            id < FW_KEY_FIRST ? device.setButton(id, down) : device.setKey(id, down);
            device.update();
        };
        struct State {
            bool down, pressed, released;
        };
        const auto expect = [&](State state, const char* step) {
            EXPECT_EQ(channel->down, state.down) << step << " id " << id;
            EXPECT_EQ(channel->pressed, state.pressed) << step << " id " << id;
            EXPECT_EQ(channel->released, state.released) << step << " id " << id;
            EXPECT_EQ(channel->raw, state.down ? 1u : 0u) << step << " id " << id;
        };
        set(true);
        expect({true, true, false}, "press");
        set(true);
        expect({true, false, false}, "hold");
        set(false);
        expect({false, false, true}, "release");
        set(false);
        expect({false, false, false}, "rest");

        // A press and a release between two updates is never seen.
        id < FW_KEY_FIRST ? device.setButton(id, true) : device.setKey(id, true);
        set(false);
        // The press was written without an update, so the one update in set(false) finds the
        // button up, as it was before.
        expect({false, false, false}, "missed");
        EXPECT_FALSE(device.isButtonDown(id)) << "the second button table stays empty";
    }
}

TEST(InputChannel, IdsOutsideTheTablesReadNothing) {
    RawDevice device;
    // An id outside the tables still gets a channel, which then reads as zero and not down. Word 0
    // is filled below so that an id falling back to it would show.
    FWInputChannel* channels[] = {device.addChannel(-1), device.addChannel(FW_KEY_LAST + 1),
                                  device.addChannel(100000)};
    device.setWord(0, 255);
    device.update();
    for (FWInputChannel* channel : channels) {
        EXPECT_EQ(channel->value, 0.0f);
        EXPECT_FALSE(channel->down);
    }
    EXPECT_FALSE(device.wasPressed(FW_KEY_LAST + 1));
    // 9 is an axis id, neither button nor key.
    EXPECT_FALSE(device.wasPressed(9));
    EXPECT_FALSE(device.isButtonDown(FW_KEY_A));
}

TEST(InputDevice, ChannelsTakeTheFirstFreeSlotAndOnlyTheirDeviceRemovesThem) {
    RawDevice device;
    RawDevice other;
    FWInputChannel* first = device.addChannel(0);
    FWInputChannel* second = device.addChannel(1);
    EXPECT_EQ(first->slot, 0);
    EXPECT_EQ(second->slot, 1);
    EXPECT_FALSE(other.removeChannel(first));
    EXPECT_FALSE(device.removeChannel(nullptr));
    EXPECT_TRUE(device.removeChannel(first));
    // Slot 0 was freed just above and is taken before slot 2, which has never been used.
    EXPECT_EQ(device.addChannel(2)->slot, 0);
    // Slots 0 and 1 are in use, so this fills the other 254 and the next request gets null.
    for (int i = 2; i < FWInputDevice::CHANNEL_COUNT; i++) {
        ASSERT_NE(device.addChannel(0), nullptr);
    }
    EXPECT_EQ(device.addChannel(0), nullptr) << "all 256 slots taken";
}

TEST(InputDevice, TheTableFindsDevicesByTypeInOrderAndForgetsDeletedOnes) {
    // find goes by what getType returns, so overriding it is enough to make this a keyboard to the
    // table.
    class Keyboard : public RawDevice {
        Type getType() const override { return KEYBOARD; }
    };
    FWInputDevice* pad0 = FWInputDevice::add(std::make_unique<RawDevice>());
    FWInputDevice* keyboard = FWInputDevice::add(std::make_unique<Keyboard>());
    FWInputDevice* pad1 = FWInputDevice::add(std::make_unique<RawDevice>());
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::PAD, 0), pad0);
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::PAD, 1), pad1);
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::PAD, 2), nullptr);
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::KEYBOARD, 0), keyboard);
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::MOUSE, 0), nullptr);
    delete pad0;                                // a device deleted on its own leaves the table
    // The index counts the devices still present, so pad1 moves from 1 to 0 once pad0 is gone.
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::PAD, 0), pad1);
    FWInputDevice::deleteAll();
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::PAD, 0), nullptr);
    EXPECT_EQ(FWInputDevice::find(FWInputDevice::KEYBOARD, 0), nullptr);
}

// Upper and lower case share a code. The digits run from 1 to 9 with 0 after them, so '0' is 61
// and not 51. Characters without a key give 0, among them line feed (10), although carriage return
// (13) has one.
TEST(InputDevice, TypedCharactersMapToFrameworkKeys) {
    const struct {
        int c;
        int32_t code;
    } cases[] = {
        {'Q', 42}, {'q', 42}, {'A', FW_KEY_A}, {'z', FW_KEY_A + 25}, {'1', 52}, {'9', 60}, {'0', 61},
        {8, 76}, {9, 77}, {13, 75}, {27, 62}, {' ', 78}, {',', 86}, {'-', 79}, {'.', 87}, {'/', 88},
        {';', 84}, {'=', 80}, {'[', 81}, {'\\', 83}, {']', 82},
        {'\'', 0}, {'`', 0}, {'~', 0}, {0, 0}, {10, 0}, {127, 0}, {200, 0}, {255, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FWCharacterToKeyCode((uint8_t)c.c), c.code) << "character " << c.c;
    }
}

// Both ends of SDL's uneven range reach exactly 255 in size. Between them the result is cut
// towards zero: 16384 x 255 / 32767 is about 127.5 and gives 127.
TEST(InputDevice, PadAxesScaleFromSDLsRange) {
    const struct {
        int32_t sdl;
        int32_t word;
    } cases[] = {{32767, 255}, {-32768, -255}, {0, 0}, {2570, 20}, {-2570, -20}, {16384, 127}};
    for (const auto& c : cases) {
        EXPECT_EQ(FWPadDevice::scaleAxis(c.sdl), c.word) << c.sdl;
    }
}
