#pragma once

#include <cstdint>

#include "engine/core/base/PResult.h"
#include "engine/core/platform/PArray.h"
#include "engine/core/containers/PRedBlackTree.h"
#include "engine/core/database/PDatabaseListEntry.h"
#include "engine/core/database/PObject.h"
#include "engine/core/database/PObjectNameIndex.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/platform/PSpinLock.h"
#include "engine/core/threads/PReadWriteLock.h"
#include "engine/core/types/PBase.h"
#include "engine/core/types/PHashName.h"

namespace VRDX {

class PBinaryObject;
class PDatabaseClone;
class PDatabaseListener;
class PDatabaseTraversal;
class PEvent;
class PLinkHandler;
class PParser;
class PSpinLock;
class PStream;
struct PAnimationUpdateHooks;

typedef uint32_t PDatabaseKey; // database id; 0 is none

// One entry of a database's references or dependencies: another database and how many links join them.
struct PDatabaseIdEntry {
    PDatabaseIdEntry* next;
    uint32_t count;
    PDatabaseKey id;
};

// One scene of a database: a root node.
struct PSceneEntry {
    PSceneEntry* next;
    PSceneEntry* previous;
    PObject* root;
};

// An importer of foreign scene content: 0 when it has loaded the stream into the database.
typedef PResult (*PImportFunction)(PStream* stream, PDatabase* database);

// One entry of the importer list that a database load offers foreign XML content to.
struct PImporter {
    PImporter* next;
    PImportFunction import;
};

// The fixed node of one sorted type in a database's type lists; its objects follow it, newest first.
struct PTypeListEntry {
    PTypeListLink link; // first: a link with a null object is an entry
    int32_t depth;
    PElementType* type; // null for the closing entry
    PFreelist* pool;    // the type's instance pool, made on first use
};

/*
===============================================================================

    PDatabase

    A named collection of engine objects, normally the content of one
    scene file. It makes its objects from per-type instance pools, finds
    them by id through a name tree ordered by (hash, id), keeps them in
    per-type lists laid out so that a type and all its subtypes are one
    walk (TypeIterator), and deletes them when it goes.

    Databases link to each other: each counts the links from other
    databases (references) and lists the databases it links to
    (dependencies), and counts its link requests still pending. When that
    count reaches 0 the registry completes the database and runs its
    objects' fix-ups. Separately, "loaded" says the file has been read.

    Databases are made with createDatabase and deleted through the link
    resolver's registry. One holder of the writer lock fills or changes a
    database; readers take a PDatabaseReadLock. The type record is
    "VRDXDATABASE".

===============================================================================
*/
class PDatabase : public PBase, public PDatabaseListEntry {
public:
    static constexpr uint32_t TEXT_FIELD_SIZE = 256;

    ~PDatabase() override; // only through the registry (PLinkResolver::deleteDatabase)

    PElementType* getType() const override { return &staticType; }

    // Creating. createDatabase: PE_DUPLICATE_NAME and the existing id when a database has the name;
    // PE_OUT_OF_MEMORY and 0 without memory.
    static PDatabaseKey createDatabase(const char* name, const char* basePath, PResult* result);
    static PDatabaseKey getInternalDatabase(); // "VRDXInternalDatabase", made on first use, always loaded
    static PDatabase* getInternalDatabasePointer(); // null while there is none
    // PE_NULL_POINTER null, PE_DUPLICATE_NAME taken by another, PE_OUT_OF_MEMORY without memory
    PResult setName(const char* name);
    void waitUntilLoaded();
    void markLoaded();
    void unlock(); // ends the writer lock of PLinkResolver::lockDatabase

