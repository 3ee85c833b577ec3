#pragma once

namespace VRDX {

/*
===============================================================================

    PSimpleListElement

    The one link of a record that sits on a singly linked list: next is null
    at the end. The owner of the list does all linking and locking.

===============================================================================
*/
template <typename T> class PSimpleListElement {
public:
    T* next = nullptr;
};

} // namespace VRDX
