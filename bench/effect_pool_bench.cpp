// An effect pool's Take during play: 50 Takes and Releases per frame from a pool of 50 real emitters (ashes,
// 64 point particles each) while a stand-in input/output job holds the global scene's writer lock for 100 us
// of every 500 us, as the model jobs do when they add to the scene.
//
//   pool     cEffectPool::Take: the scene's writer lock, one child link below the scene root, the particle
//            network's time base and lifetime stream cleared; Release (untimed in the rounds) stops, places
//            and detaches the instance
//   peer     the same steps on plain records: a std::shared_mutex held exclusively, a std::vector free list
//            popped, the record linked as the first child of a root record (parent, sibling link), its render
//            list walked to its particle record, whose time base is set and 64 lifetimes cleared; Release
//            (untimed) unlinks it from the root's child list under the lock and pushes it back
//
// The job takes both locks together, so both contenders meet the same contention. Printed last: the medians of
// interleaved rounds of wall time (a wait for the lock counts) per Take, and the pool's as a ratio of the
// peer's.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <thread>
#include <vector>

#include "bench/BenchCheck.h"
#include "bench/BenchRounds.h"
#include "engine/animation/PTimeController.h"
#include "engine/core/database/PDatabase.h"
#include "engine/core/database/PDatabaseReadLock.h"
#include "engine/core/database/PLinkResolver.h"
#include "engine/builders/PParticleEmitterBuilders.h"
#include "engine/modifiers/particles/PParticleEmitterNode.h"
#include "engine/modifiers/particles/PParticleModifier.h"
#include "engine/registration/PEngineRuntime.h"
#include "engine/scene/nodes/PRootNode.h"
#include "game/core/assets/cEffectPool.h"
#include "game/core/engine/cEngineObjects.h"
#include "game/core/assets/cRenderList.h"
#include "heaps/cHeapManager.h"
#include "heaps/cHeapTable.h"
#include "game/core/services/null/cNullRoles.h"

using namespace VRDX;

namespace {

const int32_t TAKES_PER_FRAME = 50;
const uint32_t PARTICLES = 64;
const auto LOCK_HELD = std::chrono::microseconds(100);
const auto LOCK_PERIOD = std::chrono::microseconds(500);

// The particle manager's part: an ashes point emitter per instance, made in the scene and handed over detached.
class cBenchParticles final : public cNullEffects {
public:
    cEffectInstance* CreateEffect(int32_t, const PMatrix4&, float) override {
        const PModifier* ashes = PParticleModifierMixin::findByName("ashesModifier");
        const PParticleModifier* modifier =
            static_cast<const PParticleModifier*>(PParticleModifierMixin::find(ashes));
        PResult result = PE_NO_ERROR;
        record = cEffectInstance();
        record.emitter = Extra::createPointParticleEmitterNode(parking->getDatabase(), modifier, nullptr, 0, 0,
                                                               parking, PARTICLES, nullptr, &result);
        Bench::mustSucceed(result);
        parking->removeChild(record.emitter->getNode());
        return &record;
    }

    PNode* parking = nullptr;

private:
    cEffectInstance record;
};

// The plain alternative: a node record with its child list and one particle record in its render list.
struct PeerParticles {
    PeerParticles* next = nullptr;
    float lifetimes[PARTICLES] = {};
    float lastTime = 0.0f;
};

struct PeerEffect {
    PeerEffect* parent = nullptr;
    PeerEffect* firstChild = nullptr;
    PeerEffect* nextSibling = nullptr;
    PeerParticles* renderList = nullptr;
    PeerParticles particles;
};

struct World {
    PEngineRuntime engine;
    PDatabaseKey scene = 0;
    cRenderList renderList;
    cHeapManager heaps;
    cBenchParticles particles;
    cEffectPool pool;
    std::vector<PeerEffect> peerEffects = std::vector<PeerEffect>(TAKES_PER_FRAME);
    std::vector<PeerEffect*> peerFree;
    PeerEffect peerRoot;
    std::shared_mutex peerLock;
    std::atomic<bool> running{true};
    std::thread job;
    std::vector<cEffectInstance*> taken;
    std::vector<PeerEffect*> peerTaken;

