/*
 * Tests how an input snapshot follows SDL events and how the event pump delivers them. The
 * snapshot tests build events by hand and pass them straight to handleEvent, so they need neither
 * a window nor SDL's queue. The pump test goes through the real queue and checks that poll has
 * already updated the snapshot when it returns an event. The order of events and frames matters
 * throughout, since key state and totals carry over from one event to the next.
 */
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/input/PInputSnapshot.h"
#include "platform/input/PSDLEvents.h"

using namespace VRDX;

namespace {

// Fields not set here stay zero, the repeat flag among them.
SDL_Event keyEvent(SDL_Scancode code, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = code;
    return event;
}

// Position and relative motion are independent values, so a test can give moves that do not match
// the positions.
SDL_Event motionEvent(int32_t x, int32_t y, int32_t dx, int32_t dy) {
    SDL_Event event = {};
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
    event.motion.xrel = dx;
    event.motion.yrel = dy;
    return event;
}

} // namespace

TEST(InputSnapshot, KeysFollowTheirEvents) {
    PInputSnapshot input;
    input.handleEvent(keyEvent(SDL_SCANCODE_Q, true));
    input.handleEvent(keyEvent(SDL_SCANCODE_LEFT, true));
    EXPECT_TRUE(input.isKeyDown(SDL_SCANCODE_Q));
    EXPECT_TRUE(input.isKeyDown(SDL_SCANCODE_LEFT));
    input.beginFrame();                         // (released in the frame it went down in, it would stay down)
    input.handleEvent(keyEvent(SDL_SCANCODE_Q, false));
    EXPECT_FALSE(input.isKeyDown(SDL_SCANCODE_Q));
    EXPECT_TRUE(input.isKeyDown(SDL_SCANCODE_LEFT));

    // A scancode beyond the table is passed over; questions outside it answer false. (The event's code stays a
    // value the scancode type can hold: 1023 is past every key SDL names.)
    input.handleEvent(keyEvent((SDL_Scancode)1023, true));
    // The first question is about the code just sent; the others lie far above and below the
    // table, where an unchecked index would read outside it.
    EXPECT_FALSE(input.isKeyDown(1023));
    EXPECT_FALSE(input.isKeyDown(100000));
    EXPECT_FALSE(input.isKeyDown(-1));
    // LEFT is still held at this point, so the check after reset shows that held keys are cleared
    // without a release event.
    input.reset();
    EXPECT_FALSE(input.isKeyDown(SDL_SCANCODE_LEFT));
}

TEST(InputSnapshot, TheMouseKeepsItsPositionButtonsAndRunningTotals) {
    PInputSnapshot input;
    EXPECT_FALSE(input.isMouseInWindow()) << "nothing known before the first event";
    input.handleEvent(motionEvent(10, 20, 4, -3));
    input.handleEvent(motionEvent(15, 18, 5, -2));
    EXPECT_EQ(input.getMouseX(), 15);
    EXPECT_EQ(input.getMouseY(), 18);
    EXPECT_TRUE(input.isMouseInWindow());
    // The position is the last event's, while motion adds up: 4 + 5 = 9 and -3 - 2 = -5.
    EXPECT_EQ(input.getMotionTotalX(), 9);
    EXPECT_EQ(input.getMotionTotalY(), -5);

    SDL_Event button = {};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    // A negative x is kept as it comes, not clamped to the window's edge.
    button.button.x = -4;
    button.button.y = 7;
    input.handleEvent(button);
    EXPECT_TRUE(input.isMouseButtonDown(SDL_BUTTON_RIGHT));
    EXPECT_FALSE(input.isMouseButtonDown(SDL_BUTTON_LEFT));
    EXPECT_EQ(input.getMouseX(), -4) << "a button event moves the pointer too";
    // Buttons 0 and 200 lie on either side of the valid range; both events must be ignored and
    // both questions answered false.
    button.button.button = 0;                   // no such button
    input.handleEvent(button);
    button.button.button = 200;
    input.handleEvent(button);
    EXPECT_FALSE(input.isMouseButtonDown(0));
    EXPECT_FALSE(input.isMouseButtonDown(200));

    SDL_Event wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    input.handleEvent(wheel);
    wheel.wheel.y = 1;
    // A flipped wheel reports the opposite sign, so this 1 counts as -1 and the total is 2 - 1 =
    // 1.
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    input.handleEvent(wheel);
    EXPECT_EQ(input.getWheelTotal(), 1);

    // Entering and leaving change the in-window state without a mouse event.
    SDL_Event leave = {};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    input.handleEvent(leave);
    EXPECT_FALSE(input.isMouseInWindow());
    leave.window.event = SDL_WINDOWEVENT_ENTER;
    input.handleEvent(leave);
    EXPECT_TRUE(input.isMouseInWindow());
}

TEST(EventPump, TheApplicationsQuitIsItsOwnEventAndEveryEventUpdatesTheState) {
    PInputSnapshot input;
    // This must come before the pump is constructed, as postQuit depends on one being there.
    EXPECT_FALSE(PSDLEventPump::postQuit()) << "no pump holds the queue yet";
    PSDLEventPump pump(&input);
    ASSERT_TRUE(pump.isReady()) << SDL_GetError();
    SDL_Event event = {};
    EXPECT_FALSE(pump.poll(&event)) << "the queue starts empty";

    // Three events are queued in a fixed order, a key, the system's quit and the application's
    // quit, and the polls below expect them in that order.
    SDL_Event pushed = keyEvent(SDL_SCANCODE_SPACE, true);
    SDL_PushEvent(&pushed);
    pushed = {};
    pushed.type = SDL_QUIT;
    SDL_PushEvent(&pushed);
    ASSERT_TRUE(PSDLEventPump::postQuit());

    ASSERT_TRUE(pump.poll(&event));
    EXPECT_EQ(event.type, (uint32_t)SDL_KEYDOWN);
    EXPECT_TRUE(input.isKeyDown(SDL_SCANCODE_SPACE)) << "the pump updated the state";
    ASSERT_TRUE(pump.poll(&event));
    EXPECT_EQ(event.type, (uint32_t)SDL_QUIT);
    EXPECT_FALSE(PSDLEventPump::isQuit(event)) << "the system's quit is not the application's";
    ASSERT_TRUE(pump.poll(&event));
    EXPECT_TRUE(PSDLEventPump::isQuit(event));
    // The application's quit has an event type of its own, so code that looks for SDL_QUIT does
    // not catch it.
    EXPECT_NE(event.type, (uint32_t)SDL_QUIT);
    EXPECT_FALSE(pump.poll(&event));
}
