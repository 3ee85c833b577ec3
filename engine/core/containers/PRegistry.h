#pragma once

#include <cstring>

#include "engine/core/base/PResult.h"

namespace VRDX {

/*
===============================================================================

    PRegistry

    A list of records that link themselves: each record holds its own link
    (`Next`, a `T*` member) and the registry holds only the head, so
    registering never allocates and a record can be listed from a static
    object before anything else has started. The registry does no locking:
    where records are registered or looked up from several threads, the
    owner holds its lock around each call, as it did around the hand-made
    lists before.

    The order is the owner's: pushFront lists a record first (newest first,
    so a lookup finds the latest of two equal keys), insertBefore lists it
    before the first record a test picks (priority order), and nothing
    reorders on its own but reverse. remove and removeIf clear the link of each record
    they take out; a record that is not listed is left alone.

    With a name member (`Name`, a `const char*` of T), find answers the
    first record of an exact name (null for a null name) and add is the
    engine's registration rule:

        PE_INSUFFICIENT_DATA    the record or its name is null
        PE_DUPLICATE_NAME       a record of that name is listed already
        PE_NO_ERROR             listed first

        class PThing {
            ...
        private:
            const char* name;
            PThing* next = nullptr;
            static PRegistry<PThing, &PThing::next, &PThing::name> registry;
        };
        constinit PRegistry<PThing, &PThing::next, &PThing::name> PThing::registry;

        PResult PThing::registerThing(PThing* thing) { return registry.add(thing); }
        PThing* PThing::find(const char* name) { return registry.find(name); }

    The registry is constant-initialised and has no destructor, so records
    that are registration rather than engine state stay listed across
    shut-down for as long as the process lives.

===============================================================================
*/
template <typename T, T* T::*Next, const char* T::*Name = nullptr> class PRegistry {
public:
    constexpr PRegistry() = default;
    PRegistry(const PRegistry&) = delete;
    PRegistry& operator=(const PRegistry&) = delete;

    T* getFirst() const { return first; }
    bool isEmpty() const { return first == nullptr; }

    bool contains(const T* record) const {
        for (const T* listed = first; listed != nullptr; listed = listed->*Next) {
            if (listed == record) {
                return true;
            }
        }
        return false;
    }

    // The first listed record for which match(record) is true; null when none.
    template <typename Match> T* findIf(Match match) const {
        for (T* listed = first; listed != nullptr; listed = listed->*Next) {
            if (match(listed)) {
                return listed;
            }
        }
        return nullptr;
    }

    // The first listed record of exactly this name; null for a null name or when none.
    T* find(const char* name) const requires(Name != nullptr) {
        if (name == nullptr) {
            return nullptr;
        }
        return findIf([name](const T* record) {
            const char* own = record->*Name;
            return own != nullptr && std::strcmp(own, name) == 0;
        });
    }

    // Lists the record first after checking its name (see above).
    PResult add(T* record) requires(Name != nullptr) {
        if (record == nullptr || record->*Name == nullptr) {
            return PE_INSUFFICIENT_DATA;
        }
        if (find(record->*Name) != nullptr) {
            return PE_DUPLICATE_NAME;
        }
        pushFront(record);
        return PE_NO_ERROR;
    }

    // Lists the record first, unchecked: the caller knows it is not listed.
    void pushFront(T* record) {
        record->*Next = first;
        first = record;
    }

    // Lists the record before the first listed one for which goesBefore(listed) is true, last when none;
    // unchecked like pushFront.
    template <typename Before> void insertBefore(T* record, Before goesBefore) {
        T** link = &first;
        while (*link != nullptr && !goesBefore(*link)) {
            link = &((*link)->*Next);
        }
        record->*Next = *link;
        *link = record;
    }

    // Takes the record out and clears its link; false when it was not listed.
    bool remove(T* record) {
        for (T** link = &first; *link != nullptr; link = &((*link)->*Next)) {
            if (*link == record) {
                *link = record->*Next;
                record->*Next = nullptr;
                return true;
            }
        }
        return false;
    }

    // Takes out every record for which match(record) is true, in list order, and hands each to
    // take(record) with its link cleared; take may destroy it. The others keep their order.
    template <typename Match, typename Take> void removeIf(Match match, Take take) {
        T** link = &first;
        while (*link != nullptr) {
            T* record = *link;
            if (!match(record)) {
                link = &(record->*Next);
                continue;
            }
            *link = record->*Next;
            record->*Next = nullptr;
            take(record);
        }
    }

    // Takes out the first record and clears its link; null when the registry is empty.
    T* popFront() {
        T* record = first;
        if (record != nullptr) {
            first = record->*Next;
            record->*Next = nullptr;
        }
        return record;
    }

    // Turns the order round: the last record comes first.
    void reverse() {
        T* reversed = nullptr;
        while (T* record = first) {
            first = record->*Next;
            record->*Next = reversed;
            reversed = record;
        }
        first = reversed;
    }

private:
    T* first = nullptr;
};

} // namespace VRDX
