#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/vocabulary/cSessionMessages.h"
#include "game/core/entity/cEntity.h"
#include "game/player/character/cModelInstance.h"
#include "game/world/effects/cWorldTweakables.h"
#include "game/world/props/cPropManager.h"
#include "game/world/props/cPropSeam.h"
#include "testing/TextJoin.h"
#include "testing/game/cRecordingRoles.h"

using VRDX::PVector3;
using VRDX::Testing::join;

namespace {

// What the defended character tells the game, on the test's log; its kept sounds are one record of its own
// that a test can end (Clear), so the handle it gave out goes stale.
class cDefendedGame final : public cPropGameLink {
public:
    explicit cDefendedGame(cCallLog& log) : mLog(log) { voice.Init(VOICE_ID, nullptr); }

    void PlaySfx(const char* name) override { mLog.Add("PlaySfx", name); }
    cTkSoundHandle PlaySound(const char* name) override {
        mLog.Add("PlaySound", name);
        if (voice.GetSerial() == 0) {
            voice.Init(VOICE_ID, nullptr);
        }
        return cTkSoundHandle::Make(&voice, VOICE_ID);
    }
    void SetSoundParameter(const cTkSoundHandle&, float value) override { mLog.Add("SetSoundParameter", value); }
    void StartSound(const cTkSoundHandle&) override { mLog.Add("StartSound"); }
    void SendSessionMessage(cSessionMessage sent) override {
        [[maybe_unused]] const uint32_t message = sent.Id();
        [[maybe_unused]] const uintptr_t parameter = sent.Param();
        mLog.Add("SendSessionMessage", message, (uint64_t)parameter);
    }

    static constexpr uint32_t VOICE_ID = (3u << 16) | 7u;   // slot 3, serial 7
    cTkSoundEvent voice;

private:
    cCallLog& mLog;
};

// The girlfriend of a real prop manager, her model a bare character instance ("girl" on the log) whose
// animations the recording character models role plays: a one-shot plays until the test ends it, a loop's
// time is what the test writes.
class cDefendedCharacterTest : public ::testing::Test {
protected:
    void SetUp() override {
        cEntity::Bind(&entityBinding);
        cPropBinding binding;
        binding.roles = RolesOf(roles);
        binding.game = &game;
        manager.Bind(binding);
        manager.FixFuseTimes();
        const cPoolHandle<cProp> handle = manager.SpawnProp(PROP_DEFENCE_OBJECT, PVector3(5.0f, 0.0f, 5.0f), 1,
                                                            PVector3(0.0f));
        ASSERT_NE(handle.record, nullptr);
        girl = handle.Get();
        girl->mpModel = &body;
        log.Label(&body, "girl");
        log.Clear();
    }
    void TearDown() override {
        girl->mpModel = nullptr;                // not the pool's to take back
        manager.GetPool().ReleaseAll();
        cEntity::Bind(nullptr);
    }

    void Frames(int count, float dt = 0.1f) {
        for (int i = 0; i < count; ++i) {
            manager.Update(dt);
        }
    }
    // One frame with the loop at time t.
    void FrameAt(int32_t loop, float t) {
        roles.characterModels.animTimes[loop] = t;
        manager.Update(0.01f);
    }
    void End(int32_t animation) { roles.characterModels.playing.erase(animation); }
    bool Plays(int32_t animation) const { return roles.characterModels.playing.count(animation) != 0; }
    // What the frames asked of her animations and the sounds they played, but the questions.
    std::vector<std::string> Doings() const {
        std::vector<std::string> doings;
        for (const std::string& call : log.calls) {
            if (call.rfind("PlayAnim", 0) == 0 || call.rfind("FadeOutAnim", 0) == 0 ||
                call.rfind("PlaySfx", 0) == 0) {
                doings.push_back(call);
            }
        }
        return doings;
    }
    size_t Count(const std::string& prefix) const { return log.Starting(prefix).size(); }
    void SetPercent(float percent) { girl->SetHealth(girl->GetMaxHealth() * percent / 100.0f); }

    // From relaxed at full health down to the frightened loop: an idle plays, she drops to 100 of 1200, the
    // idle ends, then the one-shot into fright.
    void Frighten() {
        girl->mIdleTimer = 0.05f;
        Frames(1);
        girl->SetHealth(100.0f);
        End(girl->mOneShotAnim);
        Frames(4);
        End(10);
        Frames(1);
        ASSERT_EQ(girl->mDefState, cProp::DEFENCE_FRIGHTENED);
        log.Clear();
    }

