#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "heaps/cObjectPool.h"

namespace {

// A pooled record that remembers what the pool did to it. Its serial is the low half of the packed id
// its Init received, as an entity's self handle keeps it; ResetPooled marks it released (serial 0).
struct Record {
    uint16_t serial = 0;
    uint32_t packedId = 0;
    int arg = 0;
    int inits = 0;
    int releases = 0;
    int updates = 0;
    int resets = 0;

    void Init(uint32_t packed, int argument) {
        packedId = packed;
        serial = (uint16_t)(packed & 0xffff);
        arg = argument;
        ++inits;
    }
    void Release() { ++releases; }
    void Update(float) { ++updates; }
    void ResetPooled() { serial = 0; }
    void ResetRecord() {
        serial = 0;
        ++resets;
    }
    uint16_t GetSerial() const { return serial; }
};

// Every test starts from the counter's start-up state.
class cObjectPoolTest : public testing::Test {
protected:
    void SetUp() override { cPoolSerial::Set(1); }
};

// Fills a pool of capacity N, then checks that the next Alloc is refused without any side effect.
template <int N>
void FillThenRefuse(int expectedWords) {
    auto pool = std::make_unique<cObjectPool<Record, N>>();
    EXPECT_EQ(pool->kWords, expectedWords);
    EXPECT_EQ(pool->Capacity(), N);
    for (int i = 0; i < N; ++i) {
        cPoolHandle<Record> handle = pool->Alloc(i);
        ASSERT_TRUE(handle.IsValid());
        ASSERT_EQ(handle.index, i);
    }
    EXPECT_EQ(pool->Count(), N);
    EXPECT_EQ(pool->FindFirstFree(), N);        // a spare bit of the last word

    const uint16_t serialBefore = cPoolSerial::Peek();
    cPoolHandle<Record> refused = pool->Alloc(-1);
    EXPECT_EQ(refused.record, nullptr);
    EXPECT_FALSE(refused.IsValid());
    EXPECT_EQ(cPoolSerial::Peek(), serialBefore);
    EXPECT_EQ(pool->Count(), N);
    for (int i = 0; i < N; ++i) {
        EXPECT_EQ(pool->Record(i).inits, 1);
    }
}

// The capacities of the game's nine pools: players, zombies, props, weapons, fires, pick-ups, projectiles,
// giblets and sound events.
TEST_F(cObjectPoolTest, FullPoolsOfEveryCapacityRefuseWithoutTouchingTheSerial) {
    const struct {
        int capacity;
        int words;
        void (*run)(int);
    } cases[] = {
        {2, 1, FillThenRefuse<2>},     {20, 1, FillThenRefuse<20>},   {48, 2, FillThenRefuse<48>},
        {100, 4, FillThenRefuse<100>}, {128, 5, FillThenRefuse<128>}, {512, 17, FillThenRefuse<512>},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "capacity " << c.capacity);
        c.run(c.words);
    }
}

TEST_F(cObjectPoolTest, AllocStampsSerialsAndPassesThePackedIdAndArgument) {
    cObjectPool<Record, 8> pool;
    cPoolSerial::Set(40);
    cPoolHandle<Record> first = pool.Alloc(7);
    cPoolHandle<Record> second = pool.Alloc(9);
    EXPECT_EQ(first.record, &pool.Record(0));
    EXPECT_EQ(first.serial, 40);
    EXPECT_EQ(second.serial, 41);
    EXPECT_EQ(second.index, 1);
    EXPECT_EQ(pool.Record(1).packedId, 1u << 16 | 41u);
    EXPECT_EQ(pool.Record(1).packedId, second.PackedId());
    EXPECT_EQ(pool.Record(0).arg, 7);
    EXPECT_EQ(cPoolSerial::Peek(), 42);
    EXPECT_EQ(pool.UsedWords()[0], 3u);
}

