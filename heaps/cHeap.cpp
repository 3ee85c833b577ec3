/*
 * Stores the default alignment without checking it and returns the base; Prepare does nothing.
 */
#include "heaps/cHeap.h"

void cHeap::SetDefaultAlign(uint32_t alignment) {
    mDefaultAlign = alignment;
}

uint32_t cHeap::GetDefaultAlign() const {
    return mDefaultAlign;
}

void cHeap::Prepare() {
}

void* cHeap::GetBase() const {
    return mpBase;
}
