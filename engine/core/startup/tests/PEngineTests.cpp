/*
 * Tests engine start-up and shut-down by recording calls as text. Fake plug-ins and hooks append
 * to one shared string, and each test compares it with the expected order, clearing it between
 * phases. The fixture registers the core types before each test and takes the engine down
 * afterwards, because hooks and thread settings are global and would otherwise carry over. Other
 * tests look at the worker pool, databases left loaded, restarting and the exit-time shut-down.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseTypes.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/core/database/PUserAttributeList.h"
#include "engine/core/database/PUserAttributeSemantic.h"
#include "engine/core/memory/PStringPool.h"
#include "engine/core/startup/PAnimationKeyType.h"
#include "engine/core/startup/PEngine.h"
#include "engine/core/startup/PStartupHooks.h"
#include "engine/core/startup/PUtility.h"
#include "engine/core/streams/PFileStream.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/core/threads/PThreadPoolQueued.h"
#include "engine/core/threads/tests/ThreadCount.h"
#include "testing/PrintCapture.h"
#include "testing/TextJoin.h"

using VRDX::Testing::join;

using namespace VRDX;
using VRDX::Testing::threadsOfThisProcess;

namespace {

std::string events; // what the fake hooks and plug-ins saw, in order

class FakePlugin : public PUtility {
public:
    // The result is what initialise answers; it is a public member so that a test can turn a
    // failing plug-in into a working one between two start-ups.
    FakePlugin(const char* name, uint32_t priority, PResult result = PE_NO_ERROR)
        : PUtility(name, priority), result(result) {}

    PResult initialise() override {
        events += std::string("init ") + getName() + " ";
        return result;
    }
    PResult terminate() override {
        events += std::string("term ") + getName() + " ";
        return PE_NO_ERROR;
    }

    PResult result;
};

uint32_t countKeyTypes() {
    uint32_t count = 0;
    for (const PAnimationKeyType* type = PAnimationKeyType::getFirst(); type != nullptr;
         type = type->getNext()) {
        count++;
    }
    return count;
}

// Each fake hook records its slot, and at some slots what the core steps around it have done by then.
const char* const hookNames[HOOK_COUNT] = {
    "animationSizes", "nodeSizes",        "renderSizes",   "modifierSizes",   "renderDataTypes",
    "modifiers",      "channels",         "shaderValues",  "modifierStatics", "shaderDefaults",
    "networks",       "modifierJobs",     "animationJobs", "compileJobs",     "-modifierJobs",
    "-animationJobs", "-compileJobs",     "-networks",     "-renderFlags",    "-imageBlockTypes",
    "-shaderValues",  "-modifierStatics", "-channels",
};

// Written only when the modifier jobs hook runs and never reset, so read it only after an
// initialize that ran that hook. The pool it points to belongs to the engine, so don't follow it
// after terminate.
PThreadPoolQueued* poolSeenByJobs = nullptr;

// A hook takes no arguments and can't be told its slot, so the slot is a template parameter and
// each one gets a function of its own.
template <int slot> PResult recordHook() {
    events += hookNames[slot];
    switch (slot) {
    case HOOK_REGISTER_RENDER_DATA_TYPES:
        events += join("(keys ", countKeyTypes(), ")");
        break;
    case HOOK_INITIALIZE_ANIMATION_CHANNELS:
        events += PStringPool::get().isEnabled() ? "(strings)" : "(no strings)";
        break;
    case HOOK_INITIALIZE_SHADER_GROUP_DEFAULTS:
        events += PElementType::getSortedTypeCount() != 0 ? "(tables)" : "(no tables)";
        break;
    case HOOK_INITIALIZE_MODIFIER_JOBS:
        poolSeenByJobs = PThreadPool::getQueuedPool();
        break;
    case HOOK_TERMINATE_IMAGE_BLOCK_TYPES:
        events += join("(databases ", PDatabase::getDatabaseCount(), ")");
        break;
    // Together with the slot before it, this count shows what happens to the databases between the
    // two hooks.
    case HOOK_TERMINATE_SHADER_VALUE_FREELIST:
        events += join("(databases ", PDatabase::getDatabaseCount(), ")");
        break;
    default:
        break;
    }
    events += " ";
    return PE_NO_ERROR;
}

// The fold over the comma operator makes one setStartupHook call per slot, from 0 to HOOK_COUNT -
// 1.
template <int... slots> void installHooks(std::integer_sequence<int, slots...>) {
    (setStartupHook((PStartupHook)slots, &recordHook<slots>), ...);
}

class EngineTest : public ::testing::Test {
protected:
    // The core's records, as the module registration makes them.
    void SetUp() override {
        PElementType::registerBaseTypes();
        registerDatabaseTypes();
        PUserAttributeList::registerTypes();
        PStream::staticType.registerType();
        PFileStream::staticType.registerType();
        events.clear();
    }

    void TearDown() override {
        // Shutting down comes before emptying the slots, so the shut-down hooks can still run. The
        // test's local plug-ins are already destroyed and off the list here, so their terminate is
        // not called from this point.
        terminate();
        for (int slot = 0; slot < HOOK_COUNT; slot++) {
            setStartupHook((PStartupHook)slot, nullptr);
        }
        PThreadPool::setThreadCount(0);
    }

    static void recordAllHooks() { installHooks(std::make_integer_sequence<int, HOOK_COUNT>{}); }
};

} // namespace

TEST_F(EngineTest, StepsRunInOrderAroundTheCoreSteps) {
    recordAllHooks();
    FakePlugin plugin("P", 255);
    ASSERT_EQ(initialize(), PE_NO_ERROR);
    // The plug-in has to come after the shader defaults and before the built-in networks. The
    // notes in brackets show that 18 key types, the string pool and the sorted type tables exist
    // by the time those hooks run.
    EXPECT_EQ(events,
              "animationSizes nodeSizes renderSizes modifierSizes renderDataTypes(keys 18) "
              "modifiers channels(strings) shaderValues modifierStatics shaderDefaults(tables) init P "
              "networks modifierJobs animationJobs compileJobs ");

    events.clear();
    // Starting from an error code means the check below passes only if createDatabase stores
    // success itself.
    PResult result = PE_UNKNOWN_ERROR;
    const PDatabaseKey key = PDatabase::createDatabase("left.vrdx", "file:", &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::findDatabase(key)->addReference(0), PE_NO_ERROR);
    PDatabase::getInternalDatabase();
    terminate();
    // One database is still counted at the image block types hook and none at the next, so the
    // last one must go between those two steps.
    EXPECT_EQ(events, "-modifierJobs -animationJobs -compileJobs term P -networks -renderFlags "
                      "-imageBlockTypes(databases 1) -shaderValues(databases 0) -modifierStatics -channels ");
}

TEST_F(EngineTest, PluginsInitialiseInAscendingPriorityNewestFirstAmongEquals) {
    FakePlugin a("A", 255);
    FakePlugin b("B", 64);
    FakePlugin c("C", 255);
    FakePlugin d("D", 128);
    FakePlugin e("E", 255);
    std::string list;
    for (const PUtility* utility = PUtility::getFirst(); utility != nullptr; utility = utility->getNext()) {
        list += utility->getName();
    }
    // Built step by step, the list is A, BA, BCA, BDCA, BDECA: each newcomer goes before the first
    // plug-in of equal or higher priority.
    EXPECT_EQ(list, "BDECA");

    ASSERT_EQ(initialize(), PE_NO_ERROR);
    EXPECT_EQ(events, "init B init D init E init C init A ");
    events.clear();
    terminate();
    EXPECT_EQ(events, "term B term D term E term C term A ") << "terminated in the same order";
}

TEST_F(EngineTest, FailingPluginStopsStartUpWithItsCodeAndStartUpCanRunAgain) {
    // The networks hook runs after the plug-ins, so its absence from the record shows that
    // start-up stopped, and its later presence that the second start-up got past them.
    setStartupHook(HOOK_CREATE_BUILT_IN_NETWORKS, &recordHook<HOOK_CREATE_BUILT_IN_NETWORKS>);
    FakePlugin first("first", 1);
    FakePlugin failing("failing", 2, PE_RESOURCE_UNAVAILABLE);
    FakePlugin last("last", 3);

    EXPECT_EQ(initialize(), PE_RESOURCE_UNAVAILABLE);
    EXPECT_EQ(events, "init first init failing ") << "nothing after the failing plug-in runs";
    events.clear();
    terminate();
    EXPECT_EQ(events, "") << "the engine did not start, so there is nothing to take down";

    failing.result = PE_NO_ERROR;
    EXPECT_EQ(initialize(), PE_NO_ERROR);
    // The first plug-in is initialised a second time with no terminate in between, which is why an
    // initialise must cope with being called twice.
    EXPECT_EQ(events, "init first init failing init last networks ");
    events.clear();
    terminate();
    EXPECT_EQ(events, "term first term failing term last ");
}

TEST_F(EngineTest, RepeatedCallsAndTerminateBeforeStartUpDoNothing) {
    FakePlugin plugin("P", 255);
    terminate();
    EXPECT_EQ(events, "");
    ASSERT_EQ(initialize(), PE_NO_ERROR);
    // A repeated initialize also answers success, but the single init P below shows that it does
    // not run the plug-ins again.
    ASSERT_EQ(initialize(), PE_NO_ERROR);
    EXPECT_EQ(events, "init P ");
    events.clear();
    terminate();
    terminate();
    EXPECT_EQ(events, "term P ");
    // Nine characters cover the number, the space and the opening quote; the text between the
    // quotes is left unchecked except that a quote must end it.
    EXPECT_EQ(std::strncmp(getVersionString(), "2.2.0.0 \"", 9), 0);
    EXPECT_EQ(getVersionString()[std::strlen(getVersionString()) - 1], '"');
}

TEST_F(EngineTest, NoWorkersMeansNoPool) {
    setStartupHook(HOOK_INITIALIZE_MODIFIER_JOBS, &recordHook<HOOK_INITIALIZE_MODIFIER_JOBS>);
    PThreadPool::setThreadCount(0);
    ASSERT_EQ(initialize(), PE_NO_ERROR);
    EXPECT_EQ(poolSeenByJobs, nullptr);
    // The one remaining thread is the one running the test.
    EXPECT_EQ(threadsOfThisProcess(), 1);
}

TEST_F(EngineTest, JobModulesGetPoolsWithTheEngineSettingsAndShutDownStopsThem) {
    setStartupHook(HOOK_INITIALIZE_MODIFIER_JOBS, &recordHook<HOOK_INITIALIZE_MODIFIER_JOBS>);
    PThreadPool::setThreadCount(2);
    PThreadPool::setQueueSize(8);
    PThreadPool::setScratchSize(16);
    ASSERT_EQ(initialize(), PE_NO_ERROR);
    ASSERT_NE(poolSeenByJobs, nullptr);
    EXPECT_EQ(poolSeenByJobs->workerCount, 2u);
    // The settings are scaled: queue size 8 gives 8 * 256 = 2048 entries, and scratch size 16
    // gives 16 * 16384 = 0x40000 bytes.
    EXPECT_EQ(poolSeenByJobs->capacity, 2048u);
    EXPECT_EQ(poolSeenByJobs->scratchBytes, 0x40000u);
    // Three is the test's own thread plus the two workers.
    EXPECT_EQ(threadsOfThisProcess(), 3);
    terminate();
    EXPECT_EQ(threadsOfThisProcess(), 1) << "the workers are stopped before the engine's memory goes";
}

TEST_F(EngineTest, ShutDownReportsAndDeletesDatabasesLeftLoaded) {
    ASSERT_EQ(initialize(), PE_NO_ERROR);
    PResult result = PE_UNKNOWN_ERROR;
    const PDatabaseKey key = PDatabase::createDatabase("left.vrdx", "file:", &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    PDatabase* left = PLinkResolver::findDatabase(key);
    // This reference is the one the report lists as held by the application.
    ASSERT_EQ(left->addReference(0), PE_NO_ERROR);
    ASSERT_NE(left->createObject<PUserAttributeList>("list", &result), nullptr);
    PDatabase::getInternalDatabase();

    char expected[512];
    // The key and address are only known at run time, so the expected report is formatted from the
    // live database before terminate deletes it.
    std::snprintf(expected, sizeof(expected),
                  "PLinkResolver::terminate: Database left.vrdx (%d 0x%p) not unloaded by application (from "
                  "database list)\n"
                  "\tDependant: Application (1 references)\n",
                  (int)key, (void*)left);
    // The capture starts just before terminate, so output from start-up and from creating the
    // database stays out of the comparison.
    Testing::PrintCapture capture;
    terminate();
    EXPECT_EQ(capture.output, expected) << "the internal database goes without a report";
    EXPECT_EQ(PDatabase::getDatabaseCount(), 0u);
}

TEST_F(EngineTest, EngineStartsAgainAfterShutDown) {
    PThreadPool::setThreadCount(2);
    setStartupHook(HOOK_INITIALIZE_MODIFIER_JOBS, &recordHook<HOOK_INITIALIZE_MODIFIER_JOBS>);
    // The second round repeats everything on the state the first shut-down left, so anything not
    // undone or registered twice shows up there.
    for (int round = 0; round < 2; round++) {
        SCOPED_TRACE(round);
        ASSERT_EQ(initialize(), PE_NO_ERROR);
        EXPECT_NE(poolSeenByJobs, nullptr);
        EXPECT_EQ(countKeyTypes(), 18u) << "registered once";
        PResult result = PE_UNKNOWN_ERROR;
        const PDatabaseKey key = PDatabase::createDatabase("scene.vrdx", "file:", &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        PDatabase* database = PLinkResolver::findDatabase(key);
        PUserAttributeList* list = database->createObject<PUserAttributeList>("list", &result);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->setAttributeCount(1), PE_NO_ERROR);
        // The semantic is created by name here so that the check after terminate can prove that
        // shut-down removed it.
        list->getAttribute(0)->setSemantic(PUserAttributeSemantic::findOrCreate("Weight"));
        ASSERT_NE(list->getAttribute(0)->getSemantic(), nullptr);
        EXPECT_EQ(PLinkResolver::deleteDatabase(key), PE_NO_ERROR);
        terminate();
        EXPECT_EQ(PUserAttributeSemantic::find("Weight"), nullptr);
        EXPECT_FALSE(PStringPool::get().isEnabled());
    }
}

// The child process exits without a terminate of its own; the plug-in outlives the exit-time one.
TEST_F(EngineTest, StartUpRegistersShutDownAtExit) {
    // It writes to stderr because the death test matches the child's stderr; text added to events
    // in the child would never reach the parent process.
    struct AtExit : FakePlugin {
        AtExit() : FakePlugin("exit", 255) {}
        PResult terminate() override {
            std::fputs("plug-in terminated at exit\n", stderr);
            return PE_NO_ERROR;
        }
    };
    EXPECT_EXIT(
        {
            static AtExit plugin;
            if (initialize() == PE_NO_ERROR) {
                // Calling std::exit runs the exit handlers. The static plug-in was constructed
                // before initialize registered its handler, and exit works in reverse order, so
                // the plug-in is still alive when terminate reaches it. If initialize fails, the
                // statement ends without exiting and the test fails.
                std::exit(0);
            }
        },
        ::testing::ExitedWithCode(0), "plug-in terminated at exit");
}