TEST_F(cObjectPoolTest, AFreedSlotReturnsWithANewSerialAndTheOldHandleGoesStale) {
    cObjectPool<Record, 32> pool;
    std::vector<cPoolHandle<Record>> handles;
    for (int i = 0; i < 10; ++i) {
        handles.push_back(pool.Alloc(i));
    }
    const cPoolHandle<Record> old = handles[3];
    pool.Free(old.PackedId());
    EXPECT_EQ(pool.Record(3).releases, 1);
    EXPECT_EQ(pool.Count(), 9);
    EXPECT_FALSE(pool.IsLive(3));
    EXPECT_EQ(pool.FindFirstFree(), 3);

    cPoolHandle<Record> again = pool.Alloc(30);
    EXPECT_EQ(again.index, 3);
    EXPECT_EQ(again.record, old.record);
    EXPECT_NE(again.serial, old.serial);
    EXPECT_TRUE(again.IsValid());
    EXPECT_FALSE(old.IsValid());
    for (int i = 0; i < 10; ++i) {
        if (i != 3) {
            EXPECT_TRUE(handles[i].IsValid()) << i;
        }
    }
    EXPECT_EQ(pool.Count(), 10);
}

TEST_F(cObjectPoolTest, ReleaseAllKeepsTheCountAndAResetRecordIsStaleBeforeReuse) {
    cObjectPool<Record, 4> pool;
    cPoolHandle<Record> a = pool.Alloc(0);
    cPoolHandle<Record> b = pool.Alloc(0);
    pool.Alloc(0);
    pool.Alloc(0);
    EXPECT_TRUE(pool.ReleaseAll());
    EXPECT_EQ(pool.UsedWords()[0], 0u);
    EXPECT_EQ(pool.Count(), 4);                 // until Clear or ClearBits
    EXPECT_EQ(pool.Record(0).releases, 1);
    EXPECT_EQ(pool.Alloc(0).record, nullptr);   // the kept count still says full

    pool.Record(0).ResetPooled();               // what the entity's own reset does
    EXPECT_FALSE(a.IsValid());
    EXPECT_TRUE(b.IsValid());                   // only the serial marks a record dead

    pool.Clear();
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_EQ(pool.Record(1).releases, 1);      // nothing was live any more: no second Release
    cPoolHandle<Record> reused = pool.Alloc(0);
    EXPECT_EQ(reused.index, 0);
    EXPECT_FALSE(a.IsValid());
}

TEST_F(cObjectPoolTest, TheSerialSkipsZeroWhenItWraps) {
    cObjectPool<Record, 4> pool;
    cPoolSerial::Set(65534);
    EXPECT_EQ(pool.Alloc(0).serial, 65534);
    EXPECT_EQ(pool.Alloc(0).serial, 65535);
    cPoolHandle<Record> wrapped = pool.Alloc(0);
    EXPECT_EQ(wrapped.serial, 1);
    EXPECT_TRUE(wrapped.IsValid());

    // A full cycle of allocations comes back to where it started, never through 0.
    cObjectPool<Record, 1> one;
    const uint16_t start = cPoolSerial::Peek();
    for (int i = 0; i < 65535; ++i) {
        cPoolHandle<Record> handle = one.Alloc(0);
        ASSERT_NE(handle.serial, 0);
        one.Free(handle);
    }
    EXPECT_EQ(cPoolSerial::Peek(), start);
}

TEST_F(cObjectPoolTest, AStaleHandleNeverMatchesAReleasedRecord) {
    // With serials never 0, a released record (serial 0) fails every handle the pool ever made.
    cObjectPool<Record, 1> pool;
    cPoolSerial::Set(65535);
    cPoolHandle<Record> live = pool.Alloc(0);
    pool.Free(live);
    pool.Record(0).ResetPooled();
    cPoolHandle<Record> next = pool.Alloc(0);
    pool.Free(next);
    pool.Record(0).ResetPooled();
    EXPECT_FALSE(live.IsValid());
    EXPECT_FALSE(next.IsValid());
}

