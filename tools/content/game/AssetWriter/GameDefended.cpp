/*
 * Builds the skeleton and the clip list text of one character from two constant tables. The frame
 * counts in CLIPS drive both results: their sum sets the length of the joint's turning animation,
 * and their running total gives each clip's range in the text. Both functions must therefore be
 * given the same name and read the same table, or the ranges no longer match the animation.
 */
#include "tools/content/game/AssetWriter/GameDefended.h"

#include <cstdio>

#include "engine/scene/nodes/PJointNode.h"
#include "tools/content/SceneNodes.h"
#include "tools/content/game/AssetWriter/GameCharacters.h"

namespace VRDX::Tools {

// 30 frames a second: the relaxed loop 8.67 s, the nervous 3.33 s, the frightened 1.33 s.
const GameDefended::Clip GameDefended::CLIPS[CLIP_COUNT] = {
    {"Still", 30},      {"Relaxed", 260},   {"IdleHum", 60},     {"IdleBob", 60},      {"IdleYawn", 60},
    {"Glance", 30},     {"Nervous", 100},   {"IdleScared", 60},  {"IdleScream", 60},   {"Fidget", 30},
    {"IntoFright", 30}, {"Frightened", 40}, {"IdleShiver", 45},  {"OutOfFright", 30},  {"Death", 60},
};

const GameDefended::Point GameDefended::POINTS[DAMAGE_POINTS] = {
    {"BD_Knee_R", {-0.12f, 0.5f, 0.25f}}, {"BD_Elbow_R", {-0.25f, 1.05f, 0.05f}},
    {"BD_Wrist_R", {-0.2f, 0.8f, 0.2f}},  {"BD_Head", {0.0f, 1.45f, 0.0f}},
    {"BD_Waist", {0.0f, 0.7f, 0.0f}},     {"BD_Chest", {0.0f, 1.15f, 0.0f}},
    {"BD_Elbow_L", {0.25f, 1.05f, 0.05f}}, {"BD_Wrist_L", {0.2f, 0.8f, 0.2f}},
    {"BD_Knee_L", {0.12f, 0.5f, 0.25f}},
};

int32_t GameDefended::totalFrames() {
    int32_t frames = 0;
    for (const Clip& clip : CLIPS) {
        frames += clip.frames;
    }
    return frames;
}

PNode* GameDefended::writeSkeleton(PDatabase* database, PNode* bundle, const std::string& name) {
    // The counts add up to 955, which is also where the last clip, Death, ends (895 to 955), so no
    // range runs past the animation.
    PJointNode* joint = GameCharacters::writeTurningJoint(database, bundle, name, totalFrames());
    if (joint == nullptr) {
        return nullptr;
    }
    for (const Point& point : POINTS) {
        if (addNode<PNode>(database, joint, point.name, placed(point.at[0], point.at[1], point.at[2])) == nullptr) {
            std::fprintf(stderr, "vrdx_content: character, the damage point %s of %s\n", point.name, name.c_str());
            return nullptr;
        }
    }
    return joint;
}

std::string GameDefended::clipList(const std::string& name) {
    std::string text;
    int32_t start = 0;
    for (int32_t i = 0; i < CLIP_COUNT; ++i) {
        char line[128];
        // The line feed goes before every line but the first, so the text ends without one. Each
        // end is the next start: "0 30 <name>Still 0.0", then "30 290 <name>Relaxed 0.0". A line,
        // its line feed included, must fit in 127 characters.
        std::snprintf(line, sizeof(line), "%s%d %d %s%s 0.0", i > 0 ? "\n" : "", (int)start,
                      (int)(start + CLIPS[i].frames), name.c_str(), CLIPS[i].name);
        text += line;
        start += CLIPS[i].frames;
    }
    return text;
}

} // namespace VRDX::Tools
