#include <sched.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "engine/core/containers/PString.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PDatabaseRequest.h"
#include "engine/core/database/tests/SceneLoadTest.h"
#include "engine/core/platform/PThread.h"
#include "engine/registration/PEngineModules.h"

namespace VRDX::Testing {

namespace {

const char* const LINKED_FILES[] = {"main.vrdx.gz",  "near.vrdx.gz",   "far.vrdx.gz",  "leaf.vrdx",
                                    "first.vrdx.gz", "second.vrdx.gz", "third.vrdx.gz"};

// A test object whose fix-up takes a while and says when it has finished.
class SlowFixupObject : public PTestObject {
public:
    using PTestObject::PTestObject;
    PElementType* getType() const override { return &staticType; }
    PResult fixup() override {
        PThread::sleep(50);
        finished = true;
        return PTestObject::fixup();
    }

    std::atomic<bool> finished{false};
    static PElementType staticType;
};

PElementType SlowFixupObject::staticType("SLOWFIXUPOBJECT", &PObject::createFunction<SlowFixupObject>,
                                         &PTestObject::staticType, nullptr, 0);

// A test object whose fix-up, while a gate is armed, says it has started and then holds its database's load
// (the loading thread keeps the writer lock, the database stays registered and not loaded) until the test
// opens the gate; it then answers the gate's result, which fails the load when it is not 0.
struct FixupGate {
    std::atomic<bool> entered{false};
    std::atomic<bool> open{false};
    PResult result = PE_NO_ERROR;
};

class GatedFixupObject : public PTestObject {
public:
    using PTestObject::PTestObject;
    PElementType* getType() const override { return &staticType; }
    PResult fixup() override {
        FixupGate* armed = gate.load();
        if (armed == nullptr) {
            return PTestObject::fixup();
        }
        armed->entered = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!armed->open && std::chrono::steady_clock::now() < deadline) {
            PThread::sleep(1);
        }
        return armed->result;
    }

    static std::atomic<FixupGate*> gate;
    static PElementType staticType;
};

std::atomic<FixupGate*> GatedFixupObject::gate{nullptr};
PElementType GatedFixupObject::staticType("GATEDFIXUPOBJECT", &PObject::createFunction<GatedFixupObject>,
                                          &PTestObject::staticType, nullptr, 0);

// A test object whose load, while the gate is armed, reads its attributes (its link request included), says
// it has started and then holds its database's read until the gate opens; it then answers the gate's result,
// which fails the read when it is not 0.
class GatedLoadObject : public PTestObject {
public:
    using PTestObject::PTestObject;
    PElementType* getType() const override { return &staticType; }
    PResult load(PParser* parser) override {
        const PResult result = PTestObject::load(parser);
        FixupGate* armed = GatedFixupObject::gate.load();
        if (armed == nullptr || result != PE_NO_ERROR) {
            return result;
        }
        armed->entered = true;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!armed->open && std::chrono::steady_clock::now() < deadline) {
            PThread::sleep(1);
        }
        return armed->result;
    }

    static PElementType staticType;
};

PElementType GatedLoadObject::staticType("GATEDLOADOBJECT", &PObject::createFunction<GatedLoadObject>,
                                         &PTestObject::staticType, nullptr, 0);

// Polls until done answers true; false after the deadline.
template <typename Done> bool waitFor(Done done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        PThread::sleep(1);
    }
    return true;
}

// The linked test scene set, loaded with the links resolved on the loading threads.
class LoadingThreadTest : public SceneLoadTest {
protected:
    void SetUp() override {
        ASSERT_EQ(registerEngineModules(), PE_NO_ERROR);
        registerTestTypes();
        SlowFixupObject::staticType.setInstanceSize(sizeof(SlowFixupObject));
        GatedFixupObject::staticType.setInstanceSize(sizeof(GatedFixupObject));
        GatedLoadObject::staticType.setInstanceSize(sizeof(GatedLoadObject));
        SceneLoadTest::SetUp();
        ASSERT_EQ(PLinkResolver::addSearchPath(("file:" + testScenesFolder() + "/high").c_str(), true),
                  PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::addSearchPath(("file:" + testScenesFolder() + "/fallback").c_str(), false),
                  PE_NO_ERROR);
    }

