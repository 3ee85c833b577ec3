#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/startup/PProcessBuffer.h"
#include "engine/core/threads/PThreadPool.h"
#include "engine/render/traversal/PRenderBatch.h"
#include "engine/render/traversal/PVisibleTraversalRender.h"
#include "testing/render/RecordingShader.h"
#include "testing/render/RenderSceneTest.h"

namespace VRDX::Testing {

// The render scene runtime with a recording interface whose events the processing instances' draws join,
// a process buffer of the engine's own (1 MiB) and, on request, the engine's queued pool.
class RenderTraversalTest : public RenderSceneTest {
protected:
    using RenderSceneTest::RenderSceneTest;

    void SetUp() override {
        RenderSceneTest::SetUp();
        ProcessingRenderInstance::log = &renderInterface.events;
        ASSERT_EQ(setProcessBuffer(1u << 20, nullptr), PE_NO_ERROR);
    }
    void TearDown() override {
        EXPECT_EQ(setProcessBuffer(0, nullptr), PE_NO_ERROR);
        PThreadPool::stopAll();
        PThreadPool::setThreadCount(0);
        setTraversalModeFlag(false);
        RenderSceneTest::TearDown();
    }

    // The engine's queued pool with the given number of workers.
    PThreadPoolQueued* startPool(uint32_t workers) {
        PThreadPool::setThreadCount(workers);
        PThreadPoolQueued* pool = PThreadPool::getQueuedPool();
        EXPECT_NE(pool, nullptr);
        return pool;
    }

    // The events that start with the prefix, in order ("draw " for the draws).
    std::vector<std::string> eventsOf(const std::string& prefix) const {
        std::vector<std::string> found;
        for (const std::string& event : renderInterface.events) {
            if (event.rfind(prefix, 0) == 0) {
                found.push_back(event);
            }
        }
        return found;
    }
    size_t countOf(const std::string& prefix) const { return eventsOf(prefix).size(); }

    ShaderRecordingInterface renderInterface;
};

} // namespace VRDX::Testing
