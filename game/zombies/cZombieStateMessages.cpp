// The zombie states' answers to the brain's messages: one HandleMessage per state, after the table in
// cZombieBrain.h. A change goes through cState::ChangeState, never forced.

#include "game/core/entity/cEntity.h"
#include "game/core/vocabulary/cAIMessages.h"
#include "game/player/weapons/cWeapon.h"
#include "game/player/character/cModelInstance.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieBrain.h"
#include "game/zombies/cZombieStates.h"

namespace {

using Ids = cZombieStateIds;
using Msg = cAIMessages;

// A null zombie matches no kind, so the rules that exempt a kind do not apply to it.
bool MessageKindIs(const cZombie* zombie, int32_t kind) { return zombie != nullptr && zombie->state.kind == kind; }

// The answers Pursue, RusherDash, Attack, Lurch, SlowPursue, RusherSkid, Flee and Dance share for the messages
// that lead into the special states: 6 brain gun, 8 lawnmower (not SUPER). True when the message was one.
bool MessageToSpecial(cZombieState& state, uint32_t message, uintptr_t param) {
    if (message == Msg::MSG_BRAIN_GUN) {
        state.ChangeState(Ids::BRAIN_SUCKED, param, false);
        return true;
    }
    if (message == Msg::MSG_LAWNMOWER) {
        if (!MessageKindIs(state.GetZombie(), ZOMBIE_SUPER)) {
            state.ChangeState(Ids::FACE_ATTACKER, param, false);
        }
        // True for a SUPER too: the message counts as handled although the state stays.
        return true;
    }
    return false;
}

// Pursue and RusherDash; Attack differs only in its hit rule.
void MessageChase(cZombieState& state, uint32_t message, uintptr_t param, bool hitIgnoredBySuperAndTrek) {
    // param is passed on untouched for the killed, hit and dance messages, since the next state's
    // Enter reads it: Death takes it as the address of an animation id, Hurt as the address of a
    // weapon type.
    const cZombie* zombie = state.GetZombie();
    switch (message) {
    case Msg::MSG_KILLED:
        state.ChangeState(Ids::DEATH, param, false);
        return;
    case Msg::MSG_HIT:
        // With the flag false every kind goes to HURT; with it true a SUPER or a TREK carries on
        // as if not hit.
        if (!hitIgnoredBySuperAndTrek || !(MessageKindIs(zombie, ZOMBIE_SUPER) || MessageKindIs(zombie, ZOMBIE_TREK))) {
            state.ChangeState(Ids::HURT, param, false);
        }
        return;
    case Msg::MSG_DANCE:
        state.ChangeState(Ids::DANCE, param, false);
        return;
    case Msg::MSG_FEAR:
        if (!MessageKindIs(zombie, ZOMBIE_SUPER)) {
            // Sends 0 instead of param; the Enter of Flee reads no parameter.
            state.ChangeState(Ids::FLEE, 0, false);
        }
        return;
    default:
        MessageToSpecial(state, message, param);
        return;
    }
}

// Lurch, SlowPursue, RusherSkid, and the first part of Flee.
void MessageSlowChase(cZombieState& state, uint32_t message, uintptr_t param) {
    // Differs from MessageChase in two ways: a hit leads to HURT for every kind, and fear has no
    // case, so it is ignored.
    switch (message) {
    case Msg::MSG_KILLED:
        state.ChangeState(Ids::DEATH, param, false);
        return;
    case Msg::MSG_HIT:
        state.ChangeState(Ids::HURT, param, false);
        return;
    case Msg::MSG_DANCE:
        state.ChangeState(Ids::DANCE, param, false);
        return;
    default:
        MessageToSpecial(state, message, param);
        return;
    }
}

// 0 Death, 1 Hurt, the rest ignored (RusherHit).
void MessageDeathOrHurt(cZombieState& state, uint32_t message, uintptr_t param) {
    // Any other message leaves the state as it is, including the brain gun and the lawnmower.
    if (message == Msg::MSG_KILLED) {
        state.ChangeState(Ids::DEATH, param, false);
    } else if (message == Msg::MSG_HIT) {
        state.ChangeState(Ids::HURT, param, false);
    }
}

} // namespace

