#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/threads/PThreadPoolJob.h"
#include "engine/render/instances/PRenderInstance.h"

namespace VRDX {
class PThreadPoolQueued;
}

namespace VRDX::Testing {

/*
===============================================================================

    ProcessingRenderInstance

    A render instance ("PROCESSINGINSTANCE", under RENDERINSTANCE) whose
    geometry is made at draw time, as a modifier network instance's is:
    its process needs are set by the test (setNeeds), and starting its
    processing queues a job on the given queued pool (or does the work at
    once without one, or when the pool's list is full). The work writes
    its id's first letter over the vertex place (vertex bytes) and the
    index place (its indices), then marks the instance processed;
    isProcessingFinished reads the mark. draw appends "draw <id>" to log,
    notes whether its places still hold its pattern (intact), runs onDraw
    and answers drawResult.

    Starts and draws take ticks of one clock (main thread only), so a test
    can tell what was started before what was drawn. Files carry the base
    class's attributes only.

===============================================================================
*/
class ProcessingRenderInstance : public PRenderInstance {
public:
    class Job : public PThreadPoolJob {
    public:
        void execute(void* scratch, uint32_t scratchBytes) override;
        ProcessingRenderInstance* instance = nullptr;
    };

    ProcessingRenderInstance(PDatabase* database, const char* id) : PRenderInstance(database, id) {}

    PElementType* getType() const override { return &staticType; }
    bool startProcessing(PRenderInterface* renderInterface, void* vertexPlace, void* indexPlace) override;
    bool isProcessingFinished(PRenderInterface* renderInterface) override;
    bool draw(PRenderInterface* renderInterface) override;
    PResult rebuild() override;

    void setNeeds(uint32_t vertexBytes, int32_t indexCount);
    void unbuildForTest() { built = 0; }

    // Knobs.
    PThreadPoolQueued* pool = nullptr;
    bool refuseStart = false;
    bool drawResult = true;
    std::function<void(ProcessingRenderInstance*)> onDraw;

    // What happened.
    uint32_t starts = 0;
    uint32_t draws = 0;
    uint32_t rebuilds = 0;
    uint32_t startTick = 0;
    uint32_t drawTick = 0;
    void* vertexPlace = nullptr;
    void* indexPlace = nullptr;
    bool intact = true;

    static std::vector<std::string>* log; // null: draws are not logged
    static uint32_t clock;
    static PElementType staticType;

private:
    void process();
    bool holdsPattern() const;

    Job job;
    volatile uint32_t processed = 1;
};

} // namespace VRDX::Testing
