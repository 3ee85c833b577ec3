/*
 * Plays the named events of a sound project on a fixed pool of mixer voices, keeping the system,
 * the project and the wave data in one block supplied by the caller. The calls build on each
 * other: create places the system in the block, init makes the voice slots and starts the output,
 * and load parses the project and lays out its groups, events and instances. A group then hands
 * out an instance, whose start loads the wave if needed and occupies a free slot. update finds the
 * voices that the mixer has finished, frees their slots and runs the queued callbacks, so it has
 * to be called regularly. Slots and waves are tied by a reader count, which keeps samples in
 * memory while a voice may still read them.
 */
#include "platform/audio/PSoundSystem.h"

#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "engine/core/base/PPrint.h"
#include "platform/audio/PAudioOutput.h"
#include "platform/audio/PSDLAudioOutput.h"
#include "platform/audio/PWaveFile.h"
#include "platform/files/PWholeFile.h"

namespace VRDX {

namespace {

// Places the pieces of a project one after the other: a first pass without a base measures them, a
// second one over the block builds them.
class Layout {
public:
    // A null block makes a measuring layout: offsets advance as usual but nothing is written.
    explicit Layout(uint8_t* block) : base(block) {}

    // Rounds the offset up to T's alignment, so offset 13 with alignment 8 becomes (13 + 7) & ~7 =
    // 16. Only the offset is aligned, so the block itself must start at an address that suits the
    // strictest type placed in it.
    template <typename T> T* take(size_t count) {
        offset = (offset + alignof(T) - 1) & ~(alignof(T) - 1);
        T* items = base != nullptr ? (T*)(base + offset) : nullptr;
        if (items != nullptr) {
            for (size_t i = 0; i < count; i++) {
                new (items + i) T();
            }
        }
        // Advances in both passes, which is what makes the measured size match the space used
        // later.
        offset += sizeof(T) * count;
        return items;
    }
    // Counts and copies the terminating 0 too, so an empty text still takes one byte.
    const char* copy(const std::string& text) {
        char* out = take<char>(text.size() + 1);
        if (out != nullptr) {
            memcpy(out, text.c_str(), text.size() + 1);
        }
        return out;
    }
    size_t size() const { return offset; }

private:
    uint8_t* base;
    size_t offset = 0;
};

bool finite(float value) {
    return std::isfinite(value);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// PSoundParameter

PResult PSoundParameter::getRange(float* minimum, float* maximum) const {
    // Either pointer may be null when the caller wants only one end of the range.
    if (minimum != nullptr) {
        *minimum = info->minimum;
    }
    if (maximum != nullptr) {
        *maximum = info->maximum;
    }
    return PE_NO_ERROR;
}

// Clamps the value into the parameter's range, then has the owning event recompute its gain and
// pitch, so a playing voice changes at once.
PResult PSoundParameter::setValue(float newValue) {
    // NaN fails both comparisons of the clamp below and would be stored as it is, so it has to be
    // refused first.
    if (!finite(newValue)) {
        return PE_INVALID_VALUE;
    }
    value = newValue < info->minimum ? info->minimum : newValue > info->maximum ? info->maximum : newValue;
    event->applyToVoice();
    return PE_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------------------
// PSoundEvent

float PSoundEvent::getGain() const {
    // Multiplies the project's volume, the instance's volume and one factor per parameter. With
    // 0.8, 0.5 and a parameter halfway between factors 1 and 0.6, the gain is 0.8 * 0.5 * 0.8 =
    // 0.32.
    float gain = description->volume * volume;
    for (uint32_t i = 0; i < description->parameterCount; i++) {
        const PSoundParameterInfo& info = description->parameters[i];
        const float span = info.maximum - info.minimum;
        // A parameter whose minimum equals its maximum has no span to divide by; it counts as
        // standing at its minimum.
        const float t = span > 0.0f ? (parameters[i].value - info.minimum) / span : 0.0f;
        gain *= info.volumeAtMinimum + (info.volumeAtMaximum - info.volumeAtMinimum) * t;
    }
    return gain;
}

// Adds the octaves of the instance and of its parameters. They can sum beyond what each may be
// alone, so the total is limited again: 3 from setPitch plus 4 from a parameter gives 4, not 7.
float PSoundEvent::getTotalPitch() const {
    float total = pitch;
    for (uint32_t i = 0; i < description->parameterCount; i++) {
        const PSoundParameterInfo& info = description->parameters[i];
        const float span = info.maximum - info.minimum;
        const float t = span > 0.0f ? (parameters[i].value - info.minimum) / span : 0.0f;
        total += info.pitchAtMinimum + (info.pitchAtMaximum - info.pitchAtMinimum) * t;
    }
    const float limit = PSoundProjectReader::MAX_PITCH;
    return total < -limit ? -limit : total > limit ? limit : total;
}

// Sends the current gain, pitch and pause to the mixer if the instance holds a voice. Without one
// the values just stay in the instance, and startVoice passes them on at the next start.
void PSoundEvent::applyToVoice() {
    if (voice >= 0) {
        system->mixer.setGain((uint32_t)voice, getGain());
        system->mixer.setPitch((uint32_t)voice, getTotalPitch());
        system->mixer.setPaused((uint32_t)voice, paused);
    }
}

// Gives an instance the state a new user expects, dropping the previous user's callback and data.
// The description and the parameter links must be in place already, since the ranges are read
// through them.
void PSoundEvent::resetProperties() {
    volume = 1.0f;
    pitch = 0.0f;
    paused = false;
    for (uint32_t i = 0; i < description->parameterCount; i++) {
        const PSoundParameterInfo& info = description->parameters[i];
        // Starts at 0, or at the end of the range nearest to it: 2..5 starts at 2, and -3..-1 at
        // -1.
        parameters[i].value = 0.0f < info.minimum ? info.minimum : 0.0f > info.maximum ? info.maximum : 0.0f;
    }
    userData = nullptr;
    callback = nullptr;
    callbackUserData = nullptr;
    applyToVoice();
}

// Detaches the instance from its voice but leaves the slot and the wave's reader count alone;
// those are settled in update. Volume, pitch, parameters and callback stay, so the same instance
// can be started again with them.
void PSoundEvent::playbackEnded() {
    state = IDLE;
    voice = -1;
    paused = false;
}

PResult PSoundEvent::start() {
    if (!system->initialised) {
        return PE_NOT_INITIALIZED;
    }
    // Returns at once when the wave is there; after freeEventData it reads the file again.
    const PResult loaded = system->loadWave(description);
    if (loaded != PE_NO_ERROR) {
        return loaded;
    }
    // Starting again replaces the playback on a fresh voice; the old voice ends at once, without a
    // callback, since the playback goes on.
    const bool restarting = state != IDLE;
    if (restarting) {
        // The old slot drains until an update sees it ended, so a restart needs a second free slot
        // for the new voice.
        system->stopVoice(voice, true);
        state = IDLE;
        voice = -1;
    }
    const int32_t slot = system->startVoice(this, description->wave);
    if (slot < 0) {
        // The old voice is already stopped and nothing replaces it, so the playback has really
        // ended and its callback is due after all.
        if (restarting) {
            playbackEnded();
            system->queueFinished(this);
        }
        return PE_RESOURCE_UNAVAILABLE;
    }
    voice = slot;
    state = PLAYING;
    // Grows with each successful start; getEvent compares these numbers to find the oldest
    // playback.
    startOrder = ++system->startCounter;
    return PE_NO_ERROR;
}

// An immediate stop frees the instance here and queues its callback. A gentle one keeps the voice
// and the STOPPING state until update sees the voice end. Neither runs the callback from inside
// this call.
PResult PSoundEvent::stop(bool immediate) {
    if (!system->initialised) {
        return PE_NOT_INITIALIZED;
    }
    // Asking twice for a gentle stop changes nothing, but an immediate stop may still cut short a
    // gentle one.
    if (state == IDLE || (state == STOPPING && !immediate)) {
        return PE_NO_ERROR;
    }
    if (!immediate) {
        system->stopVoice(voice, false);
        state = STOPPING;
        return PE_NO_ERROR;
    }
    // Has to come before playbackEnded, which forgets the voice number.
    system->stopVoice(voice, true);
    playbackEnded();
    system->queueFinished(this);
    return PE_NO_ERROR;
}

// Values outside 0..1 are clamped, while infinities and NaN are refused and leave the old volume
// in place.
PResult PSoundEvent::setVolume(float newVolume) {
    if (!finite(newVolume)) {
        return PE_INVALID_VALUE;
    }
    volume = newVolume < 0.0f ? 0.0f : newVolume > 1.0f ? 1.0f : newVolume;
    applyToVoice();
    return PE_NO_ERROR;
}

PResult PSoundEvent::setPitch(float octaves) {
    if (!finite(octaves)) {
        return PE_INVALID_VALUE;
    }
    const float limit = PSoundProjectReader::MAX_PITCH;
    pitch = octaves < -limit ? -limit : octaves > limit ? limit : octaves;
    applyToVoice();
    return PE_NO_ERROR;
}

// Also works before start: the flag is kept and handed to the new voice, which then begins paused.
// The end of a playback clears it.
PResult PSoundEvent::setPaused(bool pause) {
    paused = pause;
    applyToVoice();
    return PE_NO_ERROR;
}

int32_t PSoundEvent::getNumParameters() const {
    return (int32_t)description->parameterCount;
}

PResult PSoundEvent::getParameterByIndex(int32_t index, PSoundParameter** parameter) {
    if (parameter == nullptr) {
        return PE_NULL_POINTER;
    }
    *parameter = nullptr;
    // On this failure the caller's pointer has already been set to null.
    if (index < 0 || (uint32_t)index >= description->parameterCount) {
        return PE_OUT_OF_RANGE;
    }
    *parameter = &parameters[index];
    return PE_NO_ERROR;
}

PResult PSoundEvent::setUserData(void* data) {
    userData = data;
    return PE_NO_ERROR;
}

// Takes effect for playbacks that end from now on; an end already queued keeps the function and
// data it was queued with. getEvent clears the callback, so it must be set again on each instance
// obtained.
PResult PSoundEvent::setCallback(PSoundEventCallback function, void* data) {
    callback = function;
    callbackUserData = data;
    return PE_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------------------
// PSoundGroup

PSoundEventDescription* PSoundGroup::find(const char* eventName) const {
    if (eventName == nullptr) {
        return nullptr;
    }
    // Compares names exactly, case included; of two events with the same name the first is found.
    for (uint32_t i = 0; i < eventCount; i++) {
        if (strcmp(events[i].name, eventName) == 0) {
            return &events[i];
        }
    }
    return nullptr;
}

const PSoundEventDescription* PSoundGroup::findEvent(const char* eventName) const {
    return find(eventName);
}

const PSoundEventDescription* PSoundGroup::getEventDescription(uint32_t index) const {
    return index < eventCount ? &events[index] : nullptr;
}

PResult PSoundGroup::getEvent(const char* eventName, PSoundEvent** event) {
    if (event == nullptr) {
        return PE_NULL_POINTER;
    }
    *event = nullptr;
    if (!system->initialised) {
        return PE_NOT_INITIALIZED;
    }
    PSoundEventDescription* description = find(eventName);
    if (description == nullptr) {
        return PE_NOT_FOUND;
    }
    // Loading before an instance is chosen means that missing data neither steals a playback nor
    // resets an instance.
    const PResult loaded = system->loadWave(description);
    if (loaded != PE_NO_ERROR) {
        return loaded;
    }
    PSoundEvent* chosen = nullptr;
    for (uint32_t i = 0; i < description->maxPlaybacks && chosen == nullptr; i++) {
        // An instance is busy only once started, so two requests with no start in between get the
        // same one.
        if (description->instances[i].state == PSoundEvent::IDLE) {
            chosen = &description->instances[i];
        }
    }
    if (chosen == nullptr) {
        if (description->steal == PSoundSteal::FAIL) {
            return PE_RESOURCE_UNAVAILABLE;
        }
        // Every instance is playing or stopping here, so each has a start number. With 7, 4 and 9
        // the second one is taken.
        chosen = &description->instances[0];
        for (uint32_t i = 1; i < description->maxPlaybacks; i++) {
            if (description->instances[i].startOrder < chosen->startOrder) {
                chosen = &description->instances[i];
            }
        }
        (void)chosen->stop(true);
    }
    // Must follow the stop above: stopping queues the old user's callback, and resetting then
    // erases it from the instance.
    chosen->resetProperties();
    *event = chosen;
    return PE_NO_ERROR;
}

// Goes on after a failure, so one bad wave does not keep the others from loading, and answers with
// the first error met.
PResult PSoundGroup::loadEventData() {
    if (!system->initialised) {
        return PE_NOT_INITIALIZED;
    }
    PResult first = PE_NO_ERROR;
    for (uint32_t i = 0; i < eventCount; i++) {
        const PResult result = system->loadWave(&events[i]);
        if (first == PE_NO_ERROR) {
            first = result;
        }
    }
    return first;
}

// Sounds already playing go on, since freeWave leaves their samples in memory until the last voice
// is done. A later getEvent or start loads the wave again.
PResult PSoundGroup::freeEventData() {
    if (!system->initialised) {
        return PE_NOT_INITIALIZED;
    }
    for (uint32_t i = 0; i < eventCount; i++) {
        system->freeWave(&events[i]);
    }
    return PE_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------------------
// PSoundSystem

PSoundSystem* PSoundSystem::create(void* block, size_t size, PAudioOutput* output, PResult* result) {
    // Rounds the address up to the system's alignment, so the returned pointer may lie a little
    // past the block's start. With alignment 8, a block at 0x1003 gives 0x1008 and loses 5 bytes.
    const uintptr_t start =
        ((uintptr_t)block + alignof(PSoundSystem) - 1) & ~(uintptr_t)(alignof(PSoundSystem) - 1);
    const size_t lost = start - (uintptr_t)block;
    if (block == nullptr || size < lost + sizeof(PSoundSystem)) {
        setResult(result, block == nullptr ? PE_NULL_POINTER : PE_OUT_OF_MEMORY);
        return nullptr;
    }
    PSoundSystem* system = new ((void*)start) PSoundSystem();
    const size_t head = sizeof(PSoundSystem);
    if (!system->memory.init((uint8_t*)start + head, size - lost - head)) {
        setResult(result, PE_OUT_OF_MEMORY);
        return nullptr;
    }
    system->output = output;
    // With no output given, one is made in the sound memory and marked as owned, so that release
    // destroys it. An output passed in is only stopped, and must outlive its use here.
    if (output == nullptr) {
        system->output = system->memory.create<PSDLAudioOutput>();
        system->ownsOutput = true;
        if (system->output == nullptr) {
            setResult(result, PE_OUT_OF_MEMORY);
            return nullptr;
        }
    }
    setResult(result, PE_NO_ERROR);
    return system;
}

int32_t PSoundSystem::getNumDrivers() {
    // After release there is no output left to ask.
    return released ? 0 : output->getDriverCount();
}

PResult PSoundSystem::init(uint32_t maxVoices) {
    if (released) {
        return PE_NOT_INITIALIZED;
    }
    if (initialised) {
        return PE_ALREADY_SET;
    }
    if (maxVoices == 0 || maxVoices > 4096) {
        return PE_OUT_OF_RANGE;
    }
    slots = memory.createArray<VoiceSlot>(maxVoices);
    // Sets how many ended playbacks can wait for their callbacks: 65 with 32 voices. queueFinished
    // drops what does not fit.
    finished = memory.createArray<Finished>(2 * maxVoices + 1);
    if (slots == nullptr || finished == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    const PResult made = mixer.init(memory, maxVoices);
    if (made != PE_NO_ERROR) {
        return made;
    }
    voiceCount = maxVoices;
    finishedCapacity = 2 * maxVoices + 1;
    // The output receives the mixer here, so the mixer has to be set up before. The initialised
    // flag comes last, so a failed start leaves the other calls refusing.
    const PResult started = output->start(&mixer);
    if (started != PE_NO_ERROR) {
        return started;
    }
    initialised = true;
    return PE_NO_ERROR;
}

PResult PSoundSystem::load(const char* projectPath) {
    if (!initialised) {
        return PE_NOT_INITIALIZED;
    }
    if (projectPath == nullptr) {
        return PE_NULL_POINTER;
    }
    // A system takes one project in its life; a second load is refused, though a failed one may be
    // tried again.
    if (project.load(std::memory_order_acquire) != nullptr) {
        return PE_ALREADY_SET;
    }
    PWholeFile file;
    PResult result = file.open(projectPath, PFileKind::SOUND_PROJECT);
    const uint64_t size = file.getSize();
    char* text = nullptr;
    if (result == PE_NO_ERROR) {
        // Comparing the 64-bit file size with the memory's size first keeps the cast to size_t
        // from cutting off a huge value.
        text = size < getMemory().getSize() ? (char*)memory.alloc((size_t)size) : nullptr;
        result = text == nullptr ? PE_OUT_OF_MEMORY : file.readAll(text, (size_t)size);
    }
    if (result != PE_NO_ERROR) {
        VRDX::printf("PSoundSystem::load: %s: the sound project cannot be read (%s)\n", projectPath,
                     result == PE_OUT_OF_MEMORY ? "no room in the sound memory" : "missing or unreadable");
        memory.free(text);
        return result;
    }
    file.close();

    PSoundProjectText parsed;
    int line = 0;
    std::string reason;
    const bool read = PSoundProjectReader::read(text, (size_t)size, projectPath, &parsed, &line, &reason);
    // The parsed project holds its own strings, so the text can go before layOut needs room in the
    // same memory.
    memory.free(text);
    if (!read) {
        VRDX::printf("PSoundSystem::load: %s(%d): %s; the sound project is not loaded\n", projectPath, line,
                     reason.c_str());
        return PE_CORRUPT_DATA;
    }
    for (const PSoundProjectText::RefusedWave& refused : parsed.refusedWaves) {
        VRDX::printf(
            "PSoundSystem::load: %s(%d): the wave path \"%s\" leaves the project's folder; the event "
            "has no data\n",
            projectPath, refused.line, refused.path.c_str());
    }
    Project* built = layOut(parsed);
    if (built == nullptr) {
        VRDX::printf("PSoundSystem::load: %s: no room in the sound memory for the project\n", projectPath);
        return PE_OUT_OF_MEMORY;
    }
    // Pairs with the acquire loads of the pointer: a thread that sees the project also sees
    // everything written into it before.
    project.store(built, std::memory_order_release);
    return PE_NO_ERROR;
}

// Builds the whole project in a single block by running the same steps twice, first to measure and
// then to place. Both runs must take the same pieces in the same order, or the second would
// outgrow the measured size.
PSoundSystem::Project* PSoundSystem::layOut(const PSoundProjectText& text) {
    auto build = [this, &text](Layout& layout) -> Project* {
        Project* out = layout.take<Project>(1);
        const char* name = layout.copy(text.name);
        PSoundGroup* groups = layout.take<PSoundGroup>(text.groups.size());
        if (out != nullptr) {
            out->name = name;
            out->groups = groups;
            out->groupCount = (uint32_t)text.groups.size();
        }
        for (size_t g = 0; g < text.groups.size(); g++) {
            const PSoundProjectText::Group& group = text.groups[g];
            const char* groupName = layout.copy(group.name);
            PSoundEventDescription* events = layout.take<PSoundEventDescription>(group.events.size());
            if (out != nullptr) {
                groups[g].system = this;
                groups[g].name = groupName;
                groups[g].events = events;
                groups[g].eventCount = (uint32_t)group.events.size();
            }
            for (size_t e = 0; e < group.events.size(); e++) {
                const PSoundProjectText::Event& event = group.events[e];
                const char* eventName = layout.copy(event.name);
                const char* wavePath = layout.copy(event.wavePath);
                const size_t parameterCount = event.parameters.size();
                PSoundParameterInfo* infos = layout.take<PSoundParameterInfo>(parameterCount);
                PSoundEvent* instances = layout.take<PSoundEvent>(event.maxPlaybacks);
                PSoundParameter* parameters =
                    layout.take<PSoundParameter>(parameterCount * event.maxPlaybacks);
                // The measuring pass has no objects to fill. This has to stay below the last take
                // of the event, or that piece would go unmeasured.
                if (out == nullptr) {
                    continue;
                }
                PSoundEventDescription& description = events[e];
                description.name = eventName;
                description.wavePath = wavePath;
                description.loop = event.loop;
                description.steal = event.steal;
                description.maxPlaybacks = event.maxPlaybacks;
                description.volume = event.volume;
                description.parameterCount = (uint32_t)parameterCount;
                description.parameters = infos;
                description.instances = instances;
                description.group = &groups[g];
                for (size_t p = 0; p < parameterCount; p++) {
                    infos[p] = event.parameters[p];
                }
                for (uint32_t i = 0; i < event.maxPlaybacks; i++) {
                    PSoundEvent& instance = instances[i];
                    instance.system = this;
                    instance.description = &description;
                    // Each instance gets its own run of parameter values, while the infos are
                    // shared. With 2 parameters and 3 instances there are 6 values, and instance 2
                    // starts at value 4.
                    instance.parameters = parameters + i * parameterCount;
                    for (size_t p = 0; p < parameterCount; p++) {
                        instance.parameters[p].event = &instance;
                        instance.parameters[p].info = &infos[p];
                    }
                    // Comes after the links above, because it reads the parameter count and ranges
                    // through them.
                    instance.resetProperties();
                }
            }
        }
        return out;
    };
    Layout measure(nullptr);
    build(measure);
    uint8_t* block = (uint8_t*)memory.alloc(measure.size());
    if (block == nullptr) {
        return nullptr;
    }
    Layout place(block);
    return build(place);
}

// Expects the project's name, a slash and the group's name, such as "GRX/SFX".
PResult PSoundSystem::getGroup(const char* path, PSoundGroup** group) {
    if (group == nullptr) {
        return PE_NULL_POINTER;
    }
    *group = nullptr;
    const Project* loaded = project.load(std::memory_order_acquire);
    if (loaded == nullptr) {
        return PE_NOT_INITIALIZED;
    }
    const size_t nameLength = strlen(loaded->name);
    // A path shorter than the project's name already differs in strncmp, so the character after
    // the name is read only when it lies within the path or is its terminating 0.
    if (path == nullptr || strncmp(path, loaded->name, nameLength) != 0 || path[nameLength] != '/') {
        return PE_NOT_FOUND;
    }
    for (uint32_t i = 0; i < loaded->groupCount; i++) {
        if (strcmp(loaded->groups[i].name, path + nameLength + 1) == 0) {
            *group = &loaded->groups[i];
            return PE_NO_ERROR;
        }
    }
    return PE_NOT_FOUND;
}

const char* PSoundSystem::getProjectName() const {
    const Project* loaded = project.load(std::memory_order_acquire);
    return loaded != nullptr ? loaded->name : "";
}

// Reads the event's wave on first use and keeps it until freeWave. A failure is remembered, so
// later requests answer at once instead of opening the file and printing the message again.
PResult PSoundSystem::loadWave(PSoundEventDescription* description) {
    if (description->wave != nullptr) {
        return PE_NO_ERROR;
    }
    if (description->waveFailed) {
        return PE_CORRUPT_DATA;
    }
    const char* path = description->wavePath;
    if (path[0] == 0) {
        description->waveFailed = true; // its path was refused, and said so, at load
        return PE_CORRUPT_DATA;
    }
    // The wave record, then the file; the samples stay where the file put them (moved down one byte when
    // they start at an odd offset).
    const size_t head = (sizeof(PSoundWave) + PAudioMemory::ALIGNMENT - 1) & ~(PAudioMemory::ALIGNMENT - 1);
    PWholeFile file;
    PResult result = file.open(path, PFileKind::WAVE);
    const uint64_t size = file.getSize();
    uint8_t* block = nullptr;
    const char* why = "missing or unreadable";
    if (result == PE_NO_ERROR) {
        block = size < memory.getSize() ? (uint8_t*)memory.alloc(head + (size_t)size) : nullptr;
        if (block == nullptr) {
            result = PE_OUT_OF_MEMORY;
            why = "no room in the sound memory";
        } else {
            result = file.readAll(block + head, (size_t)size);
        }
    }
    PWaveFormat format;
    if (result == PE_NO_ERROR) {
        result = PWaveFile::parse(block + head, (size_t)size, &format, &why);
    }
    if (result != PE_NO_ERROR) {
        VRDX::printf("PSoundSystem: %s: %s; the event \"%s\" has no data\n", path, why, description->name);
        memory.free(block);
        description->waveFailed = true;
        return result == PE_OUT_OF_MEMORY ? result : PE_CORRUPT_DATA;
    }
    uint8_t* samples = (uint8_t*)format.samples;
    // Two bytes for each 16-bit sample: 1000 stereo frames take 1000 * 2 * 2 = 4000 bytes.
    const size_t bytes = (size_t)format.frames * format.channels * 2;
    // 16-bit samples are read from even addresses. The byte overwritten by the move lies before
    // the samples, in the part of the file already parsed, and memmove is needed because the two
    // ranges overlap.
    if (((uintptr_t)samples & 1) != 0) {
        memmove(samples - 1, samples, bytes);
        samples -= 1;
    }
    // The record sits at the very start of the block, so freeing the wave pointer frees the
    // samples with it.
    PSoundWave* wave = new (block) PSoundWave();
    wave->samples = (const int16_t*)samples;
    wave->frames = format.frames;
    wave->sampleRate = format.sampleRate;
    wave->channels = format.channels;
    description->wave = wave;
    return PE_NO_ERROR;
}

// Detaches the wave from its event at once, but frees it only if no voice reads it. Otherwise it
// is marked as orphaned and dropReader frees it with the last reader.
void PSoundSystem::freeWave(PSoundEventDescription* description) {
    PSoundWave* wave = description->wave;
    if (wave == nullptr) {
        return;
    }
    description->wave = nullptr;
    if (wave->readers == 0) {
        memory.free(wave);
    } else {
        wave->orphaned = true;
    }
}

void PSoundSystem::dropReader(PSoundWave* wave) {
    // The count goes down for each voice that lets go. A wave that still belongs to its event
    // stays loaded at zero readers, ready for the next start.
    if (wave != nullptr && --wave->readers == 0 && wave->orphaned) {
        memory.free(wave);
    }
}

// Takes the first free slot and answers its index, or -1 when there is none or the mixer does not
// accept the command.
int32_t PSoundSystem::startVoice(PSoundEvent* event, PSoundWave* wave) {
    for (uint32_t i = 0; i < voiceCount; i++) {
        VoiceSlot& slot = slots[i];
        if (slot.state != FREE) {
            continue;
        }
        const uint32_t sequence = nextSequence;
        // The number tells successive playbacks on one voice apart when stopping it or asking
        // whether it has ended. Wrapping goes to 1 and skips 0.
        nextSequence = nextSequence == UINT32_MAX ? 1 : nextSequence + 1;
        // Set before the start command so the voice begins with the right values; applyToVoice
        // cannot do this yet, as the event does not know its voice.
        mixer.setGain(i, event->getGain());
        mixer.setPitch(i, event->getTotalPitch());
        mixer.setPaused(i, event->paused);
        PMixStart command;
        command.voice = i;
        command.sequence = sequence;
        command.samples = wave->samples;
        command.frames = wave->frames;
        command.channels = wave->channels;
        command.loop = event->description->loop;
        // Source frames to advance for each output frame: a wave at half the mixer's rate gives
        // 0.5. The cast keeps the division from being done in integers.
        command.step = (double)wave->sampleRate / PAudioMixer::SAMPLE_RATE;
        // Nothing has been recorded yet, so on refusal the slot stays free and the wave gains no
        // reader.
        if (!mixer.start(command)) {
            return -1;
        }
        slot.state = BUSY;
        slot.sequence = sequence;
        slot.wave = wave;
        slot.owner = event;
        // Balanced by the dropReader call in update once the voice has ended.
        wave->readers++;
        return (int32_t)i;
    }
    return -1;
}

void PSoundSystem::stopVoice(int32_t voice, bool immediate) {
    if (voice < 0 || (uint32_t)voice >= voiceCount) {
        return;
    }
    VoiceSlot& slot = slots[voice];
    mixer.stop((uint32_t)voice, slot.sequence, immediate);
    // Without an owner, update will not report this end a second time or disturb an event that has
    // moved to another voice. The slot stays taken until the mixer is done with the samples.
    if (immediate) {
        slot.state = DRAINING;
        slot.owner = nullptr;
    }
}

void PSoundSystem::queueFinished(PSoundEvent* event) {
    if (event->callback == nullptr) {
        return;
    }
    if (finishedCount == finishedCapacity) {
        VRDX::printf("PSoundSystem: too many finished playbacks in one frame; a callback of \"%s\" is lost\n",
                     event->description->name);
        return;
    }
    // Copies the callback and its data, because the instance may be reset for another user before
    // the next update.
    finished[finishedCount++] = {event, event->callback, event->userData, event->callbackUserData};
}

// Works in two steps: it first collects the voices that have ended, then runs the callbacks,
// including those queued by stop since the last update.
PResult PSoundSystem::update() {
    if (!initialised) {
        return PE_NOT_INITIALIZED;
    }
    for (uint32_t i = 0; i < voiceCount; i++) {
        VoiceSlot& slot = slots[i];
        if (slot.state == FREE || !mixer.hasEnded(i, slot.sequence)) {
            continue;
        }
        // Only playbacks that ran out or were stopped gently are reported here; an immediate stop
        // queued its callback itself.
        if (slot.state == BUSY && slot.owner != nullptr) {
            slot.owner->playbackEnded();
            queueFinished(slot.owner);
        }
        // The samples may go only now that the mixer has finished with the voice.
        dropReader(slot.wave);
        slot = VoiceSlot();
    }
    // Callbacks may start and stop sounds; what they queue waits for the next update.
    const uint32_t count = finishedCount;
    for (uint32_t i = 0; i < count; i++) {
        const Finished call = finished[i];
        // What a callback answers changes nothing here: the playback has ended either way.
        (void)call.callback(call.event, PSoundEvent::CALLBACK_FINISHED, call.userData, nullptr,
                      call.callbackUserData);
    }
    // Moves what the callbacks queued to the front: with 3 calls made and 2 added meanwhile,
    // entries 3 and 4 become 0 and 1, and the count drops from 5 to 2.
    memmove(finished, finished + count, (finishedCount - count) * sizeof(Finished));
    finishedCount -= count;
    return PE_NO_ERROR;
}

// Counts draining slots too, so a voice stopped at once still counts until an update has seen it
// end.
uint32_t PSoundSystem::getBusyVoices() const {
    uint32_t busy = 0;
    for (uint32_t i = 0; i < voiceCount; i++) {
        busy += slots[i].state != FREE ? 1 : 0;
    }
    return busy;
}

// Ends the system for good: init refuses afterwards, and events can no longer be started or
// stopped. A second call does nothing.
void PSoundSystem::release() {
    if (released) {
        return;
    }
    released = true;
    initialised = false;
    // Stopping comes first, so the output is no longer running when it is destroyed.
    output->stop();
    if (ownsOutput) {
        // The output was built inside the sound memory, so its destructor is called by hand and
        // the memory is given back separately.
        output->~PAudioOutput();
        memory.free(output);
        ownsOutput = false;
    }
    output = nullptr;
}

} // namespace VRDX