    cCallLog log;
    cRecordingRoles roles{log};
    cDefendedGame game{log};
    cEntityBinding entityBinding;
    cModelInstance body;
    cPropManager manager;
    cProp* girl = nullptr;
};

TEST_F(cDefendedCharacterTest, SetUpStartsRelaxedWithItsTimersAndAFreshRecordForgetsAnEarlierDeath) {
    EXPECT_EQ(girl->mDefState, cProp::DEFENCE_RELAXED);
    EXPECT_EQ(girl->mLoopAnim, 1);
    EXPECT_EQ(girl->mOneShotAnim, 2);
    EXPECT_EQ(girl->GetHealth(), 1200.0f);
    EXPECT_GE(girl->mIdleTimer, 5.0f);
    EXPECT_LE(girl->mIdleTimer, 10.0f);
    EXPECT_GE(girl->mVoiceTimer, 5.0f);
    EXPECT_LE(girl->mVoiceTimer, 10.0f);

    // A record that held a dead character comes back from the pool alive and relaxed.
    girl->SetHealth(0.0f);
    Frames(1);
    End(14);
    Frames(1);
    ASSERT_TRUE(girl->IsDestroyed());
    girl->mpModel = nullptr;
    manager.GetPool().ReleaseAll();
    const cPoolHandle<cProp> again = manager.SpawnProp(PROP_DEFENCE_OBJECT, PVector3(5.0f, 0.0f, 5.0f), 1,
                                                       PVector3(0.0f));
    ASSERT_EQ(again.Get(), girl);
    girl->mpModel = &body;
    EXPECT_EQ(girl->mDefState, cProp::DEFENCE_RELAXED);
    EXPECT_FALSE(girl->IsDestroyed());
    log.Clear();
    Frames(3);
    EXPECT_EQ(Count("SendSessionMessage"), 0u);
}

TEST_F(cDefendedCharacterTest, TheStateFollowsTheHealthBandsBetweenOneShots) {
    // Each row a fresh frame from relaxed with no one-shot playing: at exactly 60 % she is nervous, at exactly
    // 10 % frightened; nothing left is the death.
    struct Row {
        float health;
        int32_t state;
        int32_t band;
    };
    const Row rows[] = {
        {1200.0f, cProp::DEFENCE_RELAXED, cProp::BAND_HIGH},
        {721.0f, cProp::DEFENCE_RELAXED, cProp::BAND_HIGH},
        {720.0f, cProp::DEFENCE_NERVOUS, cProp::BAND_HIGH},     // the band is kept when the state changes
        {121.0f, cProp::DEFENCE_NERVOUS, cProp::BAND_HIGH},
        {120.0f, cProp::DEFENCE_BECOMING_FRIGHTENED, cProp::BAND_LOW},
        {0.0f, cProp::DEFENCE_DYING, cProp::BAND_HIGH},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.health);
        girl->ResetDefenceCharacter();
        roles.characterModels.playing.clear();
        girl->SetHealth(row.health);
        Frames(1);
        EXPECT_EQ(girl->mDefState, row.state);
        EXPECT_EQ(girl->mHealthBand, row.band);
    }

    // While a one-shot plays nothing is chosen.
    girl->ResetDefenceCharacter();
    roles.characterModels.playing = {girl->mOneShotAnim};
    girl->SetHealth(0.0f);
    Frames(3);
    EXPECT_EQ(girl->mDefState, cProp::DEFENCE_RELAXED);
}

