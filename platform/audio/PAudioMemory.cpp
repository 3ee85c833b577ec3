/*
 * Carves one caller-supplied block into pieces that lie end to end, each stating its own size in
 * its header. Only the free pieces are linked, sorted by address: alloc unlinks or shortens one,
 * and free walks to the right place so that list neighbours can be tested for touching. The spin
 * lock guards the list and the used count together. Until init succeeds the list is empty.
 */
#include "platform/audio/PAudioMemory.h"

namespace VRDX {

static const size_t MIN_PIECE = 2 * PAudioMemory::HEADER_SIZE;

bool PAudioMemory::init(void* block, size_t size) {
    PSpinLockScope scope(lock);
    begin = end = nullptr;
    freeList = nullptr;
    used = 0;
    if (block == nullptr) {
        return false;
    }
    const uintptr_t start = ((uintptr_t)block + ALIGNMENT - 1) & ~(uintptr_t)(ALIGNMENT - 1);
    const size_t lost = start - (uintptr_t)block;
    if (size < lost + MIN_PIECE) {
        return false;
    }
    // A 100-byte block at 0x1008 starts at 0x1010, loses 8 bytes, and keeps 92 rounded down to 80.
    const size_t usable = (size - lost) & ~(ALIGNMENT - 1);
    begin = (uint8_t*)start;
    end = begin + usable;
    freeList = (Piece*)begin;
    freeList->size = usable;
    freeList->next = nullptr;
    return true;
}

void* PAudioMemory::alloc(size_t size) {
    // Tested before the rounding below, so that a size near SIZE_MAX cannot wrap round to a small
    // need.
    if (size > getSize()) {
        return nullptr;
    }
    size_t need = ((size + ALIGNMENT - 1) & ~(ALIGNMENT - 1)) + HEADER_SIZE;
    if (need < MIN_PIECE) {
        need = MIN_PIECE;
    }
    PSpinLockScope scope(lock);
    // link is the pointer that leads to the current piece, so unlinking the first one needs no
    // separate case.
    Piece** link = &freeList;
    for (Piece* piece = freeList; piece != nullptr; link = &piece->next, piece = piece->next) {
        if (piece->size < need) {
            continue;
        }
        // A remainder too small to be a piece goes out with the rest: alloc(20) needs 48, so a
        // 64-byte piece is taken whole, while an 80-byte one leaves 32 free.
        if (piece->size - need >= MIN_PIECE) {
            // The head is handed out; the rest stays free in the same place of the list.
            Piece* rest = (Piece*)((uint8_t*)piece + need);
            rest->size = piece->size - need;
            rest->next = piece->next;
            *link = rest;
            piece->size = need;
        } else {
            *link = piece->next;
        }
        piece->next = nullptr;
        used += piece->size;
        return (uint8_t*)piece + HEADER_SIZE;
    }
    return nullptr;
}

void PAudioMemory::free(void* memory) {
    if (memory == nullptr) {
        return;
    }
    Piece* piece = (Piece*)((uint8_t*)memory - HEADER_SIZE);
    PSpinLockScope scope(lock);
    used -= piece->size;
    Piece* before = nullptr;
    Piece* after = freeList;
    while (after != nullptr && after < piece) {
        before = after;
        after = after->next;
    }
    piece->next = after;
    // The following piece is absorbed first, so that a merge with the one before carries the
    // joined size and the right next.
    if (after != nullptr && (uint8_t*)piece + piece->size == (uint8_t*)after) {
        piece->size += after->size;
        piece->next = after->next;
    }
    if (before == nullptr) {
        freeList = piece;
    } else if ((uint8_t*)before + before->size == (uint8_t*)piece) {
        before->size += piece->size;
        before->next = piece->next;
    } else {
        before->next = piece;
    }
}

size_t PAudioMemory::getUsed() {
    PSpinLockScope scope(lock);
    return used;
}

size_t PAudioMemory::getLargestFree() {
    PSpinLockScope scope(lock);
    size_t largest = 0;
    for (Piece* piece = freeList; piece != nullptr; piece = piece->next) {
        if (piece->size > largest) {
            largest = piece->size;
        }
    }
    return largest > HEADER_SIZE ? largest - HEADER_SIZE : 0;
}

} // namespace VRDX