    std::string scene(const char* file) const { return testScenesFolder() + "/scenes/" + file; }

    // "gated.vrdx" in the folder, holding one GatedFixupObject "x".
    static void writeGatedScene(const std::string& folder) {
        PResult result = PE_NO_ERROR;
        const PDatabaseKey writing =
            PDatabase::createDatabase("gated.vrdx", ("file:" + folder).c_str(), &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        ASSERT_NE(PLinkResolver::findDatabase(writing)->createObject<GatedFixupObject>("x", nullptr),
                  nullptr);
        ASSERT_EQ(saveDatabase(writing, true), PE_NO_ERROR);
        ASSERT_EQ(PLinkResolver::deleteDatabase(writing), PE_NO_ERROR);
    }

    void expectLinkedSetComplete() {
        EXPECT_EQ(countSceneDatabases(), std::size(LINKED_FILES));
        for (const char* name : LINKED_FILES) {
            EXPECT_TRUE(fixupsRan(name)) << name;
        }
        PTestObject* near = findObject("near.vrdx.gz", "near");
        EXPECT_NE(near, nullptr);
        EXPECT_EQ(findObject("main.vrdx.gz", "hub")->link, near);
        EXPECT_EQ(findObject("main.vrdx.gz", "twin")->link, near);
        EXPECT_EQ(findObject("main.vrdx.gz", "pick1")->link->value, 1);
        EXPECT_EQ(findObject("main.vrdx.gz", "pick3")->link->value, 3);
    }
};

} // namespace

// The first threaded load starts the two loading threads; they open and load every linked file (the two
// links into near race for it: it still loads once) and run the fix-ups before the load returns. Shut-down
// stops and joins them.
TEST_F(LoadingThreadTest, ThreadedLoadResolvesOnTheLoadingThreads) {
    EXPECT_EQ(getLoadingThreadCount(), 0u);
    for (int round = 0; round < 20; round++) {
        PDatabaseKey id = 0;
        ASSERT_EQ(loadDatabase(scene("main.vrdx.gz").c_str(), &id, true, true), PE_NO_ERROR) << round;
        EXPECT_EQ(getLoadingThreadCount(), 2u);
        expectLinkedSetComplete();
        EXPECT_EQ(getPendingLinkRequestCount() + getResolvingLinkRequestCount() + getFailedLinkRequestCount(),
                  0u);
        EXPECT_EQ(unloadDatabaseAndDependencies(id), PE_NO_ERROR);
        ASSERT_EQ(countSceneDatabases(), 0u);
    }
    engine.stop();
    EXPECT_EQ(getLoadingThreadCount(), 0u);
    ASSERT_EQ(engine.start(), PE_NO_ERROR) << "and the engine starts again";
    EXPECT_EQ(getLoadingThreadCount(), 0u);
}

// The threaded wait ends only after the last link's effects: the fix-ups its resolution set off have run.
TEST_F(LoadingThreadTest, ThreadedLoadWaitsForTheFixupsOfTheLastLink) {
    TempFolder temp;
    writeScene(temp, "leaf.vrdx", {{"x", 1, ""}});
    PResult result = PE_NO_ERROR;
    const PDatabaseKey writing =
        PDatabase::createDatabase("slow.vrdx", ("file:" + temp.path).c_str(), &result);
    PDatabase* database = PLinkResolver::findDatabase(writing);
    SlowFixupObject* slow = database->createObject<SlowFixupObject>("slow", nullptr);
    ASSERT_NE(slow, nullptr);
    ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(slow, "leaf.vrdx#x", &slow->link), PE_NO_ERROR);
    ASSERT_EQ(saveDatabase(writing, true), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::deleteDatabase(writing), PE_NO_ERROR);

    PDatabaseKey id = 0;
    ASSERT_EQ(loadDatabase((temp.path + "/slow.vrdx").c_str(), &id, true, true), PE_NO_ERROR);
    SlowFixupObject* loaded =
        static_cast<SlowFixupObject*>(PLinkResolver::findDatabase(id)->findObject("slow"));
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(loaded->finished.load());
}

