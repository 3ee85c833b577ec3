#include <gtest/gtest.h>
#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "heaps/cLinearHeap.h"
#include "platform/audio/PAudioOutput.h"
#include "platform/audio/PSoundSystem.h"
#include "testing/PrintCapture.h"
#include "testing/audio/SoundTestProject.h"
#include "toolkit/Game/Framework/Utilities/IOThread/cTkIOThread.h"
#include "platform/audio/PSoundProjectReader.h"
#include "platform/xml/PXmlText.h"
#include "toolkit/Game/Framework/Utilities/Sound/cTkSoundManager.h"
#include "testing/SanitizerBuild.h"

namespace {

namespace Testing = VRDX::Testing;

const size_t HEAP_SIZE = 8u << 20;

void nothing(uintptr_t, uintptr_t) {
}

// The manager over a linear heap like the game's "Audio" heap, a capture output, and an input/output
// thread that is not started: tests run its jobs themselves (RunNextJob), so the load happens when they
// say.
class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        heapBlock.resize(HEAP_SIZE + 128);
        heap.Init(heapBlock.data(), HEAP_SIZE, 128);
        thread.Init();
        sound.Reset(&thread);
        sound.SetOutput(&capture);
    }
    void TearDown() override { sound.Shutdown(); }

    void Load(const std::string& path) {
        ASSERT_FALSE(sound.Init(path.c_str(), &heap));
        ASSERT_TRUE(thread.RunNextJob());
        ASSERT_TRUE(sound.Init(path.c_str(), &heap));
    }
    void Load() { Load(project.projectPath); }
    uint32_t BusyVoices() { return sound.GetEventSystem()->getBusyVoices(); }
    // Lets the mixer run for a while and the manager see what ended.
    void Play(uint32_t frames) {
        capture.pull(frames);
        sound.Update(0.016f);
    }

    Testing::SoundTestProject project;
    std::vector<uint8_t> heapBlock;
    cLinearHeap heap;
    cTkIOThread thread;
    VRDX::PCaptureAudioOutput capture{48000 * 2};
    cTkSoundManager sound;
};

// Init answers false until the job on the input/output thread has loaded the project, then true with the
// volumes at 1; before that no effect plays and the manager may not be shut down.
TEST_F(SoundManagerTest, InitAnswersTrueOnceTheProjectIsLoaded) {
    sound.SetSfxVolume(0.3f);
    EXPECT_FALSE(sound.Init(project.projectPath.c_str(), &heap));
    EXPECT_EQ(sound.GetState(), cTkSoundManager::STATE_LOADING);
    EXPECT_FALSE(sound.Init(project.projectPath.c_str(), &heap));
    EXPECT_FALSE(sound.PlaySfx("Short").IsValid());
    EXPECT_FALSE(sound.PrepareShutdown());
    EXPECT_EQ(thread.GetJobCount(), 1);
    EXPECT_TRUE(sound.IsEnabled());
    EXPECT_EQ(heap.Used(), HEAP_SIZE);

    ASSERT_TRUE(thread.RunNextJob());
    EXPECT_TRUE(sound.Init(project.projectPath.c_str(), &heap));
    EXPECT_TRUE(sound.PrepareShutdown());
    EXPECT_STREQ(sound.GetProjectName(), "GRX");
    EXPECT_NE(sound.GetSfxGroup(), nullptr);
    EXPECT_NE(sound.GetMusicGroup(), nullptr);
    EXPECT_EQ(sound.GetSfxVolume(), 1.0f);
    EXPECT_EQ(sound.GetMusicVolume(), 1.0f);
    EXPECT_EQ(sound.GetMusicScale(), 1.0f);
    // The effects' data was loaded with the project, the music's was not.
    EXPECT_NE(sound.GetSfxGroup()->findEvent("Tone")->wave, nullptr);
    EXPECT_EQ(sound.GetMusicGroup()->findEvent("Track0")->wave, nullptr);
}