TEST_F(cObjectPoolTest, GetHandleAndFindByIdAnswerLiveSlotsOnly) {
    cObjectPool<Record, 40> pool;
    for (int i = 0; i < 36; ++i) {
        pool.Alloc(i);
    }
    cPoolHandle<Record> slot33 = pool.GetHandle(33);
    EXPECT_EQ(slot33.record, &pool.Record(33));
    EXPECT_EQ(slot33.serial, pool.Record(33).serial);
    EXPECT_EQ(slot33.index, 33);

    pool.Free(slot33);
    EXPECT_EQ(pool.GetHandle(33), cPoolHandle<Record>());
    EXPECT_EQ(pool.GetHandle(39), cPoolHandle<Record>());
    EXPECT_EQ(pool.GetHandle(40), cPoolHandle<Record>());   // past the records
    EXPECT_EQ(pool.GetHandle(65535), cPoolHandle<Record>());

    EXPECT_EQ(pool.FindById(pool.Record(20).serial).index, 20);
    EXPECT_EQ(pool.FindById(slot33.serial).record, nullptr);    // released
    // Two live records with one serial: the lower slot answers.
    pool.Record(30).serial = pool.Record(10).serial;
    EXPECT_EQ(pool.FindById(pool.Record(10).serial).index, 10);
}

// A record whose asked-about part is its second base, so that part sits inside the record, not at its start
// (as an entity may in a pooled record that leads with other data).
struct cLeadPart {
    int64_t lead[3] = {};
};
struct cAskedPart {
    int32_t kind = 0;
};
struct cTwoPartRecord : cLeadPart, cAskedPart {
    uint16_t serial = 0;
    void Init(uint32_t packed) { serial = (uint16_t)(packed & 0xffff); }
    void Release() {}
    uint16_t GetSerial() const { return serial; }
};