// Once the threads run, later loads use them even without asking; a failed link is reported by the wait.
TEST_F(LoadingThreadTest, FailedLinkOnTheLoadingThreads) {
    ASSERT_EQ(PLinkResolver::startLoadingThreads(2), PE_NO_ERROR);
    PDatabaseKey id = 0;
    EXPECT_EQ(loadDatabase(scene("broken.vrdx.gz").c_str(), &id, false, true), PE_UNKNOWN_ERROR);
    EXPECT_EQ(getFailedLinkRequestCount(), 1u);
    EXPECT_TRUE(fixupsRan("near.vrdx.gz"));
    EXPECT_EQ(fixupRuns("broken.vrdx.gz", "b1"), 0u);
}

// Database requests are served by the loading threads; the requester polls and releases.
TEST_F(LoadingThreadTest, DatabaseRequestsOnTheLoadingThreads) {
    ASSERT_EQ(PLinkResolver::startLoadingThreads(2), PE_NO_ERROR);
    PResult result = PE_NO_ERROR;
    const std::string scenes = "file:" + testScenesFolder() + "/scenes";
    PDatabase* anchor =
        PLinkResolver::findDatabase(PDatabase::createDatabase("anchor.vrdx", scenes.c_str(), &result));
    ASSERT_NE(anchor, nullptr);
    PDatabaseRequest* requests[3] = {};
    const char* files[3] = {"chain/near.vrdx.gz", "order/second.vrdx.gz", "chain/absent.vrdx.gz"};
    for (int i = 0; i < 3; i++) {
        ASSERT_EQ(PDatabaseRequest::queueLoad(&requests[i], files[i], anchor, (uint32_t)i), PE_NO_ERROR);
    }
    for (PDatabaseRequest* request : requests) {
        while (!request->isDone()) {
            sched_yield();
        }
    }
    bool failed = true;
    EXPECT_EQ(processLoadRequests(&failed, false, nullptr), PE_NO_ERROR) << "near's link into far";
    EXPECT_FALSE(failed);
    EXPECT_EQ(requests[0]->getResult(), PE_NO_ERROR);
    EXPECT_EQ(requests[1]->getResult(), PE_NO_ERROR);
    EXPECT_EQ(requests[2]->getResult(), PE_FILE_NOT_FOUND);
    EXPECT_TRUE(fixupsRan("near.vrdx.gz"));
    EXPECT_TRUE(fixupsRan("far.vrdx.gz"));
    EXPECT_EQ(findObject("second.vrdx.gz", "pick")->value, 2);
    for (PDatabaseRequest* request : requests) {
        (void)PDatabaseRequest::release(request);
    }
    EXPECT_FALSE(findByName("near.vrdx.gz")->isPinned());
}

