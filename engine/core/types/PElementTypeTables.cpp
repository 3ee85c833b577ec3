#include "engine/core/types/PElementType.h"

#include <bit>

#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PEngineSettings.h"
#include "engine/core/types/PPrimeTable.h"

namespace VRDX {

PSortedType* PElementType::sortedTypes = nullptr;
uint32_t PElementType::sortedTypeCount = 0;
bool PElementType::poolsEnabled = true;

void PElementType::setPrime(uint32_t value) {
    prime = value;
    primeShift = value != 0 ? (uint32_t)std::countr_zero(value) : 0;
    const uint64_t odd = value != 0 ? (uint64_t)(value >> primeShift) : 1;
    // Newton's iteration doubles the correct low bits of the inverse each step: 3 to start, 96 after five.
    uint64_t inverse = odd;
    for (int32_t step = 0; step < 5; step++) {
        inverse *= 2 - odd * inverse;
    }
    primeInverse = inverse;
    primeLimit = value != 0 ? UINT64_MAX / value : 0;
}

// The products grow with the depth of the class tree; the smallest primes go to the types with the
// tallest subtrees to keep them small, and a tree too deep for 64 bits stops start-up instead of
// wrapping into products that answer isA wrongly.
PResult PElementType::buildTypeTables() {
    PPrimeTable primes;
    const PResult result = buildPrimeTable(primes, typeCount);
    if (result != PE_NO_ERROR) {
        return result;
    }

    // primeProduct holds each record's height for now: the longest chain from it down to a descendant.
    uint64_t tallest = 0;
    for (PElementType* type = registry.getFirst(); type != nullptr; type = type->next) {
        type->primeProduct = 0;
    }
    for (PElementType* type = registry.getFirst(); type != nullptr; type = type->next) {
        uint64_t steps = 0;
        for (PElementType* ancestor = type; ancestor != nullptr; ancestor = ancestor->parent, steps++) {
            if (ancestor->primeProduct < steps) {
                ancestor->primeProduct = steps;
            }
            tallest = umax(tallest, steps);
        }
    }

    uint32_t nextPrime = 0;
    for (uint64_t height = tallest + 1; height-- > 0;) {
        for (PElementType* type = registry.getFirst(); type != nullptr; type = type->next) {
            if (type->primeProduct == height) {
                type->setPrime(primes.primes[nextPrime++]);
            }
        }
    }

    for (PElementType* type = registry.getFirst(); type != nullptr; type = type->next) {
        uint64_t product = type->prime;
        for (PElementType* ancestor = type->parent; ancestor != nullptr; ancestor = ancestor->parent) {
            if (__builtin_mul_overflow(product, (uint64_t)ancestor->prime, &product)) {
                return PE_OUT_OF_RANGE;
            }
        }
        type->primeProduct = product;
    }
    return PE_NO_ERROR;
}

// Among the unplaced entries (from first on) that are subtypes of prev's type, the one closest to it;
// the earliest wins a tie. -1 when there is none.
static int32_t findNearestSubtype(PSortedType* entries, uint32_t count, uint32_t first, uint32_t prev) {
    const PElementType* ancestor = entries[prev].type;
    int32_t best = -1;
    int32_t bestDistance = PElementType::NOT_AN_ANCESTOR;
    for (uint32_t i = first; i < count; i++) {
        if (entries[i].type->isA(ancestor)) {
            const int32_t distance = entries[i].type->getAncestorDistance(ancestor);
            if (distance < bestDistance) {
                best = (int32_t)i;
                bestDistance = distance;
            }
        }
    }
    return best;
}

// The first unplaced entry that is no subtype of another unplaced entry.
static uint32_t findRoot(PSortedType* entries, uint32_t count, uint32_t first) {
    for (uint32_t i = first; i < count; i++) {
        bool root = true;
        for (uint32_t j = first; j < count && root; j++) {
            root = j == i || !entries[i].type->isA(entries[j].type);
        }
        if (root) {
            return i;
        }
    }
    return first;
}

PResult PElementType::buildSortedTypeTable() {
    freeSortedTypeTable();
    const PElementType* object = findByName("XXX");
    uint32_t count = 0;
    if (object != nullptr) {
        for (const PElementType* type = registry.getFirst(); type != nullptr; type = type->next) {
            count += type->isA(object) ? 1 : 0;
        }
    }
    if (count != 0) {
        sortedTypes = (PSortedType*)PMemory::allocate(count * sizeof(PSortedType));
        if (sortedTypes == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        sortedTypeCount = count;
        uint32_t i = 0;
        for (PElementType* type = registry.getFirst(); type != nullptr; type = type->next) {
            if (type->isA(object)) {
                sortedTypes[i++] = {type, 0};
            }
        }
    }

    // Depth-first pre-order. prev walks back through the positions already placed until one of them
    // still has an unplaced subtype; that subtype is placed next, one level below it.
    int32_t prev = -1;
    for (uint32_t p = 0; p < sortedTypeCount; p++) {
        int32_t chosen = -1;
        while (prev >= 0 && chosen < 0) {
            chosen = findNearestSubtype(sortedTypes, sortedTypeCount, p, (uint32_t)prev);
            if (chosen < 0) {
                prev--;
            }
        }
        if (chosen < 0) {
            chosen = (int32_t)findRoot(sortedTypes, sortedTypeCount, p);
        }
        const PSortedType entry = sortedTypes[chosen];
        sortedTypes[chosen] = sortedTypes[p];
        sortedTypes[p] = {entry.type, prev >= 0 ? sortedTypes[prev].depth + 1 : 0};
        prev = (int32_t)p;
    }

    if (getRetainMode()) {
        poolsEnabled = false;
    }
    assignPools();
    return PE_NO_ERROR;
}

// Types of equal instance size share one pool: the first such type's, under that type's name.
void PElementType::assignPools() {
    for (PElementType* type = registry.getFirst(); type != nullptr; type = type->next) {
        type->typeIndex = -1;
    }
    for (uint32_t i = 0; i < sortedTypeCount; i++) {
        PElementType* type = sortedTypes[i].type;
        type->typeIndex = (int32_t)i;
        if (!poolsEnabled) {
            type->instanceSize = 0;
        }
        type->poolIndex = i;
        for (uint32_t j = 0; j < i && type->instanceSize != 0; j++) {
            if (sortedTypes[j].type->instanceSize == type->instanceSize) {
                type->poolIndex = j;
                break;
            }
        }
        type->poolName = sortedTypes[type->poolIndex].type->name;
    }
}

void PElementType::freeSortedTypeTable() {
    PMemory::free(sortedTypes);
    sortedTypes = nullptr;
    sortedTypeCount = 0;
}

uint32_t PElementType::getSortedTypeCount() {
    return sortedTypeCount;
}

const PSortedType* PElementType::getSortedTypes() {
    return sortedTypes;
}

PResult PElementType::buildAttributeTable() {
    freeAttributeTable();
    const int32_t size = PAttributeDescriptor::counter;
    const PAttributeDescriptor** table =
        (const PAttributeDescriptor**)PMemory::allocate((size_t)size * sizeof(PAttributeDescriptor*));
    if (table == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    for (int32_t i = 0; i < size; i++) {
        table[i] = nullptr;
    }
    for (const PElementType* type = registry.getFirst(); type != nullptr; type = type->next) {
        for (int32_t i = 0; i < type->attributeCount; i++) {
            table[*type->attributes[i].index] = &type->attributes[i];
        }
    }
    PAttributeDescriptor::table = table;
    PAttributeDescriptor::tableSize = size;
    return PE_NO_ERROR;
}

PResult PElementType::buildAllTables() {
    PResult result = buildTypeTables();
    if (result == PE_NO_ERROR) {
        result = buildSortedTypeTable();
    }
    return result == PE_NO_ERROR ? buildAttributeTable() : result;
}

void PElementType::freeAttributeTable() {
    PMemory::free(PAttributeDescriptor::table);
    PAttributeDescriptor::table = nullptr;
    PAttributeDescriptor::tableSize = 0;
}

} // namespace VRDX
