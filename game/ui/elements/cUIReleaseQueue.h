#pragma once

#include <cstdint>

class cUIElement;

/*
===============================================================================

    cUIReleaseQueue

    Every image and text element that holds render resources and was
    created without the flag that keeps it out, so that a screen group's
    change of state can drop them all at once (Flush) and each is made
    again by its next Create. A fixed array of 1000 pointers and a count.

    Add stores the element at the end and answers its slot, which the
    element keeps as its id. The queue is full at 1000: a further Add
    queues nothing, prints one line and answers -1, so that element is
    simply never flushed. Remove (slot, element) moves the last element
    into the hole and rewrites its id; it does nothing when that slot holds
    another element. Flush releases every element that was queued when it
    began, though each release takes itself out (and so reorders the
    slots); the queue is empty afterwards. Reset forgets every element
    without releasing it.

        mId = cUIReleaseQueue::Get().Add(this);
        ...
        cUIReleaseQueue::Get().Remove(mId, this);   // in ReleaseResources
        mId = -1;

    One queue for the program (Get); tests may make their own. Main
    thread only.

===============================================================================
*/
class cUIReleaseQueue {
public:
    static constexpr int32_t CAPACITY = 1000;

    static cUIReleaseQueue& Get();

    int32_t Add(cUIElement* element);                   // the slot, or -1 when full
    void Remove(int32_t index, cUIElement* element);
    void Flush();
    void Reset();

    int32_t GetCount() const { return mCount; }
    cUIElement* GetAt(int32_t index) const { return index >= 0 && index < mCount ? mElements[index] : nullptr; }

private:
    cUIElement* mElements[CAPACITY] = {};
    int32_t mCount = 0;
};