// The same with the thread running: the load runs beside the frames that keep calling Update.
TEST_F(SoundManagerTest, LoadsOnTheRunningThreadWhileFramesGoOn) {
    thread.Start();
    int frames = 0;
    const auto start = std::chrono::steady_clock::now();
    while (!sound.Init(project.projectPath.c_str(), &heap)) {
        sound.Update(0.016f);
        sound.PlaySfx("Short");
        ASSERT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        frames++;
    }
    EXPECT_GE(frames, 1);
    EXPECT_TRUE(sound.PlaySfx("Short").IsValid());
    thread.Stop();
    while (!thread.HasThreadExited()) {
        std::this_thread::yield();
    }
    thread.JoinIfFinished();
}

// A full job stack refuses the load job: Init asks again on the next call.
TEST_F(SoundManagerTest, AFullJobStackMeansAnotherTryNextFrame) {
    for (int i = 0; i < cTkIOThread::MAX_JOBS; i++) {
        ASSERT_GE(thread.AddJob(nothing, 0, 0), 0);
    }
    EXPECT_FALSE(sound.Init(project.projectPath.c_str(), &heap));
    EXPECT_EQ(sound.GetState(), cTkSoundManager::STATE_NOT_STARTED);
    ASSERT_TRUE(thread.RunNextJob());
    EXPECT_FALSE(sound.Init(project.projectPath.c_str(), &heap));
    EXPECT_EQ(sound.GetState(), cTkSoundManager::STATE_LOADING);
    ASSERT_TRUE(thread.RunNextJob()); // the last queued, the load
    EXPECT_TRUE(sound.Init(project.projectPath.c_str(), &heap));
}

// An effect's handle is valid while it plays; after its length has been mixed, one Update frees its record
// and the handle goes stale. Unknown names take nothing.
TEST_F(SoundManagerTest, AnEffectsRecordGoesWhenItEnds) {
    Load();
    const cTkSoundHandle handle = sound.PlaySfx("Short");
    ASSERT_TRUE(handle.IsValid());
    EXPECT_EQ(sound.GetLiveCount(), 1);
    EXPECT_TRUE(cTkSoundEvent::IsPlaying(handle));
    EXPECT_TRUE(handle.Get()->IsActive());
    EXPECT_STREQ(handle.Get()->GetName(), "Short");
    capture.pull(480);
    EXPECT_TRUE(handle.IsValid());
    sound.Update(0.016f);
    EXPECT_FALSE(handle.IsValid());
    EXPECT_EQ(sound.GetLiveCount(), 0);
    EXPECT_FALSE(cTkSoundEvent::IsPlaying(handle));
    EXPECT_FALSE(cTkSoundEvent::Stop(handle));
    EXPECT_FALSE(cTkSoundEvent::SetVolume(handle, 0.5f));

    for (const char* name : {"Nope", "tone", "", "Track0"}) {
        EXPECT_FALSE(sound.PlaySfx(name).IsValid()) << name;
    }
    EXPECT_FALSE(sound.PlaySfx(nullptr).IsValid());
    EXPECT_FALSE(sound.GetMusicEvent("Nope").IsValid());
    EXPECT_EQ(sound.GetLiveCount(), 0);
    EXPECT_EQ(BusyVoices(), 0u);
}