// A thread waits for a database that a loading thread is still reading, either to resolve a link into it (on
// the other loading thread) or for its writer lock. The waiter holds no registry lock while it waits, so
// when the load fails its database can be deleted: the waiter then finds it gone (the link fails and waits
// on the failed list, the lock is not granted). When the load succeeds the waiter gets the database. A
// waiter that kept the registry's read lock through its wait would block that deletion for good: the
// watchdog ends the program with a failure rather than let the test hang.
TEST_F(LoadingThreadTest, WaitingForALoadThatFailsOrSucceeds) {
    enum Waiter { LINK, WRITE_LOCK };
    const struct {
        Waiter waiter;
        PResult fixupResult;
    } cases[] = {
        {LINK, PE_CORRUPT_DATA},
        {WRITE_LOCK, PE_CORRUPT_DATA},
        {LINK, PE_NO_ERROR},
        {WRITE_LOCK, PE_NO_ERROR},
    };
    ASSERT_EQ(PLinkResolver::startLoadingThreads(2), PE_NO_ERROR);
    TempFolder temp;
    ASSERT_NO_FATAL_FAILURE(writeGatedScene(temp.path));
    PResult result = PE_NO_ERROR;

    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "waiter " << c.waiter << ", fix-up result " << c.fixupResult);
        const PDatabaseKey ownerId =
            PDatabase::createDatabase("owner.vrdx", ("file:" + temp.path).c_str(), &result);
        ASSERT_EQ(result, PE_NO_ERROR);
        PTestObject* owner = PLinkResolver::findDatabase(ownerId)->createObject<PTestObject>("o", nullptr);
        ASSERT_NE(owner, nullptr);

        FixupGate gate;
        gate.result = c.fixupResult;
        GatedFixupObject::gate = &gate;
        PDatabaseRequest* request = nullptr;
        ASSERT_EQ(PDatabaseRequest::queueLoad(&request, "gated.vrdx", owner->getDatabase(), 0), PE_NO_ERROR);
        ASSERT_TRUE(waitFor([&] { return gate.entered.load(); }, std::chrono::seconds(5)));
        PDatabase* loading = findByName("gated.vrdx");
        ASSERT_NE(loading, nullptr);
        EXPECT_FALSE(loading->isLoaded());

        std::atomic<bool> waiterDone{false};
        std::atomic<bool> lockGranted{false};
        std::thread locker;
        if (c.waiter == LINK) {
            ASSERT_EQ(PLinkResolver::requestLink<PTestObject>(owner, "gated.vrdx#x", &owner->link),
                      PE_NO_ERROR);
            ASSERT_TRUE(waitFor([] { return getResolvingLinkRequestCount() == 1; }, std::chrono::seconds(5)));
        } else {
            locker = std::thread([&, id = loading->getId()] {
                PDatabaseWriteLock lock(id, true);
                lockGranted = lock.get() != nullptr;
                waiterDone = true;
            });
        }
        // Time for the waiter to reach its wait; the load goes on only when the gate opens.
        PThread::sleep(100);
        gate.open = true;

        const bool finished = waitFor(
            [&] {
                return request->isDone() &&
                       (c.waiter == LINK ? getPendingLinkRequestCount() + getResolvingLinkRequestCount() == 0
                                         : waiterDone.load());
            },
            std::chrono::seconds(5));
        if (!finished) {
            ADD_FAILURE() << "the waiter and the failing load wait for each other";
            std::fflush(stdout);
            std::_Exit(1);
        }
        if (locker.joinable()) {
            locker.join();
        }
        GatedFixupObject::gate = nullptr;

        if (c.fixupResult != PE_NO_ERROR) {
            EXPECT_EQ(request->getResult(), c.fixupResult);
            EXPECT_EQ(findByName("gated.vrdx"), nullptr) << "the failed load's database is deleted";
            EXPECT_EQ(owner->link, nullptr);
            if (c.waiter == LINK) {
                EXPECT_EQ(getFailedLinkRequestCount(), 1u);
                PString text;
                EXPECT_EQ(PLinkResolver::getLinkString(&text, PLinkProxy<PTestObject>(&owner->link)),
                          PE_NO_ERROR);
                EXPECT_STREQ(text.getData(), "gated.vrdx#x");
                bool failed = false;
                EXPECT_EQ(processLoadRequests(&failed, true, nullptr), PE_UNKNOWN_ERROR);
                EXPECT_TRUE(failed);
            } else {
                EXPECT_FALSE(lockGranted);
            }
        } else {
            EXPECT_EQ(request->getResult(), PE_NO_ERROR);
            PDatabase* loaded = findByName("gated.vrdx");
            ASSERT_NE(loaded, nullptr);
            EXPECT_TRUE(loaded->isLoaded());
            if (c.waiter == LINK) {
                EXPECT_EQ(owner->link, loaded->findObject("x"));
                EXPECT_EQ(getFailedLinkRequestCount(), 0u);
            } else {
                EXPECT_TRUE(lockGranted);
            }
        }
        (void)PDatabaseRequest::release(request);
        EXPECT_EQ(PLinkResolver::releaseLink<PTestObject>(owner, &owner->link), PE_NO_ERROR);
        EXPECT_EQ(unloadDatabaseAndDependencies(ownerId), PE_NO_ERROR);
        if (PDatabase* left = findByName("gated.vrdx")) {
            EXPECT_EQ(PLinkResolver::deleteDatabase(left->getId()), PE_NO_ERROR);
        }
        EXPECT_EQ(countSceneDatabases(), 0u);
    }
}