TEST_F(cDefendedCharacterTest, AFallToLowHealthDuringAnIdleFrightensHerWhenTheIdleEnds) {
    // The idle timer runs out: one of the relaxed idles with its sound.
    girl->mIdleTimer = 0.05f;
    Frames(1);
    const int32_t idle = girl->mOneShotAnim;
    ASSERT_GE(idle, 2);
    ASSERT_LE(idle, 4);
    const char* const sounds[] = {"GirlfriendHums", "Bobbing_Barnet", "GirlfriendYawns"};
    EXPECT_EQ(Doings(), (std::vector<std::string>{join("PlayAnimOnce girl ", idle, " 1 0.3 0.3 0"),
                                                  join("PlaySfx ", sounds[idle - 2])}));
    EXPECT_GE(girl->mIdleTimer, 5.0f);

    // 700, then 100 of 1200 while it plays: nothing changes.
    log.Clear();
    girl->SetHealth(700.0f);
    Frames(5);
    girl->SetHealth(100.0f);
    Frames(5);
    EXPECT_EQ(girl->mDefState, cProp::DEFENCE_RELAXED);
    EXPECT_EQ(Doings(), std::vector<std::string>{});

    // The idle ends: at once state 3, its one-shot and "Edge_Into".
    End(idle);
    Frames(1);
    EXPECT_EQ(girl->mDefState, cProp::DEFENCE_BECOMING_FRIGHTENED);
    EXPECT_EQ(girl->mHealthBand, cProp::BAND_LOW);
    EXPECT_EQ(Doings(), (std::vector<std::string>{join("FadeOutAnim girl ", idle, " 0.3"),
                                                  "PlayAnimOnce girl 10 1 0.3 0 0.01", "PlaySfx Edge_Into"}));

    // 0.3 s on, the frightened loop takes over at once; she stays in state 3 while animation 10 plays.
    log.Clear();
    Frames(4);
    EXPECT_EQ(girl->mDefState, cProp::DEFENCE_BECOMING_FRIGHTENED);
    EXPECT_EQ(girl->mLoopAnim, 11);
    EXPECT_EQ(Doings(), (std::vector<std::string>{"FadeOutAnim girl 1 0", "PlayAnimLoop girl 11 1 0"}));

    // No cues between loops, though the loop runs past every one.
    log.Clear();
    for (float t : {0.0f, 0.5f, 1.0f, 1.2f}) {
        FrameAt(11, t);
    }
    EXPECT_EQ(Count("PlaySfx"), 0u);

    // Animation 10 ends: state 2, and the loop's feet shuffle at their times, also across the loop's wrap.
    End(10);
    log.Clear();
    for (float t : {0.0f, 0.3f, 0.6f, 0.9f, 1.2f, 0.2f}) {
        FrameAt(11, t);
    }
    EXPECT_EQ(girl->mDefState, cProp::DEFENCE_FRIGHTENED);
    EXPECT_EQ(log.Starting("FadeOutAnim"), std::vector<std::string>{"FadeOutAnim girl 10 0"});
    // 0.13 to 1.13 on the way, then 0.13 again after the wrap (1.2 to 0.2).
    EXPECT_EQ(Count("PlaySfx FeetScuffing"), 9u);
    EXPECT_EQ(Count("PlaySfx"), 9u);
}

TEST_F(cDefendedCharacterTest, HealedOutOfFrightSheGetsUpToTheBandSheIsIn) {
    struct Row {
        float health;
        int32_t state;
        int32_t loop;
    };
    // 500 of 1200 (42 %): nervous, loop 6 kept; 800 (67 %): relaxed, loop 1 again.
    const Row rows[] = {{500.0f, cProp::DEFENCE_NERVOUS, 6}, {800.0f, cProp::DEFENCE_RELAXED, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.health);
        girl->ResetDefenceCharacter();
        girl->SetHealth(1200.0f);
        roles.characterModels.playing.clear();
        Frighten();

        girl->SetHealth(row.health);
        Frames(1);
        EXPECT_EQ(girl->mDefState, cProp::DEFENCE_RECOVERING);
        EXPECT_EQ(Doings(), (std::vector<std::string>{"FadeOutAnim girl 10 0.3", "PlayAnimOnce girl 13 1 0.3 0.3 0",
                                                      "PlaySfx Edge_Out_of"}));
        // After 0.3 s the nervous loop; while animation 13 plays she stays.
        log.Clear();
        Frames(5);
        EXPECT_EQ(girl->mDefState, cProp::DEFENCE_RECOVERING);
        EXPECT_EQ(Doings(), (std::vector<std::string>{"FadeOutAnim girl 11 0", "PlayAnimLoop girl 6 1 0"}));

        End(13);
        Frames(1);
        EXPECT_EQ(girl->mDefState, row.state);
        Frames(1);
        EXPECT_EQ(girl->mLoopAnim, row.loop);
        End(girl->mOneShotAnim);
    }
}