    // Objects. createObject makes an object that is not yet added (PE_NULL_POINTER null id,
    // PE_INSUFFICIENT_INFORMATION no create function, PE_OUT_OF_MEMORY no memory or the id was taken);
    // createObject<T> also adds it.
    PObject* createObject(PElementType* type, const char* id, PResult* result);
    template <typename T> T* createObject(const char* id, PResult* result);
    // PE_INVALID_VALUE no id, PE_DUPLICATE_NAME the id is taken, PE_OUT_OF_MEMORY no room in the name index
    PResult addObject(PObject* object);
    PResult addObject(PObject* object, uint32_t hash); // hash: hashName of the object's id, already had
    PResult removeObject(PObject* object);
    // For PObject::setID, which lists an object that is in none of the database's lists (one being loaded)
    // under its new id in the one probe of the index that also finds whether the id is taken: added as
    // addObject adds; an object whose id is taken is left in none of the lists, as it was.
    bool isInNoList(const PObject* object) const;
    PResult addObjectFromNoList(PObject* object, uint32_t hash);
    PObject* findObject(const char* id) const;
    PObject* findObject(const char* id, uint32_t hash) const; // hash: hashName of the id
    // findObject for a link's target: while a file is read, the object loaded last is compared first, without
    // hashing the id (a file often lists a link's target just before the link's owner).
    PObject* findLinkTarget(const char* id) const;
    // An object's id copied into the string pool for the object to keep; null without memory. While the
    // database reads a file, the ids come off a run of pool blocks (see PStringPool::TextRun).
    char* copyObjectID(const char* id);
    // hashName of the id an object's load read: while a file is read, the id loadObject read for the object it
    // is making, the same text of the same element, is hashed already.
    uint32_t hashObjectID(const PObject* object, const char* id) const {
        return object == hashedObject && id == hashedId ? hashedIdHash : hashName(id, NAME_HASH_SEED, 0);
    }
    bool isNameInUse(const char* id) const;
    // A clone that the handler's cloneUnfinished asked for is handed back unfinished (see PLinkHandler);
    // finishClone tells the handler about a clone and, under the default handler, runs its fix-up.
    static PObject* cloneObject(PObject* object, PDatabase* target, PLinkHandler* handler, PResult* result);
    static void finishClone(PObject* object, PObject* clone, PLinkHandler* handler);
    // A copy of the whole database under a new name, marked loaded: every object that is not external (nodes
    // only through the scenes), then the scenes. With a cloner (its target becomes the new database; the
    // caller runs it afterwards) the cloner decides each link; without one links are shared and the fix-ups
    // run. The new id; 0 with PE_NULL_POINTER (null name or path), PE_DUPLICATE_NAME (name taken) or the
    // first clone's failure.
    PDatabaseKey clone(PDatabaseClone* cloner, const char* name, const char* basePath, PResult* result);
    PResult runFixups(); // the first non-zero fix-up result
    void removeAllUserData();
    void trimPools();
    void traverse(PDatabaseTraversal& visitor); // name-tree order

    // The objects of a type and its subtypes: a type newest first, then each subtype's range.
    class TypeIterator {
    public:
        TypeIterator(const PDatabase* database, const PElementType* type);
        PObject* get() const { return current; }
        void next();

    private:
        void settle(PTypeListLink* from);

        PTypeListLink* link = nullptr;
        int32_t startDepth = 0;
        PObject* current = nullptr;
    };
    TypeIterator beginObjects() const { return TypeIterator(this, &PObject::staticType); }

    // Scene files. loadFromStream reads one file into this database, whose writer lock the caller holds: the
    // first bytes choose the XML codec ("<?xml"), the binary codec ("VRDX"), or neither (the whole stream
    // becomes the binary object "object"). It presizes the instance pools from the TYPEINFO counts and loads
    // one object per element; when no link of the database is left pending it completes the database (its
    // fix-ups run) and answers the completion's result. It does not mark it loaded.
    // A load succeeds only when the stream's bytes were sound to their end (PStream::finishReading): a
    // damaged or cut stream answers its status (for a gzip file PE_CORRUPT_DATA or PE_INSUFFICIENT_DATA),
    // whatever the reader made of the bytes. PE_CORRUPT_DATA fewer than 8 bytes or content no reader takes,
    // PE_OUT_OF_RANGE content of no scene larger than the load size limit (getLoadSizeLimit),
    // PE_INSUFFICIENT_INFORMATION foreign XML ("COLLADA") without importer, PE_UNSUPPORTED a codec not built
    // in, PE_OUT_OF_MEMORY without memory, else the codec's or an object load's failure.
    PResult loadFromStream(PStream* stream);
    // The whole database through a new codec, binary or XML; PE_OUT_OF_MEMORY no codec, PE_UNSUPPORTED a
    // codec not built in, PE_UNKNOWN_ERROR any codec call failed.
    PResult saveToStream(PStream* stream, bool binary);
    // Makes and loads the object of the parser's current element; out null and 0 for an element without
    // create function or that could not be made, and the load's failure (the object destroyed).
    PResult loadObject(PParser* parser, PObject** object);
    // PE_NULL_POINTER null id, PE_OUT_OF_MEMORY without memory
    PBinaryObject* createBinaryObject(const char* id, PResult* result);
    // A new database loaded from the file, marked loaded; its id, or 0 when anything failed (the database
    // is then deleted together with every other database that is unpinned and unreferenced).
    static PDatabaseKey loadFromFile(const char* fileName, const char* basePath, PStream* stream);
    static PImporter* getImporterList();