TEST_F(cObjectPoolTest, SlotOfAnswersTheRecordHoldingAPartAddressAndNothingElse) {
    constexpr int N = 5;
    cObjectPool<cTwoPartRecord, N> pool;
    for (int i = 0; i < N; ++i) {
        pool.Alloc();
    }
    pool.Free(pool.GetHandle(2));
    cTwoPartRecord stranger;
    const uintptr_t firstPart = (uintptr_t)static_cast<cAskedPart*>(&pool.Record(0));
    const size_t partOffset = (size_t)(firstPart - (uintptr_t)&pool.Record(0));
    ASSERT_GT(partOffset, 0u) << "the fixture wants the part inside the record";
    // Addresses made from numbers: the operation must answer them without reading anything there.
    auto partAt = [&](intptr_t byteFromFirstPart) {
        return reinterpret_cast<const cAskedPart*>(firstPart + byteFromFirstPart);
    };
    const intptr_t size = (intptr_t)sizeof(cTwoPartRecord);
    const struct {
        const char* name;
        const cAskedPart* part;
        int32_t slot;
        bool live;
    } cases[] = {
        {"the first record", &pool.Record(0), 0, true},
        {"the last record", &pool.Record(N - 1), N - 1, true},
        {"a record between", &pool.Record(3), 3, true},
        {"a freed slot still answers its slot", &pool.Record(2), 2, false},
        {"one record before the first", partAt(-size), -1, false},
        {"one record past the last", partAt(N * size), -1, false},
        {"a byte into a record's part", partAt(size + 1), -1, false},
        {"a record's start, not its part", partAt(size - (intptr_t)partOffset), -1, false},
        {"a record outside the pool", &stranger, -1, false},
        {"null", nullptr, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int32_t slot = pool.SlotOf(c.part);
        EXPECT_EQ(slot, c.slot);
        EXPECT_EQ(pool.IsLive(slot), c.live);
    }
    // Asked by the record type itself, the part is the record's start.
    EXPECT_EQ(pool.SlotOf(&pool.Record(4)), 4);
    EXPECT_EQ(pool.SlotOf(static_cast<const cTwoPartRecord*>(nullptr)), -1);
}

TEST_F(cObjectPoolTest, FreeOfASlotThatIsNotLiveChangesNothing) {
    cObjectPool<Record, 4> pool;
    cPoolHandle<Record> handle = pool.Alloc(0);
    pool.Free(handle);
    pool.Free(handle);                          // second free of the same handle
    pool.Free(cPoolHandle<Record>::Pack(3, 1)); // never allocated
    pool.Free(cPoolHandle<Record>::Pack(9, 1)); // past the records
    EXPECT_EQ(pool.Record(0).releases, 1);
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_EQ(pool.Alloc(0).index, 0);
}

TEST_F(cObjectPoolTest, AllocRefusesASlotPastTheRecordsWhateverTheCount) {
    // Bits set by hand with a count that says otherwise: the free slot found is N, which has no record.
    cObjectPool<Record, 2> pool;
    pool.SetBit(0);
    pool.SetBit(1);
    pool.SetBit(2);                             // no such slot: ignored
    EXPECT_EQ(pool.UsedWords()[0], 3u);
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_EQ(pool.FindFirstFree(), 2);
    EXPECT_EQ(pool.Alloc(0).record, nullptr);
    EXPECT_EQ(pool.Count(), 0);
    EXPECT_EQ(cPoolSerial::Peek(), 1);
}

TEST_F(cObjectPoolTest, WalksVisitLiveRecordsInSlotOrder) {
    struct Visit {
        std::vector<int>* log;
        int id;
        uint16_t serial = 0;
        void Init(uint32_t packed, std::vector<int>* to, int i) {
            serial = (uint16_t)packed;
            log = to;
            id = i;
        }
        void Update(float) { log->push_back(id); }
        void PreUpdate(float) { log->push_back(100 + id); }
        void Release() { log->push_back(-id); }
        void ResetPooled() { log->push_back(1000 + id); }
        uint16_t GetSerial() const { return serial; }
    };
    std::vector<int> log;
    cObjectPool<Visit, 70> pool;
    std::vector<cPoolHandle<Visit>> handles;
    for (int i = 0; i < 66; ++i) {
        handles.push_back(pool.Alloc(&log, i));
    }
    for (int i = 0; i < 66; ++i) {
        if (i != 1 && i != 33 && i != 65) {
            pool.Free(handles[i]);
        }
    }
    log.clear();
    pool.Update(0.1f);
    pool.PreUpdate(0.1f);
    pool.ResetLive();
    EXPECT_EQ(log, (std::vector<int>{1, 33, 65, 101, 133, 165, 1001, 1033, 1065}));
    EXPECT_EQ(pool.Count(), 3);                 // ResetLive keeps bits and count

    log.clear();
    pool.Clear();
    EXPECT_EQ(log, (std::vector<int>{-1, -33, -65}));
    EXPECT_EQ(pool.Count(), 0);
}

// What a record does to the pool during the walk is seen by the rest of the walk: a slot freed ahead is
// skipped, a slot taken ahead is visited, a slot taken behind waits for the next walk.
struct Walker;
using WalkerPool = cObjectPool<Walker, 40>;
struct Walker {
    uint16_t serial = 0;
    WalkerPool* pool = nullptr;
    std::vector<int>* log = nullptr;
    int id = 0;
    void Init(uint32_t packed, WalkerPool* owner, std::vector<int>* to) {
        serial = (uint16_t)packed;
        pool = owner;
        log = to;
        id = (int)(packed >> 16);
    }
    void Release() {}
    void Update(float) {
        log->push_back(id);
        if (id == 2) {
            pool->Free(pool->GetHandle(3));             // ahead, in the same word
            pool->Free(pool->GetHandle(0));             // behind
        }
        if (id == 5) {
            pool->Alloc(pool, log);                     // takes slot 0 again, behind
            pool->Alloc(pool, log);                     // takes slot 3, behind
            pool->Alloc(pool, log);                     // takes slot 32, ahead in the next word
        }
    }
    uint16_t GetSerial() const { return serial; }
};

TEST_F(cObjectPoolTest, AWalkSeesTheBitsAsTheyAreWhenItGetsThere) {
    std::vector<int> log;
    auto pool = std::make_unique<WalkerPool>();
    for (int i = 0; i < 32; ++i) {
        pool->Alloc(pool.get(), &log);
    }
    pool->Update(0.1f);
    std::vector<int> expected = {0, 1, 2};
    for (int i = 4; i <= 32; ++i) {
        expected.push_back(i);
    }
    EXPECT_EQ(log, expected);
    log.clear();
    pool->Update(0.1f);
    EXPECT_EQ(log.front(), 0);
}

TEST_F(cObjectPoolTest, ResetRecordsTouchesEveryRecordAndClearBitsOnlyTheBits) {
    cObjectPool<Record, 3> pool;
    pool.Alloc(0);
    pool.ResetRecords();
    EXPECT_EQ(pool.Count(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pool.Record(i).resets, 1);
    }
    pool.ClearBits();
    EXPECT_EQ(pool.UsedWords()[0], 0u);
    EXPECT_EQ(pool.Record(0).releases, 0);
}

// An owner's hooks: Init and Release run through the owner, and Free (not ReleaseAll) lowers its counter.
struct OwnedRecord {
    uint16_t serial = 0;
    const void* position = nullptr;
    uint16_t GetSerial() const { return serial; }
};
struct Owner {
    int live = 0;
    int released = 0;
};
struct OwnerHooks : cPoolRecordHooks<OwnedRecord> {
    Owner* owner = nullptr;
    void Init(OwnedRecord& record, uint32_t packed, const void* position) {
        record.serial = (uint16_t)packed;
        record.position = position;
        ++owner->live;
    }
    void Release(OwnedRecord&) { ++owner->released; }
    void Freed(OwnedRecord&) { --owner->live; }
};

TEST_F(cObjectPoolTest, OwnerHooksTakeInitReleaseAndFree) {
    Owner owner;
    OwnerHooks hooks;
    hooks.owner = &owner;
    cObjectPool<OwnedRecord, 4, OwnerHooks> pool(hooks);
    const float where[3] = {1, 2, 3};
    cPoolHandle<OwnedRecord> a = pool.Alloc(where);
    pool.Alloc(nullptr);
    EXPECT_EQ(a.record->position, where);
    EXPECT_EQ(owner.live, 2);
    pool.Free(a);
    EXPECT_EQ(owner.live, 1);
    EXPECT_EQ(owner.released, 1);
    pool.ReleaseAll();
    EXPECT_EQ(owner.live, 1);
    EXPECT_EQ(owner.released, 2);
}

TEST_F(cObjectPoolTest, APoolIsControlledWithoutItsRecordType) {
    // A record with only what allocation needs: the walks that have nothing to call do nothing.
    struct Plain {
        uint16_t serial = 0;
        int releases = 0;
        void Init(uint32_t packed) { serial = (uint16_t)packed; }
        void Release() { ++releases; }
        uint16_t GetSerial() const { return serial; }
    };
    cObjectPool<Plain, 3> pool;
    pool.Alloc();
    pool.Alloc();
    cPoolControl& control = pool;
    control.Update(0.5f);
    control.PreUpdate(0.5f);
    control.ResetLive();
    control.ResetRecords();
    EXPECT_EQ(control.GetCapacity(), 3);
    EXPECT_EQ(control.Count(), 0);              // ResetRecords zeroes the count, the bits stay
    EXPECT_TRUE(pool.IsLive(1));
    EXPECT_TRUE(control.ReleaseAll());
    EXPECT_EQ(pool.Record(1).releases, 1);
    pool.Alloc();
    control.Clear();
    EXPECT_EQ(control.Count(), 0);
    control.ClearBits();
    EXPECT_EQ(pool.FindFirstFree(), 0);
}

TEST(cPoolHandleTest, HoldsPointerSerialAndIndex) {
    struct Base {
        uint16_t serial = 5;
        uint16_t GetSerial() const { return serial; }
    };
    struct Derived : Base {};
    static_assert(sizeof(cPoolHandle<Base>) == 16);

    Derived derived;
    cPoolHandle<Derived> handle = cPoolHandle<Derived>::Make(&derived, 7u << 16 | 5u);
    EXPECT_EQ(handle.Get(), &derived);
    EXPECT_EQ(handle.serial, 5);
    EXPECT_EQ(handle.index, 7);
    EXPECT_EQ(handle.PackedId(), 7u << 16 | 5u);
    EXPECT_TRUE(handle.IsValid());

    cPoolHandle<Base> base = handle;
    EXPECT_TRUE(base.IsValid());
    EXPECT_EQ(base.index, 7);
    derived.serial = 6;
    EXPECT_FALSE(base.IsValid());

    base.Clear();
    EXPECT_EQ(base, cPoolHandle<Base>());
    EXPECT_FALSE(base.IsValid());
    base.Set(&derived, 6);
    EXPECT_TRUE(base.IsValid());
    EXPECT_EQ(base.index, 0);
}

} // namespace
