/*
 * Builds the animated character's data in memory and writes it out once per format. Three
 * databases are filled side by side: the clips, the character that links into them, and the
 * separate morph fixture. The building goes through Builder, which keeps the first failure in its
 * ok flag, so a run of steps can be written in a row and tested once before the new pointers are
 * used. Order matters across the databases: the clips come first because the character looks up
 * their objects and slots, and the character is written before the clips it links to. A network is
 * bound to its nodes after its sources are linked and the nodes it animates are in the scene.
 */
#include "tools/content/DemoCharacter.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationBlenderController.h"
#include "engine/animation/PAnimationChannel.h"
#include "engine/animation/PAnimationChannelDataBlock.h"
#include "engine/animation/PAnimationController.h"
#include "engine/animation/PAnimationEventList.h"
#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PAnimationSlotFilter.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/core/types/PDataTypeInfo.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PNode.h"
#include "engine/scene/nodes/PRootNode.h"
#include "tools/content/SceneFile.h"

namespace VRDX::Tools {

namespace {

PLinkHandler* links() {
    return PLinkHandler::getDefault();
}

PAnimationKeyType* keyType(PAnimationKeyTypeId id) {
    return PAnimationKeyType::getBuiltIn(id);
}

// A unit quaternion of the angle (radians) about the axis (0 x, 1 y, 2 z).
std::vector<float> turn(int axis, float angle) {
    // The layout is x, y, z, w, so the axis number is also the index of the sine. As an example,
    // turn(0, 0.5f) gives about (0.247, 0, 0, 0.969): sine and cosine of the half angle 0.25.
    std::vector<float> q = {0.0f, 0.0f, 0.0f, std::cos(0.5f * angle)};
    q[axis] = std::sin(0.5f * angle);
    return q;
}

// Key values of several rotations one after another.
std::vector<float> turns(int axis, const std::vector<float>& angles) {
    // The result is flat, four floats per angle, as block() expects it: the five angles of a walk
    // track become 20 floats.
    std::vector<float> keys;
    for (const float angle : angles) {
        const std::vector<float> q = turn(axis, angle);
        keys.insert(keys.end(), q.begin(), q.end());
    }
    return keys;
}

// Builds into one database; the first step that fails ends it with false.
class Builder {
public:
    // The pointer may be null here, because write() makes its builders before it acts on a failed
    // begin(). It is first used by make() or by a build function, and those run only when all
    // three databases exist.
    explicit Builder(PDatabase* database) : database(database) {}

    // A failure is reported under the object's id. The flag follows the result code and not the
    // pointer, which is why block() and joint() also test the pointer before they use it.
    template <typename T> T* make(const std::string& id) {
        PResult result = PE_NO_ERROR;
        T* object = database->createObject<T>(id.c_str(), &result);
        report(result, id.c_str());
        return object;
    }

    // A default argument of __builtin_LINE() is evaluated where check() is called, so the message
    // gives the caller's line without a macro. The step passed in has already run by then: check()
    // records a failure but does not stop later steps, so ok must be tested before anything that
    // depends on them.
    void check(PResult result, int line = __builtin_LINE()) { report(result, std::to_string(line).c_str()); }

    // The first failure is printed with what failed (an id, or the line of the step).
    void report(PResult result, const char* what) {
        // Later errors are often just a consequence of the first, so they are not printed once ok
        // is false.
        if (ok && result != PE_NO_ERROR) {
            std::fprintf(stderr, "vrdx_content: demo character, %s: error %d\n", what, (int)result);
        }
        ok = ok && result == PE_NO_ERROR;
    }

