/*
 * Builds animated box figures and props in a database and writes the clip lists that cut their
 * animations into named frame ranges. Constant tables of joints, boxes, tracks and clips drive it:
 * CharacterBuilder makes joints from them, then textures, skinned meshes and one long animation in
 * which the clips lie end to end. clipList walks the same clips through clipOf, so its frame
 * ranges match the length of that animation. Props take a shorter path: one joint, one box and a
 * single rotation channel. Objects find each other by id or nickname, so joints and textures must
 * exist before the parts that name them.
 */
#include "tools/content/game/AssetWriter/GameCharacters.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/builders/PGeneratedGeometry.h"
#include "engine/builders/PRenderInstanceBuilders.h"
#include "engine/core/base/PError.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PJointNode.h"
#include "engine/scene/nodes/PSkeleton.h"
#include "tools/content/ProgramGroup.h"
#include "tools/content/SceneNodes.h"
#include "tools/content/ShaderSources.h"
#include "tools/content/game/AssetWriter/RowTable.h"

namespace VRDX::Tools {

namespace {

constexpr float PI = 3.14159265358979f;

// One row of a joint table. The scene's joints, the mesh positions and the inverse bind matrices
// all come from these offsets, so a changed row moves all three together. A translation track
// repeats its joint's offset in base and has to be changed with it.
struct Joint {
    const char* id;
    const char* parent; // null: the bundle
    float x, y, z;      // offset from the parent in the bind pose (joints neither turn nor scale there)
};

// Bones run down their joint's -y axis; boxes are in the joint's space.
struct Box {
    // The id of a row in the joint table of the same kind; addParts fails when no such joint was
    // made.
    const char* joint;
    float low[3];
    float high[3];
};

// A parent has to stand above its children, because addSkeleton looks each parent up as it goes.
// MP_Waist carries the legs and MP_Waist_Spine the upper body; they are siblings at the same
// height, which is why each needs its own copy of the bobbing track.
const Joint PLAYER_JOINTS[] = {
    {"MP_Root", nullptr, 0.0f, 0.0f, 0.0f},
    {"MP_Waist", "MP_Root", 0.0f, 1.0f, 0.0f},
    {"MP_Hip_L", "MP_Waist", 0.12f, -0.05f, 0.0f},
    {"MP_Knee_L", "MP_Hip_L", 0.0f, -0.45f, 0.0f},
    {"MP_Toe_L", "MP_Knee_L", 0.0f, -0.45f, 0.1f},
    {"MP_Hip_R", "MP_Waist", -0.12f, -0.05f, 0.0f},
    {"MP_Knee_R", "MP_Hip_R", 0.0f, -0.45f, 0.0f},
    {"MP_Toe_R", "MP_Knee_R", 0.0f, -0.45f, 0.1f},
    {"MP_Waist_Spine", "MP_Root", 0.0f, 1.0f, 0.0f},
    {"MP_Spine01", "MP_Waist_Spine", 0.0f, 0.05f, 0.0f},
    {"MP_Head", "MP_Spine01", 0.0f, 0.55f, 0.0f},
    {"MP_Hair01", "MP_Head", 0.0f, 0.26f, 0.0f},
    {"MP_Shoulder_L", "MP_Spine01", 0.26f, 0.48f, 0.0f},
    {"MP_LowArm_Roll01_L", "MP_Shoulder_L", 0.0f, -0.28f, 0.0f},
    {"MP_Wrist_L", "MP_LowArm_Roll01_L", 0.0f, -0.26f, 0.0f},
    {"MP_Shoulder_R", "MP_Spine01", -0.26f, 0.48f, 0.0f},
    {"MP_LowArm_Roll01_R", "MP_Shoulder_R", 0.0f, -0.28f, 0.0f},
    {"MP_Wrist_R", "MP_LowArm_Roll01_R", 0.0f, -0.26f, 0.0f},
};

// Parents come before children here too. The spine hangs below Z_Waist, so one translation track
// on that joint moves legs and torso together. The BD_ joints carry no box and no track; they
// follow their parents, all at the same point but BD_Head, which sits 0.1 above Z_Head.
const Joint ZOMBIE_JOINTS[] = {
    {"Z_Root", nullptr, 0.0f, 0.0f, 0.0f},
    {"Z_Waist", "Z_Root", 0.0f, 1.0f, 0.0f},
    {"BD_Waist", "Z_Waist", 0.0f, 0.0f, 0.0f},
    {"Z_Spine01", "Z_Waist", 0.0f, 0.05f, 0.0f},
    {"Z_Chest", "Z_Spine01", 0.0f, 0.25f, 0.0f},
    {"BD_Chest", "Z_Chest", 0.0f, 0.0f, 0.0f},
    {"Z_Neck", "Z_Chest", 0.0f, 0.25f, 0.0f},
    {"Z_Head", "Z_Neck", 0.0f, 0.05f, 0.0f},
    {"BD_Head", "Z_Head", 0.0f, 0.1f, 0.0f},
    {"Z_Shoulder_L", "Z_Chest", 0.25f, 0.2f, 0.0f},
    {"Z_Elbow_L", "Z_Shoulder_L", 0.0f, -0.28f, 0.0f},
    {"BD_Elbow_L", "Z_Elbow_L", 0.0f, 0.0f, 0.0f},
    {"Z_Wrist_L", "Z_Elbow_L", 0.0f, -0.26f, 0.0f},
    {"BD_Wrist_L", "Z_Wrist_L", 0.0f, 0.0f, 0.0f},
    {"Z_Shoulder_R", "Z_Chest", -0.25f, 0.2f, 0.0f},
    {"Z_Elbow_R", "Z_Shoulder_R", 0.0f, -0.28f, 0.0f},
    {"BD_Elbow_R", "Z_Elbow_R", 0.0f, 0.0f, 0.0f},
    {"Z_Wrist_R", "Z_Elbow_R", 0.0f, -0.26f, 0.0f},
    {"BD_Wrist_R", "Z_Wrist_R", 0.0f, 0.0f, 0.0f},
    {"Z_Hip_L", "Z_Waist", 0.12f, -0.05f, 0.0f},
    {"Z_Knee_L", "Z_Hip_L", 0.0f, -0.45f, 0.0f},
    {"BD_Knee_L", "Z_Knee_L", 0.0f, 0.0f, 0.0f},
    {"Z_Hip_R", "Z_Waist", -0.12f, -0.05f, 0.0f},
    {"Z_Knee_R", "Z_Hip_R", 0.0f, -0.45f, 0.0f},
    {"BD_Knee_R", "Z_Knee_R", 0.0f, 0.0f, 0.0f},
};

// The parts of a skeleton: which joints carry which boxes. w widens a part by variant.
struct Part {
    // Also the stem of the ids of the part's other objects: "Head0" gives Head0Rig, Head0Material,
    // Head0Mesh, Head0Indices and Head0Skin. Two parts in one list must therefore not share an id.
    std::string id;
    std::vector<Box> boxes;
    std::string texture; // ColorSampler
};

// The bottom stays at the joint while the sides and the top grow by w. With w = 0.04 the box is
// 0.32 wide and 0.3 high instead of 0.24 and 0.26.
std::vector<Box> headBoxes(const char* joint, float w) {
    return {{joint, {-0.12f - w, 0.0f, -0.12f - w}, {0.12f + w, 0.26f + w, 0.12f + w}}};
}

// The limb boxes hang from their joints, from y = 0 down to the offset of the next joint, so
// neighbouring boxes meet at the joints in the bind pose. Only the torso takes w; the arms are the
// same in every variant.
std::vector<Box> bodyBoxes(bool player, float w) {
    if (player) {
        return {{"MP_Spine01", {-0.2f - w, 0.0f, -0.12f}, {0.2f + w, 0.5f, 0.12f}},
                {"MP_Shoulder_L", {-0.06f, -0.28f, -0.06f}, {0.06f, 0.0f, 0.06f}},
                {"MP_LowArm_Roll01_L", {-0.05f, -0.26f, -0.05f}, {0.05f, 0.0f, 0.05f}},
                {"MP_Wrist_L", {-0.05f, -0.1f, -0.05f}, {0.05f, 0.0f, 0.05f}},
                {"MP_Shoulder_R", {-0.06f, -0.28f, -0.06f}, {0.06f, 0.0f, 0.06f}},
                {"MP_LowArm_Roll01_R", {-0.05f, -0.26f, -0.05f}, {0.05f, 0.0f, 0.05f}},
                {"MP_Wrist_R", {-0.05f, -0.1f, -0.05f}, {0.05f, 0.0f, 0.05f}}};
    }
    // The zombie's torso is split over two joints: the spine box ends at 0.25, which is where
    // Z_Chest sits above Z_Spine01. There are no wrist boxes, so the arms end at the wrist joints.
    return {{"Z_Spine01", {-0.19f - w, 0.0f, -0.11f - w}, {0.19f + w, 0.25f, 0.11f + w}},
            {"Z_Chest", {-0.22f - w, 0.0f, -0.12f - w}, {0.22f + w, 0.26f, 0.12f + w}},
            {"Z_Shoulder_L", {-0.06f, -0.28f, -0.06f}, {0.06f, 0.0f, 0.06f}},
            {"Z_Elbow_L", {-0.05f, -0.26f, -0.05f}, {0.05f, 0.0f, 0.05f}},
            {"Z_Shoulder_R", {-0.06f, -0.28f, -0.06f}, {0.06f, 0.0f, 0.06f}},
            {"Z_Elbow_R", {-0.05f, -0.26f, -0.05f}, {0.05f, 0.0f, 0.05f}}};
}

// Five boxes for either kind: the waist, then hip and knee for the left and the right side. The
// two joint tables use the same leg offsets, so only the names differ.
std::vector<Box> legBoxes(bool player, float w) {
    const char* waist = player ? "MP_Waist" : "Z_Waist";
    const char* hips[2] = {player ? "MP_Hip_L" : "Z_Hip_L", player ? "MP_Hip_R" : "Z_Hip_R"};
    const char* knees[2] = {player ? "MP_Knee_L" : "Z_Knee_L", player ? "MP_Knee_R" : "Z_Knee_R"};
    std::vector<Box> boxes = {{waist, {-0.2f - w, -0.14f, -0.11f}, {0.2f + w, 0.06f, 0.11f}}};
    for (int side = 0; side < 2; side++) {
        boxes.push_back({hips[side], {-0.08f - w, -0.45f, -0.08f}, {0.08f + w, 0.0f, 0.08f}});
        // The shin box reaches 0.14 along +z but only 0.07 along -z. Its lower end, 0.45 below the
        // knee, is at y = 0.05 in the bind pose: 1.0 - 0.05 - 0.45 - 0.45.
        boxes.push_back({knees[side], {-0.07f, -0.45f, -0.07f}, {0.07f, 0.0f, 0.14f}});
    }
    return boxes;
}

// The player gets five parts (Head0, Body0, Legs0 and the two extras), the zombies eleven, with
// three variants of head, body and legs. The variant count has to agree with the loop in
// addTextures, which makes the textures named here.
std::vector<Part> partsOf(GameCharacters::Kind kind) {
    const bool player = kind == GameCharacters::PLAYER;
    const int variants = player ? 1 : 3;
    std::vector<Part> parts;
    for (int i = 0; i < variants; i++) {
        const std::string n = std::to_string(i);
        // Variants 0, 1 and 2 are widened by 0, 0.02 and 0.04 on each side.
        const float w = 0.02f * (float)i;
        parts.push_back({"Head" + n, headBoxes(player ? "MP_Head" : "Z_Head", w), "TEX_Head" + n + "_diffuse"});
        parts.push_back({"Body" + n, bodyBoxes(player, w), "TEX_Body" + n + "_diffuse"});
        // The legs use the body's texture, so there is no separate one for them to be made in
        // addTextures.
        parts.push_back({"Legs" + n, legBoxes(player, w), "TEX_Body" + n + "_diffuse"});
    }
    const char* waist = player ? "MP_Waist" : "Z_Waist";
    const char* chest = player ? "MP_Spine01" : "Z_Chest";
    // Belt and vest are added once per kind, not per variant. Their boxes are deeper than those
    // beneath them (0.15 against 0.11 at the waist), so they show in front and behind. Both
    // textures they name are made for either kind.
    parts.push_back({"ExplosiveBelt", {{waist, {-0.24f, -0.08f, -0.15f}, {0.24f, 0.04f, 0.15f}}}, "TEX_Body0_disintegration"});
    parts.push_back({"ToughVest", {{chest, {-0.25f, 0.02f, -0.16f}, {0.25f, 0.3f, 0.16f}}}, "Player_Diffuse"});
    return parts;
}

// The motion: a step a second, as a function of the long animation's time.
struct Track {
    // A joint id. It reaches the joint through the nickname that addSkeleton sets, which is the
    // same string.
    const char* target;
    PAnimationKeyTypeId type;
    // Rotations: the axis (0 x, 1 y, 2 z) and the angle; translations: the offset.
    int axis;
    // Takes the phase p in radians, 2 pi a second, and gives the angle in radians. It is null in
    // the translation tracks, so addMotion must look at the type before calling it.
    float (*angle)(float p);
    // The whole offset from the parent and not a change to it, so it has to repeat the joint's
    // bind offset. For the waists that is (0, 1, 0).
    float base[3];
    float bob; // translations: the amplitude of the height, twice a step
};

// The left and right versions differ in sign only, so the legs swing in opposition. The arms use
// the opposite sign to the leg on their own side, as in a walk.
float swingLeft(float p) { return 0.45f * std::sin(p); }
float swingRight(float p) { return -0.45f * std::sin(p); }
// The angle runs from 0 to 0.6 and never changes sign, so the knee bends one way only. At p = 0
// the left knee is at 0.6 and the right at 0; half a second later they have changed places.
float kneeLeft(float p) { return 0.3f + 0.3f * std::cos(p); }
float kneeRight(float p) { return 0.3f - 0.3f * std::cos(p); }
float armLeft(float p) { return -0.4f * std::sin(p); }
float armRight(float p) { return 0.4f * std::sin(p); }
float twist(float p) { return 0.12f * std::sin(p); }
// The arms are held out, swinging 0.2 about -1.3 radians (about 74 degrees from hanging), so the
// angle stays between -1.5 and -1.1.
float reachLeft(float p) { return -1.3f + 0.2f * std::sin(p); }
float reachRight(float p) { return -1.3f - 0.2f * std::sin(p); }
float lurch(float p) { return 0.15f * std::sin(p); }
// Half the phase makes this swing take two seconds, where the other angle functions repeat after
// one.
float nod(float p) { return 0.25f * std::sin(0.5f * p); }

// The two waist tracks must stay equal: they lift the legs and the upper body separately, and a
// difference would pull the figure apart at the waist. Joints that are not listed get no channel.
const Track PLAYER_TRACKS[] = {
    {"MP_Waist", KEY_TYPE_TRANSLATION, 0, nullptr, {0.0f, 1.0f, 0.0f}, 0.04f},
    {"MP_Waist_Spine", KEY_TYPE_TRANSLATION, 0, nullptr, {0.0f, 1.0f, 0.0f}, 0.04f},
    {"MP_Hip_L", KEY_TYPE_ROTATION, 0, swingLeft, {}, 0.0f},
    {"MP_Hip_R", KEY_TYPE_ROTATION, 0, swingRight, {}, 0.0f},
    {"MP_Knee_L", KEY_TYPE_ROTATION, 0, kneeLeft, {}, 0.0f},
    {"MP_Knee_R", KEY_TYPE_ROTATION, 0, kneeRight, {}, 0.0f},
    {"MP_Spine01", KEY_TYPE_ROTATION, 1, twist, {}, 0.0f},
    {"MP_Shoulder_L", KEY_TYPE_ROTATION, 0, armLeft, {}, 0.0f},
    {"MP_Shoulder_R", KEY_TYPE_ROTATION, 0, armRight, {}, 0.0f},
};

// The same leg swing as the player's, with the spine and head rolling about z and the arms held
// out in front.
const Track ZOMBIE_TRACKS[] = {
    {"Z_Waist", KEY_TYPE_TRANSLATION, 0, nullptr, {0.0f, 1.0f, 0.0f}, 0.05f},
    {"Z_Hip_L", KEY_TYPE_ROTATION, 0, swingLeft, {}, 0.0f},
    {"Z_Hip_R", KEY_TYPE_ROTATION, 0, swingRight, {}, 0.0f},
    {"Z_Knee_L", KEY_TYPE_ROTATION, 0, kneeLeft, {}, 0.0f},
    {"Z_Knee_R", KEY_TYPE_ROTATION, 0, kneeRight, {}, 0.0f},
    {"Z_Spine01", KEY_TYPE_ROTATION, 2, lurch, {}, 0.0f},
    {"Z_Head", KEY_TYPE_ROTATION, 2, nod, {}, 0.0f},
    {"Z_Shoulder_L", KEY_TYPE_ROTATION, 0, reachLeft, {}, 0.0f},
    {"Z_Shoulder_R", KEY_TYPE_ROTATION, 0, reachRight, {}, 0.0f},
};

// A clip of the list: its name, its frames and the speed it matches at rate 1 (the value written is the
// speed times the length). Unlisted ids are one second at speed 1.
struct Clip {
    // The clip's place in the long animation: clipList lays the clips out by rising id, whatever
    // their order in the table.
    int32_t id;
    const char* name;
    // Counted at 30 frames a second. A change here shifts the start of every clip with a higher
    // id, in the list and in the total length alike.
    int32_t frames;
    float speed;
};

// The rows may stand in any order, but the ids must be unique, since clipOf takes the first match.
// An id is written only when it lies below GameCharacters::PLAYER_CLIPS, the count in the class
// that shares this table's name.
const Clip PLAYER_CLIPS[] = {
    {1, "PutAway", 15, 1.0f},        {2, "TakeOut", 15, 1.0f},         {3, "Walk", 30, 1.5f},
    {4, "Run", 30, 5.0f},            {6, "Idle", 60, 1.0f},            {7, "Flinch", 10, 1.0f},
    {53, "Fall", 45, 1.0f},          {84, "BrainCaught", 30, 1.0f},    {85, "BrainFired", 20, 1.0f},
    {104, "BatWindUp", 20, 1.0f},    {105, "BatChargedHold", 30, 1.0f}, {106, "BatSuperSwipe", 20, 1.0f},
    {107, "DropIn", 45, 1.0f},       {108, "Spawn", 45, 1.0f},         {109, "Disintegrate", 60, 1.0f},
    {111, "GrabbedDeath", 60, 1.0f}, {57, "Throw", 30, 1.0f},
    // The fighting clips: the kick hits 0.4 s in, so it runs longer; the bats' two swings outlast their chain
    // windows (up to 0.4 s); the shotgun's volley (also its out-of-charge clip) takes 0.7 s; the gatling gun's
    // firing loop (its start) and its wind-down.
    {8, "Kick", 15, 1.0f},           {12, "BatSwingA", 15, 1.0f},      {13, "BatSwingB", 15, 1.0f},
    {21, "ShotgunFire", 21, 1.0f},   {46, "GatlingFire", 15, 1.0f},    {48, "GatlingStop", 15, 1.0f},
    // Each weapon's put-away and take-out (its holding clips 3 and 4; the gun's are 1 and 2), which the
    // respawn plays in turn.
    {9, "BatPutAway", 15, 1.0f},     {10, "BatTakeOut", 15, 1.0f},     {18, "ShotgunPutAway", 15, 1.0f},
    {19, "ShotgunTakeOut", 15, 1.0f}, {26, "MowerPutAway", 15, 1.0f},  {27, "MowerTakeOut", 15, 1.0f},
    {34, "ChainsawPutAway", 15, 1.0f}, {35, "ChainsawTakeOut", 15, 1.0f}, {42, "GatlingPutAway", 15, 1.0f},
    {43, "GatlingTakeOut", 15, 1.0f}, {54, "DynamitePutAway", 15, 1.0f}, {55, "DynamiteTakeOut", 15, 1.0f},
    {62, "PlankPutAway", 15, 1.0f},  {63, "PlankTakeOut", 15, 1.0f},   {70, "FlamerPutAway", 15, 1.0f},
    {71, "FlamerTakeOut", 15, 1.0f}, {78, "BrainGunPutAway", 15, 1.0f}, {79, "BrainGunTakeOut", 15, 1.0f},
    {88, "DanceGunPutAway", 15, 1.0f}, {89, "DanceGunTakeOut", 15, 1.0f}, {96, "MachineGunPutAway", 15, 1.0f},
    {97, "MachineGunTakeOut", 15, 1.0f},
};

const Clip ZOMBIE_CLIPS[] = {
    {1, "Run", 30, 2.5f},           {2, "IdleA", 60, 1.0f},         {3, "IdleB", 60, 1.0f},
    {4, "Walk", 30, 0.45f},         {5, "Attack", 20, 1.0f},        {12, "Lurch", 30, 1.0f},
    {14, "Stagger", 30, 1.0f},      {19, "Thriller0", 60, 1.0f},    {20, "AttackProp", 20, 1.0f},
    {21, "WalkB", 30, 0.45f},       {22, "RunB", 30, 2.5f},         {23, "WalkC", 30, 0.45f},
    {24, "RunC", 30, 2.5f},         {28, "Thriller1", 60, 1.0f},    {34, "Conga", 60, 1.0f},
    {35, "Crawl", 30, 1.0f},        {44, "Stand", 60, 1.0f},        {45, "Shuffle", 30, 1.0f},
    {46, "RoboticDance", 60, 1.0f}, {47, "RiotWalk", 30, 0.45f},    {48, "RiotRun", 30, 2.5f},
    {51, "NoxiousWalk", 30, 0.45f}, {54, "ScaredRun", 30, 2.5f},    {56, "TrekIdle", 60, 1.0f},
    // The spawns (from the ceiling 30 and 31, out of the ground 32 and 33; the scaredy-cat's 53 and 60) and the
    // trek's arrival, departure and teleport: each plays once.
    {30, "DropA", 36, 1.0f},        {31, "DropB", 36, 1.0f},        {32, "RiseA", 45, 1.0f},
    {33, "RiseB", 45, 1.0f},        {53, "ScaredRise", 45, 1.0f},   {55, "TrekArrive", 30, 1.0f},
    {57, "TrekWave", 30, 1.0f},     {58, "TrekTeleport", 30, 1.0f}, {60, "ScaredDrop", 36, 1.0f},
    // The deaths a hit chooses (an explosion or the gatling gun 7, a plain swing 8, the default 16, the
    // chainsaw 18, the brain gun 27, the lawnmower 37, a super swipe 39 to 41, fire 43; each is held on its
    // last frame) and the exploder's priming before it blows up (36).
    {7, "DeathBlast", 45, 1.0f},    {8, "DeathSwipe", 40, 1.0f},    {16, "Death", 45, 1.0f},
    {18, "DeathChainsaw", 45, 1.0f}, {27, "DeathBrainless", 45, 1.0f}, {36, "ExploderPrime", 36, 1.0f},
    {37, "DeathMower", 45, 1.0f},   {39, "DeathSuperSwipeA", 45, 1.0f}, {40, "DeathSuperSwipeB", 45, 1.0f},
    {41, "DeathSuperSwipeC", 45, 1.0f}, {43, "DeathFire", 60, 1.0f},
    // The reactions (a shot 15, a bat 38, anything else 6), the lawnmower brace (42), the rusher's dash, hit and
    // skid (11, 13, 14), the brain gun's grab (26) and the dancers' filler between two dances (29).
    {6, "HurtOther", 30, 1.0f},     {15, "HurtShot", 30, 1.0f},     {38, "HurtBat", 30, 1.0f},
    {42, "FaceMower", 30, 1.0f},    {11, "RusherDash", 30, 1.0f},   {13, "RusherHit", 30, 1.0f},
    {26, "BrainSucked", 30, 1.0f},  {29, "DanceFiller", 30, 1.0f},
};

// The one source of a clip's data, used by both totalFrames and clipList. Gaps in the ids are
// filled with a default clip whose null name tells clipList to make one up.
Clip clipOf(GameCharacters::Kind kind, int32_t id) {
    const bool player = kind == GameCharacters::PLAYER;
    const Clip* table = player ? PLAYER_CLIPS : ZOMBIE_CLIPS;
    const size_t count = player ? std::size(PLAYER_CLIPS) : std::size(ZOMBIE_CLIPS);
    for (size_t i = 0; i < count; i++) {
        if (table[i].id == id) {
            return table[i];
        }
    }
    // For example id 5 of the player, which has no row, becomes 30 frames at speed 1.
    return {id, nullptr, 30, 1.0f};
}

// The ids run from 0 to this count less one. The class constants are meant here and not the tables
// of the same names above.
int32_t clipCount(GameCharacters::Kind kind) {
    return kind == GameCharacters::PLAYER ? GameCharacters::PLAYER_CLIPS : GameCharacters::ZOMBIE_CLIPS;
}

// The frame the clips end at: the long animation's length.
int32_t totalFrames(GameCharacters::Kind kind) {
    // The sum covers the gaps as well as the listed clips, exactly as clipList counts its start
    // frames. The last line of the list therefore ends at this frame.
    int32_t frames = 0;
    for (int32_t id = 0; id < clipCount(kind); id++) {
        frames += clipOf(kind, id).frames;
    }
    return frames;
}

// Returns false so that a bool method can report and leave in one statement; methods that return a
// pointer call it and then return null. The error text is added only when a result other than
// PE_NO_ERROR is given.
bool fail(const std::string& what, PResult result = PE_NO_ERROR) {
    std::fprintf(stderr, "vrdx_content: character, %s%s%s\n", what.c_str(), result != PE_NO_ERROR ? ": " : "",
                 result != PE_NO_ERROR ? PError::getErrorString(result) : "");
    return false;
}

// A flat colour, 4 x 4, one level.
PTexture* addFlatTexture(PDatabase* database, const std::string& id, const uint8_t colour[3]) {
    PResult result = PE_NO_ERROR;
    PTexture* texture = database->createObject<PTexture>(id.c_str(), &result);
    // The assignment inside the condition keeps the code of setFormat2D for the message.
    if (texture == nullptr || (result = texture->setFormat2D(4, 4, TEXEL_U8X4, 0)) != PE_NO_ERROR) {
        fail("texture " + id, result);
        return nullptr;
    }
    texture->setAutomipmap(false);
    uint8_t* texels = texture->getImageData(0);
    // Sixteen texels of four bytes each, with full alpha.
    for (int i = 0; i < 16; i++) {
        texels[i * 4 + 0] = colour[0];
        texels[i * 4 + 1] = colour[1];
        texels[i * 4 + 2] = colour[2];
        texels[i * 4 + 3] = 255;
    }
    return texture;
}

// The disintegration lookup: a ramp of grey levels, 8 x 8, a different level per texel.
PTexture* addRamp(PDatabase* database, const std::string& id) {
    PResult result = PE_NO_ERROR;
    PTexture* texture = database->createObject<PTexture>(id.c_str(), &result);
    if (texture == nullptr || (result = texture->setFormat2D(8, 8, TEXEL_U8X4, 0)) != PE_NO_ERROR) {
        fail("texture " + id, result);
        return nullptr;
    }
    texture->setAutomipmap(false);
    uint8_t* texels = texture->getImageData(0);
    for (int i = 0; i < 64; i++) {
        // 37 is odd and so shares no factor with 64: the 64 products modulo 64 are all different,
        // and neighbouring texels get levels far apart. The levels run from 2 to 254 in steps of
        // 4; texel 1 gives 37 * 4 + 2 = 150 and texel 2 gives 10 * 4 + 2 = 42.
        const uint8_t level = (uint8_t)((i * 37) % 64 * 4 + 2);
        texels[i * 4 + 0] = level;
        texels[i * 4 + 1] = level;
        texels[i * 4 + 2] = level;
        texels[i * 4 + 3] = 255;
    }
    return texture;
}

// The world matrix of a joint in the bind pose, relative to the bundle: the sum of the offsets up the chain.
PVector3 bindPosition(const Joint* joints, size_t count, const char* id) {
    // Adding offsets is enough only because no joint turns or scales in the bind pose. For MP_Head
    // the chain gives 0.55 + 0.05 + 1.0 + 0 = 1.6 in y.
    PVector3 at(0.0f, 0.0f, 0.0f);
    while (id != nullptr) {
        const Joint* joint = nullptr;
        for (size_t i = 0; i < count && joint == nullptr; i++) {
            // The loop ends at the first match, since its condition needs joint to be null still.
            joint = std::strcmp(joints[i].id, id) == 0 ? &joints[i] : nullptr;
        }
        if (joint == nullptr) {
            // An unknown id ends the walk with the sum so far, which is the origin when the first
            // id is the unknown one. There is no error, so callers have to pass ids from the
            // table.
            break;
        }
        at = at + PVector3(joint->x, joint->y, joint->z);
        id = joint->parent;
    }
    return at;
}

// Builds one character of one kind into a database it does not own. The steps share their results
// through the members look and network and through object ids in the database.
class CharacterBuilder {
public:
    CharacterBuilder(PDatabase* database, GameCharacters::Kind kind) : database(database), kind(kind) {}

