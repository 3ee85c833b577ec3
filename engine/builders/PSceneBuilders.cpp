/*
 * Creates camera and light nodes below a parent, clones the scene roots of one database below a
 * node of another, pairs animations with scene roots, and builds modifier networks that hold a
 * single modifier. The camera and light functions all go through createChildNode. A new object
 * sits in a POwner until its last step that can fail is done, so a failure deletes it. Where a
 * function takes a result pointer, null is allowed and only the code is lost.
 */
#include "engine/builders/PSceneBuilders.h"

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationSet.h"
#include "engine/builders/internal/PUniqueObject.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/startup/PModifier.h"
#include "engine/modifiers/PModifierNetwork.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/scene/nodes/PCameraNode.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PNode.h"

namespace VRDX::Extra {

namespace {

// A new node of T in the parent's database, named exactly or from base (made unique), below the parent and
// moved by the offset; null with the failure.
template <typename T>
T* createChildNode(PNode* parent, const char* name, bool unique, const PVector3& offset, PResult* result) {
    PResult local = PE_NO_ERROR;
    // Gives the steps below a valid place to write to when the caller passed null.
    result = result != nullptr ? result : &local;
    if (parent == nullptr || name == nullptr) {
        *result = PE_NULL_POINTER;
        return nullptr;
    }
    PDatabase* database = parent->getDatabase();
    // The node is deleted on each return before release(), which covers a parent that refuses it.
    POwner<T> node(unique ? createUniqueObject<T>(database, name, result)
                          : database->createObject<T>(name, result));
    if (node == nullptr) {
        return nullptr;
    }
    PMatrix4 local4 = node->getLocalMatrix();
    // Column 3 holds the translation. The offset is added to what the new node starts with and w
    // is kept: from (0, 0, 0) an offset of (1, 2, 3) gives (1, 2, 3).
    local4.col[3] = PVector4(local4.col[3].getXYZ() + offset, local4.col[3].w);
    node->setLocalMatrix(local4);
    *result = parent->addChild(node.get());
    if (*result != PE_NO_ERROR) {
        return nullptr;
    }
    // Only now does the POwner let go: the node hangs below the parent, and deleting it here would
    // leave the parent with a dangling child.
    return node.release();
}

} // namespace

// The name is taken exactly as given and the zero offset leaves the node's own translation
// unchanged.
PCameraNode* createCameraChild(PNode* node, const char* name, PResult* result) {
    return createChildNode<PCameraNode>(node, name, false, PVector3(0.0f), result);
}

PCameraNode* createSimpleCamera(PNode* node, float dx, float dy, float dz, PResult* result) {
    return createChildNode<PCameraNode>(node, "simpleCamera", true, PVector3(dx, dy, dz), result);
}

PLightNode* createSimpleLight(PNode* node, float dx, float dy, float dz, float red, float green, float blue,
                              PResult* result) {
    PLightNode* light = createChildNode<PLightNode>(node, "simpleLight", true, PVector3(dx, dy, dz), result);
    // The colour is set last, on a node that is already below the parent. After a failure light is
    // null and result already holds the reason.
    if (light != nullptr) {
        light->setColor(red, green, blue);
    }
    return light;
}

PResult instanceDatabaseRoots(PNode* node, PDatabaseKey databaseId) {
    if (node == nullptr) {
        return PE_NULL_POINTER;
    }
    // The source must be a different database from the one the copies go into.
    if (databaseId == node->getDatabase()->getId()) {
        return PE_INVALID_VALUE;
    }
    // Held until the function returns, so the walk over the scene list and the cloning both run
    // under the read lock.
    PDatabaseReadLock lock(databaseId, false);
    if (lock.get() == nullptr) {
        return PE_RESOURCE_UNAVAILABLE;
    }
    for (const PSceneEntry* scene = lock.get()->getFirstScene(); scene != nullptr; scene = scene->next) {
        PResult result = PE_NO_ERROR;
        POwner<PObject> copy(scene->root->clone(node->getDatabase(), &result));
        // Null without an error code is reported as PE_OUT_OF_MEMORY, so the caller does not take
        // it for success. A copy that comes with an error code is deleted by its POwner.
        if (copy == nullptr || result != PE_NO_ERROR) {
            return copy == nullptr && result == PE_NO_ERROR ? PE_OUT_OF_MEMORY : result;
        }
        PNode* root = castTo<PNode>(copy.get());
        result = root != nullptr ? node->addChild(root) : PE_WRONG_TYPE;
        // Deletes only the copy at hand. Roots added in earlier rounds stay below the node.
        if (result != PE_NO_ERROR) {
            return result;
        }
        (void)copy.release(); // below the node now
    }
    return PE_NO_ERROR;
}

// Compares pointers, not contents, and gives the first match if a segment occurs twice.
uint32_t indexOfSegment(const PSegmentSet* segmentSet, const PRenderDataSource* source) {
    if (segmentSet == nullptr) {
        return 0;
    }
    for (uint32_t i = 0; i < segmentSet->getSegmentCount(); i++) {
        if (segmentSet->getSegment(i) == source) {
            return i;
        }
    }
    // The count stands for "not found": in a set of three the valid results are 0 to 2, and 3
    // means no match. Callers must compare before using it as an index.
    return segmentSet->getSegmentCount();
}

// SEAM: the chain ends in a simple-hierarchy animation network instance, which the animation system does
// not have yet. Until it does, nothing is made: four objects of five would be a chain nothing evaluates.
PResult createSimpleAnimationChain(PDatabase* database, PAnimationSet* animationSet, PAnimation* animation,
                                   PNode* targetRoot) {
    if (targetRoot == nullptr) {
        return PE_NULL_POINTER;
    }
    (void)database;
    (void)animationSet;
    (void)animation;
    return PE_UNSUPPORTED;
}

PResult createSimpleAnimationNetworks(PDatabase* database) {
    if (database == nullptr) {
        return PE_NULL_POINTER;
    }
    // The iterator is asked for PAnimationSet objects only, which is what the static_cast below
    // relies on.
    for (PDatabase::TypeIterator it(database, &PAnimationSet::staticType); it.get() != nullptr; it.next()) {
        PAnimationSet* set = static_cast<PAnimationSet*>(it.get());
        for (uint32_t i = 0; i < set->getAnimationCount(); i++) {
            PAnimation* animation = set->getAnimation(i);
            if (animation == nullptr) {
                continue;
            }
            // Each animation is paired with each scene root that is a PNode; other roots are
            // passed over. The first code other than PE_NO_ERROR ends all three loops.
            for (const PSceneEntry* scene = database->getFirstScene(); scene != nullptr;
                 scene = scene->next) {
                PNode* root = castTo<PNode>(scene->root);
                if (root == nullptr) {
                    continue;
                }
                const PResult result = createSimpleAnimationChain(database, set, animation, root);
                if (result != PE_NO_ERROR) {
                    return result;
                }
            }
        }
    }
    return PE_NO_ERROR;
}

PModifierNetwork* createSingleModifierNetwork(PDatabase* database, const PModifier* modifier,
                                              PResult* result) {
    PResult local = PE_NO_ERROR;
    result = result != nullptr ? result : &local;
    if (database == nullptr || modifier == nullptr || modifier->getName() == nullptr) {
        *result = PE_NULL_POINTER;
        return nullptr;
    }
    // A modifier named "skin" gives the base name "skin_Network".
    PUniqueName name(database, "%s_Network", modifier->getName());
    if (name.getName() == nullptr) {
        *result = name.getResult();
        return nullptr;
    }
    POwner<PModifierNetwork> network(PModifierNetwork::create(database, name.getName(), result));
    if (network == nullptr) {
        return nullptr;
    }
    *result = network->setModifierCount(1);
    // The count comes first, because slot 0 has to exist before it can be filled; build() runs
    // last, on the filled network.
    if (*result == PE_NO_ERROR) {
        *result = network->setModifier(0, modifier);
    }
    if (*result == PE_NO_ERROR) {
        *result = network->build();
    }
    // On failure the POwner still holds the network and deletes it on return, so the caller gets
    // either a built network or null.
    return *result == PE_NO_ERROR ? network.release() : nullptr;
}

} // namespace VRDX::Extra