TEST_F(cDefendedCharacterTest, RecoveringWhileStillLowFrightensHerAgain) {
    Frighten();
    girl->SetHealth(500.0f);
    Frames(1);
    ASSERT_EQ(girl->mDefState, cProp::DEFENCE_RECOVERING);
    // Hurt again before she is up: nothing while animation 13 plays, then back into fright.
    girl->SetHealth(60.0f);
    Frames(2);
    EXPECT_EQ(girl->mDefState, cProp::DEFENCE_RECOVERING);
    log.Clear();
    End(13);
    Frames(1);
    EXPECT_EQ(girl->mDefState, cProp::DEFENCE_BECOMING_FRIGHTENED);
    EXPECT_EQ(Doings(), (std::vector<std::string>{"FadeOutAnim girl 13 0.3", "PlayAnimOnce girl 10 1 0.3 0 0.01",
                                                  "PlaySfx Edge_Into"}));
}

TEST_F(cDefendedCharacterTest, SheSpeaksByHerHealthEveryFiveToTenSeconds) {
    struct Row {
        float percent;
        const char* voice;                      // null: silent
    };
    const Row rows[] = {
        {8.0f, nullptr},  {10.0f, nullptr}, {35.0f, "PlaySfx VoiceGirlLowHealth"},
        {60.0f, "PlaySfx VoiceGirlLowHealth"}, {61.0f, "PlaySfx VoiceGirlHighHealth"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.percent);
        log.Clear();
        SetPercent(row.percent);
        girl->mVoiceTimer = 0.05f;
        girl->GirlfriendVoice(0.04f);           // not yet below 0
        EXPECT_EQ(Count("PlaySfx"), 0u);
        girl->GirlfriendVoice(0.04f);
        EXPECT_EQ(log.Starting("PlaySfx"),
                  row.voice != nullptr ? std::vector<std::string>{row.voice} : std::vector<std::string>{});
        EXPECT_GE(girl->mVoiceTimer, 5.0f);
        EXPECT_LE(girl->mVoiceTimer, 10.0f);
    }
}