// The answer of a state that does not override this: only a kill gets through.
void cZombieState::HandleMessage(uint32_t message, uintptr_t param) {
    if (message == Msg::MSG_KILLED) {
        ChangeState(Ids::DEATH, param, false);
    }
}

void cZombieStatePursue::HandleMessage(uint32_t message, uintptr_t param) {
    MessageChase(*this, message, param, false);
}

void cZombieStateRusherDash::HandleMessage(uint32_t message, uintptr_t param) {
    MessageChase(*this, message, param, false);
}

// The true makes this the one chase state here in which a SUPER or a TREK ignores hits, so its
// attack is not broken off.
void cZombieStateAttack::HandleMessage(uint32_t message, uintptr_t param) {
    MessageChase(*this, message, param, true);
}

// A SUPER answers only three messages here: killed, target found and provoked. The hit rule
// exempts a TREK as well.
void cZombieStateRoam::HandleMessage(uint32_t message, uintptr_t param) {
    const int32_t kind = mpZombie->state.kind;
    const bool super = kind == ZOMBIE_SUPER;
    switch (message) {
    case Msg::MSG_KILLED:
        ChangeState(Ids::DEATH, param, false);
        return;
    case Msg::MSG_HIT:
        if (!super && kind != ZOMBIE_TREK) {
            ChangeState(Ids::HURT, param, false);
        }
        return;
    case Msg::MSG_DANCE:
        if (!super) {
            ChangeState(Ids::DANCE, param, false);
        }
        return;
    case Msg::MSG_TARGET_FOUND:
        // The sender wrote the target first; the shy kinds leave a player alone.
        if ((kind == ZOMBIE_SCAREDYCAT || kind == ZOMBIE_CRAZY) && mpZombie->state.target.IsValid() &&
            mpZombie->state.target.Get()->GetKindFlags() == cEntity::KIND_PLAYER) {
            // Applies only when the target's kind flags are exactly KIND_PLAYER. With an invalid
            // target or another sort of entity the shy kinds start the chase like the rest.
            return;
        }
        ChangeState(mChaseState, 0, false);
        return;
    case Msg::MSG_BRAIN_GUN:
        if (!super) {
            ChangeState(Ids::BRAIN_SUCKED, param, false);
        }
        return;
    case Msg::MSG_LAWNMOWER:
        if (!super) {
            ChangeState(Ids::FACE_ATTACKER, param, false);
        }
        return;
    case Msg::MSG_FEAR:
        if (!super) {
            ChangeState(Ids::FLEE, 0, false);
        }
        return;
    case Msg::MSG_PROVOKED:
        if (kind == ZOMBIE_NORMAL || kind == ZOMBIE_RIOT) {
            // These two kinds start the chase with the hatred parameter; the kinds in the last
            // branch start it with 0.
            ChangeState(mChaseState, GetHatredParam(), false);
        } else if (kind == ZOMBIE_SCAREDYCAT || kind == ZOMBIE_CRAZY) {
            // The shy kinds only note the provocation and stay in this state.
            mProvoked = true;
        } else {
            ChangeState(mChaseState, 0, false);
        }
        return;
    default:
        return;
    }
}

void cZombieStateLurch::HandleMessage(uint32_t message, uintptr_t param) { MessageSlowChase(*this, message, param); }

void cZombieStateSlowPursue::HandleMessage(uint32_t message, uintptr_t param) {
    MessageSlowChase(*this, message, param);
}

void cZombieStateRusherSkid::HandleMessage(uint32_t message, uintptr_t param) {
    MessageSlowChase(*this, message, param);
}

void cZombieStateFlee::HandleMessage(uint32_t message, uintptr_t param) {
    // Handled before the shared answers: only a SCAREDYCAT stops fleeing when provoked, and the
    // others run on.
    if (message == Msg::MSG_PROVOKED) {
        if (MessageKindIs(mpZombie, ZOMBIE_SCAREDYCAT)) {
            ChangeState(Ids::ROAM, param, false);
        }
        return;
    }
    // A further fear message falls through here unanswered, so a flight under way is not
    // restarted.
    MessageSlowChase(*this, message, param);
}

