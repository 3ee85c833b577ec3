#pragma once

#include <bit>
#include <cstdint>

class cStateMachine;

// A message parameter is an address or a value. Records travel by address; a value such as a float
// travels as its bit pattern in the low 32 bits.
inline uintptr_t FloatParam(float value) {
    return (uintptr_t)std::bit_cast<uint32_t>(value);
}
inline float ParamFloat(uintptr_t param) {
    return std::bit_cast<float>((uint32_t)param);
}

/*
===============================================================================

    cState

    One state of a cStateMachine: a member of the machine object (or of
    an object the machine belongs to), named by an opaque 64-bit id. The
    machine writes the id and itself as owner when it starts, then calls
    Init once; afterwards the state hears Enter and Exit around every
    change that makes it current or leaves it, and, while current, Update,
    HandleMessage and Render. Every default does nothing.

    Enter learns which state it replaces (null for the first), Exit which
    one follows (null when the machine was asked for an id it does not
    hold). A state switches its own machine with ChangeState, which runs
    the whole change before it returns:

        void cBootState::Update(float dt) {
            ChangeState(FRONT_END_ID, 0, false);
            // this state has been exited and the front end entered
        }

===============================================================================
*/
class cState {
public:
    virtual void HandleMessage(uint32_t message, uintptr_t param) {}
    virtual void Exit(cState* next, uintptr_t param) {}
    virtual void Init() {}
    virtual void Enter(cState* previous, uintptr_t param) {}
    virtual void Update(float dt) {}
    virtual void Shutdown() {}
    virtual void Render() {}

    // Forwards to the owning machine.
    void ChangeState(uint64_t id, uintptr_t param, bool force);

    uint64_t GetId() const { return mId; }
    cStateMachine* GetOwner() const { return mpOwner; }

    virtual ~cState() = default;

private:
    friend class cStateMachine;

    uint64_t mId = 0;
    cStateMachine* mpOwner = nullptr;
};

// One row of a machine's state table: the state's id and the state itself. A row with id 0 ends the
// table. The table belongs to the machine object (its rows point at that object's states).
struct cStateTableRow {
    uint64_t id;
    cState* state;
    uint32_t reserved;                          // always 0
};

/*
===============================================================================

    cStateMachine

    The one state-machine mechanism of the game: the game session, the
    rules, the screen manager and every zombie brain are cStateMachines
    whose states are plain members listed in a table of rows {id, state,
    0} ended by id 0. There is no transition table: anyone asks the
    machine to change to a state by id, and the change is immediate (the
    old state's Exit, then the new state's Enter, both before ChangeState
    returns). An id the table does not hold leaves the machine without a
    current state until a later change names one it holds; meanwhile
    Update, HandleMessage and Render reach nobody and GetCurrentStateId
    answers NONE_ID.

        class cSession : public cStateMachine {
            cBootState mBoot;
            cFrontEndState mFrontEnd;
            cStateTableRow mTable[3] = {{BOOT_ID, &mBoot, 0}, {FRONT_END_ID, &mFrontEnd, 0}, {0, nullptr, 0}};
        public:
            void Init() { Start(mTable, BOOT_ID); }
        };

    Ids: any fixed non-zero value per state name, distinct within one
    table; the same id may name states of different machines. MakeStateId
    hashes a name into one that is neither 0 nor NONE_ID.

    Main thread only; nothing is allocated.

===============================================================================
*/
class cStateMachine {
public:
    static constexpr uint64_t NONE_ID = UINT64_MAX;

    // FNV-1a over the name's bytes; never 0 and never NONE_ID.
    static constexpr uint64_t MakeStateId(const char* name) {
        uint64_t hash = 14695981039346656037ull;
        for (; *name != 0; ++name) {
            hash = (hash ^ (uint8_t)*name) * 1099511628211ull;
        }
        return hash == 0 || hash == NONE_ID ? 1 : hash;
    }

    // Registers every state of the table (id, owner, Init, in table order), then changes to the initial
    // state (param 0, not forced).
    virtual void Start(const cStateTableRow* table, uint64_t initialId);
    virtual void Update(float dt);
    virtual void HandleMessage(uint32_t message, uintptr_t param);
    // Every state's Shutdown in table order, current or not; no Exit, and current stays.
    virtual void Shutdown();
    virtual void Render();
    virtual void EnterCurrent(cState* previous, uintptr_t param);
    virtual void ExitCurrent(cState* next, uintptr_t param);
    // Nothing when force is false and the state of id is current already; otherwise ExitCurrent (target),
    // the target (null for an unknown id) becomes current, EnterCurrent (old state). One param for both.
    virtual void ChangeState(uint64_t id, uintptr_t param, bool force);

    cState* FindState(uint64_t id) const;       // null when the table does not hold id
    uint64_t GetCurrentStateId() const;         // NONE_ID without a current state
    cState* GetCurrentState() const { return mpCurrent; }
    const cStateTableRow* GetTable() const { return mpTable; }

    virtual ~cStateMachine() = default;

protected:
    cState* mpCurrent = nullptr;
    const cStateTableRow* mpTable = nullptr;
};
