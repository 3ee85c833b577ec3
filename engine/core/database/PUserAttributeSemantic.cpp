/*
 * Interns semantic names in one static registry, so a lookup by text leads to one shared record.
 * Records enter either through the public constructor and registerSemantic, with storage the
 * caller keeps, or through findOrCreate, which takes the text from the string pool and the record
 * from a freelist. The flag set at construction decides which of them terminate later unlinks and
 * frees.
 */
#include "engine/core/database/PUserAttributeSemantic.h"

#include <new>

#include "engine/core/memory/PFreelist.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/PSpinLock.h"

namespace VRDX {

static const uint32_t POOL_GROW_COUNT = 10;

// The registry of semantic names is registration, not the state of one engine run: records constructed by
// code stay listed across shut-down and a later start-up (terminate frees only the owned records and their
// pool, which the first findOrCreate that needs a record makes).
constinit PRegistry<PUserAttributeSemantic, &PUserAttributeSemantic::next, &PUserAttributeSemantic::name>
    PUserAttributeSemantic::registry;           // registration
static PFreelist* pool = nullptr;               // registration
static PSpinLock lock;                          // registration

PUserAttributeSemantic::PUserAttributeSemantic(const char* name) : name(name), owned(0) {
    PSpinLockScope scope(lock);
    // Search and insertion share one lock scope, so two threads constructing the same name cannot
    // both list their record; the later one stays unlisted.
    if (name != nullptr && registry.find(name) == nullptr) {
        registry.pushFront(this);
    }
}

// Takes no lock because findOrCreate already holds it when it constructs a record here.
PUserAttributeSemantic::PUserAttributeSemantic(const char* name, bool owned) : name(name), owned(owned) {
}

PUserAttributeSemantic::~PUserAttributeSemantic() {
    unregisterSemantic(this);
}

PUserAttributeSemantic* PUserAttributeSemantic::find(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    PSpinLockScope scope(lock);
    return registry.find(name);
}

PResult PUserAttributeSemantic::registerSemantic(PUserAttributeSemantic* semantic) {
    if (semantic == nullptr || semantic->name == nullptr) {
        return PE_INSUFFICIENT_DATA;
    }
    PSpinLockScope scope(lock);
    return registry.add(semantic);
}

void PUserAttributeSemantic::unregisterSemantic(PUserAttributeSemantic* semantic) {
    PSpinLockScope scope(lock);
    (void)registry.remove(semantic);
}

PUserAttributeSemantic* PUserAttributeSemantic::findOrCreate(const char* name) {
    if (name == nullptr) {
        return nullptr;
    }
    // Held from the lookup to the insertion, so threads asking for the same new name at once all
    // get one record.
    PSpinLockScope scope(lock);
    PUserAttributeSemantic* semantic = registry.find(name);
    if (semantic != nullptr) {
        return semantic;
    }
    char* copy = PStringPool::get().copyText(name);
    if (copy == nullptr) {
        return nullptr;
    }
    if (pool == nullptr) {
        pool = PMemory::create<PFreelist>((uint32_t)sizeof(PUserAttributeSemantic), POOL_GROW_COUNT,
                                          "DyanmicallyCreateTextureImageBlockTypes");
    }
    void* place = pool != nullptr ? pool->allocate() : nullptr;
    // Only the text copy has to be given back here; a pool that was just made stays for the next
    // call.
    if (place == nullptr) {
        PStringPool::get().free(copy);
        return nullptr;
    }
    semantic = new (place) PUserAttributeSemantic(copy, true);
    registry.pushFront(semantic);
    return semantic;
}

void PUserAttributeSemantic::terminate() {
    // The owned records leave the list under the lock; their names and blocks are freed after it.
    PUserAttributeSemantic* owned = nullptr;
    PFreelist* ownedPool;
    {
        PSpinLockScope scope(lock);
        registry.removeIf([](const PUserAttributeSemantic* semantic) { return semantic->isOwned(); },
                          [&owned](PUserAttributeSemantic* semantic) {
                              semantic->next = owned;
                              owned = semantic;
                          });
        ownedPool = pool;
        // Cleared under the lock, so a findOrCreate running during the frees below makes a new
        // pool and never allocates from the one being destroyed.
        pool = nullptr;
    }
    // Runs outside the lock because the destructor takes it again through unregisterSemantic. A
    // non-empty chain implies a non-null ownedPool, since owned records are allocated only from
    // the pool.
    while (owned != nullptr) {
        PUserAttributeSemantic* semantic = owned;
        // Read before the record's block goes back to the pool.
        owned = semantic->next;
        PStringPool::get().free((void*)semantic->name);
        semantic->~PUserAttributeSemantic();
        ownedPool->free(semantic);
    }
    PMemory::destroy(ownedPool);
}

PUserAttributeSemantic* PUserAttributeSemantic::getFirst() {
    return registry.getFirst();
}

} // namespace VRDX
