#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/tests/DatabaseTest.h"
#include "testing/TextJoin.h"

namespace VRDX::Testing {

namespace {

const int OBJECTS = 2000;
const char* const NAMES[2] = {"t0.vrdx", "t1.vrdx"};

// Object k of database i: even k links to object k of the other database, odd k to the next object of its
// own database (a forward link, except for the last, which links back to o0).
void script(PTestCodec& codec, int database) {
    for (int k = 0; k < OBJECTS; k++) {
        const std::string id = join("o", k);
        const std::string link = k % 2 == 0 ? std::string(NAMES[1 - database]) + "#" + id
                                            : join("#o", (k + 1) % OBJECTS);
        codec.element("TESTOBJECT")
            .text(PObject::attributeId, id.c_str())
            .number(PTestObject::attributeValue, k);
        codec.text(PTestObject::attributeLink, link.c_str()).end();
    }
}

class DatabaseThreadTest : public DatabaseTest {
protected:
    bool allResolved() {
        for (const std::atomic<PDatabase*>& slot : databases) {
            PDatabase* database = slot.load();
            if (database == nullptr || !database->isLoaded() || pendingOf(database) != 0) {
                return false;
            }
        }
        return true;
    }

    // Loads its database, then runs loading steps (retrying links into a database not there yet) until
    // both databases have every link resolved.
    void loader(int index) {
        PDatabase* database = createTestDatabase(NAMES[index]);
        ASSERT_NE(database, nullptr);
        databases[index] = database;
        PTestCodec codec(database);
        script(codec, index);
        ASSERT_EQ(loadFromCodec(database, codec), PE_NO_ERROR);
        while (!allResolved()) {
            if (batched) {
                uint32_t resolved = 0;
                (void)PLinkResolver::resolvePendingRequests(&resolved);
                if (resolved == 0) {
                    PLinkResolver::retryFailedLinks();
                    std::this_thread::yield();
                }
                continue;
            }
            PLinkRequestBase* request = PLinkResolver::takePendingRequest(true);
            if (request == nullptr) {
                PLinkResolver::retryFailedLinks();
                std::this_thread::yield();
                continue;
            }
            (void)PLinkResolver::resolveTakenRequest(request);
        }
    }

    // Reads whatever is loaded under scoped read locks until told to stop.
    void reader() {
        while (!stop.load()) {
            for (PDatabaseKey id = PLinkResolver::getNextDatabaseId(0); id != 0;
                 id = PLinkResolver::getNextDatabaseId(id)) {
                PDatabase* known = PLinkResolver::findDatabase(id);
                if (known == nullptr || !known->isLoaded()) {
                    continue;
                }
                PDatabaseReadLock lock(id, false);
                if (lock.get() == nullptr) {
                    continue;
                }
                int count = 0;
                for (PDatabase::TypeIterator it(lock.get(), &PTestObject::staticType); it.get() != nullptr;
                     it.next()) {
                    count++;
                }
                EXPECT_EQ(count, OBJECTS);
                EXPECT_NE(lock.get()->findObject("o7"), nullptr);
                reads++;
            }
        }
    }

    // The loaders' steps: one request at a time, or the pending requests in batches.
    void playAndCheck();

    bool batched = false;
    std::atomic<PDatabase*> databases[2] = {};
    std::atomic<bool> stop{false};
    std::atomic<int> reads{0};
};

} // namespace

void DatabaseThreadTest::playAndCheck() {
    std::thread readerThread([this] { reader(); });
    std::thread first([this] { loader(0); });
    std::thread second([this] { loader(1); });
    first.join();
    second.join();
    // The verification takes read locks too, beside the reader's.
    for (int i = 0; i < 2; i++) {
        PDatabaseReadLock lock(databases[i].load()->getId(), false);
        PDatabase* database = lock.get();
        ASSERT_NE(database, nullptr);
        PDatabase* other = databases[1 - i].load();
        EXPECT_EQ(database->getReferenceCount(), (uint32_t)OBJECTS / 2);
        for (int k = 0; k < OBJECTS; k++) {
            PTestObject* object =
                static_cast<PTestObject*>(database->findObject((join("o", k)).c_str()));
            ASSERT_NE(object, nullptr);
            PObject* expected = k % 2 == 0
                                    ? other->findObject(object->getID())
                                    : database->findObject((join("o", (k + 1) % OBJECTS)).c_str());
            EXPECT_EQ(object->link, expected) << database->getName() << " " << object->getID();
            EXPECT_GE(object->fixupCount.load(), 1u);
        }
    }
    // On a busy machine the reader may not have run yet: it is given time for one read before it stops.
    for (int waited = 0; reads.load() == 0 && waited < 10000; waited++) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop = true;
    readerThread.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(PLinkResolver::countPendingLinks(databases[0].load()->getId()), 0u);
}

TEST_F(DatabaseThreadTest, TwoLoadersResolveEachOthersLinksWhileAThirdThreadReads) {
    playAndCheck();
}

TEST_F(DatabaseThreadTest, TwoLoadersResolvingInBatchesMeetTheSameLinks) {
    batched = true;
    playAndCheck();
}

TEST_F(DatabaseTest, WaitingForALoadBlocksUntilTheDatabaseIsMarked) {
    PDatabase* database = createTestDatabase("late.vrdx");
    std::atomic<bool> returned{false};
    std::thread waiter([&] {
        database->waitUntilLoaded();
        returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned.load());
    database->markLoaded();
    waiter.join();
    EXPECT_TRUE(returned.load());
    database->waitUntilLoaded();
}

} // namespace VRDX::Testing