// StopAll visits every slot: records freed out of order leave live ones above the live count.
TEST_F(SoundManagerTest, StopAllReachesRecordsAboveTheLiveCount) {
    Load();
    std::vector<cTkSoundHandle> tones;
    for (int i = 0; i < 3; i++) {
        tones.push_back(sound.PlaySfx("Tone"));
    }
    const cTkSoundHandle loop = sound.PlaySfx("Loop");
    const cTkSoundHandle music = sound.PlayMusic("Track1");
    ASSERT_TRUE(loop.IsValid() && music.IsValid());
    EXPECT_EQ(loop.index, 3);
    EXPECT_EQ(music.index, 4);
    Play(24000); // the tones end
    EXPECT_EQ(sound.GetLiveCount(), 2);
    EXPECT_TRUE(cTkSoundEvent::IsPlaying(loop));
    EXPECT_TRUE(cTkSoundEvent::IsPlaying(music));

    EXPECT_TRUE(sound.StopAll());
    EXPECT_FALSE(cTkSoundEvent::IsPlaying(loop));
    EXPECT_FALSE(cTkSoundEvent::IsPlaying(music));
    Play(1200);
    // The loop's record went with its playback; the music's record stays bound to its event.
    EXPECT_FALSE(loop.IsValid());
    EXPECT_TRUE(music.IsValid());
    EXPECT_EQ(sound.GetLiveCount(), 1);
    EXPECT_EQ(BusyVoices(), 0u);
    EXPECT_TRUE(cTkSoundEvent::Start(music));
}

// With all 512 records taken, a loop is refused (no handle could stop it) and a one-shot plays unowned.
TEST_F(SoundManagerTest, AFullPoolRefusesLoopsAndPlaysOneShotsUnowned) {
    Load();
    const float origin[3] = {};
    for (int i = 0; i < cTkSoundManager::POOL_SIZE; i++) {
        ASSERT_TRUE(sound.AllocHandle(origin).IsValid());
    }
    EXPECT_FALSE(sound.PlaySfx("Loop").IsValid());
    EXPECT_EQ(BusyVoices(), 0u);
    EXPECT_FALSE(sound.PlaySfx("Tone").IsValid());
    EXPECT_EQ(BusyVoices(), 1u);
    capture.clear();
    Play(4800);
    EXPECT_GT(Testing::channelRms(capture.getSamples(), 0, 4800), 0.3);
    Play(24000);
    EXPECT_EQ(BusyVoices(), 0u);
    EXPECT_EQ(sound.GetLiveCount(), cTkSoundManager::POOL_SIZE);
    sound.FreeHandle(7);
    EXPECT_EQ(sound.GetLiveCount(), cTkSoundManager::POOL_SIZE - 1);
    const cTkSoundHandle loop = sound.PlaySfx("Loop");
    ASSERT_TRUE(loop.IsValid());
    EXPECT_EQ(loop.index, 7);
}

// A stopped effect frees its own record at the next Update after its fade, and no other; a playback taken
// over by a new request frees the old owner's record.
TEST_F(SoundManagerTest, EndedPlaybacksFreeTheirOwnRecords) {
    Load();
    const cTkSoundHandle first = sound.PlaySfx("Loop");
    const cTkSoundHandle second = sound.PlaySfx("Loop");
    EXPECT_FALSE(sound.PlaySfx("Loop").IsValid()); // two playbacks, then "fail"
    EXPECT_EQ(sound.GetLiveCount(), 2);
    ASSERT_TRUE(cTkSoundEvent::Stop(first));
    EXPECT_TRUE(first.IsValid());
    Play(1200);
    EXPECT_FALSE(first.IsValid());
    EXPECT_TRUE(second.IsValid());
    EXPECT_TRUE(cTkSoundEvent::IsPlaying(second));

    const cTkSoundHandle old = sound.PlaySfx("Single");
    const cTkSoundHandle taker = sound.PlaySfx("Single");
    ASSERT_TRUE(old.IsValid() && taker.IsValid());
    EXPECT_EQ(old.Get()->GetEvent(), taker.Get()->GetEvent());
    sound.Update(0.016f);
    EXPECT_FALSE(old.IsValid());
    EXPECT_TRUE(taker.IsValid());
    EXPECT_TRUE(cTkSoundEvent::IsPlaying(taker));
    EXPECT_EQ(sound.GetLiveCount(), 2);
}

