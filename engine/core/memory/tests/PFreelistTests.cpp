/*
 * Fixed-size elements are taken from and given back to PFreelist and PCountingFreelist, and the
 * results are judged by addresses, chunk counts and capacity. The list starts without memory,
 * grows by a chunk when nothing is free, and gives chunks back only in trim or in its destructor.
 * Several tests rely on the order in which elements are handed out, so that order is part of what
 * is fixed here. The counting variant is tested for its two counters alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <vector>

#include "engine/core/memory/PCountingFreelist.h"
#include "engine/core/memory/PFreelist.h"

using namespace VRDX;

// Construction takes no chunk. The first allocate makes one of 128 elements, which must serve all
// 128 calls, and only the 129th call adds a second.
TEST(PFreelist, FirstAllocateGrowsByTheGrowCount) {
    PFreelist list(12, 128, "Twelve");
    EXPECT_EQ(list.getChunkCount(), 0u);
    std::set<uint8_t*> seen;
    for (int i = 0; i < 128; i++) {
        uint8_t* element = (uint8_t*)list.allocate();
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(list.getChunkCount(), 1u);
        EXPECT_EQ(list.getCapacity(), 128u);
        // Overwrites all 12 bytes while further elements are being taken, which would break a list
        // that kept anything it still needs inside an element in use.
        std::memset(element, i, 12);
        seen.insert(element);
    }
    // The set drops duplicates, so a size of 128 means that no element was handed out twice.
    EXPECT_EQ(seen.size(), 128u);
    // Elements are 12 bytes apart: none overlaps another.
    for (auto it = seen.begin(); std::next(it) != seen.end(); ++it) {
        // The set is sorted by address, so comparing neighbours covers all pairs.
        EXPECT_GE(*std::next(it) - *it, 12);
    }
    ASSERT_NE(list.allocate(), nullptr);
    EXPECT_EQ(list.getChunkCount(), 2u);
    EXPECT_EQ(list.getCapacity(), 256u);
    EXPECT_STREQ(list.getName(), "Twelve");
}

// A requested size of 1 is raised to that of a pointer, so the 0xff fills stay within the
// elements. After a and b are freed in that order, b comes back first: the last one freed is the
// next one taken.
TEST(PFreelist, ElementsAreAtLeastPointerSized) {
    PFreelist tiny(1, 4, "Tiny");
    EXPECT_EQ(tiny.getElementSize(), sizeof(void*));
    void* a = tiny.allocate();
    void* b = tiny.allocate();
    std::memset(a, 0xff, sizeof(void*));
    std::memset(b, 0xff, sizeof(void*));
    tiny.free(a);
    tiny.free(b);
    EXPECT_EQ(tiny.allocate(), b);
    EXPECT_EQ(tiny.allocate(), a);
}

// With a grow count of 0 the list cannot grow by itself, so allocate answers null. An explicit
// grow(3) still gives it elements, and the failed attempts leave no chunk behind.
TEST(PFreelist, GrowOfNothingFails) {
    PFreelist list(16, 0, "Empty");
    EXPECT_FALSE(list.grow(0));
    EXPECT_EQ(list.allocate(), nullptr);
    EXPECT_EQ(list.getChunkCount(), 0u);
    EXPECT_TRUE(list.grow(3));
    EXPECT_NE(list.allocate(), nullptr);
}

TEST(PFreelist, TrimAfterEverythingIsFreedLeavesNoChunk) {
    PFreelist list(24, 16, "Trim");
    std::vector<void*> elements;
    for (int i = 0; i < 16 * 5; i++) {
        elements.push_back(list.allocate());
    }
    EXPECT_EQ(list.getChunkCount(), 5u);
    for (void* element : elements) {
        list.free(element);
    }
    list.trim();
    EXPECT_EQ(list.getChunkCount(), 0u);
    EXPECT_EQ(list.getCapacity(), 0u);
    // The list grows again from nothing.
    EXPECT_NE(list.allocate(), nullptr);
    EXPECT_EQ(list.getChunkCount(), 1u);
}

// Of four chunks of 8, the second and the last each keep one live element. Trim must release the
// other two, keep the live bytes untouched, and take the released chunks' elements out of the free
// ones, since handing one out later would give away freed memory.
TEST(PFreelist, TrimKeepsChunksWithLiveElements) {
    PFreelist list(16, 8, "Keep");
    std::vector<uint8_t*> elements;
    for (int i = 0; i < 8 * 4; i++) {
        elements.push_back((uint8_t*)list.allocate());
    }
    // Keep one element of the second and one of the last chunk; those chunks' other elements stay free.
    uint8_t* keptA = elements[8 + 3];
    uint8_t* keptB = elements[31];
    std::memcpy(keptA, "alive-A", 8);
    std::memcpy(keptB, "alive-B", 8);
    for (uint8_t* element : elements) {
        if (element != keptA && element != keptB) {
            list.free(element);
        }
    }
    list.trim();
    EXPECT_EQ(list.getChunkCount(), 2u);
    EXPECT_EQ(list.getCapacity(), 16u);
    EXPECT_STREQ((char*)keptA, "alive-A");
    EXPECT_STREQ((char*)keptB, "alive-B");

    // Exactly the 14 free elements of the kept chunks come back, then the list grows.
    std::set<uint8_t*> again;
    // Two chunks of 8 less the two kept elements leave 14 free. The request after these must add a
    // third chunk.
    for (int i = 0; i < 14; i++) {
        uint8_t* element = (uint8_t*)list.allocate();
        EXPECT_NE(element, keptA);
        EXPECT_NE(element, keptB);
        again.insert(element);
    }
    EXPECT_EQ(again.size(), 14u);
    EXPECT_EQ(list.getChunkCount(), 2u);
    list.allocate();
    EXPECT_EQ(list.getChunkCount(), 3u);
}

// Order: a chunk's elements in address order first, then what was free before; a freed element before
// everything. A grow while part of a chunk is still untouched keeps that order, and trim counts the
// untouched part as free.
TEST(PFreelist, ElementsComeInTheOrderOfGrowsAndFrees) {
    PFreelist list(16, 4, "Order");
    uint8_t* a0 = (uint8_t*)list.allocate();
    uint8_t* a1 = (uint8_t*)list.allocate();
    ASSERT_EQ(a1, a0 + 16);
    // At this point a0 is freed, a1 is in use, and a0 + 32 and a0 + 48 were never handed out.
    list.free(a0);
    // Adds a chunk of exactly 3 elements, whatever the grow count of 4 says. Its elements go ahead
    // of a0 and of the untouched rest of the first chunk.
    ASSERT_TRUE(list.grow(3));
    uint8_t* b0 = (uint8_t*)list.allocate();
    EXPECT_EQ(list.allocate(), b0 + 16);
    EXPECT_EQ(list.allocate(), b0 + 32);
    EXPECT_EQ(list.allocate(), a0);
    EXPECT_EQ(list.allocate(), a0 + 32);
    // A freed element overtakes the untouched one: a1 comes before a0 + 48. That uses up 4 + 3 = 7
    // elements, so the next allocate needs a third chunk.
    list.free(a1);
    EXPECT_EQ(list.allocate(), a1);
    EXPECT_EQ(list.allocate(), a0 + 48);
    EXPECT_EQ(list.getChunkCount(), 2u);
    (void)list.allocate();
    EXPECT_EQ(list.getChunkCount(), 3u);

    PFreelist partly(16, 4, "Partly");
    void* first = partly.allocate();
    // One element is in use and three were never taken. Trim must keep the chunk and also keep
    // those three available, without handing out the first again.
    partly.trim();
    EXPECT_EQ(partly.getChunkCount(), 1u);
    std::set<void*> rest;
    for (int i = 0; i < 3; i++) {
        rest.insert(partly.allocate());
    }
    EXPECT_EQ(rest.size(), 3u);
    EXPECT_EQ(rest.count(first), 0u);
    EXPECT_EQ(partly.getChunkCount(), 1u);
    for (void* element : rest) {
        partly.free(element);
    }
    partly.free(first);
    partly.trim();
    EXPECT_EQ(partly.getChunkCount(), 0u);

    // A chunk of which only one element was ever taken goes whole once that one is back.
    PFreelist untouched(16, 4, "Untouched");
    // Leaves one returned element and three never taken, which together make up the whole chunk.
    untouched.free(untouched.allocate());
    untouched.trim();
    EXPECT_EQ(untouched.getChunkCount(), 0u);
}

// Twelve elements fill three chunks of 4 exactly, so trim runs with no free element at all. The
// 13th request then has to grow.
TEST(PFreelist, TrimWithNothingFreeKeepsEverything) {
    PFreelist list(32, 4, "Busy");
    for (int i = 0; i < 12; i++) {
        list.allocate();
    }
    list.trim();
    EXPECT_EQ(list.getChunkCount(), 3u);
    list.allocate();
    EXPECT_EQ(list.getChunkCount(), 4u);
}

TEST(PFreelist, DestructorFreesChunksWithElementsInUse) {
    // Leaving elements allocated must not leak: the sanitizer build checks it at exit.
    PFreelist list(64, 8, "Leaky");
    // Twenty elements fill two chunks of 8 and half of a third, so the destructor meets both full
    // and partly used chunks.
    for (int i = 0; i < 20; i++) {
        ASSERT_NE(list.allocate(), nullptr);
    }
}

// The in-use count goes 6, 2, 5, 7. The high-water mark stays at 6 through the frees and the climb
// back to 5, and moves only when 7 exceeds it.
TEST(PCountingFreelist, CountsElementsInUseAndTheHighWaterMark) {
    PCountingFreelist list(16, 4, "Counting");
    std::vector<void*> elements;
    for (int i = 0; i < 6; i++) {
        elements.push_back(list.allocate());
    }
    EXPECT_EQ(list.getInUseCount(), 6u);
    EXPECT_EQ(list.getHighWaterMark(), 6u);
    for (int i = 0; i < 4; i++) {
        list.free(elements.back());
        elements.pop_back();
    }
    EXPECT_EQ(list.getInUseCount(), 2u);
    EXPECT_EQ(list.getHighWaterMark(), 6u);
    for (int i = 0; i < 3; i++) {
        elements.push_back(list.allocate());
    }
    EXPECT_EQ(list.getInUseCount(), 5u);
    EXPECT_EQ(list.getHighWaterMark(), 6u);
    for (int i = 0; i < 2; i++) {
        elements.push_back(list.allocate());
    }
    EXPECT_EQ(list.getHighWaterMark(), 7u);
}
