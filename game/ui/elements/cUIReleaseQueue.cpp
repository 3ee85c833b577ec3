#include "game/ui/elements/cUIReleaseQueue.h"

#include "engine/core/base/PPrint.h"
#include "game/core/services/cUIElement.h"

cUIReleaseQueue& cUIReleaseQueue::Get() {
    static cUIReleaseQueue queue;   // the program's one, made on first use
    return queue;
}

int32_t cUIReleaseQueue::Add(cUIElement* element) {
    if (mCount >= CAPACITY) {
        VRDX::printf("cUIReleaseQueue: full at %d elements; an element stays out and keeps its resources\n",
                     (int)CAPACITY);
        return -1;
    }
    mElements[mCount] = element;
    return mCount++;
}

void cUIReleaseQueue::Remove(int32_t index, cUIElement* element) {
    if (mCount <= 0 || index < 0 || index >= mCount || mElements[index] != element) {
        return;
    }
    const int32_t last = mCount - 1;
    cUIElement* moved = mElements[last];
    mElements[index] = moved;
    moved->SetId(index);
    mElements[last] = nullptr;
    mCount = last;
}

void cUIReleaseQueue::Flush() {
    // Each release removes its element and moves the last one into the hole, so the slots are read
    // from a copy taken before the first release.
    cUIElement* queued[CAPACITY];
    const int32_t count = mCount;
    for (int32_t i = 0; i < count; ++i) {
        queued[i] = mElements[i];
    }
    for (int32_t i = 0; i < count; ++i) {
        queued[i]->ReleaseResources();
    }
    Reset();
}

void cUIReleaseQueue::Reset() {
    for (cUIElement*& element : mElements) {
        element = nullptr;
    }
    mCount = 0;
}
