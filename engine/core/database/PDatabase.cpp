#include "engine/core/database/PDatabase.h"

#include <cstring>

#include "engine/core/database/PDatabaseListener.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PStringArray.h"
#include "engine/core/database/internal/PDatabaseState.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PAtomic.h"
#include "engine/core/platform/PEvent.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/types/PAttributeDescriptor.h"

namespace VRDX {

int32_t PDatabase::attributeCreator = 0;
int32_t PDatabase::attributeCreationMachine = 0;
int32_t PDatabase::attributeCreationDate = 0;
int32_t PDatabase::attributeScale = 0;
int32_t PDatabase::attributeUp = 0;

static const PAttributeDescriptor databaseAttributes[] = {
    {"creator", &PDatabase::attributeCreator, ATTRIBUTE_TEXT},
    {"creationMachine", &PDatabase::attributeCreationMachine, ATTRIBUTE_TEXT},
    {"creationDate", &PDatabase::attributeCreationDate, ATTRIBUTE_TEXT},
    {"scale", &PDatabase::attributeScale, ATTRIBUTE_FLOAT3},
    {"up", &PDatabase::attributeUp, ATTRIBUTE_FLOAT3},
};

PElementType PDatabase::staticType("VRDXDATABASE", nullptr, &PBase::staticType, databaseAttributes);

static const uint32_t ID_BATCH = 16;
// How many objects ahead the walks of destroyObjects start bringing an object into the cache: the objects
// lie far apart in memory, and each step otherwise waits for its object.
static const size_t DESTROY_AHEAD = 8;
static const char internalDatabaseName[] = "VRDXInternalDatabase";

// The ids, the count of live databases, the internal database and the id-list lock belong to the registry
// of the engine-wide database state, which exists while any database does.
static PDatabaseRegistry& registry() {
    return PDatabaseState::get()->registry;
}

PSpinLock& PDatabase::getIdListLock() {
    return registry().getIdListLock();
}

uint32_t PDatabase::getDatabaseCount() {
    PDatabaseState* state = PDatabaseState::get();
    return state != nullptr ? state->registry.getDatabaseCount() : 0;
}

PDatabaseKey PDatabase::getNextDatabaseKey() {
    PDatabaseState* state = PDatabaseState::get();
    return state != nullptr ? state->registry.peekNextKey() : 1;
}

PDatabase::PDatabase() {
    registry().countCreated();
}

PResult PDatabase::initialize(const char* databaseName, const char* path) {
    id = registry().takeNextKey();
    name = PStringPool::get().copyText(databaseName);
    if (name == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    if (path != nullptr && (basePath = PLinkResolver::internPath(path)) == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    // Looked up once, when the databases' state was made (which every database needs: see registry()).
    const PDatabaseState* state = PDatabaseState::get();
    std::memcpy(creator, state->creator, TEXT_FIELD_SIZE);
    std::memcpy(creationMachine, state->creationMachine, TEXT_FIELD_SIZE);
    (void)PPlatform::getTimestamp(creationDate, TEXT_FIELD_SIZE);
    if (PEvent::create(&loadEvent) != PE_NO_ERROR) {
        return PE_OUT_OF_MEMORY;
    }
    const PResult result = buildTypeLists();
    if (result != PE_NO_ERROR) {
        return result;
    }
    return PLinkResolver::addDatabase(this);
}

PDatabaseKey PDatabase::createDatabase(const char* databaseName, const char* path, PResult* result) {
    if (databaseName == nullptr) {
        setResult(result, PE_NULL_POINTER);
        return 0;
    }
    if (PDatabaseState::get() == nullptr) {
        setResult(result, PE_NOT_INITIALIZED);
        return 0;
    }
    PDatabaseKey existing = 0;
    if (PLinkResolver::findOrLoadDatabase(&existing, databaseName, nullptr, false) == PE_NO_ERROR) {
        setResult(result, PE_DUPLICATE_NAME);
        return existing;
    }
    POwner<PDatabase> database(new PDatabase());
    if (database == nullptr) {
        setResult(result, PE_OUT_OF_MEMORY);
        return 0;
    }
    const PResult created = database->initialize(databaseName, path);
    if (created != PE_NO_ERROR) {
        setResult(result, created);
        return 0;
    }
    setResult(result, PE_NO_ERROR);
    return database.release()->id; // the registry holds it now
}

// Without a lock around the creation: a second thread that races here finds the name taken (18) and gets
// the same database. The pointer is read under the registry's tree lock, so it is atomic.
PDatabaseKey PDatabase::getInternalDatabase() {
    PDatabase* database = getInternalDatabasePointer();
    if (database == nullptr) {
        database = PLinkResolver::findDatabase(createDatabase(internalDatabaseName, nullptr, nullptr));
        if (database == nullptr) {
            return 0;
        }
        (void)registry().setInternalDatabase(database); // a racing creator found the name taken: the same one
    }
    database->markLoaded();
    return database->id;
}

PDatabase* PDatabase::getInternalDatabasePointer() {
    PDatabaseState* state = PDatabaseState::get();
    return state != nullptr ? state->registry.getInternalDatabase() : nullptr;
}

PResult PDatabase::setName(const char* newName) {
    if (newName == nullptr) {
        return PE_NULL_POINTER;
    }
    if (name != nullptr && std::strcmp(name, newName) == 0) {
        return PE_NO_ERROR;
    }
    PDatabaseKey existing = 0;
    if (PLinkResolver::findOrLoadDatabase(&existing, newName, nullptr, false) == PE_NO_ERROR &&
        existing != id) {
        return PE_DUPLICATE_NAME;
    }
    char* copy = PStringPool::get().copyText(newName);
    if (copy == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    registry().reindexName(this, [&] {
        PStringPool::get().free(name);
        name = copy;
    });
    return PE_NO_ERROR;
}

bool PDatabase::isLoaded() const {
    return atomicLoad(&loaded) != 0;
}

// The event lives as long as the database: a waiter that saw "not loaded" may still be on its way into the
// wait when the database is marked, and must find the event there, set.
void PDatabase::waitUntilLoaded() {
    if (!isLoaded()) {
        (void)PEvent::wait(loadEvent);
    }
}

void PDatabase::markLoaded() {
    atomicStore(&loaded, 1);
    (void)PEvent::set(loadEvent);
    PLinkResolver::wakeLoadWaiters();
}

void PDatabase::unlock() {
    lock.unlockWrite();
}

static void copyCreationField(char* field, const char* text) {
    if (text != nullptr) {
        std::strncpy(field, text, PDatabase::TEXT_FIELD_SIZE - 1);
        field[PDatabase::TEXT_FIELD_SIZE - 1] = '\0';
    }
}

void PDatabase::setCreationInfo(const char* creatorText, const char* machineText, const char* dateText) {
    copyCreationField(creator, creatorText);
    copyCreationField(creationMachine, machineText);
    copyCreationField(creationDate, dateText);
}

void PDatabase::setScale(float x, float y, float z) {
    scale[0] = x;
    scale[1] = y;
    scale[2] = z;
}

void PDatabase::setUp(float x, float y, float z) {
    up[0] = x;
    up[1] = y;
    up[2] = z;
}

uint32_t PDatabase::getReaderBits() const {
    PSpinLockScope scope(getIdListLock());
    return readerBits;
}

void PDatabase::addReaderBits(uint32_t bits) {
    PSpinLockScope scope(getIdListLock());
    readerBits |= bits;
}

void PDatabase::removeReaderBits(uint32_t bits) {
    PSpinLockScope scope(getIdListLock());
    readerBits &= ~bits;
}

void PDatabase::addListener(PDatabaseListener* listener) {
    listener->database = this;
    listener->next = listeners;
    listeners = listener;
}

void PDatabase::removeListener(PDatabaseListener* listener) {
    for (PDatabaseListener** link = &listeners; *link != nullptr; link = &(*link)->next) {
        if (*link == listener) {
            *link = listener->next;
            listener->next = nullptr;
            listener->database = nullptr;
            return;
        }
    }
}

static void freeIdList(PDatabaseIdEntry* entry) {
    while (entry != nullptr) {
        PDatabaseIdEntry* next = entry->next;
        PMemory::free(entry);
        entry = next;
    }
}

PDatabase::LiveCountScope::LiveCountScope(PDatabase* database)
    : database(database->liveChangesHeld ? nullptr : database) {
    if (this->database != nullptr) {
        this->database->liveChangesHeld = true;
        this->database->liveChange = 0;
    }
}

PDatabase::LiveCountScope::~LiveCountScope() {
    if (database != nullptr) {
        database->liveChangesHeld = false;
        PObject::liveCount.fetch_add((uint32_t)database->liveChange, std::memory_order_relaxed);
        database->liveChange = 0;
    }
}

// The objects go without freeing their ids one by one: the ids are collected and freed in batches first.
// Objects added since the last ordered walk are taken apart where they wait, newest first: ordering them
// into the name tree only to erase them again would cost a sort and a rebalancing per object.
void PDatabase::destroyObjects() {
    const LiveCountScope live(this);
    {
        PStringArray ids(ID_BATCH);
        const auto takeId = [&ids](PObject* object) {
            if (object->id != PObject::getObjectBeingLoadedName()) {
                ids.add(object->id);
                object->id = PObject::getObjectBeingLoadedName();
            }
        };
        const size_t waiting = unorderedNames.size();
        for (size_t i = 0; i < waiting; i++) {
            if (i + DESTROY_AHEAD < waiting) {
                __builtin_prefetch(&unorderedNames[i + DESTROY_AHEAD]->id, 1);
            }
            takeId(unorderedNames[i]);
        }
        PRedBlackTreeNode* node = nameTree.getRoot();
        if (node != nullptr) {
            while (node->left != nameTree.getNil()) {
                node = node->left;
            }
            for (; node != nameTree.getNil(); node = nameTree.successor(node)) {
                takeId(static_cast<PObjectNameNode*>(node)->object);
            }
        }
    }
    // No object can be found by its id any more: the index goes whole instead of entry by entry.
    nameIndex.clear();
    // An object's deletion takes it out of its slot; an external one only leaves the lists.
    while (unorderedNames.size() != 0) {
        const size_t count = unorderedNames.size();
        PObject* object = unorderedNames[count - 1];
        // A deletion may take other objects out of the slots as well: a stale address is only fetched, never read.
        // The fields a deletion reads first span two cache lines.
        if (count > DESTROY_AHEAD) {
            const char* ahead = (const char*)unorderedNames[count - 1 - DESTROY_AHEAD];
            __builtin_prefetch(ahead, 1);
            __builtin_prefetch(ahead + 64, 1);
        }
        if (object->isExternal()) {
            object->unorderedSlot = PObject::NOT_UNORDERED;
            removeFromTypeList(object);
        } else {
            delete object;
        }
        if (unorderedNames.size() == count) {
            unorderedNames.truncate(count - 1);
        }
    }
    for (PRedBlackTreeNode* node = nameTree.getRoot(); node != nullptr && node != nameTree.getNil();
         node = nameTree.getRoot()) {
        PObject* object = static_cast<PObjectNameNode*>(node)->object;
        if (object->isExternal()) {
            nameTree.erase(node);
            nameIndex.remove(object);
            removeFromTypeList(object);
        } else {
            delete object;
        }
    }
    // Objects whose add failed are in no name tree but still in their type list.
    for (uint32_t i = 0; i < typeListCount; i++) {
        while (typeLists[i].link.next != nullptr && typeLists[i].link.next->object != nullptr) {
            PObject* object = typeLists[i].link.next->object;
            if (object->isExternal()) {
                removeFromTypeList(object);
            } else {
                delete object;
            }
        }
    }
}

// Every link of this database's objects into another database goes at once: the databases it depends on
// drop the references it held. Its objects then clear their link members without bookkeeping, so that no
// object reads a target that an earlier destructor of this or another database has freed.
void PDatabase::dropReferencesToDependencies() {
    for (;;) {
        PDatabaseIdEntry* entry;
        {
            PSpinLockScope scope(getIdListLock());
            entry = dependencies;
            if (entry == nullptr) {
                return;
            }
            dependencies = entry->next;
        }
        PDatabase* target = PLinkResolver::findDatabase(entry->id);
        for (uint32_t i = 0; target != nullptr && i < entry->count; i++) {
            (void)target->removeReference(id);
        }
        PMemory::free(entry);
    }
}

PDatabase::~PDatabase() {
    destroying = true;
    // With no link request listed anywhere, the objects' links are released without a look at the lists.
    if (PDatabaseState* state = PDatabaseState::get()) {
        quietLinkMark = state->requests.markQuiet();
    }
    registry().noteDependencyChange(); // its dependency list empties
    dropReferencesToDependencies();
    for (TypeIterator it = beginObjects(); it.get() != nullptr; it.next()) {
        it.get()->removeAllUserData();
    }
    {
        PSpinLockScope scope(getIdListLock());
        freeIdList(references);
        freeIdList(dependencies);
        references = nullptr;
        dependencies = nullptr;
        referenceCount = 0;
    }
    destroyObjects();
    freeTypeLists();
    registry().forgetInternalDatabase(this);
    PStringPool::get().free(name);
    (void)PEvent::destroy(loadEvent);
    registry().countDestroyed();
    PStringPool::get().trim();
    PObject::trimUserDataPool();
    for (PDatabaseListener* listener = listeners; listener != nullptr; listener = listener->next) {
        listener->database = nullptr;
    }
    nameTree.clear();
    nameIndex.clear();
    unorderedNames.clear();
    while (scenesFirst != nullptr) {
        PSceneEntry* next = scenesFirst->next;
        PMemory::free(scenesFirst);
        scenesFirst = next;
    }
}

} // namespace VRDX
