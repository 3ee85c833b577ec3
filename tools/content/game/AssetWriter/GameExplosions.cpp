#include "tools/content/game/AssetWriter/GameExplosions.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/scene/nodes/PJointNode.h"
#include "tools/content/SceneNodes.h"
#include "tools/content/game/AssetWriter/GameWeapons.h"
#include "tools/content/game/AssetWriter/RowTable.h"

namespace VRDX::Tools {

// None of the colours reads as the run's screen tests' (the floors, the player, the ring decal, the zombies, the
// helmet, the markers): a coral fireball, a pale lavender ring, charcoal debris, and the super zombie's thump blast
// a sand-coloured disc on the ground (half a unit across: the thump scales it by 2, then grows it in its own frame
// up to fMaxSZBlastRadiusScale, so that at 5 it covers the 5.0 units the thump hurts players within).
const GameExplosions::Model GameExplosions::MODELS[] = {
    {FIREBALL_ROW, {255, 120, 80}, {FIREBALL_HALF, FIREBALL_HALF * 0.6f, FIREBALL_HALF}, {0.0f, FIREBALL_HALF * 0.6f, 0.0f},
     FIREBALL_SECONDS, 0.3f, 1.0f},
    {RING_ROW, {190, 180, 230}, {RING_HALF_WIDTH, 0.05f, RING_HALF_WIDTH}, {0.0f, 0.1f, 0.0f}, RING_SECONDS,
     RING_START_SCALE, 1.0f},
    {DEBRIS_ROW, {70, 60, 70}, {0.08f, 0.05f, 0.12f}, {0.0f, 0.0f, 0.0f}, 0.0f, 1.0f, 1.0f},
    {THUMP_BLAST_ROW, {205, 175, 150}, {THUMP_BLAST_HALF, 0.02f, THUMP_BLAST_HALF}, {0.0f, 0.02f, 0.0f}, 0.0f, 1.0f,
     1.0f},
};
const int32_t GameExplosions::MODEL_COUNT = (int32_t)std::size(MODELS);

namespace {

bool explosionFail(const std::string& what) {
    std::fprintf(stderr, "vrdx_content: explosion model, %s\n", what.c_str());
    return false;
}

// The joint's scale keyed every frame of the clip, from the start scale to the end scale.
bool addExplosionGrowth(PDatabase* database, const std::string& name, const GameExplosions::Model& model) {
    const uint32_t keys = (uint32_t)(model.seconds * (float)GameExplosions::FRAMES_PER_SECOND + 0.5f) + 1;
    std::vector<float> times;
    std::vector<float> scales;
    for (uint32_t k = 0; k < keys; k++) {
        const float p = (float)k / (float)(keys - 1);
        const float s = model.startScale + (model.endScale - model.startScale) * p;
        times.push_back(p * model.seconds);
        scales.insert(scales.end(), {s, s, s});
    }
    const std::string joint = name + "Joint";
    const std::string channelId = name + "Grows." + joint + ".scale";
    PAnimationChannelDataBlock* timeBlock =
        database->createObject<PAnimationChannelDataBlock>((name + "GrowsTimes").c_str(), nullptr);
    PAnimationChannelDataBlock* scaleBlock =
        database->createObject<PAnimationChannelDataBlock>((channelId + ".keys").c_str(), nullptr);
    PAnimationChannel* channel = database->createObject<PAnimationChannel>(channelId.c_str(), nullptr);
    PAnimation* grows = database->createObject<PAnimation>((name + "Grows").c_str(), nullptr);
    PAnimationSet* set = database->createObject<PAnimationSet>((name + "GrowSet").c_str(), nullptr);
    if (timeBlock == nullptr || scaleBlock == nullptr || channel == nullptr || grows == nullptr || set == nullptr ||
        timeBlock->setKeyCount(PAnimationKeyType::getBuiltIn(KEY_TYPE_TIME), keys) != PE_NO_ERROR ||
        scaleBlock->setKeyCount(PAnimationKeyType::getBuiltIn(KEY_TYPE_SCALE), keys) != PE_NO_ERROR) {
        return explosionFail("the animation of " + name);
    }
    std::memcpy(timeBlock->getKeys(), times.data(), times.size() * sizeof(float));
    std::memcpy(scaleBlock->getKeys(), scales.data(), scales.size() * sizeof(float));
    if (channel->setTimeBlock(timeBlock, PLinkHandler::getDefault()) != PE_NO_ERROR ||
        channel->setValueBlock(scaleBlock, PLinkHandler::getDefault()) != PE_NO_ERROR ||
        grows->addChannel(channel, joint.c_str()) != PE_NO_ERROR || set->addAnimation(grows) != PE_NO_ERROR ||
        set->buildSlotTable() != PE_NO_ERROR) {
        return explosionFail("the animation of " + name);
    }
    return true;
}

} // namespace

const GameExplosions::Model* GameExplosions::ofRow(int32_t row) {
    return findRow(MODELS, row);
}

bool GameExplosions::write(PDatabase* database, PNode* parent, const std::string& name, const Model& model) {
    GameWeapons::Plain box = {model.row, {model.colour[0], model.colour[1], model.colour[2]},
                              {model.half[0], model.half[1], model.half[2]},
                              {model.centre[0], model.centre[1], model.centre[2]}};
    if (!isAnimated(model)) {
        return GameWeapons::writePlain(database, parent, name, box) || explosionFail("the box of " + name);
    }
    PJointNode* joint = addNode<PJointNode>(database, parent, (name + "Joint").c_str(), placed(0.0f, 0.0f, 0.0f));
    if (joint == nullptr || joint->setNickname((name + "Joint").c_str()) != PE_NO_ERROR) {
        return explosionFail("the joint of " + name);
    }
    if (!GameWeapons::writePlain(database, joint, name, box)) {
        return explosionFail("the box of " + name);
    }
    return addExplosionGrowth(database, name, model);
}

} // namespace VRDX::Tools