    // The order matters: the parts need the joints, the look with its network, and the textures.
    // The && chain stops at the first step that fails, and what was made before it stays in the
    // database.
    bool build(PNode* bundle) {
        return addSkeleton(bundle) && addLook() && addTextures() && addParts(bundle) && addMotion();
    }

private:
    const Joint* joints() const { return kind == GameCharacters::PLAYER ? PLAYER_JOINTS : ZOMBIE_JOINTS; }
    size_t jointCount() const {
        return kind == GameCharacters::PLAYER ? std::size(PLAYER_JOINTS) : std::size(ZOMBIE_JOINTS);
    }

    // Joints are found again by id in the database instead of being kept in a list, so this works
    // only after addSkeleton has made them.
    PJointNode* findJoint(const char* id) const { return castTo<PJointNode>(database->findObject(id)); }

    bool addSkeleton(PNode* bundle) {
        // Going through the table in order means that a joint's parent has already been made when
        // it is looked up; a null parent in the table means the bundle itself.
        for (size_t i = 0; i < jointCount(); i++) {
            const Joint& joint = joints()[i];
            PNode* parent = joint.parent != nullptr ? findJoint(joint.parent) : bundle;
            PJointNode* made = parent != nullptr
                                   ? addNode<PJointNode>(database, parent, joint.id, placed(joint.x, joint.y, joint.z))
                                   : nullptr;
            // The engine's animation binds a target name to the node of that nickname.
            if (made == nullptr || made->setNickname(joint.id) != PE_NO_ERROR) {
                return fail(std::string("joint ") + joint.id);
            }
            // A small default box for joints without geometry. addParts sets new bounds on the
            // joints that carry a box.
            made->setBounds(PVector3(-0.05f, -0.05f, -0.05f), PVector3(0.05f, 0.05f, 0.05f));
        }
        return true;
    }

