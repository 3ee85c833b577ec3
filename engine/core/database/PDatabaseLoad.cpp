#include <cstring>

#include "engine/core/database/PBinaryObject.h"
#include "engine/core/database/PBinaryParser.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PElementTypeInstances.h"
#include "engine/core/database/PSceneParsers.h"
#include "engine/core/database/PXMLParser.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/platform/POwner.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/types/PEngineSettings.h"
#include "engine/core/types/PHashName.h"

namespace VRDX {

static const size_t HEAD_BYTES = 8;
static const size_t XML_PREFIX_BYTES = 2048;
static const char XML_DECLARATION[] = "<?xml";
static const char BYTE_ORDER_MARK[] = "\xEF\xBB\xBF";
static const char MAGIC[] = "VRDX";
static const char FOREIGN_MARKER[] = "COLLADA";
static const char OPAQUE_OBJECT_ID[] = "object";
// The instance memory one load may presize from TYPEINFO counts: room for any real scene, and a bound on
// what the counts of a file alone can make a load allocate.
static const size_t PRESIZE_BUDGET = (size_t)16 << 20;
// How many objects ahead a load fetches the id index slot: making one object takes less time than a fetch
// from memory on a busy machine.
static const uint32_t LOOK_AHEAD = 2;

PResult PDatabase::loadFromStream(PStream* stream) {
    if (stream == nullptr) {
        return PE_NULL_POINTER;
    }
    const LiveCountScope live(this);
    // A pending count of the load's own: a link resolved on another thread meanwhile cannot complete the
    // database before the whole file is in. Releasing it completes the database when nothing else waits.
    addPendingLink();
    PResult result = readFile(stream);
    // The bytes were sound only if the stream says so at its end (a gzip member's trailer). A reader that
    // found the bytes malformed may have met damage the stream reports only further on: the damage is the
    // answer then, not what the reader made of the bytes.
    const bool malformed = result == PE_CORRUPT_DATA || result == PE_INSUFFICIENT_DATA;
    const PResult streamResult =
        result == PE_NO_ERROR || malformed ? stream->finishReading() : stream->getStatus();
    if (streamResult != PE_NO_ERROR) {
        result = streamResult;
    }
    const PResult completed = releasePendingLink();
    return result != PE_NO_ERROR ? result : completed;
}

PResult PDatabase::readFile(PStream* stream) {
    char head[HEAD_BYTES];
    size_t got = 0;
    (void)stream->readBuffered(head, HEAD_BYTES, &got);
    if (got < HEAD_BYTES) {
        return PE_CORRUPT_DATA;                 // too short to be any scene file
    }
    const size_t declaration = sizeof(XML_DECLARATION) - 1;
    const size_t mark = sizeof(BYTE_ORDER_MARK) - 1;
    PResult result = PE_NO_ERROR;
    if (std::memcmp(head, XML_DECLARATION, declaration) == 0 ||
        (std::memcmp(head, BYTE_ORDER_MARK, mark) == 0 &&
         std::memcmp(head + mark, XML_DECLARATION, declaration) == 0)) {
        // Only what the buffer holds can be peeked: the bytes actually had are searched.
        char prefix[XML_PREFIX_BYTES + 1];
        (void)stream->readBuffered(prefix, XML_PREFIX_BYTES, &got);
        if (got == 0) {
            return PE_CORRUPT_DATA;
        }
        prefix[got] = '\0';
        const char* foreign = std::strstr(prefix, FOREIGN_MARKER);
        const char* magic = std::strstr(prefix, MAGIC);
        if (foreign == nullptr && magic == nullptr) {
            return PE_CORRUPT_DATA;
        }
        if (foreign != nullptr && (magic == nullptr || magic > foreign)) {
            return readForeignXML(stream);
        }
        POwner<PXMLParser> xml = createXMLParser(stream, this, &result);
        return xml != nullptr ? readWith(xml.get()) : result;
    }
    if (std::memcmp(head, MAGIC, sizeof(MAGIC) - 1) == 0) {
        POwner<PBinaryParser> binary = createBinaryParser(stream, this, &result);
        return binary != nullptr ? readWith(binary.get()) : result;
    }
    return readOpaque(stream);
}

// The walk ends on a read error as it ends at the end of the file: the codec knows which it was.
template <typename Codec> PResult PDatabase::readWith(Codec* codec) {
    PResult result = codec->readHeader();
    if (result != PE_NO_ERROR) {
        return result;
    }
    result = readElements(codec);
    if (result != PE_NO_ERROR) {
        return result;
    }
    return codec->getReadResult();
}

PResult PDatabase::readForeignXML(PStream* stream) {
    PImporter* importer = getImporterList();
    if (importer == nullptr) {
        return PE_INSUFFICIENT_INFORMATION;
    }
    for (; importer != nullptr; importer = importer->next) {
        if (importer->import(stream, this) == PE_NO_ERROR) {
            return PE_NO_ERROR;
        }
    }
    return PE_CORRUPT_DATA;
}

// Content that is no scene file: the whole stream becomes one binary object, within the load size limit.
PResult PDatabase::readOpaque(PStream* stream) {
    size_t size = 0;
    PResult result = PE_NO_ERROR;
    void* block = stream->readEntireStream(&size, false, (size_t)getLoadSizeLimit(), &result);
    if (block == nullptr) {
        return result;
    }
    PMemoryHolder held(block);
    if (size > UINT32_MAX) {
        return PE_OUT_OF_RANGE;                 // more than a binary object can say it holds
    }
    PBinaryObject* object = createBinaryObject(OPAQUE_OBJECT_ID, nullptr);
    if (object == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    return object->setData((uint32_t)size, held.release(), true);
}

// A text the element leaves out stays null, so its field keeps what this system gave it.
void PDatabase::readDatabaseElement(PParser* parser) {
    const char* creatorText = nullptr;
    const char* machineText = nullptr;
    const char* dateText = nullptr;
    parser->readStringAttribute(attributeCreator, &creatorText);
    parser->readStringAttribute(attributeCreationMachine, &machineText);
    parser->readStringAttribute(attributeCreationDate, &dateText);
    setCreationInfo(creatorText, machineText, dateText);
    float values[3];
    if (parser->getAttribute(attributeUp, values)) {
        setUp(values[0], values[1], values[2]);
    }
    if (parser->getAttribute(attributeScale, values)) {
        setScale(values[0], values[1], values[2]);
    }
}

// A TYPEINFO element grows the type's instance pool by its count at once, within what is left of the
// load's budget and never past mostObjects in all; presized counts the objects made room for (the id index
// and the list of objects waiting for the name tree take them too, so they are bounded as well). A negative
// count is no count a file can have.
static PResult presizeFromTypeInfo(PParser* parser, PDatabase* database, size_t* budget, uint64_t mostObjects,
                                   uint32_t* presized) {
    const char* typeName = nullptr;
    int32_t typeCount = 0;
    if (!parser->readStringAttribute(PDatabase::attributeTypeName, &typeName) ||
        !parser->getAttribute(PDatabase::attributeTypeCount, &typeCount) || typeCount == 0) {
        return PE_NO_ERROR;
    }
    if (typeCount < 0) {
        return PE_CORRUPT_DATA;
    }
    PElementType* type = PElementType::findByName(typeName);
    if (type == nullptr || type->getInstanceSize() == 0) {
        return PE_NO_ERROR;
    }
    const size_t elementSize = ((size_t)type->getInstanceSize() + 15) / 16 * 16 + sizeof(PInstanceHeader);
    const uint64_t roomLeft = mostObjects > *presized ? mostObjects - *presized : 0;
    const size_t count = (size_t)umin(umin((uint64_t)typeCount, (uint64_t)(*budget / elementSize)), roomLeft);
    if (count != 0) {
        *budget -= count * elementSize;
        (void)presize(type, database, (uint32_t)count);
        *presized += (uint32_t)count;
    }
    return PE_NO_ERROR;
}

// The objects' ids come off runs of string pool blocks: the pool's lock is taken once a block, not once an id.
PResult PDatabase::readElements(PParser* parser) {
    PStringPool::TextRun ids(PStringPool::get());
    idTexts = &ids;
    lastLoaded = nullptr;
    const PResult result = readObjects(parser);
    lastLoaded = nullptr;
    idTexts = nullptr;
    return result;
}

char* PDatabase::copyObjectID(const char* id) {
    return idTexts != nullptr ? idTexts->copyText(id) : PStringPool::get().copyText(id);
}

// The first element is the database element, read here and never loaded as an object. Every element after
// it is an object, a TYPEINFO record, or a grouping element whose children the walk goes into.
PResult PDatabase::readObjects(PParser* parser) {
    if (parser->nextElement(false) && parser->getCurrentElement() == &staticType) {
        readDatabaseElement(parser);
    }
    const PElementType* rootType = PElementType::findByName("ROOTNODE");
    size_t budget = PRESIZE_BUDGET;
    uint32_t presized = 0;
    // Every object takes at least a byte of the file: the counts, a hint a few bytes can give, make room for no
    // more objects than the bytes left (as far as the stream can tell), so that a short file cannot have the
    // load allocate and link the whole budget.
    const PStream* stream = parser->getStream();
    const uint64_t mostObjects = stream != nullptr ? stream->getMostBytesLeft() : UINT64_MAX;
    while (parser->nextElement(false)) {
        const PElementType* type = parser->getCurrentElement();
        if (type == nullptr) {
            return PE_CORRUPT_DATA;
        }
        PResult result;
        PObject* object = nullptr;
        if (type == &typeInfoType) {
            result = presizeFromTypeInfo(parser, this, &budget, mostObjects, &presized);
            // Growing the index and the list of objects waiting for the name tree as the objects come would
            // move every entry again at each doubling.
            (void)nameIndex.reserve(nameIndex.getCount() + presized);
            (void)unorderedNames.reserve(unorderedNames.size() + presized);
        } else {
            result = loadObject(parser, &object);
        }
        if (result != PE_NO_ERROR) {
            return result;
        }
        if (object != nullptr && rootType != nullptr && object->isA(rootType)) {
            (void)addScene(object);
        }
    }
    return PE_NO_ERROR;
}

PResult PDatabase::loadObject(PParser* parser, PObject** out) {
    PObject* unused = nullptr;
    PObject*& object = out != nullptr ? *out : unused;
    object = nullptr;
    PElementType* type = parser->getCurrentElement();
    if (type == nullptr || type->getCreateFunction() == nullptr) {
        return PE_NO_ERROR;
    }
    // The id is looked up once the object's own attributes are read. A slot of the index is far in memory:
    // the one of the id LOOK_AHEAD objects further on is fetched while this one is made, as this one's was
    // that many objects before; where the codec cannot look ahead, this one's own slot is fetched meanwhile.
    // The slot ahead is fetched once the instance is made, not before: a fetch of a slot not in the cache holds
    // up the instructions behind it, and the making's own memory accesses go better under way first.
    // The own id's hash is kept for the object's load to set the id with (hashObjectID); a load nested in
    // another object's starts without the outer one's.
    const char* id = nullptr;
    uint32_t length = 0;
    hashedId = nullptr;
    const bool ahead = parser->peekNextText(PObject::attributeId, LOOK_AHEAD, &id, &length);
    const uint32_t aheadHash = ahead ? hashName(id, NAME_HASH_SEED, length) : 0;
    if (!ahead && parser->readStringAttribute(PObject::attributeId, &id)) {
        hashedId = id;
        hashedIdHash = hashName(id, NAME_HASH_SEED, 0);
        nameIndex.prefetch(hashedIdHash);
    }
    POwner<PObject> created(createInstance(type, this, PObject::getObjectBeingLoadedName(), nullptr));
    if (created == nullptr || created->getID() == nullptr) {
        hashedId = nullptr;
        return PE_NO_ERROR;
    }
    if (ahead) {
        nameIndex.prefetch(aheadHash);
    }
    hashedObject = created.get();
    const PResult result = created->load(parser);
    hashedObject = nullptr;
    hashedId = nullptr;
    // An object whose load set its id is in already; one whose id another object has stays out of the name
    // tree and goes with the database.
    (void)addObject(created.get());
    if (result != PE_NO_ERROR) {
        return result;
    }
    object = created.release();
    if (idTexts != nullptr && isListed(object)) {
        lastLoaded = object;
    }
    return PE_NO_ERROR;
}

PBinaryObject* PDatabase::createBinaryObject(const char* objectId, PResult* result) {
    return createObject<PBinaryObject>(objectId, result);
}

} // namespace VRDX
