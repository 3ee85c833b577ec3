#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"
#include "platform/audio/PAudioMemory.h"
#include "platform/audio/PAudioMixer.h"
#include "platform/audio/PSoundProjectReader.h"

namespace VRDX {

class PAudioOutput;
class PSoundEvent;
class PSoundGroup;
class PSoundSystem;

// Called from PSoundSystem::update on the main thread. For CALLBACK_FINISHED, parameter1 is the user data
// that the event had when that playback ended (the event may already play again for someone else).
typedef PResult (*PSoundEventCallback)(PSoundEvent* event, int32_t type, void* parameter1, void* parameter2,
                                       void* userData);

// A loaded wave, shared by the voices that read it. It is freed when its event's data is freed and no
// voice reads it any more.
struct PSoundWave {
    const int16_t* samples = nullptr;
    uint32_t frames = 0;
    uint32_t sampleRate = 0;
    uint16_t channels = 0;
    int32_t readers = 0;   // voices playing it
    bool orphaned = false; // its event let it go; freed by the last reader
};

// An event of the loaded project: what it plays, its rules and its instances.
struct PSoundEventDescription {
    const char* name = nullptr;
    const char* wavePath = nullptr; // "" when the project's path was refused
    bool loop = false;
    PSoundSteal steal = PSoundSteal::OLDEST;
    uint32_t maxPlaybacks = 1;
    float volume = 1.0f;
    uint32_t parameterCount = 0;
    const PSoundParameterInfo* parameters = nullptr;
    PSoundWave* wave = nullptr;       // null until loaded, and after its data is freed
    bool waveFailed = false;          // the wave could not be read (reported once)
    PSoundEvent* instances = nullptr; // maxPlaybacks of them
    PSoundGroup* group = nullptr;
};

/*
===============================================================================

    PSoundParameter

    One parameter of one event instance. setValue clamps the value to the
    parameter's range and ignores a value that is not finite (5); the
    instance's pitch and volume follow at once.

===============================================================================
*/
class PSoundParameter {
public:
    PResult getRange(float* minimum, float* maximum) const;
    PResult setValue(float value);
    float getValue() const { return value; }

private:
    friend class PSoundEvent;
    friend class PSoundSystem;

    PSoundEvent* event = nullptr;
    const PSoundParameterInfo* info = nullptr;
    float value = 0.0f;
};

/*
===============================================================================

    PSoundEvent

    An instance of an event of the project: one playback at a time of the
    event's wave, on one voice of the mixer.

    start plays the wave from its beginning (a playing instance starts
    again from the beginning, as the same playback); stop fades it out
    over 20 ms, or with immediate ends it now. isPlaying is true from start
    until the playback ends or is stopped; a fading instance no longer
    counts as playing. Volume (0..1, times the event's volume and its
    parameters' volumes), pitch in octaves (0 is the recorded pitch, -1 an
    octave down; clamped to -4..4 with the parameters' pitches added) and
    pause act on a playing instance at once and on the next playback;
    values that are not finite are ignored (5).

    When a playback ends (its end reached, a stop, or the instance taken
    over by another request), the instance's callback is called with
    CALLBACK_FINISHED on the main thread from the next PSoundSystem::update.
    A playback that ends also clears the pause.

===============================================================================
*/
class PSoundEvent {
public:
    static constexpr int32_t CALLBACK_FINISHED = 4;

    PResult start();
    PResult stop(bool immediate = false);
    bool isPlaying() const { return state == PLAYING; }

    PResult setVolume(float volume);
    float getVolume() const { return volume; }
    PResult setPitch(float octaves);
    float getPitch() const { return pitch; }
    PResult setPaused(bool paused);
    bool getPaused() const { return paused; }

    int32_t getNumParameters() const;
    PResult getParameterByIndex(int32_t index, PSoundParameter** parameter);

    PResult setUserData(void* data);
    void* getUserData() const { return userData; }
    PResult setCallback(PSoundEventCallback function, void* data);

    const PSoundEventDescription* getDescription() const { return description; }
    float getGain() const;       // what the mixer applies: event x instance x parameter volumes
    float getTotalPitch() const; // instance and parameter pitches, clamped

private:
    friend class PSoundGroup;
    friend class PSoundParameter;
    friend class PSoundSystem;

    enum State : uint8_t { IDLE, PLAYING, STOPPING };

    void applyToVoice();
    void resetProperties();
    void playbackEnded(); // back to IDLE, unpaused