    // Scenes: root nodes ("ROOTNODE") in order.
    PResult addScene(PObject* root);    // PE_INVALID_VALUE not a root node, PE_OUT_OF_MEMORY no memory
    PResult removeScene(PObject* root); // PE_INVALID_VALUE not a root node or not listed
    PSceneEntry* getFirstScene() const { return scenesFirst; }

    void addListener(PDatabaseListener* listener);
    void removeListener(PDatabaseListener* listener);

    // Links between databases; the link resolver keeps them. The adds book count links at once (count > 0).
    PResult addReference(PDatabaseKey id, uint32_t count = 1); // PE_OUT_OF_MEMORY no memory
    PResult removeReference(PDatabaseKey id);                 // PE_UNKNOWN_ERROR no entry
    PResult addDependency(PDatabaseKey id, uint32_t count = 1);
    PResult removeDependency(PDatabaseKey id);
    uint32_t countReferences() const;
    // PE_NULL_POINTER null array, PE_INSUFFICIENT_DATA more than n
    PResult getReferences(PDatabaseKey* ids, uint32_t n) const;
    uint32_t countDependencies() const;
    PResult getDependencies(PDatabaseKey* ids, uint32_t n) const;
    // Read under getIdListLock().
    const PDatabaseIdEntry* getReferenceList() const { return references; }
    const PDatabaseIdEntry* getDependencyList() const { return dependencies; }
    void addPendingLink();
    PResult releasePendingLink(); // PE_INSUFFICIENT_DATA at 0; at 0 afterwards: the completion's result
    // count of them at once, as many single releases would: PE_INSUFFICIENT_DATA (nothing released) when fewer
    // are pending; at 0 afterwards, the completion's result.
    PResult releasePendingLinks(uint32_t count);
    PResult getPendingLinkCount(uint32_t* count) const;

    // The creator, machine and date a new database takes from this system and a load from its file; a
    // content tool fixes them so that its output does not depend on when and where it ran. Null keeps a
    // field; texts are cut to TEXT_FIELD_SIZE - 1 bytes.
    void setCreationInfo(const char* creatorText, const char* machineText, const char* dateText);
    void setScale(float x, float y, float z);
    void setUp(float x, float y, float z);
    void setPinned(uint8_t value) { pinned = value; }

    // The animation update: every animation network instance, in batches of at most 32.
    void updateAnimation();
    static void setAnimationUpdateHooks(const PAnimationUpdateHooks* hooks); // null: no update

    PDatabaseKey getId() const { return id; }
    const char* getName() const { return name; }
    const char* getBasePath() const { return basePath; }
    PReadWriteLock& getLock() { return lock; }
    uint32_t getReferenceCount() const;
    bool isLoaded() const;
    bool isPinned() const { return pinned != 0; }
    bool isBeingDestroyed() const { return destroying; }
    // One object of this database made (+1) or deleted (-1), for the process's live count
    // (PObject::getLiveCount). While the database loads a file or deletes its objects the changes are held
    // here and added to the count once at the end, instead of one locked add each: only the thread that
    // loads or deletes makes or deletes objects of the database meanwhile (it holds the writer lock, or the
    // database is going). False, holding nothing, at other times.
    bool holdLiveChange(int32_t change) {
        if (!liveChangesHeld) {
            return false;
        }
        liveChange += change;
        return true;
    }
    // While the destructor runs: the link requests' quiet mark taken as it began (see
    // PLinkRequests::markQuiet); the link requests' NO_MARK otherwise.
    uint64_t getQuietLinkMark() const { return quietLinkMark; }
    uint32_t getReaderBits() const;
    void addReaderBits(uint32_t bits);
    void removeReaderBits(uint32_t bits);
    const char* getCreator() const { return creator; }
    const char* getCreationMachine() const { return creationMachine; }
    const char* getCreationDate() const { return creationDate; }
    const float* getScale() const { return scale; }
    const float* getUp() const { return up; }
    const PTypeListEntry* getTypeEntries() const { return typeLists; }
    uint32_t getTypeEntryCount() const { return typeListCount; }
    PTypeListEntry* getTypeEntry(uint32_t index) {
        return index < typeListCount ? &typeLists[index] : nullptr;
    }

    static uint32_t getDatabaseCount();
    static PDatabaseKey getNextDatabaseKey(); // the id the next database will get
    static PSpinLock& getIdListLock();        // guards every database's references and dependencies

