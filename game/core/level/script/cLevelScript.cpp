/*
 * Runs a script tree's actions against the tweakable registry. Each entry point prepares the walk
 * state and calls Walk, which hands a small adapter to WalkScriptTree; the adapter calls back into
 * RunAction and TestBranch. Those two read the walk mode and the notified tweakable from members,
 * so both must be set before the walk begins. The full walks put the mode back to notify when they
 * end, which Notify relies on because it sets none itself.
 */
#include "game/core/level/script/cLevelScript.h"

#include "engine/scene/math/PRandom.h"
#include "game/core/level/script/cScriptImage.h"
#include "game/core/level/script/cScriptVocabulary.h"
#include "game/core/tweak/cTweakable.h"
#include "game/core/tweak/cTweakableRegistry.h"

// The level script as a walker of WalkScriptTree: actions at each node, branches by position.
struct cLevelScriptWalker {
    cLevelScript& script;

    void VisitNode(const cScriptNode& node, int32_t) {
        const cScriptAction* actions = node.GetActions();
        for (int32_t i = 0; i < node.actionCount; ++i) {
            script.RunAction(actions[i]);
        }
    }
    bool TestBranch(const cScriptBranch& branch, int32_t position, int32_t) {
        return script.TestBranch(branch, position);
    }
};

cLevelScript::cLevelScript(cTweakableRegistry* registry)
    : mpRoot(&cScriptImage::EmptyRoot()),
      mpRegistry(registry != nullptr ? registry : &gTweakableRegistry),
      mDraw(VRDX::random15) {}

void cLevelScript::Notify(cTweakable* value) {
    mpNotified = value;
    Walk(*mpRoot, 0);
}

void cLevelScript::RunLevelStart() {
    mMode = SCRIPT_WALK_LEVEL_START;
    // The reset must come before the walk; afterwards it would overwrite what the actions have
    // just set.
    mpRegistry->ResetAll(true);
    Walk(*mpRoot, 0);
    mMode = SCRIPT_WALK_NOTIFY;
}

void cLevelScript::RunMode1() {
    mMode = SCRIPT_WALK_START_OF_PLAY;
    mpRegistry->ResetAll(false);
    Walk(*mpRoot, 0);
    mMode = SCRIPT_WALK_NOTIFY;
}

void cLevelScript::Walk(const cScriptNode& node, int32_t depth) {
    cLevelScriptWalker walker{*this};
    WalkScriptTree(node, walker);
}

bool cLevelScript::TestBranch(const cScriptBranch& branch, int32_t position) {
    // Until the first Notify the tests see 0. The pointer is kept after a walk, so later full
    // walks still pass that tweakable's current value.
    const int32_t value = mpNotified != nullptr ? mpNotified->GetInt() : 0;
    return TestScriptBranch(branch, ScriptBranchBit(position), mMode, mEdgeMask, value, mDraw);
}

void cLevelScript::RunAction(const cScriptAction& action) {
    const bool lock = mMode == SCRIPT_WALK_LEVEL_START;
    switch (action.operation) {
    case SCRIPT_OP_INT:
        mpRegistry->SetInt(action, lock);
        break;
    case SCRIPT_OP_FLOAT:
        mpRegistry->SetFloat(action, lock);
        break;
    case SCRIPT_OP_BOOL:
        mpRegistry->SetBool(action, lock);
        break;
    case SCRIPT_OP_STRING:
        mpRegistry->SetString(action, lock);
        break;
    case SCRIPT_OP_INC_INT:
        mpRegistry->AddInt(action, lock);
        break;
    case SCRIPT_OP_INC_FLOAT:
        mpRegistry->AddFloat(action, lock);
        break;
    default:
        break;
    }
}
