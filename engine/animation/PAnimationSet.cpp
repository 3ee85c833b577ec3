/*
 * Keeps an ordered list of linked animations together with a second list of pooled target-name
 * copies, and reads, writes and clones both. The two lists change independently: adding or
 * removing an animation touches neither the names nor the slot table, so buildSlotTable has to run
 * before slots reflect the change. A position in the name list serves as the target index, which
 * makes the order of names matter to whoever holds such an index. Loading only requests the
 * animation links, and the fix-up afterwards builds the table from the linked animations.
 */
#include "engine/animation/PAnimationSet.h"

#include <cstring>

#include "engine/animation/PAnimation.h"
#include "engine/animation/PAnimationFile.h"
#include "engine/animation/PDatabaseCloneAnimationDeep.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PAtomic.h"

namespace VRDX {

// The descriptor tables below hold the addresses of these two numbers, and load and save pass the
// numbers on to identify the attributes.
int32_t PAnimationSet::attributeAnimationCount = 0;
int32_t PAnimationSet::attributeAnimation = 0;

static const PAttributeDescriptor setAttributes[] = {
    {"animationCount", &PAnimationSet::attributeAnimationCount, ATTRIBUTE_INT},
};

static const PAttributeDescriptor animationRefAttributes[] = {
    {"animation", &PAnimationSet::attributeAnimation, ATTRIBUTE_TEXT},
};

PElementType PAnimationSet::staticType("ANIMATIONSET", &PObject::createFunction<PAnimationSet>,
                                       &PAnimationHierarchyNode::staticType, setAttributes);
// Has no create function and no parent type, because the element is only a child that load reads
// in place and never becomes an object.
PElementType PAnimationSet::animationRefType("ANIMATIONREF", nullptr, nullptr, animationRefAttributes);

// Shared by all sets, hence the atomic add: sets constructed or built on different threads still
// draw different stamps, until the 32-bit counter wraps.
static volatile uint32_t stampCounter = 0;

uint32_t PAnimationSet::nextTableStamp() {
    return atomicAdd(&stampCounter, 1);
}

// A set takes a stamp before it has any table, so a cached stamp from another set does not match a
// new, still empty one.
PAnimationSet::PAnimationSet(PDatabase* database, const char* id)
    : PAnimationHierarchyNode(database, id), stamp(nextTableStamp()) {
}

// The three members have different owners: the links are released in this set's name, the names go
// back to the string pool and the slot table to the engine heap.
PAnimationSet::~PAnimationSet() {
    animations.releaseAll(this);
    freeTargetNames();
    PMemory::free(slots);
}

void PAnimationSet::freeTargetNames() {
    for (uint32_t i = 0; i < targetNames.getCount(); i++) {
        PStringPool::get().free(targetNames[i]);
    }
    targetNames.shrink(0);
}

// ---------------------------------------------------------------------------------------------------------
// Outputs

PObject* PAnimationSet::getOutput(uint32_t index) const {
    return animations.get(index);
}

uint32_t PAnimationSet::getOutputType(uint32_t index) const {
    return index < animations.getCount() ? ANIMATION_CONNECTION_ANIMATION : ANIMATION_CONNECTION_NONE;
}

// An entry with a null link or an animation without an id still counts as an output and yields the
// empty name; only an index past the end is an error.
PResult PAnimationSet::getOutputName(uint32_t index, char* buffer, uint32_t size) const {
    const PAnimation* animation = animations.get(index);
    if (index >= animations.getCount()) {
        return PE_OUT_OF_RANGE;
    }
    return copyName(animation != nullptr && animation->getID() != nullptr ? animation->getID() : "", buffer,
                    size);
}

// ---------------------------------------------------------------------------------------------------------
// Animations

PResult PAnimationSet::addAnimation(PAnimation* animation) {
    if (animation == nullptr) {
        return PE_NULL_POINTER;
    }
    const uint32_t index = animations.getCount();
    const PResult result = animations.resize(this, index + 1);
    if (result != PE_NO_ERROR) {
        return result;
    }
    return PLinkHandler::setLink<PAnimation>(PLinkHandler::getDefault(), this, animation,
                                             animations.getMember(index));
}

PResult PAnimationSet::removeAnimation(PAnimation* animation) {
    const int32_t index = animations.find(animation);
    // The search could match an entry whose link is null, so a null argument is refused whatever
    // index came back.
    if (index < 0 || animation == nullptr) {
        return PE_NOT_FOUND;
    }
    animations.removeAt(this, (uint32_t)index);
    return PE_NO_ERROR;
}

PAnimation* PAnimationSet::containsAnimation(const PAnimation* animation) const {
    const int32_t index = animation != nullptr ? animations.find(animation) : -1;
    return index >= 0 ? animations.get((uint32_t)index) : nullptr;
}

// Folds only A to Z, independent of the locale; other bytes must match exactly. The mismatch test
// comes before the terminator test, so "Run" against "RUNNER" stops at the terminator against 'n',
// and neither text is read past its end.
static bool equalsIgnoringCase(const char* a, const char* b) {
    for (;; a++, b++) {
        char ca = *a;
        char cb = *b;
        if (ca >= 'A' && ca <= 'Z') {
            ca = (char)(ca - 'A' + 'a');
        }
        if (cb >= 'A' && cb <= 'Z') {
            cb = (char)(cb - 'A' + 'a');
        }
        if (ca != cb) {
            return false;
        }
        if (ca == '\0') {
            return true;
        }
    }
}

PAnimation* PAnimationSet::findAnimation(const char* name) const {
    if (name == nullptr) {
        return nullptr;
    }
    for (uint32_t i = 0; i < animations.getCount(); i++) {
        PAnimation* animation = animations.get(i);
        if (animation != nullptr && animation->getID() != nullptr &&
            equalsIgnoringCase(animation->getID(), name)) {
            return animation;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------------------
// Target names

PResult PAnimationSet::addTargetName(const char* name) {
    if (name == nullptr) {
        return PE_NULL_POINTER;
    }
    char* copy = PStringPool::get().copyText(name);
    if (copy == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    const uint32_t index = targetNames.getCount();
    const PResult result = targetNames.resize(index + 1);
    if (result != PE_NO_ERROR) {
        // The array has not taken the copy yet, so it must go back to the pool here.
        PStringPool::get().free(copy);
        return result;
    }
    targetNames[index] = copy;
    return PE_NO_ERROR;
}

int32_t PAnimationSet::findTargetName(const char* name) const {
    if (name == nullptr) {
        return -1;
    }
    for (uint32_t i = 0; i < targetNames.getCount(); i++) {
        if (std::strcmp(targetNames[i], name) == 0) {
            return (int32_t)i;
        }
    }
    return -1;
}

const char* PAnimationSet::getTargetName(uint32_t index) const {
    return index < targetNames.getCount() ? targetNames[index] : nullptr;
}

// Marks the names in use, then compacts the list in place. Because the marking goes through
// findTargetName, which answers the first match, a repeated text keeps only its first copy. The
// order of the remaining names can change, and with it their indices.
PResult PAnimationSet::removeUnusedTargetNames() {
    const uint32_t count = targetNames.getCount();
    if (count == 0) {
        return PE_NO_ERROR;
    }
    uint8_t* used = (uint8_t*)PMemory::allocate(count);
    if (used == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    PMemoryHolder usedHolder(used);
    std::memset(used, 0, count);
    // A null name, as a constant channel may have, finds no index and marks nothing.
    const auto markUsed = [&](const char* name) {
        const int32_t index = findTargetName(name);
        if (index >= 0) {
            used[index] = 1;
        }
    };
    for (uint32_t a = 0; a < animations.getCount(); a++) {
        const PAnimation* animation = animations.get(a);
        for (uint32_t i = 0; animation != nullptr && i < animation->getChannelCount(); i++) {
            markUsed(animation->getChannelTargetName(i));
        }
        for (uint32_t i = 0; animation != nullptr && i < animation->getConstantChannelCount(); i++) {
            markUsed(animation->getConstantChannel(i)->targetName);
        }
    }
    // Names from end onwards are already freed or moved. With A, B, C, D and only A and C used, i
    // = 1 frees B, the inner loop frees D and lowers end to 3, then C moves into position 1 and
    // end becomes 2, leaving A, C.
    uint32_t end = count;
    for (uint32_t i = 0; i < end;) {
        if (used[i] != 0) {
            i++;
            continue;
        }
        PStringPool::get().free(targetNames[i]);
        while (end > i + 1 && used[end - 1] == 0) {
            PStringPool::get().free(targetNames[--end]);
        }
        if (end > i + 1) {
            targetNames[i] = targetNames[--end];
            used[i] = 1;
            i++;
        } else {
            // Nothing used is left behind the hole, so the list ends at it.
            end = i;
        }
    }
    targetNames.shrink(end);
    return PE_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------------------
// Scene files

PResult PAnimationSet::load(PParser* parser) {
    uint32_t count = 0;
    if (!readFileCount(parser, attributeAnimationCount, &count)) {
        return PE_CORRUPT_DATA;
    }
    PResult result = PObject::load(parser);
    PFileTextList links;
    // Each child must be a reference element with a link, and the texts are collected before the
    // array grows, so a count larger than the children present fails without making entries.
    for (uint32_t i = 0; i < count && result == PE_NO_ERROR; i++) {
        const char* link = nullptr;
        if (!isAtElement(parser, &animationRefType) || !readLinkText(parser, attributeAnimation, &link)) {
            return PE_CORRUPT_DATA;
        }
        result = links.add(link);
        parser->skipChildElement();
    }
    if (result == PE_NO_ERROR) {
        // Takes its final size before the first request, because each request is given the address
        // of a member.
        result = animations.resize(this, count);
    }
    for (uint32_t i = 0; i < count && result == PE_NO_ERROR; i++) {
        result = PLinkResolver::requestLink<PAnimation>(this, links.get(i), animations.getMember(i));
    }
    return result;
}

PResult PAnimationSet::save(PParser* writer) const {
    PResult result = writeIntAttribute(writer, attributeAnimationCount, animations.getCount());
    if (result == PE_NO_ERROR) {
        result = PObject::save(writer);
    }
    // Each entry writes an element, even one with a null link, since load expects exactly as many
    // children as animationCount says.
    for (uint32_t i = 0; i < animations.getCount() && result == PE_NO_ERROR; i++) {
        result = writeEmptyElement(writer, &animationRefType, [&] {
            return writeLinkAttribute<PAnimation>(writer, attributeAnimation, animations.getMember(i));
        });
    }
    return result;
}

PResult PAnimationSet::copyInto(PObject* target, PLinkHandler* handler) const {
    PResult result = PObject::copyInto(target, handler);
    PAnimationSet* copy = castTo<PAnimationSet>(target);
    if (result != PE_NO_ERROR || copy == nullptr) {
        return result;
    }
    result = copy->animations.resize(copy, animations.getCount());
    for (uint32_t i = 0; i < animations.getCount() && result == PE_NO_ERROR; i++) {
        result = PLinkHandler::setLink<PAnimation>(handler, copy, animations.get(i),
                                                   copy->animations.getMember(i));
    }
    // Appending in order gives a copy that starts without names the same target indices. The slot
    // table is not copied; the copy's own fix-up builds it.
    for (uint32_t i = 0; i < targetNames.getCount() && result == PE_NO_ERROR; i++) {
        result = copy->addTargetName(targetNames[i]);
    }
    return result;
}

PResult PAnimationSet::fixup() {
    // A table that already has slots is kept, so repeated fix-ups do not change its stamp. A set
    // whose animations give no slots is built again each time.
    return slotCount == 0 ? buildSlotTable() : PE_NO_ERROR;
}

// ---------------------------------------------------------------------------------------------------------
// Deep clones

PAnimation* PAnimationSet::cloneAnimationDeep(PAnimation* animation, PAnimationSet* sourceSet,
                                              PDatabase* database) {
    // containsAnimation answers null for a null animation too, so this also guards the dereference
    // below.
    if (sourceSet == nullptr || database == nullptr || sourceSet->containsAnimation(animation) == nullptr) {
        return nullptr;
    }
    PDatabaseCloneAnimationDeep cloner(animation->getDatabase(), database);
    PResult result = PE_NO_ERROR;
    PAnimation* clone = castTo<PAnimation>(PDatabase::cloneObject(animation, database, &cloner, &result));
    if (clone == nullptr) {
        return nullptr;
    }
    result = cloner.run();
    // Names are taken before the animation is appended, so the clone joins the set only once its
    // names are all present. They are read from the clone after run has succeeded.
    if (result == PE_NO_ERROR && sourceSet != this) {
        for (uint32_t i = 0; i < clone->getChannelCount() && result == PE_NO_ERROR; i++) {
            const char* name = clone->getChannelTargetName(i);
            result = findTargetName(name) < 0 ? addTargetName(name) : PE_NO_ERROR;
        }
        for (uint32_t i = 0; i < clone->getConstantChannelCount() && result == PE_NO_ERROR; i++) {
            const char* name = clone->getConstantChannel(i)->targetName;
            // Constant channels without a name are passed over, as addTargetName would answer
            // PE_NULL_POINTER and fail the whole clone.
            result = name != nullptr && findTargetName(name) < 0 ? addTargetName(name) : PE_NO_ERROR;
        }
    }
    if (result == PE_NO_ERROR) {
        result = addAnimation(clone);
    }
    return result == PE_NO_ERROR ? clone : nullptr;
}

} // namespace VRDX
