/*
 * Starts and stops the whole engine and looks at the global registries it fills: element types,
 * render data types and render flags. The first test checks that each name leads to the expected
 * static type object with the right instance size, and that flags are gone after shut-down. The
 * second follows one flag owned by the test and one made by findOrCreate through a stop and a
 * second start of the same engine. The registries are shared by the process, so the order of
 * start, naming and stop matters.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/types/PElementType.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/render/data/PDataBlock.h"
#include "engine/render/data/PDynamicIndexSource.h"
#include "engine/render/data/PRenderDataSource.h"
#include "engine/render/data/PRenderDataType.h"
#include "engine/render/data/PRenderIndexSource.h"
#include "engine/render/data/PRenderStream.h"
#include "engine/render/data/PSegmentSet.h"
#include "engine/render/interface/PLayerUser.h"
#include "engine/render/interface/PRenderFlag.h"
#include "engine/render/interface/PRenderInterface.h"
#include "engine/render/interface/PRenderTargetRecord.h"

namespace VRDX::Testing {

TEST(RenderStartUp, TheEngineRegistersTheRenderRecordsAndTypesAndReleasesTheFlags) {
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);

    struct Record {
        const char* name;
        const PElementType* type;
        uint32_t instanceSize;
    };
    // Types that are created as objects carry the size of their class. Those with 0 are elements
    // that have no instance size of their own.
    const Record records[] = {
        {"RENDERINTERFACEBOUND", &PRenderInterfaceBound::staticType, sizeof(PRenderInterfaceBound)},
        {"DATABLOCK", &PDataBlock::staticType, sizeof(PDataBlock)},
        {"RENDERSTREAM", &PRenderStream::staticType, sizeof(PRenderStream)},
        {"RENDERINDEXSOURCE", &PRenderIndexSource::staticType, sizeof(PRenderIndexSource)},
        {"DYNAMICINDEXSOURCE", &PDynamicIndexSource::staticType, sizeof(PDynamicIndexSource)},
        {"RENDERDATASOURCE", &PRenderDataSource::staticType, sizeof(PRenderDataSource)},
        {"SEGMENTSET", &PSegmentSet::staticType, sizeof(PSegmentSet)},
        {"DATABLOCKSTREAM", &PDataBlock::streamElementType, 0},
        {"DATABLOCKDATA", &PDataBlock::dataElementType, 0},
        {"INDEXSOURCEDATA", &PRenderIndexSource::dataElementType, 0},
        {"RENDERDATASOURCEPACKETS", &PRenderDataSource::packetsType, 0},
        {"RENDERDATAPACKETSOURCE", &PRenderDataSource::packetSourceType, 0},
        {"RENDERTARGET", &PRenderTargetRecord::staticType, 0},
        {"LAYER", &PLayerUser::layerType, 0},
    };
    for (const Record& record : records) {
        // The pointers are compared, so a second type registered under the same name would not
        // pass.
        EXPECT_EQ(PElementType::findByName(record.name), record.type) << record.name;
        EXPECT_EQ(record.type->getInstanceSize(), record.instanceSize) << record.name;
    }
    EXPECT_EQ(PRenderInterface::staticType.getInstanceSize(), sizeof(PRenderInterface));
    // The ancestry is followed through several levels, and the stream is the counterexample: it is
    // a render object but not a bound one.
    EXPECT_TRUE(PDynamicIndexSource::staticType.isA(&PRenderInterfaceBound::staticType));
    EXPECT_TRUE(PDataBlock::staticType.isA(&PObject::staticType));
    EXPECT_FALSE(PRenderStream::staticType.isA(&PRenderInterfaceBound::staticType));

    // The engine's own records end with "NULL"; plug-ins ("Particle") register theirs after them.
    const PRenderDataType* newestOwn = PRenderDataType::getFirst();
    // The list runs from newest to oldest, so plug-in types come first and are skipped by their
    // first 8 characters, the length of "Particle". What remains at the front is the last type the
    // engine itself registered.
    while (newestOwn != nullptr && std::strncmp(newestOwn->getName(), "Particle", 8) == 0) {
        newestOwn = newestOwn->getNext();
    }
    EXPECT_EQ(newestOwn, &PRenderDataType::none);
    EXPECT_EQ(PRenderDataType::find("ScreenVertex"), &PRenderDataType::screenVertex);
    EXPECT_EQ(PRenderDataType::find("VertexIndexWithRestart"), nullptr);

    // Makes a flag before the stop, so the empty list afterwards shows that shut-down removed
    // something.
    ASSERT_NE(PRenderFlag::findOrCreate("decal", true), nullptr);
    engine.stop();
    EXPECT_EQ(PRenderFlag::getFirst(), nullptr) << "shut-down frees the flags files made";
}

// A flag that code made keeps its bit for the program, but its name is the engine's: after shut-down it is
// off the list without a name, and the next engine neither finds it nor reads the name it had.
TEST(RenderStartUp, FlagsThatCodeMadeLeaveTheListAtShutDown) {
    PRenderFlag coded; // outlives the engines: their stops walk the list
    PEngineRuntime engine;
    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    ASSERT_EQ(coded.setName("coded"), PE_NO_ERROR);
    ASSERT_NE(PRenderFlag::findOrCreate("loaded", true), nullptr);
    EXPECT_EQ(PRenderFlag::find("coded"), &coded);
    engine.stop();
    EXPECT_EQ(PRenderFlag::getFirst(), nullptr);
    // The object itself lives on in the test, so the stop has to clear its name as well as unlink
    // it.
    EXPECT_EQ(coded.getName(), nullptr);

    ASSERT_EQ(engine.start(), PE_NO_ERROR);
    EXPECT_EQ(PRenderFlag::find("coded"), nullptr);
    // Made while coded is off the list, so loaded is the older entry when coded is named again.
    PRenderFlag* loaded = PRenderFlag::findOrCreate("loaded", true);
    ASSERT_NE(loaded, nullptr);
    // The bit is readable without a name. It is kept here to show that naming the flag again does
    // not give it another one.
    const uint64_t bit = coded.getBit();
    ASSERT_EQ(coded.setName("coded"), PE_NO_ERROR) << "its code names it again";
    EXPECT_EQ(coded.getBit(), bit) << "with the bit it had";
    // Naming puts a flag at the front, which gives coded, then loaded, then the end of the list.
    EXPECT_EQ(PRenderFlag::getFirst(), &coded);
    EXPECT_EQ(coded.getNext(), loaded);
    EXPECT_EQ(loaded->getNext(), nullptr);
}

} // namespace VRDX::Testing
