#include "engine/render/interface/PRenderFlag.h"

#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"

namespace VRDX {

constinit PRegistry<PRenderFlag, &PRenderFlag::next, &PRenderFlag::name> PRenderFlag::registry;

static uint64_t nextBit = 1;

PRenderFlag::PRenderFlag(bool owned) : bit(allocateBit()), owned(owned ? 1 : 0) {
}

uint64_t PRenderFlag::allocateBit() {
    const uint64_t taken = nextBit;
    nextBit <<= 1;
    return taken;
}

PRenderFlag* PRenderFlag::find(const char* wanted) {
    return registry.find(wanted);
}

PRenderFlag* PRenderFlag::getFirst() {
    return registry.getFirst();
}

PResult PRenderFlag::registerFlag(PRenderFlag* flag) {
    if (flag == nullptr || flag->name == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    if (find(flag->name) != nullptr) {
        return PE_DUPLICATE_NAME;
    }
    // A flag without a bit would count as contained in every mask.
    if (flag->bit == 0) {
        return PE_OUT_OF_MEMORY;
    }
    registry.pushFront(flag);
    return PE_NO_ERROR;
}

PResult PRenderFlag::setName(const char* newName) {
    if (newName == nullptr) {
        return PE_NULL_POINTER;
    }
    if (find(newName) != nullptr) {
        return PE_INVALID_VALUE;
    }
    char* copy = PStringPool::get().copyText(newName);
    if (copy == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    name = copy;
    const PResult result = registerFlag(this);
    if (result != PE_NO_ERROR) {
        PStringPool::get().free(copy);
        name = nullptr;
    }
    return result;
}

PRenderFlag* PRenderFlag::findOrCreate(const char* wanted, bool create) {
    if (wanted == nullptr) {
        return nullptr;
    }
    PRenderFlag* flag = find(wanted);
    if (flag != nullptr || !create) {
        return flag;
    }
    flag = PMemory::create<PRenderFlag>(true);
    if (flag != nullptr && flag->setName(wanted) != PE_NO_ERROR) {
        PMemory::destroy(flag);
        flag = nullptr;
    }
    return flag;
}

PResult PRenderFlag::releaseNamedFlags() {
    registry.removeIf([](const PRenderFlag* flag) { return flag->owned != 0; },
                      [](PRenderFlag* flag) {
                          PStringPool::get().free((void*)flag->name);
                          PMemory::destroy(flag);
                      });
    // The flags that stay are relinked in reverse order of their former positions.
    registry.reverse();
    return PE_NO_ERROR;
}

// A flag left listed past shut-down would hold a name in the freed string pool, and the next engine's first
// look-up would read it.
PResult PRenderFlag::terminate() {
    (void)releaseNamedFlags();
    while (PRenderFlag* flag = registry.popFront()) {
        flag->name = nullptr;
    }
    return PE_NO_ERROR;
}

} // namespace VRDX
