#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/database/PLinkRequest.h"
#include "engine/core/database/internal/PRequestList.h"

namespace VRDX {

class PDatabase;
class PDatabaseState;
class PObject;

/*
===============================================================================

    PLinkTracking

    Link tracking: with the setting on, every resolved or set link stays
    as a record on the link requests' tracked list, so that the links to
    an object can be counted, retargeted, cleared, and an object moved
    into another database with its links' bookkeeping. The completeness
    flag says that every link made so far has a record; it only ever
    drops (at the first link made with tracking off, when a record cannot
    be made, or when tracking is switched off with records present), and
    the operations that need every link answer PE_INSUFFICIENT_INFORMATION
    once it has.

    Work that changes database bookkeeping (which walks the registry)
    runs on records taken off the tracked list into a private list
    (takeRecords), never under the list lock, and the records go back
    afterwards (putBack).

===============================================================================
*/
class PLinkTracking {
public:
    explicit PLinkTracking(PDatabaseState& state) : state(state) {}
    PLinkTracking(const PLinkTracking&) = delete;
    PLinkTracking& operator=(const PLinkTracking&) = delete;

    void setOn(bool on);
    bool isOn() const;
    bool isComplete() const;
    void clearComplete();
    void noteUntrackedLink(); // a link made while tracking is off: the completeness flag drops

    // A record of a resolved link on the tracked list; with tracking off the completeness flag drops.
    // PE_OUT_OF_MEMORY (and the flag drops) when the record cannot be made.
    PResult recordResolvedLink(PObject* owner, const char* linkText, const PLinkProxyBase& proxy,
                               PObject* target);
    // setLink's record: a null target drops the member's record, another target updates or makes it.
    PResult recordSetLink(const PLinkProxyBase& proxy, PObject* owner, PObject* target);
    // releaseLink's: the member's record goes; PE_NOT_FOUND when tracking expected one and there is none.
    PResult dropRecord(const PLinkProxyBase& proxy);
    // copyLink's: the source member's record follows the destination; PE_NOT_FOUND as above.
    PResult retargetRecord(const PLinkProxyBase& source, const PLinkProxyBase& destination);
    // A request just resolved: a record while tracking, else deleted (and the flag drops).
    void keepOrDrop(PLinkRequestBase* request);
    // With tracking off, a batch of resolved requests goes at once, their texts freed together; with it on,
    // each is kept as keepOrDrop keeps it.
    void keepOrDropAll(PLinkRequestBase* const* requests, size_t count);

    PResult countLinksToObject(uint32_t* count, const PObject* object);
    PResult retargetLinks(PObject* from, PObject* to);
    PResult releaseLinksToObject(PObject* object);
    PResult moveObject(PObject* object, PDatabase* destination);
    PResult moveOne(PObject* object, PDatabase* destination); // an owned object: no external check

private:
    template <typename Match> PLinkRequestBase* takeRecords(Match match);
    void putBack(PLinkRequestBase* records);
    PResult rebookLinks(const PObject* object, PDatabase* destination);
    uint32_t countUnresolvedLinks(const PObject* object);
    PRequestList& tracked();

    PDatabaseState& state;
    volatile uint32_t on = 0;
    volatile uint32_t complete = 1;
};

} // namespace VRDX