    // Makes a key block from a flat list of floats. The key count is the number of values divided
    // by the components of the type, so the hip's 15 translation floats, three to a key, make 5
    // keys. The list must hold whole keys, because the loop copies every value into room made for
    // that count.
    PAnimationChannelDataBlock* block(const std::string& id, PAnimationKeyTypeId type,
                                      const std::vector<float>& values) {
        PAnimationChannelDataBlock* made = make<PAnimationChannelDataBlock>(id);
        if (made == nullptr) {
            return nullptr;
        }
        const uint32_t components = keyType(type)->getComponentCount();
        check(made->setKeyCount(keyType(type), (uint32_t)(values.size() / components)));
        // With ok false, perhaps because setKeyCount() failed, nothing is copied, as there may be
        // no room for the keys.
        for (size_t i = 0; ok && i < values.size(); i++) {
            made->getKeys()[i] = values[i];
        }
        return made;
    }

    // A channel "<animation>.<target>.<type>" on the shared times, aimed at the target.
    void track(PAnimation* animation, PAnimationChannelDataBlock* times, const char* target,
               PAnimationKeyTypeId type, const std::vector<float>& values) {
        // Doing nothing after a failure lets the callers list their tracks one after another and
        // test ok once at the end.
        if (!ok) {
            return;
        }
        // The key type is part of the id because one target can have several channels in a clip:
        // the hip has a translation and a rotation in "walk". The values go into a block of their
        // own with ".keys" added.
        const std::string id =
            std::string(animation->getID()) + "." + target + "." + keyType(type)->getName();
        PAnimationChannel* channel = make<PAnimationChannel>(id);
        PAnimationChannelDataBlock* keys = block(id + ".keys", type, values);
        if (!ok) {
            return;
        }
        // The time block is shared by all tracks of a clip, so the values must hold as many keys
        // as the times do: five for the walk, three for the wave.
        check(channel->setTimeBlock(times, links()));
        check(channel->setValueBlock(keys, links()));
        check(animation->addChannel(channel, target));
    }

    // Makes a controller, filter or blender and gives it its animation set at once. The sources
    // chained into one network below are all given the same set, so that a slot means the same
    // thing along the whole chain.
    template <typename T> T* source(const std::string& id, PAnimationSet* set) {
        T* made = make<T>(id);
        if (made != nullptr) {
            check(made->setAnimationSet(set, links()));
        }
        return made;
    }

    // The position is relative to the parent, so heights add up down the chain: the hip at 1, the
    // spine 0.3 above it and the head 0.5 above that put the head 1.8 above the scene root. The
    // parent is used without a test and must not be null.
    PNode* joint(const char* id, PNode* parent, float x, float y, float z) {
        PNode* made = make<PNode>(id);
        if (made == nullptr) {
            return nullptr;
        }
        check(made->setNickname(id));
        // The matrix is changed in a local copy and then set back as a whole. Elements 12 to 14
        // are the translation, and the rest stays as the new node had it.
        PMatrix4 local = made->getLocalMatrix();
        local.getData()[12] = x;
        local.getData()[13] = y;
        local.getData()[14] = z;
        made->setLocalMatrix(local);
        check(parent->appendChild(made));
        return made;
    }