TEST_F(cDefendedCharacterTest, LoopCuesPlayOnceWhenTheLoopPassesThemAndNotAcrossAWrapPastThem) {
    struct Row {
        const char* name;
        std::vector<float> times;               // the relaxed loop's time, frame by frame
        std::vector<std::string> sounds;
    };
    const Row rows[] = {
        {"7.9 to 8.1", {7.9f, 8.1f}, {"PlaySfx BubblePop"}},
        {"7.9 to 8.1 and on", {7.9f, 8.1f, 8.3f, 8.5f}, {"PlaySfx BubblePop"}},
        {"a wrap from 8.5 to 0.2", {8.5f, 0.2f}, {}},
        {"5.5 to 5.7", {5.5f, 5.7f}, {"PlaySfx BlowBubble"}},
        {"a wrap from 7.9 to 0.2", {7.9f, 0.2f}, {"PlaySfx BubblePop"}},
        {"exactly on the cue", {7.9f, 8.0f, 8.1f}, {}},
        {"the first frame of a loop only notes its time", {8.1f}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        girl->mCueValid = 0;
        girl->mIdleTimer = 100.0f;
        for (float t : row.times) {
            FrameAt(1, t);
        }
        EXPECT_EQ(log.Starting("PlaySfx"), row.sounds);
        log.Clear();
    }
    // A loop that does not play cues nothing.
    roles.characterModels.animTimes.erase(1);
    girl->mCueValid = 0;
    Frames(3);
    EXPECT_FALSE(girl->mCueValid);
}

TEST_F(cDefendedCharacterTest, AfterTheDeathAnimationSheIsDestroyedAndTheRulesHearItEveryFrame) {
    girl->SetHealth(0.0f);
    Frames(1);
    EXPECT_EQ(girl->mDefState, cProp::DEFENCE_DYING);
    EXPECT_EQ(Doings(), (std::vector<std::string>{"FadeOutAnim girl 2 0.3", "PlayAnimOnce girl 14 1 0.3 0 0.01",
                                                  "PlaySfx GirlfriendDeath"}));
    // While it plays, nothing more.
    log.Clear();
    Frames(5);
    EXPECT_FALSE(girl->IsDestroyed());
    EXPECT_EQ(Count("SendSessionMessage"), 0u);

    End(14);
    Frames(3);
    EXPECT_TRUE(girl->IsDestroyed());
    EXPECT_EQ(log.Starting("SendSessionMessage"), std::vector<std::string>(3, "SendSessionMessage 11 0"));

    // The death is final: health given back changes nothing.
    log.Clear();
    girl->SetHealth(900.0f);
    Frames(2);
    EXPECT_EQ(girl->mDefState, cProp::DEFENCE_DYING);
    EXPECT_EQ(Count("PlayAnim"), 0u);
    EXPECT_EQ(Count("SendSessionMessage"), 2u);
}

TEST_F(cDefendedCharacterTest, DeathEffectsComeOnlyFromJointsTheModelHas) {
    // Without the blood pool (no zombie manager) no joint is asked and no effect held; the burst's timer
    // still runs.
    roles.characterModels.namedNodes[46] = PVector3(5.0f, 0.5f, 5.0f);
    girl->StartDefenceEffects();
    for (cEffectInstance* effect : girl->mDeathEffects) {
        EXPECT_EQ(effect, nullptr);
    }
    EXPECT_FLOAT_EQ(girl->mDeathEffectTimer, 0.2f);
    EXPECT_EQ(Count("GetNamedNodePosition"), 0u);
}

TEST_F(cDefendedCharacterTest, TheHitVoiceKeepsOneSoundPitchedByTheHealthLeft) {
    // Blast hits (a chain mark on her, 0.3 of the damage): the voice starts once and is pitched by the health
    // left after the hit, then started again on each hit while its handle holds.
    struct Row {
        float healthBefore;
        float parameter;
    };
    const Row rows[] = {{1200.0f, 2.5f}, {800.0f, 1.5f}, {400.0f, 0.5f}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.healthBefore);
        girl->SetHealth(row.healthBefore);
        girl->SetChain(1);
        (void)girl->OnHit(100.0f, nullptr, 0, true, false, 0, 0);
    }
    EXPECT_EQ(log.calls, (std::vector<std::string>{"PlaySound GirlFriendHit", "SetSoundParameter 2.5", "StartSound",
                                                   "SetSoundParameter 1.5", "StartSound", "SetSoundParameter 0.5",
                                                   "StartSound"}));
    EXPECT_TRUE(girl->mHitSound.IsValid());

    // The sound ended (its record cleared): the next hit starts a new one.
    log.Clear();
    game.voice.Clear();
    girl->SetChain(1);
    (void)girl->OnHit(100.0f, nullptr, 0, true, false, 0, 0);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"PlaySound GirlFriendHit", "SetSoundParameter 0.5", "StartSound"}));
    // A hit that takes her health stays for her death: she is not freed.
    girl->SetChain(1);
    (void)girl->OnHit(10000.0f, nullptr, 0, true, false, 0, 0);
    EXPECT_EQ(girl->GetHealth(), 0.0f);
    EXPECT_EQ(manager.GetDefence().Get(), girl);
    EXPECT_TRUE(manager.GetDefence().IsValid());
}

TEST_F(cDefendedCharacterTest, AKickedTeddyRestartsItsKickClipSlowedButOtherPropsDoNot) {
    cPropSeam seam(manager);
    const cPoolHandle<cProp> teddy = manager.SpawnProp(PROP_KICKABLE_DEFENCE_OBJECT, PVector3(9.0f, 0.0f, 9.0f), 1,
                                                       PVector3(0.0f));
    ASSERT_NE(teddy.record, nullptr);
    log.Clear();
    seam.KickProp(&teddy.Get()->state);                 // no model of its own: the sound alone
    seam.KickProp(&girl->state);
    EXPECT_EQ(log.calls, (std::vector<std::string>{"PlaySfx ZombieKicked", "PlaySfx ZombieKicked"}));

    log.Clear();
    teddy.Get()->mpModel = &body;
    seam.KickProp(&teddy.Get()->state);
    teddy.Get()->mpModel = nullptr;
    EXPECT_EQ(log.calls, (std::vector<std::string>{"PlaySfx ZombieKicked", "FadeOutAnim girl 1 0",
                                                   "SyncAnimTime girl 0.75 0", "PlayAnimOnce girl 1 1 0 0 0"}));
}

} // namespace
