// The animation networks of character models and streamed models: their engine objects, the filtered sets
// of the split body, the materials of a model and the network instances.

#include "game/player/character/cCharacterNetworks.h"

#include <cstring>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationBlenderController.h"
#include "engine/animation/PAnimationController.h"
#include "engine/animation/PAnimationNetworkInstance.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/animation/PAnimationTargetBlenderController.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/platform/POwner.h"
#include "engine/render/instances/PRenderInstance.h"
#include "engine/render/nodes/PSkinNode.h"
#include "engine/scene/nodes/PNode.h"
#include "game/core/engine/cGameTraversals.h"
#include "game/player/animation/cTimeIntervalControllerOneShot.h"
#include "game/player/character/cCharacterBuilds.h"
#include "game/player/character/cModelInstance.h"

using namespace VRDX;

namespace {

// The set names are also lookup keys: FindOrMakeFilteredSets searches the asset for them before it
// makes anything, so the name made and the name sought must stay the same string or later
// assemblies of the asset would not find the sets.
const char* const LOWER_BODY_SET = "filteredAssAnimSet";
const char* const TORSO_SET = "filteredTorsoAnimSet";
const char* const LOWER_BODY_ANIMATION = "filteredAssAnim";
const char* const TORSO_ANIMATION = "filteredTorsoAnim";

// A new object of the type in the database, under the name made unique there; null when it could not be
// made, named or added (nothing is left behind then).
template <typename T> T* Make(PDatabase* database, const PUniqueName& name) {
    PResult result = PE_NO_ERROR;
    // Without a unique name createObject is not called at all, and the null goes on to the caller,
    // which tests it before using the object.
    T* object = name.getName() != nullptr ? database->createObject<T>(name.getName(), &result) : nullptr;
    if (object == nullptr) {
        VRDX::printf("Animation network object \"%s\" not made\n", name.getName() != nullptr ? name.getName() : "");
    }
    return object;
}

template <typename T> T* Make(PDatabase* database, const char* name) {
    // The name goes in as an argument to "%s", so a percent sign in it would not be read as a
    // format.
    return Make<T>(database, PUniqueName(database, "%s", name));
}

template <typename T> T* Make(PDatabase* database, const char* format, int32_t n) {
    // Objects of one network share n. The clocks made in one channel loop all ask for the same
    // "TimeIntervalControllerX_" name, and it is PUniqueName that keeps them apart.
    return Make<T>(database, PUniqueName(database, format, (int)n));
}

// The first node at or below the root whose nickname is the target name up to its '#' (the rule by which the
// network instances bind their targets).
bool HasTargetBelow(PNode* root, const char* target) {
    if (root == nullptr || target == nullptr) {
        return false;
    }
    // For a target such as "MP_Hip_L#x" the length is 8 and just "MP_Hip_L" is compared; a target
    // without '#' is compared whole.
    const char* hash = std::strchr(target, '#');
    const size_t length = hash != nullptr ? (size_t)(hash - target) : std::strlen(target);
    // Passing the root to getNextInPreOrder keeps the walk inside its subtree, so siblings of the
    // root do not count as below it.
    for (PNode* node = root; node != nullptr; node = node->getNextInPreOrder(root)) {
        const char* nickname = node->getNickname();
        // The lengths are compared first, so "MP_Hip" does not match a node "MP_Hip_L", and memcmp
        // reads no further than either string goes.
        if (nickname != nullptr && std::strlen(nickname) == length && std::memcmp(nickname, target, length) == 0) {
            return true;
        }
    }
    return false;
}

PAnimation* FirstAnimation(PAnimationSet* set) {
    return set != nullptr && set->getAnimationCount() > 0 ? set->getAnimation(0) : nullptr;
}

// The filtered sets of the split body, made once per asset and found by name afterwards.
void FindOrMakeFilteredSets(PDatabase* animations, PAnimation* main, PNode* lowerRoot, PNode* torsoRoot,
                            PAnimationSet** lowerSet, PAnimation** lower, PAnimationSet** torsoSet,
                            PAnimation** torso) {
    *lowerSet = castTo<PAnimationSet>(animations->findObject(LOWER_BODY_SET));
    *torsoSet = castTo<PAnimationSet>(animations->findObject(TORSO_SET));
    *lower = FirstAnimation(*lowerSet);
    *torso = FirstAnimation(*torsoSet);
    // Reuse needs both sets with an animation in each; a set found empty counts as not made yet.
    if (*lower != nullptr && *torso != nullptr) {
        return;
    }
    *lowerSet = Make<PAnimationSet>(animations, LOWER_BODY_SET);
    *torsoSet = Make<PAnimationSet>(animations, TORSO_SET);
    *lower = *torso = nullptr;
    // Both animations are null on this way out, and BuildAnimationChannelNodes then leaves its
    // controllers without an animation.
    if (*lowerSet == nullptr || *torsoSet == nullptr) {
        return;
    }
    *lower = Make<PAnimation>(animations, LOWER_BODY_ANIMATION);
    *torso = Make<PAnimation>(animations, TORSO_ANIMATION);
    // The main animation is split by target: each channel is offered to both halves, and one whose
    // target lies below neither root is left out of both. A null main gives two animations without
    // channels.
    for (uint32_t i = 0; main != nullptr && i < main->getChannelCount(); ++i) {
        PAnimationChannel* channel = main->getChannel(i);
        const char* target = main->getChannelTargetName(i);
        // A target below both roots goes into both animations.
        if (*lower != nullptr && HasTargetBelow(lowerRoot, target)) {
            (void)(*lower)->addChannel(channel, target);
        }
        if (*torso != nullptr && HasTargetBelow(torsoRoot, target)) {
            (void)(*torso)->addChannel(channel, target);
        }
    }
    // Neither set can be null from here on, thanks to the return above, but an animation still
    // can, so the loop tests that one alone.
    const struct {
        PAnimationSet* set;
        PAnimation* animation;
    } pairs[] = {{*lowerSet, *lower}, {*torsoSet, *torso}};
    for (const auto& pair : pairs) {
        if (pair.animation != nullptr && pair.set->addAnimation(pair.animation) != PE_NO_ERROR) {
            VRDX::printf("Animation \"%s\" not added to its set\n", pair.animation->getID());
        }
        // The slot table comes after addAnimation so that it is built from a set that already
        // holds its animation.
        if (pair.set->buildSlotTable() != PE_NO_ERROR) {
            VRDX::printf("Animation set \"%s\": no slot table\n", pair.set->getID());
        }
    }
}

// The instance that binds a network's root to the nodes below the target root; null when it cannot be made.
PAnimationNetworkInstanceSimpleHierarchy* MakeInstance(PDatabase* scene, const char* name,
                                                       PAnimationTargetBlenderController* root, PNode* targetRoot) {
    // A network whose target blender was not made, or a model without the node, ends here with no
    // instance.
    if (root == nullptr || targetRoot == nullptr) {
        return nullptr;
    }
    PAnimationNetworkInstanceSimpleHierarchy* instance = Make<PAnimationNetworkInstanceSimpleHierarchy>(scene, name);
    // A failed bind is printed and the instance is still returned, so a caller that tests for null
    // does not try again.
    if (instance != nullptr && instance->setNetwork(root, targetRoot) != PE_NO_ERROR) {
        VRDX::printf("Animation network instance \"%s\" not bound\n", instance->getID());
    }
    return instance;
}

} // namespace

