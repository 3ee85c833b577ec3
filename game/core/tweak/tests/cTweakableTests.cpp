/*
 * Checks tweakables and their registry against a table of expected defaults, literal hash values
 * and captured print output. Each test fills a registry of its own, so counts and buckets start
 * from nothing, but the core tweakables it points to are globals whose values and locks outlive
 * the test. The check of the defaults therefore stands first, ahead of the tests that write to
 * those globals. The lock test and the reset test begin with ResetAll(true), which restores values
 * and leaves earlier locks in place.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "game/core/tweak/cCoreTweakables.h"
#include "game/core/tweak/cTweakableRegistry.h"
#include "testing/PrintCapture.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

namespace {

// Counts line ends, not lines of text: a last line without '\n' adds nothing.
int TweakLines(const std::string& text) {
    int lines = 0;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

// Builds the table on the heap, because its 7000 slots (350 buckets of 20) are a lot for a stack
// frame. The check inside is EXPECT_TRUE since a fatal gtest assertion may only stand in a
// function returning void; a refusal is reported and the test goes on with what was registered.
std::unique_ptr<cTweakableRegistry> CoreRegistry() {
    auto registry = std::make_unique<cTweakableRegistry>();
    EXPECT_TRUE(RegisterCoreTweakables(*registry));
    return registry;
}

// Every tweakable of the game core with its type and default, as the game's design lists them.
struct Default {
    const char* name;
    cTweakable::eType type;
    // One double serves three types: ExpectDefault converts it to int32_t or float, or compares it
    // with 0, according to type.
    double value;               // integers, floats and booleans (0 or 1)
    const char* text;           // strings
};
const cTweakable::eType I = cTweakable::INT, F = cTweakable::FLOAT, B = cTweakable::BOOL, S = cTweakable::STRING;
// Rows must stand in the order of CORE_TWEAKABLES, because the first test pairs the two by index.
// A string row leaves value at 0 and is judged by text; the other rows leave text null.
const Default DEFAULTS[] = {
    {"bNextTutorial", B, 0, nullptr}, {"acNextTutorialScript", S, 0, ""}, {"fLevelIncTime", F, 10.0, nullptr},
    {"fMaxPlayTime", F, 0.0, nullptr}, {"iNumOfPlayers", I, 1, nullptr}, {"iGameplayMode", I, 0, nullptr},
    {"iBronzeScore", I, 10000, nullptr}, {"iSilverScore", I, 15000, nullptr}, {"iGoldScore", I, 20000, nullptr},
    {"iDevScore", I, 25000, nullptr}, {"iStartDynamite", I, 0, nullptr}, {"bDebugCounter", B, 0, nullptr},
    {"acLevelMusic", S, 0, "Track1"}, {"iLevelCounter", I, 0, nullptr}, {"iLevelCounterStart", I, 0, nullptr},
    {"iZombiePenGridPosX", I, -1, nullptr}, {"iZombiePenGridPosY", I, -1, nullptr},
    {"bIsDefenceObjectGoingToSpawn", B, 0, nullptr}, {"fDelayStartVoicePlayer1", F, 0.5, nullptr},
    {"fDelayStartVoicePlayer2", F, 0.5, nullptr}, {"acStartVoiceCharacter1", S, 0, ""},
    {"acStartVoiceCharacter2", S, 0, ""}, {"kfPlayerRespawnTimer", F, 0.5, nullptr},
    {"fVersusCameraTime", F, 1.0, nullptr}, {"bIsChallenge", B, 0, nullptr}, {"bIsTutorial", B, 0, nullptr},
    {"kfDefensePosX", F, 33.0, nullptr}, {"kfDefensePosY", F, 0.0, nullptr}, {"kfDefensePosZ", F, 15.0, nullptr},
    {"fDefenseObjectRotation", F, 0.0, nullptr}, {"bIsDefenseObjectKickable", B, 1, nullptr},
    {"sGridDataPath", S, 0, "NONE"}, {"sGridAssetsPath", S, 0, "NONE"}, {"acLightMapFile", S, 0, ""},
    {"iUIWorldLevelCounter", I, 0, nullptr}, {"Survival", I, 0, nullptr},
    {"bEnabledDanceSwitch", B, 0, nullptr}, {"bEnabledBombingRunSwitch", B, 0, nullptr},
    {"bEnabledLaserSwitch", B, 0, nullptr}, {"kbEnabledGodRaySwitch", B, 0, nullptr},
    {"kbEnabledUFOSwitch", B, 0, nullptr}, {"kbEnabledRainSwitch", B, 0, nullptr},
    {"kbEnabledTeleporterSwitch", B, 0, nullptr}, {"kbEnabledReactorLasersSwitch", B, 0, nullptr},
    {"kbEnabledWrathOfRaijinSwitch", B, 0, nullptr}, {"kbEnabledSakuraBlossomSwitch", B, 0, nullptr},
    {"fSwitchX", F, 34.0, nullptr}, {"fSwitchZ", F, 22.0, nullptr},
    {"kiSilver_Art_ConceptChars", I, 2, nullptr}, {"kiSilver_Vision_BlackAndWhite", I, 4, nullptr},
    {"kiSilver_Art_CharRenders", I, 8, nullptr}, {"kiSilver_Vision_TakeOnMe", I, 12, nullptr},
    {"kiSilver_Art_ConceptZombies", I, 16, nullptr}, {"kiSilver_Music_Dance", I, 20, nullptr},
    {"kiSilver_Art_ConceptLevels", I, 24, nullptr}, {"kiSilver_Vision_Sepia", I, 28, nullptr},
    {"kiGold_Art_ConceptWeapons", I, 4, nullptr}, {"kiGold_Bios", I, 8, nullptr},
    {"kiGold_Art_ConceptSuper", I, 12, nullptr}, {"kiGold_Vision_Night", I, 16, nullptr},
    {"kiGold_Art_ConceptProps", I, 20, nullptr}, {"kiGold_Music_Tracks", I, 24, nullptr},
    {"kiGold_Vision_Comic", I, 28, nullptr},
    {"bTutorialKillCount", B, 0, nullptr}, {"bTutorialComboCount", B, 0, nullptr},
    {"bTutorialRemoteExp", B, 0, nullptr}, {"bTutorialBatKills", B, 0, nullptr},
    {"iKillCountTarget", I, 100, nullptr}, {"iComboCountTarget", I, 2, nullptr}, {"iRemoteExpTarget", I, 5, nullptr},
    {"iBatKillTarget", I, 25, nullptr}, {"kiTutorialNumber", I, 1, nullptr}, {"bTutorialEnd", B, 0, nullptr},
    {"iCameraPlayerFollowAmmount", I, 80, nullptr}, {"fCameraBoundaryLeft", F, 7.0, nullptr},
    {"fCameraBoundaryRight", F, 11.0, nullptr}, {"fCameraBoundaryTop", F, 40.0, nullptr},
    {"fCameraBoundaryBottom", F, 9.0, nullptr}, {"fStartPosX", F, 42.0, nullptr}, {"fStartPosY", F, 12.0, nullptr},
    {"fStartPosZ", F, 33.0, nullptr}, {"fStartLookAtX", F, 42.0, nullptr}, {"fStartLookAtY", F, 0.0, nullptr},
    {"fStartLookAtZ", F, 33.0, nullptr}, {"fFinishPosX", F, 42.0, nullptr}, {"fFinishPosY", F, 12.0, nullptr},
    {"fFinishPosZ", F, 33.0, nullptr}, {"fFinishLookAtX", F, 42.0, nullptr}, {"fFinishLookAtY", F, 0.0, nullptr},
    {"fFinishLookAtZ", F, 33.0, nullptr}, {"kbRainForever", B, 0, nullptr},
};

// Compares one tweakable with its row, reading only the field that belongs to the row's type. The
// trace adds the row's name to each failure, which would otherwise point at the same few lines for
// every tweakable.
void ExpectDefault(const cTweakable& tweakable, const Default& row) {
    SCOPED_TRACE(row.name);
    EXPECT_STREQ(tweakable.GetName(), row.name);
    // Fatal, because the switch below would read the wrong field if the types differed. It leaves
    // only this helper; the caller's loop goes on to the next row.
    ASSERT_EQ(tweakable.GetType(), row.type);
    EXPECT_FALSE(tweakable.IsLocked());
    switch (row.type) {
    case cTweakable::INT:
        EXPECT_EQ(tweakable.GetInt(), (int32_t)row.value);
        break;
    case cTweakable::FLOAT:
        // Narrowed to float first, so that both sides carry the same rounding and can be compared
        // exactly.
        EXPECT_EQ(tweakable.GetFloat(), (float)row.value);
        break;
    case cTweakable::BOOL:
        EXPECT_EQ(tweakable.GetBool(), row.value != 0);
        break;
    case cTweakable::STRING:
        EXPECT_STREQ(tweakable.GetString(), row.text);
        break;
    }
}

// Before anything registers them the objects hold their defaults; registered, the registry finds each by name.
TEST(cTweakableTest, EveryCoreTweakableHasItsNameTypeAndDefault) {
    // Must be fatal: the loop uses one index for both arrays, and a shorter DEFAULTS would be read
    // past its end.
    ASSERT_EQ(CORE_TWEAKABLE_COUNT, (int)std::size(DEFAULTS));
    for (int i = 0; i < CORE_TWEAKABLE_COUNT; ++i) {
        ExpectDefault(*CORE_TWEAKABLES[i], DEFAULTS[i]);
    }
    EXPECT_EQ(tweak::iLevelCounter.GetInt(), 0);
    EXPECT_STREQ(tweak::acLevelMusic.GetString(), "Track1");
    EXPECT_TRUE(tweak::bIsDefenseObjectKickable.GetBool());

    auto registry = CoreRegistry();
    for (const Default& row : DEFAULTS) {
        const cTweakable* found = registry->Find(row.name);
        // Stops the test on a missing name, since the next line dereferences the pointer.
        ASSERT_NE(found, nullptr) << row.name;
        ExpectDefault(*found, row);
    }
}

// The program's fixed list of registration calls: each name once, no bucket past its 20 slots.
TEST(cTweakableTest, TheProgramsListRegistersEveryNameOnceWithRoomInEveryBucket) {
    const cTweakableRegistration program[] = {RegisterCoreTweakables};
    auto registry = std::make_unique<cTweakableRegistry>();
    VRDX::Testing::PrintCapture capture;
    EXPECT_TRUE(RegisterTweakables(*registry, program, (int)std::size(program)));
    // Register prints a line when a bucket is full but says nothing about a duplicate name, so the
    // empty output speaks only for the buckets; the answer and the count below cover the rest.
    EXPECT_EQ(capture.output, "");
    EXPECT_EQ(registry->GetCount(), CORE_TWEAKABLE_COUNT);
    int fullest = 0;
    int total = 0;
    for (int bucket = 0; bucket < cTweakableRegistry::BUCKET_COUNT; ++bucket) {
        fullest = std::max(fullest, registry->GetBucketUsage(bucket));
        // The sum over all buckets must equal the count, which ties the used marks in the slots to
        // mCount.
        total += registry->GetBucketUsage(bucket);
    }
    EXPECT_LE(fullest, cTweakableRegistry::BUCKET_SIZE);
    EXPECT_EQ(total, CORE_TWEAKABLE_COUNT);
}

// The subsystems' calls after the core's: in subsystem order, a missing subsystem skipped, every call run even
// after one refused, and the refusal answered.
std::string& CallOrder() {
    // Registration calls are plain function pointers and cannot carry state, so the samples record
    // their turn in this shared string. It lives as long as the program, and a test has to clear
    // it before relying on its content.
    static std::string order;
    return order;
}
cTweakable iPlayerSample("iPlayerSample", (int32_t)1);
cTweakable iWorldSample("iWorldSample", (int32_t)2);
bool RegisterPlayerSample(cTweakableRegistry& registry) {
    CallOrder() += "players ";
    return registry.Register(&iPlayerSample);
}
// Refuses without registering anything. It stands between the two samples that succeed, so a
// runner that stopped at the first refusal would never reach the world call.
bool RegisterZombieSample(cTweakableRegistry&) {
    CallOrder() += "zombies ";
    return false;
}
bool RegisterWorldSample(cTweakableRegistry& registry) {
    CallOrder() += "world ";
    return registry.Register(&iWorldSample);
}

TEST(cTweakableTest, SubsystemCallsRunInSubsystemOrderSkippingTheMissing) {
    auto registry = CoreRegistry();
    cSubsystemTweakables calls;
    // All four members are null by default, so each is skipped and the answer is true with nothing
    // added.
    EXPECT_TRUE(RegisterSubsystemTweakables(*registry, calls));     // none there yet
    EXPECT_EQ(registry->GetCount(), CORE_TWEAKABLE_COUNT);

    // Filled in the reverse of the running order, so the expected string can come only from the
    // order fixed in RegisterSubsystemTweakables and not from the order of assignment.
    calls.world = RegisterWorldSample;
    calls.zombies = RegisterZombieSample;
    calls.players = RegisterPlayerSample;
    CallOrder().clear();
    EXPECT_FALSE(RegisterSubsystemTweakables(*registry, calls));
    EXPECT_EQ(CallOrder(), "players zombies world ");
    EXPECT_EQ(registry->Find("iWorldSample"), &iWorldSample);
    // Two more, not three: the players and world calls each add one sample, the zombies call adds
    // none.
    EXPECT_EQ(registry->GetCount(), CORE_TWEAKABLE_COUNT + 2);
}

TEST(cTweakableTest, BucketsFoldCaseAndMatchesDoNot) {
    // h = length, then (h << 4) ^ lower(c) ^ (h >> 28) per byte; bucket h mod 350.
    const struct {
        const char* name;
        uint32_t hash;
        int bucket;
    } cases[] = {
        {"iLevelCounter", 0xa53c3021u, 321}, {"ilevelcounter", 0xa53c3021u, 321}, {"acLevelMusic", 0x3a05051u, 269},
        {"Survival", 0x4250e073u, 145},      {"a", 0x71u, 113},                   {"", 0u, 0},
    };
    for (const auto& c : cases) {
        // The bucket is the whole unsigned hash modulo 350: 0x71 is 113 and stays 113, while
        // 0x3a05051 is 60837969 and leaves 269. The empty name has length 0 and no bytes, so its
        // hash is 0.
        EXPECT_EQ(cTweakableRegistry::Hash(c.name), c.hash) << c.name;
        EXPECT_EQ(cTweakableRegistry::Bucket(c.name), c.bucket) << c.name;
    }
    auto registry = CoreRegistry();
    EXPECT_EQ(registry->Find("iLevelCounter"), &tweak::iLevelCounter);
    // These two spellings reach the very bucket that holds iLevelCounter and are turned away by
    // the exact comparison there, not by an empty bucket.
    EXPECT_EQ(registry->Find("ilevelcounter"), nullptr);
    EXPECT_EQ(registry->Find("ILEVELCOUNTER"), nullptr);
    EXPECT_EQ(registry->Find("iLevelCounte"), nullptr);
    // Answered before hashing, as Hash would call strlen on the null pointer.
    EXPECT_EQ(registry->Find(nullptr), nullptr);
}

TEST(cTweakableTest, TheFirstRegistrationOfANameWins) {
    auto registry = CoreRegistry();
    // Static, so the object lasts longer than the registry that might keep its address. Its
    // default of 99 plays no part in the checks, which compare addresses.
    constinit static cTweakable impostor("iLevelCounter", 99);
    EXPECT_FALSE(registry->Register(&impostor));
    EXPECT_EQ(registry->Find("iLevelCounter"), &tweak::iLevelCounter);
    EXPECT_EQ(registry->GetCount(), CORE_TWEAKABLE_COUNT);
    // Registering the same object again is refused too: Register compares names and does not look
    // at whether the pointer is the one it already holds.
    EXPECT_FALSE(registry->Register(&tweak::iLevelCounter));
    EXPECT_EQ(registry->GetCount(), CORE_TWEAKABLE_COUNT);
    // A name differing only in case is another tweakable of the same bucket.
    constinit static cTweakable lower("ilevelcounter", 7);
    // Accepted because Find uses an exact comparison; the new slot is chained behind the one of
    // iLevelCounter, and both names must stay reachable afterwards.
    EXPECT_TRUE(registry->Register(&lower));
    EXPECT_EQ(registry->Find("ilevelcounter"), &lower);
    EXPECT_EQ(registry->Find("iLevelCounter"), &tweak::iLevelCounter);
}

TEST(cTweakableTest, ATwentyFirstNameInOneBucketIsRefusedWithOneLine) {
    // Names that share one bucket, found by the bucket function itself.
    std::vector<std::string> names;
    // Collects 21 names, one more than a bucket holds. Searching with Bucket instead of listing
    // names keeps the test valid if the hash changes.
    for (int i = 0; names.size() < 21; ++i) {
        std::string name = join("t", i);
        if (cTweakableRegistry::Bucket(name.c_str()) == 17) {
            names.push_back(name);
        }
    }
    // The inherited constructors store only the pointer to the name. The names must therefore be
    // complete before the first tweakable is made and must outlive them all, as growing the vector
    // could move the strings.
    struct Tweakable final : cTweakable {
        using cTweakable::cTweakable;
    };
    std::deque<Tweakable> tweakables; // made in place: a tweakable neither moves nor copies
    auto registry = std::make_unique<cTweakableRegistry>();
    VRDX::Testing::PrintCapture capture;
    for (size_t i = 0; i < names.size(); ++i) {
        // The cast picks the integer constructor; a size_t would convert equally well to int32_t,
        // float or bool and make the call ambiguous. Adding at the end of a deque leaves earlier
        // elements where they are, so the addresses already registered stay valid.
        tweakables.emplace_back(names[i].c_str(), (int32_t)i);
        // Indices 0 to 19 fill the bucket and must be accepted; index 20 is the one refused.
        EXPECT_EQ(registry->Register(&tweakables.back()), i < 20) << i;
    }
    EXPECT_EQ(TweakLines(capture.output), 1) << capture.output;
    EXPECT_NE(capture.output.find(names[20]), std::string::npos);
    EXPECT_EQ(registry->GetBucketUsage(17), 20);
    EXPECT_EQ(registry->GetCount(), 20);
    EXPECT_EQ(registry->Find(names[19].c_str()), &tweakables[19]);     // the chain reaches the last slot
    // The refused tweakable still exists in the deque, but no slot points to it.
    EXPECT_EQ(registry->Find(names[20].c_str()), nullptr);
    EXPECT_EQ(registry->GetBucketUsage(18), 0);                             // the next bucket is untouched
}

TEST(cTweakableTest, SettersByNameRespectTheLockAndWriteOnlyTheirOwnField) {
    auto registry = CoreRegistry();
    registry->ResetAll(true);
    // A forced reset restores values and leaves locks alone, so the lock is cleared by hand;
    // otherwise the writes without lock below could answer true and change nothing.
    tweak::kfDefensePosX.SetLocked(false);

    EXPECT_FALSE(registry->SetIntByName("iNoSuchTweakable", 5, false));
    // Upper case leads to the bucket of acLevelMusic, but no name there matches exactly, so the
    // answer is false even with lock set.
    EXPECT_FALSE(registry->SetStringByName("ACLEVELMUSIC", "Track9", true));

    // An integer write on a float tweakable changes its integer field only.
    EXPECT_TRUE(registry->SetIntByName("kfDefensePosX", 5, false));
    EXPECT_EQ(tweak::kfDefensePosX.GetInt(), 5);
    EXPECT_EQ(tweak::kfDefensePosX.GetFloat(), 33.0f);
    EXPECT_TRUE(registry->AddFloatByName("kfDefensePosX", 1.5f, false));
    // The addition starts from the float field, still at its default: 33.0 + 1.5 = 34.5, untouched
    // by the integer 5 written before.
    EXPECT_EQ(tweak::kfDefensePosX.GetFloat(), 34.5f);

    // Locked by one write; a write without lock then answers true and changes nothing; with lock it writes.
    EXPECT_TRUE(registry->SetIntByName("iGoldScore", 30000, true));
    EXPECT_TRUE(tweak::iGoldScore.IsLocked());
    // True here means that the name is known, not that the value changed; the 30000 below shows
    // the write was held back.
    EXPECT_TRUE(registry->SetIntByName("iGoldScore", 1, false));
    EXPECT_TRUE(registry->AddIntByName("iGoldScore", 1, false));
    EXPECT_EQ(tweak::iGoldScore.GetInt(), 30000);
    EXPECT_TRUE(tweak::iGoldScore.IsLocked());
    EXPECT_TRUE(registry->SetIntByName("iGoldScore", 40000, true));
    EXPECT_EQ(tweak::iGoldScore.GetInt(), 40000);

    // A write that is allowed stores its lock flag, which also unlocks.
    EXPECT_TRUE(registry->SetBoolByName("bIsChallenge", true, true));
    EXPECT_TRUE(tweak::bIsChallenge.IsLocked());
    // Called on the object itself, so no lock check stands in the way: the value is written and
    // the flag becomes false.
    tweak::bIsChallenge.SetBool(false, false);
    EXPECT_FALSE(tweak::bIsChallenge.IsLocked());

    // Integer additions wrap round instead of overflowing.
    tweak::iLevelCounter.SetInt(INT32_MAX, false);
    // Added as unsigned numbers, 0x7fffffff + 2 is 0x80000001, which reads as INT32_MIN + 1 when
    // signed.
    EXPECT_TRUE(registry->AddIntByName("iLevelCounter", 2, false));
    EXPECT_EQ(tweak::iLevelCounter.GetInt(), INT32_MIN + 1);

    // A text write on a tweakable without text stores only the lock.
    EXPECT_TRUE(registry->SetStringByName("iStartDynamite", "12", true));
    EXPECT_EQ(tweak::iStartDynamite.GetInt(), 0);
    EXPECT_STREQ(tweak::iStartDynamite.GetString(), "");
    EXPECT_TRUE(tweak::iStartDynamite.IsLocked());
}

TEST(cTweakableTest, ResetAllKeepsLockedValuesUnlessForcedAndNeverUnlocks) {
    auto registry = CoreRegistry();
    registry->ResetAll(true);
    // Written with lock true, so the value goes in whether or not an earlier test left the
    // tweakable locked.
    ASSERT_TRUE(registry->SetIntByName("iNumOfPlayers", 2, true));
    ASSERT_TRUE(registry->SetStringByName("acLevelMusic", "Track7", true));
    ASSERT_TRUE(registry->SetIntByName("iStartDynamite", 3, false));
    ASSERT_TRUE(registry->SetFloatByName("iStartDynamite", 2.5f, false));

    // Without force the locked tweakables are passed over, so the player count stays 2 and the
    // music stays "Track7".
    registry->ResetAll(false);
    EXPECT_EQ(tweak::iNumOfPlayers.GetInt(), 2);
    EXPECT_STREQ(tweak::acLevelMusic.GetString(), "Track7");
    EXPECT_EQ(tweak::iStartDynamite.GetInt(), 0);
    EXPECT_EQ(tweak::iStartDynamite.GetFloat(), 0.0f);     // every field back to its default

    // With force the lock is not consulted and both return to their defaults, 1 and "Track1".
    registry->ResetAll(true);
    EXPECT_EQ(tweak::iNumOfPlayers.GetInt(), 1);
    EXPECT_STREQ(tweak::acLevelMusic.GetString(), "Track1");
    // Reset does not touch the lock flag, so both are still locked after the forced pass.
    EXPECT_TRUE(tweak::iNumOfPlayers.IsLocked());
    EXPECT_TRUE(tweak::acLevelMusic.IsLocked());
}

TEST(cTweakableTest, TextsKeepAtMost255Characters) {
    auto registry = CoreRegistry();
    const std::string long300(300, 'q');
    // 300 characters are cut to 255, and the terminating zero takes the last of the 256 bytes.
    EXPECT_TRUE(registry->SetStringByName("sGridDataPath", long300.c_str(), false));
    EXPECT_EQ(std::string(tweak::sGridDataPath.GetString()), std::string(255, 'q'));
    // The source begins 250 characters into a 255-character text, which leaves five to copy to the
    // front of the same buffer. The zero written at index 5 ends the new text ahead of the old
    // characters behind it.
    tweak::sGridDataPath.SetString(tweak::sGridDataPath.GetString() + 250, false);     // from its own text
    EXPECT_STREQ(tweak::sGridDataPath.GetString(), "qqqqq");
    // Copies all 256 bytes of the default, so nothing of the longer text is left behind.
    tweak::sGridDataPath.Reset();
    EXPECT_STREQ(tweak::sGridDataPath.GetString(), "NONE");

    constexpr const char* LONG_DEFAULT =
        "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
        "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
        "01234567890123456789012345678901234567890123456789012345678901234567890123456789";
    // The constructor stops copying after index 254, and the zero that ends the text is the one
    // from the array's initialiser. Value and default are cut at the same place, so both measure
    // 255.
    constinit static cStringTweakable longDefault("acLong", LONG_DEFAULT);
    EXPECT_EQ(std::strlen(longDefault.GetString()), 255u);
    EXPECT_EQ(std::strlen(longDefault.GetStringDefault()), 255u);
}

} // namespace
