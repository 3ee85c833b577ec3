#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/audio/PAudioMixer.h"
#include "platform/audio/PSDLAudioOutput.h"
#include "platform/audio/PSoundSystem.h"
#include "testing/SanitizerBuild.h"
#include "testing/audio/SoundTestProject.h"

#if VRDX_ADDRESS_SANITIZER || VRDX_THREAD_SANITIZER
#define VRDX_ALLOCATION_HOOKS 1
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
#endif

namespace VRDX {
namespace {

std::atomic<int> mixingAllocations{0};
std::atomic<int> allAllocations{0}; // shows that the hooks are in place

#ifdef VRDX_ALLOCATION_HOOKS
void onAllocation(const volatile void*, size_t) {
    allAllocations.fetch_add(1, std::memory_order_relaxed);
    if (PAudioMixer::onMixingThread()) {
        mixingAllocations.fetch_add(1, std::memory_order_relaxed);
    }
}
void onFree(const volatile void*) {
    if (PAudioMixer::onMixingThread()) {
        mixingAllocations.fetch_add(1, std::memory_order_relaxed);
    }
}

PResult countFinished(PSoundEvent*, int32_t, void*, void*, void* count) {
    ++*(int*)count;
    return PE_NO_ERROR;
}
#endif

// SDL's dummy driver takes the sound in real time without hardware: one second of effects reaches the
// device thread, which mixes without allocating or freeing anything.
TEST(SDLAudioOutput, PlaysEffectsForASecondWithoutAllocatingOnTheMixingThread) {
#ifndef VRDX_ALLOCATION_HOOKS
    GTEST_SKIP() << "the allocation hooks come with the sanitizers";
#else
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    __sanitizer_install_malloc_and_free_hooks(onAllocation, onFree);
    Testing::SoundTestProject project;
    std::vector<uint8_t> block(4u << 20);
    PSoundSystem* system = PSoundSystem::create(block.data(), block.size(), nullptr);
    ASSERT_NE(system, nullptr);
    ASSERT_GE(system->getNumDrivers(), 1);
    ASSERT_EQ(system->init(128), PE_NO_ERROR);
    ASSERT_EQ(system->load(project.projectPath.c_str()), PE_NO_ERROR);
    PSoundGroup* sfx = nullptr;
    ASSERT_EQ(system->getGroup("GRX/SFX", &sfx), PE_NO_ERROR);
    ASSERT_EQ(sfx->loadEventData(), PE_NO_ERROR);

    // Sixty frames of about 16 ms start an effect each; then the frames go on without starting any until the
    // device thread has mixed half a second and more than twenty effects have finished, or ten seconds passed
    // (a loaded machine mixes late, not less: the counts wait for it rather than a fixed wall time).
    int finished = 0;
    for (int frame = 0; frame < 60; frame++) {
        PSoundEvent* event = nullptr;
        if (sfx->getEvent(frame % 2 == 0 ? "Short" : "Tone", &event) == PE_NO_ERROR) {
            EXPECT_EQ(PE_NO_ERROR, event->setCallback(countFinished, &finished));
            EXPECT_EQ(PE_NO_ERROR, event->setPitch((float)(frame % 5) * 0.25f - 0.5f));
            EXPECT_EQ(PE_NO_ERROR, event->start());
        }
        EXPECT_EQ(PE_NO_ERROR, system->update());
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    for (int wait = 0; wait < 625; wait++) {
        EXPECT_EQ(PE_NO_ERROR, system->update());
        if (finished > 20 && system->getMixer().getRenderedFrames() > 48000u / 2) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    const uint64_t rendered = system->getMixer().getRenderedFrames();
    system->release();
    std::printf("%llu frames mixed, %d effects finished, %d allocations\n", (unsigned long long)rendered,
                finished, allAllocations.load());
    EXPECT_GT(rendered, 48000u / 2) << "the device thread mixed too little";
    EXPECT_GT(finished, 20);
    EXPECT_GT(allAllocations.load(), 0);
    EXPECT_EQ(mixingAllocations.load(), 0);
#endif
}

// A driver that does not start counts no device: the game runs silent.
TEST(SDLAudioOutput, AMissingDriverCountsNoDevice) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    PSDLAudioOutput output;
    EXPECT_EQ(output.getDriverCount(), 0);
    PAudioMixer mixer;
    EXPECT_EQ(output.start(&mixer), PE_RESOURCE_UNAVAILABLE);
}

} // namespace
} // namespace VRDX
