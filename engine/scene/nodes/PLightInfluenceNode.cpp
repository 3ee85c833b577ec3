/*
 * Replaces, extends or reduces the set of lights handed to a subtree during traversal. Named
 * behaviours sit in one shared registry, and a node points to one of them beside its own list of
 * light links. The hooks that pass an argument on go through applyBehavior, which clones the
 * incoming context and lets the behaviour fill the clone. The built-in behaviours have to be
 * registered before nodes are constructed or loaded, because both look up "Replace" by name. In a
 * scene file the link count comes before the child nodes and the link elements after them.
 */
#include "engine/scene/nodes/PLightInfluenceNode.h"

#include <cstring>

#include "engine/core/containers/PString.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PParser.h"
#include "engine/core/platform/PMemory.h"
#include "engine/scene/nodes/PLightNode.h"
#include "engine/scene/nodes/PTraversalContext.h"

namespace VRDX {

// Behaviours.

constinit PRegistry<PLightInfluenceBehavior, &PLightInfluenceBehavior::next, &PLightInfluenceBehavior::name>
    PLightInfluenceBehavior::registry;

PLightInfluenceBehavior::~PLightInfluenceBehavior() {
    unregister();
}

PResult PLightInfluenceBehavior::registerBehavior() {
    if (name == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    // The flag is tested as well as the name because name is a public pointer that may change
    // after registration; pushing the same record twice would corrupt the list, which runs through
    // its single next pointer.
    if (registered || find(name) != nullptr) {
        return PE_DUPLICATE_NAME;
    }
    registry.pushFront(this);
    registered = true;
    return PE_NO_ERROR;
}

// The destructor calls this whether or not the record was registered, so the result of the removal
// is ignored. Clearing next and the flag lets the record be registered again.
void PLightInfluenceBehavior::unregister() {
    (void)registry.remove(this);
    next = nullptr;
    registered = false;
}

PLightInfluenceBehavior* PLightInfluenceBehavior::find(const char* name) {
    return registry.find(name);
}

// The node's enabled lights, in list order.
static void replaceLights(PTraversalContext* result, const PTraversalContext*, PLightInfluenceNode* node) {
    // The full list length is an upper bound, since disabled lights and released links are counted
    // but not copied. The loop below appends at lightCount, so it relies on allocateLights having
    // emptied the set copied from the incoming context.
    if (!result->allocateLights(node->getInfluenceCount())) {
        return;
    }
    for (const PLightInfluenceNode::Influence* record = node->getFirstInfluence(); record != nullptr;
         record = record->next) {
        if (record->light != nullptr && record->light->isEnabled()) {
            node->updateLight(record->light);
            result->lights[result->lightCount++] = record->light;
        }
    }
}

// The incoming lights, then the node's enabled lights that are not among them.
static void addLights(PTraversalContext* result, const PTraversalContext* incoming,
                      PLightInfluenceNode* node) {
    // Room for the case without overlap: 3 incoming and 2 listed lights reserve 5 places, of which
    // 4 are used when one listed light is already incoming.
    if (!result->allocateLights(incoming->lightCount + node->getInfluenceCount())) {
        return;
    }
    for (uint32_t i = 0; i < incoming->lightCount; i++) {
        result->lights[result->lightCount++] = incoming->lights[i];
    }
    for (const PLightInfluenceNode::Influence* record = node->getFirstInfluence(); record != nullptr;
         record = record->next) {
        if (record->light != nullptr && record->light->isEnabled() &&
            !incoming->containsLight(record->light)) {
            node->updateLight(record->light);
            result->lights[result->lightCount++] = record->light;
        }
    }
}

// The incoming lights that the node does not list.
static void subtractLights(PTraversalContext* result, const PTraversalContext* incoming,
                           PLightInfluenceNode* node) {
    if (!result->allocateLights(incoming->lightCount)) {
        return;
    }
    // Neither the enabled flag nor updateLight matters here: lights are only taken away, and those
    // that remain were supplied by the incoming context.
    for (uint32_t i = 0; i < incoming->lightCount; i++) {
        if (!node->hasInfluence(incoming->lights[i])) {
            result->lights[result->lightCount++] = incoming->lights[i];
        }
    }
}

static PLightInfluenceBehavior replaceBehavior("Replace", replaceLights);
static PLightInfluenceBehavior addBehavior("Add", addLights);
static PLightInfluenceBehavior subtractBehavior("Subtract", subtractLights);

// Results are dropped because a repeated call gets PE_DUPLICATE_NAME for each record. As
// registration pushes to the front, a first call leaves Subtract ahead of Add and Replace.
void PLightInfluenceBehavior::registerBuiltInBehaviors() {
    (void)replaceBehavior.registerBehavior();
    (void)addBehavior.registerBehavior();
    (void)subtractBehavior.registerBehavior();
}

// Returns the record itself without a registry lookup, so it answers even before registration,
// when find("Replace") would give null.
PLightInfluenceBehavior* PLightInfluenceBehavior::getReplace() {
    return &replaceBehavior;
}

// The node.

int32_t PLightInfluenceNode::attributeLightCount = 0;
int32_t PLightInfluenceNode::attributeBehavior = 0;
int32_t PLightInfluenceNode::attributeInfluence = 0;

static const PAttributeDescriptor influenceNodeAttributes[] = {
    {"lightCount", &PLightInfluenceNode::attributeLightCount, ATTRIBUTE_INT},
    {"behavior", &PLightInfluenceNode::attributeBehavior, ATTRIBUTE_TEXT},
};

// Kept apart from the node's own attributes because `influence` belongs to the LIGHTINFLUENCE
// element, one per link.
static const PAttributeDescriptor influenceAttributes[] = {
    {"influence", &PLightInfluenceNode::attributeInfluence, ATTRIBUTE_TEXT},
};

PElementType PLightInfluenceNode::staticType("LIGHTINFLUENCENODE",
                                             &PObject::createFunction<PLightInfluenceNode>,
                                             &PNode::staticType, influenceNodeAttributes);
// There is no create function, as this element never becomes an object: loadNodeEnd reads it
// straight into a record.
PElementType PLightInfluenceNode::influenceType("LIGHTINFLUENCE", nullptr, nullptr, influenceAttributes);

// The lookup gives null while "Replace" is unregistered; applyBehavior then passes the incoming
// lights through unchanged.
PLightInfluenceNode::PLightInfluenceNode(PDatabase* database, const char* id)
    : PNode(database, id), behavior(PLightInfluenceBehavior::find("Replace")) {
}

PLightInfluenceNode::~PLightInfluenceNode() {
    // Links are released before the records are freed, because each link is known by the address
    // of the light field inside its record. The qualified name makes plain that no override in a
    // derived class runs from a destructor.
    PLightInfluenceNode::removeAllUserData();
    while (first != nullptr) {
        Influence* record = first;
        first = record->next;
        PMemory::free(record);
    }
    last = nullptr;
}

void PLightInfluenceNode::releaseLinks() {
    for (Influence* record = first; record != nullptr; record = record->next) {
        (void)PLinkResolver::releaseLink<PLightNode>(this, &record->light);
    }
}

// Only the links are given up; the records stay in the list and still count in getInfluenceCount.
// This is why the code that walks the list tests light for null.
void PLightInfluenceNode::removeAllUserData() {
    PNode::removeAllUserData();
    releaseLinks();
}

PLightInfluenceNode::Influence* PLightInfluenceNode::appendRecord() {
    Influence* record = (Influence*)PMemory::allocate(sizeof(Influence));
    if (record == nullptr) {
        return nullptr;
    }
    // The memory is raw and no constructor runs, so both fields are set by hand; light has to be
    // null before it is used as a link.
    record->next = nullptr;
    record->light = nullptr;
    (last != nullptr ? last->next : first) = record;
    last = record;
    return record;
}

// The record must be in the list, since the search has no end test. Walking by the address of each
// pointer lets the head be unlinked like any other record. With A then B, dropping B ends at A's
// next field with previous at A, so last becomes A; dropping a lone record leaves first and last
// null.
void PLightInfluenceNode::dropRecord(Influence* record) {
    Influence** link = &first;
    Influence* previous = nullptr;
    while (*link != record) {
        previous = *link;
        link = &(*link)->next;
    }
    *link = record->next;
    if (last == record) {
        last = previous;
    }
    PMemory::free(record);
}

PResult PLightInfluenceNode::addInfluence(PLightNode* light, PLinkHandler* handler) {
    if (hasInfluence(light)) {
        return PE_ALREADY_SET;
    }
    // The record is appended before linking because the link is made in its light field, which
    // needs a lasting address.
    Influence* record = appendRecord();
    if (record == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    const PResult result = PLinkHandler::setLink<PLightNode>(
        handler != nullptr ? handler : PLinkHandler::getDefault(), this, light, &record->light);
    // The order matters: the link is released while its field still exists, and only then is the
    // record freed. The caller gets the error from setLink.
    if (result != PE_NO_ERROR) {
        (void)PLinkResolver::releaseLink<PLightNode>(this, &record->light);
        dropRecord(record);
    }
    return result;
}

bool PLightInfluenceNode::hasInfluence(const PLightNode* light) const {
    for (const Influence* record = first; record != nullptr; record = record->next) {
        if (record->light == light) {
            return true;
        }
    }
    return false;
}

uint32_t PLightInfluenceNode::getInfluenceCount() const {
    uint32_t count = 0;
    for (const Influence* record = first; record != nullptr; record = record->next) {
        count++;
    }
    return count;
}

void PLightInfluenceNode::updateLight(PLightNode* light) const {
    (void)light->updateWorldMatrixCached(getFrameStamp(), 0, 0);
}

// Traversal hooks: the children's light set.

uintptr_t PLightInfluenceNode::applyBehavior(uintptr_t argument) {
    // A zero argument carries no context to clone. In each of these cases the children see the
    // same lights as the node itself.
    if (argument == 0 || behavior == nullptr || !isEnabled()) {
        return argument;
    }
    const PTraversalContext* incoming = PTraversalContext::fromArgument(argument);
    PTraversalContext* result = incoming->clone(nullptr);
    // Without memory for the clone the behaviour is skipped and the subtree keeps the incoming
    // set, rather than the walk being cut short.
    if (result == nullptr) {
        return argument;
    }
    behavior->function(result, incoming, this);
    return PTraversalContext::toArgument(result);
}

uintptr_t PLightInfluenceNode::visitVisible(uintptr_t argument, PVisibleTraversal*) {
    return applyBehavior(argument);
}

bool PLightInfluenceNode::visitDeferred(PVisibleTraversal*) {
    return true;
}

uintptr_t PLightInfluenceNode::renderVisible(uintptr_t argument, PVisibleTraversal*) {
    return applyBehavior(argument);
}

bool PLightInfluenceNode::isRenderable() const {
    return true;
}

uintptr_t PLightInfluenceNode::childArgument(uintptr_t argument, uint32_t) {
    return applyBehavior(argument);
}

// Scene files.

PResult PLightInfluenceNode::loadNodeStart(PParser* parser) {
    int32_t count = 0;
    if (!parser->getAttribute(attributeLightCount, &count)) {
        return PE_CORRUPT_DATA;
    }
    // Held until loadNodeEnd, because the elements it counts come only after the child nodes have
    // been loaded.
    loadCount = (uint32_t)count;
    const char* name = nullptr;
    PLightInfluenceBehavior* named = nullptr;
    if (parser->readStringAttribute(attributeBehavior, &name)) {
        named = PLightInfluenceBehavior::find(name);
    }
    // An absent or unknown name is not a load error, unlike a missing lightCount; it also
    // overrides whatever the constructor chose.
    behavior = named != nullptr ? named : PLightInfluenceBehavior::find("Replace");
    return PNode::loadNodeStart(parser);
}

// The LIGHTINFLUENCE elements follow the child nodes. A claimed count larger than the elements that are
// there fails at the first missing one.
PResult PLightInfluenceNode::loadNodeEnd(PParser* parser) {
    const uint32_t count = loadCount;
    // Cleared before the loop so that a failed load leaves no count behind.
    loadCount = 0;
    for (uint32_t i = 0; i < count; i++) {
        if (parser->getCurrentElement() != &influenceType) {
            return PE_CORRUPT_DATA;
        }
        // Appended first so that the link request has a lasting field to fill. If a later step
        // fails, the record stays in the list with the others and the destructor frees it.
        Influence* record = appendRecord();
        if (record == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        const char* text = nullptr;
        if (!parser->readStringAttribute(attributeInfluence, &text)) {
            return PE_CORRUPT_DATA;
        }
        const PResult result = PLinkResolver::requestLink<PLightNode>(this, text, &record->light);
        if (result != PE_NO_ERROR) {
            return result;
        }
        // Moves on from this element, so the next pass checks the type of the one that follows.
        parser->skipChildElement();
    }
    return PE_NO_ERROR;
}

// A record is written while its link has a target or a request that waits for one: a record whose link was
// released would write an element without its required link, and the file would not load again.
static bool isWritten(const PLightInfluenceNode::Influence* record) {
    if (record->light != nullptr) {
        return true;
    }
    PString text;
    return PLinkResolver::getLinkString(&text, PConstLinkProxy<PLightNode>(&record->light)) == PE_NO_ERROR;
}

// The count has to match the elements saveNodeEnd writes, because loading expects exactly that
// many; both therefore use isWritten. With three records of which one was released, lightCount is
// 2 and two elements follow.
PResult PLightInfluenceNode::saveNodeStart(PParser* writer) const {
    int32_t count = 0;
    for (const Influence* record = first; record != nullptr; record = record->next) {
        count += isWritten(record) ? 1 : 0;
    }
    PResult result = writer->writeAttribute(attributeLightCount, ATTRIBUTE_INT, &count);
    if (result == PE_NO_ERROR && behavior != nullptr && behavior->name != nullptr) {
        result = writer->writeAttribute(attributeBehavior, ATTRIBUTE_TEXT, behavior->name);
    }
    return result == PE_NO_ERROR ? PNode::saveNodeStart(writer) : result;
}

PResult PLightInfluenceNode::saveNodeEnd(PParser* writer) const {
    // The base part is closed first, so the influence elements land behind it, where loadNodeEnd
    // looks for them.
    PResult result = PNode::saveNodeEnd(writer);
    for (const Influence* record = first; record != nullptr && result == PE_NO_ERROR; record = record->next) {
        if (!isWritten(record)) {
            continue;
        }
        result = writer->beginElement(&influenceType);
        if (result == PE_NO_ERROR) {
            result = writer->writeLink<PLightNode>(attributeInfluence, ATTRIBUTE_LINK, &record->light);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    return result;
}

PResult PLightInfluenceNode::copyNodeStart(PNode* target, PLinkHandler* handler) const {
    const PResult result = PNode::copyNodeStart(target, handler);
    if (result != PE_NO_ERROR) {
        return result;
    }
    // The cast is unchecked: target must be a node of this class.
    PLightInfluenceNode* clone = static_cast<PLightInfluenceNode*>(target);
    for (const Influence* record = first; record != nullptr; record = record->next) {
        // Records without a resolved light are left out, so the clone's list can be shorter than
        // this one.
        if (record->light != nullptr) {
            (void)clone->addInfluence(record->light, handler);
        }
    }
    // Behaviour records are not owned by nodes, so the clone shares the same pointer.
    clone->behavior = behavior;
    return PE_NO_ERROR;
}

} // namespace VRDX
