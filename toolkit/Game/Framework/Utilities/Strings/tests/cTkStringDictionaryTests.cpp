#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "heaps/cFreeListHeap.h"
#include "heaps/cLinearHeap.h"
#include "toolkit/Game/Framework/Utilities/Strings/cTkStringDictionary.h"

namespace {

using cEntry = cTkStringDictionary::cEntry;

// A first-fit heap of the given size: its blocks are only 4-aligned, and it takes every block back.
struct cDictionaryHeap {
    explicit cDictionaryHeap(size_t size) : bytes(size) { heap.Init(bytes.data(), size, 4); }
    std::vector<uint8_t> bytes;
    cFreeListHeap heap;
};

std::map<std::string, uint32_t> Contents(const cTkStringDictionary& dictionary) {
    std::map<std::string, uint32_t> seen;
    for (const cEntry* e = dictionary.First(); e != nullptr; e = dictionary.Next(e)) {
        EXPECT_TRUE(seen.emplace(cTkStringDictionary::GetName(e), cTkStringDictionary::GetValue(e)).second)
            << "visited twice: " << cTkStringDictionary::GetName(e);
    }
    return seen;
}

// The bucket hash against values worked out by hand and by an outside script: the length seeds it, each
// character folds in lower-cased, and long names wrap the top bits back in.
TEST(cTkStringDictionaryTest, HashSeedsWithTheLengthAndFoldsAsciiCase) {
    const struct {
        const char* name;
        uint32_t hash;
    } cases[] = {
        {"", 0x0},
        {"a", 0x71},
        {"A", 0x71},
        {"ab", 0x472},
        {"Level1_timed", 0xf4885937},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 0xb9c25040},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cTkStringDictionary::Hash(c.name), c.hash);
    }
}

// Insert only when absent, find regardless of case, remove from the head, middle and tail of a chain (one
// bucket chains everything) and from several buckets; the counts and bytes follow every step, and iteration
// visits each held name once.
TEST(cTkStringDictionaryTest, InsertFindRemoveAndIterateKeepTheCounts) {
    for (uint32_t buckets : {1u, 3u, 64u}) {
        SCOPED_TRACE(buckets);
        cDictionaryHeap memory(4096);
        cTkStringDictionary dictionary;
        ASSERT_TRUE(dictionary.Init(&memory.heap, buckets));
        const size_t emptyBytes = dictionary.GetBytesUsed();
        EXPECT_EQ(emptyBytes, buckets * sizeof(void*));

        const char* names[] = {"Level1", "menu", "Zombie_Kind", "x", "Level2"};
        for (uint32_t i = 0; i < 5; i++) {
            EXPECT_TRUE(dictionary.Insert(names[i], 10 + i));
        }
        EXPECT_FALSE(dictionary.Insert("LEVEL1", 99)) << "held already, whatever the case";
        EXPECT_EQ(dictionary.GetEntryCount(), 5u);
        size_t nameBytes = 0;
        for (const char* name : names) {
            nameBytes += strlen(name) + 1;
        }
        EXPECT_EQ(dictionary.GetBytesUsed(), emptyBytes + 5 * (sizeof(void*) + 8) + nameBytes);
        EXPECT_EQ(Contents(dictionary),
                  (std::map<std::string, uint32_t>{
                      {"Level1", 10}, {"menu", 11}, {"Zombie_Kind", 12}, {"x", 13}, {"Level2", 14}}));

        bool found = false;
        EXPECT_EQ(dictionary.Find("level1", &found), 10u);
        EXPECT_TRUE(found);
        EXPECT_EQ(dictionary.Find("ZOMBIE_KIND", &found), 12u);
        EXPECT_TRUE(found);
        EXPECT_EQ(dictionary.Find("Level3", &found), 0u);
        EXPECT_FALSE(found);
        EXPECT_EQ(dictionary.Find(nullptr, &found), 0u);
        EXPECT_FALSE(found);
        EXPECT_TRUE(dictionary.Contains("MENU"));
        EXPECT_EQ(dictionary.GetLookupCount(), 5u);

        // Newest first in a chain: Level2 is the head, Zombie_Kind the middle, Level1 the tail.
        for (const char* gone : {"zombie_kind", "LEVEL2", "level1"}) {
            EXPECT_TRUE(dictionary.Remove(gone));
            EXPECT_FALSE(dictionary.Remove(gone));
            EXPECT_FALSE(dictionary.Contains(gone));
        }
        EXPECT_EQ(dictionary.GetEntryCount(), 2u);
        EXPECT_EQ(dictionary.GetBytesUsed(), emptyBytes + 2 * (sizeof(void*) + 8) + strlen("menu") + 1 + 2);
        EXPECT_EQ(Contents(dictionary), (std::map<std::string, uint32_t>{{"menu", 11}, {"x", 13}}));
        EXPECT_TRUE(dictionary.Insert("Level1", 20)) << "a removed name can come back";
        EXPECT_EQ(dictionary.Find("level1"), 20u);

        dictionary.Release();
        EXPECT_EQ(memory.heap.Used(), 0u) << "every block given back";
        EXPECT_EQ(dictionary.First(), nullptr);
        EXPECT_FALSE(dictionary.Insert("menu", 1));
        EXPECT_FALSE(dictionary.Contains("menu"));
    }
}

// Many names over a few buckets against a map as the oracle.
TEST(cTkStringDictionaryTest, ManyNamesMatchAMapOracle) {
    cDictionaryHeap memory(64 * 1024);
    cTkStringDictionary dictionary;
    ASSERT_TRUE(dictionary.Init(&memory.heap, 7));
    std::map<std::string, uint32_t> oracle;
    for (uint32_t i = 0; i < 300; i++) {
        const std::string name = "name" + std::to_string(i * 7919 % 1000);
        const bool added = oracle.emplace(name, i).second;
        EXPECT_EQ(dictionary.Insert(name.c_str(), i), added) << name;
    }
    for (uint32_t i = 0; i < 300; i += 3) {
        const std::string name = "NAME" + std::to_string(i * 7919 % 1000);
        EXPECT_EQ(dictionary.Remove(name.c_str()), oracle.erase("name" + std::to_string(i * 7919 % 1000)) == 1);
    }
    EXPECT_EQ(dictionary.GetEntryCount(), oracle.size());
    EXPECT_EQ(Contents(dictionary), oracle);
}

// Without memory nothing changes: Init fails without room for the buckets, Insert when an entry does not fit.
TEST(cTkStringDictionaryTest, AFullAllocatorLeavesTheDictionaryAsItWas) {
    std::vector<uint8_t> bytes(64 + 16);
    cLinearHeap heap;
    heap.Init(bytes.data(), 64, 8);
    cTkStringDictionary dictionary;
    EXPECT_FALSE(dictionary.Init(&heap, 100));
    EXPECT_FALSE(dictionary.Init(&heap, 0));
    EXPECT_FALSE(dictionary.Init(nullptr, 4));
    ASSERT_TRUE(dictionary.Init(&heap, 2));
    EXPECT_TRUE(dictionary.Insert("short", 1));
    const size_t before = dictionary.GetBytesUsed();
    EXPECT_FALSE(dictionary.Insert("a name far too long for the little heap that is left", 2));
    EXPECT_EQ(dictionary.GetEntryCount(), 1u);
    EXPECT_EQ(dictionary.GetBytesUsed(), before);
    EXPECT_EQ(Contents(dictionary), (std::map<std::string, uint32_t>{{"short", 1}}));
}

} // namespace
