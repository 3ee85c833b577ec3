#pragma once

#include <cstdint>
#include <vector>

#include "game/core/spawn/cSpawnManager.h"

// A head that records each member handed to it, a ground that can be moved, and spawn points that record the
// records they are asked to spawn.

struct cSpawnedMember {
    VRDX::PVector3 position;
    cSpawnParameters parameters;
};

class cTestGround final : public cSpawnGround {
public:
    VRDX::PVector3 GetPlayerOnePosition() override { return playerOne; }
    VRDX::PVector3 GetGridOrigin() override { return origin; }

    VRDX::PVector3 playerOne = VRDX::PVector3(0.0f);
    VRDX::PVector3 origin = VRDX::PVector3(0.0f);
};

class cRecordingHead final : public cSpawnManager {
public:
    explicit cRecordingHead(int32_t recordKind) : cSpawnManager(recordKind) { SetGround(&ground); }

    void Spawn(const VRDX::PVector3& position, const cSpawnParameters& parameters) override {
        spawned.push_back({position, parameters});
    }

    cTestGround ground;
    std::vector<cSpawnedMember> spawned;
};

// Logs (point index, record's formation size) pairs into a shared list, so the order across points shows.
class cRecordingPoint final : public cSpawnPoint {
public:
    struct cCall {
        int32_t point;
        int32_t tag;                    // the spawn record's formationSize, used as a label
    };

    cRecordingPoint(int32_t index, std::vector<cCall>& calls) : mIndex(index), mCalls(calls) {}
    bool Spawn(const cSpawnRecord& record) override {
        mCalls.push_back({mIndex, record.formationSize});
        return false;
    }

private:
    int32_t mIndex;
    std::vector<cCall>& mCalls;
};
