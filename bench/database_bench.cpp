#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/core/base/PPrint.h"
#include "engine/core/database/PLinkResolver.h"
#include "testing/database/DatabaseRuntime.h"
#include "testing/database/PTestObject.h"

// The database's name lookup and the resolution of cross-file links, against the same work over the
// standard library's hash maps:
// - find: 4096 lookups by id among 100,000 objects, against finds of the same ids in a
//   std::unordered_map<std::string, object> with a transparent hash, so that a lookup hashes the caller's
//   text in place (a string_view) instead of building a std::string (as a good engineer would); both must
//   find the same objects;
// - links: 10,000 links spread over 50 databases, every object linking to the object of the same name in the
//   next database as a file load requests them, resolved by the loading steps (completions and their
//   dependency-closure walks included); the peer splits each "file#id" text at the '#' into two views, finds
//   the file's map and in it the object (transparent maps again, nothing copied), and stores the pointer;
//   both must resolve every link, the peer's each to the object of its name. Building the databases and the maps and tearing them down
//   are outside the timed part on both sides.
// Both run in interleaved rounds; the last lines are the engine's times as ratios of the peers'.
// "database_bench links N" resolves the links N times alone (each on freshly made databases), for a profiler.

using namespace VRDX;
using namespace VRDX::Testing;

namespace {

// A string hash that takes views too, for heterogeneous lookup.
struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

template <typename T> using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

// Swallows the shut-down report of the databases a round leaves behind.
class Silence : public PPrintfCallback {
public:
    Silence() : previous(getCallback()) { setCallback(this); }
    ~Silence() override { setCallback(previous); }
    void print(const char*) override {}

private:
    PPrintfCallback* previous;
};

void clearRegistry() {
    Silence silence;
    PLinkResolver::terminate();
    (void)PLinkResolver::initialize();
}

const int FIND_OBJECTS = 100000;
const int LOOKUPS = 4096;
const int FIND_REPEATS = 50;                    // passes over the lookups a round
const int LINK_DATABASES = 50;
const int LINKS = 10000;

// The name-lookup contenders: one database, and the same ids in a hash map.
struct FindSet {
    FindSet() {
        database = createTestDatabase("find.vrdx");
        VRDX::Bench::mustSucceed(database != nullptr);
        char id[32];
        for (int i = 0; i < FIND_OBJECTS; i++) {
            std::snprintf(id, sizeof(id), "object%d", i);
            ids.emplace_back(id);
            PTestObject* object = database->createObject<PTestObject>(id, nullptr);
            VRDX::Bench::mustSucceed(object != nullptr);
            map.emplace(ids.back(), object);
        }
        std::mt19937 random(1973);
        for (int i = 0; i < LOOKUPS; i++) {
            order.push_back(ids[random() % FIND_OBJECTS].c_str());
        }
    }
    PDatabase* database = nullptr;
    std::vector<std::string> ids;
    std::vector<const char*> order;
    TextMap<PTestObject*> map;
};

// Makes the databases and their link requests as loads of the files would.
void makeLinkedDatabases() {
    const int perDatabase = LINKS / LINK_DATABASES;
    std::vector<PDatabase*> databases;
    char text[64];
    for (int d = 0; d < LINK_DATABASES; d++) {
        std::snprintf(text, sizeof(text), "db%d.vrdx", d);
        databases.push_back(createTestDatabase(text));
        VRDX::Bench::mustSucceed(databases.back() != nullptr);
    }
    for (int d = 0; d < LINK_DATABASES; d++) {
        for (int k = 0; k < perDatabase; k++) {
            std::snprintf(text, sizeof(text), "o%d", k);
            PTestObject* object = databases[d]->createObject<PTestObject>(text, nullptr);
            std::snprintf(text, sizeof(text), "db%d.vrdx#o%d", (d + 1) % LINK_DATABASES, k);
            VRDX::Bench::mustSucceed(PLinkResolver::requestLink<PTestObject>(object, text, &object->link));
        }
        databases[d]->markLoaded();
    }
}

// The peer's files: per file a map of its objects; the requests as (object, "file#id") pairs.
struct PeerLinks {
    struct Object {
        Object* link = nullptr;
    };
    struct Request {
        Object* object;
        std::string target;
    };

