/*
 * Keeps type records in two structures, a list of the registered records and a red-black tree that
 * finds them by element name, both linked through members the records carry (next and nameNode).
 * registerType feeds both and gives the attributes their global indices as the record joins the
 * list. The attribute and ancestor queries climb the parent pointers instead, so they need neither
 * the tree nor the prime tables. typeCount follows the list, because buildTypeTables asks for that
 * many primes and hands one to each listed record.
 */
#include "engine/core/types/PElementType.h"

#include <cstddef>
#include <cstring>

#include "engine/core/base/PPrint.h"
#include "engine/core/containers/PRedBlackTree.h"
#include "engine/core/types/PBase.h"
#include "engine/core/types/PHashName.h"

namespace VRDX {

constinit PRegistry<PElementType, &PElementType::next> PElementType::registry;
uint32_t PElementType::typeCount = 0;

// Every registered record with an element name, ordered by (nameHash, name).
static PRedBlackTree nameSet;

// findByName answers this record by address, so '/' names resolve even before registerBaseTypes
// has listed it.
static PElementType pseudoType("/", nullptr, nullptr, nullptr, 0);

// Only the pointers are stored, so the name and the attribute table must live as long as the
// record.
PElementType::PElementType(const char* name, PCreateFunction create, PElementType* parent,
                           const PAttributeDescriptor* attributes, int32_t attributeCount, uint32_t flags)
    : parent(parent), create(create), attributes(attributes), attributeCount(attributeCount), flags(flags),
      name(name) {}

PElementType::PElementType(PElementType* parent)
    : parent(parent), create(nullptr), attributes(nullptr), attributeCount(0), flags(0), name(nullptr) {}

// Steps back from the embedded node to the record around it. The node must be a record's nameNode:
// the tree's header and nil belong to no record, so callers test for nil first.
PElementType* PElementType::fromNameNode(PRedBlackTreeNode* node) {
    return reinterpret_cast<PElementType*>(reinterpret_cast<char*>(node) - offsetof(PElementType, nameNode));
}

// Orders by hash as an unsigned number first, then by the names byte by byte.
static int compareName(uint32_t hash, const char* name, const PElementType* type) {
    // Compared rather than subtracted: 1 - 0xFFFFFFFF wraps to 2 and would put the smaller hash
    // last.
    if (hash != type->getNameHash()) {
        return hash < type->getNameHash() ? -1 : 1;
    }
    return std::strcmp(name, type->getName());
}

bool PElementType::isListed() const {
    return registry.contains(this);
}

// Writes through each descriptor's index pointer: with counter at 10, a table of three gets 10, 11
// and 12. registerType calls it only for an unlisted record, since a second run would move indices
// already in use.
void PElementType::numberAttributes() {
    for (int32_t i = 0; i < attributeCount; i++) {
        *attributes[i].index = PAttributeDescriptor::counter++;
    }
}

void PElementType::insertName() {
    // The hash is stored before the node is linked, because later searches compare against it.
    nameHash = hashName(name, NAME_HASH_SEED, 0);
    PRedBlackTreeNode* parentNode = nameSet.getHeader();
    // The root hangs from the header's left link, so an empty tree needs no case of its own.
    PRedBlackTreeNode** link = &parentNode->left;
    while (*link != nameSet.getNil()) {
        parentNode = *link;
        const bool before = compareName(nameHash, name, fromNameNode(parentNode)) < 0;
        // An equal key goes right, which can happen for '/' names as they skip the duplicate
        // check.
        link = before ? &parentNode->left : &parentNode->right;
    }
    nameNode.left = nameSet.getNil();
    nameNode.right = nameSet.getNil();
    nameNode.setParent(parentNode, PRedBlackTreeNode::RED);
    *link = &nameNode;
    nameSet.insert(&nameNode);
}

void PElementType::registerType() {
    // The '/' names skip the lookup (findByName answers the pseudo type for them), so the node itself
    // tells whether the record is in the set already.
    if (name != nullptr && nameNode.isDetached() && (name[0] == '/' || findByName(name) == nullptr)) {
        insertName();
    }
    // Tested apart from the name: a plain class or a record with a duplicate name stays out of the
    // tree but still joins the list and gets its indices.
    if (!isListed()) {
        numberAttributes();
        registry.pushFront(this);
        typeCount++;
    }
}

void PElementType::registerClass(PElementType* parentType) {
    // The parent is replaced even if the record is already listed; its prime product follows at
    // the next buildTypeTables.
    parent = parentType;
    registerType();
}

void PElementType::setInstanceSize(uint32_t size) {
    // assignPools compares sizes while the sorted table is built, so a later change leaves the
    // pool index alone until the next build.
    instanceSize = size;
    registerType();
}

// The attributes keep their indices and counter is not wound back, so buildAttributeTable leaves
// null at those places.
void PElementType::unregister() {
    nameSet.erase(&nameNode);
    if (registry.remove(this)) {
        typeCount--;
    }
}

void PElementType::registerBaseTypes() {
    PBase::staticType.registerType();
    pseudoType.registerType();
}

PElementType* PElementType::findByName(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    if (name[0] == '/') {
        return &pseudoType;
    }
    const uint32_t hash = hashName(name, NAME_HASH_SEED, 0);
    PRedBlackTreeNode* node = nameSet.getRoot();
    while (node != nullptr && node != nameSet.getNil()) {
        PElementType* type = fromNameNode(node);
        // The hash keeps five bits of each character, so "Mesh" and "mesh" hash alike; the byte
        // comparison of the names then tells them apart.
        const int order = compareName(hash, name, type);
        if (order == 0) {
            return type;
        }
        node = order < 0 ? node->left : node->right;
    }
    return nullptr;
}

const PAttributeDescriptor* PElementType::findAttribute(const char* attributeName) const {
    if (attributeName == nullptr) {
        return nullptr;
    }
    // The search starts at the record itself, so its own attribute hides an ancestor's of the same
    // name.
    for (const PElementType* type = this; type != nullptr; type = type->parent) {
        for (int32_t i = 0; i < type->attributeCount; i++) {
            if (std::strcmp(type->attributes[i].name, attributeName) == 0) {
                return &type->attributes[i];
            }
        }
    }
    return nullptr;
}

// 0 for the record itself, 1 for its parent. A null ancestor is never matched, as the loop ends
// before comparing it.
int32_t PElementType::getAncestorDistance(const PElementType* ancestor) const {
    int32_t distance = 0;
    for (const PElementType* type = this; type != nullptr; type = type->parent, distance++) {
        if (type == ancestor) {
            return distance;
        }
    }
    return NOT_AN_ANCESTOR;
}

bool PElementType::checkAttributeNames(const PAttributeDescriptor* descriptor) const {
    if (descriptor == nullptr || descriptor->name == nullptr) {
        return false;
    }
    bool unique = true;
    for (const PElementType* type = this; type != nullptr; type = type->parent) {
        for (int32_t i = 0; i < type->attributeCount; i++) {
            const PAttributeDescriptor* other = &type->attributes[i];
            // The descriptor is skipped by address, so it may already be part of the table being
            // searched.
            if (other != descriptor && std::strcmp(other->name, descriptor->name) == 0) {
                printfArgs("Attribute %s:%s matches base class %s:%s\n", name, descriptor->name, type->name,
                           other->name);
                unique = false;
            }
        }
    }
    return unique;
}

// Walks the list, not the tree, so records with duplicate names count too.
uint32_t PElementType::countNamedTypes() {
    uint32_t count = 0;
    for (const PElementType* type = registry.getFirst(); type != nullptr; type = type->next) {
        if (type->name != nullptr) {
            count++;
        }
    }
    return count;
}

PElementType* PElementType::getFirst() {
    return registry.getFirst();
}

uint32_t PElementType::getTypeCount() {
    return typeCount;
}

PElementType* PElementType::getPseudoType() {
    return &pseudoType;
}

} // namespace VRDX
