#include "tools/content/game/AssetWriter/GameWeapons.h"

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
#include "engine/render/data/PTexelFormat.h"
#include "engine/render/data/PTexture.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PJointNode.h"
#include "tools/content/ProgramGroup.h"
#include "tools/content/SceneNodes.h"
#include "tools/content/ShaderSources.h"
#include "tools/content/game/AssetWriter/RowTable.h"

namespace VRDX::Tools {

// Every colour is its model's own. None reads as a floor of the arenas a run shows (blue, orange, magenta), the
// player's cyan, the zombies' red or strong green, the ring's yellow or the pink helmet; the markers are the only
// near-white models.
const GameWeapons::Weapon GameWeapons::WEAPONS[] = {
    // Pistol: gunmetal with a steel slide; muzzle flash and its light at the slide's end.
    {13, {60, 60, 72}, {150, 150, 162}, {0.05f, 0.12f, 0.08f}, {0.04f, 0.04f, 0.17f}, {0.0f, 0.1f, 0.16f},
     {{"B_Pis_MussFlash", 0.0f, 0.1f, 0.36f}, {"B_Pis_Barrell08", 0.0f, 0.1f, 0.3f}}},
    // Baseball bat: dark red-brown wood with black grip tape; the three shaft points along it.
    {16, {130, 70, 65}, {40, 40, 40}, {0.06f, 0.06f, 0.38f}, {0.045f, 0.045f, 0.12f}, {0.0f, 0.0f, -0.02f},
     {{"B_BasB_Plnk_Shaft01", 0.0f, 0.0f, 0.3f}, {"B_BasB_Plnk_Shaft02", 0.0f, 0.0f, 0.5f},
      {"B_BasB_Plnk_Shaft03", 0.0f, 0.0f, 0.7f}}},
    // Plank: weathered grey-brown board with a steel nail plate.
    {17, {125, 112, 100}, {175, 175, 185}, {0.1f, 0.025f, 0.42f}, {0.08f, 0.03f, 0.06f}, {0.0f, 0.0f, 0.32f},
     {}},
    // Shotgun: walnut stock and steel barrels; the muzzle and its smoke at the barrels' end.
    {SHOTGUN_ROW, {100, 78, 66}, {170, 170, 182}, {0.05f, 0.08f, 0.2f}, {0.05f, 0.04f, 0.25f}, {0.0f, 0.06f, 0.38f},
     {{"B_ShoG_Barells05", 0.0f, 0.06f, 0.64f}, {"B_ShoG_Smoke", 0.0f, 0.08f, 0.6f}}},
    // Lawn mower: red deck, dark blade housing; blood, rotor, engine and the flame point of its cuttings.
    {19, {220, 36, 36}, {60, 60, 66}, {0.3f, 0.12f, 0.35f}, {0.26f, 0.04f, 0.3f}, {0.0f, -0.14f, 0.05f},
     {{"B_LawM_Blood", 0.0f, -0.16f, 0.4f}, {"B_LawM_Rotor", 0.0f, -0.16f, 0.05f},
      {"B_LawM_Engine", 0.0f, 0.15f, -0.1f}, {"FlameSpawner", 0.0f, -0.1f, 0.38f}}},
    // Chain saw: dusky violet body, grey chain bar; teeth near the bar's tip, engine in the body.
    {20, {120, 110, 145}, {130, 130, 142}, {0.08f, 0.12f, 0.18f}, {0.03f, 0.06f, 0.3f}, {0.0f, 0.0f, 0.46f},
     {{"B_ChaS_Teeth02", 0.0f, 0.0f, 0.7f}, {"B_ChaS_Engine", 0.0f, 0.05f, 0.0f}}},
    // Gatling gun: black body, steel barrel cluster; muzzle flash and smoke at the barrels' end.
    {21, {40, 40, 46}, {180, 180, 192}, {0.12f, 0.12f, 0.24f}, {0.08f, 0.08f, 0.26f}, {0.0f, 0.02f, 0.48f},
     {{"B_GatG_MussleFlash", 0.0f, 0.02f, 0.76f}, {"B_GatG_Smoke", 0.0f, 0.06f, 0.72f}}},
    // Flame thrower: dark wine tank, steel nozzle; the flames leave the nozzle's end.
    {22, {150, 40, 70}, {110, 110, 122}, {0.1f, 0.14f, 0.2f}, {0.035f, 0.035f, 0.24f}, {0.0f, 0.04f, 0.42f},
     {{"FlameSpawner", 0.0f, 0.04f, 0.68f}}},
    // Brain gun: violet body, pink bowl; its shots leave from the bowl, the sucker at its rim.
    {23, {170, 120, 190}, {240, 170, 190}, {0.07f, 0.1f, 0.2f}, {0.1f, 0.1f, 0.05f}, {0.0f, 0.04f, 0.26f},
     {{"FlameSpawner", 0.0f, 0.04f, 0.32f}, {"B_BrainGun_Sucker_03", 0.0f, 0.12f, 0.3f}}},
    // Dance gun: dark violet, a disco gold horn; the sound leaves the horn's mouth.
    {24, {60, 40, 90}, {235, 205, 120}, {0.07f, 0.1f, 0.18f}, {0.12f, 0.12f, 0.08f}, {0.0f, 0.06f, 0.28f},
     {{"B_DanceGun_Phono_02", 0.0f, 0.06f, 0.38f}}},
    // Machine gun: blue-grey metal, a black magazine; the muzzle at the barrel's end.
    {25, {82, 88, 100}, {30, 30, 30}, {0.05f, 0.08f, 0.16f}, {0.03f, 0.1f, 0.04f}, {0.0f, -0.12f, 0.04f},
     {{"B_Uzi_MuzzleFlash", 0.0f, 0.04f, 0.3f}}},
    // Cricket bat: sage willow blade, a green grip; the three shaft points along it.
    {26, {150, 160, 110}, {40, 90, 60}, {0.1f, 0.03f, 0.34f}, {0.03f, 0.03f, 0.12f}, {0.0f, 0.0f, -0.44f},
     {{"B_BasB_Plnk_Shaft01", 0.0f, 0.0f, 0.2f}, {"B_BasB_Plnk_Shaft02", 0.0f, 0.0f, 0.4f},
      {"B_BasB_Plnk_Shaft03", 0.0f, 0.0f, 0.6f}}},
    // Dynamite: a red bundle of sticks with a pale fuse.
    {64, {215, 45, 45}, {240, 240, 200}, {0.1f, 0.06f, 0.14f}, {0.01f, 0.06f, 0.01f}, {0.0f, 0.12f, 0.0f}, {}},
    // The flamable dynamite, a hub cap: silver disc, dark centre.
    {65, {172, 176, 188}, {50, 50, 56}, {0.2f, 0.03f, 0.2f}, {0.06f, 0.04f, 0.06f}, {0.0f, 0.02f, 0.0f}, {}},
    // The remote dynamite, a nitro can: steel blue with a black cap.
    {66, {80, 160, 190}, {30, 30, 34}, {0.08f, 0.14f, 0.08f}, {0.05f, 0.03f, 0.05f}, {0.0f, 0.16f, 0.0f}, {}},
};
const int32_t GameWeapons::WEAPON_COUNT = (int32_t)std::size(WEAPONS);

const GameWeapons::Plain GameWeapons::PLAINS[] = {
    // The markers: square slabs just above the floor under a weapon lying at MARKER_HEIGHT.
    {POWER_UP_MARKER_ROW, {250, 250, 250}, {0.65f, 0.02f, 0.65f}, {0.0f, 0.05f - MARKER_HEIGHT, 0.0f}},
    {MODE_MARKER_ROW, {250, 230, 160}, {0.65f, 0.02f, 0.65f}, {0.0f, 0.05f - MARKER_HEIGHT, 0.0f}},
    // The projectiles, along their flight: the shotgun's tracer, the bullet, the machine gun's and the gatling
    // gun's tracers, the flame and the dance gun's sound wave (wide across the flight).
    {50, {255, 220, 120}, {0.03f, 0.03f, 0.3f}, {0.0f, 0.0f, 0.0f}},
    {51, {230, 230, 160}, {0.04f, 0.04f, 0.08f}, {0.0f, 0.0f, 0.0f}},
    {52, {255, 200, 150}, {0.025f, 0.025f, 0.35f}, {0.0f, 0.0f, 0.0f}},
    {53, {255, 235, 180}, {0.035f, 0.035f, 0.4f}, {0.0f, 0.0f, 0.0f}},
    {54, {255, 70, 40}, {0.2f, 0.2f, 0.2f}, {0.0f, 0.0f, 0.0f}},
    {55, {210, 170, 250}, {0.4f, 0.08f, 0.04f}, {0.0f, 0.0f, 0.0f}},
};
const int32_t GameWeapons::PLAIN_COUNT = (int32_t)std::size(PLAINS);

namespace {

constexpr float WEAPON_PI = 3.14159265358979f;

bool weaponFail(const std::string& what, PResult result = PE_NO_ERROR) {
    std::fprintf(stderr, "vrdx_content: weapon model, %s%s%s\n", what.c_str(), result != PE_NO_ERROR ? ": " : "",
                 result != PE_NO_ERROR ? PError::getErrorString(result) : "");
    return false;
}

// A flat colour, 4 x 4, one level.
PTexture* addWeaponTexture(PDatabase* database, const std::string& id, const uint8_t colour[3]) {
    PResult result = PE_NO_ERROR;
    PTexture* texture = database->createObject<PTexture>(id.c_str(), &result);
    if (texture == nullptr || (result = texture->setFormat2D(4, 4, TEXEL_U8X4, 0)) != PE_NO_ERROR) {
        weaponFail("texture " + id, result);
        return nullptr;
    }
    texture->setAutomipmap(false);
    uint8_t* texels = texture->getImageData(0);
    for (int i = 0; i < 16; i++) {
        texels[i * 4 + 0] = colour[0];
        texels[i * 4 + 1] = colour[1];
        texels[i * 4 + 2] = colour[2];
        texels[i * 4 + 3] = 255;
    }
    return texture;
}

// A material of the prop look with its colour texture "<id>Colour" and the fade parameters at 0.
PShaderInstance* addWeaponMaterial(PDatabase* database, PShaderGroup* look, const std::string& id,
                                   const uint8_t colour[3]) {
    PTexture* texture = addWeaponTexture(database, id + "Colour", colour);
    PShaderInstance* material = database->createObject<PShaderInstance>((id + "Material").c_str(), nullptr);
    if (texture == nullptr || material == nullptr || material->setShaderGroup(look) != PE_NO_ERROR ||
        material->setParameterTexture("ColorSampler", texture) != PE_NO_ERROR ||
        material->setParameterFloat("fadeOutAmount", 0.0f) != PE_NO_ERROR ||
        material->setParameterFloat("fadeOutStartTime", 0.0f) != PE_NO_ERROR ||
        material->setParameterFloat("fadeOutEndTime", 0.0f) != PE_NO_ERROR) {
        weaponFail("the material " + id);
        return nullptr;
    }
    (void)material->updateSortKey();
    return material;
}

PShaderGroup* addWeaponLook(PDatabase* database, const std::string& name) {
    return addProgramGroup(database, (name + "Look").c_str(), (name + "Vertex").c_str(),
                           ShaderSources::find("DECAL_VERT.CGV"), (name + "Fragment").c_str(),
                           ShaderSources::find("PROP_FRAG.CGF"));
}

// A box of the half size centred at centre below parent, drawn with the material.
bool addWeaponBox(PDatabase* database, PNode* parent, const std::string& id, const float half[3],
                  const float centre[3], PShaderInstance* material) {
    PRenderNode* box =
        Tools::addNode<PRenderNode>(database, parent, id.c_str(), placed(centre[0], centre[1], centre[2]));
    PResult result = PE_NO_ERROR;
    PSegmentSet* shape =
        box != nullptr ? Extra::createCubeSegmentSet(database, half[0], half[1], half[2], 1, &result) : nullptr;
    if (shape == nullptr || Extra::createRenderStreamInstances(box, shape, material) != PE_NO_ERROR) {
        return weaponFail("the box " + id, result);
    }
    box->setBounds(PVector3(-half[0], -half[1], -half[2]), PVector3(half[0], half[1], half[2]));
    return true;
}

// The grip's turn in a clip at phase p (0 to 1 over the clip): the axis (0 x, 1 y, 2 z) and the angle. Every
// clip starts and ends at 0.
struct Turn {
    int axis;
    float angle;
};

Turn turnInClip(int32_t clip, float p) {
    const float wave = std::sin(2.0f * WEAPON_PI * p);
    switch (clip) {
    case 1: return {0, -0.15f * std::fabs(std::sin(4.0f * WEAPON_PI * p))};  // firing: two kicks up
    case 2: return {0, 0.08f * wave};                                          // starting or lying: a rock
    case 3: return {2, 0.1f * wave};                                           // stopping: a roll
    case 4: return {1, 0.6f * wave};                                           // a swing
    case GameWeapons::SHOTGUN_OUT_OF_CHARGE_CLIP: return {0, 0.3f * std::sin(WEAPON_PI * p)};  // a droop
    default: return {0, 0.0f};                                                 // held, at rest
    }
}

// The clip's name after the model's: its use, or "Still" and its number for the shotgun's clips between.
std::string clipName(const std::string& name, int32_t clip) {
    static const char* const NAMES[GameWeapons::CLIP_COUNT] = {"Hold", "Fire", "Start", "Stop", "Swing", "Rest"};
    if (clip < GameWeapons::CLIP_COUNT) {
        return name + NAMES[clip];
    }
    return clip == GameWeapons::SHOTGUN_OUT_OF_CHARGE_CLIP ? name + "Empty" : name + "Still" + std::to_string(clip);
}

// The grip's one long animation: a rotation key every frame to the end of the last clip.
bool addWeaponMotion(PDatabase* database, const std::string& name, int32_t clips) {
    const uint32_t keys = (uint32_t)(clips * GameWeapons::CLIP_FRAMES) + 1;
    std::vector<float> times;
    std::vector<float> turns;
    for (uint32_t k = 0; k < keys; k++) {
        const int32_t clip = std::min((int32_t)k / GameWeapons::CLIP_FRAMES, clips - 1);
        const float p = (float)((int32_t)k - clip * GameWeapons::CLIP_FRAMES) / (float)GameWeapons::CLIP_FRAMES;
        const Turn turn = turnInClip(clip, p);
        float q[4] = {0.0f, 0.0f, 0.0f, std::cos(0.5f * turn.angle)};
        q[turn.axis] = std::sin(0.5f * turn.angle);
        times.push_back((float)k / 30.0f);
        turns.insert(turns.end(), q, q + 4);
    }
    const std::string joint = name + "Joint";
    const std::string channelId = name + "Moves." + joint + ".rotation";
    PAnimationChannelDataBlock* timeBlock =
        database->createObject<PAnimationChannelDataBlock>((name + "MovesTimes").c_str(), nullptr);
    PAnimationChannelDataBlock* turnBlock =
        database->createObject<PAnimationChannelDataBlock>((channelId + ".keys").c_str(), nullptr);
    PAnimationChannel* channel = database->createObject<PAnimationChannel>(channelId.c_str(), nullptr);
    PAnimation* moves = database->createObject<PAnimation>((name + "Moves").c_str(), nullptr);
    PAnimationSet* set = database->createObject<PAnimationSet>((name + "MoveSet").c_str(), nullptr);
    if (timeBlock == nullptr || turnBlock == nullptr || channel == nullptr || moves == nullptr || set == nullptr ||
        timeBlock->setKeyCount(PAnimationKeyType::getBuiltIn(KEY_TYPE_TIME), keys) != PE_NO_ERROR ||
        turnBlock->setKeyCount(PAnimationKeyType::getBuiltIn(KEY_TYPE_ROTATION), keys) != PE_NO_ERROR) {
        return weaponFail("the animation of " + name);
    }
    std::memcpy(timeBlock->getKeys(), times.data(), times.size() * sizeof(float));
    std::memcpy(turnBlock->getKeys(), turns.data(), turns.size() * sizeof(float));
    if (channel->setTimeBlock(timeBlock, PLinkHandler::getDefault()) != PE_NO_ERROR ||
        channel->setValueBlock(turnBlock, PLinkHandler::getDefault()) != PE_NO_ERROR ||
        moves->addChannel(channel, joint.c_str()) != PE_NO_ERROR || set->addAnimation(moves) != PE_NO_ERROR ||
        set->buildSlotTable() != PE_NO_ERROR) {
        return weaponFail("the animation of " + name);
    }
    return true;
}

} // namespace

const GameWeapons::Weapon* GameWeapons::weaponOfRow(int32_t row) {
    return findRow(WEAPONS, row);
}

const GameWeapons::Plain* GameWeapons::plainOfRow(int32_t row) {
    return findRow(PLAINS, row);
}

int32_t GameWeapons::clipCount(const Weapon& weapon) {
    return weapon.row == SHOTGUN_ROW ? SHOTGUN_OUT_OF_CHARGE_CLIP + 1 : CLIP_COUNT;
}

bool GameWeapons::writeWeapon(PDatabase* database, PNode* bundle, const std::string& name, const Weapon& weapon) {
    PJointNode* joint = addNode<PJointNode>(database, bundle, (name + "Joint").c_str(), placed(0.0f, 0.0f, 0.0f));
    if (joint == nullptr || joint->setNickname((name + "Joint").c_str()) != PE_NO_ERROR) {
        return weaponFail("the joint of " + name);
    }
    PShaderGroup* look = addWeaponLook(database, name);
    PShaderInstance* body = look != nullptr ? addWeaponMaterial(database, look, name, weapon.body) : nullptr;
    PShaderInstance* detail = look != nullptr ? addWeaponMaterial(database, look, name + "Detail", weapon.detail)
                                              : nullptr;
    const float origin[3] = {0.0f, 0.0f, 0.0f};
    float bodyHalf[3];
    float detailHalf[3];
    float detailCentre[3];
    for (int axis = 0; axis < 3; ++axis) {
        bodyHalf[axis] = MODEL_SCALE * weapon.bodyHalf[axis];
        detailHalf[axis] = MODEL_SCALE * weapon.detailHalf[axis];
        detailCentre[axis] = MODEL_SCALE * weapon.detailCentre[axis];
    }
    if (body == nullptr || detail == nullptr || !addWeaponBox(database, joint, name + "Box", bodyHalf, origin, body) ||
        !addWeaponBox(database, joint, name + "DetailBox", detailHalf, detailCentre, detail)) {
        return weaponFail("the look of " + name);
    }
    for (const Node& node : weapon.nodes) {
        if (node.id == nullptr) {
            break;
        }
        const PMatrix4 at = placed(MODEL_SCALE * node.x, MODEL_SCALE * node.y, MODEL_SCALE * node.z);
        PJointNode* made = addNode<PJointNode>(database, joint, node.id, at);
        if (made == nullptr || made->setNickname(node.id) != PE_NO_ERROR) {
            return weaponFail(std::string("the node ") + node.id + " of " + name);
        }
        made->setBounds(PVector3(-0.02f, -0.02f, -0.02f), PVector3(0.02f, 0.02f, 0.02f));
    }
    return addWeaponMotion(database, name, clipCount(weapon));
}

bool GameWeapons::writePlain(PDatabase* database, PNode* root, const std::string& name, const Plain& plain) {
    PShaderGroup* look = addWeaponLook(database, name);
    PShaderInstance* material = look != nullptr ? addWeaponMaterial(database, look, name, plain.colour) : nullptr;
    return material != nullptr && addWeaponBox(database, root, name + "Box", plain.half, plain.centre, material);
}

bool GameWeapons::writePlainPieces(PDatabase* database, PNode* root, const std::string& name, const Plain& plain,
                                   const float (*centres)[3], int32_t count) {
    PShaderGroup* look = addWeaponLook(database, name);
    PShaderInstance* material = look != nullptr ? addWeaponMaterial(database, look, name, plain.colour) : nullptr;
    if (material == nullptr) {
        return false;
    }
    for (int32_t i = 0; i < count; i++) {
        if (!addWeaponBox(database, root, name + "Piece" + std::to_string(i), plain.half, centres[i], material)) {
            return false;
        }
    }
    return true;
}

std::string GameWeapons::clipList(const std::string& name, const Weapon& weapon) {
    std::string text;
    for (int32_t clip = 0; clip < clipCount(weapon); clip++) {
        char line[128];
        std::snprintf(line, sizeof(line), "%s%d %d %s 0.0", clip > 0 ? "\n" : "", (int)(clip * CLIP_FRAMES),
                      (int)((clip + 1) * CLIP_FRAMES), clipName(name, clip).c_str());
        text += line;
    }
    return text;
}

} // namespace VRDX::Tools
