/*
 * Plays the events of a generated test project through the sound system without a sound device,
 * and measures the rendered samples by level and frequency. The system lives in a block of memory
 * the test owns and must be created, initialized and loaded before groups can be asked for. A
 * group hands out event instances, start begins a playback, and pulling frames from the capture
 * output makes time pass. Finished callbacks arrive only in update, so the order of pull and
 * update matters throughout. Other tests use outputs that keep nothing and check messages, error
 * codes and memory limits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio/PAudioOutput.h"
#include "platform/audio/PSoundSystem.h"
#include "testing/PrintCapture.h"
#include "testing/audio/SoundTestProject.h"

namespace VRDX {
namespace {

using Testing::channelRms;
using Testing::toneFrequency;

// One received callback. The user data is copied at the time of the call, so it can be compared
// after the event has been given to another playback.
struct Finished {
    PSoundEvent* event;
    int32_t type;
    void* userData;
};

// The last argument is the pointer that was given to setCallback, so that must be the address of a
// vector of Finished, as the cast cannot check it. The first parameter carries the user data of
// the playback that ended.
PResult recordFinished(PSoundEvent* event, int32_t type, void* parameter1, void* parameter2, void* list) {
    ((std::vector<Finished>*)list)->push_back({event, type, parameter1});
    return PE_NO_ERROR;
}

// Gives each test its own project, memory block and capture output, with the system already loaded
// and the SFX group looked up.
class SoundSystemTest : public ::testing::Test {
protected:
    void SetUp() override { makeSystem(128); }

    // The steps depend on each other: init needs a created system, load an initialized one, and
    // getGroup a loaded project. A failed ASSERT leaves only this function, but when SetUp called
    // it GoogleTest then skips the test body.
    void makeSystem(uint32_t voices, const char* path = nullptr) {
        system = PSoundSystem::create(block.data(), block.size(), &capture);
        ASSERT_NE(system, nullptr);
        ASSERT_EQ(system->getNumDrivers(), 1);
        ASSERT_EQ(system->init(voices), PE_NO_ERROR);
        ASSERT_EQ(system->load(path != nullptr ? path : project.projectPath.c_str()), PE_NO_ERROR);
        ASSERT_EQ(system->getGroup("GRX/SFX", &sfx), PE_NO_ERROR);
    }
    // Volume and pitch are set before the start, so the first rendered frame already belongs to
    // the wanted values. It uses EXPECT because the fatal ASSERT macros need a function that
    // returns void; the result is null when no instance could be had.
    PSoundEvent* play(const char* name, float volume = 1.0f, float pitch = 0.0f) {
        PSoundEvent* event = nullptr;
        EXPECT_EQ(sfx->getEvent(name, &event), PE_NO_ERROR) << name;
        if (event != nullptr) {
            EXPECT_EQ(PE_NO_ERROR, event->setVolume(volume));
            EXPECT_EQ(PE_NO_ERROR, event->setPitch(pitch));
            EXPECT_EQ(event->start(), PE_NO_ERROR) << name;
        }
        return event;
    }
    // Frames from..to of what the output received since the last clear.
    double rms(size_t from, size_t to) { return channelRms(capture.getSamples(), from, to); }

    // The system is created inside this block, so the block has to stay in place and must not be
    // resized while the system is in use.
    std::vector<uint8_t> block = std::vector<uint8_t>(8u << 20);
    Testing::SoundTestProject project;
    // The capacity is in frames: at 48,000 a second this keeps 4 seconds, and frames pulled beyond
    // it are not kept.
    PCaptureAudioOutput capture{48000 * 4};
    PSoundSystem* system = nullptr;
    PSoundGroup* sfx = nullptr;
    std::vector<Finished> finished;
};

// Volume is a plain factor: half of it is 6.02 dB down. The tone's peak is half of full scale.
TEST_F(SoundSystemTest, HalfVolumeIsSixDecibelsDown) {
    PSoundEvent* event = play("Tone", 1.0f);
    capture.pull(4800);
    // Measures from frame 480 on, which leaves the first 10 ms after the start out of the level.
    const double full = rms(480, 4800);
    // A sine with a peak of 0.5 has an RMS of 0.5 / sqrt(2), about 0.354.
    EXPECT_NEAR(full, 0.5 / std::sqrt(2.0), 1e-3);
    // The first tone has to be gone before the capture is cleared, or it would add to the level of
    // the second one.
    EXPECT_EQ(PE_NO_ERROR, event->stop(true));
    EXPECT_EQ(PE_NO_ERROR, system->update());
    capture.clear();
    play("Tone", 0.5f);
    capture.pull(4800);
    // Compares with the measured full level and not with a constant: 20 * log10(0.5) is -6.02.
    EXPECT_NEAR(20.0 * std::log10(rms(480, 4800) / full), -6.02, 0.1);
}

// Pitch in octaves scales the frequency by 2^pitch, at any rate the wave has.
TEST_F(SoundSystemTest, PitchInOctavesScalesTheFrequency) {
    struct Case {
        float pitch;
        double frequency;
    };
    // From a tone of 1,000 Hz, -0.5 octaves give 1000 * 2^-0.5 = 707.107 Hz. A pitch of 9 is held
    // at 4 octaves, so it gives 1000 * 2^4 = 16,000 Hz and not 512,000.
    for (const Case& c : {Case{0.0f, 1000.0}, Case{1.0f, 2000.0}, Case{-0.5f, 707.107}, Case{-1.0f, 500.0},
                          Case{9.0f, 16000.0}}) {
        capture.clear();
        PSoundEvent* event = play("Loop", 1.0f, c.pitch);
        capture.pull(4800);
        EXPECT_NEAR(toneFrequency(capture.getSamples(), 100, 4800), c.frequency, c.frequency * 0.005)
            << "pitch " << c.pitch;
        // Loop allows only two busy instances, so the third pass would get none if the earlier
        // ones went on playing.
        EXPECT_EQ(PE_NO_ERROR, event->stop(true));
        EXPECT_EQ(PE_NO_ERROR, system->update());
    }
    capture.clear();
    play("Stereo");
    capture.pull(4800);
    std::vector<float> right(capture.getSamples().size());
    // Samples are interleaved, left before right. Moving each right sample to the place of the
    // left one lets the same frequency helper measure the right channel.
    for (size_t i = 0; i + 1 < right.size(); i += 2) {
        right[i] = capture.getSamples()[i + 1];
    }
    EXPECT_NEAR(toneFrequency(capture.getSamples(), 100, 4800), 1000.0, 5.0);
    EXPECT_NEAR(toneFrequency(right, 100, 4800), 500.0, 2.5);
}

// A stop fades out within 25 ms; the callback comes from the next update, with the user data the
// playback had, and the instance is not playing from the stop on.
TEST_F(SoundSystemTest, StopFadesOutAndCallsBackFromUpdate) {
    int owner = 0;
    PSoundEvent* event = play("Loop");
    EXPECT_EQ(PE_NO_ERROR, event->setUserData(&owner));
    EXPECT_EQ(PE_NO_ERROR, event->setCallback(recordFinished, &finished));
    capture.pull(4800);
    EXPECT_TRUE(event->isPlaying());
    ASSERT_EQ(event->stop(), PE_NO_ERROR);
    EXPECT_FALSE(event->isPlaying());
    capture.clear();
    // 1200 frames are the 25 ms of the fade at 48,000 a second. The first 240, or 5 ms, must still
    // be heard, which tells this stop from an immediate one.
    capture.pull(1200);
    EXPECT_GT(rms(0, 240), 0.1);
    capture.pull(4800);
    // The two pulls follow each other in the capture, 1200 + 4800 frames, so this covers what came
    // after the fade. The silence has to be exact, not just quiet.
    EXPECT_EQ(rms(1200, 6000), 0.0);
    // The sound has ended by now, but the callback still waits for update.
    EXPECT_TRUE(finished.empty());
    EXPECT_EQ(PE_NO_ERROR, system->update());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].event, event);
    EXPECT_EQ(finished[0].type, PSoundEvent::CALLBACK_FINISHED);
    EXPECT_EQ(finished[0].userData, &owner);
    // A second update must not report the same end again.
    EXPECT_EQ(PE_NO_ERROR, system->update());
    EXPECT_EQ(finished.size(), 1u);
    EXPECT_EQ(system->getBusyVoices(), 0u);
}

// An immediate stop, and a one-shot that reaches its end, call back too; a restart does not (the playback
// goes on), and an instance that plays again is the same one.
TEST_F(SoundSystemTest, EndsAndImmediateStopsCallBackButRestartsDoNot) {
    PSoundEvent* shortOne = play("Short");
    EXPECT_EQ(PE_NO_ERROR, shortOne->setCallback(recordFinished, &finished));
    PSoundEvent* loop = play("Loop");
    EXPECT_EQ(PE_NO_ERROR, loop->setCallback(recordFinished, &finished));
    // Two starts on a playing instance: if a restart counted as an end, the list would hold more
    // than the entry of the short event.
    EXPECT_EQ(PE_NO_ERROR, loop->start());
    EXPECT_EQ(PE_NO_ERROR, loop->start());
    // 960 frames are 20 ms, enough for the short event to reach its end while the loop goes on.
    capture.pull(960);
    EXPECT_EQ(PE_NO_ERROR, system->update());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].event, shortOne);
    EXPECT_FALSE(shortOne->isPlaying());
    EXPECT_TRUE(loop->isPlaying());
    EXPECT_EQ(system->getBusyVoices(), 1u);
    EXPECT_EQ(PE_NO_ERROR, loop->stop(true));
    EXPECT_FALSE(loop->isPlaying());
    // After an immediate stop the callback needs no pull in between; this update already delivers
    // it.
    EXPECT_EQ(PE_NO_ERROR, system->update());
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_EQ(finished[1].event, loop);
    // The voice count is checked only after the mixer has rendered once more, and one frame is
    // enough for that.
    capture.pull(1);
    EXPECT_EQ(PE_NO_ERROR, system->update());
    EXPECT_EQ(system->getBusyVoices(), 0u);
}

// Instances: an idle one is handed out again; with all busy, the oldest is taken over (its playback ends
// with its own user data) or, by the rule "fail", the request fails.
TEST_F(SoundSystemTest, BusyEventsStealTheOldestOrFail) {
    int first = 1;
    int second = 2;
    PSoundEvent* single = play("Single");
    EXPECT_EQ(PE_NO_ERROR, single->setUserData(&first));
    EXPECT_EQ(PE_NO_ERROR, single->setCallback(recordFinished, &finished));
    PSoundEvent* again = nullptr;
    // Single has one instance, so asking again ends its playback and returns the same pointer.
    // Whoever kept the old pointer now shares it with the new owner, and the user data is already
    // cleared.
    ASSERT_EQ(sfx->getEvent("Single", &again), PE_NO_ERROR);
    EXPECT_EQ(again, single);
    EXPECT_FALSE(single->isPlaying());
    EXPECT_EQ(single->getUserData(), nullptr);
    // The new user data is set before the update that reports the old playback. The callback must
    // still bring the first owner's pointer, so it cannot read the data from the event at that
    // time.
    EXPECT_EQ(PE_NO_ERROR, again->setUserData(&second));
    EXPECT_EQ(PE_NO_ERROR, again->start());
    EXPECT_EQ(PE_NO_ERROR, system->update());
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].userData, &first);

    PSoundEvent* loops[2] = {play("Loop"), play("Loop")};
    EXPECT_NE(loops[0], loops[1]);
    PSoundEvent* third = nullptr;
    // Loop follows the rule "fail" with two instances, so a third request must leave both playing
    // and hand out nothing.
    EXPECT_EQ(sfx->getEvent("Loop", &third), PE_RESOURCE_UNAVAILABLE);
    EXPECT_EQ(third, nullptr);
    EXPECT_EQ(PE_NO_ERROR, loops[0]->stop());
    // The stopped instance counts as idle again once its fade has been rendered and update has
    // run.
    capture.pull(1000);
    EXPECT_EQ(PE_NO_ERROR, system->update());
    ASSERT_EQ(sfx->getEvent("Loop", &third), PE_NO_ERROR);
    EXPECT_EQ(third, loops[0]);
    EXPECT_EQ(sfx->getEvent("Nothing", &third), PE_NOT_FOUND);
}

// A parameter moves pitch and volume between its ends; values clamp to its range, and values that are not
// finite change nothing.
TEST_F(SoundSystemTest, ParametersMovePitchAndVolume) {
    PSoundEvent* event = play("Loop");
    ASSERT_EQ(event->getNumParameters(), 1);
    PSoundParameter* parameter = nullptr;
    // The index counts from 0, so with one parameter index 1 is the first one out of range.
    EXPECT_EQ(event->getParameterByIndex(1, &parameter), PE_OUT_OF_RANGE);
    ASSERT_EQ(event->getParameterByIndex(0, &parameter), PE_NO_ERROR);
    // Starts from values outside the expected range, so the checks below show that getRange wrote
    // both ends.
    float minimum = -1.0f;
    float maximum = -1.0f;
    EXPECT_EQ(PE_NO_ERROR, parameter->getRange(&minimum, &maximum));
    EXPECT_EQ(minimum, 0.0f);
    EXPECT_EQ(maximum, 1.0f);
    capture.pull(4800);
    const double level = rms(480, 4800);
    // A value beyond the range is no error: 5 becomes the maximum of 1. Only values that are not
    // finite are refused, and they leave the earlier value in place.
    EXPECT_EQ(parameter->setValue(5.0f), PE_NO_ERROR);
    EXPECT_EQ(parameter->getValue(), 1.0f);
    EXPECT_EQ(parameter->setValue(NAN), PE_INVALID_VALUE);
    EXPECT_EQ(event->setVolume(INFINITY), PE_INVALID_VALUE);
    EXPECT_EQ(event->setPitch(NAN), PE_INVALID_VALUE);
    EXPECT_EQ(parameter->getValue(), 1.0f);
    EXPECT_EQ(event->getVolume(), 1.0f);
    // At the end of its range the parameter halves the volume and adds one octave, while the
    // event's own volume stays at 1. The loop should therefore come out 6.02 dB lower and at 2,000
    // Hz.
    EXPECT_FLOAT_EQ(event->getGain(), 0.5f);
    EXPECT_FLOAT_EQ(event->getTotalPitch(), 1.0f);
    capture.clear();
    capture.pull(4800);
    // The gain ramps over the first slice the mixer renders (1,024 frames).
    EXPECT_NEAR(toneFrequency(capture.getSamples(), 1024, 4800), 2000.0, 10.0);
    EXPECT_NEAR(20.0 * std::log10(rms(1024, 4800) / level), -6.02, 0.1);
    EXPECT_EQ(PE_NO_ERROR, event->setPitch(3.5f));
    // The event's pitch and the parameter's add up to 3.5 + 1 = 4.5 octaves, and the sum is held
    // at 4.
    EXPECT_FLOAT_EQ(event->getTotalPitch(), 4.0f);
}

TEST_F(SoundSystemTest, PauseKeepsThePlaybackSilent) {
    PSoundEvent* event = play("Loop");
    capture.pull(480);
    EXPECT_EQ(PE_NO_ERROR, event->setPaused(true));
    capture.clear();
    capture.pull(4800);
    // Paused means exact silence, yet the instance still counts as playing and keeps its place.
    EXPECT_EQ(rms(0, 4800), 0.0);
    EXPECT_TRUE(event->isPlaying());
    EXPECT_EQ(PE_NO_ERROR, event->setPaused(false));
    capture.pull(4800);
    // The capture was not cleared in between, so frames 4800 to 9600 are the ones after the pause
    // ended.
    EXPECT_GT(rms(4800, 9600), 0.3);
    // A stop ends a paused playback at once, and the pause goes with it.
    EXPECT_EQ(PE_NO_ERROR, event->setPaused(true));
    EXPECT_EQ(PE_NO_ERROR, event->stop());
    // A single frame is enough here because a paused playback has nothing to fade out.
    capture.pull(1);
    EXPECT_EQ(PE_NO_ERROR, system->update());
    EXPECT_FALSE(event->getPaused());
    EXPECT_EQ(system->getBusyVoices(), 0u);
}

// Freed wave data stays while a voice reads it, and goes when that voice has ended; the next request loads
// it again.
TEST_F(SoundSystemTest, FreedDataLastsUntilItsVoiceEnds) {
    PSoundEvent* event = play("Tone");
    // Memory in use with the wave loaded, the value the later steps compare with.
    const size_t withTone = system->getMemory().getUsed();
    capture.pull(4800);
    const double before = rms(480, 4800);
    ASSERT_EQ(sfx->freeEventData(), PE_NO_ERROR);
    // The event lets go of the data at once, but the memory in use stays the same as long as the
    // voice reads it.
    EXPECT_EQ(sfx->findEvent("Tone")->wave, nullptr);
    EXPECT_EQ(system->getMemory().getUsed(), withTone);
    capture.clear();
    capture.pull(9600);
    // Measured from frame 0, as the playback goes on without a new start; level and frequency must
    // not change when the data is freed.
    EXPECT_NEAR(rms(0, 9600), before, 1e-3);
    EXPECT_NEAR(toneFrequency(capture.getSamples(), 0, 9600), 1000.0, 2.0);
    // Another second of sound takes the tone past its end, so the next update can give the data
    // back.
    capture.pull(48000);
    EXPECT_EQ(PE_NO_ERROR, system->update());
    EXPECT_FALSE(event->isPlaying());
    // At least 48,000 bytes must have come back. Adding on the left avoids a subtraction of
    // unsigned sizes that could wrap around.
    EXPECT_LE(system->getMemory().getUsed() + 48000, withTone);
    ASSERT_EQ(sfx->getEvent("Tone", &event), PE_NO_ERROR);
    EXPECT_NE(sfx->findEvent("Tone")->wave, nullptr);
    // Loading again has to end at the same amount; a higher one would mean that something was lost
    // on the way.
    EXPECT_EQ(system->getMemory().getUsed(), withTone);
}

// Every voice busy: a start fails (14) and the instance stays idle.
TEST_F(SoundSystemTest, StartFailsWithoutAFreeVoice) {
    makeSystem(2);
    play("Loop");
    play("Tone");
    PSoundEvent* event = nullptr;
    // Getting an instance takes no voice, so this succeeds with both voices busy; the voice is
    // asked for only at the start.
    ASSERT_EQ(sfx->getEvent("Short", &event), PE_NO_ERROR);
    EXPECT_EQ(event->start(), PE_RESOURCE_UNAVAILABLE);
    EXPECT_FALSE(event->isPlaying());
}

TEST_F(SoundSystemTest, FindsGroupsByProjectAndGroupName) {
    PSoundGroup* group = nullptr;
    EXPECT_EQ(system->getGroup("GRX/Music", &group), PE_NO_ERROR);
    EXPECT_STREQ(group->getName(), "Music");
    EXPECT_EQ(group->getNumEvents(), 10u);
    // The path needs both names with a slash between them and in the right case: "grx/SFX" and
    // "GRXSFX" find nothing, and "GRX/" has an empty group name.
    for (const char* path : {"GRX/Nope", "Other/SFX", "GRX", "GRX/", "GRXSFX", "grx/SFX", ""}) {
        EXPECT_EQ(system->getGroup(path, &group), PE_NOT_FOUND) << path;
        // The pointer still holds the Music group when the first path fails, so this shows that a
        // failed lookup resets it.
        EXPECT_EQ(group, nullptr);
    }
    EXPECT_STREQ(system->getProjectName(), "GRX");
    // A system takes one project; loading a second time is refused even for the same file.
    EXPECT_EQ(system->load(project.projectPath.c_str()), PE_ALREADY_SET);
}

// Missing, cut and damaged projects: one message naming the file and line, and no groups.
TEST(SoundSystem, BrokenProjectsPrintOneErrorAndLoadNothing) {
    Testing::SoundTestProject project;
    std::string flipped = project.projectText;
    flipped[0] ^= 0x20; // '<' becomes a blank: the document has no element
    struct Case {
        const char* what;
        std::string path;
        const char* expected;
    };
    // The cut case leaves the line number out of the expected text, as it depends on where half of
    // the project falls.
    const std::vector<Case> cases = {
        {"missing", project.folder.path + "/Audio/Missing.fev", "cannot be read"},
        {"cut",
         project.folder.write("Audio/Cut.fev", project.projectText.substr(0, project.projectText.size() / 2)),
         "): not XML"},
        {"flipped", project.folder.write("Audio/Flipped.fev", flipped), "(1): not XML"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block(1u << 20);
        PNullAudioOutput output;
        PSoundSystem* system = PSoundSystem::create(block.data(), block.size(), &output);
        ASSERT_EQ(system->init(8), PE_NO_ERROR);
        Testing::PrintCapture print;
        EXPECT_NE(system->load(c.path.c_str()), PE_NO_ERROR) << c.what;
        // One line break means one message, so a caller that loads a broken project does not flood
        // the log.
        EXPECT_EQ(std::count(print.output.begin(), print.output.end(), '\n'), 1) << print.output;
        EXPECT_NE(print.output.find(c.path), std::string::npos) << print.output;
        EXPECT_NE(print.output.find(c.expected), std::string::npos) << print.output;
        PSoundGroup* group = nullptr;
        EXPECT_NE(system->getGroup("GRX/SFX", &group), PE_NO_ERROR);
        EXPECT_EQ(group, nullptr);
        // Released at the end of the pass, while the block and the output it uses still exist.
        system->release();
    }
}

// Missing, cut and damaged waves: one message when first asked for, then their event just has no data;
// the rest of the project plays.
TEST(SoundSystem, BrokenWavesLeaveTheirEventWithoutData) {
    const std::string good = Testing::waveBytes(Testing::sineSamples(1000.0, 0.1, 48000, 0.5), 1, 48000);
    // The header still promises the full length, so the data runs 100 bytes past the end of the
    // file.
    std::string cut = good.substr(0, good.size() - 100);
    std::string flipped = good;
    flipped[20] = 3; // the format: 3 is float samples
    Testing::SoundTestProject project("<Event name=\"Missing\" wave=\"SFX/Missing.wav\" />\n"
                                      "<Event name=\"Cut\" wave=\"SFX/Cut.wav\" />\n"
                                      "<Event name=\"Flipped\" wave=\"SFX/Flipped.wav\" />\n"
                                      "<Event name=\"Outside\" wave=\"../Outside.wav\" />\n");
    project.folder.write("Audio/SFX/Cut.wav", cut);
    project.folder.write("Audio/SFX/Flipped.wav", flipped);
    // A good file lies where the path points, so the event can only fail because the path leaves
    // the folder, not because the file is missing.
    project.folder.write("Outside.wav", good);
    std::vector<uint8_t> block(4u << 20);
    PNullAudioOutput output;
    PSoundSystem* system = PSoundSystem::create(block.data(), block.size(), &output);
    ASSERT_EQ(system->init(8), PE_NO_ERROR);
    {
        // The inner scope ends this capture, so the message from loading does not mix with the
        // ones checked later.
        Testing::PrintCapture print;
        ASSERT_EQ(system->load(project.projectPath.c_str()), PE_NO_ERROR);
        EXPECT_NE(print.output.find("\"../Outside.wav\" leaves the project's folder"), std::string::npos)
            << print.output;
    }
    PSoundGroup* sfx = nullptr;
    ASSERT_EQ(system->getGroup("GRX/SFX", &sfx), PE_NO_ERROR);
    struct Case {
        const char* name;
        const char* expected;
    };
    for (const Case& c : {Case{"Missing", "missing or unreadable"}, Case{"Cut", "past the end"},
                          Case{"Flipped", "not 16-bit PCM"}, Case{"Outside", nullptr}}) {
        Testing::PrintCapture print;
        PSoundEvent* event = nullptr;
        EXPECT_NE(sfx->getEvent(c.name, &event), PE_NO_ERROR) << c.name;
        // Asks a second time: it must fail again, but the message count below still allows just
        // one.
        EXPECT_NE(sfx->getEvent(c.name, &event), PE_NO_ERROR) << c.name;
        EXPECT_EQ(event, nullptr);
        // The outside path was already reported while loading, so asking for its event prints
        // nothing more.
        if (c.expected == nullptr) {
            EXPECT_EQ(print.output, "") << c.name;
            continue;
        }
        EXPECT_EQ(std::count(print.output.begin(), print.output.end(), '\n'), 1) << print.output;
        EXPECT_NE(print.output.find(c.expected), std::string::npos) << print.output;
        EXPECT_NE(print.output.find(std::string("\"") + c.name + "\" has no data"), std::string::npos)
            << print.output;
    }
    Testing::PrintCapture print;
    // Loading the whole group fails because of the broken waves, but each of them has been
    // reported, so it stays silent. Tone can still be had afterwards.
    EXPECT_NE(sfx->loadEventData(), PE_NO_ERROR);
    EXPECT_EQ(print.output, "");
    PSoundEvent* event = nullptr;
    ASSERT_EQ(sfx->getEvent("Tone", &event), PE_NO_ERROR);
    EXPECT_EQ(event->start(), PE_NO_ERROR);
    system->release();
}

// The capture output keeps what it pulled up to its capacity and writes it as a 16-bit stereo file.
TEST_F(SoundSystemTest, CaptureKeepsFramesAndWritesThemAsAWave) {
    PCaptureAudioOutput small(1000);
    std::vector<uint8_t> otherBlock(1u << 20);
    PSoundSystem* other = PSoundSystem::create(otherBlock.data(), otherBlock.size(), &small);
    ASSERT_EQ(other->init(4), PE_NO_ERROR);
    ASSERT_EQ(other->load(project.projectPath.c_str()), PE_NO_ERROR);
    PSoundGroup* group = nullptr;
    ASSERT_EQ(other->getGroup("GRX/SFX", &group), PE_NO_ERROR);
    PSoundEvent* event = nullptr;
    ASSERT_EQ(group->getEvent("Tone", &event), PE_NO_ERROR);
    EXPECT_EQ(PE_NO_ERROR, event->start());
    // The pull reports the 3000 frames it rendered although only the first 1000 fit into the
    // capture.
    EXPECT_EQ(small.pull(3000), 3000u);
    ASSERT_EQ(small.getFrames(), 1000u);
    const std::string path = project.folder.path + "/capture.wav";
    ASSERT_EQ(small.writeWave(path.c_str()), PE_NO_ERROR);
    const std::string file = project.folder.read("capture.wav");
    PWaveFormat format;
    ASSERT_EQ(PWaveFile::parse(file.data(), file.size(), &format), PE_NO_ERROR);
    EXPECT_EQ(format.sampleRate, 48000u);
    EXPECT_EQ(format.channels, 2);
    EXPECT_EQ(format.frames, 1000u);
    // The 1000 stereo frames hold 2000 samples. A step of 97 is odd, so the checks alternate
    // between left and right.
    for (size_t i = 0; i < 2000; i += 97) {
        int16_t sample;
        // The samples are raw bytes inside the file, so they are copied out and not read through a
        // cast pointer, which would need the right alignment.
        memcpy(&sample, format.samples + 2 * i, 2);
        EXPECT_NEAR(sample / 32767.0, small.getSamples()[i], 1.0 / 32767.0) << i;
    }
    other->release();
    // After the release the output has no system left to render from, so a pull gives no frames.
    EXPECT_EQ(small.pull(10), 0u);
}

TEST(SoundSystem, NeedsRoomForItselfAndItsMixer) {
    std::vector<uint8_t> block(64 * 1024);
    PNullAudioOutput output;
    PResult result = PE_NO_ERROR;
    // 16 bytes cannot hold the system itself, so create fails; the null block is told apart from
    // that by its own error code.
    EXPECT_EQ(PSoundSystem::create(block.data(), 16, &output, &result), nullptr);
    EXPECT_EQ(result, PE_OUT_OF_MEMORY);
    EXPECT_EQ(PSoundSystem::create(nullptr, 1 << 20, &output, &result), nullptr);
    EXPECT_EQ(result, PE_NULL_POINTER);
    PSoundSystem* system = PSoundSystem::create(block.data(), block.size(), &output, &result);
    ASSERT_NE(system, nullptr);
    // The same block is large enough for the system but not for a mixer of 4096 voices, so this
    // shows up in init and not in create.
    EXPECT_EQ(system->init(4096), PE_OUT_OF_MEMORY);
    PNoAudioOutput none;
    // The block is used again with an output that has no driver. Creating still works, and init is
    // the call that fails.
    system = PSoundSystem::create(block.data(), block.size(), &none);
    EXPECT_EQ(system->getNumDrivers(), 0);
    EXPECT_NE(system->init(8), PE_NO_ERROR);
    system->release();
    EXPECT_EQ(system->getNumDrivers(), 0);
}

} // namespace
} // namespace VRDX
