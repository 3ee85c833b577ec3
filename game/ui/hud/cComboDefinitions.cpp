/*
 * Turns a fixed table of nine rows, one per combo kind, into the definitions a combo panel works
 * from, and turns counts of rewards into medals. FillComboDefinitions reads the tweakables at the
 * moment of the call, so a value changed later reaches a panel only when its definitions are
 * filled again. RecordComboReward works on the profile instead: it raises the kind's counter and
 * lets ComboMedalForCount judge the result. The kind number indexes the text numbers, the rows and
 * the definitions alike, so their orders must agree.
 */
#include "game/ui/hud/cComboDefinitions.h"

#include "game/core/save/cProfile.h"
#include "game/ui/cUIImageLists.h"
#include "game/ui/cUIResources.h"
#include "game/ui/cUITweakables.h"
#include "toolkit/Game/Framework/Utilities/Strings/cTkStringTable.h"

// Kinds 1 and 2 share text 140, so both bats go by the same name.
const uint32_t COMBO_NAME_TEXTS[COMBO_KIND_COUNT] = {725, 140, 140, 506, 69, 477, 663, 887, 343};

namespace {

// One kind's row: its tweakables, its icon and its reward badge.
struct cComboKindRow {
    // The row points at tweakables instead of holding numbers, so a later fill picks up their
    // current values.
    cTweakable* bonusScore;
    cTweakable* rewardScore;
    cTweakable* target;
    cTweakable* decay;
    cTweakable* addTime;
    // An image row number, turned into a texture only when the definitions are filled and
    // resources are at hand.
    int32_t iconRow;
    int32_t rewardRow;
};

// The rows stand in eComboKind order because the fill indexes them by kind. Both bats use the
// badge combo_bat.dds but have their own icons and tweakables.
const cComboKindRow COMBO_KIND_ROWS[COMBO_KIND_COUNT] = {
    {&tweak::iBonusScoreKillCount, &tweak::iComboRewardScoreKillCount, &tweak::fComboMaxTimeTargetKillCount,
     &tweak::fDecayTimeKillCount, &tweak::fComboAddTimeKillCount, UIImageRow("kill_icon.dds"),
     UIImageRow("combo_kill_count.dds")},
    {&tweak::iBonusScoreBaseballBat, &tweak::iComboRewardScoreBaseballBat,
     &tweak::fComboMaxTimeTargetBaseballBat,
     &tweak::fDecayTimeBaseballBat, &tweak::fComboAddTimeBaseballBat, UIImageRow("baseball_bat_icon.dds"),
     UIImageRow("combo_bat.dds")},
    {&tweak::iBonusScoreCricketBat, &tweak::iComboRewardScoreCricketBat,
     &tweak::fComboMaxTimeTargetCricketBat,
     &tweak::fDecayTimeCricketBat, &tweak::fComboAddTimeCricketBat, UIImageRow("cricket_bat_icon.dds"),
     UIImageRow("combo_bat.dds")},
    {&tweak::iBonusScoreChainsaw, &tweak::iComboRewardScoreChainsaw, &tweak::fComboMaxTimeTargetChainsaw,
     &tweak::fDecayTimeChainsaw, &tweak::fComboAddTimeChainsaw, UIImageRow("chainsaw_icon.dds"),
     UIImageRow("combo_chainsaw.dds")},
    {&tweak::iBonusScoreGatling, &tweak::iComboRewardScoreGatling, &tweak::fComboMaxTimeTargetGatling,
     &tweak::fDecayTimeGatling, &tweak::fComboAddTimeGatling, UIImageRow("gatling_gun_icon.dds"),
     UIImageRow("combo_gatling_gun.dds")},
    {&tweak::iBonusScoreLawnmower, &tweak::iComboRewardScoreLawnmower, &tweak::fComboMaxTimeTargetLawnmower,
     &tweak::fDecayTimeLawnmower, &tweak::fComboAddTimeLawnmower, UIImageRow("lawnmower_icon.dds"),
     UIImageRow("combo_lawnmower.dds")},
    {&tweak::iBonusScorePistol, &tweak::iComboRewardScorePistol, &tweak::fComboMaxTimeTargetPistol,
     &tweak::fDecayTimePistol, &tweak::fComboAddTimePistol, UIImageRow("pistol_icon.dds"),
     UIImageRow("combo_pistol.dds")},
    {&tweak::iBonusScoreShotgun, &tweak::iComboRewardScoreShotgun, &tweak::fComboMaxTimeTargetShotgun,
     &tweak::fDecayTimeShotgun, &tweak::fComboAddTimeShotgun, UIImageRow("shotgun_icon.dds"),
     UIImageRow("combo_shotgun.dds")},
    {&tweak::iBonusScoreUzi, &tweak::iComboRewardScoreUzi, &tweak::fComboMaxTimeTargetUzi,
     &tweak::fDecayTimeUzi,
     &tweak::fComboAddTimeUzi, UIImageRow("Uzi_icon.dds"), UIImageRow("combo_uzi.dds")},
};

// UIImageRow is evaluated while compiling, so a negative row for one of these names stops the
// build.
static_assert(UIImageRow("kill_icon.dds") >= 0 && UIImageRow("Uzi_icon.dds") >= 0 &&
                  UIImageRow("combo_uzi.dds") >= 0 && UIImageRow("combo_kill_count.dds") >= 0,
              "the combo images are HUD images");

} // namespace