    PDatabase* database;
    // Shared by all steps on this database. buildCharacter() also clears it directly when a count
    // is not what it expects.
    bool ok = true;
};

// The clips: key blocks, channels, the two animations, their set and the footstep events.
PAnimationSet* buildClips(Builder& clips) {
    // The times are in seconds. The walk has a key every half second up to 2, the wave three keys
    // up to 1.5.
    PAnimationChannelDataBlock* walkTimes =
        clips.block("walkTimes", KEY_TYPE_TIME, {0.0f, 0.5f, 1.0f, 1.5f, 2.0f});
    PAnimationChannelDataBlock* waveTimes = clips.block("waveTimes", KEY_TYPE_TIME, {0.0f, 0.75f, 1.5f});
    PAnimation* walk = clips.make<PAnimation>("walk");
    PAnimation* wave = clips.make<PAnimation>("wave");
    PAnimationSet* moves = clips.make<PAnimationSet>("moves");
    PAnimationEventList* steps = clips.make<PAnimationEventList>("steps");
    // track() reads the animation's id straight away, so the objects must be known to exist before
    // the first track.
    if (!clips.ok) {
        return nullptr;
    }
    clips.track(
        walk, walkTimes, "hip", KEY_TYPE_TRANSLATION,
        {0.0f, 1.0f, 0.0f, 0.1f, 1.05f, 0.2f, 0.0f, 1.0f, 0.4f, -0.1f, 1.05f, 0.6f, 0.0f, 1.0f, 0.8f});
    // Hip and spine both turn about y, so their angles add: at 0.5 seconds the hip's 0.2 and the
    // spine's -0.1 leave the upper body turned by 0.1. The rotations end as they began, while the
    // hip's translation ends 0.8 further along z.
    clips.track(walk, walkTimes, "hip", KEY_TYPE_ROTATION, turns(1, {0.0f, 0.2f, 0.0f, -0.2f, 0.0f}));
    clips.track(walk, walkTimes, "spine", KEY_TYPE_ROTATION, turns(1, {0.0f, -0.1f, 0.0f, 0.1f, 0.0f}));
    // The arms swing against each other: where the left is at 0.5 the right is at -0.5.
    clips.track(walk, walkTimes, "armL", KEY_TYPE_ROTATION, turns(0, {0.5f, -0.5f, 0.5f, -0.5f, 0.5f}));
    clips.track(walk, walkTimes, "armR", KEY_TYPE_ROTATION, turns(0, {-0.5f, 0.5f, -0.5f, 0.5f, -0.5f}));
    // The right arm and the spine are in both clips, so the blender has two rotations to mix for
    // them. The hip and the left arm are moved by the walk alone, the head by the wave alone.
    clips.track(wave, waveTimes, "armR", KEY_TYPE_ROTATION, turns(2, {1.2f, 2.4f, 1.2f}));
    clips.track(wave, waveTimes, "head", KEY_TYPE_ROTATION, turns(1, {0.0f, 0.4f, 0.0f}));
    clips.track(wave, waveTimes, "spine", KEY_TYPE_ROTATION, turns(2, {0.0f, 0.15f, 0.0f}));
    if (!clips.ok) {
        return nullptr;
    }
    clips.check(moves->addAnimation(walk));
    clips.check(moves->addAnimation(wave));
    // Both events fall on walk keys where the hip is furthest to a side, x 0.1 at 0.5 seconds and
    // x -0.1 at 1.5. The second number tells the two apart.
    clips.check(steps->addEvent({0.5f, 1}));
    clips.check(steps->addEvent({1.5f, 2}));
    clips.check(
        moves->buildSlotTable()); // the filter blocks by slot; the file keeps the set without its table
    return clips.ok ? moves : nullptr;
}

// The figure and its network over the clips' set.
bool buildCharacter(Builder& character, PAnimationSet* moves, PDatabase* clips) {
    // Needs the set that buildClips() returned, with its slot table built, and the database it
    // lives in. The clips are found there by id, so an id changed in buildClips() must be changed
    // here too.
    PRootNode* root = character.make<PRootNode>("character");
    if (!character.ok) {
        return false;
    }
    character.check(character.database->addScene(root));
    PNode* hip = character.joint("hip", root, 0.0f, 1.0f, 0.0f);
    // A missing hip gives a null spine, so the one test below covers both joints before the spine
    // is used as a parent.
    PNode* spine = hip != nullptr ? character.joint("spine", hip, 0.0f, 0.3f, 0.0f) : nullptr;
    if (spine == nullptr) {
        return false;
    }
    character.joint("head", spine, 0.0f, 0.5f, 0.0f);
    character.joint("armL", spine, -0.25f, 0.4f, 0.0f);
    character.joint("armR", spine, 0.25f, 0.4f, 0.0f);

    // All sources are made before the first link, and ok is tested once after them, so the linking
    // lines can use the pointers freely.
    PTimeController* clock = character.make<PTimeController>("clock");
    PTimeIntervalController* loop = character.make<PTimeIntervalController>("loop");
    PAnimationController* walker = character.source<PAnimationController>("walker", moves);
    PAnimationController* waver = character.source<PAnimationController>("waver", moves);
    PAnimationEventController* stepper = character.source<PAnimationEventController>("stepper", moves);
    PAnimationWeightedBlenderController* mix =
        character.source<PAnimationWeightedBlenderController>("mix", moves);
    PAnimationSlotFilter* upper = character.source<PAnimationSlotFilter>("upper", moves);
    PAnimationOrvTargetBlenderController* pass =
        character.source<PAnimationOrvTargetBlenderController>("pass", moves);
    // The id "root" belongs to this blender, the end of the network. The variable root is the
    // scene's root node, whose id is "character".
    PAnimationTargetBlenderController* blender =
        character.source<PAnimationTargetBlenderController>("root", moves);
    PAnimationNetworkInstanceSimpleHierarchy* instance =
        character.make<PAnimationNetworkInstanceSimpleHierarchy>("characterInstance");
    if (!character.ok) {
        return false;
    }
    // The range matches the last walk key, so the walk fills the loop. The wave's keys end at 1.5,
    // which leaves the last half second of each round past them.
    loop->setLocalBase(0.0f);
    loop->setLocalRange(2.0f);
    character.check(loop->setParent(clock, links()));
    character.check(walker->setAnimation(castTo<PAnimation>(clips->findObject("walk")), links()));
    character.check(walker->setTimeController(loop, links()));
    character.check(waver->setAnimation(castTo<PAnimation>(clips->findObject("wave")), links()));
    character.check(waver->setTimeController(loop, links()));
    character.check(stepper->setEventList(castTo<PAnimationEventList>(clips->findObject("steps")), links()));
    character.check(stepper->setTimeController(loop, links()));
    // The inputs and weights below are set by index, so the count comes first. The weights add up
    // to 1. The event controller has weight 0 because it brings events and no pose.
    character.check(mix->setInputCount(3));
    character.check(mix->setInput(0, walker, links()));
    character.check(mix->setInput(1, waver, links()));
    character.check(mix->setInput(2, stepper, links()));
    character.check(mix->setWeight(0, 0.6f));
    character.check(mix->setWeight(1, 0.4f));
    character.check(mix->setWeight(2, 0.0f));
    character.check(upper->setDataSource(mix, links()));
    // A slot is named by a key type together with the index of the target in the set. Blocking
    // this one keeps the left arm's rotation from passing on to "pass".
    character.check(
        upper->addBlockedSlot(keyType(KEY_TYPE_ROTATION), (uint32_t)moves->findTargetName("armL")));
    // Checks that the filter really holds the slot, beside the result code of the call.
    character.ok = character.ok && upper->getBlockedSlotCount() == 1;
    character.check(pass->setDataSource(upper, links()));
    character.check(blender->setDataSource(pass, links()));
    // The network is bound once its whole chain is linked and the joints hang below the root,
    // since the instance is matched against the nodes it finds there. The six records expected
    // next are the scene root and its five joints.
    character.check(instance->setNetwork(blender, root));
    character.ok = character.ok && instance->getNodeRecordCount() == 6;
    return character.ok;
}

constexpr uint32_t MOUTH_RIM = 16; // points round the mouth's centre

// A shape of the mouth: its centre and a rim of MOUTH_RIM points, the lower lip dropping with the opening (0
// closed, 1 open), in one float3 stream of positions.
PRenderDataSource* mouthShape(Builder& morph, const char* id, float opening) {
    PRenderDataSource* shape = morph.make<PRenderDataSource>(id);
    if (shape == nullptr) {
        return nullptr;
    }
    // Both shapes get the same number of points in the same order, because the morph blends them
    // point by point.
    morph.check(shape->createStreams(1, false));
    if (morph.ok) {
        morph.check(shape->getStream(0)->getDataBlock()->initialiseSingleStream(
            MOUTH_RIM + 1, getDataTypeInfo(DATA_TYPE_FLOAT3), &PRenderDataType::vertex));
    }
    if (!morph.ok) {
        return nullptr;
    }
    // Point 0 is the centre and the rim follows from point 1, 17 points in all, which is why the
    // rim is written at i + 1.
    float* point = (float*)shape->getStream(0)->getElementData();
    point[0] = point[1] = point[2] = 0.0f;
    for (uint32_t i = 0; i < MOUTH_RIM; i++) {
        const float angle = 6.2831853f * (float)i / (float)MOUTH_RIM;
        const float up = std::sin(angle);
        point[3 * (i + 1)] = 0.6f * std::cos(angle);
        // The upper half is scaled less by the opening than the lower half. At 0 the mouth reaches
        // from -0.06 to 0.06; at 1 the top (i = 4) is at 0.16 and the bottom (i = 12) at -0.56.
        point[3 * (i + 1) + 1] = up * (up > 0.0f ? 0.06f + 0.1f * opening : 0.06f + 0.5f * opening);
        point[3 * (i + 1) + 2] = 0.0f;
    }
    return shape;
}

// The mouth, drawn: a Morph23 network blends the closed shape with the open one by the instance's "weights",
// which the morph-target instance plays; the instance is the render instance of the node "mouthMesh".
PModifierNetworkInstance* buildMouth(Builder& morph, PNode* root) {
    PRenderDataSource* closed = mouthShape(morph, "mouthClosed", 0.0f);
    PRenderDataSource* open = mouthShape(morph, "mouthOpen", 1.0f);
    PRenderIndexSource* fan = morph.make<PRenderIndexSource>("mouthTriangles");
    PModifierNetwork* network = morph.ok ? PModifierNetwork::create(morph.database, "mouthShapes", nullptr) : nullptr;
    PShaderGroup* look = morph.make<PShaderGroup>("mouthLook");
    PShaderInstance* material = morph.make<PShaderInstance>("mouthMaterial");
    PVisibleRenderNode* node = morph.make<PVisibleRenderNode>("mouthMesh");
    PModifierNetworkInstance* mouth = morph.make<PModifierNetworkInstance>("mouth");
    // The network comes from its own create() and passes no result to the builder, so its pointer
    // is tested here with the others.
    if (!morph.ok || closed == nullptr || open == nullptr || network == nullptr) {
        return nullptr;
    }
    morph.check(fan->initialise(getDataTypeInfo(DATA_TYPE_USHORT), MOUTH_RIM * 3, PRIMITIVE_TRIANGLES));
    if (!morph.ok) {
        return nullptr;
    }
    uint16_t* index = (uint16_t*)fan->getIndices();
    // Triangle i joins the centre to two neighbouring rim points. The first is 0, 1, 2; the last,
    // i = 15, wraps round by the remainder to 0, 16, 1 and closes the rim.
    for (uint32_t i = 0; i < MOUTH_RIM; i++) {
        index[3 * i] = 0;
        index[3 * i + 1] = (uint16_t)(i + 1);
        index[3 * i + 2] = (uint16_t)((i + 1) % MOUTH_RIM + 1);
    }
    // Must follow the loop, as the range is taken from the indices just written.
    morph.check(fan->updateIndexRange());
    closed->setIndexSource(fan);
    // Positions alone, drawn without programs of their own.
    morph.check(look->setPassCount(1));
    morph.check(look->setStreamCount(1));
    morph.check(look->setStreamDefinition(0, "position", &PRenderDataType::vertex));
    morph.check(material->setShaderGroup(look));
    // The modifier needs its place before it is set, and the network is built with the modifier in
    // it before the instance takes it.
    morph.check(network->setModifierCount(1));
    morph.check(network->setModifier(0, PModifier::findModifier("Morph23")));
    morph.check(network->build());
    // The order of the sources fixes their numbers: closed is 0 and open is 1. The modifier inputs
    // below and the pairs of weights in "talk" rely on it.
    morph.check(mouth->addSource(closed, links()));
    morph.check(mouth->addSource(open, links()));
    morph.check(mouth->setIndexSource(closed, links()));
    morph.check(mouth->setNetwork(network, true));
    morph.check(mouth->setDynamicStreamCount(1, true));
    morph.check(mouth->setDynamicStreamOutput(0, 0));
    morph.check(mouth->setModifierInput(0, 0, 0));
    morph.check(mouth->setModifierInput(1, 1, 0));
    // The other 15 values are zero, so the mouth rests closed until an animation sets its weights.
    const float rest[16] = {1.0f};
    morph.check(mouth->setParameterValue("weights", rest));
    morph.check(mouth->setShaderInstance(material, false));
    morph.check(mouth->setStreamBinding(0, -1, 0)); // the blend, not the closed shape, is drawn
    morph.check(mouth->rebuild());
    morph.check(node->addRenderInstance(mouth));
    // The bounds are fixed and must hold both shapes: y runs from -0.56 to 0.16, the reach of the
    // open mouth, and x to 0.6 on both sides. The shapes are flat, so z gets a small thickness. A
    // change to mouthShape() must be carried over here.
    node->setBounds(PVector3(-0.6f, -0.56f, -0.01f), PVector3(0.6f, 0.16f, 0.01f));
    PMatrix4 local = node->getLocalMatrix();
    local.getData()[13] = -0.1f;
    local.getData()[14] = 0.1f;
    node->setLocalMatrix(local);
    morph.check(root->appendChild(node));
    (void)material->updateSortKey();
    return morph.ok ? mouth : nullptr;
}

// The morph-target fixture: "#id" and "#id#n" names, a whole-id morph instance, and the renames.
bool buildMorph(Builder& morph) {
    PRootNode* root = morph.make<PRootNode>("head");
    if (!morph.ok) {
        return false;
    }
    morph.check(morph.database->addScene(root));
    PNode* face = morph.joint("face", root, 0.0f, 0.0f, 0.1f);
    PModifierNetworkInstance* mouth = buildMouth(morph, root);
    PLightNode* lamp = morph.make<PLightNode>("lamp");
    if (!morph.ok || face == nullptr || mouth == nullptr) {
        return false;
    }
    morph.check(root->appendChild(lamp));
    PAnimationChannelDataBlock* times = morph.block("smileTimes", KEY_TYPE_TIME, {0.0f, 0.5f, 1.0f});
    PAnimation* smile = morph.make<PAnimation>("smile");
    PAnimation* talk = morph.make<PAnimation>("talk");
    // There are two sets because there are two networks: "expressions" drives nodes below the
    // root, "speech" the weights of the mouth.
    PAnimationSet* expressions = morph.make<PAnimationSet>("expressions");
    PAnimationSet* speech = morph.make<PAnimationSet>("speech");
    if (!morph.ok) {
        return false;
    }
    // The number after the second # tells apart two weight tracks on the same node.
    morph.track(smile, times, "#face#0", KEY_TYPE_MORPH_TARGET_WEIGHT1, {0.0f, 1.0f, 0.0f});
    morph.track(smile, times, "#face#1", KEY_TYPE_MORPH_TARGET_WEIGHT1, {1.0f, 0.5f, 1.0f});
    // A colour has four components, so the 12 floats make the three keys of the shared times.
    morph.track(smile, times, "#lamp", KEY_TYPE_LIGHT_COLOR,
                {1.0f, 0.8f, 0.6f, 1.0f, 1.0f, 0.5f, 0.3f, 1.0f, 1.0f, 0.8f, 0.6f, 1.0f});
    // Two weights per key, closed first: (1, 0) is closed, (0, 1) open, then closed again.
    morph.track(talk, times, "mouth", KEY_TYPE_MORPH_TARGET_WEIGHT2, {1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f});
    morph.check(expressions->addAnimation(smile));
    morph.check(speech->addAnimation(talk));
    morph.check(expressions->buildSlotTable());
    morph.check(speech->buildSlotTable());

    PTimeController* clock = morph.make<PTimeController>("clock");
    PAnimationController* smiler = morph.source<PAnimationController>("smiler", expressions);
    PAnimationTargetBlenderController* faceRoot =
        morph.source<PAnimationTargetBlenderController>("faceRoot", expressions);
    PTimeIntervalController* talkLoop = morph.make<PTimeIntervalController>("talkLoop");
    PAnimationController* talker = morph.source<PAnimationController>("talker", speech);
    PAnimationTargetBlenderMorphTarget* weightRoot =
        morph.source<PAnimationTargetBlenderMorphTarget>("weightRoot", speech);
    PAnimationNetworkInstanceSimpleHierarchy* faceInstance =
        morph.make<PAnimationNetworkInstanceSimpleHierarchy>("faceInstance");
    PAnimationNetworkInstanceMorphTarget* weightInstance =
        morph.make<PAnimationNetworkInstanceMorphTarget>("weightInstance");
    if (!morph.ok) {
        return false;
    }
    morph.check(smiler->setAnimation(smile, links()));
    morph.check(smiler->setTimeController(clock, links()));
    morph.check(faceRoot->setDataSource(smiler, links()));
    morph.check(talker->setAnimation(talk, links()));
    // The mouth talks on and on: its clock starts again every second.
    talkLoop->setLocalBase(0.0f);
    // One second is the time of the last "talk" key, whose weights equal those of the first, so
    // the mouth does not jump when the loop starts again.
    talkLoop->setLocalRange(1.0f);
    morph.check(talkLoop->setParent(clock, links()));
    morph.check(talker->setTimeController(talkLoop, links()));
    morph.check(weightRoot->setDataSource(talker, links()));
    // The face and the lamp must already be below the root under their first ids, the ones the
    // clip names. The weight instance on the next step takes no node, as its target is the render
    // instance "mouth".
    morph.check(faceInstance->setNetwork(faceRoot, root));
    morph.check(weightInstance->setNetwork(weightRoot));
    // Bound; now the face and the lamp take the ids a clone of the database gives them.
    morph.check(face->setID("faceB"));
    // The clip still says "#lamp", so renaming before the binding would leave that name without a
    // node to match.
    morph.check(lamp->setID("lampB"));
    return morph.ok;
}

} // namespace

// Everything is built anew for each format. The first failure ends the whole run with false, so
// files of the first format may already be on disk. The count is added to, not set, and grows by
// three when all files of a format are written; the pointer must not be null.
bool DemoCharacter::write(const std::string& root, bool storeNames, int* fileCount) {
    struct Files {
        const char* folder;
        const char* clips;
        const char* character;
        const char* morph;
        SceneFile::Format format;
    };
    for (const Files& files :
         {Files{"/scenes", "characterclips.vrdx.gz", "character.vrdx.gz", "morph.vrdx.gz",
                SceneFile::BINARY_GZIP},
          Files{"/scenes/xml", "characterclips.vrdx", "character.vrdx", "morph.vrdx", SceneFile::XML}}) {
        PDatabase* clips = SceneFile::begin(root + files.folder, files.clips);
        PDatabase* character = SceneFile::begin(root + files.folder, files.character);
        PDatabase* morph = SceneFile::begin(root + files.folder, files.morph);
        bool ok = clips != nullptr && character != nullptr && morph != nullptr;
        Builder clipBuilder(clips);
        Builder characterBuilder(character);
        Builder morphBuilder(morph);
        PAnimationSet* moves = ok ? buildClips(clipBuilder) : nullptr;
        // The order of the chain matters: the character is built only from a finished set, and a
        // failure skips whatever follows it.
        ok = ok && moves != nullptr && buildCharacter(characterBuilder, moves, clips) &&
             buildMorph(morphBuilder);
        if (!ok) {
            std::fprintf(stderr, "vrdx_content: cannot build the demo character\n");
            // The character goes before the clips because it links into them. Databases that could
            // not be begun are null and are passed over.
            for (PDatabase* database : {character, morph, clips}) {
                if (database != nullptr) {
                    (void)PLinkResolver::deleteDatabase(database->getId());
                }
            }
            return false;
        }
        // The character links into the clips: it is written (and goes) first.
        const bool written = SceneFile::finish(character, files.format, storeNames) &&
                             SceneFile::finish(clips, files.format, storeNames) &&
                             SceneFile::finish(morph, files.format, storeNames);
        if (!written) {
            return false;
        }
        *fileCount += 3;
    }
    return true;
}

} // namespace VRDX::Tools