    PSoundSystem* system = nullptr;
    PSoundEventDescription* description = nullptr;
    PSoundParameter* parameters = nullptr;
    State state = IDLE;
    int32_t voice = -1;
    uint64_t startOrder = 0;
    float volume = 1.0f;
    float pitch = 0.0f;
    bool paused = false;
    void* userData = nullptr;
    PSoundEventCallback callback = nullptr;
    void* callbackUserData = nullptr;
};

/*
===============================================================================

    PSoundGroup

    A named group of events of the project ("GRX/SFX").

    getEvent hands out an instance of the named event in its initial state
    (volume 1, pitch 0, parameters at their start, no user data, no
    callback), loading the event's wave first when it is not loaded: an
    idle instance when there is one; otherwise, when every one of the
    event's maxPlaybacks instances is busy, the oldest one (its playback
    ends, with its callback) or, by the event's steal rule, a failure (14).
    An unknown name answers 19, a wave that cannot be read 6.

    loadEventData loads every event's wave (the first failure is answered,
    after all were tried); freeEventData lets every wave go: a wave that a
    voice still reads is freed when that voice ends. A group's data must
    not be loaded on two threads at once (the sound manager loads on its
    loading thread only before it hands the groups to the main thread).

===============================================================================
*/
class PSoundGroup {
public:
    const char* getName() const { return name; }
    PResult getEvent(const char* eventName, PSoundEvent** event);
    const PSoundEventDescription* findEvent(const char* eventName) const;
    uint32_t getNumEvents() const { return eventCount; }
    const PSoundEventDescription* getEventDescription(uint32_t index) const;

    PResult loadEventData();
    PResult freeEventData();

private:
    friend class PSoundSystem;

    PSoundEventDescription* find(const char* eventName) const;

    PSoundSystem* system = nullptr;
    const char* name = nullptr;
    PSoundEventDescription* events = nullptr;
    uint32_t eventCount = 0;
};

/*
===============================================================================

    PSoundSystem

    The sound event system: a sound project of named groups of named
    events over one block of memory, which it keeps for everything it
    makes (PAudioMemory), and a mixer feeding one output.

    create places the system at the start of the block (with no output
    given it makes an SDL output in the block). getNumDrivers answers the
    output's driver count (0: no sound; release the system). init(voices)
    makes the mixer and starts the output. load reads the project file and
    publishes it whole, so it may run on a loading thread while the main
    thread calls update; its one error (file and line) is printed. getGroup
    finds "<project>/<group>". update, once a frame on the main thread,
    collects the playbacks that ended and calls their callbacks.
    release stops the output; nothing of the system may be used after it,
    and the block can be given back.

        PSoundSystem* system = PSoundSystem::create(block, size, nullptr);
        if (system->getNumDrivers() == 0) { system->release(); ...silent... }
        system->init(128);
        system->load("ASSETS/GAMEDATA/AUDIO/GRX.fev");
        PSoundGroup* sfx = nullptr;
        system->getGroup("GRX/SFX", &sfx);
        PSoundEvent* event = nullptr;
        if (sfx->getEvent("MenuMove", &event) == PE_NO_ERROR) event->start();
        ...
        system->update();                       // every frame

    Everything but load, loadEventData and the output's mixing runs on
    the main thread.

===============================================================================
*/
class PSoundSystem {
public:
    static constexpr size_t PATH_SIZE = 1024;

    // Null when the block is too small for the system; result takes the reason.
    static PSoundSystem* create(void* block, size_t size, PAudioOutput* output, PResult* result = nullptr);

    int32_t getNumDrivers();
    PResult init(uint32_t maxVoices);
    PResult load(const char* projectPath);
    PResult getGroup(const char* path, PSoundGroup** group);
    PResult update();
    void release();

    bool isInitialised() const { return initialised; }
    const char* getProjectName() const;
    PAudioMemory& getMemory() { return memory; }
    PAudioMixer& getMixer() { return mixer; }
    PAudioOutput* getOutput() { return output; }
    uint32_t getBusyVoices() const; // voices playing, fading or not yet given back by the mixer

private:
    friend class PSoundEvent;
    friend class PSoundGroup;

    struct Project {
        const char* name;
        PSoundGroup* groups;
        uint32_t groupCount;
    };
    enum SlotState : uint8_t { FREE, BUSY, DRAINING };
    struct VoiceSlot {
        SlotState state = FREE;
        uint32_t sequence = 0;
        PSoundWave* wave = nullptr;
        PSoundEvent* owner = nullptr; // null once the owner let go (DRAINING)
    };
    struct Finished {
        PSoundEvent* event;
        PSoundEventCallback callback;
        void* userData;
        void* callbackUserData;
    };

    PSoundSystem() = default;

    Project* layOut(const PSoundProjectText& text);
    PResult loadWave(PSoundEventDescription* description);
    void freeWave(PSoundEventDescription* description);
    void dropReader(PSoundWave* wave);
    int32_t startVoice(PSoundEvent* event, PSoundWave* wave);
    void stopVoice(int32_t voice, bool immediate);
    void queueFinished(PSoundEvent* event);

    PAudioMemory memory;
    PAudioMixer mixer;
    PAudioOutput* output = nullptr;
    bool ownsOutput = false;
    bool initialised = false;
    bool released = false;
    std::atomic<Project*> project{nullptr};
    VoiceSlot* slots = nullptr;
    uint32_t voiceCount = 0;
    Finished* finished = nullptr;
    uint32_t finishedCount = 0;
    uint32_t finishedCapacity = 0;
    uint32_t nextSequence = 1;
    uint64_t startCounter = 0;
};

} // namespace VRDX