// A load request for a file that a loading thread is still reading finds its database by name. It waits for
// the read to end and pins the database then; when the read fails the database is gone and the request fails
// (14, no id) instead of answering success with the id of a deleted database, whose pin it set while the
// failed read deleted it.
TEST_F(LoadingThreadTest, LoadRequestForAFileStillBeingRead) {
    ASSERT_EQ(PLinkResolver::startLoadingThreads(2), PE_NO_ERROR);
    TempFolder temp;
    ASSERT_NO_FATAL_FAILURE(writeGatedScene(temp.path));
    PResult result = PE_NO_ERROR;
    const PDatabaseKey anchorId =
        PDatabase::createDatabase("anchor.vrdx", ("file:" + temp.path).c_str(), &result);
    PDatabase* anchor = PLinkResolver::findDatabase(anchorId);
    ASSERT_NE(anchor, nullptr);

    for (const PResult fixupResult : {PE_CORRUPT_DATA, PE_NO_ERROR}) {
        SCOPED_TRACE(::testing::Message() << "fix-up result " << fixupResult);
        FixupGate gate;
        gate.result = fixupResult;
        GatedFixupObject::gate = &gate;
        PDatabaseRequest* first = nullptr;
        ASSERT_EQ(PDatabaseRequest::queueLoad(&first, "gated.vrdx", anchor, 0), PE_NO_ERROR);
        ASSERT_TRUE(waitFor([&] { return gate.entered.load(); }, std::chrono::seconds(5)));
        // The first request has left the queue: this one is a request of its own, served on the other thread.
        PDatabaseRequest* second = nullptr;
        ASSERT_EQ(PDatabaseRequest::queueLoad(&second, "gated.vrdx", anchor, 0), PE_NO_ERROR);
        ASSERT_NE(second, first);
        PThread::sleep(100);
        gate.open = true;

        if (!waitFor([&] { return first->isDone() && second->isDone(); }, std::chrono::seconds(5))) {
            ADD_FAILURE() << "the second request and the read wait for each other";
            std::fflush(stdout);
            std::_Exit(1);
        }
        GatedFixupObject::gate = nullptr;
        EXPECT_EQ(first->getResult(), fixupResult);
        if (fixupResult != PE_NO_ERROR) {
            EXPECT_EQ(findByName("gated.vrdx"), nullptr);
            EXPECT_EQ(second->getResult(), PE_RESOURCE_UNAVAILABLE);
            EXPECT_EQ(second->getDatabaseId(), 0u);
            EXPECT_EQ(PDatabaseRequest::release(second), PE_RESOURCE_UNAVAILABLE);
            EXPECT_EQ(PDatabaseRequest::release(first), PE_RESOURCE_UNAVAILABLE);
        } else {
            PDatabase* loaded = findByName("gated.vrdx");
            ASSERT_NE(loaded, nullptr);
            EXPECT_TRUE(loaded->isLoaded());
            EXPECT_EQ(second->getResult(), PE_NO_ERROR);
            EXPECT_EQ(second->getDatabaseId(), loaded->getId());
            EXPECT_TRUE(loaded->isPinned());
            EXPECT_EQ(PDatabaseRequest::release(second), PE_NO_ERROR);
            EXPECT_EQ(PDatabaseRequest::release(first), PE_NO_ERROR);
            EXPECT_EQ(PLinkResolver::deleteDatabase(loaded->getId()), PE_NO_ERROR);
        }
    }
}

