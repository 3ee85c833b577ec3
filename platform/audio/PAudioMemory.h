#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "engine/core/platform/PSpinLock.h"

namespace VRDX {

/*
===============================================================================

    PAudioMemory

    The sound system's allocator over the one block it is given: the sound
    project, the event instances, the mixer's voices and command ring and
    every wave's samples come from it, and nothing of the sound system
    lives anywhere else.

    A first-fit list of free pieces in address order; every piece starts
    with a 16-byte header and hands out 16-byte aligned memory. A freed
    piece merges with the free pieces that touch it, so the wave data that
    a level frees and the next level loads again does not wear the block
    down. Alloc answers null when no free piece is large enough.

    Taken and given back on the main thread and the loading thread (a spin
    lock keeps them apart), never on the mixing thread.

        PAudioMemory memory;
        memory.init(block, size);
        int16_t* samples = (int16_t*)memory.alloc(frames * 2);
        PMixVoice* voices = memory.createArray<PMixVoice>(128);
        ...
        memory.free(samples);

===============================================================================
*/
class PAudioMemory {
public:
    static constexpr size_t ALIGNMENT = 16;
    static constexpr size_t HEADER_SIZE = 16;

    PAudioMemory() = default;
    PAudioMemory(const PAudioMemory&) = delete;
    PAudioMemory& operator=(const PAudioMemory&) = delete;

    // Takes the block as one free piece (its start rounded up to 16); false when less than one piece fits.
    bool init(void* block, size_t size);
    void* alloc(size_t size);
    void free(void* memory); // null is ignored

    // A T built in place, or null when there is no room. Objects made here are destroyed by their owner.
    template <typename T, typename... Args> T* create(Args&&... args) {
        static_assert(alignof(T) <= ALIGNMENT);
        void* memory = alloc(sizeof(T));
        return memory != nullptr ? new (memory) T(std::forward<Args>(args)...) : nullptr;
    }
    // count value-initialised Ts, or null (also for a count whose size overflows).
    template <typename T> T* createArray(size_t count) {
        static_assert(alignof(T) <= ALIGNMENT);
        if (count == 0 || count > SIZE_MAX / sizeof(T)) {
            return nullptr;
        }
        void* memory = alloc(sizeof(T) * count);
        if (memory == nullptr) {
            return nullptr;
        }
        T* items = (T*)memory;
        for (size_t i = 0; i < count; i++) {
            new (items + i) T();
        }
        return items;
    }

    size_t getSize() const { return (size_t)(end - begin); }
    size_t getUsed(); // bytes in taken pieces, headers included
    size_t getLargestFree();
    bool owns(const void* pointer) const {
        return (const uint8_t*)pointer >= begin && (const uint8_t*)pointer < end;
    }

private:
    struct Piece {
        size_t size; // header included, a multiple of 16
        Piece* next; // the next free piece; unused while taken
    };
    static_assert(sizeof(Piece) == HEADER_SIZE);

    PSpinLock lock;
    uint8_t* begin = nullptr;
    uint8_t* end = nullptr;
    Piece* freeList = nullptr;
    size_t used = 0;
};

} // namespace VRDX