    bool addLook() {
        // One shader group serves all the parts of the character; the parts differ in their
        // materials.
        look = addProgramGroup(database, "characterLook", "characterVertexProgram",
                               ShaderSources::find("CHARACTER_VERT.CGV"), "characterFragmentProgram",
                               ShaderSources::find("CHARACTER_FRAG.CGF"));
        // One network with the single modifier SkinLocal is shared by all the skins. It is built
        // here, before addParts gives it to the instances that run it.
        network = PModifierNetwork::create(database, "characterSkin", nullptr);
        if (look == nullptr || network == nullptr || network->setModifierCount(1) != PE_NO_ERROR ||
            network->setModifier(0, PModifier::findModifier("SkinLocal")) != PE_NO_ERROR ||
            network->build() != PE_NO_ERROR) {
            return fail("the character look");
        }
        return true;
    }

    bool addTextures() {
        const bool player = kind == GameCharacters::PLAYER;
        // The same variant count as in partsOf: one head and one body texture for the player,
        // three of each for the zombies.
        for (int i = 0; i < (player ? 1 : 3); i++) {
            const std::string n = std::to_string(i);
            if (addFlatTexture(database, "TEX_Head" + n + "_diffuse",
                               player ? GameCharacters::PLAYER_HEAD : GameCharacters::ZOMBIE_HEADS[i]) == nullptr ||
                addFlatTexture(database, "TEX_Body" + n + "_diffuse",
                               player ? GameCharacters::PLAYER_BODY : GameCharacters::ZOMBIE_BODIES[i]) == nullptr) {
                return false;
            }
        }
        if (!player) {
            // The alternative looks the zombie models switch to.
            const struct {
                // Holds one %d for the variant, so "TEX_Body%d_skinA" gives TEX_Body0_skinA to
                // TEX_Body2_skinA. The finished id has to fit the 32 bytes below.
                const char* format;
                const uint8_t (*colours)[3];
            } looks[] = {{"TEX_Body%d_skinA", GameCharacters::ZOMBIE_SKINS_A},
                         {"TEX_Body%d_skinB", GameCharacters::ZOMBIE_SKINS_B},
                         {"TEX_Head%d_burnt", GameCharacters::ZOMBIE_BURNT_HEADS},
                         {"TEX_Body%d_burnt", GameCharacters::ZOMBIE_BURNT_BODIES},
                         {"TEX_Head%d_diseased", GameCharacters::ZOMBIE_DISEASED_HEADS},
                         {"TEX_Body%d_diseased", GameCharacters::ZOMBIE_DISEASED_BODIES}};
            // The loop variable hides the member look inside this loop. The eighteen textures made
            // here are not set on any material by addMaterial; they only have to be in the
            // database under these ids.
            for (const auto& look : looks) {
                for (int i = 0; i < 3; i++) {
                    char id[32];
                    std::snprintf(id, sizeof(id), look.format, i);
                    if (addFlatTexture(database, id, look.colours[i]) == nullptr) {
                        return false;
                    }
                }
            }
        }
        // Both kinds need these two: the ramp is the lookup of every material and also the belt's
        // colour, and Player_Diffuse is the vest's colour.
        return addRamp(database, "TEX_Body0_disintegration") != nullptr &&
               addFlatTexture(database, "Player_Diffuse", GameCharacters::PLAYER_DIFFUSE) != nullptr;
    }

