#pragma once

#include <bit>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "heaps/cPoolHandle.h"

/*
===============================================================================

    cPoolRecordHooks

    What a pool does to its records, by default through the record's own
    members: Init(packedId, args...) and Release() are required; Update(dt),
    PreUpdate(dt), ResetRecord() and ResetPooled() run when the record has
    them and do nothing otherwise (players have no per-record update). An
    owner that does one of these itself (the fire manager's InitFire, the
    prop manager's ReleaseProp) gives the pool hooks of its own, usually a
    small struct holding the owner:

        struct cPropPoolHooks : cPoolRecordHooks<cProp> {
            cPropManager* owner = nullptr;
            void Release(cProp& prop) { owner->ReleaseProp(prop); }
            void Freed(cProp&) { owner->LowerLiveCount(); }
        };
        cObjectPool<cProp, 128, cPropPoolHooks> mProps;

    Freed runs only from Free (one record given back), after the record's
    Release; ReleaseAll and Clear do not run it.

===============================================================================
*/
template <typename T>
struct cPoolRecordHooks {
    template <typename... Args>
    void Init(T& record, uint32_t packedId, Args&&... args) {
        record.Init(packedId, std::forward<Args>(args)...);
    }
    void Release(T& record) { record.Release(); }
    void Update(T& record, float dt) {
        if constexpr (requires { record.Update(dt); }) {
            record.Update(dt);
        }
    }
    void PreUpdate(T& record, float dt) {
        if constexpr (requires { record.PreUpdate(dt); }) {
            record.PreUpdate(dt);
        }
    }
    void ResetRecord(T& record) {
        if constexpr (requires { record.ResetRecord(); }) {
            record.ResetRecord();
        }
    }
    void ResetPooled(T& record) {
        if constexpr (requires { record.ResetPooled(); }) {
            record.ResetPooled();
        }
    }
    void Freed(T&) {}
};

/*
===============================================================================

    cPoolControl

    The operations on a pool that need no record type: what the world does
    to its managers' pools when a level starts, runs and unloads, and when
    the game shuts down. Every cObjectPool answers them.

===============================================================================
*/
class cPoolControl {
public:
    virtual bool ReleaseAll() = 0;
    virtual void Clear() = 0;
    virtual void ClearBits() = 0;
    virtual void ResetRecords() = 0;
    virtual void ResetLive() = 0;
    virtual void Update(float dt) = 0;
    virtual void PreUpdate(float dt) = 0;
    virtual int32_t Count() const = 0;
    virtual int32_t GetCapacity() const = 0;

protected:
    ~cPoolControl() = default;
};

/*
===============================================================================

    cObjectPool

    A fixed set of N records of type T with one used bit per slot. The
    records are built once, with the pool, and live as long as it does;
    allocating stamps a free slot with the next game-wide serial
    (cPoolSerial) and runs the record's Init in place, freeing runs its
    Release and clears the bit. Nothing is allocated or destroyed after
    construction. Callers hold cPoolHandle values, which go stale when their
    record is released or its slot re-used.

    Slots are found and walked in index order: the pools are small (at
    most 512 records), a linear scan is the intended method. The scans go
    a word of 32 slots at a time (the full words below the first one with a
    free slot are skipped), which finds the same slots in the same order.

        cObjectPool<cFire, 512> fires;
        cPoolHandle<cFire> fire = fires.Alloc(cell);    // null record: pool full
        fires.Update(dt);                               // every live record, lowest slot first
        fires.Free(fire.PackedId());

    The used words are N / 32 + 1 (512 records: 17 words), so FindFirstFree
    can answer N when every record is live; Alloc then refuses. The live
    count is kept apart from the bits: ReleaseAll clears every bit but keeps
    the count (the world unload), Clear and ClearBits set it to 0. The
    operations that need no record type are also reachable through
    cPoolControl.

    Main thread only.

===============================================================================
*/
template <typename T, int N, typename Hooks = cPoolRecordHooks<T>>
class cObjectPool final : public cPoolControl {
    static_assert(N > 0 && N <= 65536, "a slot index is 16 bits");

public:
    using Handle = cPoolHandle<T>;
    static constexpr int kWords = N / 32 + 1;