void cZombieStateHurt::HandleMessage(uint32_t message, uintptr_t param) {
    if (message == Msg::MSG_KILLED) {
        ChangeState(Ids::DEATH, param, false);
    } else if (message == Msg::MSG_HIT) {
        // A hit while hurt restarts the reaction with the new weapon.
        if (cModelInstance* body = mpZombie->GetModelInstance()) {
            // Must come before React, which overwrites mReactionAnim. React's own loop stops the
            // three ordinary clips but not SUPER_ANIM.
            body->StopAnim(mReactionAnim, 0.1f);
        }
        // Called directly instead of changing state: Exit would set the zombie's knock-back
        // strength and time to 0, and React needs the new hit's values. A null param is allowed
        // and gives the reaction for other weapons.
        React(reinterpret_cast<const int32_t*>(param));
    }
}

void cZombieStateFaceAttacker::HandleMessage(uint32_t message, uintptr_t param) {
    switch (message) {
    case Msg::MSG_LAWNMOWER:
        // A further touch does not enter the state again, so the weapon taken in Enter stays and
        // this message's param is not used.
        RefreshContact();
        return;
    case Msg::MSG_KILLED:
        ChangeState(Ids::DEATH, param, false);
        return;
    case Msg::MSG_HIT:
        ChangeState(Ids::HURT, param, false);
        return;
    case Msg::MSG_BRAIN_GUN:
        // A SUPER in this state ignores the brain gun, but not a hit or a kill.
        if (!MessageKindIs(mpZombie, ZOMBIE_SUPER)) {
            ChangeState(Ids::BRAIN_SUCKED, param, false);
        }
        return;
    default:
        return;
    }
}

void cZombieStateDance::HandleMessage(uint32_t message, uintptr_t param) {
    switch (message) {
    case Msg::MSG_KILLED:
        ChangeState(Ids::DEATH, param, false);
        return;
    case Msg::MSG_HIT:
        ChangeState(Ids::HURT, param, false);
        return;
    case Msg::MSG_DANCE_OVER:
        // Does not change state itself: the negative time makes the waiting and filler steps of
        // Update go to ROAM, and fails the test that keeps a synchronised clip going.
        mpZombie->state.danceTime = -1.0f;
        return;
    default:
        MessageToSpecial(*this, message, param);
        return;
    }
}

// Fear, dance, brain gun and lawnmower messages do not interrupt this state.
void cZombieStateRusherHit::HandleMessage(uint32_t message, uintptr_t param) {
    MessageDeathOrHurt(*this, message, param);
}

void cZombieStateBrainSucked::HandleMessage(uint32_t message, uintptr_t param) {
    // The gun's release (its hold is gone already); a kill or a hit lets go of the gun first.
    if (message == Msg::MSG_RELEASED) {
        ChangeState(Ids::ROAM, 0, false);
        return;
    }
    if ((message == Msg::MSG_KILLED || message == Msg::MSG_HIT) && mpHeldWeapon != nullptr) {
        // Done while this state is still current, before the change to Death or Hurt below.
        // Without a held weapon there is nothing to let go of.
        mpHeldWeapon->ClearBraingunSuckTarget();
    }
    MessageDeathOrHurt(*this, message, param);
}

// Hits have no answer, so they cannot interrupt the priming. The kill's param is dropped and 0
// sent, which makes the Enter of Death choose DEFAULT_ANIM.
void cZombieStateExplode::HandleMessage(uint32_t message, uintptr_t) {
    if (message == Msg::MSG_KILLED) {
        ChangeState(Ids::DEATH, 0, false);
    }
}

// Empty on purpose of the override: the base version would answer a second kill by asking for
// Death again, while the corpse is already on its way to release.
void cZombieStateDeath::HandleMessage(uint32_t, uintptr_t) {}

// Here even a kill is ignored, unlike in the base version, so no message can break off this state.
void cZombieStateTeleport::HandleMessage(uint32_t, uintptr_t) {}