    // Finds its textures by id, so addTextures must have run, and uses the group that addLook
    // stored. Each part gets a material of its own, which lets parameters be set on one part
    // alone.
    PShaderInstance* addMaterial(const Part& part) {
        PShaderInstance* material = database->createObject<PShaderInstance>((part.id + "Material").c_str(), nullptr);
        PTexture* colour = castTo<PTexture>(database->findObject(part.texture.c_str()));
        PTexture* lookup = castTo<PTexture>(database->findObject("TEX_Body0_disintegration"));
        const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // The order in this chain counts: the group is set first, then the parameters. Both
        // amounts start at 0.
        if (material == nullptr || colour == nullptr || lookup == nullptr ||
            material->setShaderGroup(look) != PE_NO_ERROR ||
            material->setParameterTexture("ColorSampler", colour) != PE_NO_ERROR ||
            material->setParameterTexture("DisintegrationLookupSampler", lookup) != PE_NO_ERROR ||
            material->setParameterVector("AmbiColor", white) != PE_NO_ERROR ||
            material->setParameterFloat("fireAmount", 0.0f) != PE_NO_ERROR ||
            material->setParameterFloat("fDisintegrateAmt", 0.0f) != PE_NO_ERROR) {
            fail("material " + part.id);
            return nullptr;
        }
        (void)material->updateSortKey();
        return material;
    }