    cObjectPool() = default;
    explicit cObjectPool(const Hooks& hooks) : mHooks(hooks) {}
    cObjectPool(const cObjectPool&) = delete;
    cObjectPool& operator=(const cObjectPool&) = delete;

    // The lowest slot whose bit is clear, scanning all kWords x 32 bits; -1 when every bit is set.
    int32_t FindFirstFree() const {
        // Words below the hint are known to be full.
        for (int word = mFirstOpenWord; word < kWords; ++word) {
            if (mUsed[word] != UINT32_MAX) {
                return word * 32 + std::countr_one(mUsed[word]);
            }
        }
        return -1;
    }

    // Takes the lowest free slot: stamps it with the next serial and runs the record's Init with the
    // packed id and args. A full pool answers a handle with a null record and leaves the serial as it is.
    template <typename... Args>
    Handle Alloc(Args&&... args) {
        const int32_t slot = FindFirstFree();
        // The count test is the pool's own refusal; the slot test keeps a count that fell behind the
        // bits (a ReleaseAll without Clear) from reaching past the records.
        if (slot < 0 || slot >= N || mCount >= N) {
            return Handle();
        }
        const uint16_t serial = cPoolSerial::Peek();
        T& record = mRecords[slot];
        mHooks.Init(record, Handle::Pack((uint16_t)slot, serial), std::forward<Args>(args)...);
        ++mCount;
        SetBit(slot);
        cPoolSerial::Advance();
        return Handle(&record, serial, (uint16_t)slot);
    }

    // Releases the record in the slot of the packed id (its upper half); the serial is not compared.
    // A slot that is not live, or lies past the records, is left alone.
    void Free(uint32_t packedId) {
        const int slot = (int)(packedId >> 16);
        if (!IsLive(slot)) {
            return;
        }
        T& record = mRecords[slot];
        mHooks.Release(record);
        ClearBit(slot);
        --mCount;
        mHooks.Freed(record);
    }
    void Free(const Handle& handle) { Free(handle.PackedId()); }

    // The handle of slot i as the record stands now; the null handle for a free slot.
    Handle GetHandle(uint16_t slot) const {
        if (!IsLive(slot)) {
            return Handle();
        }
        T& record = const_cast<T&>(mRecords[slot]);
        return Handle(&record, record.GetSerial(), slot);
    }

    // The lowest live slot whose record carries the serial; the null handle when none does.
    Handle FindById(uint16_t serial) const {
        for (int slot = 0; slot < N; ++slot) {
            if (IsLive(slot) && mRecords[slot].GetSerial() == serial) {
                return GetHandle((uint16_t)slot);
            }
        }
        return Handle();
    }

    // The slot whose record holds `part` as its B (a base or the record itself), live or not: the address
    // must lie inside the records and sit at a record's start plus B's offset in it; anything else (null,
    // outside the records, between two records' parts) answers -1. The addresses are compared as numbers,
    // never cast to a record first, so any entity may be asked about. A caller that needs a live record
    // tests IsLive on the answer.
    //     const int32_t slot = zombies.SlotOf<cEntity>(entity);
    //     cZombie* zombie = zombies.IsLive(slot) ? &zombies.Record(slot) : nullptr;
    template <typename B>
    int32_t SlotOf(const B* part) const {
        static_assert(std::is_base_of_v<B, T> || std::is_same_v<B, T>, "a record holds no such part");
        if (part == nullptr) {
            return -1;
        }
        const uintptr_t first = (uintptr_t)static_cast<const B*>(&mRecords[0]);
        const uintptr_t at = (uintptr_t)part;
        if (at < first || (at - first) % sizeof(T) != 0) {
            return -1;
        }
        const uintptr_t slot = (at - first) / sizeof(T);
        return slot < (uintptr_t)N ? (int32_t)slot : -1;
    }

