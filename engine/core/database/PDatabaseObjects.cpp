/*
 * Keeps a database's objects reachable by type, by id and in name order. An added object enters a
 * type list and the hash index at once, but waits in an array for its place in the name tree,
 * which traverse brings up to date before it walks. Lookups therefore need only the index, while
 * removal takes the object out of whichever structures hold it. Cloning uses the same add path,
 * and scene roots have a linked list of their own.
 */
#include <algorithm>
#include <cstring>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseListener.h"
#include "engine/core/database/PDatabaseTraversal.h"
#include "engine/core/database/PElementTypeInstances.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/types/PHashName.h"

namespace VRDX {

// One entry per sorted database object type and a closing entry without type, chained in table order.
PResult PDatabase::buildTypeLists() {
    const uint32_t sortedCount = PElementType::getSortedTypeCount();
    const PSortedType* sorted = PElementType::getSortedTypes();
    // With 3 sorted types the table has 4 entries, index 3 being the closing one. It gives the
    // last real entry a next link, so linking and unlinking need no test for a null neighbour.
    typeListCount = sortedCount + 1;
    typeLists = (PTypeListEntry*)PMemory::allocate(typeListCount * sizeof(PTypeListEntry));
    if (typeLists == nullptr) {
        typeListCount = 0;
        return PE_OUT_OF_MEMORY;
    }
    for (uint32_t i = 0; i < typeListCount; i++) {
        PTypeListEntry& entry = typeLists[i];
        entry.link.object = nullptr;
        entry.link.previous = i > 0 ? &typeLists[i - 1].link : nullptr;
        entry.link.next = i + 1 < typeListCount ? &typeLists[i + 1].link : nullptr;
        entry.depth = i < sortedCount ? sorted[i].depth : 0;
        entry.type = i < sortedCount ? sorted[i].type : nullptr;
        entry.pool = nullptr;
    }
    return PE_NO_ERROR;
}

// Objects must be out of the type lists before this runs, because their links point into the table
// freed here. The zero count afterwards makes addToTypeList and new iterators treat every type as
// having no list.
void PDatabase::freeTypeLists() {
    for (uint32_t i = 0; i < typeListCount; i++) {
        PMemory::destroy(typeLists[i].pool);
    }
    PMemory::free(typeLists);
    typeLists = nullptr;
    typeListCount = 0;
}

void PDatabase::trimPools() {
    for (uint32_t i = 0; i < typeListCount; i++) {
        if (typeLists[i].pool != nullptr) {
            typeLists[i].pool->trim();
        }
    }
}

// Directly behind the entry of the first type on the object's parent chain that has one: newest first.
void PDatabase::addToTypeList(PObject* object) {
    if (object->typeLink.previous != nullptr) {
        return;
    }
    const PElementType* type = object->getType();
    while (type != nullptr && type->getTypeIndex() < 0) {
        type = type->getParent();
    }
    // The index of the closing entry is refused too, because that entry has no next link to insert
    // before. With 4 entries, indices 0 to 2 pass.
    if (type == nullptr || (uint32_t)type->getTypeIndex() + 1 >= typeListCount) {
        return;
    }
    PTypeListLink* entry = &typeLists[type->getTypeIndex()].link;
    object->typeLink.previous = entry;
    object->typeLink.next = entry->next;
    entry->next->previous = &object->typeLink;
    entry->next = &object->typeLink;
}

void PDatabase::removeFromTypeList(PObject* object) {
    PTypeListLink& link = object->typeLink;
    if (link.previous == nullptr) {
        return;
    }
    link.previous->next = link.next;
    link.next->previous = link.previous;
    link.next = nullptr;
    link.previous = nullptr;
}

// Orders by hash first and by id only between equal hashes, as isBefore does. The two must stay in
// step, since single inserts use this one and rebuilds the other on the same tree.
static int compareName(uint32_t hash, const char* id, const PObject* object) {
    if (hash != object->getNameHash()) {
        return hash < object->getNameHash() ? -1 : 1;
    }
    return std::strcmp(id, object->getID());
}

PObject* PDatabase::createObject(PElementType* type, const char* objectId, PResult* result) {
    if (objectId == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return nullptr;
    }
    POwner<PObject> object(createInstance(type, this, objectId, result));
    if (object != nullptr && object->getID() == nullptr) {
        setResult(result, PE_OUT_OF_MEMORY);
        return nullptr;
    }
    return object.release();
}

bool PDatabase::isListed(const PObject* object) const {
    return object->unorderedSlot != PObject::NOT_UNORDERED || !object->nameNode.isDetached();
}

// The index answers whether the id is taken; the object joins the name tree at the next ordered walk. An
// object already listed (a loaded one, listed when its load set its id) is not hashed again.
PResult PDatabase::addObject(PObject* object) {
    if (object->getID() == nullptr) {
        return PE_INVALID_VALUE;
    }
    return isListed(object) ? PE_NO_ERROR : addObject(object, hashName(object->getID(), NAME_HASH_SEED, 0));
}

PResult PDatabase::addObject(PObject* object, uint32_t hash) {
    if (object->getID() == nullptr) {
        return PE_INVALID_VALUE;
    }
    if (isListed(object)) {
        return PE_NO_ERROR;
    }
    // This comes before the name check, so an object refused as a duplicate stays in its type
    // list; addObjectFromNoList is the variant that undoes this.
    addToTypeList(object);
    object->nameHash = hash;
    PObject* present = nameIndex.insertIfAbsent(object);
    if (present != object) {
        return present == nullptr ? PE_OUT_OF_MEMORY : PE_DUPLICATE_NAME;
    }
    if (!unorderedNames.push(object)) {
        // The index entry is taken back because orderNames works out the size of the tree as the
        // index count less the waiting objects.
        nameIndex.remove(object);
        return PE_OUT_OF_MEMORY;
    }
    object->unorderedSlot = (uint32_t)(unorderedNames.size() - 1);

    // The next link is read after the call, so a listener must still be valid when its callback
    // returns.
    for (PDatabaseListener* listener = listeners; listener != nullptr; listener = listener->next) {
        listener->objectAdded(object);
    }
    return PE_NO_ERROR;
}

bool PDatabase::isInNoList(const PObject* object) const {
    return object->typeLink.previous == nullptr && !isListed(object);
}

PResult PDatabase::addObjectFromNoList(PObject* object, uint32_t hash) {
    const PResult result = addObject(object, hash);
    if (result == PE_DUPLICATE_NAME) {
        removeFromTypeList(object);
    }
    return result;
}

// Descends from the header, whose left link leads to the root. Equal names do not meet here, as
// the index has already refused duplicates. The node is hung in as a red leaf before insert is
// called on it.
void PDatabase::linkIntoNameTree(PObject* object) {
    PRedBlackTreeNode* parent = nameTree.getHeader();
    PRedBlackTreeNode** link = &parent->left;
    while (*link != nameTree.getNil()) {
        parent = *link;
        const int order =
            compareName(object->nameHash, object->getID(), static_cast<PObjectNameNode*>(parent)->object);
        link = order < 0 ? &parent->left : &parent->right;
    }
    object->nameNode.left = nameTree.getNil();
    object->nameNode.right = nameTree.getNil();
    object->nameNode.setParent(parent, PRedBlackTreeNode::RED);
    *link = &object->nameNode;
    nameTree.insert(&object->nameNode);
}

namespace {
struct NameKey {
    uint32_t hash;
    PObject* object;
};

bool isBefore(const NameKey& a, const NameKey& b) {
    if (a.hash != b.hash) {
        return a.hash < b.hash;
    }
    return std::strcmp(a.object->getID(), b.object->getID()) < 0;
}
} // namespace

// A few objects are linked in one by one. Many are sorted by key (the id compared only between equal
// hashes), merged with the tree's own in-order walk and the whole tree rebuilt balanced: linear in the size
// after the sort, where one insert each would walk the tree from its root. Without memory for that the
// one-by-one way serves.
void PDatabase::orderNames() {
    const size_t added = unorderedNames.size();
    if (added == 0) {
        return;
    }
    const size_t held = nameIndex.getCount() - added;
    PArray<NameKey> keys;
    PArray<PRedBlackTreeNode*> sorted;
    // With 100 names in the tree, 12 new ones are linked singly (96 < 100) and 13 lead to a
    // rebuild (104). Both arrays are reserved before any object is marked, so the pushes below
    // need no check and falling back is still possible.
    if (added * 8 < held || !keys.reserve(added) || !sorted.reserve(added + held)) {
        for (PObject* object : unorderedNames) {
            object->unorderedSlot = PObject::NOT_UNORDERED;
            linkIntoNameTree(object);
        }
        unorderedNames.clear();
        return;
    }
    NameKey* fresh = keys.extend(added);
    for (size_t i = 0; i < added; i++) {
        fresh[i] = {unorderedNames[i]->nameHash, unorderedNames[i]};
        unorderedNames[i]->unorderedSlot = PObject::NOT_UNORDERED;
    }
    std::sort(fresh, fresh + added, isBefore);
    unorderedNames.clear();

    PRedBlackTreeNode* node = nameTree.getRoot();
    if (node != nullptr) {
        while (node->left != nameTree.getNil()) {
            node = node->left;
        }
    } else {
        node = nameTree.getNil();
    }
    size_t next = 0;
    // The merge only reads the tree, since successor depends on its links until rebuild replaces
    // them. Tree hashes 10 and 30 with new hashes 5, 20 and 40 give 5, 10, 20, 30 here; the 40
    // comes from the loop after this one.
    for (; node != nameTree.getNil(); node = nameTree.successor(node)) {
        PObject* object = static_cast<PObjectNameNode*>(node)->object;
        const NameKey key = {object->nameHash, object};
        while (next < added && isBefore(keys[next], key)) {
            sorted.push(&keys[next++].object->nameNode);
        }
        sorted.push(node);
    }
    while (next < added) {
        sorted.push(&keys[next++].object->nameNode);
    }
    nameTree.rebuild(sorted.data(), sorted.size());
}

PResult PDatabase::removeObject(PObject* object) {
    // Without this, findLinkTarget would go on returning the removed object.
    if (object == lastLoaded) {
        lastLoaded = nullptr;
    }
    bool removed = object->typeLink.previous != nullptr;
    removeFromTypeList(object);
    if (object->unorderedSlot != PObject::NOT_UNORDERED) {
        // The last waiting object fills the gap: removing slot 1 of 4 moves the object from slot 3
        // there and cuts the size to 3. The object may itself be the last one, so its own slot is
        // reset only after the slot of last has been written.
        PObject* last = unorderedNames[unorderedNames.size() - 1];
        unorderedNames[object->unorderedSlot] = last;
        last->unorderedSlot = object->unorderedSlot;
        unorderedNames.truncate(unorderedNames.size() - 1);
        object->unorderedSlot = PObject::NOT_UNORDERED;
        nameIndex.remove(object);
        removed = true;
    } else if (!object->nameNode.isDetached()) {
        nameTree.erase(&object->nameNode);
        nameIndex.remove(object);
        removed = true;
    }
    if (removed) {
        for (PDatabaseListener* listener = listeners; listener != nullptr; listener = listener->next) {
            listener->objectRemoved(object);
        }
    }
    return PE_NO_ERROR;
}

PObject* PDatabase::findObject(const char* objectId, uint32_t hash) const {
    return nameIndex.find(objectId, hash);
}

PObject* PDatabase::findLinkTarget(const char* objectId) const {
    if (lastLoaded != nullptr && objectId != nullptr && std::strcmp(lastLoaded->getID(), objectId) == 0) {
        return lastLoaded;
    }
    return findObject(objectId);
}

PObject* PDatabase::findObject(const char* objectId) const {
    return objectId != nullptr ? findObject(objectId, hashName(objectId, NAME_HASH_SEED, 0)) : nullptr;
}

bool PDatabase::isNameInUse(const char* objectId) const {
    return findObject(objectId) != nullptr;
}

PObject* PDatabase::cloneObject(PObject* object, PDatabase* target, PLinkHandler* handler, PResult* result) {
    PElementType* type = object->getType();
    if (type->getCreateFunction() == nullptr) {
        setResult(result, PE_INVALID_VALUE);
        return nullptr;
    }
    // The source id is taken literally, '%' included.
    PUniqueName name(target, "%s", object->getID());
    if (name.getName() == nullptr) {
        setResult(result, name.getResult());
        return nullptr;
    }
    POwner<PObject> clone(target->createObject(type, name.getName(), result));
    if (clone == nullptr) {
        return nullptr;
    }
    // A request to leave this object unfinished is taken from the handler, which is then given the
    // clone. Such a clone is returned without finishClone having run, so it is neither recorded
    // nor fixed up yet.
    const bool unfinished = handler->takeUnfinishedRequest(object);
    if (unfinished) {
        handler->leaveUnfinished(clone.get());
    }
    PResult step = target->addObject(clone.get());
    if (step == PE_NO_ERROR) {
        step = object->copyInto(clone.get(), handler);
    }
    if (step != PE_NO_ERROR) {
        // The handler must let go of the clone, which its owner destroys on return.
        if (unfinished) {
            handler->leaveUnfinished(nullptr);
        }
        setResult(result, step);
        return nullptr;
    }
    if (!unfinished) {
        finishClone(object, clone.get(), handler);
    }
    setResult(result, PE_NO_ERROR);
    return clone.release();
}

void PDatabase::finishClone(PObject* object, PObject* clone, PLinkHandler* handler) {
    (void)handler->recordClone(object, clone);
    if (handler == PLinkHandler::getDefault()) {
        (void)clone->fixup();
    }
}

// A failed fixup does not stop the others, and the first error is the one returned. The iterator
// reads an object's link after its fixup, so an object that left its type list meanwhile, its
// links now null, would end the walk early.
PResult PDatabase::runFixups() {
    PResult first = PE_NO_ERROR;
    for (TypeIterator it = beginObjects(); it.get() != nullptr; it.next()) {
        const PResult result = it.get()->fixup();
        if (first == PE_NO_ERROR) {
            first = result;
        }
    }
    return first;
}

void PDatabase::removeAllUserData() {
    for (TypeIterator it = beginObjects(); it.get() != nullptr; it.next()) {
        it.get()->removeAllUserData();
    }
}

void PDatabase::traverse(PDatabaseTraversal& visitor) {
    {
        // The lock covers only the ordering, which changes the tree; the walk below runs without
        // it.
        PSpinLockScope scope(orderLock);
        orderNames();
    }
    PRedBlackTreeNode* node = nameTree.getRoot();
    if (node == nullptr) {
        return;
    }
    while (node->left != nameTree.getNil()) {
        node = node->left;
    }
    for (; node != nameTree.getNil(); node = nameTree.successor(node)) {
        // The successor is looked up after the visit, so the visitor must leave the current object
        // in the tree.
        if (!visitor.visit(static_cast<PObjectNameNode*>(node)->object)) {
            return;
        }
    }
}

// For a type without an entry of its own no walk is set up, although its objects may be listed
// under an ancestor.
PDatabase::TypeIterator::TypeIterator(const PDatabase* database, const PElementType* type) {
    const int32_t index = type->getTypeIndex();
    if (index < 0 || (uint32_t)index + 1 >= database->typeListCount) {
        return;
    }
    startDepth = database->typeLists[index].depth;
    settle(database->typeLists[index].link.next);
}

// Moves to the first object from the link on, passing the entries of subtypes; an entry at the start
// depth or above ends the walk.
void PDatabase::TypeIterator::settle(PTypeListLink* from) {
    link = from;
    while (link != nullptr && link->object == nullptr) {
        // A link without object heads a table entry, and the cast relies on link being the first
        // member of that entry. From a start at depth 1, entries of depth 2 or more are passed and
        // the next one of depth 1 ends the walk, which needs a table where subtypes directly
        // follow their parent.
        const PTypeListEntry* entry = reinterpret_cast<const PTypeListEntry*>(link);
        if (entry->type == nullptr || entry->depth <= startDepth) {
            link = nullptr;
            break;
        }
        link = link->next;
    }
    current = link != nullptr ? link->object : nullptr;
}

void PDatabase::TypeIterator::next() {
    if (link != nullptr) {
        settle(link->next);
    }
}

// Appends, so scenes keep the order in which they were added. The list does not look for the root
// among its entries, so adding it twice gives two.
PResult PDatabase::addScene(PObject* root) {
    const PElementType* rootType = PElementType::findByName("ROOTNODE");
    if (root == nullptr || rootType == nullptr || !root->isA(rootType)) {
        return PE_INVALID_VALUE;
    }
    PSceneEntry* entry = (PSceneEntry*)PMemory::allocate(sizeof(PSceneEntry));
    if (entry == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    entry->root = root;
    entry->next = nullptr;
    entry->previous = scenesLast;
    (scenesLast != nullptr ? scenesLast->next : scenesFirst) = entry;
    scenesLast = entry;
    return PE_NO_ERROR;
}

// Takes out the first entry for the root and frees that entry, not the root object. A root that is
// not in the list gives the same error as an object of the wrong type.
PResult PDatabase::removeScene(PObject* root) {
    const PElementType* rootType = PElementType::findByName("ROOTNODE");
    if (root == nullptr || rootType == nullptr || !root->isA(rootType)) {
        return PE_INVALID_VALUE;
    }
    for (PSceneEntry* entry = scenesFirst; entry != nullptr; entry = entry->next) {
        if (entry->root == root) {
            (entry->previous != nullptr ? entry->previous->next : scenesFirst) = entry->next;
            (entry->next != nullptr ? entry->next->previous : scenesLast) = entry->previous;
            PMemory::free(entry);
            return PE_NO_ERROR;
        }
    }
    return PE_INVALID_VALUE;
}

} // namespace VRDX
