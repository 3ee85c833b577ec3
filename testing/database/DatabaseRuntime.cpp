/*
 * Gives database tests a running foundation and helpers that create, fill, save and count. A test
 * registers any extra scene-file types first, constructs a DatabaseRuntime and looks at its
 * result, then works on a database from createTestDatabase. The two load helpers hold the writer
 * lock around the whole read; the save helper takes no lock itself.
 */
#include "testing/database/DatabaseRuntime.h"

#include <utility>

#include "engine/core/database/PDatabaseTypes.h"
#include "engine/core/database/PElementTypeInstances.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PUserAttributeList.h"
#include "engine/core/startup/PEngine.h"
#include "testing/database/PTestCodec.h"
#include "testing/database/PTestDataObject.h"
#include "testing/database/PTestObject.h"
#include "testing/streams/MemoryStream.h"

namespace VRDX::Testing {

// The records come first; the foundation's own start and stop (the engine's) do the rest.
DatabaseRuntime::DatabaseRuntime() {
    PElementType::registerBaseTypes();
    registerDatabaseTypes();
    registerTestTypes();
    result = startFoundation();
}

DatabaseRuntime::~DatabaseRuntime() {
    // Runs whatever result says, so a start that failed is followed by a stop too.
    stopFoundation();
}

void registerSceneFileTypes() {
    registerTestDataTypes();
    PUserAttributeList::registerTypes();
    PUserAttributeList::staticType.setInstanceSize(sizeof(PUserAttributeList));
}

PDatabase* createTestDatabase(const char* name) {
    PResult result = PE_NO_ERROR;
    const PDatabaseKey key = PDatabase::createDatabase(name, "file:test", &result);
    return result == PE_NO_ERROR ? PLinkResolver::findDatabase(key) : nullptr;
}

PResult loadFromCodec(PDatabase* database, PTestCodec& codec) {
    database->getLock().lockWrite();
    database->addPendingLink();
    PResult result = PE_NO_ERROR;
    // With false the codec passes over end markers instead of returning them, and the loop ends
    // when the script is used up or an element fails to load.
    while (result == PE_NO_ERROR && codec.nextElement(false)) {
        result = database->loadObject(&codec, nullptr);
    }
    // Released after a failed read too, which keeps the count balanced. Its own result matters
    // when the elements loaded without error; otherwise the first error is returned.
    const PResult completed = database->releasePendingLink();
    if (result == PE_NO_ERROR) {
        result = completed;
        database->markLoaded();
    }
    database->unlock();
    return result;
}

PResult loadFromBytes(PDatabase* database, const std::string& bytes, uint32_t bufferSize, bool sizeKnown) {
    MemoryStream stream(bytes, bufferSize);
    stream.sizeKnown = sizeKnown;
    database->getLock().lockWrite();
    const PResult result = database->loadFromStream(&stream);
    database->unlock();
    return result;
}

PResult saveToBytes(PDatabase* database, bool binary, std::string* bytes) {
    MemoryStream stream("");
    // The bytes are handed over even when the save fails, so the caller has to look at the result
    // first.
    const PResult result = database->saveToStream(&stream, binary);
    stream.close();
    *bytes = std::move(stream.written);
    return result;
}

uint32_t countObjects(const PDatabase* database, const PElementType* type) {
    uint32_t count = 0;
    for (PDatabase::TypeIterator it(database, type); it.get() != nullptr; it.next()) {
        count++;
    }
    return count;
}

} // namespace VRDX::Testing
