#pragma once

#include <cstdint>

class cProfile;
class cTkStringTable;
class cUIResources;
namespace VRDX {
class PTexture;
}

// The kinds of combo, numbered as the kill reports give them.
enum eComboKind : int32_t {
    COMBO_ANY_KILL = 0,
    COMBO_BASEBALL_BAT = 1,
    COMBO_CRICKET_BAT = 2,
    COMBO_CHAINSAW = 3,
    COMBO_GATLING_GUN = 4,
    COMBO_LAWNMOWER = 5,
    COMBO_PISTOL = 6,
    COMBO_SHOTGUN = 7,
    COMBO_UZI = 8,
    COMBO_KIND_COUNT = 9
};

/*
===============================================================================

    cComboDefinition

    What one kind of combo is worth and how fast it runs: filled once when
    a combo panel is set up, from the kind's five tweakables (bonus score,
    reward score, target, decay, add time), its name from the string table
    and its two HUD images (the card's icon, the reward badge). A target of
    0 or less disables the kind: its kills add nothing.

        cComboDefinition definitions[COMBO_KIND_COUNT];
        FillComboDefinitions(definitions, &resources, &strings);
        ... definitions[COMBO_CHAINSAW].target ...

    Names are cut to NAME_UNITS - 1 units and always end inside the array.
    Without resources the images are null (the card draws nothing of
    them); without a string table the names are empty.

    Combo medals: every reward of a kind raises the progress record's
    count of that kind by one; its combo medal (0 none .. 4 developers')
    becomes the highest tier whose threshold (kiComboBronze, kiComboSilver,
    kiComboGold, kiComboDev) the count has reached, and never falls.

===============================================================================
*/
struct cComboDefinition {
    static constexpr int32_t NAME_UNITS = 64;

    VRDX::PTexture* pRewardImage = nullptr;     // the badge shown when the reward is reached
    VRDX::PTexture* pIconImage = nullptr;       // the card's small icon
    int32_t kind = 0;
    int32_t bonusScore = 0;
    int32_t rewardScore = 0;
    float target = 0.0f;                        // timer value of the reward, and the bar's full length
    float decay = 0.0f;                         // timer units drained a second
    float addTime = 0.0f;                       // timer units a kill adds
    char16_t name[NAME_UNITS] = {};
};

// The text numbers of the nine combo names, by kind.
extern const uint32_t COMBO_NAME_TEXTS[COMBO_KIND_COUNT];

void FillComboDefinitions(cComboDefinition (&definitions)[COMBO_KIND_COUNT], const cUIResources* resources,
                          cTkStringTable* strings);

// Copies a name into a definition's array: at most NAME_UNITS - 1 units and the terminator (null: empty).
void CopyComboName(char16_t (&out)[cComboDefinition::NAME_UNITS], const char16_t* name);

// The combo medal a count of rewards earns under the current thresholds (0 below bronze).
int32_t ComboMedalForCount(int32_t count);

// One reward of a kind in the progress record: its count raised, its combo medal raised to what the count
// earns (never lowered). The new medal; 0 for a kind outside 0 to 8.
int32_t RecordComboReward(cProfile& profile, int32_t kind);
