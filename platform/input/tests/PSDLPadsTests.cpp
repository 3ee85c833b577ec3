/*
 * Tests reading pads and joysticks through PSDLPads, with SDL virtual devices in place of
 * hardware. GUID parsing and the Xbox id check are plain function tests; the rest start PSDLPads
 * and run an event pump. The usual path is to attach a virtual device, pump so that it is
 * announced and opened, change its axes or buttons, pump again, and read the state. Skipping a
 * pump leaves the old state in place, which several tests check on purpose. PSDLPads is shared by
 * the whole process, so each test has to balance its starts and stops.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/input/PSDLEvents.h"
#include "platform/input/PSDLPads.h"
#include "testing/input/VirtualPad.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;
using VRDX::Testing::pumpAll;
using VRDX::Testing::VirtualPad;

namespace {

using Speeds = std::pair<uint16_t, uint16_t>;

const uint8_t sampleBytes[16] = {0xFF, 0x00, 0x25, 0x0E, 0x34, 0x12, 0x00, 0x00,
                                 0x78, 0x56, 0x00, 0x00, 0x00, 0xAB, 0x76, 0x01};

// The braced spelling writes its first three groups with their bytes reversed against the plain
// hex spelling: 0E2500FF there is ff00250e here, and 1234 is 3412. The last two groups keep the
// byte order. Both have to parse to the same 16 bytes.
TEST(JoystickGuid, TheBracedAndTheHexSpellingsNameTheSameBytes) {
    const struct {
        const char* text;
        bool parses;
    } cases[] = {
        {"{0E2500FF-1234-0000-7856-000000AB7601}", true}, // Windows field order
        {"{0e2500ff-1234-0000-7856-000000ab7601}", true}, // either case
        {"ff00250e341200007856000000ab7601", true},       // SDL's bytes in order
        {"FF00250E341200007856000000AB7601", true},
        {"0E2500FF-1234-0000-7856-000000AB7601", false}, // no braces
        {"{0E2500FF-1234-0000-7856-000000AB7601", false},
        {"{0E2500FF-1234-0000-7856-000000AB7601}}", false}, // one character too many
        {"{0E2500FF+1234-0000-7856-000000AB7601}", false},
        {"{0E2500FF-1234-0000-78560-000AB007601}", false}, // dash out of place
        {"{0E2500FG-1234-0000-7856-000000AB7601}", false}, // not a hex digit
        {"{ E2500FF-1234-0000-7856-000000AB7601}", false},
        {"{0E2500FF-1234-0000-7856-000000AB76G1}", false},
        {"ff00250e341200007856000000ab760", false},   // 31 digits
        {"ff00250e341200007856000000ab7601f", false}, // 33
        {"ff00250e341200007856000000ab76x1", false},
        {"", false},
        {"Joystick 1", false},
    };
    for (const auto& c : cases) {
        PJoystickGuid guid;
        // The fill differs from the first byte of a successful parse, so it shows whether a
        // refused text wrote to the GUID.
        std::memset(guid.bytes, 0x5A, sizeof(guid.bytes));
        EXPECT_EQ(PJoystickGuid::parse(c.text, &guid), c.parses) << c.text;
        if (c.parses) {
            EXPECT_EQ(std::memcmp(guid.bytes, sampleBytes, 16), 0) << c.text;
        } else {
            EXPECT_EQ(guid.bytes[0], 0x5A) << "a refused text leaves the GUID: " << c.text;
        }
    }
    // Both pointers are null, so the text has to be refused before the output is touched.
    EXPECT_FALSE(PJoystickGuid::parse(nullptr, nullptr));

    // Formatting is checked from the bytes alone, not from a parsed text, so a mistake shared by
    // parse and formatBraced cannot cancel out. The buffer has one character more than
    // BRACED_LENGTH for the closing zero.
    PJoystickGuid guid;
    std::memcpy(guid.bytes, sampleBytes, 16);
    char text[PJoystickGuid::BRACED_LENGTH + 1];
    guid.formatBraced(text);
    EXPECT_STREQ(text, "{0E2500FF-1234-0000-7856-000000AB7601}");

    // A text without its zero within 39 characters is refused without reading further.
    char unterminated[PJoystickGuid::BRACED_LENGTH + 1];
    // The letter a is a valid hex digit, so it is the length that must cause the refusal, not a
    // bad character.
    std::memset(unterminated, 'a', sizeof(unterminated));
    EXPECT_FALSE(PJoystickGuid::parse(unterminated, &guid));
}

// Vendor and product must both match: 0x028E counts under vendor 0x045E and not under 0x054C, and
// the Microsoft vendor id is not enough by itself.
TEST(XboxController, MicrosoftsPadIdsAreXboxOthersAreNot) {
    EXPECT_TRUE(PSDLPads::isXboxController(0x045E, 0x028E));  // Xbox 360 wired
    EXPECT_TRUE(PSDLPads::isXboxController(0x045E, 0x02EA));  // Xbox One S
    EXPECT_TRUE(PSDLPads::isXboxController(0x045E, 0x0B12));  // Series X|S
    EXPECT_FALSE(PSDLPads::isXboxController(0x045E, 0x0040)); // a Microsoft mouse
    EXPECT_FALSE(PSDLPads::isXboxController(0x054C, 0x028E)); // another vendor
    EXPECT_FALSE(PSDLPads::isXboxController(0, 0));
}

// The pads started and a pump; every test attaches its own virtual devices.
class Pads : public ::testing::Test {
protected:
    // A failed ASSERT here keeps the test body from running, though TearDown still runs. The
    // closing pump clears events that starting put in the queue, so a test begins with its own
    // devices' events.
    void SetUp() override {
        ASSERT_TRUE(pump.isReady());
        ASSERT_TRUE(PSDLPads::start()) << SDL_GetError();
        pumpAll(pump);
    }
    // The test's virtual pads are locals of its body, so they are already destroyed here. One stop
    // must be enough; if PSDLPads is still started, a test left a start without its stop.
    void TearDown() override {
        PSDLPads::stop();
        EXPECT_FALSE(PSDLPads::isStarted());
    }

    // A member of the fixture, so it exists before SetUp starts the pads and outlives the stop in
    // TearDown.
    PSDLEventPump pump;
};

TEST_F(Pads, APadIsReadInThePadShapeOnceTheEventsArePumped) {
    VirtualPad pad(VirtualPad::CONTROLLER, "first pad");
    ASSERT_TRUE(pad.attach()) << SDL_GetError();
    PPadState state;
    EXPECT_FALSE(PSDLPads::getPadState(0, &state)) << "not before the pump announced it";
    pumpAll(pump);
    ASSERT_TRUE(PSDLPads::getPadState(0, &state));
    EXPECT_EQ(state.buttons, 0);
    EXPECT_EQ(state.leftTrigger, 0);
    EXPECT_EQ(state.thumbLY, 0);

    // The order of the rows matters: the loop requires the field to differ from the expected value
    // before the pump, so two rows in a row for one field must not expect the same value, and the
    // first must not expect 0. For thumbLY the values go from 0 to 32767, -32767 and 7000.
    const struct {
        SDL_GameControllerAxis axis;
        int16_t sdl;
        int16_t PPadState::*field;
        int16_t expected;
    } sticks[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 8000, &PPadState::thumbLX, 8000},
        {SDL_CONTROLLER_AXIS_LEFTX, -32768, &PPadState::thumbLX, -32768},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, &PPadState::thumbLY, 32767}, // full up
        {SDL_CONTROLLER_AXIS_LEFTY, 32767, &PPadState::thumbLY, -32767}, // full down
        {SDL_CONTROLLER_AXIS_LEFTY, -7000, &PPadState::thumbLY, 7000},
        {SDL_CONTROLLER_AXIS_RIGHTX, -1234, &PPadState::thumbRX, -1234},
        {SDL_CONTROLLER_AXIS_RIGHTY, 500, &PPadState::thumbRY, -500},
    };
    for (const auto& c : sticks) {
        pad.setAxis(c.axis, c.sdl);
        // The axis is already set, but this read must still give the previous row's value.
        EXPECT_TRUE(PSDLPads::getPadState(0, &state));
        EXPECT_NE(state.*c.field, c.expected) << "values change only when the pump runs";
        pumpAll(pump);
        ASSERT_TRUE(PSDLPads::getPadState(0, &state));
        EXPECT_EQ(state.*c.field, c.expected) << "axis " << c.axis << " at " << c.sdl;
    }

    // SDL's triggers go 0..32767 as the joystick axis goes from -32768 to 32767.
    const struct {
        // The middle position gives 127, as half of 255 is rounded down.
        int16_t sdl;
        uint8_t expected;
    } triggers[] = {{-32768, 0}, {0, 127}, {32767, 255}};
    for (const auto& c : triggers) {
        pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, c.sdl);
        // The right trigger is put at the end opposite to the left one's lowest position, so
        // mixing up the two triggers would fail the first and last rows.
        pad.setAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, c.sdl == -32768 ? 32767 : -32768);
        pumpAll(pump);
        ASSERT_TRUE(PSDLPads::getPadState(0, &state));
        EXPECT_EQ(state.leftTrigger, c.expected) << c.sdl;
        EXPECT_EQ(state.rightTrigger, c.sdl == -32768 ? 255 : 0) << c.sdl;
    }

    // The masks are plain numbers, so a changed PPadState constant fails here. The guide button
    // has no bit in the pad state and must leave the buttons at 0.
    const struct {
        SDL_GameControllerButton button;
        uint16_t mask;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, 0x1000},
        {SDL_CONTROLLER_BUTTON_B, 0x2000},
        {SDL_CONTROLLER_BUTTON_X, 0x4000},
        {SDL_CONTROLLER_BUTTON_Y, 0x8000},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x0100},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x0200},
        {SDL_CONTROLLER_BUTTON_BACK, 0x0020},
        {SDL_CONTROLLER_BUTTON_START, 0x0010},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x0040},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x0080},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x0001},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x0002},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x0004},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x0008},
        {SDL_CONTROLLER_BUTTON_GUIDE, 0x0000},
    };
    for (const auto& c : buttons) {
        pad.setButton(c.button, true);
        pumpAll(pump);
        ASSERT_TRUE(PSDLPads::getPadState(0, &state));
        EXPECT_EQ(state.buttons, c.mask) << "button " << c.button;
        // Without this release and pump the bit would still be set in the next row, which compares
        // the whole mask.
        pad.setButton(c.button, false);
        pumpAll(pump);
    }
}

// Covers who is which user over a pad's life: by order of attachment, by a changed player index,
// after unplugging and after plugging in again. Each stage starts from the indices the one before
// left behind.
TEST_F(Pads, UsersFollowPlayerIndicesAndAPadUnpluggedIsFoundAgain) {
    VirtualPad first(VirtualPad::CONTROLLER, "first pad");
    VirtualPad second(VirtualPad::CONTROLLER, "second pad");
    ASSERT_TRUE(first.attach());
    ASSERT_TRUE(second.attach());
    pumpAll(pump);
    // The button marks the second pad, so the reads below can tell which device answers for a
    // user.
    second.setButton(SDL_CONTROLLER_BUTTON_B, true);
    pumpAll(pump);

    PPadState state;
    ASSERT_TRUE(PSDLPads::getPadState(0, &state));
    EXPECT_EQ(state.buttons, 0);
    ASSERT_TRUE(PSDLPads::getPadState(1, &state));
    EXPECT_EQ(state.buttons, PPadState::B) << "the second pad is user 1";
    EXPECT_FALSE(PSDLPads::getPadState(2, &state));
    // The values are the first one past the end, the next, and the largest, which would be -1 as a
    // signed index.
    for (uint32_t user : {4u, 5u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(PSDLPads::getPadState(user, &state)) << "there are four users: " << user;
    }

    // A player index set later decides; a pad without one takes the first user nobody claims.
    SDL_GameControllerSetPlayerIndex(SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(1)), 3);
    // An index of -1 takes the player number away. The second pad now claims only 3, so user 0 is
    // free and the first pad falls back to it, leaving user 1 empty. No pump is needed for this to
    // show.
    SDL_GameControllerSetPlayerIndex(SDL_GameControllerFromInstanceID(SDL_JoystickGetDeviceInstanceID(0)),
                                     -1);
    ASSERT_TRUE(PSDLPads::getPadState(3, &state));
    EXPECT_EQ(state.buttons, PPadState::B);
    ASSERT_TRUE(PSDLPads::getPadState(0, &state));
    EXPECT_EQ(state.buttons, 0);
    EXPECT_FALSE(PSDLPads::getPadState(1, &state));

    // Unplugged: gone, with a state of zeros; plugged in again: found again.
    second.detach();
    pumpAll(pump);
    // Filled with ones so that the zeros below must come from the failed read.
    state.buttons = 0xFFFF;
    EXPECT_FALSE(PSDLPads::getPadState(3, &state));
    EXPECT_EQ(state.buttons, 0);
    EXPECT_EQ(state.thumbLY, 0);
    ASSERT_TRUE(second.attach());
    pumpAll(pump);
    // The button is set again to tell the two pads apart, since the users are about to change
    // places.
    second.setButton(SDL_CONTROLLER_BUTTON_B, true);
    pumpAll(pump);
    // SDL numbers it 0, the first free player index; the first pad, with none, takes the next user.
    ASSERT_TRUE(PSDLPads::getPadState(0, &state));
    EXPECT_EQ(state.buttons, PPadState::B);
    ASSERT_TRUE(PSDLPads::getPadState(1, &state));
    EXPECT_EQ(state.buttons, 0);
}

TEST_F(Pads, VibrationIsSentOnChangeAndRefreshedNotEveryCall) {
    VirtualPad pad(VirtualPad::CONTROLLER, "rumble pad");
    ASSERT_TRUE(pad.attach());
    pumpAll(pump);
    EXPECT_FALSE(PSDLPads::setPadVibration(1, 100, 200)) << "no such pad";
    ASSERT_TRUE(PSDLPads::setPadVibration(0, 100, 200));
    // The virtual pad records each speed pair its rumble callback gets, so the size of the list
    // counts what reached the device.
    ASSERT_EQ(pad.rumbles.size(), 1u);
    EXPECT_EQ(pad.rumbles[0], Speeds(100, 200));
    // The ten passes are expected to finish within RUMBLE_REFRESH_MS; each call still answers true
    // although nothing is sent.
    for (int frame = 0; frame < 10; frame++) {
        EXPECT_TRUE(PSDLPads::setPadVibration(0, 100, 200));
        pumpAll(pump);
    }
    EXPECT_EQ(pad.rumbles.size(), 1u) << "the same speeds are not sent again within the refresh time";
    // A change is sent at once, without waiting for the refresh time.
    EXPECT_TRUE(PSDLPads::setPadVibration(0, 65535, 255));
    ASSERT_EQ(pad.rumbles.size(), 2u);
    EXPECT_EQ(pad.rumbles[1], Speeds(65535, 255));

    // After the refresh time the same speeds are sent again, so the rumble does not run out while it is
    // asked for. SDL stops a rumble whose time is up when it pumps, with speeds of 0.
    SDL_Delay(PSDLPads::RUMBLE_REFRESH_MS + 20);
    // Taken before the refreshing call, so the time measured below is never shorter than the
    // rumble's real age.
    const uint64_t refreshedAt = SDL_GetTicks64();
    EXPECT_TRUE(PSDLPads::setPadVibration(0, 65535, 255));
    // Counted from the send of 65535 and 255, the two delays add up to RUMBLE_DURATION_MS + 120,
    // so that send alone would have run out. The refreshed one is only RUMBLE_DURATION_MS -
    // RUMBLE_REFRESH_MS + 100 old.
    SDL_Delay(PSDLPads::RUMBLE_DURATION_MS - PSDLPads::RUMBLE_REFRESH_MS + 100); // past the first send's end
    pumpAll(pump);
    // On a slow machine the refreshed rumble may have run out as well, and then a stop is correct,
    // so the checks are skipped.
    if (SDL_GetTicks64() - refreshedAt < PSDLPads::RUMBLE_DURATION_MS) {
        // The count stays at 2 because SDL only extends the end time when the speeds equal the
        // current ones, without calling the device. A rumble that had run out would have added a
        // third entry of zeros.
        EXPECT_EQ(pad.rumbles.size(), 2u);
        EXPECT_EQ(pad.rumbles.back(), Speeds(65535, 255));
    }
    // The refresh has to fall due before the rumble ends, or a steady vibration would have gaps.
    static_assert(PSDLPads::RUMBLE_DURATION_MS > PSDLPads::RUMBLE_REFRESH_MS);
}

TEST_F(Pads, JoysticksAreChosenByGuidAndXboxPadsAreLeftToThePads) {
    // The first pair of ids passes isXboxController and the third does not, though both devices
    // are game controllers; that alone decides which of them is also a joystick.
    VirtualPad xbox(VirtualPad::CONTROLLER, "xbox pad", 0x045E, 0x028E);
    VirtualPad stick(VirtualPad::JOYSTICK, "flight stick", 0x1234, 0x5678);
    VirtualPad other(VirtualPad::CONTROLLER, "other pad", 0x054C, 0x09CC);
    ASSERT_TRUE(xbox.attach());
    ASSERT_TRUE(stick.attach());
    ASSERT_TRUE(other.attach());
    EXPECT_FALSE(PSDLPads::isJoystickAttached(stick.guid())) << "not before the pump announced it";
    pumpAll(pump);

    EXPECT_FALSE(PSDLPads::isJoystickAttached(xbox.guid()));
    EXPECT_TRUE(PSDLPads::isJoystickAttached(stick.guid()));
    EXPECT_TRUE(PSDLPads::isJoystickAttached(other.guid()))
        << "a game controller that is no Xbox pad is a joystick";
    PPadState pad;
    EXPECT_TRUE(PSDLPads::getPadState(0, &pad)) << "the Xbox pad is a pad";

    // Axes 0 to 3 land in lX, lY, lZ and lRz, each with a value of its own so that a swap shows.
    // The lowest value, -32768, is raised to -32767 to keep the range symmetric.
    stick.setAxis(0, -32768);
    stick.setAxis(1, 32767);
    stick.setAxis(2, 100);
    stick.setAxis(3, -200);
    stick.setButton(0, true);
    stick.setButton(19, true);
    pumpAll(pump);
    PJoystickState state;
    ASSERT_TRUE(PSDLPads::getJoystickState(stick.guid(), &state));
    EXPECT_EQ(state.lX, -32767) << "within -32767..32767";
    EXPECT_EQ(state.lY, 32767);
    EXPECT_EQ(state.lZ, 100);
    EXPECT_EQ(state.lRz, -200);
    EXPECT_EQ(state.buttons[0], 0x80);
    EXPECT_EQ(state.buttons[1], 0);
    EXPECT_EQ(state.buttons[19], 0x80);
    EXPECT_EQ(state.buttons[20], 0) << "beyond the stick's buttons";

    stick.detach();
    pumpAll(pump);
    // The state still holds the values read above, so the zeros show that a failed read clears it.
    EXPECT_FALSE(PSDLPads::getJoystickState(stick.guid(), &state));
    EXPECT_EQ(state.lX, 0);
    EXPECT_EQ(state.buttons[0], 0);
    // The Xbox pad is still attached here; its GUID is refused because of what it is, not because
    // it is gone.
    PJoystickGuid xboxGuid = xbox.guid();
    EXPECT_FALSE(PSDLPads::getJoystickState(xboxGuid, &state));
}

// The loop runs to DEVICE_COUNT inclusive and so attaches one stick more than there are records.
// The checks rely on each stick having a GUID of its own.
TEST_F(Pads, ADevicePassedOverWhileTheTableWasFullIsOpenedWhenARecordFrees) {
    std::vector<std::unique_ptr<VirtualPad>> sticks;
    for (int i = 0; i <= PSDLPads::DEVICE_COUNT; i++) {
        sticks.push_back(std::make_unique<VirtualPad>(VirtualPad::JOYSTICK, join("stick ", i)));
        ASSERT_TRUE(sticks.back()->attach()) << i;
    }
    pumpAll(pump);
    for (int i = 0; i < PSDLPads::DEVICE_COUNT; i++) {
        EXPECT_TRUE(PSDLPads::isJoystickAttached(sticks[i]->guid())) << i;
    }
    const PJoystickGuid last = sticks.back()->guid();
    EXPECT_FALSE(PSDLPads::isJoystickAttached(last)) << "one more than the table holds";
    // Freeing a record is enough: the last stick is not attached again, so the pump that handles
    // the removal must also look for devices passed over before.
    sticks.front()->detach();
    pumpAll(pump);
    EXPECT_TRUE(PSDLPads::isJoystickAttached(last));
}

// Uses no fixture, because the fixture would have started the pads already. It also relies on
// earlier tests having stopped what they started.
TEST(PadsStopped, NothingIsAnsweredBeforeStartAndStartsAreCounted) {
    PPadState pad;
    PJoystickState stick;
    EXPECT_FALSE(PSDLPads::isStarted());
    EXPECT_FALSE(PSDLPads::getPadState(0, &pad));
    EXPECT_FALSE(PSDLPads::setPadVibration(0, 1, 1));
    EXPECT_FALSE(PSDLPads::getJoystickState(PJoystickGuid(), &stick));
    // The count must stay at 0 here. If it fell to -1, the two starts and one stop below would end
    // at 0 instead of 1 and the pads would not read as started.
    PSDLPads::stop(); // nothing to stop
    ASSERT_TRUE(PSDLPads::start());
    ASSERT_TRUE(PSDLPads::start());
    PSDLPads::stop();
    EXPECT_TRUE(PSDLPads::isStarted());
    PSDLPads::stop();
    EXPECT_FALSE(PSDLPads::isStarted());
    // The last stop must also shut down SDL's game controller subsystem, not just clear the
    // started state.
    EXPECT_EQ(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
}

} // namespace
