#pragma once

#include <cstdint>
#include <string>

#include "engine/core/database/PDatabase.h"
#include "engine/scene/math/PVector3.h"

namespace VRDX {
class PNode;
}

namespace VRDX::Tools {

/*
===============================================================================

    GameDefended

    The defended character (asset row 57), the girlfriend in her chair:
    a character of one head and one body like the other characters of
    GameAssets, whose violet box (her, seated: it stands out above the
    chair's) hangs under a turning joint "<name>Joint", with her nine
    damage points "BD_Knee_R", "BD_Elbow_R", "BD_Wrist_R", "BD_Head",
    "BD_Waist", "BD_Chest", "BD_Elbow_L", "BD_Wrist_L" and "BD_Knee_L"
    (the character's named nodes 46 to 54, where her death's blood
    bursts) as nodes under the joint at her knees, elbows, wrists, head,
    waist and chest.

    Her clip list has her fifteen clips one after the other: the loops
    she cues sounds from run past their last cue (clip 1 past 8.0 s, 6
    past 3.07 s, 11 past 1.13 s); the one-shots last one to two seconds.
    Each line "%d %d %s %f": first frame, the next clip's first frame,
    "<name><Clip>", 0.

        parent = GameDefended::writeSkeleton(database, bundle, name);
        addBox(database, parent, name, GameDefended::low(), GameDefended::high(), GameDefended::COLOUR, true);
        std::string clips = GameDefended::clipList(name);

===============================================================================
*/
class GameDefended {
public:
    static constexpr int32_t ROW = 57;
    static constexpr int32_t CLIP_COUNT = 15;
    static constexpr int32_t DAMAGE_POINTS = 9;
    static constexpr float COLOUR[4] = {0.6f, 0.15f, 0.85f, 1.0f};

    struct Clip {
        const char* name;
        int32_t frames;
    };
    static const Clip CLIPS[CLIP_COUNT];
    // The damage points in the order of the character's named nodes 46 to 54, where each sits on her.
    struct Point {
        const char* name;
        float at[3];
    };
    static const Point POINTS[DAMAGE_POINTS];

    static int32_t totalFrames();
    // Her box, seated.
    static PVector3 low() { return PVector3(-0.25f, 0.35f, -0.25f); }
    static PVector3 high() { return PVector3(0.25f, 1.55f, 0.25f); }

    // The turning joint under the bundle with her damage points below it; null, printed, when a step fails.
    static PNode* writeSkeleton(PDatabase* database, PNode* bundle, const std::string& name);
    static std::string clipList(const std::string& name);
};

} // namespace VRDX::Tools