    static PElementType staticType;   // "VRDXDATABASE"
    static PElementType libraryType;  // "LIBRARY": the objects of one top-level type in a file
    static PElementType typeInfoType; // "TYPEINFO": how many objects of a type a file's database had
    static int32_t attributeType;
    static int32_t attributeTypeName;
    static int32_t attributeTypeCount;
    static int32_t attributeCreator;
    static int32_t attributeCreationMachine;
    static int32_t attributeCreationDate;
    static int32_t attributeScale;
    static int32_t attributeUp;

private:
    // Holds the live count's changes of this database's objects while it exists (holdLiveChange) and adds
    // them to the process's count when it goes. A scope opened inside another of the same database holds
    // nothing of its own.
    class LiveCountScope {
    public:
        explicit LiveCountScope(PDatabase* database);
        ~LiveCountScope();
        LiveCountScope(const LiveCountScope&) = delete;
        LiveCountScope& operator=(const LiveCountScope&) = delete;

    private:
        PDatabase* database; // null for a scope inside another
    };

    PDatabase();
    PResult initialize(const char* name, const char* basePath);
    PResult readFile(PStream* stream);
    template <typename Codec> PResult readWith(Codec* codec);
    PResult readForeignXML(PStream* stream);
    PResult readOpaque(PStream* stream);
    PResult readElements(PParser* parser);
    PResult readObjects(PParser* parser);
    void readDatabaseElement(PParser* parser);
    PResult writeElements(PParser* writer) const;
    PResult writeDatabaseElement(PParser* writer) const;
    PResult writeTypeInfo(PParser* writer) const;
    PResult writeLibraries(PParser* writer) const;
    PResult buildTypeLists();
    void freeTypeLists();
    void addToTypeList(PObject* object);
    void removeFromTypeList(PObject* object);
    void destroyObjects();
    bool isListed(const PObject* object) const;
    void linkIntoNameTree(PObject* object);
    void orderNames();
    // change: a count to add (> 0), or -1.
    PResult adjustEntry(PDatabaseIdEntry** list, PDatabaseKey id, int32_t change, bool* changedList);
    void releaseUnsharedReaderBits();
    void dropReferencesToDependencies();

    PDatabaseKey id = 0;
    const char* basePath = nullptr; // interned by the link resolver
    PReadWriteLock lock;
    uint32_t pendingLinks = 0; // under the engine-wide pending-link lock
    PDatabaseListener* listeners = nullptr;
    PSceneEntry* scenesFirst = nullptr;
    PSceneEntry* scenesLast = nullptr;
    PTypeListEntry* typeLists = nullptr;
    uint32_t typeListCount = 0;
    // Every object with an id is in the index, for lookups. The name tree orders them by (name hash, id)
    // for ordered walks; objects added since the last such walk wait in unorderedNames and join the tree
    // all at once when the next walk begins (under orderLock, as readers may walk side by side).
    PObjectNameIndex nameIndex;
    PStringPool::TextRun* idTexts = nullptr; // while readElements runs, under the database's writer lock
    // While loadObject loads an object whose id it read and hashed: the object, the reader's text, its hash.
    const PObject* hashedObject = nullptr;
    const char* hashedId = nullptr;
    uint32_t hashedIdHash = 0;
    // While readElements runs: the object loadObject made last, listed under its id; null once it leaves the
    // lists (removeObject) and when the read ends.
    PObject* lastLoaded = nullptr;
    PRedBlackTree nameTree;
    PArray<PObject*> unorderedNames;
    PSpinLock orderLock;
    char creator[TEXT_FIELD_SIZE] = {};
    char creationMachine[TEXT_FIELD_SIZE] = {};
    char creationDate[TEXT_FIELD_SIZE] = {};
    char* name = nullptr;
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float up[3] = {0.0f, 1.0f, 0.0f};
    uint32_t referenceCount = 0;
    PDatabaseIdEntry* references = nullptr;
    PDatabaseIdEntry* dependencies = nullptr;
    PEvent* loadEvent = nullptr;
    volatile uint32_t loaded = 0;
    uint8_t pinned = 1;
    uint32_t readerBits = 0;
    bool destroying = false; // set for the destructor: links are cleared without bookkeeping
    bool liveChangesHeld = false; // a LiveCountScope is open
    int64_t liveChange = 0;       // the live count's change held by the open scope
    uint64_t quietLinkMark = UINT64_MAX; // the link requests' NO_MARK until the destructor takes the mark
};

template <typename T> T* PDatabase::createObject(const char* objectId, PResult* result) {
    POwner<PObject> object(createObject(&T::staticType, objectId, result));
    if (object == nullptr) {
        return nullptr;
    }
    const PResult added = addObject(object.get());
    if (added != PE_NO_ERROR) {
        setResult(result, added);
        return nullptr;
    }
    setResult(result, PE_NO_ERROR);
    return static_cast<T*>(object.release());
}

} // namespace VRDX
