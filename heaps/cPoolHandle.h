#pragma once

#include <concepts>
#include <cstdint>

/*
===============================================================================

    cPoolSerial

    The one serial counter of the whole game. Every allocation from an
    object pool (the world's entity pools, the sound manager's events) and
    every entity self handle takes the counter's value as the record's
    serial; the counter then moves on by one. Serial 0 is what a released
    record carries, so the counter never hands it out: it starts at 1 and
    goes from 65535 back to 1.

    Main thread only; nothing is locked.

        const uint16_t serial = cPoolSerial::Peek();    // the next record's serial
        ...                                             // stamp the record
        cPoolSerial::Advance();                         // only once it is taken

===============================================================================
*/
class cPoolSerial {
public:
    static uint16_t Peek() { return sNext; }
    static void Advance() { sNext = sNext == UINT16_MAX ? 1 : (uint16_t)(sNext + 1); }
    // Start-up state is 1; tests move the counter to its edges. 0 is taken as 1.
    static void Set(uint16_t next) { sNext = next == 0 ? 1 : next; }

private:
    static inline uint16_t sNext = 1;
};

/*
===============================================================================

    cPoolHandle

    A reference to a pooled record that notices when the record goes away:
    the record pointer, the serial the record carried when the handle was
    made, and the record's slot in its pool. The handle is valid while the
    record still carries that serial; releasing the record (serial 0) or
    handing its slot out again (a new serial) makes every older handle stale.

    The packed id is index << 16 | serial, one 32-bit word; a record's Init
    receives it and a pool's Free takes it.

    A record type T answers its current serial through a member
        uint16_t GetSerial() const;

        cPoolHandle<cZombie> target = zombies.Alloc(position);
        ...
        if (target.IsValid()) {
            target.Get()->Update(dt);           // Get does no test of its own
        }

    A handle of a derived record converts to a handle of its base
    (cPoolHandle<cZombie> to cPoolHandle<cEntity>). The null handle is all
    zero and never valid.

===============================================================================
*/
template <typename T>
struct cPoolHandle {
    T* record = nullptr;
    uint16_t serial = 0;
    uint16_t index = 0;

    cPoolHandle() = default;
    cPoolHandle(T* pointer, uint16_t recordSerial, uint16_t slot) : record(pointer), serial(recordSerial), index(slot) {}
    template <typename U>
        requires std::convertible_to<U*, T*>
    cPoolHandle(const cPoolHandle<U>& other) : record(other.record), serial(other.serial), index(other.index) {}

    static uint32_t Pack(uint16_t slot, uint16_t recordSerial) { return (uint32_t)slot << 16 | recordSerial; }
    static cPoolHandle Make(T* pointer, uint32_t packedId) {
        cPoolHandle handle;
        handle.Set(pointer, packedId);
        return handle;
    }

    void Set(T* pointer, uint32_t packedId) {
        record = pointer;
        serial = (uint16_t)(packedId & 0xffffu);
        index = (uint16_t)(packedId >> 16);
    }
    T* Get() const { return record; }
    bool IsValid() const { return record != nullptr && record->GetSerial() == serial; }
    void Clear() { *this = cPoolHandle(); }
    uint32_t PackedId() const { return Pack(index, serial); }

    bool operator==(const cPoolHandle&) const = default;
};
