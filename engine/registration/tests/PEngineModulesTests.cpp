/*
 * Exercises registration and the runtime against the real engine, checking effects from outside:
 * plug-ins listed, types found by name, a gzip file read through the streams, the process buffer
 * and the captured print output. The tests share one process and its static registrations, so they
 * compare against a baseline or start afresh instead of assuming an untouched engine. Each
 * successful start is paired with a stop before its test ends.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/base/PPrint.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/platform/PPlatform.h"
#include "engine/core/startup/PProcessBuffer.h"
#include "engine/core/startup/PUtility.h"
#include "engine/core/streams/PStream.h"
#include "engine/core/streams/PStreamHandle.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/core/types/PElementType.h"
#include "engine/registration/PEngineModules.h"
#include "engine/registration/PEngineRuntime.h"
#include "testing/PrintCapture.h"
#include "testing/streams/TempFolder.h"

using namespace VRDX;

namespace {

// "zombies ahead\n", gzip-compressed.
const uint8_t gzipFile[] = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x03, 0xAB, 0xCA,
                            0xCF, 0x4D, 0xCA, 0x4C, 0x2D, 0x56, 0x48, 0xCC, 0x48, 0x4D, 0x4C, 0xE1,
                            0x02, 0x00, 0x3B, 0x18, 0x02, 0x66, 0x0E, 0x00, 0x00, 0x00};

// The bytes of the folder's note.txt.gz through the engine's stream layer.
std::string readThroughEngine(const Testing::TempFolder& folder) {
    PStreamHandle stream(PStream::open("note.txt.gz", ("file:" + folder.path).c_str(), true));
    if (!stream) {
        return "<no stream>";
    }
    std::string text;
    char buffer[64];
    // A read of 0 bytes ends the loop. Longer content arrives in pieces of up to 64 bytes, and
    // append takes the count because the data may hold zero bytes.
    for (size_t n; stream.isOpen() && (n = stream->read(buffer, sizeof(buffer))) > 0;) {
        text.append(buffer, n);
    }
    return text;
}

// An element of a program's own, registered through the runtime's program slot.
class ProgramObject : public PObject {
public:
    ProgramObject(PDatabase* database, const char* id) : PObject(database, id) {}
    PElementType* getType() const override { return &staticType; }
    static PElementType staticType;
    uint8_t payload[40] = {};
};
PElementType ProgramObject::staticType("PROGRAMOBJECT", &PObject::createFunction<ProgramObject>, &PObject::staticType,
                                       nullptr, 0);

// Counts calls across starts, so a test can tell that start ran the function and how often.
int programRegistrations = 0;

PResult registerProgramObject() {
    programRegistrations++;
    // Uses the size of the derived class, which includes its 40-byte payload, so the type does not
    // go by the size of PObject.
    ProgramObject::staticType.setInstanceSize(sizeof(ProgramObject));
    return PE_NO_ERROR;
}

// Answers a code that differs from PE_NO_ERROR and is easy to recognise, so the test can see start
// hand it back unchanged.
PResult failProgramTypes() {
    return PE_DUPLICATE_NAME;
}

// Walks the whole list without stopping at the first match, since a plug-in listed twice must show
// up as 2.
uint32_t countPlugins(const char* name) {
    uint32_t count = 0;
    for (const PUtility* utility = PUtility::getFirst(); utility != nullptr; utility = utility->getNext()) {
        count += std::string(utility->getName()) == name ? 1 : 0;
    }
    return count;
}

} // namespace

TEST(EngineModules, HarnessStartsAndStopsTheWholeEngine) {
    Testing::TempFolder folder;
    // The length is passed explicitly: the fourth byte is zero, and a string built from the
    // pointer alone would end after three bytes.
    folder.write("note.txt.gz", std::string((const char*)gzipFile, sizeof(gzipFile)));
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);

    ASSERT_EQ(countPlugins("Inflate"), 1u);
    for (const char* name : {"XXX", "VRDXDATABASE", "USERATTRIBUTELIST", "USERATTRIBUTE"}) {
        EXPECT_NE(PElementType::findByName(name), nullptr) << name;
    }
    EXPECT_EQ(readThroughEngine(folder), "zombies ahead\n")
        << "the file handler and the inflate filter are in place";

    EXPECT_EQ(getProcessBufferSize(), PEngineRuntime::PROCESS_BUFFER_SIZE);
    EXPECT_EQ((uintptr_t)getProcessBuffer() % PEngineRuntime::PROCESS_BUFFER_ALIGNMENT, 0u);
    const uint32_t processors = PPlatform::getProcessorCount();
    if (processors > 1) {
        // An assertion that ends the test here, because the next line dereferences the pool.
        ASSERT_NE(PThreadPool::getQueuedPool(), nullptr);
        EXPECT_EQ(PThreadPool::getQueuedPool()->workerCount, processors);
    }
    {
        Testing::PrintCapture capture;
        (void)reportError("engine says %d", 5);
        EXPECT_EQ(capture.output, "engine says 5") << "the runtime's callback prints reports";
    }

    engine.stop();
    EXPECT_EQ(getProcessBuffer(), nullptr);
    // The inflate plug-in's terminate took the filter out; the stream layer needs the string pool to open.
    PStringPool::get().initialize(10240);
    // The same file now comes back as its raw compressed bytes, which shows that stop removed the
    // filter and that the earlier text did come from inflating.
    EXPECT_EQ(readThroughEngine(folder), std::string((const char*)gzipFile, sizeof(gzipFile)));
    // The pool set up by hand is taken down before the engine starts again.
    PStringPool::get().terminate();

    ASSERT_EQ(engine.start(), PE_NO_ERROR) << "starts again in the same process";
    EXPECT_EQ(readThroughEngine(folder), "zombies ahead\n");
    EXPECT_EQ(getProcessBufferSize(), PEngineRuntime::PROCESS_BUFFER_SIZE);
    engine.stop();
}

TEST(EngineModules, RegisteringAgainChangesNothing) {
    ASSERT_EQ(registerEngineModules(), PE_NO_ERROR);
    // The baseline is taken after a first call, as an earlier test in the process may or may not
    // have registered everything already.
    const uint32_t types = PElementType::getTypeCount();
    ASSERT_EQ(registerEngineModules(), PE_NO_ERROR);
    EXPECT_EQ(PElementType::getTypeCount(), types);
    EXPECT_EQ(countPlugins("Inflate"), 1u);
    EXPECT_EQ(countPlugins("CoreGL"), 1u);
    EXPECT_EQ(countPlugins("Cg"), 1u);
    std::vector<std::string> order;
    for (const PUtility* utility = PUtility::getFirst(); utility != nullptr; utility = utility->getNext()) {
        order.push_back(utility->getName());
    }
    // Priorities 64 and 128 put Cg and CoreGL first. The other six share 255 and appear in reverse
    // order of construction, so Inflate, made after them, leads and Particle, made first, comes
    // last.
    EXPECT_EQ(order,
              (std::vector<std::string>{"Cg", "CoreGL", "Inflate", "TGA", "PNG", "DDS", "Semantic", "Particle"}));
}

TEST(EngineModules, ProgramTypesJoinBeforeTheTablesAreBuilt) {
    PEngineRuntime engine;
    engine.setProgramTypes(failProgramTypes);
    // start returns before initialize here, so no stop is needed and the same runtime can be given
    // another function and started below.
    EXPECT_EQ(engine.start(), PE_DUPLICATE_NAME) << "the program's failure ends the start";
    EXPECT_FALSE(engine.isStarted());

    engine.setProgramTypes(registerProgramObject);
    programRegistrations = 0;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    EXPECT_EQ(programRegistrations, 1);
    EXPECT_EQ(PElementType::findByName("PROGRAMOBJECT"), &ProgramObject::staticType);
    EXPECT_EQ(ProgramObject::staticType.getInstanceSize(), sizeof(ProgramObject));
    // A negative index would mean that the type has no place in the table.
    EXPECT_GE(ProgramObject::staticType.getTypeIndex(), 0) << "in the sorted table initialize built";
    EXPECT_TRUE(ProgramObject::staticType.isA(&PObject::staticType));

    PResult result = PE_NO_ERROR;
    const PDatabaseKey key = PDatabase::createDatabase("program.vrdx", "file:test", &result);
    PDatabase* database = PLinkResolver::findDatabase(key);
    ASSERT_NE(database, nullptr) << result;
    ProgramObject* object = castTo<ProgramObject>(database->createObject(&ProgramObject::staticType, "made", &result));
    ASSERT_NE(object, nullptr) << result;
    EXPECT_EQ(database->addObject(object), PE_NO_ERROR);
    EXPECT_EQ(database->findObject("made"), object);
    // The database is deleted while the engine is still running, ahead of stop.
    EXPECT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
    engine.stop();

    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    // The counter was not reset after the first start, so 1 + 1 gives 2.
    EXPECT_EQ(programRegistrations, 2) << "every start registers them";
    engine.stop();
}