    // The part's joints in the order of its boxes (each once) and the mesh: 24 vertices a box, each on the
    // index of its box's joint.
    bool addParts(PNode* bundle) {
        for (const Part& part : partsOf(kind)) {
            // The list used becomes the skin's joint list, and index holds one entry per box: the
            // place of its joint in that list. The player's body has seven boxes on seven joints,
            // so its index runs from 0 to 6.
            std::vector<PJointNode*> used;
            std::vector<uint8_t> index;
            for (const Box& box : part.boxes) {
                PJointNode* joint = findJoint(box.joint);
                if (joint == nullptr) {
                    return fail(part.id + ": no joint " + box.joint);
                }
                size_t k = 0;
                while (k < used.size() && used[k] != joint) {
                    k++;
                }
                // The search ran off the end, so the joint is new and takes the place k that the
                // search stopped at. A repeated joint would keep its first place.
                if (k == used.size()) {
                    used.push_back(joint);
                }
                index.push_back((uint8_t)k);
                // The joint's bounds take its box, so that the skin's bounds follow the pose.
                joint->setBounds(PVector3(box.low[0], box.low[1], box.low[2]),
                                 PVector3(box.high[0], box.high[1], box.high[2]));
            }
            // The skin hangs from the bundle with an identity matrix, so its space in the bind
            // pose is the one bindPosition measures in.
            PSkinNode* skin = addNode<PSkinNode>(database, bundle, part.id.c_str(), PMatrix4::identity());
            PSkeleton* rig = database->createObject<PSkeleton>((part.id + "Rig").c_str(), nullptr);
            // The skin's joints and the skeleton's matrices share this count and this order; entry
            // k of one belongs to entry k of the other.
            const uint32_t count = (uint32_t)used.size();
            if (skin == nullptr || rig == nullptr || skin->setJointCount(count) != PE_NO_ERROR ||
                rig->setMatrixCount(count) != PE_NO_ERROR || skin->setSkeleton(rig) != PE_NO_ERROR) {
                return fail("skin " + part.id);
            }
            for (uint32_t k = 0; k < count; k++) {
                const PVector3 at = bindPosition(joints(), jointCount(), used[k]->getID());
                PTransform3 inverse = PTransform3::identity();
                // The bind matrix is a pure translation, so its inverse is the negated one. For
                // Z_Chest at (0, 1.3, 0) it is (0, -1.3, 0): it takes a vertex from the bind
                // position back into the joint's space, from where the joint's current matrix
                // carries it to the pose.
                inverse.col[3] = PVector3(-at.x, -at.y, -at.z);
                if (skin->setJoint(k, used[k]) != PE_NO_ERROR ||
                    rig->setInverseBindMatrix(k, PMatrix4::fromTransform3(inverse)) != PE_NO_ERROR) {
                    return fail("skin joints of " + part.id);
                }
            }
            PShaderInstance* material = addMaterial(part);
            // A failed material skips the mesh, and a missing mesh skips the instance, so the one
            // test of drawn below catches all three.
            PRenderDataSource* mesh = material != nullptr ? addMesh(part, index) : nullptr;
            PResult result = PE_NO_ERROR;
            PModifierNetworkInstance* drawn =
                mesh != nullptr ? Extra::createModifierNetworkInstanceChild(skin, (part.id + "Skin").c_str(), &result)
                                : nullptr;
            // The mesh is passed both as the vertex source and as the index source; addMesh has
            // tied its indices to it.
            if (drawn == nullptr || drawn->addSource(mesh, PLinkHandler::getDefault()) != PE_NO_ERROR ||
                drawn->setIndexSource(mesh, PLinkHandler::getDefault()) != PE_NO_ERROR ||
                drawn->setNetwork(network, true) != PE_NO_ERROR ||
                drawn->setShaderInstance(material, true) != PE_NO_ERROR) {
                return fail("the drawing of " + part.id, result);
            }
            drawn->unbuild();
        }
        return true;
    }

