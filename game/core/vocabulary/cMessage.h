#pragma once

#include <cstdint>
#include <type_traits>

/*
===============================================================================

    cMessage

    A message of one bus with its parameter, as a sender hands it on: made
    only by Make from a message id of the bus and the record the bus binds
    to that id (the bus's Payload table), so a wrong record, or a record
    for a message that takes none, does not compile. The parameter is the
    record's address; the receiver reads the record during the call (Read)
    and keeps nothing of it. A message without a record carries 0.

        game->SendScreenMessage(cScreenMessage::Make<cScreenMessages::MSG_KILL_SCORE>(record));
        game->SendScreenMessage(cScreenMessage::Make<cScreenMessages::MSG_PROMPT_RESET>());

        // the receiver
        case cScreenMessages::MSG_KILL_SCORE:
            Show(cScreenMessages::Read<cScreenMessages::MSG_KILL_SCORE>(param));

    A bus is a struct with an enum eId of its message ids and a member
    template Payload<eId> whose type is the record (void: none).

===============================================================================
*/
template <class tBus>
class cMessage {
public:
    using eId = typename tBus::eId;
    template <eId id>
    using Payload = typename tBus::template Payload<id>::type;

    template <eId id>
    static cMessage Make(const Payload<id>& record) {
        return cMessage(id, reinterpret_cast<uintptr_t>(&record));
    }
    template <eId id>
    static cMessage Make() {
        static_assert(std::is_void_v<Payload<id>>, "this message carries a record: Make<id>(record)");
        return cMessage(id, 0);
    }

    uint32_t Id() const { return mId; }
    uintptr_t Param() const { return mParam; }

private:
    cMessage(uint32_t id, uintptr_t param) : mId(id), mParam(param) {}

    uint32_t mId;
    uintptr_t mParam;
};

// The record of a bus's message at a receiver's parameter (null stays null).
template <class tBus, typename tBus::eId id>
const typename tBus::template Payload<id>::type* ReadMessageRecord(uintptr_t param) {
    return reinterpret_cast<const typename tBus::template Payload<id>::type*>(param);
}

// Hands a message to a receiver's HandleMessage (a state machine: the session, the screen manager).
template <class tReceiver, class tBus>
void Deliver(tReceiver& receiver, const cMessage<tBus>& message) {
    receiver.HandleMessage(message.Id(), message.Param());
}
