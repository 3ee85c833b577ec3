/*
 * Buffers pool texts in a fixed array of pointers; add hands the whole batch to the pool when a
 * further text finds no slot left.
 */
#include "engine/core/database/PStringArray.h"

#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

PStringArray::PStringArray(uint32_t capacity)
    : texts(capacity != 0 ? (void**)PMemory::allocate(capacity * sizeof(void*)) : nullptr),
      capacity(texts != nullptr ? capacity : 0) {
}

PStringArray::~PStringArray() {
    flush();
    PMemory::free(texts);
}

void PStringArray::flush() {
    PStringPool::get().freeArray(texts, count);
    count = 0;
}

void PStringArray::add(const char* text) {
    // Also taken when the constructor's allocation failed, since capacity is then 0.
    if (capacity == 0) {
        PStringPool::get().free((void*)text);
        return;
    }
    if (count == capacity) {
        flush();
    }
    texts[count++] = (void*)text;
}

} // namespace VRDX