    // Bit operations on the used words only; slots past the records have no bit.
    bool IsLive(int slot) const { return slot >= 0 && slot < N && (mUsed[slot >> 5] & Bit(slot)) != 0; }
    void SetBit(int slot) {
        if (slot >= 0 && slot < N) {
            mUsed[slot >> 5] |= Bit(slot);
            if constexpr (kWords > 1) {             // a single word is always the first open one
                while (mFirstOpenWord < kWords - 1 && mUsed[mFirstOpenWord] == UINT32_MAX) {
                    ++mFirstOpenWord;
                }
            }
        }
    }
    void ClearBit(int slot) {
        if (slot >= 0 && slot < N) {
            mUsed[slot >> 5] &= ~Bit(slot);
            if ((slot >> 5) < mFirstOpenWord) {
                mFirstOpenWord = slot >> 5;
            }
        }
    }
    void SetOrClearBit(int slot, bool set) { set ? SetBit(slot) : ClearBit(slot); }

    // Every bit clear and the count 0; the records are not touched.
    void ClearBits() override {
        for (uint32_t& word : mUsed) {
            word = 0;
        }
        mFirstOpenWord = 0;
        mCount = 0;
    }

    // Count 0, then every record, live or not, back to its defaults (once, at the owner's Init).
    void ResetRecords() override {
        mCount = 0;
        for (T& record : mRecords) {
            mHooks.ResetRecord(record);
        }
    }

    // ResetPooled on every live record; bits and count stay (game shut-down).
    void ResetLive() override {
        ForEachLive([this](T& record) { mHooks.ResetPooled(record); });
    }

    // Every live record released and its bit cleared, in slot order; the count keeps its value.
    bool ReleaseAll() override {
        ForEachLiveSlot([this](int slot) {
            mHooks.Release(mRecords[slot]);
            ClearBit(slot);
        });
        return true;
    }

    // ReleaseAll, then the count 0 (level start).
    void Clear() override {
        ReleaseAll();
        mCount = 0;
    }

    void Update(float dt) override {
        ForEachLive([this, dt](T& record) { mHooks.Update(record, dt); });
    }
    void PreUpdate(float dt) override {
        ForEachLive([this, dt](T& record) { mHooks.PreUpdate(record, dt); });
    }

    // Calls f(record) for every live record, lowest slot first; the bit is tested when the walk
    // reaches the slot, so a record freed or allocated by an earlier call is seen as it is then.
    template <typename F>
    void ForEachLive(F&& f) {
        ForEachLiveSlot([this, &f](int slot) { f(mRecords[slot]); });
    }

    static constexpr int Capacity() { return N; }
    int32_t Count() const override { return mCount; }
    int32_t GetCapacity() const override { return N; }
    T& Record(int slot) { return mRecords[slot]; }
    const T& Record(int slot) const { return mRecords[slot]; }
    const uint32_t* UsedWords() const { return mUsed; }
    Hooks& GetHooks() { return mHooks; }

private:
    static uint32_t Bit(int slot) { return 1u << (slot & 31); }

    // Visits the set bits in slot order, reading the word again after each visit: the slot after the one
    // visited is the lowest set bit above it as the bits stand then.
    template <typename F>
    void ForEachLiveSlot(F&& f) {
        for (int word = 0; word < kWords; ++word) {
            uint32_t above = UINT32_MAX;            // the bits not visited yet in this word
            uint32_t bits;
            while ((bits = mUsed[word] & above) != 0) {
                above = ~(bits ^ (bits - 1));       // clears the lowest set bit and everything below it
                const int slot = word * 32 + std::countr_zero(bits);
                if (slot >= N) {
                    return;                         // slots past the records never have a bit
                }
                f(slot);
            }
        }
    }

    uint32_t mUsed[kWords] = {};
    T mRecords[N];
    int32_t mCount = 0;
    int32_t mFirstOpenWord = 0;                 // every used word below it is full
    [[no_unique_address]] Hooks mHooks;
};