    void make() {
        const int perDatabase = LINKS / LINK_DATABASES;
        files.clear();
        objects.assign((size_t)LINKS, Object());
        requests.clear();
        char text[64];
        for (int d = 0; d < LINK_DATABASES; d++) {
            std::snprintf(text, sizeof(text), "db%d.vrdx", d);
            auto& file = files[text];
            for (int k = 0; k < perDatabase; k++) {
                Object* object = &objects[(size_t)(d * perDatabase + k)];
                std::snprintf(text, sizeof(text), "o%d", k);
                file.emplace(text, object);
                std::snprintf(text, sizeof(text), "db%d.vrdx#o%d", (d + 1) % LINK_DATABASES, k);
                requests.push_back({object, text});
            }
        }
    }

    int resolve() {
        int resolved = 0;
        for (Request& request : requests) {
            const std::string_view target = request.target;
            const size_t hash = target.find('#');
            auto file = files.find(target.substr(0, hash));
            if (file == files.end()) {
                continue;
            }
            auto object = file->second.find(target.substr(hash + 1));
            if (object != file->second.end()) {
                request.object->link = object->second;
                resolved++;
            }
        }
        return resolved;
    }

    TextMap<TextMap<Object*>> files;
    std::vector<Object> objects;
    std::vector<Request> requests;
};

} // namespace

int main(int argc, char** argv) {
    DatabaseRuntime runtime;
    VRDX::Bench::mustSucceed(runtime.result);
    if (argc > 2 && std::strcmp(argv[1], "links") == 0) {
        for (int i = std::atoi(argv[2]); i > 0; i--) {
            clearRegistry();
            makeLinkedDatabases();
            uint32_t resolved = 0;
            VRDX::Bench::mustSucceed(PLinkResolver::resolvePendingRequests(&resolved) == PE_NO_ERROR);
            VRDX::Bench::mustSucceed(resolved == (uint32_t)LINKS);
        }
        clearRegistry();
        return 0;
    }
    {
        FindSet set;
        VRDX::Bench::Rounds rounds;
        rounds.add("findObject", [&] {
            for (int r = 0; r < FIND_REPEATS; r++) {
                for (const char* id : set.order) {
                    benchmark::DoNotOptimize(set.database->findObject(id));
                }
            }
        });
        rounds.add("transparent map find", [&] {
            for (int r = 0; r < FIND_REPEATS; r++) {
                for (const char* id : set.order) {
                    benchmark::DoNotOptimize(set.map.find(std::string_view(id)));
                }
            }
        });
        rounds.run(21);
        for (const char* id : set.order) {
            const auto found = set.map.find(std::string_view(id));
            VRDX::Bench::mustSucceed(found != set.map.end() && set.database->findObject(id) == found->second);
        }
        clearRegistry();
        std::printf("%d lookups by id among %d objects (%d a round):\n", LOOKUPS * FIND_REPEATS, FIND_OBJECTS,
                    LOOKUPS * FIND_REPEATS);
        rounds.printRatio("findObject", "transparent map find");
    }

    PeerLinks peer;
    VRDX::Bench::Rounds rounds;
    rounds.add(
        "link resolution",
        [] {
            uint32_t resolved = 0;
            VRDX::Bench::mustSucceed(PLinkResolver::resolvePendingRequests(&resolved) == PE_NO_ERROR);
            VRDX::Bench::mustSucceed(resolved == (uint32_t)LINKS);
        },
        [] {
            clearRegistry();
            makeLinkedDatabases();
        });
    rounds.add(
        "hash-map links", [&] { VRDX::Bench::mustSucceed(peer.resolve() == LINKS); }, [&] { peer.make(); });
    rounds.run(11);
    const int perDatabase = LINKS / LINK_DATABASES;
    for (int i = 0; i < LINKS; i++) {
        const int next = ((i / perDatabase + 1) % LINK_DATABASES) * perDatabase + i % perDatabase;
        VRDX::Bench::mustSucceed(peer.objects[(size_t)i].link == &peer.objects[(size_t)next]);
    }
    clearRegistry();
    std::printf("%d links over %d databases:\n", LINKS, LINK_DATABASES);
    rounds.printRatio("link resolution", "hash-map links");
    return 0;
}