    World() {
        Bench::mustSucceed(engine.start());
        PResult result = PE_NO_ERROR;
        scene = PDatabase::createDatabase("GlobalDB", nullptr, &result);
        Bench::mustSucceed(result);
        PDatabase* database = PLinkResolver::findDatabase(scene);
        Bench::mustSucceed(cDatabase::CreateRootNode(database, "SceneRoot", &result) != nullptr);
        particles.parking = database->createObject<PNode>("parking", &result);
        Bench::mustSucceed(particles.parking != nullptr);
        renderList.SetDatabase(scene);
        Bench::mustSucceed(heaps.Setup(kGameHeaps, HEAP_COUNT));
        cEffectPool::cContext context;
        context.particles = &particles;
        context.heaps = &heaps;
        context.scene = &renderList;
        pool.Bind(context);
        Bench::mustSucceed(pool.Create(TAKES_PER_FRAME, 24) && pool.GetCapacity() == TAKES_PER_FRAME);
        for (PeerEffect& effect : peerEffects) {
            effect.renderList = &effect.particles;
            peerFree.push_back(&effect);
        }
        taken.reserve(TAKES_PER_FRAME);
        peerTaken.reserve(TAKES_PER_FRAME);
        // The input/output job: both locks for LOCK_HELD of every LOCK_PERIOD.
        job = std::thread([this] {
            while (running.load(std::memory_order_relaxed)) {
                const auto start = std::chrono::steady_clock::now();
                {
                    PDatabaseWriteLock sceneLock(scene, false);
                    std::unique_lock<std::shared_mutex> peer(peerLock);
                    while (std::chrono::steady_clock::now() - start < LOCK_HELD) {
                    }
                }
                std::this_thread::sleep_until(start + LOCK_PERIOD);
            }
        });
    }
    ~World() {
        running = false;
        job.join();
        engine.stop();
    }

    void PoolTakes() {
        for (int32_t i = 0; i < TAKES_PER_FRAME; ++i) {
            cEffectInstance* instance = pool.Take();
            Bench::mustSucceed(instance != nullptr);
            taken.push_back(instance);
        }
    }
    void PoolReleases() {
        for (cEffectInstance* instance : taken) {
            pool.Release(instance);
        }
        taken.clear();
    }
    void PeerTakes() {
        const float now = PTimeController::getGlobalTime();
        for (int32_t i = 0; i < TAKES_PER_FRAME; ++i) {
            PeerEffect* effect = nullptr;
            {
                std::unique_lock<std::shared_mutex> lock(peerLock);
                effect = peerFree.back();
                peerFree.pop_back();
                effect->nextSibling = peerRoot.firstChild;
                peerRoot.firstChild = effect;
                effect->parent = &peerRoot;
            }
            for (PeerParticles* particles = effect->renderList; particles != nullptr; particles = particles->next) {
                particles->lastTime = now;
                std::memset(particles->lifetimes, 0, sizeof(particles->lifetimes));
            }
            peerTaken.push_back(effect);
        }
    }
    void PeerReleases() {
        for (PeerEffect* effect : peerTaken) {
            std::unique_lock<std::shared_mutex> lock(peerLock);
            PeerEffect** link = &peerRoot.firstChild;
            while (*link != effect) {
                link = &(*link)->nextSibling;
            }
            *link = effect->nextSibling;
            effect->parent = nullptr;
            effect->nextSibling = nullptr;
            peerFree.push_back(effect);
        }
        peerTaken.clear();
    }
};

World& world() {
    static World instance;
    return instance;
}

// Interleaved rounds, each as many frames as fit in ROUND_SPAN (ten periods of the job, so that every round meets
// the lock in the same proportion); only the Takes are timed, in wall time.
void compareTakes() {
    World& w = world();
    const auto ROUND_SPAN = std::chrono::milliseconds(5);
    const int ROUNDS = 31;
    std::vector<double> pool, peer;
    auto run = [&](bool isPool) {
        double seconds = 0;
        int64_t takes = 0;
        const auto roundStart = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - roundStart < ROUND_SPAN) {
            const auto start = std::chrono::steady_clock::now();
            if (isPool) {
                w.PoolTakes();
            } else {
                w.PeerTakes();
            }
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            takes += TAKES_PER_FRAME;
            if (isPool) {
                w.PoolReleases();
            } else {
                w.PeerReleases();
            }
        }
        (isPool ? pool : peer).push_back(seconds / (double)takes);
    };
    run(true);                                  // warm-up, not kept
    run(false);
    pool.clear();
    peer.clear();
    for (int round = 0; round < ROUNDS; ++round) {
        run(round % 2 == 0);
        run(round % 2 != 0);
    }
    const double mine = Bench::median(pool);
    const double theirs = Bench::median(peer);
    std::printf("%d Takes per frame, scene lock held %lld of every %lld us by a job; medians of %d interleaved "
                "rounds of %lld ms:\n  cEffectPool::Take %7.0f ns, %.2f x the peer (the same steps on plain "
                "records under a shared_mutex, %.0f ns) [wall clock, load %.2f]\n",
                TAKES_PER_FRAME, (long long)LOCK_HELD.count(), (long long)LOCK_PERIOD.count(), ROUNDS,
                (long long)ROUND_SPAN.count(), mine * 1e9, mine / theirs, theirs * 1e9,
                Bench::Rounds::loadAverage());
}

} // namespace

int main() {
    compareTakes();
    return 0;
}
