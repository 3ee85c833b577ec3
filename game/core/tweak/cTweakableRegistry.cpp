/*
 * Keeps the addresses of tweakables in fixed buckets and sends writes by name through one path.
 * Register puts a tweakable in the next free slot of its bucket and links it from the slot before,
 * and Find follows those links. A setter by name asks Writable for the tweakable and whether the
 * lock already settles the matter, then hands both to Apply, which runs the write or leaves it
 * out. Since slots hold only addresses, two registries holding one tweakable share its value and
 * its lock.
 */
#include "game/core/tweak/cTweakableRegistry.h"

#include <cstring>

#include "engine/core/base/PPrint.h"
#include "game/core/tweak/cTweakable.h"

constinit cTweakableRegistry gTweakableRegistry;

uint32_t cTweakableRegistry::Hash(const char* name) {
    uint32_t h = (uint32_t)std::strlen(name);
    for (const char* at = name; *at != 0; ++at) {
        // The cast keeps a byte above 127 from being sign-extended into the upper bits of h where
        // char is signed.
        uint32_t c = (uint8_t)*at;
        if (c >= 'A' && c <= 'Z') {
            c += 'a' - 'A';
        }
        // The two shifts together rotate h left by four bits, so the length and the earlier bytes
        // are not shifted out at the top. For "a", h goes from 1 to 0x10 ^ 0x61 = 0x71, which is
        // bucket 113.
        h = (h << 4) ^ c ^ (h >> 28);
    }
    return h;
}

bool cTweakableRegistry::Register(cTweakable* tweakable) {
    if (tweakable == nullptr || tweakable->GetName() == nullptr) {
        return false;
    }
    if (mCount == 0) {
        for (auto& bucket : mSlots) {
            for (cSlot& slot : bucket) {
                slot = {};
            }
        }
    }
    if (Find(tweakable->GetName()) != nullptr) {
        return false;
    }
    const int bucket = Bucket(tweakable->GetName());
    cSlot* head = &mSlots[bucket][0];
    if (head->used == 0) {
        *head = {tweakable, nullptr, 1};
        ++mCount;
        return true;
    }
    // Slots fill from 0 without gaps, so the number of chained members is also the index of the
    // next free slot: with 3 members the new one goes into slot 3 and slot 2 links to it.
    int members = 1;
    cSlot* last = head;
    while (last->next != nullptr) {
        last = last->next;
        ++members;
    }
    if (members >= BUCKET_SIZE) {
        VRDX::printf("cTweakableRegistry::Register: \"%s\" is refused: its bucket (%d) holds %d tweakables already\n",
                     tweakable->GetName(), bucket, members);
        return false;
    }
    cSlot* slot = &mSlots[bucket][members];
    *slot = {tweakable, nullptr, 1};
    last->next = slot;
    ++mCount;
    return true;
}

cTweakable* cTweakableRegistry::Find(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    const cSlot* slot = &mSlots[Bucket(name)][0];
    // An unused head holds a null tweakable, so it has to be caught before the loop calls GetName
    // on it.
    if (slot->used == 0) {
        return nullptr;
    }
    for (; slot != nullptr; slot = slot->next) {
        if (std::strcmp(slot->tweakable->GetName(), name) == 0) {
            return slot->tweakable;
        }
    }
    return nullptr;
}

void cTweakableRegistry::ResetAll(bool force) {
    for (auto& bucket : mSlots) {
        for (cSlot& slot : bucket) {
            if (slot.used != 0 && (force || !slot.tweakable->IsLocked())) {
                // Virtual, so a cStringTweakable gets its text back as well as the base fields.
                slot.tweakable->Reset();
            }
        }
    }
}

int cTweakableRegistry::GetBucketUsage(int bucket) const {
    if (bucket < 0 || bucket >= BUCKET_COUNT) {
        return 0;
    }
    int used = 0;
    for (const cSlot& slot : mSlots[bucket]) {
        used += slot.used != 0 ? 1 : 0;
    }
    return used;
}

cTweakable* cTweakableRegistry::Writable(const char* name, bool lock, bool* done) const {
    cTweakable* tweakable = Find(name);
    *done = tweakable != nullptr && tweakable->IsLocked() && !lock;
    return tweakable;
}

namespace {

// Unknown name false; locked and not locking true, unchanged; otherwise the write, true.
template <typename Write>
bool Apply(cTweakable* tweakable, bool done, Write write) {
    // Tested before done, because Writable leaves done false for an unknown name and the write
    // would then go through a null pointer.
    if (tweakable == nullptr) {
        return false;
    }
    if (!done) {
        write(*tweakable);
    }
    return true;
}

} // namespace

bool cTweakableRegistry::SetIntByName(const char* name, int32_t value, bool lock) {
    bool done;
    cTweakable* tweakable = Writable(name, lock, &done);
    return Apply(tweakable, done, [&](cTweakable& t) { t.SetInt(value, lock); });
}

bool cTweakableRegistry::AddIntByName(const char* name, int32_t value, bool lock) {
    bool done;
    cTweakable* tweakable = Writable(name, lock, &done);
    return Apply(tweakable, done, [&](cTweakable& t) { t.AddInt(value, lock); });
}

bool cTweakableRegistry::SetFloatByName(const char* name, float value, bool lock) {
    bool done;
    cTweakable* tweakable = Writable(name, lock, &done);
    return Apply(tweakable, done, [&](cTweakable& t) { t.SetFloat(value, lock); });
}

bool cTweakableRegistry::AddFloatByName(const char* name, float value, bool lock) {
    bool done;
    cTweakable* tweakable = Writable(name, lock, &done);
    return Apply(tweakable, done, [&](cTweakable& t) { t.AddFloat(value, lock); });
}

bool cTweakableRegistry::SetBoolByName(const char* name, bool value, bool lock) {
    bool done;
    cTweakable* tweakable = Writable(name, lock, &done);
    return Apply(tweakable, done, [&](cTweakable& t) { t.SetBool(value, lock); });
}

bool cTweakableRegistry::SetStringByName(const char* name, const char* text, bool lock) {
    bool done;
    cTweakable* tweakable = Writable(name, lock, &done);
    return Apply(tweakable, done, [&](cTweakable& t) { t.SetString(text, lock); });
}

bool RegisterTweakables(cTweakableRegistry& registry, const cTweakableRegistration* calls, int count) {
    bool all = true;
    for (int i = 0; i < count; ++i) {
        // The call stands to the left of &&, so it still runs after an earlier one has returned
        // false.
        all = (calls[i] == nullptr || calls[i](registry)) && all;
    }
    return all;
}

bool RegisterSubsystemTweakables(cTweakableRegistry& registry, const cSubsystemTweakables& calls) {
    const cTweakableRegistration order[] = {calls.players, calls.zombies, calls.world, calls.ui};
    return RegisterTweakables(registry, order, (int)(sizeof(order) / sizeof(order[0])));
}
