#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/core/platform/PMemory.h"

namespace VRDX {

/*
===============================================================================

    PArray

    A growable array of plain values (trivially copyable: moved with
    memcpy) in one engine-heap block. extend and push grow the block by
    doubling; reserve takes exactly what it is asked for. Nothing throws:
    a growth that finds the heap exhausted answers null or false and leaves
    the array as it was.

    The block is aligned to the array's alignment (at least 16 and alignof
    of the values) and has `spare` bytes after the capacity, for readers
    that look a few bytes past the end. release hands the block on (free it
    with PMemory::free).

        PArray<uint32_t> indices;
        for (...) {
            if (!indices.push(index)) {
                return PE_OUT_OF_MEMORY;
            }
        }
        uint8_t* at = bytes.extend(piece);      // piece more bytes to fill
        if (at == nullptr) { return PE_OUT_OF_MEMORY; }

===============================================================================
*/
template <typename T> class PArray {
    static_assert(std::is_trivially_copyable_v<T>, "PArray moves its values with memcpy");

public:
    static constexpr size_t DEFAULT_ALIGNMENT = alignof(T) > 16 ? alignof(T) : 16;

    explicit PArray(uint32_t alignment = DEFAULT_ALIGNMENT, uint32_t spare = 0)
        : alignment(alignment > DEFAULT_ALIGNMENT ? alignment : (uint32_t)DEFAULT_ALIGNMENT), spare(spare) {}
    ~PArray() { PMemory::free(values); }
    PArray(PArray&& other) noexcept
        : values(other.values), count(other.count), capacity(other.capacity), alignment(other.alignment),
          spare(other.spare) {
        other.values = nullptr;
        other.count = 0;
        other.capacity = 0;
    }
    PArray(const PArray&) = delete;
    PArray& operator=(const PArray&) = delete;
    PArray& operator=(PArray&&) = delete;

    size_t size() const { return count; }
    size_t getCapacity() const { return capacity; }
    bool isEmpty() const { return count == 0; }
    T* data() { return values; }
    const T* data() const { return values; }
    T& operator[](size_t index) { return values[index]; }
    const T& operator[](size_t index) const { return values[index]; }
    T* begin() { return values; }
    T* end() { return values + count; }
    const T* begin() const { return values; }
    const T* end() const { return values + count; }

    // Room for exactly wanted values (nothing changes when there is room already); false without memory.
    // The first reserve makes the block, even for no values.
    bool reserve(size_t wanted) {
        if (wanted <= capacity && values != nullptr) {
            return true;
        }
        if (wanted > (SIZE_MAX - spare) / sizeof(T)) {
            return false;
        }
        T* grown = (T*)PMemory::allocateAligned(wanted * sizeof(T) + spare, alignment);
        if (grown == nullptr) {
            return false;
        }
        if (count != 0) {
            std::memcpy((void*)grown, (const void*)values, count * sizeof(T));
        }
        PMemory::free(values);
        values = grown;
        capacity = wanted;
        return true;
    }

    // n more values at the end, not initialised: where they start, or null without memory. The block
    // doubles when it must grow.
    T* extend(size_t n) {
        if (n > SIZE_MAX - count) {
            return nullptr;
        }
        if (count + n > capacity) {
            const size_t doubled = capacity <= SIZE_MAX / 2 ? capacity * 2 : SIZE_MAX;
            if (!reserve(count + n > doubled ? count + n : doubled) && !reserve(count + n)) {
                return nullptr;
            }
        }
        T* at = values + count;
        count += n;
        return at;
    }

    // With room the value goes in place (small enough to be built into the caller); else through extend.
    // The value is copied before the block may move: it may be one of the array's own.
    bool push(const T& value) {
        if (count < capacity) {
            values[count++] = value;
            return true;
        }
        const T copy = value;
        T* at = extend(1);
        if (at == nullptr) {
            return false;
        }
        *at = copy;
        return true;
    }

    // Keeps the first n values (n no more than the size).
    void truncate(size_t n) {
        if (n < count) {
            count = n;
        }
    }

    void clear() {
        PMemory::free(values);
        values = nullptr;
        count = 0;
        capacity = 0;
    }

    // The block, given up: the caller frees it with PMemory::free. The array is empty afterwards.
    T* release() {
        T* block = values;
        values = nullptr;
        count = 0;
        capacity = 0;
        return block;
    }

private:
    T* values = nullptr;
    size_t count = 0;
    size_t capacity = 0;
    uint32_t alignment;
    uint32_t spare;
};

} // namespace VRDX
