#pragma once

#include <cstdint>

#include "game/core/level/script/cScriptRecords.h"
#include "game/core/level/script/cScriptWalk.h"

class cTweakable;
class cTweakableRegistry;

/*
===============================================================================

    cLevelScript

    The walker that runs a level script's tweakable actions. It walks the
    tree from the root three ways:

      - RunLevelStart, when a level loads: every tweakable back to its
        default (locked ones too), then a walk in level-start mode, whose
        actions lock what they set; branches follow their level-start
        flag.
      - RunMode1, when play starts (the rules do the same steps
        themselves): unlocked tweakables back to their defaults, then a
        walk in start-of-play mode; branches follow their start-of-play
        flag, and locked values stay.
      - Notify, each time the level counter changes: a walk in notify
        mode, whose branches test the notified tweakable's integer value
        (chance, modulo, range and edge branches; see cScriptWalk.h).

    At each node every action runs in order: by its operation the named
    tweakable's integer, float, boolean or text is set, or its integer
    or float added to, whatever the tweakable's own type; a name that is
    not registered does nothing, and a locked tweakable is left alone
    unless the walk locks. Then the branches, each keyed in the edge mask
    by its position in its node; the mask is shared by all nodes, cleared
    only by ClearEdgeMask (each world load), never by Notify.

    Spawn records are not this walker's: the four spawning managers walk
    the same tree with WalkScriptTree and TestScriptBranch.

        levelScript.SetRoot(image.GetRoot());
        levelScript.ClearEdgeMask();
        levelScript.RunLevelStart();
        ...
        levelScript.Notify(&tweak::iLevelCounter);

===============================================================================
*/
class cLevelScript {
public:
    explicit cLevelScript(cTweakableRegistry* registry = nullptr);   // null: the program's registry

    virtual void Notify(cTweakable* value);

    void RunLevelStart();
    void RunMode1();
    // Runs the node's actions, then its branches; depth is that of the node (unused but passed on).
    void Walk(const cScriptNode& node, int32_t depth);
    bool TestBranch(const cScriptBranch& branch, int32_t position);
    void RunAction(const cScriptAction& action);

    void SetRoot(const cScriptNode& root) { mpRoot = &root; }
    const cScriptNode& GetRoot() const { return *mpRoot; }
    void SetMode(int32_t mode) { mMode = mode; }
    int32_t GetMode() const { return mMode; }
    void ClearEdgeMask() { mEdgeMask = 0; }
    uint32_t GetEdgeMask() const { return mEdgeMask; }
    cTweakable* GetNotifiedValue() const { return mpNotified; }
    // Where the chance test draws its numbers (VRDX::random15 unless a test says otherwise).
    void SetRandomDraw(cRandomDraw draw) { mDraw = draw; }

    virtual ~cLevelScript() = default;

private:
    friend struct cLevelScriptWalker;

    const cScriptNode* mpRoot;
    cTweakable* mpNotified = nullptr;
    int32_t mMode = SCRIPT_WALK_NOTIFY;
    uint32_t mEdgeMask = 0;
    cTweakableRegistry* mpRegistry;
    cRandomDraw mDraw;
};