TEST_F(SoundManagerTest, PauseAllSilencesAndResumesEveryRecord) {
    Load();
    const cTkSoundHandle loop = sound.PlaySfx("Loop");
    const cTkSoundHandle music = sound.PlayMusic("Track2");
    Play(480);
    sound.PauseAll(true);
    capture.clear();
    Play(4800);
    EXPECT_EQ(Testing::channelRms(capture.getSamples(), 0, 4800), 0.0);
    EXPECT_TRUE(loop.IsValid() && cTkSoundEvent::IsPlaying(music));
    sound.PauseAll(false);
    Play(4800);
    EXPECT_GT(Testing::channelRms(capture.getSamples(), 4800 + 1024, 9600), 0.3);
}

// Effects' data freed at a level start loads again when an effect is asked for; parameters, pitch and
// volume reach the event through a valid handle only.
TEST_F(SoundManagerTest, FreedEffectDataLoadsAgainAndHandlesSteerTheirEvent) {
    Load();
    sound.FreeSfxData();
    EXPECT_EQ(sound.GetSfxGroup()->findEvent("Loop")->wave, nullptr);
    sound.SetSfxVolume(0.5f);
    sound.SetSfxVolume(NAN);
    const cTkSoundHandle loop = sound.PlaySfx("Loop");
    ASSERT_TRUE(loop.IsValid());
    EXPECT_FLOAT_EQ(cTkSoundEvent::GetVolume(loop), 0.5f);
    EXPECT_TRUE(cTkSoundEvent::SetParameter(loop, 1.0f, 0));
    EXPECT_FALSE(cTkSoundEvent::SetParameter(loop, 1.0f, 1));
    EXPECT_FALSE(cTkSoundEvent::SetParameter(loop, 1.0f, -1));
    EXPECT_TRUE(cTkSoundEvent::SetPitch(loop, -0.5f));
    EXPECT_FLOAT_EQ(loop.Get()->GetEvent()->getTotalPitch(), 0.5f);
    EXPECT_FLOAT_EQ(loop.Get()->GetEvent()->getGain(), 0.25f);
    EXPECT_FALSE(cTkSoundEvent::SetPitch(cTkSoundHandle(), 1.0f));
    EXPECT_FALSE(cTkSoundEvent::SetPaused(cTkSoundHandle(), true));
}

// A missing project: one message, no groups, and every call answers null or does nothing.
TEST_F(SoundManagerTest, AMissingProjectPrintsOneErrorAndPlaysNothing) {
    Testing::PrintCapture print;
    Load(project.folder.path + "/Audio/Missing.fev");
    EXPECT_EQ(std::count(print.output.begin(), print.output.end(), '\n'), 1) << print.output;
    EXPECT_NE(print.output.find("Missing.fev"), std::string::npos);
    EXPECT_TRUE(sound.IsEnabled());
    EXPECT_EQ(sound.GetSfxGroup(), nullptr);
    EXPECT_EQ(sound.GetMusicGroup(), nullptr);
    EXPECT_FALSE(sound.PlaySfx("Tone").IsValid());
    EXPECT_FALSE(sound.GetMusicEvent("Track0").IsValid());
    EXPECT_FALSE(sound.PlayMusic("Track0").IsValid());
    sound.FreeSfxData();
    sound.PauseAll(true);
    EXPECT_TRUE(sound.StopAll());
    EXPECT_EQ(sound.GetLiveCount(), 0);
}

