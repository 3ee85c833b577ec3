#pragma once

#include "engine/render/interface/PRenderFlag.h"
#include "testing/database/RecordsTest.h"

namespace VRDX::Testing {

/*
===============================================================================

    RenderRecordsTest

    The fixture of the render records' tests: a RecordsTest (the runtime
    started with Records, a database of the name the fixture gives, a
    maker of objects) that also releases the named render flags a test
    made after it.

        struct MeshRecords { MeshRecords() { registerRenderRecords(); } };
        class MeshTest : public RenderRecordsTest<MeshRecords> {
        protected:
            MeshTest() : RenderRecordsTest("mesh.vrdx") {}
        };

===============================================================================
*/
template <typename Records> class RenderRecordsTest : public RecordsTest<Records> {
protected:
    explicit RenderRecordsTest(const char* databaseName) : RecordsTest<Records>(databaseName) {}

    void TearDown() override { (void)PRenderFlag::releaseNamedFlags(); }
};

} // namespace VRDX::Testing