PAnimationSet* cCharacterNetworks::FindMainSet(PDatabase* database) {
    // The type list holds the newest first: the database's first set (the file's) is the oldest.
    PAnimationSet* first = nullptr;
    // The loop runs to the end and keeps the last match. After a split build the list reads torso
    // set, lower body set, file's set, and the file's set is what remains. Stopping at the first
    // match would give the torso set.
    for (PDatabase::TypeIterator it(database, &PAnimationSet::staticType); it.get() != nullptr; it.next()) {
        // The exact type is compared, so objects of types derived from PAnimationSet are passed
        // over. With no match the result is null.
        if (it.get()->getType() == &PAnimationSet::staticType) {
            first = static_cast<PAnimationSet*>(it.get());
        }
    }
    return first;
}

void cCharacterNetworks::CollectMaterials(cModelItem* item) {
    PNode* root = item->GetNode();
    if (root == nullptr) {
        return;
    }
    // One traversal per type, in this order, decides the order in which AddMaterial sees the
    // shader instances; swapping the types would renumber a model's materials.
    for (const PElementType* type : {&PSkinNode::staticType, &PRenderNode::staticType}) {
        cSceneTraversal drawing(type);
        (void)drawing.traverse(root);
        for (int32_t n = 0; n < drawing.count; ++n) {
            // The cast holds because both types sought are kinds of PVisibleRenderNode; a type
            // added to the list above must be one too.
            const PVisibleRenderNode* node = static_cast<PVisibleRenderNode*>(drawing.nodes[n]);
            for (PRenderInstance* instance = node->getRenderInstanceList(); instance != nullptr;
                 instance = instance->next) {
                (void)item->AddMaterial(instance->getShaderInstance());
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------------------
// Character networks

bool cModelInstance::BuildAnimationChannelNodes(cNetwork* network, PDatabase* scene, const float* clipStart,
                                                const float* clipLength, PAnimationSet* set, PAnimation* animation,
                                                int32_t* buildCounter) {
    PLinkHandler* links = PLinkHandler::getDefault();
    // The number is read once and the counter raised once at the end, so all objects of this
    // network carry the same n even when some could not be made.
    const int32_t n = *buildCounter;
    *network = cNetwork{};
    // Objects are made from the time source onwards, since each one is linked to the one before:
    // time, scale and offset, clocks, animation controllers, weighted blender, pass-through,
    // target blender.
    network->timeController = Make<PTimeController>(scene, "TimeController_%d", n);
    network->scaleOffset = Make<PTimeScaleOffsetController>(scene, "TimeScaleOffsetController_%d", n);
    if (network->scaleOffset != nullptr) {
        (void)network->scaleOffset->setParent(network->timeController, links);
        // Scale 1 and offset 0 hand the time on unchanged.
        network->scaleOffset->setScale(1.0f);
        network->scaleOffset->setOffset(0.0f);
    }
    // Each channel has its own clock and controller, so that several clips of the same set can run
    // at different times and be mixed by the blender.
    for (int32_t k = 0; k < CHANNEL_COUNT; ++k) {
        cTimeIntervalControllerOneShot* clock = Make<cTimeIntervalControllerOneShot>(scene, "TimeIntervalControllerX_%d", n);
        if (clock != nullptr) {
            (void)clock->setParent(network->scaleOffset, links);
            // Every clock starts on clip 0. If that clip runs from frame 30 to 75, the base is 1.0
            // second and the range 1.5. Without clips both are zero, as ResetAnimChannels fills
            // the unused entries.
            clock->SetLocalBase(clipStart[0]);
            clock->SetLocalRange(clipLength[0]);
            clock->SetOneShot(false);
        }
        // Stored even when null, so index k stands for the same channel in the clocks, the
        // controllers and the blender's inputs.
        network->channelControllers[k] = clock;
        PAnimationController* controller = Make<PAnimationController>(scene, "AnimationController_X%d", n);
        if (controller != nullptr) {
            (void)controller->setAnimationSet(set, links);
            (void)controller->setTimeController(clock, links);
            if (animation != nullptr) {
                (void)controller->setAnimation(animation, links);
            }
        }
        network->animationControllers[k] = controller;
    }
    // This name carries no number, so each network asks for the same one and depends on
    // PUniqueName for a name of its own.
    PAnimationWeightedBlenderController* blender = Make<PAnimationWeightedBlenderController>(scene, "weightController");
    if (blender != nullptr) {
        (void)blender->setAnimationSet(set, links);
        (void)blender->setInputCount(CHANNEL_COUNT);
        // A channel whose controller is missing leaves its input unset but keeps its index. The
        // weights start at 0, so no clip contributes until a channel is given weight.
        for (int32_t k = 0; k < CHANNEL_COUNT; ++k) {
            if (network->animationControllers[k] != nullptr) {
                (void)blender->setInput((uint32_t)k, network->animationControllers[k], links);
            }
            (void)blender->setWeight((uint32_t)k, 0.0f);
        }
    }
    network->weightedBlender = blender;
    PAnimationTargetBlenderController* target = Make<PAnimationTargetBlenderController>(scene, "TargetBlender_%d", n);
    PAnimationOrvTargetBlenderController* passThrough =
        Make<PAnimationOrvTargetBlenderController>(scene, "OrvTargetBlender_%d", n);
    // The pass-through reads the weighted blender and the target blender reads the pass-through;
    // the network instance is later bound to the target blender.
    if (passThrough != nullptr) {
        (void)passThrough->setAnimationSet(set, links);
        (void)passThrough->setDataSource(blender, links);
    }
    if (target != nullptr) {
        (void)target->setAnimationSet(set, links);
        (void)target->setDataSource(passThrough, links);
    }
    network->targetBlender = target;
    // The channels' own weights are put to 0 to agree with the zero weights just given to the
    // blender inputs.
    for (cAnimChannel& channel : network->channels) {
        channel.Reset();
        channel.mCurrentWeight = 0.0f;
        channel.mSpare = 0.0f;
    }
    *buildCounter = n + 1;
    return true;
}

// Runs as the last step of AssembleLocked. It relies on the named nodes being filled in and on
// ResetAnimChannels having set the databases and the clip tables, and on the writer locks that
// Assemble holds.
bool cModelInstance::BuildAnimationNetwork(cCharacterBuilds* builds) {
    // Comes before the checks so that a model without an animation set still gets its materials.
    // ResetAnimChannels has just emptied the list.
    cCharacterNetworks::CollectMaterials(this);
    PDatabase* animations = mpAnimationDatabase;
    PDatabase* scene = mpSceneDatabase;
    PAnimationSet* mainSet = animations != nullptr ? cCharacterNetworks::FindMainSet(animations) : nullptr;
    // Having nothing to animate does not fail the assembly: the answer is true and mNetworkCount
    // stays 0 from the reset.
    if (mainSet == nullptr || scene == nullptr) {
        return true;
    }
    PAnimation* main = FirstAnimation(mainSet);
    PNode* lowerRoot = mpNamedNodes[NODE_LOWER_BODY];
    PNode* torsoRoot = mpNamedNodes[NODE_TORSO];
    // The body is split only when both roots exist; with one of them missing the whole model is
    // driven by a single network.
    if (lowerRoot != nullptr && torsoRoot != nullptr) {
        mNetworkCount = 2;
        PAnimationSet* lowerSet = nullptr;
        PAnimationSet* torsoSet = nullptr;
        PAnimation* lower = nullptr;
        PAnimation* torso = nullptr;
        // Network 0 takes the lower body and network 1 the torso, and CreateAnimInstances picks
        // its target nodes in the same order. Each build raises the counter, so from 7 the two are
        // numbered 7 and 8 and 9 is left for the next.
        FindOrMakeFilteredSets(animations, main, lowerRoot, torsoRoot, &lowerSet, &lower, &torsoSet, &torso);
        (void)BuildAnimationChannelNodes(&mNetworks[0], scene, mClipStart, mClipLength, lowerSet, lower,
                                         &builds->characterNetworks);
        (void)BuildAnimationChannelNodes(&mNetworks[1], scene, mClipStart, mClipLength, torsoSet, torso,
                                         &builds->characterNetworks);
        return true;
    }
    // Unsplit, the network plays the file's own set and the filtered sets are not made.
    mNetworkCount = 1;
    (void)BuildAnimationChannelNodes(&mNetworks[0], scene, mClipStart, mClipLength, mainSet, main,
                                     &builds->characterNetworks);
    return true;
}

// Binds the networks left by BuildAnimationNetwork to the model's nodes. Calling it again fills in
// just the instances that are null, so it also serves after ReleaseAnimInstances.
void cModelInstance::CreateAnimInstances() {
    if (mpSceneDatabase == nullptr || GetNode() == nullptr) {
        return;
    }
    // The input/output thread may be assembling other models into the scene database meanwhile.
    PDatabaseWriteLock lock(mpSceneDatabase->getId(), false);
    if (lock.get() == nullptr) {
        return;
    }
    PNode* lowerRoot = mpNamedNodes[NODE_LOWER_BODY];
    PNode* torsoRoot = mpNamedNodes[NODE_TORSO];
    // The same test as in BuildAnimationNetwork; the two must agree, or an instance would be bound
    // to a root its channels were not filtered for.
    const bool split = lowerRoot != nullptr && torsoRoot != nullptr;
    mNetworkCount = split ? 2 : 1;
    // Unsplit, entry 0 is the model's root node. Entry 1 may then hold a lone torso root, but the
    // loop stops at mNetworkCount and does not reach it.
    PNode* targets[NETWORK_CAPACITY] = {split ? lowerRoot : GetNode(), torsoRoot};
    for (int32_t n = 0; n < mNetworkCount; ++n) {
        if (mNetworks[n].instance == nullptr) {
            mNetworks[n].instance = MakeInstance(mpSceneDatabase, "AnimInst", mNetworks[n].targetBlender, targets[n]);
        }
    }
}

void cModelInstance::ReleaseAnimInstances() {
    // The clips are faded out with a time of 0 while the instances still exist, ahead of their
    // release.
    FadeOutAll(0.0f);
    PDatabaseWriteLock lock(mpSceneDatabase != nullptr ? mpSceneDatabase->getId() : 0, false);
    // Goes over the whole array and not up to mNetworkCount, so an instance is released whatever
    // the count says now.
    for (cNetwork& network : mNetworks) {
        // The owner takes the instance and lets go of it at the end of each pass, while the lock
        // is held. The field is nulled so that a new one can be made; the controllers and blenders
        // of the network stay.
        POwner<PAnimationNetworkInstanceSimpleHierarchy> released(network.instance);
        network.instance = nullptr;
    }
}

// ---------------------------------------------------------------------------------------------------------
// Streamed models

bool cCharacterNetworks::BuildStreamed(cStreamedModel* item, int32_t* buildCounter) {
    // The scene is locked before the asset, as in cModelInstance::Assemble. Keep one order in both
    // places, since threads taking the two the other way round could wait for each other.
    PDatabaseWriteLock sceneLock(item->GetSceneDatabase(), false);
    PDatabaseWriteLock assetLock(item->GetAssetDatabase(), false);
    PDatabase* scene = sceneLock.get();
    PDatabase* asset = assetLock.get();
    // Each early return answers true as well, and leaves the counter and the item's network as
    // they were.
    if (scene == nullptr || asset == nullptr) {
        return true;
    }
    // A reused item keeps the materials it has; they are collected just when the list is empty.
    if (item->GetMaterialCount() == 0) {
        CollectMaterials(item);
    }
    PAnimationSet* set = FindMainSet(asset);
    if (set == nullptr) {
        return true;
    }
    PAnimation* animation = FirstAnimation(set);
    float start = 0.0f;
    float end = 0.0f;
    // Without an animation or a readable range the clip becomes 0 to 0, and the network is still
    // built.
    if (animation == nullptr || animation->getTimeRange(&start, &end) != PE_NO_ERROR) {
        start = end = 0.0f;
    }
    PLinkHandler* links = PLinkHandler::getDefault();
    const int32_t n = *buildCounter;
    cStreamedModel::cNetwork& network = item->GetNetwork();
    // Clears the instance pointer along with the rest, so CreateStreamedInstance will bind a new
    // instance to the new blender.
    network = cStreamedModel::cNetwork{};
    // A range from 0.5 to 2.0 gives a length of 1.5. The clock below gets the same pair, start and
    // length, not start and end.
    network.clipLength = end - start;
    network.timeController = Make<PTimeController>(scene, "TimeController_%d", n);
    network.scaleOffset = Make<PTimeScaleOffsetController>(scene, "TimeScaleOffsetController_%d", n);
    if (network.scaleOffset != nullptr) {
        (void)network.scaleOffset->setParent(network.timeController, links);
        network.scaleOffset->setScale(1.0f);
        network.scaleOffset->setOffset(0.0f);
    }
    cTimeIntervalControllerOneShot* clock = Make<cTimeIntervalControllerOneShot>(scene, "TimeIntervalControllerX_%d", n);
    if (clock != nullptr) {
        (void)clock->setParent(network.scaleOffset, links);
        // The clock is primed as a one-shot, unlike the character clocks, which are built with
        // one-shot off. The start mark is read after Prime so that it belongs to this run.
        clock->Prime(true, start, end - start);
        network.start = clock->GetStartMark();
    }
    network.oneShot = clock;
    network.animation = Make<PAnimationController>(scene, "AnimationController_X%d", n);
    if (network.animation != nullptr) {
        (void)network.animation->setAnimationSet(set, links);
        (void)network.animation->setTimeController(clock, links);
        if (animation != nullptr) {
            (void)network.animation->setAnimation(animation, links);
        }
    }
    // With a single animation there is no weighted blender: the pass-through reads the animation
    // controller directly.
    network.targetBlender = Make<PAnimationTargetBlenderController>(scene, "TargetBlender_%d", n);
    network.passThrough = Make<PAnimationOrvTargetBlenderController>(scene, "OrvTargetBlender_%d", n);
    if (network.passThrough != nullptr) {
        (void)network.passThrough->setAnimationSet(set, links);
        (void)network.passThrough->setDataSource(network.animation, links);
    }
    if (network.targetBlender != nullptr) {
        (void)network.targetBlender->setAnimationSet(set, links);
        (void)network.targetBlender->setDataSource(network.passThrough, links);
    }
    *buildCounter = n + 1;
    return true;
}

// Needs the target blender that BuildStreamed leaves in the network, so it has an effect only
// after that call.
void cCharacterNetworks::CreateStreamedInstance(cStreamedModel* item) {
    cStreamedModel::cNetwork& network = item->GetNetwork();
    if (network.instance != nullptr || network.targetBlender == nullptr || item->GetNode() == nullptr) {
        return;                                 // made once; nothing to bind without a network or node
    }
    // Taken after the cheap tests, so an item that is already bound does not lock the scene
    // database.
    PDatabaseWriteLock lock(item->GetSceneDatabase(), false);
    if (lock.get() != nullptr) {
        network.instance = MakeInstance(lock.get(), "Anim", network.targetBlender, item->GetNode());
    }
}