// A project whose elements nest deeper than the reader takes (a file far beyond any the content tool writes)
// is refused on the running input/output thread, on that thread's own stack, with one message; the game
// goes on without sound as with a missing project.
TEST_F(SoundManagerTest, ADeeplyNestedProjectIsRefusedOnTheThreadThatReadsIt) {
    const std::string path = project.folder.path + "/Audio/Deep.fev";
    std::string text = "<SoundProject name=\"Deep\">";
    for (int i = 0; i < 50000; i++) {
        text += "<Group name=\"G\">";
    }
    project.folder.write("Audio/Deep.fev", text);
    Testing::PrintCapture print;
    thread.Start();
    for (int frames = 0; !sound.Init(path.c_str(), &heap); frames++) {
        sound.Update(0.016f);
        ASSERT_LT(frames, 1000000);
        std::this_thread::yield();
    }
    thread.Stop();
    while (!thread.HasThreadExited()) {
        std::this_thread::yield();
    }
    thread.JoinIfFinished();
    EXPECT_EQ(std::count(print.output.begin(), print.output.end(), '\n'), 1) << print.output;
    EXPECT_NE(print.output.find("Deep.fev(1): elements nested 50001 deep, more than 256"), std::string::npos)
        << print.output;
    EXPECT_EQ(sound.GetSfxGroup(), nullptr);
    EXPECT_FALSE(sound.PlaySfx("Tone").IsValid());
}

// The deepest project the reader takes, read on a stack the size of the input/output thread's, uses at most
// half of it: the stack is painted, and what the read left unpainted is its use (printed for the record).
TEST(SoundManager, TheDeepestProjectReadsWithinHalfTheIOThreadsStack) {
#if VRDX_THREAD_SANITIZER
    GTEST_SKIP() << "ThreadSanitizer's runtime needs more stack than the input/output thread has; the measure is "
                    "taken in the other builds";
#endif
    std::string text = "<SoundProject name=\"P\"><Group name=\"G\"><Event name=\"A\" wave=\"a.wav\">";
    for (uint32_t i = 4; i < VRDX::PXmlText::MAX_DEPTH; i++) {
        text += "<Note a=\"1\">";
    }
    text += "<Parameter/>";
    for (uint32_t i = 4; i < VRDX::PXmlText::MAX_DEPTH; i++) {
        text += "</Note>";
    }
    text += "</Event></Group></SoundProject>";
    struct Read {
        const std::string* text;
        bool read;
    } work = {&text, false};
    std::vector<uint8_t> stack(cTkIOThread::STACK_SIZE, 0xA5);
    pthread_attr_t attributes;
    ASSERT_EQ(pthread_attr_init(&attributes), 0);
    ASSERT_EQ(pthread_attr_setstack(&attributes, stack.data(), stack.size()), 0);
    pthread_t reader;
    ASSERT_EQ(pthread_create(&reader, &attributes,
                             [](void* argument) -> void* {
                                 Read* work = (Read*)argument;
                                 VRDX::PSoundProjectText project;
                                 int line = 0;
                                 std::string reason;
                                 work->read = VRDX::PSoundProjectReader::read(work->text->data(), work->text->size(),
                                                                              "GRX.fev", &project, &line, &reason);
                                 return nullptr;
                             },
                             &work),
              0);
    ASSERT_EQ(pthread_join(reader, nullptr), 0);
    pthread_attr_destroy(&attributes);
    EXPECT_TRUE(work.read);
    size_t untouched = 0;
    while (untouched < stack.size() && stack[untouched] == 0xA5) {
        untouched++;
    }
    const size_t used = stack.size() - untouched;
    printf("the deepest project took %zu of the input/output thread's %u stack bytes\n", used,
           cTkIOThread::STACK_SIZE);
    EXPECT_LT(used, cTkIOThread::STACK_SIZE / 2);
}

