/*
 * Builds modifier networks and two morphing instances in a database, and passes the builder to
 * SceneFile for writing. The order in build is fixed: buildMorph makes the network and three quad
 * shapes, and buildAnimatedMorph finds them again by id. Both instances blend the same shapes but
 * take their weights from different places, one from a user data object and the other from a
 * parameter meant for animation. Two further networks are built without instances. The first step
 * that fails ends the whole build with false.
 */
#include "tools/content/ModifierNetworkFixture.h"

#include <algorithm>
#include <string>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/animation/PAnimationController.h"
#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/modifiers/PMorphModifiers.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "tools/content/SceneFile.h"

namespace VRDX::Tools {

namespace {

// One edge of a network: the given input of the modifier at entry reads the given output of the
// modifier at source. Entries are positions in the modifier list, so {3, 0, 2, 0} feeds input 0 of
// entry 3 from output 0 of entry 2.
struct Connection {
    uint32_t entry, input, source, output;
};

// A built network of the named modifiers with the connections; false when a step fails.
bool makeNetwork(PDatabase* database, const char* id, std::initializer_list<const char*> modifiers,
                 std::initializer_list<Connection> connections, uint32_t strategy) {
    PModifierNetwork* network = PModifierNetwork::create(database, id, nullptr);
    if (network == nullptr || network->setModifierCount((uint32_t)modifiers.size()) != PE_NO_ERROR) {
        return false;
    }
    // Entries are numbered in the order of the names, and the connections use those numbers, so
    // reordering the names means renumbering the connections.
    uint32_t entry = 0;
    for (const char* name : modifiers) {
        const PModifier* modifier = PModifier::findModifier(name);
        if (modifier == nullptr || network->setModifier(entry++, modifier) != PE_NO_ERROR) {
            return false;
        }
    }
    // Connections refer to entries by number, so they are made once all the modifiers are in
    // place.
    for (const Connection& c : connections) {
        if (network->connect(c.entry, c.input, c.source, c.output) != PE_NO_ERROR) {
            return false;
        }
    }
    network->setStreamingStrategy(strategy);
    return network->build() == PE_NO_ERROR;
}

// Three shapes of one quad (a base and two targets), each a source of one float3 stream.
PRenderDataSource* makeShape(PDatabase* database, const char* id, uint32_t shape) {
    PRenderDataSource* source = database->createObject<PRenderDataSource>(id, nullptr);
    // The tests run in order: createStreams provides the stream and its block, which is then sized
    // for four float3 elements. The vertex pointer below depends on both having worked.
    if (source == nullptr || source->createStreams(1, false) != PE_NO_ERROR ||
        source->getStream(0)->getDataBlock()->initialiseSingleStream(4, getDataTypeInfo(DATA_TYPE_FLOAT3),
                                                                     &PRenderDataType::vertex) != PE_NO_ERROR) {
        return nullptr;
    }
    float* vertices = (float*)source->getStream(0)->getElementData();
    for (uint32_t v = 0; v < 4; v++) {
        // Bit 0 of v gives x and bit 1 gives y, so vertices 0 to 3 are (0, 0), (1, 0), (0, 1) and
        // (1, 1). Indexing by 3 * v relies on the block holding this one packed stream.
        vertices[3 * v] = (float)(v & 1);
        vertices[3 * v + 1] = (float)(v >> 1);
        vertices[3 * v + 2] = 0.0f;
    }
    // Target 1 raises the quad's top edge; target 2 pushes its right edge out.
    if (shape == 1) {
        // Vertices 2 and 3 have bit 1 set and form the top edge; floats 7 and 10 are their y
        // values.
        vertices[3 * 2 + 1] = vertices[3 * 3 + 1] = 2.0f;
    } else if (shape == 2) {
        // Vertices 1 and 3 have bit 0 set and form the right edge; floats 3 and 9 are their x
        // values.
        vertices[3 * 1] = vertices[3 * 3] = 2.0f;
    }
    // The targets are finished here. They number their vertices as the base does, so its triangles
    // serve the blended result too.
    if (shape != 0) {
        return source;
    }
    // The base holds the quad's two triangles, which the morph instances draw.
    PRenderIndexSource* triangles = database->createObject<PRenderIndexSource>("morphTriangles", nullptr);
    if (triangles == nullptr ||
        triangles->initialise(getDataTypeInfo(DATA_TYPE_USHORT), 6, PRIMITIVE_TRIANGLES) != PE_NO_ERROR) {
        return nullptr;
    }
    // Both triangles run counter-clockwise in x and y: (0, 0), (1, 0), (0, 1) and then (0, 1), (1,
    // 0), (1, 1).
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    std::copy(quad, quad + 6, (uint16_t*)triangles->getIndices());
    if (triangles->updateIndexRange() != PE_NO_ERROR) {
        return nullptr;
    }
    source->setIndexSource(triangles);
    return source;
}

// The morph fixture: Morph33 over the three shapes, weighted by a weights datum (0.5, 0.25, 0.25).
bool buildMorph(PDatabase* database) {
    if (!makeNetwork(database, "morphShapes", {"Morph33"}, {}, PModifierNetwork::REDUCE_LATENCY)) {
        return false;
    }
    PModifierNetworkInstance* instance = database->createObject<PModifierNetworkInstance>("morphInstance", nullptr);
    PMorphModifierWeightsUserDataObject* weights =
        database->createObject<PMorphModifierWeightsUserDataObject>("morphWeights", nullptr);
    if (instance == nullptr || weights == nullptr || weights->setWeightCount(3) != PE_NO_ERROR) {
        return false;
    }
    // The weights sum to 1, so the blend is an average of the shapes. Vertex 3 is (1, 1), (1, 2)
    // and (2, 1) in them, which gives x = 0.5 + 0.25 + 0.5 = 1.25 and y = 0.5 + 0.5 + 0.25 = 1.25.
    const float values[3] = {0.5f, 0.25f, 0.25f};
    const char* const shapes[3] = {"morphBase", "morphTall", "morphWide"};
    for (uint32_t s = 0; s < 3; s++) {
        weights->setWeight(s, values[s]);
        PRenderDataSource* shape = makeShape(database, shapes[s], s);
        if (shape == nullptr || instance->addSource(shape, PLinkHandler::getDefault()) != PE_NO_ERROR) {
            return false;
        }
    }
    // makeNetwork returns a bool, not the network, so it is fetched by its id.
    PModifierNetwork* network = castTo<PModifierNetwork>(database->findObject("morphShapes"));
    // Source 0 is the base, the one shape with an index source, and must have been added by now.
    // The dynamic stream count is set before stream 0 is given its output.
    if (instance->setIndexSource(instance->getSource(0), PLinkHandler::getDefault()) != PE_NO_ERROR ||
        instance->setNetwork(network, true) != PE_NO_ERROR || instance->setDynamicStreamCount(1, true) != PE_NO_ERROR ||
        instance->setDynamicStreamOutput(0, 0) != PE_NO_ERROR ||
        instance->addUserData(weights, PLinkHandler::getDefault()) != PE_NO_ERROR) {
        return false;
    }
    // Input s takes source s, in the order the sources were added, which keeps each shape paired
    // with the weight of the same number.
    for (uint32_t s = 0; s < 3; s++) {
        if (instance->setModifierInput(s, (int32_t)s, 0) != PE_NO_ERROR) {
            return false;
        }
    }
    // Rebuilding comes last, when the network, sources, inputs and weights are all attached.
    return instance->rebuild() == PE_NO_ERROR;
}

// Copies a flat list of floats into a key block. The key count is the number of floats divided by
// the components of a key, so 12 floats of three-weight keys make 4 keys. The list must hold whole
// keys, because the division drops a remainder while the loop copies every float.
PAnimationChannelDataBlock* makeKeys(PDatabase* database, const char* id, PAnimationKeyTypeId type,
                                     std::initializer_list<float> values) {
    PAnimationChannelDataBlock* block = database->createObject<PAnimationChannelDataBlock>(id, nullptr);
    PAnimationKeyType* keyType = PAnimationKeyType::getBuiltIn(type);
    if (block == nullptr || block->setKeyCount(keyType, (uint32_t)values.size() / keyType->getComponentCount()) !=
                                PE_NO_ERROR) {
        return nullptr;
    }
    uint32_t i = 0;
    for (const float value : values) {
        block->getKeys()[i++] = value;
    }
    return block;
}

// The animated morph: "morphAnimated" blends the same shapes by its "weights" parameter, which the
// morph-target network "morphAnimation" plays from three-weight keys: the base at 0, the tall target at 1,
// the wide one at 2, the base again at 3.
bool buildAnimatedMorph(PDatabase* database) {
    PModifierNetworkInstance* instance = database->createObject<PModifierNetworkInstance>("morphAnimated", nullptr);
    // Relies on buildMorph having run on the same database; without it the network and shapes are
    // not found and the result is false.
    PModifierNetwork* network = castTo<PModifierNetwork>(database->findObject("morphShapes"));
    if (instance == nullptr || network == nullptr) {
        return false;
    }
    // The order of the shapes must match the order of the weights in each key: base, tall, wide.
    for (const char* shape : {"morphBase", "morphTall", "morphWide"}) {
        PRenderDataSource* source = castTo<PRenderDataSource>(database->findObject(shape));
        if (source == nullptr || instance->addSource(source, PLinkHandler::getDefault()) != PE_NO_ERROR) {
            return false;
        }
    }
    // The set-up matches the first instance except that no user data is added; the weights are set
    // as a parameter below.
    if (instance->setIndexSource(instance->getSource(0), PLinkHandler::getDefault()) != PE_NO_ERROR ||
        instance->setNetwork(network, true) != PE_NO_ERROR || instance->setDynamicStreamCount(1, true) != PE_NO_ERROR ||
        instance->setDynamicStreamOutput(0, 0) != PE_NO_ERROR) {
        return false;
    }
    for (uint32_t s = 0; s < 3; s++) {
        if (instance->setModifierInput(s, (int32_t)s, 0) != PE_NO_ERROR) {
            return false;
        }
    }
    // The fifteen values not listed are zero, so at rest the base has weight 1 and the targets add
    // nothing.
    const float rest[16] = {1.0f};
    if (instance->setParameterValue("weights", rest) != PE_NO_ERROR || instance->rebuild() != PE_NO_ERROR) {
        return false;
    }

    PLinkHandler* links = PLinkHandler::getDefault();
    PAnimationChannelDataBlock* times = makeKeys(database, "morphPoseTimes", KEY_TYPE_TIME, {0, 1, 2, 3});
    // Read in threes, one key for each time above: (1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 0, 0). The
    // last key equals the first, so playing it again from the start causes no jump.
    PAnimationChannelDataBlock* weights = makeKeys(database, "morphPoseWeights", KEY_TYPE_MORPH_TARGET_WEIGHT3,
                                                   {1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0});
    PAnimationChannel* channel = database->createObject<PAnimationChannel>("morphPoseChannel", nullptr);
    PAnimation* pose = database->createObject<PAnimation>("morphPose", nullptr);
    PAnimationSet* poses = database->createObject<PAnimationSet>("morphPoses", nullptr);
    PTimeController* clock = database->createObject<PTimeController>("morphClock", nullptr);
    PAnimationController* player = database->createObject<PAnimationController>("morphPlayer", nullptr);
    PAnimationTargetBlenderMorphTarget* root =
        database->createObject<PAnimationTargetBlenderMorphTarget>("morphRoot", nullptr);
    PAnimationNetworkInstanceMorphTarget* animation =
        database->createObject<PAnimationNetworkInstanceMorphTarget>("morphAnimation", nullptr);
    // All the null checks come before the first call, so no pointer is used untested. The wiring
    // then goes from the data upwards: key blocks into the channel, channel into the animation
    // under the id of the instance it drives, animation into the set. The slot table is built once
    // the set has its animation. The player takes set, animation and clock, the root reads from
    // the player, and the network instance takes the root.
    return times != nullptr && weights != nullptr && channel != nullptr && pose != nullptr && poses != nullptr &&
           clock != nullptr && player != nullptr && root != nullptr && animation != nullptr &&
           channel->setTimeBlock(times, links) == PE_NO_ERROR && channel->setValueBlock(weights, links) == PE_NO_ERROR &&
           pose->addChannel(channel, "morphAnimated") == PE_NO_ERROR && poses->addAnimation(pose) == PE_NO_ERROR &&
           poses->buildSlotTable() == PE_NO_ERROR && player->setAnimationSet(poses, links) == PE_NO_ERROR &&
           player->setAnimation(pose, links) == PE_NO_ERROR && player->setTimeController(clock, links) == PE_NO_ERROR &&
           root->setAnimationSet(poses, links) == PE_NO_ERROR && root->setDataSource(player, links) == PE_NO_ERROR &&
           animation->setNetwork(root) == PE_NO_ERROR;
}

// In skinLitPacked, Skin (entry 0) feeds output 0 to the transform and to the light, and output 1
// to the light's second input. The light's output is then packed to bytes by entry 3 and unpacked
// by entry 4. Each edge leads from an earlier entry to a later one. transformOnly is a single
// modifier, so it needs no connections.
bool build(PDatabase* database) {
    return buildMorph(database) && buildAnimatedMorph(database) && makeNetwork(
               database, "skinLitPacked",
               {"Skin", "WorldScreenTransform", "BasicWorldLight", "Float4ToUByte4", "UByte4ToFloat4"},
               {{1, 0, 0, 0}, {2, 0, 0, 0}, {2, 1, 0, 1}, {3, 0, 2, 0}, {4, 0, 3, 0}},
               PModifierNetwork::LARGE_BATCHES) &&
           makeNetwork(database, "transformOnly", {"ScreenTransform"}, {}, PModifierNetwork::REDUCE_LATENCY);
}

} // namespace

bool ModifierNetworkFixture::write(const std::string& root, bool storeNames, int* fileCount) {
    return SceneFile::writeBinaryAndXml(root, "modifiers.vrdx", SceneFile::BINARY_GZIP, storeNames, build,
                                        fileCount);
}

} // namespace VRDX::Tools