    PRenderDataSource* addMesh(const Part& part, const std::vector<uint8_t>& jointIndex) {
        static const float NORMALS[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        // Six faces of four corners. Corners are not shared between faces, since each face needs
        // its own normal and st.
        const uint32_t vertices = (uint32_t)part.boxes.size() * 24;
        // The order here fixes the stream numbers 0 to 4 that the copies below use for their
        // offsets, so a new stream belongs at the end or the numbers must change too.
        const PStreamTypeId pairs[] = {{DATA_TYPE_FLOAT3, &PRenderDataType::skinnableVertex},
                                       {DATA_TYPE_FLOAT3, &PRenderDataType::skinnableNormal},
                                       {DATA_TYPE_FLOAT4, &PRenderDataType::skinWeights},
                                       {DATA_TYPE_UCHAR4, &PRenderDataType::skinIndices},
                                       {DATA_TYPE_FLOAT2, &PRenderDataType::st}};
        PRenderDataSource* mesh = database->createObject<PRenderDataSource>((part.id + "Mesh").c_str(), nullptr);
        PRenderIndexSource* indices =
            database->createObject<PRenderIndexSource>((part.id + "Indices").c_str(), nullptr);
        if (mesh == nullptr || indices == nullptr || mesh->createInterleavedStreams(5, pairs, vertices) != PE_NO_ERROR ||
            indices->initialise(getDataTypeInfo(DATA_TYPE_USHORT), vertices / 4 * 6, PRIMITIVE_TRIANGLES) !=
                PE_NO_ERROR) {
            fail("mesh " + part.id);
            return nullptr;
        }
        // The streams are interleaved in one block, so the data and the stride of stream 0 serve
        // the other four, which differ only in their offsets.
        PDataBlock* block = mesh->getStream(0)->getDataBlock();
        uint8_t* data = block->getData();
        const uint32_t stride = block->getStream(0)->stride;
        uint16_t* index = (uint16_t*)indices->getIndices();
        uint32_t v = 0;
        for (size_t b = 0; b < part.boxes.size(); b++) {
            const Box& box = part.boxes[b];
            // The boxes are given in joint space but the mesh is stored in the bundle's, so each
            // vertex is moved by the joint's bind position. The inverse bind matrix in addParts
            // undoes exactly this shift; the two must use the same positions.
            const PVector3 at = bindPosition(joints(), jointCount(), box.joint);
            for (int face = 0; face < 6; face++) {
                const float* n = NORMALS[face];
                // The normals come in pairs for x, y and z, so faces 0 and 1 give axis 0, and the
                // odd face of a pair looks down the negative axis.
                const int axis = face / 2;
                // The face's two other axes, in an order that winds it outwards.
                const int u = (axis + ((face & 1) != 0 ? 2 : 1)) % 3;
                // Face 0 (+x) gets u = y and w = z, and y cross z is +x; face 1 (-x) gets u = z
                // and w = y, and z cross y is -x. Swapping the two for odd faces keeps the winding
                // the same seen from outside.
                const int w = (axis + ((face & 1) != 0 ? 1 : 2)) % 3;
                const uint32_t first = v;
                for (int corner = 0; corner < 4; corner++, v++) {
                    float p[3];
                    p[axis] = n[axis] > 0.0f ? box.high[axis] : box.low[axis];
                    // The corners go round the face as (low, low), (high, low), (high, high),
                    // (low, high) in u and w.
                    p[u] = (corner == 1 || corner == 2) ? box.high[u] : box.low[u];
                    p[w] = corner >= 2 ? box.high[w] : box.low[w];
                    const float position[3] = {p[0] + at.x, p[1] + at.y, p[2] + at.z};
                    // Full weight on one joint: each box moves rigidly with its joint and nothing
                    // is blended.
                    const float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
                    // The place in this part's own joint list and not the row in the joint table;
                    // the other three entries have weight 0.
                    const uint8_t joint[4] = {jointIndex[b], 0, 0, 0};
                    const float st[2] = {(float)(corner == 1 || corner == 2), (float)(corner >= 2)};
                    uint8_t* vertex = data + (size_t)v * stride;
                    std::memcpy(vertex + block->getStream(0)->offset, position, sizeof position);
                    std::memcpy(vertex + block->getStream(1)->offset, n, sizeof(float) * 3);
                    std::memcpy(vertex + block->getStream(2)->offset, weights, sizeof weights);
                    std::memcpy(vertex + block->getStream(3)->offset, joint, sizeof joint);
                    std::memcpy(vertex + block->getStream(4)->offset, st, sizeof st);
                }
                // Two triangles, 0 1 2 and 0 2 3, which both keep the turn of the corners.
                // Sixteen-bit indices reach 65536 vertices, or 2730 boxes in a part.
                const uint16_t quad[6] = {(uint16_t)first,       (uint16_t)(first + 1), (uint16_t)(first + 2),
                                          (uint16_t)first,       (uint16_t)(first + 2), (uint16_t)(first + 3)};
                std::memcpy(index, quad, sizeof quad);
                index += 6;
            }
        }
        // The range is taken from the indices, so this has to come after the loop that writes
        // them.
        if (indices->updateIndexRange() != PE_NO_ERROR) {
            fail("indices " + part.id);
            return nullptr;
        }
        mesh->setIndexSource(indices);
        return mesh;
    }

    PAnimationChannelDataBlock* addKeys(const std::string& id, PAnimationKeyTypeId type,
                                        const std::vector<float>& values) {
        // The values are one flat run of floats, and their number must be a multiple of the key
        // type's component count: the key count is the quotient rounded down, while the copy below
        // takes every float.
        PAnimationKeyType* keyType = PAnimationKeyType::getBuiltIn(type);
        PAnimationChannelDataBlock* block = database->createObject<PAnimationChannelDataBlock>(id.c_str(), nullptr);
        const uint32_t components = keyType->getComponentCount();
        if (block == nullptr || block->setKeyCount(keyType, (uint32_t)(values.size() / components)) != PE_NO_ERROR) {
            fail("keys " + id);
            return nullptr;
        }
        std::memcpy(block->getKeys(), values.data(), values.size() * sizeof(float));
        return block;
    }

    // The long animation: every track keyed at the same times, KEY_STEP apart, to the end of the last clip.
    bool addMotion() {
        // The stem of the ids, as in zombiesMoves, zombiesMovesTimes and zombiesMoveSet.
        const std::string name = kind == GameCharacters::PLAYER ? "MainPlayer" : "zombies";
        const float end = (float)totalFrames(kind) / 30.0f;
        // Rounding up and adding one for the key at time 0 puts the last key at or after the end.
        // If the step were 0.1, an animation of 1.25 seconds would get 14 keys, the last at 1.3.
        const uint32_t keys = (uint32_t)std::ceil(end / GameCharacters::KEY_STEP) + 1;
        std::vector<float> times;
        for (uint32_t k = 0; k < keys; k++) {
            times.push_back((float)k * GameCharacters::KEY_STEP);
        }
        // A single block of times is shared by all the channels, so each track has to give exactly
        // one value per time.
        PAnimationChannelDataBlock* timeBlock = addKeys(name + "MovesTimes", KEY_TYPE_TIME, times);
        PAnimation* moves = database->createObject<PAnimation>((name + "Moves").c_str(), nullptr);
        PAnimationSet* set = database->createObject<PAnimationSet>((name + "MoveSet").c_str(), nullptr);
        if (timeBlock == nullptr || moves == nullptr || set == nullptr) {
            return fail("the animation");
        }
        const bool player = kind == GameCharacters::PLAYER;
        const Track* tracks = player ? PLAYER_TRACKS : ZOMBIE_TRACKS;
        const size_t trackCount = player ? std::size(PLAYER_TRACKS) : std::size(ZOMBIE_TRACKS);
        for (size_t i = 0; i < trackCount; i++) {
            const Track& track = tracks[i];
            std::vector<float> values;
            for (const float t : times) {
                // One full cycle a second. Time runs on through the whole animation and is not
                // reset at a clip's start, so the pose a clip begins with depends on where it
                // falls.
                const float p = 2.0f * PI * t;
                if (track.type == KEY_TYPE_TRANSLATION) {
                    // The doubled phase lifts the body twice a cycle, once for each leg. The
                    // player's waist is at 1.04 at t = 0, at 0.96 at t = 0.25 and at 1.04 again at
                    // t = 0.5.
                    values.insert(values.end(), {track.base[0], track.base[1] + track.bob * std::cos(2.0f * p),
                                                 track.base[2]});
                } else {
                    // A rotation key is a quaternion stored x, y, z, w, which takes half the
                    // angle. For swingLeft at t = 0.25 the angle is 0.45, so x = sin(0.225) =
                    // 0.223 and w = cos(0.225) = 0.975.
                    const float half = 0.5f * track.angle(p);
                    float q[4] = {0.0f, 0.0f, 0.0f, std::cos(half)};
                    q[track.axis] = std::sin(half);
                    values.insert(values.end(), q, q + 4);
                }
            }
            // The track's target and type are both in the id, so a joint could have a rotation and
            // a translation track without a clash.
            const std::string id =
                name + "Moves." + track.target + "." + PAnimationKeyType::getBuiltIn(track.type)->getName();
            PAnimationChannel* channel = database->createObject<PAnimationChannel>(id.c_str(), nullptr);
            PAnimationChannelDataBlock* block = addKeys(id + ".keys", track.type, values);
            if (channel == nullptr || block == nullptr ||
                channel->setTimeBlock(timeBlock, PLinkHandler::getDefault()) != PE_NO_ERROR ||
                channel->setValueBlock(block, PLinkHandler::getDefault()) != PE_NO_ERROR ||
                moves->addChannel(channel, track.target) != PE_NO_ERROR) {
                return fail("channel " + id);
            }
        }
        // The slot table is built last, once the animation is in the set with all its channels.
        if (set->addAnimation(moves) != PE_NO_ERROR || set->buildSlotTable() != PE_NO_ERROR) {
            return fail("the animation set");
        }
        return true;
    }

    // Not owned: the builder creates objects in it and never deletes it.
    PDatabase* database;
    GameCharacters::Kind kind;
    // Null until addLook has run; read by addMaterial.
    PShaderGroup* look = nullptr;
    // Null until addLook has run; shared by the skins that addParts makes.
    PModifierNetwork* network = nullptr;
};

} // namespace

namespace {

// A prop's animation: its joint turned about y, keyed every KEY_STEP seconds over its frames (still props keep
// the first key's angle).
bool addPropMotion(PDatabase* database, const std::string& name, bool turns, int32_t frames) {
    // The frames must be above 0 for a turning prop, because the angle is divided by this length.
    const float end = (float)frames / 30.0f;
    const uint32_t keys = (uint32_t)std::ceil(end / GameCharacters::KEY_STEP) + 1;
    std::vector<float> times;
    std::vector<float> turn;
    for (uint32_t k = 0; k < keys; k++) {
        const float t = (float)k * GameCharacters::KEY_STEP;
        // Half the angle, as the quaternion needs, so the joint makes one full turn over the whole
        // length: (0, 0, 0, 1) at the start, (0, 1, 0, 0) halfway and (0, 0, 0, -1) at the end,
        // which is the same orientation as the start. With several clips the turn is spread over
        // all of them.
        const float half = turns ? PI * t / end : 0.0f;
        times.push_back(t);
        turn.insert(turn.end(), {0.0f, std::sin(half), 0.0f, std::cos(half)});
    }
    // Must be the nickname that writeProp and writeTurningJoint give their joint, since the
    // channel is bound by it.
    const std::string joint = name + "Joint";
    const std::string channelId = name + "Moves." + joint + ".rotation";
    PAnimationKeyType* timeType = PAnimationKeyType::getBuiltIn(KEY_TYPE_TIME);
    PAnimationKeyType* turnType = PAnimationKeyType::getBuiltIn(KEY_TYPE_ROTATION);
    PAnimationChannelDataBlock* timeBlock =
        database->createObject<PAnimationChannelDataBlock>((name + "MovesTimes").c_str(), nullptr);
    PAnimationChannelDataBlock* turnBlock =
        database->createObject<PAnimationChannelDataBlock>((channelId + ".keys").c_str(), nullptr);
    PAnimationChannel* channel = database->createObject<PAnimationChannel>(channelId.c_str(), nullptr);
    PAnimation* moves = database->createObject<PAnimation>((name + "Moves").c_str(), nullptr);
    PAnimationSet* set = database->createObject<PAnimationSet>((name + "MoveSet").c_str(), nullptr);
    // All five objects are checked before the first is used, and the key counts are set here so
    // that the blocks have room for the copies that follow.
    if (timeBlock == nullptr || turnBlock == nullptr || channel == nullptr || moves == nullptr || set == nullptr ||
        timeBlock->setKeyCount(timeType, keys) != PE_NO_ERROR ||
        turnBlock->setKeyCount(turnType, keys) != PE_NO_ERROR) {
        return fail("the animation of " + name);
    }
    std::memcpy(timeBlock->getKeys(), times.data(), times.size() * sizeof(float));
    std::memcpy(turnBlock->getKeys(), turn.data(), turn.size() * sizeof(float));
    if (channel->setTimeBlock(timeBlock, PLinkHandler::getDefault()) != PE_NO_ERROR ||
        channel->setValueBlock(turnBlock, PLinkHandler::getDefault()) != PE_NO_ERROR ||
        moves->addChannel(channel, joint.c_str()) != PE_NO_ERROR || set->addAnimation(moves) != PE_NO_ERROR ||
        set->buildSlotTable() != PE_NO_ERROR) {
        return fail("the animation of " + name);
    }
    return true;
}

} // namespace

const GameCharacters::Prop* GameCharacters::propOfRow(int32_t row) {
    return findRow(PROPS, row);
}

// The name is the stem of every id made here, so two props in one database need different names.
bool GameCharacters::writeProp(PDatabase* database, PNode* bundle, const std::string& name, const Prop& prop) {
    PJointNode* joint = addNode<PJointNode>(database, bundle, (name + "Joint").c_str(), placed(0.0f, 0.0f, 0.0f));
    if (joint == nullptr || joint->setNickname((name + "Joint").c_str()) != PE_NO_ERROR) {
        return fail("the joint of " + name);
    }
    PShaderGroup* look = addProgramGroup(database, (name + "Look").c_str(), (name + "Vertex").c_str(),
                                         ShaderSources::find("DECAL_VERT.CGV"), (name + "Fragment").c_str(),
                                         ShaderSources::find("PROP_FRAG.CGF"));
    PTexture* colour = addFlatTexture(database, name + "Colour", prop.colour);
    PShaderInstance* material = database->createObject<PShaderInstance>((name + "Material").c_str(), nullptr);
    if (look == nullptr || colour == nullptr || material == nullptr ||
        material->setShaderGroup(look) != PE_NO_ERROR ||
        material->setParameterTexture("ColorSampler", colour) != PE_NO_ERROR ||
        material->setParameterFloat("fadeOutAmount", 0.0f) != PE_NO_ERROR ||
        material->setParameterFloat("fadeOutStartTime", 0.0f) != PE_NO_ERROR ||
        material->setParameterFloat("fadeOutEndTime", 0.0f) != PE_NO_ERROR) {
        return fail("the material of " + name);
    }
    (void)material->updateSortKey();
    // The teleporter is a tall thin column on the ground; a hole a flat slab on the ground (the super mole's
    // wider); a hat a flat cap over the head joint.
    const bool beam = prop.row == TELEPORTER_ROW || prop.row == DROP_IN_ROW || prop.row == DROP_IN_SPARKS_ROW;
    const bool hole = prop.row == MOLE_ROW || prop.row == SUPER_MOLE_ROW;
    // Half the width, so the hole is 1.3 across, or 2.2 for the wider one.
    const float holeHalf = prop.row == SUPER_MOLE_ROW ? 1.1f : 0.65f;
    // A prop of the prop manager gives its own box.
    const bool sized = prop.half[0] > 0.0f;
    // The cases are tried in order: a box of the prop's own wins over the row's shape, and a row
    // that is neither beam nor hole gets the hat. Only half[0] decides, so a prop with its own box
    // must give a positive x there.
    const PVector3 half = sized  ? PVector3(prop.half[0], prop.half[1], prop.half[2])
                          : beam ? PVector3(0.4f, 1.2f, 0.4f)
                          : hole ? PVector3(holeHalf, 0.02f, holeHalf)
                                 : PVector3(0.16f, 0.06f, 0.16f);
    // Chosen by the same tests as half and to be kept in step with it. The beam stands from y = 0
    // to 2.4, the hole from 0 to 0.04 and the hat from 0.22 to 0.34 above the joint.
    const PVector3 centre = sized  ? PVector3(prop.centre[0], prop.centre[1], prop.centre[2])
                            : beam ? PVector3(0.0f, 1.2f, 0.0f)
                            : hole ? PVector3(0.0f, 0.02f, 0.0f)
                                   : PVector3(0.0f, 0.28f, 0.0f);
    // The offset is in this node and the shape is centred on it, so when the joint above turns, an
    // off-centre box swings round the joint's y axis.
    PRenderNode* box = addNode<PRenderNode>(database, joint, (name + "Box").c_str(),
                                            placed(centre.x, centre.y, centre.z));
    PResult result = PE_NO_ERROR;
    PSegmentSet* shape =
        box != nullptr ? Extra::createCubeSegmentSet(database, half.x, half.y, half.z, 1, &result) : nullptr;
    if (shape == nullptr || Extra::createRenderStreamInstances(box, shape, material) != PE_NO_ERROR) {
        return fail("the box of " + name, result);
    }
    box->setBounds(PVector3(-half.x, -half.y, -half.z), half);
    // A clip count of 0 still gives one clip's length; propClipList applies the same minimum, so
    // list and animation agree.
    return addPropMotion(database, name, prop.turns, GameCharacters::PROP_CLIP_FRAMES * std::max(prop.clips, 1));
}

PJointNode* GameCharacters::writeTurningJoint(PDatabase* database, PNode* bundle, const std::string& name,
                                              int32_t frames) {
    // Makes only the joint and its full turn, with no shape, and returns the joint so that the
    // caller can hang nodes below it. The frames go straight to addPropMotion and must be above 0.
    PJointNode* joint = addNode<PJointNode>(database, bundle, (name + "Joint").c_str(), placed(0.0f, 0.0f, 0.0f));
    if (joint == nullptr || joint->setNickname((name + "Joint").c_str()) != PE_NO_ERROR ||
        !addPropMotion(database, name, true, frames)) {
        fail("the joint of " + name);
        return nullptr;
    }
    return joint;
}

// One line per clip, each starting at the frame where the one before ends. With the name hat, two
// clips and N frames a clip, the lines are "0 N hatLoop 0.0" and "N 2N hatClip1 0.0". The newline
// goes in front of each later line, so the text does not end with one.
std::string GameCharacters::propClipList(const std::string& name, int32_t clips) {
    std::string text;
    for (int32_t clip = 0; clip < std::max(clips, 1); ++clip) {
        // A line longer than this is cut off by snprintf, and its last value would be lost first,
        // so names have to stay short.
        char line[128];
        const std::string own = clip == 0 ? "Loop" : "Clip" + std::to_string(clip);
        std::snprintf(line, sizeof(line), "%s%d %d %s%s 0.0", clip > 0 ? "\n" : "", (int)(clip * PROP_CLIP_FRAMES),
                      (int)((clip + 1) * PROP_CLIP_FRAMES), name.c_str(), own.c_str());
        text += line;
    }
    return text;
}

bool GameCharacters::write(PDatabase* database, PNode* bundle, Kind kind) {
    // The builder lives for this call only; what it made stays in the database.
    CharacterBuilder builder(database, kind);
    return builder.build(bundle);
}

// Each line holds the start frame, the end frame, the name and the value. The player's list begins
// "0 30 Clip000 1.0000", "30 45 PutAway 0.5000", "45 60 TakeOut 0.5000", "60 90 Walk 1.5000".
std::string GameCharacters::clipList(Kind kind) {
    std::string text;
    int32_t start = 0;
    for (int32_t id = 0; id < clipCount(kind); id++) {
        const Clip clip = clipOf(kind, id);
        const float length = (float)clip.frames / 30.0f;
        char line[96];
        char name[32];
        if (clip.name != nullptr) {
            std::snprintf(name, sizeof(name), "%s", clip.name);
        } else {
            // Ids without a row get a name made from the number, padded to three digits: 5 becomes
            // Clip005.
            std::snprintf(name, sizeof(name), "Clip%03d", (int)id);
        }
        std::snprintf(line, sizeof(line), "%s%d %d %s %.4f", id > 0 ? "\n" : "", (int)start,
                      (int)(start + clip.frames), name, (double)(clip.speed * length));
        text += line;
        // The next clip starts on the frame this one ends at, so the ranges leave no gap.
        start += clip.frames;
    }
    return text;
}

} // namespace VRDX::Tools
