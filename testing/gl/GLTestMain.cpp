// The entry point of the test programs that draw with OpenGL (vrdx_test ... GL).
//
// After the tests it shuts SDL down whole, which closes whatever window and context a test left and with
// them the GL driver's worker threads, and then runs the leak check itself, while the process is down to
// this one thread and every library is still whole. Left to the sanitizer, the check runs from the
// sanitizer runtime's own library destructor, the last of all, after the GL driver's and LLVM's
// destructors have torn their state down; under a heavy parallel load that late check failed in its
// thread stopper ("Tracer caught signal 11") after every test had passed.

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define VRDX_GL_TEST_LEAK_CHECK 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(VRDX_GL_TEST_LEAK_CHECK)
#define VRDX_GL_TEST_LEAK_CHECK 1
#endif
#ifdef VRDX_GL_TEST_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    SDL_Quit();
#ifdef VRDX_GL_TEST_LEAK_CHECK
    // Reports and ends the program with the sanitizer's exit code when something leaked; the exit handler's
    // check then does not run again.
    __lsan_do_leak_check();
#endif
    return result;
}