// Without an output driver, or without memory, the game runs silent: Init answers true at once and every
// call answers a null handle or does nothing.
TEST_F(SoundManagerTest, NoDriverOrNoMemoryRunsSilent) {
    VRDX::PNoAudioOutput none;
    cLinearHeap tiny;
    uint8_t tinyBlock[256 + 128];
    tiny.Init(tinyBlock, 256, 128);
    struct Case {
        const char* what;
        VRDX::PAudioOutput* output;
        cHeap* heap;
    };
    for (const Case& c : {Case{"no driver", &none, &heap}, Case{"no heap", &capture, nullptr},
                          Case{"a heap too small", &capture, &tiny}}) {
        sound.Reset(&thread);
        sound.SetOutput(c.output);
        Testing::PrintCapture print;
        EXPECT_TRUE(sound.Init(project.projectPath.c_str(), c.heap)) << c.what;
        EXPECT_TRUE(sound.Init(project.projectPath.c_str(), c.heap)) << c.what;
        EXPECT_EQ(thread.GetJobCount(), 0) << c.what;
        EXPECT_FALSE(sound.IsEnabled()) << c.what;
        EXPECT_EQ(sound.GetEventSystem(), nullptr) << c.what;
        EXPECT_FALSE(sound.PlaySfx("Tone").IsValid()) << c.what;
        EXPECT_FALSE(sound.GetMusicEvent("Track0").IsValid()) << c.what;
        sound.SetMusicVolume(0.5f);
        EXPECT_EQ(sound.GetMusicVolume(), 1.0f) << c.what;
        EXPECT_TRUE(sound.StopAll());
        sound.PauseAll(true);
        sound.FreeSfxData();
        sound.Update(0.016f);
        EXPECT_EQ(sound.GetLiveCount(), 0) << c.what;
        EXPECT_EQ(std::count(print.output.begin(), print.output.end(), '\n'), c.heap == &heap ? 0 : 1)
            << print.output;
        heap.Reset();
    }
}

// After Shutdown the records stay taken but no longer reach an event.
TEST_F(SoundManagerTest, ShutdownLeavesRecordsWithoutEvents) {
    Load();
    const cTkSoundHandle music = sound.GetMusicEvent("Track0");
    ASSERT_TRUE(music.IsValid());
    sound.Shutdown();
    EXPECT_TRUE(music.IsValid());
    EXPECT_EQ(music.Get()->GetEvent(), nullptr);
    EXPECT_FALSE(cTkSoundEvent::Start(music));
    EXPECT_FALSE(sound.PlaySfx("Tone").IsValid());
    sound.Update(0.016f);
}

// The game-wide serial never hands out 0, the mark of a freed record: the record taken at 65535 is
// followed by one at 1, and a handle to a freed record stays stale.
TEST_F(SoundManagerTest, SerialsSkipZeroAcrossTheWrap) {
    Load();
    cPoolSerial::Set(UINT16_MAX);
    const cTkSoundHandle last = sound.PlaySfx("Short");
    const cTkSoundHandle next = sound.PlaySfx("Short");
    EXPECT_EQ(last.serial, UINT16_MAX);
    EXPECT_EQ(next.serial, 1);
    Play(960);
    EXPECT_EQ(last.Get()->GetSerial(), 0);
    EXPECT_FALSE(last.IsValid());
    EXPECT_FALSE(next.IsValid());
}

TEST(SoundManager, ProjectNameIsTheFileNameWithoutItsExtension) {
    struct Case {
        const char* path;
        const char* name;
    };
    const Case cases[] = {{"ASSETS/GAMEDATA/AUDIO/GRX.fev", "GRX"},
                          {"Assets\\GameData\\Audio\\GRX.fev", "GRX"},
                          {"a/b\\c.d.fev", "c.d"},
                          {"GRX", "GRX"},
                          {"GRX.fev", "GRX"},
                          {"dir/.fev", ".fev"},
                          {"dir.x/name", "name"},
                          {"dir/", ""},
                          {"", ""}};
    for (const Case& c : cases) {
        char name[cTkSoundManager::PROJECT_NAME_SIZE];
        cTkSoundManager::ProjectNameOf(c.path, name, sizeof(name));
        EXPECT_STREQ(name, c.name) << c.path;
    }
    char name[cTkSoundManager::PROJECT_NAME_SIZE];
    cTkSoundManager::ProjectNameOf((std::string(100, 'x') + ".fev").c_str(), name, sizeof(name));
    EXPECT_EQ(std::string(name), std::string(63, 'x'));
}

TEST(SoundManager, HandlesAreAPointerAndTwoSerialWords) {
    EXPECT_EQ(sizeof(cTkSoundHandle), 16u);
}

} // namespace
