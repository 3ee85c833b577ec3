#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/containers/PRedBlackTreeNode.h"
#include "engine/core/types/PBase.h"

namespace VRDX {

class PDatabase;
class PFreelist;
class PLinkHandler;
class PObject;
class PParser;

// The links by which a database keeps its objects in per-type order. The fixed per-type entries of the
// database use the same links with a null object.
struct PTypeListLink {
    PTypeListLink* next = nullptr;
    PTypeListLink* previous = nullptr;
    PObject* object = nullptr;
};

// The node by which a database's name tree holds an object.
struct PObjectNameNode : PRedBlackTreeNode {
    PObject* object = nullptr;
};

// One attached user datum: its object field is a link member of target type PObject.
struct PUserDataElement {
    PUserDataElement* next;
    PObject* object;
};

// What sits in front of every database object: the instance pool it came from, or null for the heap.
struct alignas(16) PInstanceHeader {
    PFreelist* pool;
};
static_assert(sizeof(PInstanceHeader) == 16, "objects stay 16-byte aligned behind their header");

/*
===============================================================================

    PObject

    The base of every object that lives in a database: an id unique in its
    database, a place in the database's name tree and per-type lists, an
    ordered list of user data (links to further objects of any type), the
    parent link and flags word, and the virtual load, save, copy, clone and
    fix-up steps that every scene class extends.

    An object with a parent link (a scene node under its parent node, a data
    source under its owner) is external: its owner saves, clones and deletes
    it, so the database does none of that for it.

    Objects are made only by their type's create function inside a
    database (PDatabase::createObject), in a block with a 16-byte header
    naming the instance pool; delete returns the block to that pool or to
    the heap. A database owns and deletes its objects.

    Load protocol of every subclass: read its own attributes (copy texts or
    request links before going on: a text read points into the codec), call
    its base class's load, which advances the reader, then read its own
    child elements from where the base stopped. Save mirrors it. fixup runs
    when the database is complete and after a clone; it may run again, so
    it must be idempotent.

    While a file is read, objects get the shared placeholder id
    getObjectBeingLoadedName() first; it is compared by address, never
    copied and never freed.

===============================================================================
*/
class PObject : public PBase {
public:
    PObject(PDatabase* database, const char* id);
    ~PObject() override;

    PElementType* getType() const override { return &staticType; }
    // The objects alive in the process, in every database and outside them.
    static uint32_t getLiveCount() { return liveCount.load(std::memory_order_relaxed); }
    virtual PResult load(PParser* parser);
    virtual PResult save(PParser* writer) const;
    virtual PResult copyInto(PObject* target, PLinkHandler* handler) const;
    virtual void removeAllUserData();
    virtual PObject* clone(PDatabase* target, PResult* result); // target null: this object's database
    virtual PResult fixup();

    // Ids. initID and setID: PE_NULL_POINTER for null, PE_DUPLICATE_NAME when the database has the id,
    // PE_OUT_OF_MEMORY without memory.
    PResult initID(const char* id);
    PResult setID(const char* id);
    const char* getID() const { return id; }
    uint32_t getNameHash() const { return nameHash; }
    static const char* getObjectBeingLoadedName();

    // The element of the object's own type, unless the no-save byte is set.
    PResult saveElement(PParser* writer) const;

    // User data, in the order attached.
    PResult addUserData(PObject* object, PLinkHandler* handler); // PE_OUT_OF_MEMORY without an element
    PResult removeUserData(PObject* object);                     // PE_NOT_FOUND when not attached
    PObject* findUserData(const PElementType* type) const;
    PObject* getFirstUserData() const;
    PObject* getNextUserData(const PObject* object) const;

    PDatabase* getDatabase() const { return database; }
    // Starts bringing the database field into the cache, for a walk that reads the databases of many objects.
    void prefetchDatabase() const { __builtin_prefetch(&database); }
    bool isExternal() const { return parentObject != nullptr; }
    PObject* getParentObject() const { return parentObject; }
    void setParentLink(PObject* parent) { parentObject = parent; } // no checks: the owners check
    uint32_t getFlags() const { return flags; }
    void setFlags(uint32_t value) { flags = value; }
    bool isNoSave() const { return (flags & 0xff) != 0; }

    // The engine-wide pool "PUserDataListElement"; any thread may use it.
    static PResult initializeUserDataPool(); // a second call does nothing
    static PUserDataElement* allocateUserDataElement();
    static void freeUserDataElement(PUserDataElement* element);
    static void trimUserDataPool();
    static void terminateUserDataPool();

    // The create function of a class T: a block of the pool (or of the heap) with the header in front.
    template <typename T>
    static PObject* createFunction(PFreelist* pool, PDatabase* database, const char* id);

    static void operator delete(void* object) noexcept; // returns the block to its pool or the heap
    static void* operator new(size_t, void* place) noexcept { return place; }
    static void operator delete(void*, void*) noexcept {}

    static PElementType staticType;   // "XXX"
    static PElementType userDataType; // "USERDATA"
    static int32_t attributeId;
    static int32_t attributeObject;

    static void* allocateInstance(PFreelist* pool, size_t size); // null without memory

    // Kept by the database; objects do not touch them.
    PObjectNameNode nameNode;
    PTypeListLink typeLink;
    uint32_t nameHash = 0;
    uint32_t unorderedSlot = NOT_UNORDERED;   // place among the listed objects not yet in the name tree
    static constexpr uint32_t NOT_UNORDERED = 0xffffffff;

protected:
    friend class PDatabase;     // frees the ids in batches when it goes
    friend class PLinkTracking; // moves objects between databases

    const char* id = nullptr;
    PDatabase* database;
    PUserDataElement* userData = nullptr;
    PUserDataElement* userDataTail = nullptr; // the last element, so that an append takes no walk
    PObject* parentObject = nullptr; // the owner of an external object
    uint32_t flags = 0;    // low byte: no-save

private:
    PUserDataElement* appendUserDataElement(); // an empty element at the end of the list; null without memory
    PResult releaseUserDataElement(PUserDataElement* element);
    void replaceID(const char* copy); // frees the old id unless it is the placeholder
    PResult setID(const char* id, uint32_t hash); // hash: hashName of the id

    void countLive(int32_t change); // one object more (+1) or fewer (-1) alive, through the database's hold
    static std::atomic<uint32_t> liveCount;     // objects constructed and not yet destroyed
};

// Sets the parent link of an object that hangs under another without being a node (render data sources under
// their owner, segment sets); null clears it. PE_INVALID_VALUE when the parent is the object or has it among
// its parent links, or belongs to another database; nothing changes then.
PResult setParentObject(PObject* object, PObject* parent);

template <typename T> PObject* PObject::createFunction(PFreelist* pool, PDatabase* database, const char* id) {
    void* place = allocateInstance(pool, sizeof(T));
    return place != nullptr ? new (place) T(database, id) : nullptr;
}

} // namespace VRDX
