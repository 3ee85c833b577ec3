#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/core/platform/PMemory.h"

namespace VRDX {

/*
===============================================================================

    PWalkStack

    The explicit stack of the tree walks, loads and saves: scene files can
    nest nodes as deep and as wide as they like, and worker stacks are
    small, so no walk recurses per tree level or keeps a sibling chain on
    the machine stack. The first INLINE entries live in the object itself
    (enough for ordinary scenes); beyond them the entries move to one
    engine-heap block that doubles as it fills. push answers false when the
    heap is exhausted; the caller then gives up its walk.

    Entries are plain records: they are moved with memcpy.

===============================================================================
*/
template <typename T, uint32_t INLINE = 32> class PWalkStack {
    static_assert(std::is_trivially_copyable_v<T>, "walk records are moved with memcpy");

public:
    PWalkStack() = default;
    ~PWalkStack() {
        if (items != inlineItems) {
            PMemory::free(items);
        }
    }
    PWalkStack(const PWalkStack&) = delete;
    PWalkStack& operator=(const PWalkStack&) = delete;

    bool push(const T& item);
    void pop() { count--; }
    void truncate(uint32_t size) { count = size; }  // drops the entries from size on
    T& top() { return items[count - 1]; }
    T& operator[](uint32_t i) { return items[i]; }
    uint32_t size() const { return count; }
    bool empty() const { return count == 0; }

private:
    bool grow();

    T inlineItems[INLINE];
    T* items = inlineItems;
    uint32_t count = 0;
    uint32_t capacity = INLINE;
};

template <typename T, uint32_t INLINE> bool PWalkStack<T, INLINE>::push(const T& item) {
    if (count == capacity && !grow()) {
        return false;
    }
    items[count++] = item;
    return true;
}

template <typename T, uint32_t INLINE> bool PWalkStack<T, INLINE>::grow() {
    if (capacity > UINT32_MAX / 2) {
        return false;
    }
    const uint32_t larger = capacity * 2;
    T* block = (T*)PMemory::allocate((size_t)larger * sizeof(T));
    if (block == nullptr) {
        return false;
    }
    std::memcpy((void*)block, (const void*)items, (size_t)count * sizeof(T));
    if (items != inlineItems) {
        PMemory::free(items);
    }
    items = block;
    capacity = larger;
    return true;
}

} // namespace VRDX
