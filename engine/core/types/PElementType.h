#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PRedBlackTreeNode.h"
#include "engine/core/containers/PRegistry.h"
#include "engine/core/types/PAttributeDescriptor.h"

namespace VRDX {

class PDatabase;
class PElementType;
class PFreelist;
class PObject;

// Makes one instance inside a database from the instance pool, or from the heap when the pool is null.
typedef PObject* (*PCreateFunction)(PFreelist* pool, PDatabase* database, const char* id);

// One entry of the sorted table of database object types.
struct PSortedType {
    PElementType* type;
    int32_t depth;                              // 0 for a root of the table, parent's depth + 1 below
};

/*
===============================================================================

    PElementType

    The type record of one engine class: its scene-file element name, its
    parent's record, the function that creates an instance in a database,
    the instance size of its per-type instance pool and the table of the
    attributes it reads and writes. Each class owns one static record;
    constructing a record only fills it in. Engine start-up registers the
    records with explicit calls in a fixed order (registerType or
    registerClass), sets instance sizes, and then builds the tables:

        buildTypeTables         primes: isA is one remainder of 64-bit products
        buildSortedTypeTable    the database object types (subtypes of "XXX")
                                in depth-first pre-order, with typeIndex,
                                poolIndex and poolName of each
        buildAttributeTable     global attribute index -> descriptor

    and builds them again after the plug-ins have registered their types.
    The registry is changed on the main thread during start-up and
    shut-down only; in between it is read-only and may be read anywhere.

    The pseudo type "/" stands for the end of a list of child elements;
    findByName answers it for every name that begins with '/'.

===============================================================================
*/
class PElementType {
public:
    static constexpr uint32_t DEFAULT_GROW_COUNT = 20;
    static constexpr int32_t NOT_AN_ANCESTOR = 0x7fffffff;

    // A record with an element name; the create function is null for abstract classes and plain child
    // elements, the attribute table may be null.
    PElementType(const char* name, PCreateFunction create, PElementType* parent,
                 const PAttributeDescriptor* attributes, int32_t attributeCount, uint32_t flags = 0);
    // The same with the attribute table's own length as its count, so no count is written by hand.
    template <size_t N>
    PElementType(const char* name, PCreateFunction create, PElementType* parent,
                 const PAttributeDescriptor (&attributes)[N], uint32_t flags = 0)
        : PElementType(name, create, parent, attributes, (int32_t)N, flags) {}
    explicit PElementType(PElementType* parent = nullptr);     // a plain class: no name, no attributes
    PElementType(const PElementType&) = delete;
    PElementType& operator=(const PElementType&) = delete;

    // Registration. Joining the type list gives the record's attributes their global indices, in table
    // order. A repeated registration changes nothing; a duplicate element name keeps the first record.
    void registerType();
    void registerClass(PElementType* parent);   // a plain class under parent
    void setInstanceSize(uint32_t size);        // stores the size and registers the record
    void unregister();                          // leaves the name set and the type list
    static void registerBaseTypes();            // PBase's record, then the pseudo type "/"

    // Queries.
    static PElementType* findByName(const char* name);  // null for null, "/" for "/...", else by name
    const PAttributeDescriptor* findAttribute(const char* name) const;    // own table, then ancestors'
    // false while either record has no prime
    bool isA(const PElementType* other) const {
        return prime != 0 && other->prime != 0 && other->dividesProduct(primeProduct);
    }
    int32_t getAncestorDistance(const PElementType* ancestor) const;      // NOT_AN_ANCESTOR when off chain
    // Prints every other descriptor of this type and its ancestors with the same name; false if any.
    bool checkAttributeNames(const PAttributeDescriptor* descriptor) const;
    static uint32_t countNamedTypes();          // registered records with an element name

    // Tables. Each build answers PE_NO_ERROR, or PE_OUT_OF_MEMORY when out of memory; buildTypeTables answers
    // PE_OUT_OF_RANGE when a prime product would not fit in 64 bits.
    static PResult buildTypeTables();
    static PResult buildSortedTypeTable();
    static PResult buildAttributeTable();
    static PResult buildAllTables();            // the three above in order, up to the first failure
    static void freeSortedTypeTable();
    static void freeAttributeTable();
    static uint32_t getSortedTypeCount();
    static const PSortedType* getSortedTypes(); // null while the table is empty

    // The type list, newest registered first.
    static PElementType* getFirst();
    static uint32_t getTypeCount();
    static PElementType* getPseudoType();
    static bool arePoolsEnabled() { return poolsEnabled; } // false once retain mode built the tables

    PElementType* getNext() const { return next; }
    PElementType* getParent() const { return parent; }
    PCreateFunction getCreateFunction() const { return create; }
    uint32_t getInstanceSize() const { return instanceSize; }
    uint32_t getGrowCount() const { return growCount; }
    const PAttributeDescriptor* getAttributes() const { return attributes; }
    int32_t getAttributeCount() const { return attributeCount; }
    uint32_t getFlags() const { return flags; }
    int32_t getTypeIndex() const { return typeIndex; }  // -1 outside the sorted table
    uint32_t getPoolIndex() const { return poolIndex; }
    const char* getPoolName() const { return poolName; }
    uint32_t getPrime() const { return prime; }
    uint64_t getPrimeProduct() const { return primeProduct; }
    uint32_t getNameHash() const { return nameHash; }
    const char* getName() const { return name; }   // null for a plain class

private:
    // Whether this record's prime divides value, without a division: the prime is 2^shift times an odd
    // factor whose inverse modulo 2^64 is known, and a multiple of the prime is exactly a value whose
    // product with that inverse, rotated right by shift, is at most (2^64 - 1) / prime.
    bool dividesProduct(uint64_t value) const {
        return std::rotr(value * primeInverse, (int)primeShift) <= primeLimit;
    }
    void setPrime(uint32_t value);  // the prime and its divisibility constants

    bool isListed() const;
    void numberAttributes();
    void insertName();
    static PElementType* fromNameNode(PRedBlackTreeNode* node);
    static void assignPools();

    PElementType* next = nullptr;
    PElementType* parent;
    PCreateFunction create;
    uint32_t instanceSize = 0;
    uint32_t growCount = DEFAULT_GROW_COUNT;
    const PAttributeDescriptor* attributes;
    int32_t attributeCount;
    uint32_t flags;
    int32_t typeIndex = -1;
    uint32_t poolIndex = 0;
    const char* poolName = nullptr;
    uint32_t prime = 0;
    uint32_t primeShift = 0;
    uint64_t primeInverse = 0;
    uint64_t primeLimit = 0;
    uint64_t primeProduct = 0;
    PRedBlackTreeNode nameNode;
    uint32_t nameHash = 0;
    const char* name;

    static PRegistry<PElementType, &PElementType::next> registry;
    static uint32_t typeCount;
    static PSortedType* sortedTypes;
    static uint32_t sortedTypeCount;
    static bool poolsEnabled;
};

} // namespace VRDX
