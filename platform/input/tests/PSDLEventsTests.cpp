#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include "platform/input/PSDLEvents.h"

using namespace VRDX;

namespace {

SDL_Event keyEvent(SDL_Scancode code, bool down) {
    SDL_Event event = {};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.scancode = code;
    return event;
}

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

TEST(InputState, KeysFollowTheirEvents) {
    PSDLInputState::reset();
    PSDLInputState::handleEvent(keyEvent(SDL_SCANCODE_Q, true));
    PSDLInputState::handleEvent(keyEvent(SDL_SCANCODE_LEFT, true));
    EXPECT_TRUE(PSDLInputState::isKeyDown(SDL_SCANCODE_Q));
    EXPECT_TRUE(PSDLInputState::isKeyDown(SDL_SCANCODE_LEFT));
    PSDLInputState::handleEvent(keyEvent(SDL_SCANCODE_Q, false));
    EXPECT_FALSE(PSDLInputState::isKeyDown(SDL_SCANCODE_Q));
    EXPECT_TRUE(PSDLInputState::isKeyDown(SDL_SCANCODE_LEFT));

    // A scancode beyond the table is passed over; questions outside it answer false.
    PSDLInputState::handleEvent(keyEvent((SDL_Scancode)100000, true));
    EXPECT_FALSE(PSDLInputState::isKeyDown(100000));
    EXPECT_FALSE(PSDLInputState::isKeyDown(-1));
    PSDLInputState::reset();
    EXPECT_FALSE(PSDLInputState::isKeyDown(SDL_SCANCODE_LEFT));
}

TEST(InputState, TheMouseKeepsItsPositionButtonsAndRunningTotals) {
    PSDLInputState::reset();
    EXPECT_FALSE(PSDLInputState::isMouseInWindow()) << "nothing known before the first event";
    PSDLInputState::handleEvent(motionEvent(10, 20, 4, -3));
    PSDLInputState::handleEvent(motionEvent(15, 18, 5, -2));
    EXPECT_EQ(PSDLInputState::getMouseX(), 15);
    EXPECT_EQ(PSDLInputState::getMouseY(), 18);
    EXPECT_TRUE(PSDLInputState::isMouseInWindow());
    EXPECT_EQ(PSDLInputState::getMotionTotalX(), 9);
    EXPECT_EQ(PSDLInputState::getMotionTotalY(), -5);

    SDL_Event button = {};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.x = -4;
    button.button.y = 7;
    PSDLInputState::handleEvent(button);
    EXPECT_TRUE(PSDLInputState::isMouseButtonDown(SDL_BUTTON_RIGHT));
    EXPECT_FALSE(PSDLInputState::isMouseButtonDown(SDL_BUTTON_LEFT));
    EXPECT_EQ(PSDLInputState::getMouseX(), -4) << "a button event moves the pointer too";
    button.button.button = 0;                   // no such button
    PSDLInputState::handleEvent(button);
    button.button.button = 200;
    PSDLInputState::handleEvent(button);
    EXPECT_FALSE(PSDLInputState::isMouseButtonDown(0));
    EXPECT_FALSE(PSDLInputState::isMouseButtonDown(200));

    SDL_Event wheel = {};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    PSDLInputState::handleEvent(wheel);
    wheel.wheel.y = 1;
    wheel.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    PSDLInputState::handleEvent(wheel);
    EXPECT_EQ(PSDLInputState::getWheelTotal(), 1);

    SDL_Event leave = {};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    PSDLInputState::handleEvent(leave);
    EXPECT_FALSE(PSDLInputState::isMouseInWindow());
    leave.window.event = SDL_WINDOWEVENT_ENTER;
    PSDLInputState::handleEvent(leave);
    EXPECT_TRUE(PSDLInputState::isMouseInWindow());
}

TEST(EventPump, TheApplicationsQuitIsItsOwnEventAndEveryEventUpdatesTheState) {
    PSDLInputState::reset();
    EXPECT_FALSE(PSDLEventPump::postQuit()) << "no pump holds the queue yet";
    PSDLEventPump pump;
    ASSERT_TRUE(pump.isReady()) << SDL_GetError();
    SDL_Event event = {};
    EXPECT_FALSE(pump.poll(&event)) << "the queue starts empty";

    SDL_Event pushed = keyEvent(SDL_SCANCODE_SPACE, true);
    SDL_PushEvent(&pushed);
    pushed = {};
    pushed.type = SDL_QUIT;
    SDL_PushEvent(&pushed);
    ASSERT_TRUE(PSDLEventPump::postQuit());

    ASSERT_TRUE(pump.poll(&event));
    EXPECT_EQ(event.type, (uint32_t)SDL_KEYDOWN);
    EXPECT_TRUE(PSDLInputState::isKeyDown(SDL_SCANCODE_SPACE)) << "the pump updated the state";
    ASSERT_TRUE(pump.poll(&event));
    EXPECT_EQ(event.type, (uint32_t)SDL_QUIT);
    EXPECT_FALSE(PSDLEventPump::isQuit(event)) << "the system's quit is not the application's";
    ASSERT_TRUE(pump.poll(&event));
    EXPECT_TRUE(PSDLEventPump::isQuit(event));
    EXPECT_NE(event.type, (uint32_t)SDL_QUIT);
    EXPECT_FALSE(pump.poll(&event));
}
