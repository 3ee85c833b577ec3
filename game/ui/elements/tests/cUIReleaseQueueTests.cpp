/*
 * Checks a fixed-size queue of element pointers in which an element's id is its slot number.
 * Entering stores the slot that Add returns, and releasing hands that slot back to Remove, which
 * closes the gap with the last element. Flush releases what is queued, while Reset only forgets
 * it.
 */
#include <gtest/gtest.h>

#include <deque>

#include "game/core/services/cUIElement.h"
#include "game/ui/elements/cUIReleaseQueue.h"

namespace {

// An element that holds "resources" while queued and takes itself out on release, as the drawables do.
struct QueuedElement;
// n elements that stay where they are made.
std::deque<QueuedElement> Make(cUIReleaseQueue& queue, int n);

struct QueuedElement : cUIElement {
    explicit QueuedElement(cUIReleaseQueue& queue) : queue(queue) {}
    void Enter() {
        held = true;
        SetId(queue.Add(this));
    }
    void ReleaseResources() override {
        ++releases;
        held = false;
        // The slot is needed here, so the id is cleared only afterwards. Remove acts only if that
        // slot holds this very element.
        queue.Remove(GetId(), this);
        SetId(-1);
    }
    cUIReleaseQueue& queue;
    bool held = false;
    int releases = 0;
};

std::deque<QueuedElement> Make(cUIReleaseQueue& queue, int n) {
    std::deque<QueuedElement> elements;
    for (int i = 0; i < n; ++i) {
        elements.emplace_back(queue);
    }
    return elements;
}

TEST(cUIReleaseQueueTest, RemoveMovesTheLastIntoTheHoleAndRewritesItsId) {
    cUIReleaseQueue queue;
    std::deque<QueuedElement> elements = Make(queue, 4);
    for (QueuedElement& e : elements) {
        e.Enter();
    }
    EXPECT_EQ(elements[3].GetId(), 3);

    queue.Remove(1, &elements[0]);  // slot 1 holds another element: nothing
    EXPECT_EQ(queue.GetCount(), 4);
    queue.Remove(7, &elements[0]);
    EXPECT_EQ(queue.GetCount(), 4);

    // Slots 0, 1, 2, 3 become 0, 3, 2: the last element fills slot 1 and its id changes from 3 to
    // 1. With its old id its own release would find nothing to remove.
    elements[1].ReleaseResources();
    EXPECT_EQ(queue.GetCount(), 3);
    EXPECT_EQ(queue.GetAt(1), &elements[3]);
    EXPECT_EQ(elements[3].GetId(), 1);
    EXPECT_EQ(queue.GetAt(3), nullptr);

    elements[3].ReleaseResources();     // now from slot 1 again
    EXPECT_EQ(queue.GetCount(), 2);
    EXPECT_EQ(queue.GetAt(1), &elements[2]);
    EXPECT_EQ(elements[2].GetId(), 1);
}

TEST(cUIReleaseQueueTest, FlushReleasesEveryElementQueuedWhenItBegan) {
    cUIReleaseQueue queue;
    std::deque<QueuedElement> elements = Make(queue, 5);
    for (QueuedElement& e : elements) {
        e.Enter();
    }
    // Each release calls Remove and so shrinks the queue during the flush; a count of exactly 1
    // shows that no element was skipped or released twice.
    queue.Flush();
    EXPECT_EQ(queue.GetCount(), 0);
    for (const QueuedElement& e : elements) {
        EXPECT_EQ(e.releases, 1);
        EXPECT_FALSE(e.held);
        EXPECT_EQ(e.GetId(), -1);
    }
    queue.Flush();  // empty: nothing more
    EXPECT_EQ(elements[0].releases, 1);
}

TEST(cUIReleaseQueueTest, AFullQueueRefusesTheThousandAndFirstAndResetForgetsWithoutReleasing) {
    cUIReleaseQueue queue;
    std::deque<QueuedElement> elements = Make(queue, cUIReleaseQueue::CAPACITY + 1);
    for (QueuedElement& e : elements) {
        e.Enter();
    }
    EXPECT_EQ(queue.GetCount(), cUIReleaseQueue::CAPACITY);
    EXPECT_EQ(elements[999].GetId(), 999);
    EXPECT_EQ(elements[1000].GetId(), -1);
    // Its id is -1 because Add refused it, so Remove is called with a slot that does not exist.
    elements[1000].ReleaseResources();  // not queued: the queue is untouched
    EXPECT_EQ(queue.GetCount(), cUIReleaseQueue::CAPACITY);
    EXPECT_EQ(queue.GetAt(999), &elements[999]);

    queue.Reset();
    EXPECT_EQ(queue.GetCount(), 0);
    EXPECT_EQ(queue.GetAt(0), nullptr);
    EXPECT_EQ(elements[0].releases, 0);
    // Slots are handed out from 0 again after Reset.
    EXPECT_EQ(queue.Add(&elements[0]), 0);
}

}  // namespace
