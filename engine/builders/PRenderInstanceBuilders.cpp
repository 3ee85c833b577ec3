/*
 * Builds render instances in a visible render node's list: one per data source, per segment of a
 * set or per suitable instance already there. Each builder that returns a PResult has one
 * MadeObjects for the call, hands it down through the add helpers to createListed and calls keep()
 * only once the last step has succeeded; otherwise its destructor takes everything back.
 * addInstance fixes the order of set-up for the plain, multi and network kinds, while
 * createInstancedInstances copies the set-up of existing instances. The child creators go through
 * createChild and leave the new instance without sources.
 */
#include "engine/builders/PRenderInstanceBuilders.h"

#include <type_traits>

#include "engine/builders/PRenderDataTools.h"
#include "engine/builders/internal/PUniqueObject.h"
#include "engine/core/platform/PArray.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/platform/POwner.h"
#include "engine/modifiers/PModifierNetworkInstance.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/instances/PRenderStreamInstance.h"
#include "engine/render/nodes/PVisibleRenderNode.h"
#include "engine/render/shading/PShaderGroup.h"
#include "engine/render/shading/PShaderInstance.h"

namespace VRDX::Extra {

namespace {

// What one builder call made, undone as a whole when a later step fails: the instances leave the node's
// list and go, then the shader instances made for them.
class MadeObjects {
public:
    // Keeps a bare pointer, so the node must outlive this object. The builders check it for null
    // before they get here.
    explicit MadeObjects(PVisibleRenderNode* node) : node(node) {}
    ~MadeObjects() {
        // Once kept, the objects stay where they are and only the two bookkeeping arrays go.
        if (kept) {
            return;
        }
        // An instance made by this call may already use a shader instance made by it, so the users
        // are deleted before what they use.
        for (PRenderInstance* instance : instances) {
            // The instance was put into this list by this call: taking it out cannot fail.
            (void)node->removeRenderInstance(instance);
            // Deleted only after the removal, so the node's list does not link to a freed
            // instance.
            delete instance;
        }
        for (PShaderInstance* shaderInstance : shaderInstances) {
            delete shaderInstance;
        }
    }
    // A copy would hold the same raw pointers and both destructors would delete them, so copying
    // is ruled out.
    MadeObjects(const MadeObjects&) = delete;
    MadeObjects& operator=(const MadeObjects&) = delete;

