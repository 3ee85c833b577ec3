#include "engine/core/database/PObject.h"

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkHandler.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PParser.h"
#include "engine/core/database/PUniqueName.h"
#include "engine/core/memory/PFreelist.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PMemory.h"
#include "engine/core/types/PAttributeDescriptor.h"
#include "engine/core/types/PHashName.h"

namespace VRDX {

int32_t PObject::attributeId = 0;
int32_t PObject::attributeObject = 0;
std::atomic<uint32_t> PObject::liveCount{0};

static const PAttributeDescriptor objectAttributes[] = {{"id", &PObject::attributeId, ATTRIBUTE_TEXT}};
static const PAttributeDescriptor userDataAttributes[] = {
    {"object", &PObject::attributeObject, ATTRIBUTE_TEXT}};

PElementType PObject::staticType("XXX", nullptr, &PBase::staticType, objectAttributes);
PElementType PObject::userDataType("USERDATA", nullptr, nullptr, userDataAttributes);

static const char objectBeingLoaded[] = "objectBeingLoaded";

// An id copyID made; the placeholder is not the pool's. A new object has none yet.
static void freeID(const char* id) {
    if (id != nullptr && id != objectBeingLoaded) {
        PStringPool::get().free((void*)id);
    }
}

PObject::PObject(PDatabase* database, const char* id) : database(database) {
    nameNode.object = this;
    typeLink.object = this;
    (void)initID(id);
    countLive(1);
}

PObject::~PObject() {
    countLive(-1);
    PObject::removeAllUserData();
    if (database != nullptr) {
        (void)database->removeObject(this);
    }
    freeID(id);
}

// Held by the database while it loads or deletes its objects, else counted at once.
void PObject::countLive(int32_t change) {
    if (database == nullptr || !database->holdLiveChange(change)) {
        liveCount.fetch_add((uint32_t)change, std::memory_order_relaxed);
    }
}

void* PObject::allocateInstance(PFreelist* pool, size_t size) {
    // A pool whose elements are too small for the class (its instance size was not set to the class's
    // size) is passed over: the heap serves the object instead.
    if (pool != nullptr && pool->getElementSize() < size + sizeof(PInstanceHeader)) {
        pool = nullptr;
    }
    PInstanceHeader* header =
        (PInstanceHeader*)(pool != nullptr ? pool->allocate()
                                           : PMemory::allocate(size + sizeof(PInstanceHeader)));
    if (header == nullptr) {
        return nullptr;
    }
    header->pool = pool;
    return header + 1;
}

void PObject::operator delete(void* object) noexcept {
    PInstanceHeader* header = (PInstanceHeader*)object - 1;
    if (header->pool != nullptr) {
        header->pool->free(header);
    } else {
        PMemory::free(header);
    }
}

const char* PObject::getObjectBeingLoadedName() {
    return objectBeingLoaded;
}

// A string-pool copy of the id; the placeholder is kept as it is. Null without memory.
static const char* copyID(const char* id, PDatabase* database) {
    if (id == objectBeingLoaded) {
        return id;
    }
    return database != nullptr ? database->copyObjectID(id) : PStringPool::get().copyText(id);
}

void PObject::replaceID(const char* copy) {
    freeID(id);
    id = copy;
}

PResult PObject::initID(const char* newId) {
    if (newId == nullptr) {
        return PE_NULL_POINTER;
    }
    // The placeholder is no id of the database's: every object being loaded starts with it, even when the
    // file has named an object "objectBeingLoaded" already.
    if (newId != objectBeingLoaded && database != nullptr &&
        database->findObject(newId, hashName(newId, NAME_HASH_SEED, 0)) != nullptr) {
        return PE_DUPLICATE_NAME;
    }
    const char* copy = copyID(newId, database);
    if (copy == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    replaceID(copy);
    return PE_NO_ERROR;
}

PResult PObject::setID(const char* newId) {
    if (newId == nullptr) {
        return PE_NULL_POINTER;
    }
    return setID(newId, hashName(newId, NAME_HASH_SEED, 0));
}

PResult PObject::setID(const char* newId, uint32_t hash) {
    // An object in none of the database's lists takes the new id first and goes into the index with the
    // probe that finds whether the id is taken; a taken id leaves it with the id it had.
    if (database->isInNoList(this)) {
        const char* copy = copyID(newId, database);
        if (copy == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        const char* old = id;
        const uint32_t oldHash = nameHash;
        id = copy;
        const PResult result = database->addObjectFromNoList(this, hash);
        if (result == PE_DUPLICATE_NAME) {
            id = old;
            nameHash = oldHash;
            freeID(copy);
            return result;
        }
        freeID(old);
        return result;
    }
    if (database->findObject(newId, hash) != nullptr) {
        return PE_DUPLICATE_NAME;
    }
    // Copied before the object leaves its lists, so that a failure leaves it where it was.
    const char* copy = copyID(newId, database);
    if (copy == nullptr) {
        return PE_OUT_OF_MEMORY;
    }
    (void)database->removeObject(this);
    replaceID(copy);
    return database->addObject(this, hash);
}

PResult PObject::load(PParser* parser) {
    const char* text = nullptr;
    PResult result;
    if (parser->readStringAttribute(attributeId, &text)) {
        result = setID(text, database->hashObjectID(this, text));
    } else {
        PUniqueName name(database, "unnamedObject");
        result = setID(name.getName());
    }
    if (result != PE_NO_ERROR) {
        return result;
    }

    bool more = parser->nextElement(true);
    while (more && parser->getCurrentElement() == &userDataType) {
        if (!parser->readStringAttribute(attributeObject, &text)) {
            return PE_CORRUPT_DATA;
        }
        PUserDataElement* element = appendUserDataElement();
        if (element == nullptr) {
            return PE_OUT_OF_MEMORY;
        }
        result = PLinkResolver::requestLink<PObject>(this, text, &element->object);
        if (result != PE_NO_ERROR) {
            return result;
        }
        more = parser->nextElement(true) && parser->nextElement(true);
    }
    return PE_NO_ERROR;
}

PResult PObject::save(PParser* writer) const {
    PResult result = writer->writeAttribute(attributeId, ATTRIBUTE_TEXT, id);
    for (const PUserDataElement* element = userData; element != nullptr && result == PE_NO_ERROR;
         element = element->next) {
        result = writer->beginElement(&userDataType);
        if (result == PE_NO_ERROR) {
            result = writer->writeLink<PObject>(attributeObject, ATTRIBUTE_LINK, &element->object);
        }
        if (result == PE_NO_ERROR) {
            result = writer->endEmptyElement();
        }
    }
    return result;
}

PResult PObject::saveElement(PParser* writer) const {
    if (isNoSave()) {
        return PE_NO_ERROR;
    }
    PResult result = writer->beginElement(getType());
    if (result == PE_NO_ERROR) {
        result = save(writer);
    }
    if (result == PE_NO_ERROR) {
        result = writer->endElement(getType());
    }
    return result;
}

PResult PObject::copyInto(PObject* target, PLinkHandler* handler) const {
    for (const PUserDataElement* element = userData; element != nullptr; element = element->next) {
        if (element->object != nullptr) {
            const PResult result = target->addUserData(element->object, handler);
            if (result != PE_NO_ERROR) {
                return result;
            }
        }
    }
    target->flags = flags;
    return PE_NO_ERROR;
}

PObject* PObject::clone(PDatabase* target, PResult* result) {
    return PDatabase::cloneObject(this, target != nullptr ? target : database, PLinkHandler::getDefault(),
                                  result);
}

PResult PObject::fixup() {
    return PE_NO_ERROR;
}

PResult setParentObject(PObject* object, PObject* parent) {
    if (parent != nullptr) {
        if (parent->getDatabase() != object->getDatabase()) {
            return PE_INVALID_VALUE;
        }
        for (const PObject* above = parent; above != nullptr; above = above->getParentObject()) {
            if (above == object) {
                return PE_INVALID_VALUE;
            }
        }
    }
    object->setParentLink(parent);
    return PE_NO_ERROR;
}

} // namespace VRDX
