#pragma once

// What the zombie fixtures share: a game link without music or timed rumble, the one whose words a test sets, and
// the binding of a zombie manager and the entities to the recording roles.

#include <cstdint>

#include "game/core/vocabulary/cScreenMessages.h"
#include "game/core/entity/cEntity.h"
#include "game/core/entity/cEntityBinding.h"
#include "game/core/services/cHudMessages.h"
#include "game/zombies/cZombie.h"
#include "game/zombies/cZombieBinding.h"
#include "testing/game/cRecordingRoles.h"

// A game link whose music, sound events and timed rumble do nothing; the sounds played are the test's own.
class cZombieSilentLink : public cZombieGameLink {
public:
    cTkSoundHandle GetMusicEvent(const char*) override { return cTkSoundHandle(); }
    void StartSound(const cTkSoundHandle&) override {}
    void StopSound(const cTkSoundHandle&) override {}
    void SetSoundVolume(const cTkSoundHandle&, float) override {}
    void FreeSound(const cTkSoundHandle&) override {}
    float GetMusicVolume() override { return 1.0f; }
    void SetMusicScale(float) override {}
    int32_t StartRumbleTimed(int32_t, float, float) override { return -1; }
    void StopRumble(int32_t& slot) override { slot = -1; }
    void CountDance() override {}
};

// The game's words as plain fields, with the game's own defaults; sounds, screen messages and achievements go to
// the log. A test that logs more of the link derives from it.
class cZombieTestLink : public cZombieSilentLink, protected cRecordingObject {
public:
    explicit cZombieTestLink(cCallLog& log) : cRecordingObject(log) {}

    void PlaySfx(const char* name) override { VRDX_RECORD(name); }
    int32_t GetGameMode() override { return gameMode; }
    bool IsFrontEnd() override { return frontEnd; }
    int32_t GetPlayersMode() override { return playersMode; }
    bool IsTutorial() override { return tutorial; }
    // A kill-score pop-up as its position, points and player; the combo notices as their kind and player.
    void SendScreenMessage(cScreenMessage sent) override {
        [[maybe_unused]] const uint32_t message = sent.Id();
        [[maybe_unused]] const uintptr_t parameter = sent.Param();
        if (message == cScreenMessages::MSG_KILL_SCORE) {
            const cKillScoreRecord* kill = (const cKillScoreRecord*)parameter;
            VRDX_RECORD(message, VRDX::PVector3(kill->x, kill->y, kill->z), kill->amount, kill->player);
            return;
        }
        const cZombie::cHudNotice* notice = (const cZombie::cHudNotice*)parameter;
        VRDX_RECORD(message, notice->kind, (const void*)notice->player);
    }
    void OfferAchievement(int32_t achievement, int32_t value) override { VRDX_RECORD(achievement, value); }

    int32_t gameMode = 0;
    bool frontEnd = false;
    int32_t playersMode = 0;
    bool tutorial = false;
};

// The entities' binding given the recording decals and fires and bound as the entities' own (the fields a
// fixture set before stay: its level, its zombie role), and the manager's binding over the recording roles and
// the link, which the fixture completes and binds.
//     entities.level = &test.level;
//     cZombieBinding binding = BindToRecordingRoles(roles, link, entities);
//     binding.roles.collision = &collision;
//     zombies.Bind(binding);
inline cZombieBinding BindToRecordingRoles(cRecordingRoles& roles, cZombieGameLink& link,
                                          cEntityBinding& entities) {
    entities.decals = &roles.decals;
    entities.fires = &roles.fires;
    cEntity::Bind(&entities);
    cZombieBinding binding;
    binding.roles = roles.Roles();
    binding.game = &link;
    return binding;
}