    // False when the array could not take the pointer. Ownership then stays with the caller, which
    // still holds the object in a POwner.
    bool add(PRenderInstance* instance) { return instances.push(instance); }
    bool add(PShaderInstance* shaderInstance) { return shaderInstances.push(shaderInstance); }
    // Belongs after the last step that can fail: from then on the destructor undoes nothing.
    void keep() { kept = true; }

private:
    PVisibleRenderNode* node;
    PArray<PRenderInstance*> instances;
    PArray<PShaderInstance*> shaderInstances;
    // Starts as false, so an early return in a builder rolls back without any code of its own.
    bool kept = false;
};

// A new instance of T in the node's database, named from base (made unique) or exactly as named, and put
// into the node's list; it joins made. Null with the failure.
template <typename T>
T* createListed(PVisibleRenderNode* node, const char* name, bool unique, MadeObjects& made, PResult* result) {
    PDatabase* database = node->getDatabase();
    // The POwner deletes the instance on each return before release(), so a failed listing does
    // not leave it behind in the database.
    POwner<T> instance(unique ? createUniqueObject<T>(database, name, result)
                              : database->createObject<T>(name, result));
    if (instance == nullptr) {
        return nullptr;
    }
    *result = node->addRenderInstance(instance.get());
    if (*result != PE_NO_ERROR) {
        return nullptr;
    }
    // After a successful add both made and the POwner would delete the instance, until release()
    // below ends the overlap. No step that can fail may go between the two.
    if (!made.add(instance.get())) {
        (void)node->removeRenderInstance(instance.get()); // listed a moment ago
        *result = PE_OUT_OF_MEMORY;
        return nullptr;
    }
    return instance.release();
}

// A new instance of T in the node's list over the source (the multi kinds with the per-instance source
// after it), the source also its index source; then a network instance's network; last the shader instance.
template <typename T>
PResult addInstance(PVisibleRenderNode* node, const char* name, PRenderDataSource* source,
                    PRenderDataSource* instanceSource, uint32_t instanceCount, PModifierNetwork* network,
                    PShaderInstance* shaderInstance, MadeObjects& made) {
    // Decided at compile time. The plain kinds are not given an instance count or a second source,
    // and their callers pass nullptr and 0 for those arguments.
    constexpr bool multi =
        std::is_same_v<T, PRenderStreamMultiInstance> || std::is_same_v<T, PModifierNetworkMultiInstance>;
    PResult result = PE_NO_ERROR;
    T* instance = createListed<T>(node, name, true, made, &result);
    if (instance == nullptr) {
        return result;
    }
    PLinkHandler* handler = PLinkHandler::getDefault();
    if constexpr (multi) {
        instance->setInstanceCount(instanceCount);
    }
    // From here each step runs only while result is PE_NO_ERROR, so the first failing code is the
    // one that comes back. The half-built instance is not deleted here, because it already belongs
    // to made.
    result = instance->addSource(source, handler);
    if constexpr (multi) {
        if (result == PE_NO_ERROR) {
            result = instance->addSource(instanceSource, handler);
        }
    }
    if (result == PE_NO_ERROR) {
        result = instance->setIndexSource(source, handler);
    }
    // is_base_of_v is also true for the class itself, so PModifierNetworkInstance and what derives
    // from it get the network. For the render stream kinds the callers pass nullptr instead.
    if constexpr (std::is_base_of_v<PModifierNetworkInstance, T>) {
        if (result == PE_NO_ERROR) {
            result = instance->setNetwork(network, true);
        }
    }
    if (result == PE_NO_ERROR) {
        // This has to stay last: the rebinding asked for with true works on the sources added
        // above, and a source added afterwards would not be part of it.
        result = instance->setShaderInstance(shaderInstance, true);
    }
    return result;
}

PResult addStreamInstance(PVisibleRenderNode* node, PRenderDataSource* source,
                          PShaderInstance* shaderInstance, MadeObjects& made) {
    // The per-instance source, the count and the network are nullptr, 0 and nullptr because
    // addInstance reads none of them for this kind.
    return addInstance<PRenderStreamInstance>(node, "instance", source, nullptr, 0, nullptr, shaderInstance, made);
}

PResult addMultiInstance(PVisibleRenderNode* node, PRenderDataSource* source,
                         PRenderDataSource* instanceSource, PShaderInstance* shaderInstance,
                         uint32_t instanceCount, MadeObjects& made) {
    // The argument order changes here: addInstance takes the count and the network before the
    // shader instance.
    return addInstance<PRenderStreamMultiInstance>(node, "multiInstance", source, instanceSource, instanceCount,
                                                   nullptr, shaderInstance, made);
}

// The shader instance of an instanced copy: the one given, or a new one of the group with the existing
// instance's values by name.
PResult instancedShader(PObject* shaderGroupOrInstance, const PRenderStreamInstance* existing,
                        MadeObjects& made, PShaderInstance** out) {
    // A given shader instance is shared by all the copies. It does not join made, so a rollback
    // leaves it alone.
    PShaderInstance* given = castTo<PShaderInstance>(shaderGroupOrInstance);
    if (given != nullptr) {
        *out = given;
        return PE_NO_ERROR;
    }
    // The cast needs no check here, because createInstancedInstances has already turned away what
    // is neither a shader instance nor a group.
    PShaderGroup* group = castTo<PShaderGroup>(shaderGroupOrInstance);
    // For a group with the ID "metal" the base name is "metalInstance". Each copied instance gets
    // its own shader instance, so with three to copy the same base is used three times and has to
    // be made unique each time.
    PUniqueName name(group->getDatabase(), "%sInstance", group->getID());
    if (name.getName() == nullptr) {
        return name.getResult();
    }
    PResult result = PE_NO_ERROR;
    POwner<PShaderInstance> shaderInstance(
        group->getDatabase()->createObject<PShaderInstance>(name.getName(), &result));
    if (shaderInstance == nullptr) {
        return result;
    }
    if (!made.add(shaderInstance.get())) {
        return PE_OUT_OF_MEMORY;
    }
    PShaderInstance* created = shaderInstance.release(); // made deletes it on failure
    PLinkHandler* handler = PLinkHandler::getDefault();
    // The group comes before the values, since it is what gives the new shader instance the
    // parameters that are then matched by name.
    result = created->setShaderGroup(group, handler);
    // An existing instance without a shader instance is no error: there is nothing to copy, and
    // the new one stays as setShaderGroup left it.
    if (result == PE_NO_ERROR && existing->getShaderInstance() != nullptr) {
        result = existing->getShaderInstance()->copyParametersByName(created, handler);
    }
    *out = created;
    return result;
}

// Only reads from existing; what it creates is recorded in made. The steps are written out instead
// of going through addInstance, because the number of sources depends on existing and the index
// source may be a different one.
PResult addInstancedInstance(PVisibleRenderNode* node, const PRenderStreamInstance* existing,
                             PObject* shaderGroupOrInstance, PRenderDataSource* instanceSource,
                             uint32_t instanceCount, MadeObjects& made) {
    PResult result = PE_NO_ERROR;
    PRenderStreamMultiInstance* instance =
        createListed<PRenderStreamMultiInstance>(node, "instancedInstance", true, made, &result);
    if (instance == nullptr) {
        return result;
    }
    PLinkHandler* handler = PLinkHandler::getDefault();
    // Copies the sources in order, so that the per-instance source comes behind them: with two
    // sources in existing, instanceSource is added as the third. The check on result in the loop
    // condition stops at the first failure.
    for (uint32_t i = 0; i < existing->getSourceCount() && result == PE_NO_ERROR; i++) {
        result = instance->addSource(existing->getSource(i), handler);
    }
    if (result == PE_NO_ERROR) {
        result = instance->addSource(instanceSource, handler);
    }
    // Without an index source in existing, the copy gets none either and the step counts as done.
    if (result == PE_NO_ERROR && existing->getIndexSource() != nullptr) {
        result = instance->setIndexSource(existing->getIndexSource(), handler);
    }
    PShaderInstance* shaderInstance = nullptr;
    if (result == PE_NO_ERROR) {
        result = instancedShader(shaderGroupOrInstance, existing, made, &shaderInstance);
    }
    if (result == PE_NO_ERROR) {
        result = instance->setShaderInstance(shaderInstance, true);
    }
    // Also reached after a failure, where it has no lasting effect, since the caller's made then
    // deletes the instance.
    instance->setInstanceCount(instanceCount);
    return result;
}

// A network instance over the source (its index source too), then its network and shader instance.
PResult addNetworkInstance(PVisibleRenderNode* node, PRenderDataSource* source, PShaderInstance* shaderInstance,
                           PModifierNetwork* network, MadeObjects& made, const char* name = "instance") {
    return addInstance<PModifierNetworkInstance>(node, name, source, nullptr, 0, network, shaderInstance, made);
}

PResult addNetworkMultiInstance(PVisibleRenderNode* node, PRenderDataSource* source,
                                PRenderDataSource* instanceSource, PShaderInstance* shaderInstance,
                                PModifierNetwork* network, uint32_t instanceCount, MadeObjects& made) {
    return addInstance<PModifierNetworkMultiInstance>(node, "multiInstance", source, instanceSource, instanceCount,
                                                      network, shaderInstance, made);
}

// The builder for every non-null segment of the set, in order; all or nothing.
template <typename Build>
PResult forEachSegment(PVisibleRenderNode* node, PSegmentSet* segmentSet, Build build) {
    // Checked before made exists, because a rollback needs a node to take the instances from.
    if (node == nullptr || segmentSet == nullptr) {
        return PE_NULL_POINTER;
    }
    // One object spans the whole set: when the third segment fails, the instances of the first two
    // are taken back as well.
    MadeObjects made(node);
    for (uint32_t i = 0; i < segmentSet->getSegmentCount(); i++) {
        PRenderDataSource* segment = segmentSet->getSegment(i);
        // Gaps in the set are passed over. A set that is empty or holds only null segments ends in
        // PE_NO_ERROR with the list unchanged.
        if (segment == nullptr) {
            continue;
        }
        // The builder must record what it creates in made, or a failure at a later segment would
        // not undo it.
        const PResult result = build(segment, made);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    made.keep();
    return PE_NO_ERROR;
}

template <typename T> T* createChild(PVisibleRenderNode* node, const char* name, PResult* result) {
    PResult local = PE_NO_ERROR;
    // From here result can be written without a check. A caller that passed null does not get the
    // code and can tell a failure only by the null return.
    result = result != nullptr ? result : &local;
    if (node == nullptr || name == nullptr) {
        *result = PE_NULL_POINTER;
        return nullptr;
    }
    // Here only because createListed records into one: there is no later step whose failure it
    // would have to undo.
    MadeObjects made(node);
    T* instance = createListed<T>(node, name, false, made, result);
    if (instance != nullptr) {
        made.keep();
    }
    return instance;
}

} // namespace

// The pattern of the single builders: refuse a null node, open one MadeObjects, run the add
// helper, keep on success. The source and the shader instance are not checked here; the instance's
// own setters answer for them.
PResult createRenderStreamInstance(PVisibleRenderNode* node, PRenderDataSource* source,
                                   PShaderInstance* shaderInstance) {
    if (node == nullptr) {
        return PE_NULL_POINTER;
    }
    MadeObjects made(node);
    const PResult result = addStreamInstance(node, source, shaderInstance, made);
    if (result == PE_NO_ERROR) {
        made.keep();
    }
    return result;
}

// instanceCount is passed on as it is, with no limit set here.
PResult createRenderStreamMultiInstance(PVisibleRenderNode* node, PRenderDataSource* source,
                                        PRenderDataSource* instanceSource, PShaderInstance* shaderInstance,
                                        uint32_t instanceCount) {
    if (node == nullptr) {
        return PE_NULL_POINTER;
    }
    MadeObjects made(node);
    const PResult result =
        addMultiInstance(node, source, instanceSource, shaderInstance, instanceCount, made);
    if (result == PE_NO_ERROR) {
        made.keep();
    }
    return result;
}

PResult createRenderStreamInstances(PVisibleRenderNode* node, PSegmentSet* segmentSet,
                                    PShaderInstance* shaderInstance) {
    // Capturing by reference is enough, as forEachSegment calls the lambda only while this call
    // runs. All the new instances share the one shader instance.
    return forEachSegment(node, segmentSet, [&](PRenderDataSource* segment, MadeObjects& made) {
        return addStreamInstance(node, segment, shaderInstance, made);
    });
}

PResult createRenderStreamMultiInstances(PVisibleRenderNode* node, PSegmentSet* segmentSet,
                                         PRenderDataSource* instanceSource, PShaderInstance* shaderInstance,
                                         uint32_t instanceCount) {
    // Each segment gets the same per-instance source and count: three segments with a count of 10
    // give three instances of count 10 each.
    return forEachSegment(node, segmentSet, [&](PRenderDataSource* segment, MadeObjects& made) {
        return addMultiInstance(node, segment, instanceSource, shaderInstance, instanceCount, made);
    });
}

// The network and the shader instance stay the caller's: neither joins made, so a rollback deletes
// only the render instance.
PResult createModifierNetworkInstance(PVisibleRenderNode* node, PRenderDataSource* source,
                                      PShaderInstance* shaderInstance, PModifierNetwork* network) {
    if (node == nullptr) {
        return PE_NULL_POINTER;
    }
    MadeObjects made(node);
    const PResult result = addNetworkInstance(node, source, shaderInstance, network, made);
    if (result == PE_NO_ERROR) {
        made.keep();
    }
    return result;
}

PResult createModifierNetworkMultiInstance(PVisibleRenderNode* node, PRenderDataSource* source,
                                           PRenderDataSource* instanceSource, PShaderInstance* shaderInstance,
                                           PModifierNetwork* network, uint32_t instanceCount) {
    if (node == nullptr) {
        return PE_NULL_POINTER;
    }
    MadeObjects made(node);
    const PResult result =
        addNetworkMultiInstance(node, source, instanceSource, shaderInstance, network, instanceCount, made);
    if (result == PE_NO_ERROR) {
        made.keep();
    }
    return result;
}

PResult createModifierNetworkInstances(PVisibleRenderNode* node, PSegmentSet* segmentSet,
                                       PShaderInstance* shaderInstance, PModifierNetwork* network) {
    // The same network pointer goes to each new instance, so one network serves the whole set.
    return forEachSegment(node, segmentSet, [&](PRenderDataSource* segment, MadeObjects& made) {
        return addNetworkInstance(node, segment, shaderInstance, network, made);
    });
}

PResult createModifierNetworkMultiInstances(PVisibleRenderNode* node, PSegmentSet* segmentSet,
                                            PRenderDataSource* instanceSource, PShaderInstance* shaderInstance,
                                            PModifierNetwork* network, uint32_t instanceCount) {
    return forEachSegment(node, segmentSet, [&](PRenderDataSource* segment, MadeObjects& made) {
        return addNetworkMultiInstance(node, segment, instanceSource, shaderInstance, network, instanceCount, made);
    });
}

PResult addModifierNetworkInstances(PVisibleRenderNode* node, PModifierNetwork* network,
                                    PSegmentSet* replacementSet) {
    if (node == nullptr) {
        return PE_NULL_POINTER;
    }
    // The shared set is needed even when a replacement is given, because it turns an instance's
    // source into a segment index. Without it there is nothing to match, and the call ends in
    // success with nothing made.
    PSegmentSet* shared = findSharedSegmentSet(node, nullptr);
    PSegmentSet* replacement = replacementSet != nullptr ? replacementSet : shared;
    if (shared == nullptr || replacement == nullptr) {
        return PE_NO_ERROR;
    }
    // The new instances go in at the head of the list: the walk starts behind them, at the old head.
    MadeObjects made(node);
    for (PRenderInstance* i = node->getRenderInstanceList(); i != nullptr; i = i->next) {
        const PRenderStreamInstance* existing = castTo<PRenderStreamInstance>(i);
        // Passes over what is not a render stream instance, what has no shader instance to reuse,
        // and network instances, which a repeated call would otherwise double.
        if (existing == nullptr || existing->getShaderInstance() == nullptr ||
            castTo<PModifierNetworkInstance>(i) != nullptr) {
            continue;
        }
        // Each source that matches a segment leads to a network instance of its own, so one
        // existing instance can bring several.
        for (uint32_t s = 0; s < existing->getSourceCount(); s++) {
            int32_t segment = -1;
            // Stops at the first match, because segment is then no longer negative. With shared
            // segments A, B, C and source B, k = 0 leaves -1 and k = 1 gives 1, so segment 1 of
            // the replacement is used.
            for (uint32_t k = 0; k < shared->getSegmentCount() && segment < 0; k++) {
                segment = shared->getSegment(k) == existing->getSource(s) ? (int32_t)k : -1;
            }
            // A source outside the shared set is still at -1 here. A replacement with fewer
            // segments is allowed: if it has two, a source matched at index 2 gets no network
            // instance.
            if (segment < 0 || (uint32_t)segment >= replacement->getSegmentCount()) {
                continue;
            }
            PRenderDataSource* source = replacement->getSegment((uint32_t)segment);
            // The shader instance is shared with the existing instance, which stays in the list.
            // "mni" is only the base of the name, made unique in createListed.
            const PResult result =
                addNetworkInstance(node, source, existing->getShaderInstance(), network, made, "mni");
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
    }
    made.keep();
    return PE_NO_ERROR;
}

// The name is used exactly as given. Sources, network and shader instance are left for the caller
// to set.
PModifierNetworkInstance* createModifierNetworkInstanceChild(PVisibleRenderNode* node, const char* name,
                                                             PResult* result) {
    return createChild<PModifierNetworkInstance>(node, name, result);
}

PModifierNetworkMultiInstance* createModifierNetworkMultiInstanceChild(PVisibleRenderNode* node, const char* name,
                                                                       PResult* result) {
    return createChild<PModifierNetworkMultiInstance>(node, name, result);
}

PModifierNetworkInstance* asModifierNetworkInstance(PObject* object) {
    return castTo<PModifierNetworkInstance>(object);
}

PRenderStreamInstance* createRenderStreamInstanceChild(PVisibleRenderNode* node, const char* name,
                                                       PResult* result) {
    return createChild<PRenderStreamInstance>(node, name, result);
}

PRenderStreamMultiInstance* createRenderStreamMultiInstanceChild(PVisibleRenderNode* node, const char* name,
                                                                 PResult* result) {
    return createChild<PRenderStreamMultiInstance>(node, name, result);
}

PShaderInstance* asShaderInstance(PObject* object) {
    return castTo<PShaderInstance>(object);
}

PRenderStreamInstance* asRenderStreamInstance(PObject* object) {
    return castTo<PRenderStreamInstance>(object);
}

PResult createInstancedInstances(PVisibleRenderNode* node, PObject* shaderGroupOrInstance,
                                 PRenderDataSource* instanceSource, uint32_t instanceCount) {
    if (node == nullptr) {
        return PE_NULL_POINTER;
    }
    // Checked before the walk, so a wrong kind is refused even when the list is empty, and
    // instancedShader can rely on the object being one of the two.
    if (castTo<PShaderGroup>(shaderGroupOrInstance) == nullptr &&
        castTo<PShaderInstance>(shaderGroupOrInstance) == nullptr) {
        return PE_INVALID_VALUE;
    }
    // The new instances go in at the head of the list: the walk starts behind them, at the old head.
    MadeObjects made(node);
    for (PRenderInstance* i = node->getRenderInstanceList(); i != nullptr; i = i->next) {
        const PRenderStreamInstance* existing = castTo<PRenderStreamInstance>(i);
        // Network instances are left out: addInstancedInstance makes a render stream
        // multi-instance and carries no network over.
        if (existing == nullptr || asModifierNetworkInstance(i) != nullptr) {
            continue;
        }
        // All copies share one made, so a failure here also undoes those of the instances walked
        // before.
        const PResult result =
            addInstancedInstance(node, existing, shaderGroupOrInstance, instanceSource, instanceCount, made);
        if (result != PE_NO_ERROR) {
            return result;
        }
    }
    made.keep();
    return PE_NO_ERROR;
}

} // namespace VRDX::Extra
