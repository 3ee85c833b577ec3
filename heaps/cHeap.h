#pragma once

#include <cstddef>
#include <cstdint>

/*
===============================================================================

    cHeap

    The interface of the game's named heaps: a heap hands out memory from
    one region it is given at Init. The twelve operations keep this order:
    Init, AllocAligned, Alloc, Free, Owns, SetDefaultAlign, GetDefaultAlign,
    Used, Size, Prepare, GetBase, Reset. The alignment accessors, Prepare
    (which does nothing) and GetBase are shared; every heap kind writes the
    rest.

    Alloc and AllocAligned answer null when the request does not fit; a
    caller must never use a null block. Alignments are powers of two.

        cLinearHeap heap;
        heap.Init(block, 102400, 128);
        void* buffer = heap.AllocAligned(4096, 16);
        ...
        heap.Reset();                   // every block handed out goes at once

    Objects that need "an allocator" (the file device, the string table)
    take a cHeap and call Alloc.

    Beside the twelve, every heap keeps its high water (the most bytes in
    use at once, for the shut-down report) and a generation that each
    rewinding Reset advances, so that a holder of a block can tell that its
    heap was rewound under it (cHeapStamp).

===============================================================================
*/
class cHeap {
public:
    virtual void Init(void* base, size_t size, uint32_t alignment) = 0;
    virtual void* AllocAligned(size_t size, uint32_t alignment) = 0;
    virtual void* Alloc(size_t size) = 0;       // at the default alignment
    virtual void Free(void* block) = 0;
    virtual bool Owns(const void* pointer) const = 0;   // base <= pointer < end
    virtual void SetDefaultAlign(uint32_t alignment);
    virtual uint32_t GetDefaultAlign() const;
    virtual size_t Used() const = 0;            // bytes in use
    virtual size_t Size() const = 0;            // end - base
    virtual void Prepare();                     // nothing in every heap kind
    virtual void* GetBase() const;
    virtual void Reset() = 0;

    virtual ~cHeap() = default;

    size_t HighWater() const { return mHighWater; }
    uint32_t GetGeneration() const { return mGeneration; }

protected:
    void NoteUsed(size_t used) {
        if (used > mHighWater) {
            mHighWater = used;
        }
    }

    uint8_t* mpBase = nullptr;
    uint8_t* mpEnd = nullptr;
    uint32_t mDefaultAlign = 0;
    size_t mHighWater = 0;
    uint32_t mGeneration = 0;
};

// True for 1, 2, 4, 8, ...; false for 0.
inline bool IsPowerOfTwo(uint32_t value) {
    return value != 0 && (value & (value - 1)) == 0;
}