// A file's link into itself ("#g") is requested while the file is read, and a loading thread takes it at
// once. The link waits for the read to end: when the read fails the request is dropped with the database that
// owned it (nothing is left on the resolving or failed list to point at the freed owner); when it succeeds
// the link resolves. The watchdog ends the program rather than let the test hang.
TEST_F(LoadingThreadTest, LinkOutOfAFileStillBeingRead) {
    ASSERT_EQ(PLinkResolver::startLoadingThreads(2), PE_NO_ERROR);
    TempFolder temp;
    PResult result = PE_NO_ERROR;
    const PDatabaseKey writing =
        PDatabase::createDatabase("reading.vrdx", ("file:" + temp.path).c_str(), &result);
    ASSERT_EQ(result, PE_NO_ERROR);
    GatedLoadObject* self = PLinkResolver::findDatabase(writing)->createObject<GatedLoadObject>("g", nullptr);
    ASSERT_NE(self, nullptr);
    ASSERT_EQ(self->setLinkTo(self), PE_NO_ERROR);
    ASSERT_EQ(saveDatabase(writing, true), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::releaseLink<PTestObject>(self, &self->link), PE_NO_ERROR);
    ASSERT_EQ(PLinkResolver::deleteDatabase(writing), PE_NO_ERROR);

    for (const PResult loadResult : {PE_CORRUPT_DATA, PE_NO_ERROR}) {
        SCOPED_TRACE(::testing::Message() << "object load result " << loadResult);
        FixupGate gate;
        gate.result = loadResult;
        GatedFixupObject::gate = &gate;
        std::atomic<PResult> loaded{PE_UNKNOWN_ERROR};
        PDatabaseKey id = 0;
        std::thread loader(
            [&] { loaded.store(loadDatabase((temp.path + "/reading.vrdx").c_str(), &id, false, false)); });
        ASSERT_TRUE(waitFor([&] { return gate.entered.load(); }, std::chrono::seconds(5)));
        ASSERT_TRUE(waitFor([] { return getResolvingLinkRequestCount() == 1; }, std::chrono::seconds(5)));
        // Time for the loading thread to reach its wait; the read goes on only when the gate opens.
        PThread::sleep(100);
        gate.open = true;

        const bool finished = waitFor(
            [&] {
                return loaded.load() != PE_UNKNOWN_ERROR &&
                       getPendingLinkRequestCount() + getResolvingLinkRequestCount() == 0;
            },
            std::chrono::seconds(5));
        if (!finished) {
            ADD_FAILURE() << "the link and the read wait for each other";
            std::fflush(stdout);
            std::_Exit(1);
        }
        loader.join();
        GatedFixupObject::gate = nullptr;
        if (loadResult != PE_NO_ERROR) {
            EXPECT_EQ(loaded.load(), loadResult);
            EXPECT_EQ(findByName("reading.vrdx"), nullptr);
            EXPECT_EQ(getFailedLinkRequestCount(), 0u) << "no request of the deleted database is left";
        } else {
            EXPECT_EQ(loaded.load(), PE_NO_ERROR);
            PDatabase* database = findByName("reading.vrdx");
            ASSERT_NE(database, nullptr);
            GatedLoadObject* g = static_cast<GatedLoadObject*>(database->findObject("g"));
            ASSERT_NE(g, nullptr);
            EXPECT_EQ(g->link, g);
            EXPECT_EQ(getFailedLinkRequestCount(), 0u);
            EXPECT_EQ(PLinkResolver::releaseLink<PTestObject>(g, &g->link), PE_NO_ERROR);
            EXPECT_EQ(PLinkResolver::deleteDatabase(database->getId()), PE_NO_ERROR);
        }
        EXPECT_EQ(countSceneDatabases(), 0u);
    }
}

} // namespace VRDX::Testing