void CopyComboName(char16_t (&out)[cComboDefinition::NAME_UNITS], const char16_t* name) {
    int32_t n = 0;
    if (name != nullptr) {
        // The bound leaves room for the terminator: of a name of 70 units, units 0 to 62 are
        // copied and the zero goes to index 63.
        for (; n < cComboDefinition::NAME_UNITS - 1 && name[n] != 0; ++n) {
            out[n] = name[n];
        }
    }
    out[n] = 0;
}

void FillComboDefinitions(cComboDefinition (&definitions)[COMBO_KIND_COUNT], const cUIResources* resources,
                          cTkStringTable* strings) {
    for (int32_t kind = 0; kind < COMBO_KIND_COUNT; ++kind) {
        const cComboKindRow& row = COMBO_KIND_ROWS[kind];
        cComboDefinition& definition = definitions[kind];
        definition.pRewardImage = resources != nullptr ? resources->GetTexture(row.rewardRow) : nullptr;
        definition.pIconImage = resources != nullptr ? resources->GetTexture(row.iconRow) : nullptr;
        definition.kind = kind;
        definition.bonusScore = row.bonusScore->GetInt();
        definition.rewardScore = row.rewardScore->GetInt();
        definition.target = row.target->GetFloat();
        definition.decay = row.decay->GetFloat();
        definition.addTime = row.addTime->GetFloat();
        const char16_t* name = strings != nullptr ? strings->GetString(COMBO_NAME_TEXTS[kind]) : nullptr;
        CopyComboName(definition.name, name);
    }
}

int32_t ComboMedalForCount(int32_t count) {
    // The tiers are tested from the top down, so the first threshold reached is the highest,
    // provided the thresholds rise from bronze to dev. With 10, 20, 30 and 40, a count of 25 fails
    // against 40 and 30 and gives 2.
    if (count >= tweak::kiComboDev.GetInt()) {
        return 4;
    }
    if (count >= tweak::kiComboGold.GetInt()) {
        return 3;
    }
    if (count >= tweak::kiComboSilver.GetInt()) {
        return 2;
    }
    return count >= tweak::kiComboBronze.GetInt() ? 1 : 0;
}

int32_t RecordComboReward(cProfile& profile, int32_t kind) {
    // A bad kind is turned away before the profile's counter is touched.
    if (kind < 0 || kind >= COMBO_KIND_COUNT) {
        return 0;
    }
    const int32_t count = profile.IncrementNineCounter(kind);
    const int32_t earned = ComboMedalForCount(count);
    // Only a strictly higher tier is written. If thresholds are raised later and the count now
    // earns 2, a stored 3 stays.
    if (earned > profile.GetThirdMedal(kind)) {
        profile.SetThirdMedal(kind, earned);
    }
    // Read back from the profile, so the caller gets the medal held, which may be above the one
    // just earned.
    return profile.GetThirdMedal(kind);
}
